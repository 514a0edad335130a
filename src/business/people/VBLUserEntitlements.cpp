/*
 * Loads, edits and stores what a user is entitled to: time-off allowances, notification switches,
 * roles, permissions and groups. Each is a part object that MakeUserEntitlementPart creates, and
 * the VBLUser methods at the end reach it through GetPart. Read fills a part from its table. A
 * setter replaces the part's set and calls MarkChanged, and Write deletes the user's rows and
 * stores the whole set again, except for permissions, which are only read. The time-off part also
 * keeps a second set as the baseline for its history rows.
 */
#include "business/people/VBLUserEntitlements.h"

#include "business/base/VBLClock.h"
#include "business/base/VBLDateRange.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/people/VBLUser.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

#include <iterator>
#include <utility>
#include <vector>

namespace {

// Maps notification codes to the names stored in UserSettings, and is searched in both directions:
// by name when reading, by code when writing. The codes need not be consecutive (there is no 16).
// The names are stored data, so a renamed entry would no longer match rows already in the table,
// and the types they switch off would read as enabled.
const std::pair<int, const char16_t*> settingNames[] = {
    {1, u"Notify.TimesheetApproved.Disabled"},
    {2, u"Notify.TimesheetRejected.Disabled"},
    {3, u"Notify.TimesheetWaiting.Disabled"},
    {4, u"Notify.TimesheetDue.Disabled"},
    {5, u"Notify.TimesheetApprovalDue.Disabled"},
    {6, u"Notify.TimesheetApprovalOverdue.Disabled"},
    {7, u"Notify.TimesheetOverdue.Disabled"},
    {8, u"Notify.TimesheetWaitingBatch.Disabled"},
    {9, u"Notify.TimesheetOverdueBatch.Disabled"},
    {10, u"Notify.ExpenseApproved.Disabled"},
    {11, u"Notify.ExpenseRejected.Disabled"},
    {12, u"Notify.ExpenseWaiting.Disabled"},
    {13, u"Notify.ExpenseApprovalDue.Disabled"},
    {14, u"Notify.ExpenseApprovalOverdue.Disabled"},
    {15, u"Notify.Broadcast.Disabled"},
    {17, u"Notify.TimesheetModified.Disabled"},
    {18, u"Notify.ExpenseModified.Disabled"},
    {19, u"Notify.TimesheetNewPeriod.Disabled"},
    {20, u"Notify.TaskAssignmentModified.Disabled"},
    {21, u"Notify.TimesheetDailyReminder.Disabled"},
    {22, u"Notify.TimeOffRequestWaiting.Disabled"},
    {23, u"Notify.TimeOffRequestApproved.Disabled"},
    {24, u"Notify.TimeOffRequestRejected.Disabled"},
    {25, u"Notify.TimeOffRequestCancelled.Disabled"},
    {99, u"Notify.SystemError.Disabled"},
};

constexpr int systemErrorCode = 99;

// The task assignment changes are switched under two keys: the one above, which the user
// records write, and the one of the notification switches. Either one switches them off, and
// both are written.
constexpr int taskAssignmentCode = 20;
constexpr const char16_t* taskAssignmentSwitchName = u"Notify.TaskAssignmentsChanged.Disabled";

// The code of a setting name (compared ignoring case, as the database does), or 0.
int NotificationCode(const Vantrel::String& name) {
    // Both sides are upper-cased, so "notify.broadcast.disabled" gives 15. Both task assignment
    // names give 20.
    const Vantrel::String upper = name.ToUpper();
    for (const auto& [code, setting] : settingNames)
        if (upper.Compare(Vantrel::String(setting).ToUpper()) == 0)
            return code;
    if (upper.Compare(Vantrel::String(taskAssignmentSwitchName).ToUpper()) == 0)
        return taskAssignmentCode;
    // Works as "unknown" because no entry uses code 0; Read skips such rows.
    return 0;
}

// The condition that limits a select or a delete to one user's rows. Leaving it out of a delete
// would empty the table for everybody.
VSQLQuery OfUser(const VBLUser& user) {
    return WhereEqual(u"UserId", user.GetId());
}

// Gives a missing date the same form as "no lower bound", so that a null in the table is not later
// taken for a changed reset date.
VSQLDatum OrMinDate(const VSQLDatum& date) {
    return date.IsNull() ? VSQLDatum::MinDate() : date;
}

// Two hour amounts, null as 0.
bool SameHours(const VSQLDatum& a, const VSQLDatum& b) {
    // The comparison is exact, with no tolerance: null and 0 are the same and leave no history
    // row, while 8 and 8.5 differ.
    const double x = a.IsNull() ? 0.0 : a.ValueNumeric().Value();
    const double y = b.IsNull() ? 0.0 : b.ValueNumeric().Value();
    return x == y;
}

// The keys of a set, as Ids in key order.
template <class Set>
std::vector<VSQLDatum> KeysOf(Set& set) {
    // Gives the form RewriteUserRows takes, so roles and groups can share it. An empty set gives
    // an empty list.
    std::vector<VSQLDatum> ids;
    for (unsigned int i = 0; i < set.GetCount(); ++i)
        ids.push_back(
            VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(set.GetKeyAt(i))));
    return ids;
}

} // namespace

