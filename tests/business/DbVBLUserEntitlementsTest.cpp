// What a user is allowed and told, on both products: the whole new user written in one
// action (and nothing of it when its last write fails), the allowance history, notification
// settings, permissions through roles and group membership.
#include "business/RefusalCheck.h"
#include "business/UserDbFixture.h"
#include "business/people/VBLUserEntitlements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks what saving a user writes to the entitlement tables and what a user object reads back
// from them. The helpers read rows through a fixture proxy and turn them into counts or short
// strings, so a test can compare a whole state at once. Most tests save a user first, then change
// a set on a user object and save again; where the first save left rows in the way, they are
// deleted before the test plants its own. Results are read from the tables or through a VBLUser
// newly built from the Id, because an object can keep what it read earlier.
class DbVBLUserEntitlements : public UserDb {
protected:
    // Every table a new user writes, with its row count (the rates of the root units included).
    std::vector<int> UserTableCounts() {
        // The order of the tables is the order of the expected vector in the first test, so a
        // table added here needs its count there.
        std::vector<int> counts;
        for (const char16_t* table : {u"UserInfo", u"Login", u"TimesheetUserConfig", u"TaskRate",
                                      u"CostRate", u"PayrollRate", u"TaskRateEntry", u"UserTimeoff",
                                      u"UserTimeOffHistory", u"UserSettings", u"UserRole"})
            counts.push_back(CountRows(table));
        return counts;
    }
    // The user's history rows as "type:action:hours:resetdate" in insertion order.
    std::vector<std::u16string> History(const VSQLDatum& user) {
        VSQLRowSet rows(proxies[1].get(), u"UserTimeOffHistory");
        // Sorting by Id gives the positions a meaning: history[3] is the fourth row written. Hours
        // are cut to a whole number, so 80.0 prints as 80 and 7.5 would print as 7.
        const VSQLSortOrder order = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Id")});
        rows.Select(WhereEqual(u"UserId", user), &order);
        std::vector<std::u16string> out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            out.push_back(Decimal(row.GetField(u"TimeoffId").Value()) + u":" +
                          Decimal(row.GetField(u"Action").Value()) + u":" +
                          Decimal(static_cast<long long>(
                              row.GetField(u"TotalHoursAllowed").ValueNumeric().Value())) +
                          u":" + Text(row.GetField(u"ResetDate").Format(u"%Y-%m-%d")));
        }
        return out;
    }
    std::u16string Type(uint32_t id) { return Decimal(id); }
    // The user's UserSettings rows as "name=value", sorted by name.
    std::vector<std::u16string> Settings(const VSQLDatum& user) {
        VSQLRowSet rows(proxies[1].get(), u"UserSettings");
        const VSQLSortOrder order =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Name")});
        rows.Select(WhereEqual(u"UserId", user), &order);
        std::vector<std::u16string> out;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            out.push_back(Text(rows.GetRow(i).GetField(u"Name").Format()) + u"=" +
                          Text(rows.GetRow(i).GetField(u"SettingValue").Format()));
        return out;
    }
    void AddSetting(const VSQLDatum& user, const char16_t* name, const char16_t* value) {
        Sql(u"INSERT INTO UserSettings (UserId, Name, SettingValue) VALUES (" +
            Decimal(user.Value()) + u", '" + name + u"', '" + value + u"')");
    }
};

