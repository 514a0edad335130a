#include "pages/periphery/VReportModules.h"

#include "app/VModuleContext.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/periphery/IReportPages.h"
#include "pages/periphery/VReportPages.h"

using Vantrel::String;

namespace VReportModules {

IReportPages& GetReportPages() {
    static VReportPages reports;
    return reports;
}

String Run(IAdminModuleHost& host, IReportPages& reports, Operation operation) {
    VModuleContext* context = host.GetModuleContext();
    if (!context)
        return String();
    String nextPage;
    switch (operation) {
    case Operation::Open:
        reports.OpenReportPage(*context, nextPage);
        break;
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
