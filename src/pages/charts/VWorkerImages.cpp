/*
 * Lets the image code serve a page worker's request. An adapter takes the form fields, database
 * and formats from the worker and hands the finished bytes to a writer callback. DrawWorkerImage
 * builds one adapter per call and passes it to the chart or status code, which calls back into it,
 * so what the adapter caches lasts for one image.
 */
#include "pages/charts/VWorkerImages.h"

#include "app/VUserContext.h"
#include "app/VUserStatus.h"
#include "business/configuration/VBLDashboardVisibility.h"
#include "business/language/VLanguageFormatProvider.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "pages/charts/IChartRequest.h"
#include "pages/charts/VChartRequest.h"

#include <functional>
#include <memory>
#include <optional>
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
        // The language formats need both the database and the user; otherwise the plain provider
        // steps in. Either path sets m_formats, which GetFormatProvider dereferences without a
        // test.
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
    bool LimitRows(const String& table, String& condition) const override {
        // Read once, when the chart reads a table.
        if (!m_visibility) {
            // Without a user the visibility is built from an empty set. Holders of EditDashboards
            // get Everything, and OfUser is called only for the remaining users.
            VUserContext* user = m_worker.GetUserContext();
            if (!user)
                m_visibility = VBLDashboardVisibility(std::set<int>());
            else if (m_worker.HasPermission(String(u"EditDashboards")))
                m_visibility = VBLDashboardVisibility::Everything();
            else
                m_visibility =
                    VBLDashboardVisibility::OfUser(m_worker.GetDatabase(), user->GetUserId());
        }
        return m_visibility->Limit(table, condition);
    }
    void WriteAnswer(const char* contentType, const uint8_t* bytes, size_t size) override {
        // The size is passed explicitly because image bytes may contain zeros, at which a plain C
        // string would end.
        m_writer(contentType, std::string(reinterpret_cast<const char*>(bytes), size));
    }

private:
    // Held by reference: the worker must outlive this object.
    VUserStatus& m_worker;
    Writer m_writer;
    std::unique_ptr<VFormatProvider> m_formats;
    // Mutable because the const LimitRows fills it on first use; no value means not determined
    // yet.
    mutable std::optional<VBLDashboardVisibility> m_visibility;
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
