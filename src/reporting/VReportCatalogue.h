// The report records of the action catalogue: a report is an Action row with an
// Action_RpExtension row; user-defined reports get ids above 10000.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "reporting/VReportContext.h"

#include <cstdint>
#include <optional>

// The right that lets its holders save public reports and change or delete the public and
// system reports; any user may save, change and delete private reports of his own.
inline constexpr const char16_t* kReportAdministrationRight = u"ManageReports";

// A report of the catalogue as its users meet it.
struct VReportEntry {
    uint32_t actionId = 0;
    uint32_t rootActionId = 0;
    uint32_t parentId = 0;
    // The owner of a private report; 0 for a public or system report.
    uint32_t userId = 0;
    // The heading the report's pages show: its title, else its action's name.
    Vantrel::String heading;

    bool IsPrivate() const { return userId != 0; }
};

// The report of the code name; none when the catalogue has no such report.
std::optional<VReportEntry> FindReport(ISQLDatabase& database, const Vantrel::String& codeName);
// Whether the session's user may open and run the report: a private report only its owner.
bool MayReadReport(IReportSession& session, const VReportEntry& report);
// Whether the session's user may change or delete the report: a private report only its owner,
// a public or system report only a holder of the report administration right.
bool MayChangeReport(IReportSession& session, const VReportEntry& report);
// The report of the code name when the session's user may open it; otherwise
// VTsHardException 555 with the user's text of "Error.ReportUnknown" (another user's private
// report is not told apart from a report that does not exist).
VReportEntry ReadableReport(VReportContext& context, const Vantrel::String& codeName);

// Inserts a new report's Action and Action_RpExtension rows and returns its id as text; the
// caller fills in the extension row's other columns.
Vantrel::String CreateReportAction(ISQLDatabase& database, const Vantrel::String& actionType);
// False for a root report and for one protected by "NoDelete!"; VTsHardException 555 when the
// report has no Action_RpExtension row.
bool IsReportDeletable(ISQLDatabase& database, const VSQLDatum& actionId);
// The function "DeleteReport" of updateuserreport: deletes the report named by the posted
// "reportcodename" with its grants, dependencies, column and table security rows and settings,
// in one transaction; a public report goes with the reports derived from it that the user may
// delete (his own), while other users' private reports stay theirs. A system report is never
// deleted, and a report the user may not change is refused before anything is read further.
void DeleteReport(VReportContext& context);
