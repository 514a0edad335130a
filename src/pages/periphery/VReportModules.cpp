#include "pages/periphery/VReportModules.h"

#include "app/VModuleContext.h"
#include "app/VUserContext.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/periphery/IReportPages.h"

using Vantrel::String;

namespace VReportModules {

namespace {

class ReportsNotAvailable : public IReportPages {
public:
    void PrepareReportPage(VModuleContext& context, String& nextPage) override {
        NotAvailable(context, nextPage);
    }
    void RunReportPage(VModuleContext& context, String& nextPage) override {
        NotAvailable(context, nextPage);
    }
    void PdfReportPage(VModuleContext& context, String& nextPage) override {
        NotAvailable(context, nextPage);
    }
    void CheckReportFiltersPage(VModuleContext& context, String& nextPage) override {
        NotAvailable(context, nextPage);
    }
    void UpdateUserReportPage(VModuleContext& context, String& nextPage) override {
        NotAvailable(context, nextPage);
    }
    void WriteCsvPreamble(VModuleContext& context, String& nextPage) override {
        VUserContext* user = context.GetUserContext();
        if (user && user->GetPreference(String(u"CSV.Unicode")) == u"1")
            context.WriteOutput("\xEF\xBB\xBF");
        nextPage.Clear();
    }

private:
    static void NotAvailable(VModuleContext& context, String& nextPage) {
        context.SetVariable(String(u"_error"), context.GetLanguageText(u"Report.NotAvailable"));
        nextPage = context.GetErrorPage();
    }
};

} // namespace

IReportPages& GetReportPages() {
    static ReportsNotAvailable reports;
    return reports;
}

String Run(IAdminModuleHost& host, IReportPages& reports, Operation operation) {
    VModuleContext* context = host.GetModuleContext();
    if (!context)
        return String();
    String nextPage;
    switch (operation) {
    case Operation::Prepare:
        reports.PrepareReportPage(*context, nextPage);
        break;
    case Operation::Run:
        reports.RunReportPage(*context, nextPage);
        break;
    case Operation::Pdf:
        reports.PdfReportPage(*context, nextPage);
        break;
    case Operation::CheckFilters:
        reports.CheckReportFiltersPage(*context, nextPage);
        break;
    case Operation::UpdateUserReport:
        reports.UpdateUserReportPage(*context, nextPage);
        break;
    case Operation::CsvPreamble:
        reports.WriteCsvPreamble(*context, nextPage);
        break;
    }
    return nextPage;
}

} // namespace VReportModules
