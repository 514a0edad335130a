// The report page's filter form: what it posts becomes the report's filter settings, and the
// settings come back to the form. Dates are posted as the browser's date fields send them
// (yyyy-mm-dd) and stored in the report date form ("DMY:dd/mm/yyyy"), so that a report
// opened again, or saved and found again, shows the dates it ran with.
#pragma once

#include "base/StringT.h"

class VReportContext;

// Stores the posted "Filter." fields that the report knows as its filter settings: the
// filters of its root report, the keys of its date range and, when it has the approval-status
// filter, the four status check boxes ("1" ticked, anything else clear); other posted fields
// are left.
void TakePostedReportFilters(VReportContext& context, const Vantrel::String& codeName);

// Sets the page variables "Filter.optDateRange.startdate" and "Filter.optDateRange.enddate"
// to the report's stored dates as the date fields show them (yyyy-mm-dd; empty when unset or
// not a date), "Filter.optUser" to its user choice and, when the report has the approval-status
// filter, "Filter.cbxApprovalStatus" to "1" and each status key to "1" when it is chosen (all
// empty otherwise).
void SetReportFilterPageValues(VReportContext& context, const Vantrel::String& codeName);

// yyyy-mm-dd as a stored report date, or empty when it is not a date.
Vantrel::String ReportDateOfField(const Vantrel::String& field);
// A stored report date as yyyy-mm-dd, or empty when it is not one.
Vantrel::String FieldOfReportDate(const Vantrel::String& stored);
