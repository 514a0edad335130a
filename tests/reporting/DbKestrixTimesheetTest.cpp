/*
 * Checks the refreshers that judge timesheets: how many were submitted and approved per period,
 * who is missing or still has to approve, and who is late again and again. The period table is the
 * parent of the missing and unapproved tables, which point to its rows by id. Lateness depends on
 * when a sheet was saved compared with the end of its week, and the current week is 16 March 2026.
 * The tests call the refreshers directly, except the last, which refreshes one object and looks at
 * its whole group.
 */
#include "reporting/KestrixDbFixture.h"
#include "reporting/dashboard/KestrixRefresh.h"
#include "reporting/dashboard/KestrixRefreshers.h"

class DbKestrixTimesheet : public KestrixDb {
protected:
    void SetUp() override {
        KestrixDb::SetUp();
        if (!company)
            return;
        // The requests below refer to sheet 103 and to Ann as user 1, so the staff must exist
        // before them.
        SeedStaff();
        // Bob's sheet (the third) waits for Ann, on two of its rows.
        for (int row = 0; row < 2; ++row)
            Sql(u"INSERT INTO TSApprovalRequest (ReportPeriodId, EffectiveDate, ApproverId, "
                u"NodeId, "
                u"ApproverTypeId, DueDate) VALUES (103, '2026-03-09 10:00:00', 1, 1, 1, "
                u"'2026-03-10')");
    }
};

TEST_P(DbKestrixTimesheet, StatusMissingAndUnapprovedPerPeriod) {
    TestKestrixContext context = Context();
    ASSERT_EQ(KestrixRefreshTimesheetStatus(context), 1);
    EXPECT_EQ(
        Rows(u"SELECT StartDate, EndDate, Submitted, Approved FROM DO_TimesheetPeriod "
             u"ORDER BY Id"),
        (std::vector<std::string>{"2026-02-09\t2026-02-15\t1\t1", "2026-03-02\t2026-03-08\t2\t1"}));
    // By submitted and approved: March, then February.
    const auto shares = Figures(u"DO_TimesheetPeriod", VSQLQuery(), {u"Submitted", u"Approved"},
                                {u"SubmittedPercentage", u"ApprovedPercentage"});
    // Fatal, because at() throws for a missing key. The two periods can be keyed by their counts
    // only because those counts differ.
    ASSERT_EQ(shares.count(u"2/1"), 1u);
    // Two sheets submitted and Cid's missing make three, so 2 of 3 are submitted and 1 of 3 is
    // approved. February has one sheet and nobody missing, hence 100 percent.
    EXPECT_NEAR(shares.at(u"2/1")[0], 200.0 / 3, 1e-6);
    EXPECT_NEAR(shares.at(u"2/1")[1], 100.0 / 3, 1e-6);
    ASSERT_EQ(shares.count(u"1/1"), 1u);
    EXPECT_NEAR(shares.at(u"1/1")[1], 100, 1e-6);
    // The id is looked up rather than written down, since each rebuild inserts the period rows
    // anew.
    const long long march =
        Sql(u"SELECT Id FROM DO_TimesheetPeriod WHERE StartDate = '2026-03-02'");
    EXPECT_EQ(Rows(u"SELECT FirstName, LastName, DO_TimesheetPeriodId FROM DO_TimesheetMissing"),
              std::vector<std::string>{"Cid\tCole\t" + std::to_string(march)});
    // Ann has one timesheet to approve, not two: both requests belong to Bob's sheet, and sheets
    // are counted, not requests.
    EXPECT_EQ(Rows(u"SELECT FirstName, NumberOfTimesheets, DO_TimesheetPeriodId "
                   u"FROM DO_TimesheetUnapproved"),
              std::vector<std::string>{"Ann\t1\t" + std::to_string(march)});

    // Rebuilt, not added to; a stop request keeps the last rebuild.
    ASSERT_EQ(KestrixRefreshTimesheetStatus(context), 1);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DO_TimesheetPeriod"), 2);
    // The refresher asks this callback whether to give up. It then returns 0 instead of 1, and
    // both the parent and the detail rows survive.
    context.stopping = [] { return true; };
    EXPECT_EQ(KestrixRefreshTimesheetStatus(context), 0);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DO_TimesheetPeriod"), 2);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DO_TimesheetMissing"), 1);
}

