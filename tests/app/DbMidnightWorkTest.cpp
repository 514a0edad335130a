// The hourly work of a company database: once per date and hour, also with two servers on one
// database; the new-period notices at hour 1, the clean-up of old status rows at hour 0, and
// the takeover of an hour's work left unfinished.
#include "AppTestSupport.h"

#include "app/VMidnightWork.h"
#include "business/base/VBLClock.h"
#include "business/people/VBLUser.h"

#include <latch>
#include <thread>

using Vantrel::String;

namespace {

std::u16string U16(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

struct FakeAccrual : ITimeOffAccrual {
    void Accrue(int, IApplicationServer&, ISQLDatabase&) override { ++runs; }
    std::atomic<int> runs{0};
};

struct FakeBatch : IReminderBatch {
    void Run(ISQLDatabase&, IMailSink&, int hour) override { hours.push_back(hour); }
    std::vector<int> hours;
};

class MidnightWorkTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        database->Exec(u"INSERT INTO EmployeeType (Name) VALUES ('Staff')");
        // Weekly periods from Sunday 1 March 2026, in place of the company's.
        database->Exec(u"DELETE FROM SystemRPType");
        database->Exec(u"INSERT INTO SystemRPType (EffectiveDate, ReportPeriodTypeId, "
                       u"ReportPeriodOffset, PeriodCorrectionType) VALUES ('2026-03-01', 1, 0, 0)");
        Start();
    }

    // A saved user employed from the date.
    uint32_t AddUser(const char16_t* first, const char16_t* last, const VSQLDatum& start,
                     bool disabled = false) {
        VBLUser user(db);
        user.SetFirstName(first);
        user.SetLastName(last);
        user.SetLoginNameAndPassword(String(last).ToLower(), u"secret1");
        user.SetDateRange(VBLDateRange(start));
        user.SetDisabled(disabled);
        user.Save();
        return user.GetIdValue();
    }
    long long Count(const std::u16string& where) {
        return database->Exec(u"SELECT COUNT(*) FROM " + where);
    }
    bool Run(VMidnightWork& work, int hour) { return work.Run(1, *context->GetProxy(1), hour); }
    // The row of the date (ISO) at the hour.
    void AddStatusRow(const char* date, int status, const char* startedOn, int hour = 0) {
        const std::string hh = (hour < 10 ? "0" : "") + std::to_string(hour);
        database->Exec(u"INSERT INTO MidnightWorkStatus (WorkDate, WorkStatus, StartedOn) VALUES "
                       u"('" +
                       U16(date) + u" " + U16(hh) + u":00:00', " + U16(std::to_string(status)) +
                       u", " + (startedOn ? u"'" + U16(startedOn) + u"'" : u"NULL") + u")");
    }
    std::vector<int> NoticeUsers() {
        std::vector<int> users;
        for (const auto& n : server.notifications) {
            EXPECT_EQ(n.type, NOTIFICATION_NEW_TIMESHEET_PERIOD);
            users.push_back(static_cast<int>(n.userId));
        }
        return users;
    }

    VBLFixedClock clock{sql_datetime(2026, 3, 11, 1, 0, 5)};
    VBLClockOverride installed{clock};
    FakeAccrual accrual;
    FakeBatch batch;
};

