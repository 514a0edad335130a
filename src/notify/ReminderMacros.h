// The macros of the reminders: the values that "$" and a name stand for in a notification
// template, written into the two variable sets of a notice. The text set gets each value as it
// is; the HTML set gets its HTML form (markup in a name or a task name is written as text), and
// the tables of "$BODY" are built as HTML there.
#pragma once

#include "base/StringT.h"

class ISQLDatabase;
class ISystemContext;
class Row;
class RowSet;
class VSQLDatum;
class VStringPairSet;
struct TaskAssignmentChange;

namespace ReminderMacros {

// "$PRODUCTIVITY" when the month has no target.
inline constexpr const char16_t* NoUtilization = u"no utilization information available";
// "$LASTSAVED" of a timesheet that was never saved.
inline constexpr const char16_t* NotSaved = u"** TIMESHEET NOT SAVED **";

// The period macros ("$RPID" ... "$MONTHBILLABLE") of one row of Rp_V_TSnotSubmittedEmail or
// Rp_V_TSReminderEmail, dates in the row's user's date format; "$NAME" is emptied.
void SetPeriodMacros(ISQLDatabase& database, const Row& row, VStringPairSet& text,
                     VStringPairSet& html);

// "$FIRSTNAME", "$LASTNAME" and "$NAME" (last name, ", ", first name) of the user; nothing
// changes when there is no such user.
void SetEmployeeNameMacros(ISQLDatabase& database, const VSQLDatum& userId, VStringPairSet& text,
                           VStringPairSet& html);
// The same as "$APPROVERFIRSTNAME", "$APPROVERLASTNAME" and "$APPROVERNAME".
void SetApproverNameMacros(ISQLDatabase& database, const VSQLDatum& userId, VStringPairSet& text,
                           VStringPairSet& html);

// The user's own date format, else the company's, else "%B %#d, %Y".
Vantrel::String GetUserDateFormat(ISQLDatabase& database, const VSQLDatum& userId);

// Whether the user had started by the period's last day; false without such a user.
bool PeriodStartsForUser(ISQLDatabase& database, const VSQLDatum& userId,
                         const VSQLDatum& periodEndDate);

// A header cell of the reminder tables. The title is a language text and may carry markup
// (a line break), so it is written as it is.
Vantrel::String MakeHeaderCell(const Vantrel::String& title);

// "$BODY" of the task-assignment notice: a table of the tasks the employee gained, with the
// day from which time may be entered on them, and one of the tasks the employee lost, titled
// in the language. The task names come from the rows of vTUA_ChangedTasks; a task without a
// row is left out.
void BuildTaskAssignmentTables(ISystemContext& context, const VSQLDatum& languageId,
                               ISQLDatabase& database, const TaskAssignmentChange& change,
                               const RowSet& changedTasks, VStringPairSet& text,
                               VStringPairSet& html);

} // namespace ReminderMacros
