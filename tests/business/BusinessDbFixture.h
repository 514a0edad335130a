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
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLTransaction.h"
#include "data/catalogue/InitialRows.h"
#include "data/database/DbFixture.h"

#include <chrono>
#include <functional>
#include <memory>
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

    // Another save of a sheet, not committed: on the database (a connection of its own), the
    // sheet's row in the table saved at the time, and held until the transaction ends.
    static std::unique_ptr<VSQLTransaction> HoldSavedSheet(ISQLDatabase* other,
                                                           const char16_t* table,
                                                           const VSQLDatum& id,
                                                           const sql_datetime& time) {
        auto held = std::make_unique<VSQLTransaction>(other);
        VSQLFieldList fields;
        fields.AddField(u"SavedOn");
        VSQLRowSet saved(other, table, fields);
        saved.AddRow()->GetField(u"SavedOn").Assign(VSQLDateTime::VSQLDateTimeFromValue(time));
        EXPECT_EQ(1, other->UpdateWhere(saved.GetRow(0), WhereEqual(u"Id", id)));
        return held;
    }

    // PostgreSQL: runs the work on a thread of its own, commits the held transaction once a
    // connection to the test's database waits for a lock (a minute at most), right after
    // `whileItWaits`, and returns when the work has ended.
    void RunUntilItWaitsThenCommit(std::unique_ptr<VSQLTransaction> held,
                                   const std::function<void()>& work,
                                   const std::function<void()>& whileItWaits = {}) {
        std::thread worker(work);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (Sql(u"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                   u"AND wait_event_type = 'Lock'") == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (whileItWaits)
            whileItWaits();
        held->Commit();
        held.reset();
        worker.join();
    }

    VBLFixedClock clock{sql_datetime(2026, 3, 16, 9, 30, 0)};

private:
    VBLClockOverride m_useClock{clock};
};

#define INSTANTIATE_BUSINESS_DB(Suite) INSTANTIATE_LIVE(Suite)