const char16_t* NotificationSettingName(int code) {
    for (const auto& [known, setting] : settingNames)
        if (known == code)
            return setting;
    return nullptr;
}

// --- Time-off allowances ---

std::unique_ptr<VBLUserPart> VBLUserTimeOffPart::Clone() const {
    // The copy needs the database pointer, because this part's Read, SetDefaults and Write use
    // m_database. The notification, permission and group parts take the database from the user
    // instead and are cloned with a null pointer.
    auto copy = std::make_unique<VBLUserTimeOffPart>(m_database);
    copy->AssignFrom(*this);
    return copy;
}

void VBLUserTimeOffPart::AssignFrom(const VBLUserPart& source) {
    // The cast is not checked at run time, so source must be a part of the same kind. The same
    // holds for the other AssignFrom methods below.
    const auto& other = static_cast<const VBLUserTimeOffPart&>(source);
    CopyFlags(other);
    current = other.current;
    // The baseline goes along with the allowances. Without it the copy's next Write would record
    // every allowance as added; MakeNew clears it when just that is wanted.
    written = other.written;
}

void VBLUserTimeOffPart::SetDefaults(VBLUser&) {
    VSQLRowSet types(m_database, u"Timeoff");
    types.Select();
    // Only current is filled here. The baseline is left alone, so for a new user, whose baseline
    // is empty, the first Write records each of these allowances as added.
    current.RemoveAll();
    for (int i = 0; i < types.GetRowCount(); ++i) {
        VBLTimeOff type(m_database, types.GetRow(i).GetField(u"Id"));
        VBLUserTimeOff allowance(type);
        allowance.SetResetDate(VSQLDatum::MinDate());
        allowance.SetAccrueFrequencyType(type.GetAccrueFrequencyType());
        allowance.SetResetFrequencyType(type.GetResetFrequencyType());
        allowance.SetAccrueExecuteDate(type.GetAccrueDate());
        allowance.SetResetExecuteDate(type.GetResetDate());
        allowance.SetAccrueHours(type.GetAccrueHours());
        allowance.SetResetHours(type.GetResetHours());
        current.Add(allowance);
    }
    // Marks the defaults as a change, since they exist only in memory so far.
    MarkChanged();
}