TEST_P(DbVBLUserEntitlements, NewUserIsWrittenWholeOrNotAtAll) {
    const std::vector<int> empty = UserTableCounts();
    // The user gets the address of the flag, so the same object fails on its first Save and
    // succeeds on the second once the flag is cleared. That second Save also shows that the failed
    // one left the object fit to write the complete user.
    bool fail = true;
    VBLTestUser user(udb, &fail);
    user.SetLastName(u"Smith");
    user.SetLoginNameAndPassword(u"smith", u"secret1");
    ExpectRefused([&] { user.Save(); }, 699, u"VBLTestFailingPart::Save - Refused.");
    EXPECT_EQ(empty, UserTableCounts()) << "the last write failed: nothing stays";
    EXPECT_TRUE(user.IsNull()) << "no Id of a rolled-back row is kept";

    fail = false;
    user.Save();
    ASSERT_FALSE(user.IsNull());
    const VSQLDatum id = user.GetId();
    std::vector<int> written = UserTableCounts();
    for (size_t i = 0; i < written.size(); ++i)
        written[i] -= empty[i];
    // In the order of UserTableCounts: one new row in each table except UserTimeoff and
    // UserTimeOffHistory, which get two, one for vacation and one for sick.
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1}), written);
    EXPECT_EQ((std::vector<std::u16string>{Type(vacation) + u":1:0:1899-12-31",
                                           Type(sick) + u":1:0:1899-12-31"}),
              History(id));
    EXPECT_EQ(std::vector<std::u16string>{u"Notify.SystemError.Disabled=1"}, Settings(id));
    EXPECT_EQ(1, UserRows(u"UserRole", id));
    VBLUser stored(udb, id);
    EXPECT_EQ(timesheetRole, static_cast<uint32_t>(stored.GetUserRoleSet().GetKeyAt(0)));
    const VBLUserTimeOffSet allowances = stored.GetUserTimeOffSet();
    ASSERT_EQ(2u, allowances.GetCount());
    VBLUserTimeOff first = VBLUserTimeOffSet(allowances).GetObject(0);
    EXPECT_EQ(2, first.GetAccrueFrequencyType().ValueInt()) << "the type's settings";
    EXPECT_EQ(40.0, first.GetResetHours().ValueNumeric().Value());
    EXPECT_FALSE(stored.GetUserSettings().Contains(99));
    EXPECT_TRUE(stored.GetUserSettings().Contains(1));

    // Without the role and without time-off types a new user writes neither.
    Sql(u"DELETE FROM UserRole");
    // Links are deleted before the rows they point to. With Role and Timeoff empty there is
    // nothing to hand to the next new user, and the save still has to succeed.
    Sql(u"DELETE FROM Role");
    Sql(u"DELETE FROM UserTimeOffHistory");
    Sql(u"DELETE FROM UserTimeoff");
    Sql(u"DELETE FROM Timeoff");
    VBLUser bare = SavedUser(u"Bare");
    EXPECT_EQ(0, UserRows(u"UserRole", bare.GetId()));
    EXPECT_EQ(0, UserRows(u"UserTimeoff", bare.GetId()));
    EXPECT_EQ(0, CountRows(u"UserTimeOffHistory"));
}

TEST_P(DbVBLUserEntitlements, AllowanceHistoryRecordsEachChange) {
    const VSQLDatum id = SavedUser(u"Smith").GetId();
    // Added after the user was saved, since a new user receives the time-off types that exist at
    // that moment and Holiday has to be missing from the set until it is added below.
    const uint32_t holiday = InsertTimeOff(u"Holiday");
    Sql(u"DELETE FROM UserTimeOffHistory");

    VBLUser user(udb, id);
    user.SetModifierId(Ref(42));
    VBLUserTimeOffSet allowances = user.GetUserTimeOffSet();
    allowances.Find(vacation)->SetTotalHoursAllowed(N(80));
    allowances.Find(sick)->SetTotalHoursAllowed(N(24));
    allowances.Find(sick)->SetResetDate(D(2027, 1, 1));
    allowances.Add(VBLUserTimeOff(VBLTimeOff(udb, Ref(holiday))));
    user.SetUserTimeOffSet(allowances);
    user.Save();
    // The second part is the action: 2 where the hours alone changed, 5 where hours and reset date
    // changed together, 1 for the added type. The two changes to sick make one row and not two.
    EXPECT_EQ((std::vector<std::u16string>{Type(vacation) + u":2:80:1899-12-31",
                                           Type(sick) + u":5:24:2027-01-01",
                                           Type(holiday) + u":1:0:2026-03-16"}),
              History(id));
    EXPECT_EQ(3, UserRows(u"UserTimeoff", id));
    {
        const VSQLQuery byModifier = WhereEqual(u"ModifierId", Ref(42));
        EXPECT_EQ(3, CountRows(u"UserTimeOffHistory", &byModifier));
    }

    // A second save without changes records nothing; removing a type records its old values.
    user.SetUserTimeOffSet(user.GetUserTimeOffSet());
    user.Save();
    EXPECT_EQ(3u, History(id).size());
    VBLUser again(udb, id);
    VBLUserTimeOffSet fewer = again.GetUserTimeOffSet();
    // A removed type leaves a row with action 3 and the 80 hours it had. Holiday's date stays the
    // same, so the history grows from three rows to four while the allowances shrink from three to
    // two.
    fewer.Remove(static_cast<int>(vacation));
    fewer.Find(holiday)->SetResetDate(D(2026, 3, 16)); // the same day: no change
    again.SetUserTimeOffSet(fewer);
    again.Save();
    const std::vector<std::u16string> history = History(id);
    ASSERT_EQ(4u, history.size());
    EXPECT_EQ(Type(vacation) + u":3:80:1899-12-31", history[3]);
    EXPECT_EQ(2, UserRows(u"UserTimeoff", id));
}

