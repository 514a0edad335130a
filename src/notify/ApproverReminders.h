// The reminders that tell supervisors and approvers what waits for them: the overdue periods
// of the employees a supervisor supervises (template 4), timesheet approval requests that
// fall due (6), are overdue (7) or wait at all (5), and expense approval requests that fall
// due (11) or are overdue (12). Each gathers its rows per recipient into one table, stamps
// every listed record and sends one message per recipient, in its template's hour.
#pragma once

struct VReminderRun;

namespace ApproverReminders {

void RemindTimesheetOverdueBatch(const VReminderRun& run);
void RemindTimesheetApprovalDue(const VReminderRun& run);
void RemindTimesheetApprovalOverdue(const VReminderRun& run);
void RemindTimesheetWaitingBatch(const VReminderRun& run);
void RemindExpenseApprovalDue(const VReminderRun& run);
void RemindExpenseApprovalOverdue(const VReminderRun& run);

// Puts the six reminders into the batch's reminder table.
void Register();

} // namespace ApproverReminders
