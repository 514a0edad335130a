/*
 * Maps a notification type to its switch key and its code through one table, and reads and writes
 * a user's switches as UserSettings rows. What is stored is an off-switch: without a row the user
 * receives the type, and the value "1" stops it. Reading and writing both walk
 * GetNotifySettingNames, so a type with two keys is tested and changed under both. A type outside
 * the table has no key, so it reads as enabled and writing its switch changes nothing.
 */
#include "notify/VNotificationTypes.h"

#include "base/Exception.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

namespace VNotificationTypes {

namespace {

struct TypeEntry {
    int type;
    // The middle part of the stored key; with another name here, rows already stored under the old
    // key would no longer be found.
    const char16_t* name;
    // Independent of the type number: TimesheetDue is type 1 with code 4, while TimesheetWaiting
    // is 3 in both.
    int code;
};

// The stuck-approval types and PasswordReset have no entry, which is what leaves them without a
// key.
constexpr TypeEntry types[] = {
    {TimesheetDue, u"TimesheetDue", 4},
    {TimesheetOverdue, u"TimesheetOverdue", 7},
    {TimesheetWaiting, u"TimesheetWaiting", 3},
    {TimesheetOverdueBatch, u"TimesheetOverdueBatch", 9},
    {TimesheetWaitingBatch, u"TimesheetWaitingBatch", 8},
    {TimesheetApprovalDue, u"TimesheetApprovalDue", 5},
    {TimesheetApprovalOverdue, u"TimesheetApprovalOverdue", 6},
    {TimesheetApproved, u"TimesheetApproved", 1},
    {TimesheetRejected, u"TimesheetRejected", 2},
    {ExpenseWaiting, u"ExpenseWaiting", 12},
    {ExpenseApprovalDue, u"ExpenseApprovalDue", 13},
    {ExpenseApprovalOverdue, u"ExpenseApprovalOverdue", 14},
    {ExpenseApproved, u"ExpenseApproved", 10},
    {ExpenseRejected, u"ExpenseRejected", 11},
    {Broadcast, u"Broadcast", 15},
    {Welcome, u"Welcome", 0},
    {TimesheetModified, u"TimesheetModified", 17},
    {ExpenseModified, u"ExpenseModified", 18},
    {TimesheetNewPeriod, u"TimesheetNewPeriod", 19},
    {TaskAssignmentsChanged, u"TaskAssignmentsChanged", 20},
    {TimesheetDailyReminder, u"TimesheetDailyReminder", 21},
    {TimeOffRequestWaiting, u"TimeOffRequestWaiting", 22},
    {TimeOffRequestApproved, u"TimeOffRequestApproved", 23},
    {TimeOffRequestRejected, u"TimeOffRequestRejected", 24},
    {TimeOffRequestCancelled, u"TimeOffRequestCancelled", 25},
};

// The key under which the user records store the switch of the task assignment changes.
constexpr const char16_t* taskAssignmentRecordKey = u"Notify.TaskAssignmentModified.Disabled";

constexpr int stuckApprovalsCode = 99;

const TypeEntry* Find(int type) {
    for (const TypeEntry& entry : types)
        if (entry.type == type)
            return &entry;
    return nullptr;
}

} // namespace

String GetNotifySettingName(int type) {
    const TypeEntry* entry = Find(type);
    if (!entry)
        return String();
    return String(u"Notify.") + entry->name + u".Disabled";
}

std::vector<String> GetNotifySettingNames(int type) {
    std::vector<String> names;
    String name = GetNotifySettingName(type);
    if (name.IsEmpty())
        return names;
    names.push_back(std::move(name));
    // Type 20 yields Notify.TaskAssignmentsChanged.Disabled and then the record key; "1" under
    // either one switches the type off.
    if (type == TaskAssignmentsChanged)
        names.emplace_back(taskAssignmentRecordKey);
    return names;
}

int GetNotificationTypeCode(int type) {
    // Tested before the table, where these types would find nothing and give 0. The range test
    // relies on the three numbers staying consecutive, 28 to 30.
    if (type >= StuckTimesheetApprovals && type <= StuckTimeOffApprovals)
        return stuckApprovalsCode;
    const TypeEntry* entry = Find(type);
    return entry ? entry->code : 0;
}

// IsNotificationEnabled does not consult this, so a caller that honours the exemption has to ask
// both.
bool IgnoresUserSwitch(int type) {
    return type == Welcome || type == PasswordReset;
}

bool IsNotificationEnabled(ISQLDatabase& database, uint32_t userId, int type) {
    for (const String& name : GetNotifySettingNames(type)) {
        VSQLRowSet rows(&database, u"UserSettings");
        rows.Select(WhereAnd(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name.GetText())),
                             WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(userId))));
        // One key may have at most one row per user; with two, neither value could be preferred,
        // so the read throws.
        if (rows.GetRowCount() > 1)
            throw Vantrel::Exception(Vantrel::ERROR_NEVERHERE);
        // A row with another value, such as "0", counts like a missing row, and the next key is
        // still tested.
        if (rows.GetRowCount() == 1 && rows.GetRow(0)
                                               .GetField(u"SettingValue")
                                               .ValueString()
                                               .CompareIgnoringCase(String(u"1")) == 0)
            return false;
    }
    return true;
}

void SetNotificationEnabled(ISQLDatabase& database, uint32_t userId, int type, bool enabled) {
    const VSQLDatum user = VSQLReference::VSQLReferenceFromValue(userId);
    for (const String& name : GetNotifySettingNames(type)) {
        const VSQLQuery row =
            WhereAnd(WhereEqual(u"UserId", user),
                     WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name.GetText())));
        if (enabled) {
            // Deleting is enough, since a missing row reads as switched on.
            database.DeleteWhere(u"UserSettings", row);
            continue;
        }
        VSQLRowSet rows(&database, u"UserSettings");
        rows.Select(row);
        // An existing row is overwritten rather than joined by a second one, which
        // IsNotificationEnabled would answer with an exception.
        if (rows.GetRowCount() > 0) {
            rows.GetRow(0).GetField(u"SettingValue").SetValue(u"1");
            rows.Update();
            continue;
        }
        Row& added = *rows.AddRow();
        added.GetField(u"UserId").Assign(user);
        added.GetField(u"Name").SetValue(name.GetText());
        added.GetField(u"SettingValue").SetValue(u"1");
        rows.Insert();
    }
}

} // namespace VNotificationTypes
