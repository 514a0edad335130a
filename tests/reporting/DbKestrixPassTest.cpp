// A scheduler pass the monitor runs in parts: it gives the thread back after a refresh once its
// time is spent and goes on at the next monitor pass, and ends with the figures of a pass run
// whole.
#include "reporting/KestrixDbFixture.h"
#include "reporting/dashboard/KestrixScheduler.h"
#include "reporting/dashboard/VDashboardAnalytics.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <string>

namespace {

std::u16string Wide(const std::string& text) {
    return Vantrel::Utf8ToWide(text.c_str()).GetText();
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), ::tolower);
    return text;
}

} // namespace

class DbKestrixPass : public KestrixDb {
protected:
    DbKestrixPass() { keepSeededObjects = true; }

    std::vector<std::string> Tables() {
        return Rows(GetParam() == Product::SQLite
                        ? u"SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE "
                          u"'DO\\_%' ESCAPE '\\' ORDER BY name"
                        : u"SELECT table_name FROM information_schema.tables WHERE table_schema = "
                          u"current_schema() AND table_type = 'BASE TABLE' AND table_name LIKE "
                          u"'do\\_%' ORDER BY table_name");
    }

    // Every row of the dashboard tables as the database holds it, read column by column, but
    // for the row ids (new with each refresh): a reference to a timesheet period is read as
    // that period's dates.
    std::vector<std::string> Figures() {
        const bool sqlite = GetParam() == Product::SQLite;
        std::vector<std::string> figures;
        for (const std::string& table : Tables()) {
            const std::vector<std::string> columns = Rows(
                sqlite ? u"SELECT name FROM pragma_table_info('" + Wide(table) + u"') ORDER BY cid"
                       : u"SELECT column_name FROM information_schema.columns WHERE table_schema "
                         u"= current_schema() AND table_name = '" +
                             Wide(table) + u"' ORDER BY ordinal_position");
            std::u16string list;
            for (const std::string& column : columns) {
                if (Lower(column) == "id")
                    continue;
                list += list.empty() ? u"" : u", ";
                if (Lower(column) == "do_timesheetperiodid")
                    list += u"(SELECT CAST(p.StartDate AS VARCHAR(10)) || ' ' || CAST(p.EndDate AS "
                            u"VARCHAR(10)) FROM DO_TimesheetPeriod p WHERE p.Id = "
                            u"t.DO_TimesheetPeriodId)";
                else
                    list += u"t." + Wide(column);
            }
            for (const std::string& row : Rows(u"SELECT " + list + u" FROM " + Wide(table) + u" t"))
                figures.push_back(table + ": " + row);
        }
        std::sort(figures.begin(), figures.end());
        return figures;
    }
};

// The first night of a company: the objects a new company has, all requested. Refreshed by one
// pass run whole, and again by the monitor's analytics with no time to hold the thread: each
// part refreshes one group and gives the thread back, the next goes on where it stopped, and the
// tables end as the whole pass left them.
TEST_P(DbKestrixPass, APassInPartsWritesTheFiguresOfAPassRunWhole) {
    SeedStaff();
    SeedProject();
    const VSQLDatum server = AddServer();
    clock.Set(sql_datetime(2026, 3, 17, 3, 0, 0));
    KestrixInitialize(*db);
    TestKestrixContext whole(*proxies[0], server);
    ASSERT_EQ(KestrixRunScheduler(whole), 1);
    const std::vector<std::string> full = Figures();
    for (const char* table : {"do_utilization", "do_projectutilization", "do_revenue",
                              "do_billinghoursummary", "do_timesheetperiod", "do_projectstatus"})
        EXPECT_TRUE(std::any_of(full.begin(), full.end(), [&](const std::string& row) {
            return Lower(row.substr(0, row.find(':'))) == table;
        })) << table;

    for (const std::string& table : Tables())
        Sql(u"DELETE FROM " + Wide(table));
    KestrixInitialize(*db);
    VDashboardAnalytics analytics(std::chrono::milliseconds(0));
    VKestrixSchedulerContext monitor(server, nullptr);
    int parts = 0;
    while (parts < 50 && analytics.RunKestrixScheduler(*proxies[0], monitor))
        ++parts;
    // One part for each step of a group over the window of two months: utilization 3 (the
    // months, then their quarter and year at once), productivity 4 (two months, a quarter, a
    // year), each of the period groups 8-11, 16-17 and 18 4, and one for each of the groups
    // refreshed whole: 3-5, 6, 7, 12-13 and 14-15.
    EXPECT_EQ(parts, 24);
    EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM DashboardObject WHERE Status = 'Successful' AND "
                   u"OccursEvery = 0 AND ServerStatusId IS NULL AND "
                   u"LastTimeExecuted = '2026-03-17 03:00:00'"),
              std::vector<std::string>{"18"});
    EXPECT_EQ(Figures(), full);
}

