// A chart request made of a field map, for the tests of the chart code without a server.
#pragma once

#include "data/VFormatProvider.h"
#include "pages/charts/IChartRequest.h"

#include <map>
#include <string>

// Serves chart code from a field map copied at construction and keeps the answer in memory for the
// test to inspect. GetField returns null for a missing field, otherwise a pointer into the map,
// which stays valid while the request lives. The database is borrowed, not owned, and may be null.
class ChartTestRequest : public IChartRequest {
public:
    explicit ChartTestRequest(std::map<std::u16string, std::u16string> fields,
                              ISQLDatabase* database = nullptr)
        : m_database(database) {
        for (const auto& [name, value] : fields)
            m_fields.emplace(name, Vantrel::String(value.c_str()));
    }
    const Vantrel::String* GetField(const char16_t* name) const override {
        const auto found = m_fields.find(name);
        return found == m_fields.end() ? nullptr : &found->second;
    }
    ISQLDatabase* GetDatabase() const override { return m_database; }
    const VFormatProvider& GetFormatProvider() const override { return m_formats; }
    void WriteAnswer(const char* type, const uint8_t* bytes, size_t size) override {
        contentType = type;
        // The explicit size keeps zero bytes; a second answer replaces the first.
        body.assign(reinterpret_cast<const char*>(bytes), size);
    }

    std::string contentType;
    std::string body;

private:
    std::map<std::u16string, Vantrel::String> m_fields;
    ISQLDatabase* m_database;
    VFormatProvider m_formats;
};
