// The texts of the stuck-approval notices: their two queries, the plain-text column lines and
// the HTML table heads (timesheets with hours, timesheets, expenses).
#pragma once

#include "base/StringT.h"

#include <initializer_list>

// The pieces of a statement text, joined.
Vantrel::String JoinStatement(std::initializer_list<const char16_t*> pieces);

// Each stuck request once per receiver: the receiver, the approver's and the employee's names,
// the period (or the expense description), and the request's Id last.
Vantrel::String GetStuckTimesheetApprovalsQuery();
Vantrel::String GetStuckExpenseApprovalsQuery();
extern const char* const kStuckHoursColumnsText;
extern const char* const kStuckTimesheetColumnsText;
extern const char* const kStuckExpenseColumnsText;
enum StuckApprovalTable : int { STUCK_HOURS = 0, STUCK_TIMESHEETS = 1, STUCK_EXPENSES = 2 };
Vantrel::NarrowString GetStuckApprovalTableHead(int table);