// The objects a pass found due are judged by the moment it began: requested objects wait for a
// pass before eight, and one begun at 07:59 refreshes them all though its later parts run after
// eight.
TEST_P(DbKestrixPass, APassGoesOnWithTheMomentItBeganAt) {
    SeedStaff();
    const VSQLDatum server = AddServer();
    KestrixInitialize(*db);
    VDashboardAnalytics analytics(std::chrono::milliseconds(0));
    VKestrixSchedulerContext monitor(server, nullptr);
    clock.Set(sql_datetime(2026, 3, 17, 7, 59, 0));
    ASSERT_TRUE(analytics.RunKestrixScheduler(*proxies[0], monitor));
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE OccursEvery = 2"), 17);
    clock.Set(sql_datetime(2026, 3, 17, 8, 1, 0));
    int parts = 1;
    while (parts < 50 && analytics.RunKestrixScheduler(*proxies[0], monitor))
        ++parts;
    EXPECT_EQ(parts, 24);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE Status = 'Successful' AND "
                  u"OccursEvery = 0"),
              18);
    // A new pass after eight finds nothing requested.
    EXPECT_FALSE(analytics.RunKestrixScheduler(*proxies[0], monitor));
}

// A stop request ends the pass: the next monitor pass starts a new one, which refreshes what
// the stopped one left due.
TEST_P(DbKestrixPass, AStoppedPassIsNotTakenUpAgain) {
    SeedStaff();
    const VSQLDatum server = AddServer();
    clock.Set(sql_datetime(2026, 3, 17, 3, 0, 0));
    KestrixInitialize(*db);
    TestKestrixContext context(*proxies[0], server);
    KestrixPass pass;
    int refreshed = 0;
    context.onLog = [&](const std::u16string& line) {
        if (line.rfind(u"End refreshing", 0) == 0)
            ++refreshed;
    };
    context.stopping = [&] { return refreshed > 0; };
    EXPECT_EQ(KestrixRunSchedulerPart(context, pass), 1);
    EXPECT_FALSE(pass.IsUnderWay());
    EXPECT_LT(Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE OccursEvery = 0"), 18);

    context.stopping = nullptr;
    EXPECT_EQ(KestrixRunSchedulerPart(context, pass), 1);
    EXPECT_FALSE(pass.IsUnderWay());
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE Status = 'Successful' AND "
                  u"OccursEvery = 0"),
              18);
}

// Two years and a quarter of weekly sheets for Ann and Bob (January 2024 to the week before the
// clock's), three rows a week of quarter hours to a full day, billable for Acme or Bolt or not,
// and a window of 27 months (January 2024 to March 2026), so that a refresh crosses two year
// ends and walks a year whole in between.
class DbKestrixSteps : public DbKestrixPass {
protected:
    void SeedYears() {
        SeedStaff();
        SeedProject();
        SetPreference(u"NumberOfMonthsToRefreshForDO", u"27");
        static constexpr double kHours[] = {0.25, 1.5, 2.75, 7.5, 8, 3.25, 4.75};
        std::u16string sheets, rows, entries;
        int sheet = 5000, row = 50000, n = 0;
        for (sql_date monday(2024, 1, 1); monday < sql_date(2026, 3, 16); monday.AddDays(7)) {
            for (int user : {1, 2}) {
                ++sheet;
                sql_date sunday = monday;
                sunday.AddDays(6);
                sheets += (sheets.empty() ? u"" : u", ") + (u"(" + Decimal(sheet) + u", ") +
                          Decimal(user) + u", " + Day(monday) + u", " + Day(sunday) + u", " +
                          Day(sunday) + u", 2, 0)";
                for (int day : {0, 1, 3}) {
                    ++row;
                    ++n;
                    const bool billable = day != 1;
                    rows += (rows.empty() ? u"" : u", ") + (u"(" + Decimal(row) + u", 2, ") +
                            (billable ? u"1" : u"0") + u", " + Decimal(sheet) + u", 20, " +
                            (n % 3 == 0 ? u"21" : u"20") + u")";
                    sql_date date = monday;
                    date.AddDays(day);
                    entries += (entries.empty() ? u"" : u", ") + (u"(" + Decimal(row) + u", ") +
                               Day(date) + u", " + Hours(kHours[n % 7]) + u")";
                }
            }
        }
        Sql(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, DueDate, ApprovalStatus, "
            u"Paid) VALUES " +
            sheets);
        Sql(u"INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, TaskRateId, "
            u"ClientId) VALUES " +
            rows);
        Sql(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration) VALUES " + entries);
    }