TEST_P(DbKestrixTimesheet, RepeatOffendersOfTheLastTwoAndTheLastFive) {
    // Eve's weeks from 16 February to 16 March: late, on time (the day after the end), never
    // saved, late, and the current week on time.
    AddUser(5, u"Eve", u"Ernst", 10);
    // Makes Ann Eve's supervisor, whose address the offender row has to show.
    Sql(u"INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES "
        u"(5, 1, '1899-12-31', '2100-01-01')");
    // The saved value is pasted into the SQL as it stands, so dates bring their own quotes and
    // NULL has none.
    const struct {
        const char16_t* start;
        const char16_t* end;
        const char16_t* saved;
    } weeks[] = {{u"2026-02-16", u"2026-02-22", u"'2026-02-25 08:00:00'"},
                 {u"2026-02-23", u"2026-03-01", u"'2026-03-02 17:00:00'"},
                 {u"2026-03-02", u"2026-03-08", u"NULL"},
                 {u"2026-03-09", u"2026-03-15", u"'2026-03-17 08:00:00'"},
                 {u"2026-03-16", u"2026-03-22", u"'2026-03-16 09:00:00'"}};
    for (const auto& week : weeks) {
        const int sheet = AddSheet(5, week.start, week.end, 1);
        Sql(u"UPDATE ReportPeriod SET SavedOn = " + std::u16string(week.saved) + u" WHERE Id = " +
            Decimal(sheet));
    }
    // These rows show that each run replaces only its own kind: the run over two periods removes
    // the count of 2 and leaves the 4, which the run over five then removes.
    Sql(u"INSERT INTO DO_RepeatOffenders (LastName, NumberOfTimes, Disabled) VALUES "
        u"('Old', 2, 0), ('Older', 4, 0)");
    TestKestrixContext context = Context();

    // The last two weeks before the current one: 2 and 9 March, both late.
    ASSERT_EQ(KestrixRefreshRepeatOffenders(context, 2), 1);

    // The week of 2 March was never saved, and the week ending on the 15th was saved on the 17th,
    // one day too late. Nulls are printed as \N.
    EXPECT_EQ(Rows(u"SELECT FirstName, SupervisorEmail, NumberOfTimes, StartTimesheetPeriod, "
                   u"EndTimesheetPeriod FROM DO_RepeatOffenders ORDER BY NumberOfTimes"),
              (std::vector<std::string>{"Eve\tAnn@example.com\t2\t2026-03-02\t2026-03-15",
                                        "\\N\t\\N\t4\t\\N\t\\N"}));
    // The last five from 16 February: three late.
    ASSERT_EQ(KestrixRefreshRepeatOffenders(context, 5), 1);
    // Late are the weeks of 16 February, 2 March and 9 March. The week ending 1 March was saved on
    // 2 March, which still counts as on time.
    EXPECT_EQ(Rows(u"SELECT FirstName, NumberOfTimes, StartTimesheetPeriod, EndTimesheetPeriod "
                   u"FROM DO_RepeatOffenders ORDER BY NumberOfTimes"),
              (std::vector<std::string>{"Eve\t2\t2026-03-02\t2026-03-15",
                                        "Eve\t3\t2026-02-16\t2026-03-15"}));
    // With a day of grace the week of 9 March is on time.
    SetPreference(u"TimesheetDueDays", u"1");
    // The last day for the week ending on the 15th moves from the 16th to the 17th. One late week
    // of two is not enough, and Eve's earlier row must go as well.
    ASSERT_EQ(KestrixRefreshRepeatOffenders(context, 2), 1);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DO_RepeatOffenders WHERE NumberOfTimes = 2"), 0);
}

TEST_P(DbKestrixTimesheet, TooFewPeriodsGiveNoOffenders) {
    // An old row that must be cleared even though there is nothing to put in its place.
    Sql(u"INSERT INTO DO_RepeatOffenders (LastName, NumberOfTimes, Disabled) VALUES "
        u"('Old', 2, 0)");
    TestKestrixContext context = Context();
    // Two periods have begun: no window for the last two.
    ASSERT_EQ(KestrixRefreshRepeatOffenders(context, 2), 1);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DO_RepeatOffenders"), 0);
}

// Refreshing object 4 alone marks 3, 4 and 5 as successful, because one rebuild fills the tables
// of all three.
TEST_P(DbKestrixTimesheet, ObjectFourMarksThreeToFive) {
    for (int id : {3, 4, 5})
        AddObject(id);
    TestKestrixContext context = Context();
    KestrixRefreshObject(context, VSQLReference::VSQLReferenceFromValue(4));
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE Status = 'Successful' AND "
                  u"OccursEvery = 0"),
              3);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DO_TimesheetPeriod"), 2);
}

INSTANTIATE_BUSINESS_DB(DbKestrixTimesheet);