TEST_P(MidnightWorkTest, TheCallOfHourOneDoesEverythingOnce) {
    const int walker = static_cast<int>(AddUser(u"Ann", u"Walker", VSQLDate(2026, 1, 1)));
    const int stored = static_cast<int>(AddUser(u"Bob", u"Stored", VSQLDate(2026, 1, 1)));
    AddUser(u"Cy", u"Disabled", VSQLDate(2026, 1, 1), true);
    AddUser(u"Di", u"Later", VSQLDate(2026, 5, 1)); // 621: not employed yet
    database->Exec(u"INSERT INTO ReportPeriod (UserId, StartDate, EndDate, ApprovalStatus, "
                   u"DueDate, Paid) VALUES (" +
                   U16(std::to_string(stored)) +
                   u", '2026-03-08', '2026-03-14', 0, '2026-03-14', 0)");
    AddStatusRow("2026-01-01", 2, nullptr); // older than a month, but the hour is not 0

    VMidnightWork work(server, &server.log, &accrual, &batch);
    ASSERT_TRUE(Run(work, 1));
    EXPECT_EQ(accrual.runs, 1);
    EXPECT_EQ(batch.hours, std::vector<int>{1});
    EXPECT_EQ(NoticeUsers(), std::vector<int>{walker});
    EXPECT_TRUE(server.log.Has("Number of User's Timesheet Period Generated Today / Total "
                               "Enabled Users : [ 1 / 3 ]"));
    EXPECT_TRUE(server.log.Has("* Exception 621 [VBLAutoUserTimesheetPeriod::"
                               "GetUserTimesheetPeriodSet - Unable to generate timesheet period "
                               "for date.]"));
    // The notice's period is stored: the weeks from the first definition up to today.
    EXPECT_EQ(Count(u"ReportPeriod WHERE UserId = " + U16(std::to_string(walker)) +
                    u" AND StartDate = '2026-03-08' AND EndDate = '2026-03-14'"),
              1);
    EXPECT_EQ(Count(u"MidnightWorkStatus WHERE WorkDate = '2026-03-11 01:00:00' AND "
                    u"WorkStatus = 2"),
              1);
    EXPECT_EQ(Count(u"MidnightWorkStatus"), 2);

    // A second call of the hour does nothing; the next hour runs once, without the notices.
    EXPECT_FALSE(Run(work, 1));
    EXPECT_EQ(accrual.runs, 1);
    clock.Set(sql_datetime(2026, 3, 11, 2, 0, 5));
    ASSERT_TRUE(Run(work, 2));
    EXPECT_FALSE(Run(work, 2));
    EXPECT_EQ(accrual.runs, 2);
    EXPECT_EQ(batch.hours, (std::vector<int>{1, 2}));
    EXPECT_EQ(server.notifications.size(), 1u);
    EXPECT_EQ(Count(u"MidnightWorkStatus WHERE WorkStatus = 2"), 3);
    // The next day runs again; the walker's period exists now and gets no second notice.
    clock.Advance(1);
    ASSERT_TRUE(Run(work, 1));
    EXPECT_EQ(accrual.runs, 3);
    EXPECT_EQ(server.notifications.size(), 1u);
    EXPECT_TRUE(server.log.Has("Number of User's Timesheet Period Generated Today / Total "
                               "Enabled Users : [ 0 / 3 ]"));
}

TEST_P(MidnightWorkTest, OnlyTheHourOfTheCallDecidesTheCleanUpAndTheNotices) {
    AddUser(u"Ann", u"Walker", VSQLDate(2026, 1, 1));
    AddStatusRow("2026-01-01", 2, nullptr);
    VMidnightWork work(server, &server.log, &accrual, &batch);
    ASSERT_TRUE(Run(work, 5));
    EXPECT_EQ(accrual.runs, 1);
    EXPECT_EQ(batch.hours, std::vector<int>{5});
    EXPECT_TRUE(server.notifications.empty());
    EXPECT_EQ(Count(u"ReportPeriod"), 0);
    EXPECT_EQ(Count(u"MidnightWorkStatus"), 2);

    // Without accrual or batch the rest still runs.
    clock.Advance(1);
    VMidnightWork bare(server, &server.log, nullptr, nullptr);
    ASSERT_TRUE(Run(bare, 1));
    EXPECT_EQ(server.notifications.size(), 1u);
}

