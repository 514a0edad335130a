// The reminders that write to employees about their own timesheets: the due reminder
// (template 1) once per unsubmitted period due within the template's offset, the overdue
// reminder (template 2) one table of an employee's overdue periods, and the daily reminder
// (template 21) for the employee's current period. Each acts only in its template's hour.
#pragma once

struct VReminderRun;

namespace TimesheetReminders {

void SendTimesheetDueReminders(const VReminderRun& run);
void SendTimesheetOverdueReminders(const VReminderRun& run);
void SendDailyReminders(const VReminderRun& run);

// Puts the three reminders into the batch's reminder table.
void Register();

} // namespace TimesheetReminders
