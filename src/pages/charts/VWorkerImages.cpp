#include "pages/charts/VWorkerImages.h"

#include "app/VLanguageFormatProvider.h"
#include "app/VUserContext.h"
#include "app/VUserStatus.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "pages/charts/IChartRequest.h"
#include "pages/charts/VChartRequest.h"

#include <functional>
#include <memory>
#include <string>

using Vantrel::String;

namespace {

class VWorkerChartRequest : public IChartRequest {
public:
    using Writer = std::function<void(const char*, const std::string&)>;
    VWorkerChartRequest(VUserStatus& worker, Writer writer)
        : m_worker(worker), m_writer(std::move(writer)) {
        ISQLDatabase* database = worker.GetDatabase();
        VUserContext* user = worker.GetUserContext();
        if (database && user)
            m_formats = std::make_unique<VLanguageFormatProvider>(
                dynamic_cast<IDatabaseContext*>(database), *user, user->GetLanguageId());
        else
            m_formats = std::make_unique<VFormatProvider>();
    }
    const String* GetField(const char16_t* name) const override {
        return m_worker.GetFormValue(name);
    }
    ISQLDatabase* GetDatabase() const override { return m_worker.GetDatabase(); }
    const VFormatProvider& GetFormatProvider() const override { return *m_formats; }
    void WriteAnswer(const char* contentType, const uint8_t* bytes, size_t size) override {
        m_writer(contentType, std::string(reinterpret_cast<const char*>(bytes), size));
    }

private:
    VUserStatus& m_worker;
    Writer m_writer;
    std::unique_ptr<VFormatProvider> m_formats;
};

} // namespace

void DrawWorkerImage(VUserStatus& worker, const String* chartTable,
                     const VPageModuleRegistry::Writer& write) {
    VWorkerChartRequest request(worker, write);
    if (chartTable)
        AnswerChartRequest(request, *chartTable);
    else
        AnswerStatusImage(request);
}
