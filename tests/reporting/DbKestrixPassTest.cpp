// A scheduler pass the monitor runs in parts: it gives the thread back after a refresh once its
// time is spent and goes on at the next monitor pass, and ends with the figures of a pass run
// whole.
#include "reporting/KestrixDbFixture.h"
#include "reporting/dashboard/KestrixScheduler.h"
#include "reporting/dashboard/VDashboardAnalytics.h"

#include <algorithm>
#include <cctype>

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
    // One part for each refresh group: 1, 2, 3-5, 6, 7, 8-11, 12-13, 14-15, 16-17 and 18.
    EXPECT_EQ(parts, 10);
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
    EXPECT_EQ(parts, 10);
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

INSTANTIATE_BUSINESS_DB(DbKestrixPass);