TEST_P(DbVBLUserEntitlements, NotificationSettings) {
    const VSQLDatum id = SavedUser(u"Smith").GetId();
    // A new user starts with Notify.SystemError.Disabled set, which would otherwise lower the
    // count of enabled types below.
    Sql(u"DELETE FROM UserSettings");
    AddSetting(id, u"Notify.TimesheetDue.Disabled", u"0");
    AddSetting(id, u"Notify.ExpenseWaiting.Disabled", u"1");
    AddSetting(id, u"Notify.Retired.Disabled", u"1");
    AddSetting(id, u"Theme", u"dark");

    VBLUser user(udb, id);
    VBLNotificationTypeSet enabled = user.GetUserSettings();
    // The set lists the enabled types, while the table marks the disabled ones. Of the four
    // planted rows one counts: ExpenseWaiting takes away type 12, whereas Retired matches no known
    // type and Theme is no notification.
    EXPECT_EQ(24u, enabled.GetCount());
    EXPECT_TRUE(enabled.Contains(4)) << "a value other than 1 leaves the type enabled";
    EXPECT_FALSE(enabled.Contains(12));

    // Type 1 goes off and type 12 on. An enabled type has no row after the save, so the rows for
    // TimesheetDue and ExpenseWaiting go and TimesheetApproved is the one notification row left.
    enabled.Remove(1);
    enabled.Add(VBLNotificationType(12));
    user.SetUserSettings(enabled);
    user.Save();
    // Every "Notify." row is rewritten, unknown ones included; other settings stay.
    EXPECT_EQ((std::vector<std::u16string>{u"Notify.TimesheetApproved.Disabled=1", u"Theme=dark"}),
              Settings(id));
    EXPECT_FALSE(VBLUser(udb, id).GetUserSettings().Contains(1));
}

TEST_P(DbVBLUserEntitlements, TaskAssignmentChangesAreSwitchedUnderBothKeys) {
    const VSQLDatum id = SavedUser(u"Smith").GetId();
    Sql(u"DELETE FROM UserSettings");
    // The key of the notification switches page is read as well as the user records' own.
    AddSetting(id, u"Notify.TaskAssignmentsChanged.Disabled", u"1");
    VBLUser user(udb, id);
    VBLNotificationTypeSet enabled = user.GetUserSettings();
    EXPECT_FALSE(enabled.Contains(20));
    // The set goes back just as it was read, and the save still writes the type under both keys,
    // so one planted row becomes two.
    user.SetUserSettings(enabled);
    user.Save();
    EXPECT_EQ((std::vector<std::u16string>{u"Notify.TaskAssignmentModified.Disabled=1",
                                           u"Notify.TaskAssignmentsChanged.Disabled=1"}),
              Settings(id));
}