void VBLUserTimeOffPart::Read(VBLUser& user) {
    VSQLRowSet rows(m_database, u"UserTimeoff");
    rows.Select(OfUser(user));
    current.RemoveAll();
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        VBLUserTimeOff allowance(VBLTimeOff(m_database, row.GetField(u"TimeoffId")));
        // The reset date is the one column normalised on reading; the others are taken as stored,
        // nulls included.
        allowance.SetResetDate(OrMinDate(row.GetField(u"ResetDate")));
        allowance.SetTotalHoursAllowed(row.GetField(u"TotalHoursAllowed"));
        allowance.SetAccrueFrequencyType(row.GetField(u"AccrueFrequencyType"));
        allowance.SetResetFrequencyType(row.GetField(u"ResetFrequencyType"));
        allowance.SetAccrueExecuteDate(row.GetField(u"AccrueExecuteDate"));
        allowance.SetResetExecuteDate(row.GetField(u"ResetExecuteDate"));
        allowance.SetAccrueHours(row.GetField(u"AccrueHours"));
        allowance.SetResetHours(row.GetField(u"ResetHours"));
        current.Add(allowance);
    }
    // Sets the baseline: right after a read there is no difference, so a Write at this point would
    // add no history.
    written = current;
}

void VBLUserTimeOffPart::Save(VBLUser& user) {
    // Loading comes before the base class saves, because Write compares current with the baseline
    // that Read sets.
    Load(user);
    VBLUserPart::Save(user);
}

void VBLUserTimeOffPart::Write(VBLUser& user) {
    // The rows are replaced, not updated one by one: allowances dropped from current vanish with
    // this delete, and the rest are inserted again below. Every column must therefore be filled in
    // the loop, or its stored value is lost.
    m_database->DeleteWhere(u"UserTimeoff", OfUser(user));
    VSQLRowSet rows(m_database, u"UserTimeoff");
    for (unsigned int i = 0; i < current.GetCount(); ++i) {
        const VBLUserTimeOff& allowance = current.GetObjectAt(i);
        Row& row = *rows.AddRow();
        row.GetField(u"UserId").Assign(user.GetId());
        row.GetField(u"TimeoffId").Assign(allowance.GetTimeOffId());
        row.GetField(u"ResetDate").Assign(allowance.GetResetDate());
        row.GetField(u"TotalHoursAllowed").Assign(allowance.GetTotalHoursAllowed());
        row.GetField(u"AccrueFrequencyType") = allowance.GetAccrueFrequencyType();
        row.GetField(u"ResetFrequencyType") = allowance.GetResetFrequencyType();
        row.GetField(u"AccrueExecuteDate") = allowance.GetAccrueExecuteDate();
        row.GetField(u"ResetExecuteDate") = allowance.GetResetExecuteDate();
        row.GetField(u"AccrueHours") = allowance.GetAccrueHours();
        row.GetField(u"ResetHours") = allowance.GetResetHours();
    }
    // An empty set ends with the delete alone.
    if (rows.GetRowCount() > 0)
        rows.Insert();

    // The history: what differs from the allowances as last read or written.
    const VSQLDatum now = VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
    VSQLRowSet history(m_database, u"UserTimeOffHistory");
    // Adds one history row with the allowance's reset date and hours. A removed allowance is
    // passed in from the baseline, so its row shows the last values it had. All rows of one Write
    // share the same time.
    auto record = [&](const VBLUserTimeOff& allowance, HistoryAction action) {
        Row& row = *history.AddRow();
        // Defaults go in first so that the values assigned below win over them.
        user.FillRowDefaults(row);
        row.GetField(u"UserId").Assign(user.GetId());
        row.GetField(u"TimeoffId").Assign(allowance.GetTimeOffId());
        row.GetField(u"ResetDate").Assign(allowance.GetResetDate());
        row.GetField(u"TotalHoursAllowed").Assign(allowance.GetTotalHoursAllowed());
        row.GetField(u"ModifiedDate") = now;
        if (user.GetModifierId().IsNull())
            row.GetField(u"ModifierId").Null();
        else
            row.GetField(u"ModifierId").Assign(user.GetModifierId());
        // The enum's number is what gets stored, so its values must not be renumbered.
        row.GetField(u"Action").SetValue(static_cast<uint32_t>(action));
    };
    // Works on a copy, from which each matched allowance is struck off; what remains was removed.
    // With A at 8 hours and B at 16 before, and A at 10 and C now, A gives HoursChanged, C gives
    // Added and B, left over, gives Removed. The real baseline stays as it was until the inserts
    // have succeeded.
    VBLUserTimeOffSet before = written;
    for (unsigned int i = 0; i < current.GetCount(); ++i) {
        const VBLUserTimeOff& allowance = current.GetObjectAt(i);
        const VBLUserTimeOff* old = before.Find(current.GetKeyAt(i));
        if (!old) {
            record(allowance, Added);
            continue;
        }
        // One allowance gives at most one history row. If date and hours both change, only
        // ResetDateChanged is recorded, though that row carries the new hours too. A change to the
        // accrual or reset settings alone is stored but leaves no history.
        const bool dateChanged = CompareDates(allowance.GetResetDate(), old->GetResetDate()) != 0;
        if (dateChanged)
            record(allowance, ResetDateChanged);
        else if (!SameHours(allowance.GetTotalHoursAllowed(), old->GetTotalHoursAllowed()))
            record(allowance, HoursChanged);
        before.Remove(current.GetKeyAt(i));
    }
    for (unsigned int i = 0; i < before.GetCount(); ++i)
        record(before.GetObjectAt(i), Removed);
    if (history.GetRowCount() > 0)
        history.Insert();
    // Moves the baseline forward, so that a second Write of the same set does not record the same
    // changes again.
    written = current;
}

