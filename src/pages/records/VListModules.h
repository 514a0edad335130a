// The list modules: the ticked timesheets or expenses of a list page gathered into one list
// ("(condition)|(condition)"), and the date range of the expense list tested.
#pragma once

#include "base/StringT.h"

class IFormModuleHost;

namespace VListModules {

// "listreportperiods": with "assembleselected" posted and no "function", the ticked rows as
// the variable "assembledlist" and the empty page; nothing ticked: _error "Please select
// timesheets." and the current page. Otherwise nothing is done.
Vantrel::String ListReportPeriods(IFormModuleHost& host);

// "listexpenses": with "assembleselected" posted and no "function", gathers as above (nothing
// ticked: _error "Please select expenses." and the error page). Otherwise tests the user's
// preferences listexpenses.StartDate and listexpenses.EndDate (dates in the user's format,
// the start not after the end); a failure is kept in the session-only preference
// listexpenses.DateError and reported as a field error, a pass clears it.
Vantrel::String ListExpenses(IFormModuleHost& host);

} // namespace VListModules
