// The daily notice of changed task assignments (template 20): every employee who gained or
// lost a task open for time entry since the last run gets one message with a table of each,
// and the change log rows that were read are removed.
#pragma once

struct VReminderRun;

namespace TaskAssignmentNotices {

void SendTaskAssignmentNotices(const VReminderRun& run);

// Puts the notice into the batch's reminder table.
void Register();

} // namespace TaskAssignmentNotices
