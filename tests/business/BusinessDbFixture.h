// The live-database fixture of the business layer and of every layer above it: each test
// gets a fresh company database, made as a new one is made (tables, views, initial rows), on SQLite
// and on PostgreSQL (the PostgreSQL case skips when the test script started no server), opened with
// the compiled-in catalogue and checked; and the business clock stands at a fixed moment
// (Monday 16 March 2026, 09:30:00) that a test may set or move.
//
//     class DbCalendar : public BusinessDb {};
//     TEST_P(DbCalendar, SavesAndLoads) { VBLCalendar calendar(db); ... }
//     INSTANTIATE_BUSINESS_DB(DbCalendar);
//
// Test files that use it are named Db*.cpp, so that their tests carry the label "db".
// `db` is the proxy of thread slot 0; CountRows looks through another slot; Sql runs a
// statement on a plain connection beside the data layer.
#pragma once

#include "business/base/VBLClock.h"
#include "data/catalogue/InitialRows.h"
#include "data/database/DbFixture.h"

#include <chrono>
#include <string>
#include <thread>

class BusinessDb : public LiveDatabase {
protected:
    void SetUp() override {
        LiveDatabase::SetUp();
        if (!company)
            return;
        AdminConnection& direct = company->Kept();
        const SchemaDialect dialect = DialectOf(company->GetProduct());
        // The tests count and number their own users, roles and actions, make their own
        // system information and their own period definitions, time-off codes and expense
        // types: what a new company has of these is taken out again.
        for (const char16_t* table :
             {u"UserRole", u"RolePermission", u"Role", u"Action", u"ActionType", u"UserUnit",
              u"Login", u"UserInfo", u"SystemInformation", u"SystemRPType", u"Timeoff",
              u"ExpenseType"})
            direct.Exec(std::u16string(u"DELETE FROM ") + table);
        // Their keys are given again from 1.
        for (const char16_t* table : {u"Role", u"UserInfo"})
            direct.Exec(
                dialect == SchemaDialect::SQLite
                    ? std::u16string(u"DELETE FROM sqlite_sequence WHERE name = '") + table + u"'"
                    : std::u16string(u"ALTER TABLE ") + table + u" ALTER COLUMN Id RESTART WITH 1");
    }

    // A new company's: tables, views and initial rows.
    TestScripts CompanyScripts(SchemaDialect dialect) override {
        return {GetCreateTablesScript(dialect), GetCreateViewsScript(dialect),
                GetInitialRowsScript(dialect)};
    }

    // Runs a statement directly on the test's database; the first column of its first row.
    long long Sql(const std::u16string& text) { return company->Kept().Exec(text); }

    // PostgreSQL: until a connection to the test's database waits for a lock that another
    // holds (a minute at most), for a test that lets the holder go only once the other waits.
    void WaitForALockWaiter() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (Sql(u"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                   u"AND wait_event_type = 'Lock'") == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    VBLFixedClock clock{sql_datetime(2026, 3, 16, 9, 30, 0)};

private:
    VBLClockOverride m_useClock{clock};
};

#define INSTANTIATE_BUSINESS_DB(Suite) INSTANTIATE_LIVE(Suite)
