// The notification types: the number of each kind of notice (the Id of its template row in
// EmailNotifyTmplt), the key under which a user switches it off (a UserSettings row whose
// SettingValue is "1") and the code of the type in the user's set of received types.
#pragma once

#include "base/StringT.h"

#include <cstdint>
#include <vector>

class ISQLDatabase;

namespace VNotificationTypes {

// The type numbers.
enum Type : int {
    TimesheetDue = 1,
    TimesheetOverdue = 2,
    TimesheetWaiting = 3,
    TimesheetOverdueBatch = 4,
    TimesheetWaitingBatch = 5,
    TimesheetApprovalDue = 6,
    TimesheetApprovalOverdue = 7,
    TimesheetApproved = 8,
    TimesheetRejected = 9,
    ExpenseWaiting = 10,
    ExpenseApprovalDue = 11,
    ExpenseApprovalOverdue = 12,
    ExpenseApproved = 13,
    ExpenseRejected = 14,
    Broadcast = 15,
    Welcome = 16,
    TimesheetModified = 17,
    ExpenseModified = 18,
    TimesheetNewPeriod = 19,
    TaskAssignmentsChanged = 20,
    TimesheetDailyReminder = 21,
    TimeOffRequestWaiting = 22,
    TimeOffRequestApproved = 23,
    TimeOffRequestRejected = 24,
    TimeOffRequestCancelled = 25,
    StuckTimesheetApprovals = 28,
    StuckExpenseApprovals = 29,
    StuckTimeOffApprovals = 30,
    // The link that resets a forgotten password, after the highest type.
    PasswordReset = 31,
};

// The switch key of the type ("Notify.<Name>.Disabled"), empty for a type without one.
Vantrel::String GetNotifySettingName(int type);

// Every key that switches the type off: the key above, and for the task assignment changes
// the second key under which the user records hold the same switch.
std::vector<Vantrel::String> GetNotifySettingNames(int type);

// The code of the type in a user's set of received types (VBLUser::GetUserSettings): 99 for
// the stuck-approval notices, 0 for a type that no set holds.
int GetNotificationTypeCode(int type);

// The welcome message and the password-reset link go to their user whatever the user's
// switches say: they carry what the user needs to sign in.
bool IgnoresUserSwitch(int type);

// Whether the user receives the type: false when one of its keys is stored for the user with
// the value "1" (ignoring case).
bool IsNotificationEnabled(ISQLDatabase& database, uint32_t userId, int type);

// Switches the type on (deletes the user's rows of its keys) or off (stores "1" under each).
// A type without a key is left alone. The caller holds the transaction.
void SetNotificationEnabled(ISQLDatabase& database, uint32_t userId, int type, bool enabled);

} // namespace VNotificationTypes
