// Each user's notification switches, read and written, and the two keys of the task
// assignment changes as the user records see them.
#include "notify/NotifyDbFixture.h"

#include "business/people/VBLUser.h"
#include "data/VSQLTransaction.h"
#include "notify/VNotificationTypes.h"

using namespace VNotificationTypes;

class DbNotificationSwitches : public NotifyDb {};

TEST_P(DbNotificationSwitches, OnlyTheValueOneSwitchesATypeOff) {
    AddUser(5, u"Ann", u"Lee", u"ann@example.com");
    AddUser(6, u"Bob", u"Ray", u"bob@example.com");
    // Without any row every type is on.
    for (int type : {1, 3, 15, 20, 28})
        EXPECT_TRUE(IsNotificationEnabled(*ndb, 5, type)) << type;

    AddSetting(5, u"Notify.TimesheetDue.Disabled", u"0");
    AddSetting(5, u"Notify.TimesheetOverdue.Disabled", u"");
    AddSetting(5, u"Notify.TimesheetWaiting.Disabled", u"yes");
    AddSetting(5, u"Notify.Broadcast.Disabled", u"1");
    EXPECT_TRUE(IsNotificationEnabled(*ndb, 5, TimesheetDue));
    EXPECT_TRUE(IsNotificationEnabled(*ndb, 5, TimesheetOverdue));
    EXPECT_TRUE(IsNotificationEnabled(*ndb, 5, TimesheetWaiting));
    EXPECT_FALSE(IsNotificationEnabled(*ndb, 5, Broadcast));
    // Another user's switch is his own.
    EXPECT_TRUE(IsNotificationEnabled(*ndb, 6, Broadcast));
}

TEST_P(DbNotificationSwitches, WrittenSwitchesAreReadBackAndSwitchedOnAgain) {
    AddUser(5, u"Ann", u"Lee", u"ann@example.com");
    {
        VSQLTransaction transaction(ndb);
        SetNotificationEnabled(*ndb, 5, ExpenseWaiting, false);
        SetNotificationEnabled(*ndb, 5, ExpenseWaiting, false); // stored once
        SetNotificationEnabled(*ndb, 5, TimesheetApproved, false);
        SetNotificationEnabled(*ndb, 5, StuckTimesheetApprovals, false); // no key: nothing
        transaction.Commit();
    }
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM UserSettings WHERE UserId = 5"), 2);
    EXPECT_FALSE(IsNotificationEnabled(*ndb, 5, ExpenseWaiting));
    EXPECT_FALSE(VBLUser(ndb, Ref(5)).GetUserSettings().Contains(12));
    EXPECT_FALSE(VBLUser(ndb, Ref(5)).GetUserSettings().Contains(1));

    // A row that holds another value is overwritten.
    Sql(u"UPDATE UserSettings SET SettingValue = '0' WHERE Name = 'Notify.TimesheetApproved."
        u"Disabled'");
    EXPECT_TRUE(IsNotificationEnabled(*ndb, 5, TimesheetApproved));
    SetNotificationEnabled(*ndb, 5, TimesheetApproved, false);
    EXPECT_FALSE(IsNotificationEnabled(*ndb, 5, TimesheetApproved));

    SetNotificationEnabled(*ndb, 5, ExpenseWaiting, true);
    EXPECT_TRUE(IsNotificationEnabled(*ndb, 5, ExpenseWaiting));
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM UserSettings WHERE UserId = 5"), 1);
}

TEST_P(DbNotificationSwitches, TaskAssignmentChangesAreOffUnderEitherKey) {
    AddUser(5, u"Ann", u"Lee", u"ann@example.com");
    AddUser(6, u"Bob", u"Ray", u"bob@example.com");
    // Each key alone, as either writer stores it, switches the type off for both readers.
    AddSetting(5, u"Notify.TaskAssignmentsChanged.Disabled", u"1");
    AddSetting(6, u"Notify.TaskAssignmentModified.Disabled", u"1");
    for (uint32_t user : {5u, 6u}) {
        SCOPED_TRACE(user);
        EXPECT_FALSE(IsNotificationEnabled(*ndb, user, TaskAssignmentsChanged));
        EXPECT_FALSE(VBLUser(ndb, Ref(user)).GetUserSettings().Contains(20));
    }

    // Switched on, both keys go; switched off, both are written.
    SetNotificationEnabled(*ndb, 5, TaskAssignmentsChanged, true);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM UserSettings WHERE UserId = 5"), 0);
    SetNotificationEnabled(*ndb, 5, TaskAssignmentsChanged, false);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM UserSettings WHERE UserId = 5 AND SettingValue = '1'"), 2);
}

INSTANTIATE_BUSINESS_DB(DbNotificationSwitches);