TEST_P(DbVBLUserEntitlements, PermissionsThroughRoles) {
    for (const auto& [action, name] : {std::pair{10, u"EditUsers"}, std::pair{20, u"ViewReports"},
                                       std::pair{30, u"ApproveTimesheets"}})
        Sql(u"INSERT INTO Action (Id, ActionTypeId, Name, Description, ParentId, SortOrder, "
            u"ToolTip) VALUES (" +
            Decimal(action) + u", 1, '" + name + u"', '', 0, '', '')");
    const uint32_t managers = InsertRole(*proxies[2], u"Managers");
    // The timesheet role, which a new user gets, grants action 10; Managers grants 10 and 30.
    // Neither grants 20, so ViewReports stays refused throughout.
    for (const auto& [role, action] :
         {std::pair{timesheetRole, 10}, std::pair{managers, 10}, std::pair{managers, 30}})
        Sql(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (" + Decimal(role) + u", " +
            Decimal(action) + u")");

    VBLUser fresh(udb);
    for (const char16_t* name : {u"EditUsers", u"ViewReports", u"ApproveTimesheets"})
        EXPECT_FALSE(fresh.HasPermission(name)) << "a new user has none";

    VBLUser user = SavedUser(u"Smith");
    VBLUser stored(udb, user.GetId());
    EXPECT_TRUE(stored.HasPermission(u"editusers"));
    EXPECT_FALSE(stored.HasPermission(u"ViewReports"));
    EXPECT_FALSE(stored.HasPermission(u"ApproveTimesheets"));
    // HasPermission treats a name missing from the Action table as an error, so a misspelt name is
    // told apart from a permission the user lacks.
    ExpectRefused([&] { stored.HasPermission(u"NoSuchAction"); }, 600,
                  u"VBLPermission::VBLPermission - Invalid Permission Name.");
    // The same test where an action the database lacks is held by nobody.
    EXPECT_FALSE(stored.HoldsAction(u"NoSuchAction"));
    EXPECT_TRUE(stored.HoldsAction(u"EditUsers"));
    EXPECT_FALSE(stored.HoldsAction(u"ViewReports"));

    VBLObjectSet<VBLPermissionRole> roles = stored.GetUserRoleSet();
    roles.Add(VBLPermissionRole(udb, Ref(managers)));
    stored.SetUserRoleSet(roles);
    stored.Save();
    // The earlier HasPermission calls fixed the permissions of this object, so saving a new role
    // does not change its answers. A VBLUser built afterwards from the same Id sees the role.
    EXPECT_FALSE(stored.HasPermission(u"ApproveTimesheets")) << "read once per user object";
    VBLUser again(udb, user.GetId());
    EXPECT_TRUE(again.HasPermission(u"ApproveTimesheets"));
    EXPECT_TRUE(again.HasPermission(u"EditUsers")) << "granted by two roles, held once";
    EXPECT_EQ(2, UserRows(u"UserRole", user.GetId()));
}

TEST_P(DbVBLUserEntitlements, GroupMembershipIsRewritten) {
    VBLUserGroupSet set(udb);
    set.SetName(u"Regions");
    set.Save();
    std::vector<VBLUserGroup> groups;
    for (const char16_t* name : {u"North", u"South", u"East"}) {
        VBLUserGroup group(set);
        group.SetName(name);
        group.Save();
        groups.push_back(group);
    }
    VBLUser user = SavedUser(u"Smith");
    // Jones shares North with Smith, so the last check would notice if rewriting Smith's groups
    // removed rows by group and not by user.
    VBLUser other = SavedUser(u"Jones");
    VBLUserGroupObjectSet otherGroups;
    otherGroups.Add(groups[0]);
    other.SetUserGroupSet(otherGroups);
    other.Save();

    VBLUserGroupObjectSet mine;
    mine.Add(groups[0]);
    mine.Add(groups[1]);
    user.SetUserGroupSet(mine);
    user.Save();
    EXPECT_EQ(2, UserRows(u"UserUserGroup", user.GetId()));

    VBLUser stored(udb, user.GetId());
    // Changing the user's own set is not a change of the user.
    stored.GetUserGroupSet().Add(groups[2]);
    // GetUserGroupSet hands out a reference, so the Add above altered the held set. Without a call
    // to SetUserGroupSet the save leaves the rows alone and the count stays at 2.
    stored.Save();
    EXPECT_EQ(2, UserRows(u"UserUserGroup", user.GetId()));

    // North and South become South and East. The number of rows is 2 before and after, so a count
    // would not show the change and the groups themselves are compared.
    VBLUserGroupObjectSet rewritten;
    rewritten.Add(groups[1]);
    rewritten.Add(groups[2]);
    stored.SetUserGroupSet(rewritten);
    stored.Save();
    VBLUser reread(udb, user.GetId());
    VBLUserGroupObjectSet& held = reread.GetUserGroupSet();
    ASSERT_EQ(2u, held.GetCount());
    EXPECT_EQ(groups[1].GetId().Value(), held.GetObjectAt(0).GetId().Value());
    EXPECT_EQ(u"East", Text(held.GetObjectAt(1).GetName()));
    EXPECT_EQ(1, UserRows(u"UserUserGroup", other.GetId())) << "other users' memberships stay";
}

INSTANTIATE_BUSINESS_DB(DbVBLUserEntitlements);
