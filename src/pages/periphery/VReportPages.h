// The report code of this server behind the report page modules: each request's run gets a
// report context over the module's company database, user, posted form, page variables and
// response, and the report slots of its company database.
#pragma once

#include "pages/periphery/IReportPages.h"

class VReportPages : public IReportPages {
public:
    void OpenReportPage(VModuleContext& context, Vantrel::String& nextPage) override;
    void PrepareReportPage(VModuleContext& context, Vantrel::String& nextPage) override;
    void RunReportPage(VModuleContext& context, Vantrel::String& nextPage) override;
    void PdfReportPage(VModuleContext& context, Vantrel::String& nextPage) override;
    void CheckReportFiltersPage(VModuleContext& context, Vantrel::String& nextPage) override;
    void UpdateUserReportPage(VModuleContext& context, Vantrel::String& nextPage) override;
    void WriteCsvPreamble(VModuleContext& context, Vantrel::String& nextPage) override;
};