    static std::u16string Day(const sql_date& date) {
        char text[32];
        std::snprintf(text, sizeof text, "'%04d-%02d-%02d'", date.Year(), date.Month(), date.Day());
        return Wide(text);
    }

    static std::u16string Hours(double hours) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", hours);
        return Wide(text);
    }

    double Number(const std::u16string& query) {
        const std::vector<std::string> rows = Rows(query);
        return rows.empty() || rows[0].empty() ? 0.0 : std::stod(rows[0]);
    }

    // The users' hours of each month, quarter and year of the window as the productivity table
    // holds them (its rows per client and user), against the database's own sum of the entries.
    void ExpectProductivityIsTheEntriesSum() {
        for (int year : {2024, 2025, 2026}) {
            const std::u16string y = Decimal(year);
            const std::u16string users = u"SELECT SUM(TotalHours) FROM DO_ProjectUtilization "
                                         u"WHERE Project = 'root' AND Client <> 'root' AND "
                                         u"UtilizationYear = " +
                                         y;
            const double entries =
                Number(u"SELECT SUM(Duration) FROM TimesheetEntry WHERE EntryDate >= '" + y +
                       u"-01-01' AND EntryDate <= '" + y + u"-12-31'");
            EXPECT_GT(entries, 0) << year;
            EXPECT_EQ(Number(users + u" AND UtilizationMonth > 0"), entries) << year;
            EXPECT_EQ(Number(users + u" AND UtilizationQuarter > 0"), entries) << year;
            EXPECT_EQ(Number(users + u" AND UtilizationMonth = 0 AND UtilizationQuarter = 0"),
                      entries)
                << year;
            for (int month = 1; month <= (year == 2026 ? 3 : 12); ++month) {
                char first[32];
                std::snprintf(first, sizeof first, "%04d-%02d-01", year, month);
                char last[32];
                std::snprintf(last, sizeof last, "%04d-%02d-%02d", year, month,
                              DaysInMonth(month, year));
                EXPECT_EQ(Number(users + u" AND UtilizationMonth = " + Decimal(month)),
                          Number(u"SELECT SUM(Duration) FROM TimesheetEntry WHERE EntryDate >= "
                                 u"'" +
                                 Wide(first) + u"' AND EntryDate <= '" + Wide(last) + u"'"))
                    << year << "-" << month;
            }
        }
    }

    // Runs the monitor's analytics with no time to hold the thread until its pass ends; before
    // each part, between(part). The parts.
    int RunInParts(const VSQLDatum& server, const std::function<void(int)>& between = nullptr) {
        VDashboardAnalytics analytics(std::chrono::milliseconds(0));
        VKestrixSchedulerContext monitor(server, nullptr);
        int parts = 0;
        while (parts < 2000 && analytics.RunKestrixScheduler(*proxies[0], monitor)) {
            ++parts;
            if (between)
                between(parts);
        }
        return parts;
    }
};

