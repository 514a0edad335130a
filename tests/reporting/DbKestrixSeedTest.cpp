// The dashboard objects a new company has: their schedules, and that the scheduler refreshes
// each of them on its own.
#include "reporting/KestrixDbFixture.h"
#include "reporting/dashboard/KestrixRefresh.h"
#include "reporting/dashboard/KestrixSchedule.h"
#include "reporting/dashboard/KestrixScheduler.h"

#include "data/Row.h"

// The tests here run against the dashboard objects a new company is given, instead of objects a
// test adds itself.
class DbKestrixSeed : public KestrixDb {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the flag is already true when
    // any set-up code runs.
    DbKestrixSeed() { keepSeededObjects = true; }
};

TEST_P(DbKestrixSeed, ANewCompanyHasEveryObjectScheduledForMidnight) {
    // Ids 1 to 7 are daily and 8 to 18 weekly. The split matters to the next test too, which
    // expects exactly the seven daily objects to run again on the second night.
    const struct {
        int id;
        const char* name;
        int frequency;
    } objects[] = {
        {1, "Productivity Hours (Chart)", KestrixSchedule::kDaily},
        {2, "Project Productivity (Chart)", KestrixSchedule::kDaily},
        {3, "Timesheet Status Summary", KestrixSchedule::kDaily},
        {4, "Timesheet Not Submitted", KestrixSchedule::kDaily},
        {5, "Approval Missing", KestrixSchedule::kDaily},
        {6, "Late Submission of The Last 2 Timesheets", KestrixSchedule::kDaily},
        {7, "Late Submission of 3 or More of Last 5 Timesheets", KestrixSchedule::kDaily},
        {8, "Top 10 Revenue", KestrixSchedule::kWeekly},
        {9, "Bottom 10 Revenue", KestrixSchedule::kWeekly},
        {10, "Top 10 Profit", KestrixSchedule::kWeekly},
        {11, "Bottom 10 Profit", KestrixSchedule::kWeekly},
        {12, "Project Status (by Hour)", KestrixSchedule::kWeekly},
        {13, "Project Status (by Cost)", KestrixSchedule::kWeekly},
        {14, "User Vacation (Chart)", KestrixSchedule::kWeekly},
        {15, "User Vacation (Table)", KestrixSchedule::kWeekly},
        {16, "Time Off By Types (Chart)", KestrixSchedule::kWeekly},
        {17, "Time Off By Types (Table)", KestrixSchedule::kWeekly},
        {18, "Hours Summary (Chart)", KestrixSchedule::kWeekly},
    };
    EXPECT_EQ(Rows(u"SELECT Id, Name FROM DashboardFrequency ORDER BY Id"),
              (std::vector<std::string>{"1\tNow", "2\tDaily", "3\tWeekly", "4\tMonthly"}));
    // The loop below looks up only the ids in its table, so this count is what would reveal a
    // nineteenth object.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DashboardObject"), 18);

    VSQLRowSet rows(proxies[1].get(), u"DashboardObject");
    for (const auto& object : objects) {
        SCOPED_TRACE(object.name);
        rows.Select(WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(object.id)));
        // Fatal, because the next line takes row 0 and an object that is missing has none.
        ASSERT_EQ(rows.GetRowCount(), 1);
        const Row& row = rows.GetRow(0);
        // The pointer pair widens each char to one char16_t, which is right as long as the names
        // in the table are plain ASCII.
        EXPECT_EQ(Text(row.GetField(u"Name").ToString()),
                  std::u16string(object.name, object.name + strlen(object.name)));
        EXPECT_EQ(row.GetField(u"Enabled").ValueBit(), 1);
        EXPECT_TRUE(row.GetField(u"ServerStatusId").IsNull());
        const KestrixSchedule schedule = KestrixSchedule::FromRow(row);
        EXPECT_EQ(schedule.frequency, object.frequency);
        EXPECT_EQ(schedule.HourOfDay(), 0);
        EXPECT_EQ(schedule.minuteExecute, 0);
        // Weekly on Sundays; daily objects name no day.
        EXPECT_EQ(schedule.dayExecute, object.frequency == KestrixSchedule::kWeekly ? 1 : 0);
        EXPECT_EQ(schedule.occursEvery, KestrixSchedule::kIdle);
        EXPECT_FALSE(schedule.lastExecuted.has_value());
        EXPECT_FALSE(KestrixRefreshGroup(object.id).empty());
    }
}

// A server starts on the new company in the morning: the objects wait for the night, are all
// refreshed in its first pass and are not due again before their next midnight.
TEST_P(DbKestrixSeed, TheFirstNightRefreshesEveryObject) {
    // The refreshers need staff and hours to work on; without them the checks for filled tables
    // below would fail.
    SeedStaff();
    KestrixInitialize(*db);
    TestKestrixContext context(*proxies[0], AddServer());
    // A pass that refreshes nothing still has an effect: it moves all 18 objects to OccursEvery 2,
    // where they wait for their time.
    EXPECT_EQ(KestrixRunScheduler(context), 0);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE OccursEvery = 2"), 18);

    // This is a Tuesday, yet the weekly objects run as well, though their day is Sunday: none of
    // them has been executed before.
    clock.Set(sql_datetime(2026, 3, 17, 3, 0, 0));
    // The result is 1 although 18 objects are refreshed, so it must not be read as a count of
    // objects.
    EXPECT_EQ(KestrixRunScheduler(context), 1);
    EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM DashboardObject WHERE Status = 'Successful' AND "
                   u"OccursEvery = 0 AND ServerStatusId IS NULL AND "
                   u"LastTimeExecuted = '2026-03-17 03:00:00'"),
              std::vector<std::string>{"18"});
    // A successful status alone would not show that the refreshers wrote anything, so a table from
    // several of them is checked for rows.
    for (const char16_t* table : {u"DO_Utilization", u"DO_TimesheetPeriod", u"DO_Revenue",
                                  u"DO_TimeOffByTypes", u"DO_BillingHourSummary"}) {
        SCOPED_TRACE(std::string(table, table + std::char_traits<char16_t>::length(table)));
        EXPECT_GT(Sql(u"SELECT COUNT(*) FROM " + std::u16string(table)), 0);
    }

    // One minute before midnight nothing is due, although almost 21 hours have passed since the
    // last run.
    clock.Set(sql_datetime(2026, 3, 17, 23, 59, 0));
    EXPECT_EQ(KestrixRunScheduler(context), 0);
    // The next midnight brings the daily objects round again, not the weekly ones.
    clock.Set(sql_datetime(2026, 3, 18, 0, 1, 0));
    EXPECT_EQ(KestrixRunScheduler(context), 1);
    // Matching the exact time separates the seven daily objects from the eleven weekly ones, which
    // still carry 03:00 of the day before.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE "
                  u"LastTimeExecuted = '2026-03-18 00:01:00'"),
              7);
}

// TEST_P bodies run only for the parameters a suite is instantiated with.
INSTANTIATE_BUSINESS_DB(DbKestrixSeed);