// --- Notification settings ---

std::unique_ptr<VBLUserPart> VBLUserNotificationPart::Clone() const {
    auto copy = std::make_unique<VBLUserNotificationPart>(nullptr);
    copy->AssignFrom(*this);
    return copy;
}

void VBLUserNotificationPart::AssignFrom(const VBLUserPart& source) {
    const auto& other = static_cast<const VBLUserNotificationPart&>(source);
    CopyFlags(other);
    enabled = other.enabled;
}

void VBLUserNotificationPart::StartNew() {
    enabled.RemoveAll();
    enabled.AddAll();
    // Must follow AddAll, which would put the type back. The change mark then gets the switch
    // stored: Read takes a type without a row as enabled, so without that row the user would later
    // read as receiving system errors.
    enabled.Remove(systemErrorCode);
    MarkChanged();
}

void VBLUserNotificationPart::Read(VBLUser& user) {
    VSQLRowSet rows(user.GetDatabase(), u"UserSettings");
    // Only rows with the value "1" count. A row with another value leaves its type enabled, just
    // as a missing row does.
    rows.Select(WhereAnd(OfUser(user),
                         WhereAnd(WhereLike(u"Name", VSQLChar::VSQLCharFromValue(u"Notify.%")),
                                  WhereLike(u"SettingValue", VSQLText::VSQLTextFromValue(u"1")))));
    // Starts from every type and takes away the disabled ones, so a user without rows receives
    // everything.
    enabled.RemoveAll();
    enabled.AddAll();
    for (int i = 0; i < rows.GetRowCount(); ++i)
        if (const int code = NotificationCode(rows.GetRow(i).GetField(u"Name").ValueString()))
            enabled.Remove(code);
}

void VBLUserNotificationPart::Write(VBLUser& user) {
    // The table holds what is off while the part holds what is on, so the set is inverted first:
    // all types less the enabled ones.
    VBLNotificationTypeSet disabled;
    disabled.AddAll();
    disabled.RemoveAll(enabled);
    ISQLDatabase* database = user.GetDatabase();
    // Takes all the user's "Notify." rows, whatever their value, so a type switched on again loses
    // its row. The user's other settings lie outside the pattern and stay.
    database->DeleteWhere(
        u"UserSettings",
        WhereAnd(OfUser(user), WhereLike(u"Name", VSQLChar::VSQLCharFromValue(u"Notify.%"))));
    VSQLRowSet rows(database, u"UserSettings");
    auto add = [&](const char16_t* name) {
        Row& row = *rows.AddRow();
        row.GetField(u"UserId").Assign(user.GetId());
        row.GetField(u"Name").SetValue(name);
        row.GetField(u"SettingValue").SetValue(u"1");
    };
    for (unsigned int i = 0; i < disabled.GetCount(); ++i) {
        // With types 20 and 99 disabled this gives three rows, as 20 is written under both of its
        // names. Read accepts either, so both have to go when the type is enabled, which the
        // delete above sees to.
        add(NotificationSettingName(disabled.GetKeyAt(i)));
        if (disabled.GetKeyAt(i) == taskAssignmentCode)
            add(taskAssignmentSwitchName);
    }
    if (rows.GetRowCount() > 0)
        rows.Insert();
}