// A refresh cut after every step (a month, quarter or year of a table) ends with the figures of
// one run whole, over tables that already hold a refresh: each step replaces its own period
// and no other, the years inside the window included. Between parts the group being refreshed
// stays marked running and locked by this server.
TEST_P(DbKestrixSteps, ARefreshCutIntoStepsStoresTheFiguresOfOneRun) {
    SeedYears();
    const VSQLDatum server = AddServer();
    clock.Set(sql_datetime(2026, 3, 16, 3, 0, 0));
    KestrixInitialize(*db);
    TestKestrixContext whole(*proxies[0], server);
    ASSERT_EQ(KestrixRunScheduler(whole), 1);
    const std::vector<std::string> full = Figures();
    ExpectProductivityIsTheEntriesSum();

    KestrixInitialize(*db);
    int running = 0;
    const int parts = RunInParts(server, [&](int) {
        const long long marked =
            Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE OccursEvery = 1 AND "
                u"ServerStatusId IS NOT NULL");
        running += marked > 0 ? 1 : 0;
    });
    // 27 months, 9 quarters and 3 years make dozens of steps each for the period groups.
    EXPECT_GT(parts, 150);
    EXPECT_GT(running, 140);
    EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM DashboardObject WHERE Status = 'Successful' AND "
                   u"OccursEvery = 0 AND ServerStatusId IS NULL"),
              std::vector<std::string>{"18"});
    EXPECT_EQ(Figures(), full);
    ExpectProductivityIsTheEntriesSum();
}

// Hours entered while a refresh waits between its parts count where the refresh has not been
// yet: the new week's month, quarter and year end as the database's sum with them.
TEST_P(DbKestrixSteps, HoursEnteredBetweenPartsAreCounted) {
    SeedYears();
    const VSQLDatum server = AddServer();
    clock.Set(sql_datetime(2026, 3, 16, 3, 0, 0));
    KestrixInitialize(*db);
    bool entered = false;
    RunInParts(server, [&](int) {
        // Once productivity (object 2) is under way, in its first months.
        if (entered || Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE Id = 2 AND "
                           u"OccursEvery = 1") == 0)
            return;
        entered = true;
        Sql(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, DueDate, "
            u"ApprovalStatus, Paid) VALUES (9000, 3, '2026-03-09', '2026-03-15', '2026-03-15', "
            u"2, 0)");
        Sql(u"INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, TaskRateId, "
            u"ClientId) VALUES (90000, 2, 1, 9000, 20, 21)");
        Sql(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration) VALUES "
            u"(90000, '2026-03-10', 6.75)");
    });
    ASSERT_TRUE(entered);
    ExpectProductivityIsTheEntriesSum();
    EXPECT_EQ(Number(u"SELECT TotalHours FROM DO_ProjectUtilization WHERE Project = 'root' AND "
                     u"Client = 'Bolt' AND FirstName = 'Cid' AND UtilizationMonth = 3 AND "
                     u"UtilizationYear = 2026"),
              6.75);
}

// A stop request between two parts of a group frees its locks; the group stays marked running,
// as any refresh cut off does, and a later pass refreshes it whole.
TEST_P(DbKestrixSteps, AStopBetweenPartsFreesTheLocks) {
    SeedYears();
    const VSQLDatum server = AddServer();
    clock.Set(sql_datetime(2026, 3, 16, 3, 0, 0));
    KestrixInitialize(*db);
    struct Yielding : TestKestrixContext {
        using TestKestrixContext::TestKestrixContext;
        bool ShouldYield() override { return true; }
    } yielding(*proxies[0], server);
    bool stop = false;
    yielding.stopping = [&] { return stop; };
    KestrixPass pass;
    ASSERT_EQ(KestrixRunSchedulerPart(yielding, pass), 1);
    ASSERT_TRUE(pass.group.IsUnderWay());
    EXPECT_EQ(Holder(pass.group.objectId), Sql(u"SELECT MAX(Id) FROM ServerStatus"));
    stop = true;
    KestrixRunSchedulerPart(yielding, pass);
    EXPECT_FALSE(pass.IsUnderWay());
    EXPECT_FALSE(pass.group.IsUnderWay());
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE ServerStatusId IS NOT NULL"), 0);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE OccursEvery = 1"), 1);

    KestrixInitialize(*db);
    TestKestrixContext whole(*proxies[0], server);
    EXPECT_EQ(KestrixRunScheduler(whole), 1);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE Status = 'Successful' AND "
                  u"OccursEvery = 0 AND ServerStatusId IS NULL"),
              18);
    ExpectProductivityIsTheEntriesSum();
}

INSTANTIATE_BUSINESS_DB(DbKestrixPass);
INSTANTIATE_BUSINESS_DB(DbKestrixSteps);
