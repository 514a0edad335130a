// The report code as the page modules see it: each operation is given the module context of
// the request (its company database, user, posted form, page variables and response) and sets
// the next page. Failures of a report are the report code's to show (its own error variables).
#pragma once

#include "base/StringT.h"

class VModuleContext;

class IReportPages {
public:
    virtual ~IReportPages() = default;

    // Opens the report page: the report starts from its saved settings and the filter form
    // shows them.
    virtual void OpenReportPage(VModuleContext& context, Vantrel::String& nextPage) = 0;
    // Prepares the report chosen on the form.
    virtual void PrepareReportPage(VModuleContext& context, Vantrel::String& nextPage) = 0;
    // Runs a report and streams it to the response.
    virtual void RunReportPage(VModuleContext& context, Vantrel::String& nextPage) = 0;
    // The report as PDF.
    virtual void PdfReportPage(VModuleContext& context, Vantrel::String& nextPage) = 0;
    // Tests the report's filter settings.
    virtual void CheckReportFiltersPage(VModuleContext& context, Vantrel::String& nextPage) = 0;
    // Saves, updates or deletes a saved report (the posted "function").
    virtual void UpdateUserReportPage(VModuleContext& context, Vantrel::String& nextPage) = 0;
    // The byte order mark before CSV output, when the user's "CSV.Unicode" preference is "1".
    virtual void WriteCsvPreamble(VModuleContext& context, Vantrel::String& nextPage) = 0;
};