// --- Roles ---

std::unique_ptr<VBLUserPart> VBLUserRolePart::Clone() const {
    auto copy = std::make_unique<VBLUserRolePart>(m_database);
    copy->AssignFrom(*this);
    return copy;
}

void VBLUserRolePart::AssignFrom(const VBLUserPart& source) {
    const auto& other = static_cast<const VBLUserRolePart&>(source);
    CopyFlags(other);
    roles = other.roles;
}

void VBLUserRolePart::SetDefaults(VBLUser&) {
    VSQLRowSet rows(m_database, u"Role");
    // Reads at most one row. Without such a role the part stays as it was and is not marked as
    // changed.
    rows.Select(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(u"Timesheet")), nullptr, 0, 1);
    if (rows.GetRowCount() == 0)
        return;
    // Adds to the roles already held, without clearing them first.
    roles.Add(VBLPermissionRole(m_database, rows.GetRow(0).GetField(u"Id")));
    MarkChanged();
}

void VBLUserRolePart::Read(VBLUser& user) {
    VSQLRowSet rows(m_database, u"UserRole");
    rows.Select(OfUser(user));
    roles.RemoveAll();
    for (int i = 0; i < rows.GetRowCount(); ++i)
        roles.Add(VBLPermissionRole(m_database, rows.GetRow(i).GetField(u"RoleId")));
}

void VBLUserRolePart::Write(VBLUser& user) {
    // Only the role ids are stored; the roles' own data is not touched.
    RewriteUserRows(user, u"UserRole", u"RoleId", KeysOf(roles));
}

// --- Permissions ---

std::unique_ptr<VBLUserPart> VBLUserPermissionPart::Clone() const {
    auto copy = std::make_unique<VBLUserPermissionPart>(nullptr);
    copy->AssignFrom(*this);
    return copy;
}

void VBLUserPermissionPart::AssignFrom(const VBLUserPart& source) {
    const auto& other = static_cast<const VBLUserPermissionPart&>(source);
    CopyFlags(other);
    permissions = other.permissions;
}

void VBLUserPermissionPart::Read(VBLUser& user) {
    VSQLRowSet rows(user.GetDatabase(), u"ActionsByUserRoles");
    // The result follows the roles stored in the database. Roles passed to SetUserRoleSet have no
    // effect here until they are saved and this part is read again.
    rows.Select(WhereEqual(u"UserId",
                           VSQLInt::VSQLIntFromValue(static_cast<int32_t>(user.GetId().Value()))));
    permissions.RemoveAll();
    for (int i = 0; i < rows.GetRowCount(); ++i)
        permissions.Add(VBLPermission(user.GetDatabase(), rows.GetRow(i).GetField(u"Id")));
}

// --- User groups ---

std::unique_ptr<VBLUserPart> VBLUserGroupPart::Clone() const {
    auto copy = std::make_unique<VBLUserGroupPart>(nullptr);
    copy->AssignFrom(*this);
    return copy;
}

void VBLUserGroupPart::AssignFrom(const VBLUserPart& source) {
    const auto& other = static_cast<const VBLUserGroupPart&>(source);
    CopyFlags(other);
    groups = other.groups;
}

void VBLUserGroupPart::Read(VBLUser& user) {
    VSQLRowSet rows(user.GetDatabase(), u"UserUserGroup");
    rows.Select(OfUser(user));
    groups.RemoveAll();
    for (int i = 0; i < rows.GetRowCount(); ++i)
        groups.Add(VBLUserGroup(user.GetDatabase(), rows.GetRow(i).GetField(u"UserGroupId")));
}