TEST_P(MidnightWorkTest, AtHourZeroRowsBeforeTheSameDayOfThePreviousMonthGo) {
    struct Case {
        sql_datetime now;
        std::vector<const char*> kept;
        std::vector<const char*> gone;
    };
    const std::vector<Case> cases = {
        {sql_datetime(2026, 3, 31, 0, 0, 1), {"2026-02-28", "2026-03-01"}, {"2026-02-27"}},
        {sql_datetime(2028, 3, 31, 0, 0, 1), {"2028-02-29"}, {"2028-02-28"}},
        {sql_datetime(2027, 1, 15, 0, 0, 1), {"2026-12-15"}, {"2026-12-14"}},
    };
    VMidnightWork work(server, &server.log, nullptr, nullptr);
    for (const Case& c : cases) {
        database->Exec(u"DELETE FROM MidnightWorkStatus");
        for (const auto* list : {&c.kept, &c.gone})
            for (const char* date : *list)
                AddStatusRow(date, 2, nullptr);
        clock.Set(c.now);
        ASSERT_TRUE(Run(work, 0));
        for (const char* date : c.kept)
            EXPECT_EQ(Count(u"MidnightWorkStatus WHERE WorkDate = '" + U16(date) + u" 00:00:00'"),
                      1)
                << date;
        for (const char* date : c.gone)
            EXPECT_EQ(Count(u"MidnightWorkStatus WHERE WorkDate = '" + U16(date) + u" 00:00:00'"),
                      0)
                << date;
    }
}

TEST_P(MidnightWorkTest, WorkLeftUnfinishedIsTakenOverAfterTheTimeOut) {
    VMidnightWork work(server, &server.log, &accrual, nullptr, 3600);
    // Started 10 minutes ago: still running.
    AddStatusRow("2026-03-11", 1, "2026-03-11 00:50:05", 1);
    EXPECT_FALSE(Run(work, 1));
    EXPECT_EQ(accrual.runs, 0);
    // Two hours later it is taken over, logged, and finished.
    clock.Set(sql_datetime(2026, 3, 11, 2, 50, 6));
    EXPECT_TRUE(Run(work, 1));
    EXPECT_EQ(accrual.runs, 1);
    EXPECT_TRUE(server.log.Has("Midnight work of 2026-03-11 01:00 left unfinished since "
                               "2026-03-11 00:50:05: taken over"));
    EXPECT_EQ(Count(u"MidnightWorkStatus WHERE WorkStatus = 2"), 1);
    EXPECT_FALSE(Run(work, 1));
    // A finished hour, or a running row without a start time, is never taken over.
    clock.Advance(1);
    AddStatusRow("2026-03-12", 1, nullptr, 3);
    EXPECT_FALSE(Run(work, 3));
    EXPECT_EQ(accrual.runs, 1);
}

TEST_P(MidnightWorkTest, OfTwoServersOnOneDatabaseExactlyOneDoesTheDaysWork) {
    // Two servers of a cluster: each keeps the other's row as a live server's.
    server.clustered = 1;
    Start();
    const int walker = static_cast<int>(AddUser(u"Ann", u"Walker", VSQLDate(2026, 1, 1)));
    std::unique_ptr<VServerSystemContext> other = Connect();
    ASSERT_EQ(other->Load(0, &server.log), 1);
    FakeAccrual otherAccrual;
    VMidnightWork first(server, &server.log, &accrual, nullptr);
    VMidnightWork second(server, &server.log, &otherAccrual, nullptr);
    std::atomic<int> ran{0};
    std::latch start(2);
    auto run = [&](VMidnightWork* work, VServerSystemContext* on) {
        start.arrive_and_wait();
        try {
            ran += work->Run(2, *on->GetProxy(2), 1) ? 1 : 0;
        } catch (const VException& e) {
            ADD_FAILURE() << Vantrel::WideToUtf8(e.GetMessage().GetText()).GetText();
        }
    };
    std::thread a(run, &first, context.get());
    std::thread b(run, &second, other.get());
    a.join();
    b.join();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(accrual.runs + otherAccrual.runs, 1);
    EXPECT_EQ(NoticeUsers(), std::vector<int>{walker});
    EXPECT_EQ(Count(u"ReportPeriod"), 1);
}

} // namespace

INSTANTIATE_PRODUCTS(MidnightWorkTest);
