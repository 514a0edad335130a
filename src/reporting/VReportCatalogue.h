// The report records of the action catalogue: a report is an Action row with an
// Action_RpExtension row; user-defined reports get ids above 10000.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "reporting/VReportContext.h"

// Inserts a new report's Action and Action_RpExtension rows and returns its id as text; the
// caller fills in the extension row's other columns.
Vantrel::String CreateReportAction(ISQLDatabase& database, const Vantrel::String& actionType);
// False for a root report and for one protected by "NoDelete!"; VTsHardException 555 when the
// report has no Action_RpExtension row.
bool IsReportDeletable(ISQLDatabase& database, const VSQLDatum& actionId);
// The function "DeleteReport" of updateuserreport: deletes the report named by the posted
// "reportcodename" (a public report with the reports derived from it) with its grants,
// dependencies, column and table security rows and settings, in one transaction.
void DeleteReport(VReportContext& context);