void VBLUserGroupPart::Write(VBLUser& user) {
    RewriteUserRows(user, u"UserUserGroup", u"UserGroupId", KeysOf(groups));
}

// Only the time-off and role parts keep the database pointer, which must outlive them. Kinds that
// are not listed give null, so a caller can tell that the kind belongs elsewhere.
std::unique_ptr<VBLUserPart> MakeUserEntitlementPart(VBLUserPartKind kind, ISQLDatabase* database) {
    switch (kind) {
    case VBLUserPartKind::TimeOffAllowances:
        return std::make_unique<VBLUserTimeOffPart>(database);
    case VBLUserPartKind::NotificationSettings:
        return std::make_unique<VBLUserNotificationPart>(database);
    case VBLUserPartKind::Roles:
        return std::make_unique<VBLUserRolePart>(database);
    case VBLUserPartKind::Permissions:
        return std::make_unique<VBLUserPermissionPart>(database);
    case VBLUserPartKind::UserGroups:
        return std::make_unique<VBLUserGroupPart>(database);
    default:
        return nullptr;
    }
}

// --- The user's operations ---

VBLUserTimeOffSet VBLUser::GetUserTimeOffSet() {
    // Returns a copy; changes to it reach the user only through SetUserTimeOffSet.
    return GetPart<VBLUserTimeOffPart>(VBLUserPartKind::TimeOffAllowances).current;
}

void VBLUser::SetUserTimeOffSet(const VBLUserTimeOffSet& allowances) {
    auto& part = GetPart<VBLUserTimeOffPart>(VBLUserPartKind::TimeOffAllowances);
    // Replaces current alone. The baseline must stay, or Write could not tell what changed.
    part.current = allowances;
    part.MarkChanged();
}

VBLNotificationTypeSet VBLUser::GetUserSettings() {
    return GetPart<VBLUserNotificationPart>(VBLUserPartKind::NotificationSettings).enabled;
}

void VBLUser::SetUserSettings(const VBLNotificationTypeSet& enabled) {
    auto& part = GetPart<VBLUserNotificationPart>(VBLUserPartKind::NotificationSettings);
    part.enabled = enabled;
    part.MarkChanged();
}

VBLObjectSet<VBLPermissionRole> VBLUser::GetUserRoleSet() {
    return GetPart<VBLUserRolePart>(VBLUserPartKind::Roles).roles;
}

void VBLUser::SetUserRoleSet(const VBLObjectSet<VBLPermissionRole>& roles) {
    auto& part = GetPart<VBLUserRolePart>(VBLUserPartKind::Roles);
    part.roles = roles;
    part.MarkChanged();
}

bool VBLUser::HasPermission(const Vantrel::String& name) {
    auto& part = GetPart<VBLUserPermissionPart>(VBLUserPartKind::Permissions);
    // The name is first resolved to a permission id, then looked up among the granted ones. A name
    // without a record can raise RECORD_MISSING, which HoldsAction turns into a plain no.
    const VBLPermission permission(GetDatabase(), name);
    return part.permissions.ContainsKey(permission.GetId());
}

bool VBLUser::HoldsAction(const Vantrel::String& name) {
    try {
        return HasPermission(name);
    } catch (const VBLObjectSoftException& e) {
        // Only the missing record means "not held". Other errors go on to the caller, so that a
        // failure is not mistaken for a refusal.
        if (e.GetCode() != VBLErrorCode::RECORD_MISSING)
            throw;
        return false;
    }
}

VBLUserGroupObjectSet& VBLUser::GetUserGroupSet() {
    // Hands out the part's own set, not a copy. Editing it directly does not mark the part as
    // changed; SetUserGroupSet does.
    return GetPart<VBLUserGroupPart>(VBLUserPartKind::UserGroups).groups;
}

void VBLUser::SetUserGroupSet(const VBLUserGroupObjectSet& groups) {
    auto& part = GetPart<VBLUserGroupPart>(VBLUserPartKind::UserGroups);
    part.groups = groups;
    part.MarkChanged();
}
