// One proxy per thread slot: concurrent inserts get their own keys, reads go on beside a writer,
// and writers serialise on SQLite and share the database on PostgreSQL. The context-bound proxy
// reaches its system context.
#include "DbFixture.h"

#include "data/IDatabaseContext.h"
#include "data/VSQLDatabaseLock.h"
#include "data/VSQLQuery.h"
#include "data/VSQLTransaction.h"
#include "data/database/VContextDatabaseProxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <thread>

#include <unistd.h>

using Vantrel::String;

using ThreadSlots = LiveDatabase;
INSTANTIATE_LIVE(ThreadSlots);

// Each thread inserts rows through its own slot's proxy while the others do, one to three rows
// an insert; every new key is the key of the thread's own row, never another writer's.
TEST_P(ThreadSlots, ConcurrentInsertsReadBackTheirOwnKeys) {
    constexpr int ROUNDS = 20;
    const auto rowsOf = [](int round) { return round % 3 + 1; };
    std::vector<std::vector<uint32_t>> keys(SLOTS);
    std::vector<std::string> failures(SLOTS);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int slot = 0; slot < SLOTS; ++slot)
        threads.emplace_back([&, slot] {
            ++ready;
            while (ready < SLOTS)
                std::this_thread::yield();
            try {
                for (int round = 0; round < ROUNDS; ++round) {
                    VSQLRowSet users(proxies[static_cast<size_t>(slot)].get(), u"UserInfo");
                    for (int n = 0; n < rowsOf(round); ++n) {
                        String name;
                        name.Printf(u"T%d R%d N%d", slot, round, n);
                        AddUser(users, name.GetText(), u"");
                    }
                    users.Insert(1);
                    for (int n = 0; n < rowsOf(round); ++n)
                        keys[static_cast<size_t>(slot)].push_back(
                            users.GetRow(n).GetFieldAt(0).Value());
                }
            } catch (const VException& e) {
                failures[static_cast<size_t>(slot)] = Vantrel::WideToUtf8(e.GetMessage()).GetText();
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    std::set<uint32_t> all;
    size_t rows = 0;
    for (int slot = 0; slot < SLOTS; ++slot) {
        ASSERT_EQ(failures[static_cast<size_t>(slot)], "");
        size_t k = 0;
        for (int round = 0; round < ROUNDS; ++round)
            for (int n = 0; n < rowsOf(round); ++n, ++rows) {
                const uint32_t key = keys[static_cast<size_t>(slot)].at(k++);
                all.insert(key);
                VSQLRowSet read(db, u"UserInfo");
                read.Select(WhereEqual(u"Id", VSQLSequence::VSQLSequenceFromValue(key)));
                ASSERT_EQ(read.GetRowCount(), 1);
                String expected;
                expected.Printf(u"T%d R%d N%d", slot, round, n);
                EXPECT_EQ(read.GetRow(0).GetField(u"FirstName").ValueString(), expected);
            }
    }
    EXPECT_EQ(all.size(), rows);
}

// While slot 0 is inside a transaction, slot 1 reads at once on both products and sees only
// what was committed; slot 1's transaction waits on SQLite (one writer at a time) and goes
// ahead at once on PostgreSQL.
TEST_P(ThreadSlots, ReadsGoBesideAWriterAndWritersSerialiseOnlyWhereTheProductRequires) {
    const bool shared = GetParam() == Product::PostgreSQL;
    {
        VSQLTransaction outer(db);
        InsertRole(*db, u"Held");
        // The read runs on another thread while this one keeps the transaction open; should
        // it wait for the writer, the guard below ends the wait rather than the test hanging.
        std::promise<int> seen;
        std::future<int> read = seen.get_future();
        std::thread reader([&] {
            try {
                VSQLDatabaseLock lock(proxies[1].get());
                VSQLRowSet rows(proxies[1].get(), u"Role");
                seen.set_value(rows.Count(nullptr));
            } catch (...) {
                seen.set_exception(std::current_exception());
            }
        });
        const bool answered = read.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        EXPECT_TRUE(answered) << "a read waited for the open transaction";
        outer.Commit();
        reader.join();
        if (answered) {
            EXPECT_EQ(read.get(), 0);
        }
    }
    EXPECT_EQ(proxies[1]->GetUseCount(), 0);
    EXPECT_EQ(CountRows(u"Role"), 1);

    std::atomic<bool> entered{false};
    std::atomic<bool> released{false};
    std::thread other;
    {
        VSQLTransaction outer(db);
        InsertRole(*db, u"Second");
        other = std::thread([&] {
            VSQLDatabaseProxy& mine = *proxies[1];
            VSQLTransaction work(&mine);
            entered = true;
            // A writer that has to wait for the other one waits; it does not fail.
            EXPECT_NO_THROW(InsertRole(mine, u"Other"));
            work.Commit();
            EXPECT_TRUE(shared || released);
        });
        if (shared) {
            for (int i = 0; i < 500 && !entered; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_TRUE(entered);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_FALSE(entered);
        }
        released = true;
        outer.Commit();
    }
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(proxies[1]->GetUseCount(), 0);
    EXPECT_EQ(CountRows(u"Role"), 3);
}

// A thread that read under its lock and then saves, after another thread's save went in
// between, still saves: its read does not leave it writing on a view the other save made old.
TEST_P(ThreadSlots, AReaderThatSavesAfterAnotherSaveStillSaves) {
    VSQLDatabaseProxy& mine = *proxies[1];
    VSQLDatabaseLock lock(&mine);
    VSQLRowSet before(&mine, u"Role");
    EXPECT_EQ(before.Count(nullptr), 0);
    std::thread([&] {
        VSQLTransaction work(proxies[2].get());
        InsertRole(*proxies[2], u"Between");
        work.Commit();
    }).join();
    {
        VSQLTransaction work(&mine);
        EXPECT_NO_THROW(InsertRole(mine, u"After"));
        work.Commit();
    }
    VSQLRowSet after(&mine, u"Role");
    EXPECT_EQ(after.Count(nullptr), 2);
}

// The company database on SQLite keeps a write-ahead log, which lets its readers go on beside
// the writer, makes no temporary files and keeps a page cache of its own size.
TEST_P(ThreadSlots, SQLiteKeepsAWriteAheadLog) {
    if (GetParam() != Product::SQLite)
        GTEST_SKIP() << "SQLite only";
    EXPECT_EQ(database.GetDataSource()->SupportsConcurrentReads(), 1);
    EXPECT_EQ(database.GetDataSource()->SupportsConcurrentTransactions(), 0);
    EXPECT_EQ(database.GetDataSource()->SupportsReadsBesideTransactions(), 1);
    VSQLRowSet mode;
    db->SelectManual(mode, String(u"PRAGMA journal_mode"), 0, 1, {});
    ASSERT_EQ(mode.GetRowCount(), 1);
    EXPECT_TRUE(mode.GetRow(0).GetFieldAt(0).Format().ToLower() == u"wal");
    // Its statement journals and sorts stay in memory ("2"): no file is made for them.
    VSQLRowSet store;
    db->SelectManual(store, String(u"PRAGMA temp_store"), 0, 1, {});
    ASSERT_EQ(store.GetRowCount(), 1);
    EXPECT_EQ(store.GetRow(0).GetFieldAt(0).Format(), u"2");
    // Its page cache holds a month's sheet rows of a large company (SQLite's default is 2 MiB;
    // a negative size is in KiB).
    VSQLRowSet cache;
    db->SelectManual(cache, String(u"PRAGMA cache_size"), 0, 1, {});
    ASSERT_EQ(cache.GetRowCount(), 1);
    EXPECT_EQ(cache.GetRow(0).GetFieldAt(0).Format(), u"-32768");
}

// A connection string may ask the driver to step through rows as they are fetched: every
// connection of the pool on a database still in its first journal mode opens, each finding the
// log the first one set up (the driver gives up on a locked database after the time-out here).
TEST(SQLitePool, EveryConnectionOpensWhenTheDriverStepsRows) {
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) /
                                       ("zq-stepping-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    VSQLDatabase stepping;
    const String connection = String(u"DRIVER=SQLite3;Database=") +
                              Vantrel::Utf8ToWide(file.string().c_str()) +
                              String(u";StepAPI=1;Timeout=2000");
    ASSERT_NO_THROW(stepping.Open(u"", connection.GetText(), 3));
    EXPECT_EQ(stepping.GetDataSource()->SupportsConcurrentReads(), 1) << "the log is kept";
    stepping.Close();
    for (const char* end : {"", "-wal", "-shm"})
        std::filesystem::remove(file.string() + end);
}

namespace {

// A system context over the company database: preferences through the database given.
class TestSystemContext : public ISystemContext {
public:
    explicit TestSystemContext(VSQLDatabase& database) : m_database(database) {}
    VSQLDatabase* GetSQLDatabase() override { return &m_database; }
    String& GetSystemPreference(String& value, ISQLDatabase& database,
                                const char16_t* name) override {
        VSQLRowSet rows(&database, u"SystemPreferences");
        rows.Select(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name)));
        value.Clear();
        if (rows.GetRowCount() > 0)
            rows.GetRow(0).GetField(u"PreferenceValue").ValueString(value);
        return value;
    }
    void SetSystemPreference(ISQLDatabase& database, const char16_t* name,
                             const char16_t* value) override {
        VSQLRowSet rows(&database, u"SystemPreferences");
        rows.Select(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name)));
        if (rows.GetRowCount() == 0) {
            Row& row = *rows.AddRow();
            row.GetField(u"Name").SetValue(name);
            row.GetField(u"PreferenceValue").SetValue(value);
            rows.Insert();
            return;
        }
        rows.GetRow(0).GetField(u"PreferenceValue").SetValue(value);
        rows.Update();
    }
    VSQLDatum GetRootUserId(int index) override {
        return VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(100 + index));
    }
    VSQLDatum GetClientRootId(int) override { return VSQLReference::VSQLReferenceFromValue(7); }
    VSQLDatum GetDefaultLanguageId(int) override {
        return VSQLReference::VSQLReferenceFromValue(1);
    }
    VLanguageRegistry* GetLanguageRegistry() override { return nullptr; }

private:
    VSQLDatabase& m_database;
};

} // namespace

TEST_P(ThreadSlots, ContextProxyReachesItsSystemContext) {
    TestSystemContext context(database);
    VContextDatabaseProxy proxy(&context, readers.get(), &lock, 3, SLOTS);
    ISQLDatabase& given = proxy; // what a business object holds
    IDatabaseContext* reached = given.GetContext();
    ASSERT_NE(reached, nullptr);
    EXPECT_EQ(reached->GetSystemContext(), &context);
    EXPECT_EQ(reached->GetRootUserId().Value(), 103u); // the proxy's own slot
    EXPECT_EQ(reached->GetTable(u"role"), proxy.GetTable(u"Role"));
    EXPECT_EQ(reached->GetTable(3), db->GetTable(u"Role"));
    EXPECT_EQ(reached->TableIndex(proxy.GetTable(u"Role")), 3);

    reached->SetSystemPreference(u"Timesheet.SystemRPEndDate", u"2024-12-31");
    reached->SetSystemPreference(u"Timesheet.SystemRPEndDate", u"2025-06-30");
    String value;
    EXPECT_EQ(reached->GetSystemPreference(value, u"Timesheet.SystemRPEndDate"), u"2025-06-30");
    EXPECT_EQ(reached->GetSystemPreference(value, u"Missing"), u"");
    EXPECT_EQ(CountRows(u"SystemPreferences"), 1); // written to this company database

    // A plain proxy has no context and neither has an application.
    try {
        db->GetContext();
        FAIL();
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), Vantrel::ERROR_ASSERT);
    }
    EXPECT_THROW(given.GetApplication(), Vantrel::Exception);
}

// A held read holds the rows it read until its transaction ends (PostgreSQL: a read for an
// update): another connection's held read of them waits, then reads what the first wrote
// through the rows it read; a row not read stays free. SQLite has no such read: nothing is read.
TEST_P(ThreadSlots, AHeldReadHoldsItsRowsUntilItsTransactionEnds) {
    const VSQLDatum held =
        VSQLReference::VSQLReferenceFromValue(InsertRole(*db, u"Held", u"before"));
    const VSQLDatum free = VSQLReference::VSQLReferenceFromValue(InsertRole(*db, u"Free"));
    VSQLRowSet mine(db, u"Role");
    if (GetParam() != Product::PostgreSQL) {
        VSQLTransaction work(db);
        EXPECT_FALSE(db->SelectHeld(mine, WhereEqual(u"Id", held)));
        EXPECT_EQ(mine.GetRowCount(), 0);
        return;
    }
    std::atomic<bool> freeRead{false};
    std::atomic<bool> heldRead{false};
    String seen;
    std::thread other;
    {
        VSQLTransaction work(db);
        ASSERT_TRUE(db->SelectHeld(mine, WhereEqual(u"Id", held)));
        ASSERT_EQ(mine.GetRowCount(), 1);
        EXPECT_TRUE(mine.GetRow(0).GetField(u"Description").ValueString().Equals(u"before"));
        other = std::thread([&] {
            VSQLDatabaseProxy& theirs = *proxies[1];
            VSQLTransaction their(&theirs);
            VSQLRowSet rows(&theirs, u"Role");
            theirs.SelectHeld(rows, WhereEqual(u"Id", free));
            freeRead = rows.GetRowCount() == 1;
            theirs.SelectHeld(rows, WhereEqual(u"Id", held));
            heldRead = true;
            if (rows.GetRowCount() == 1)
                seen = rows.GetRow(0).GetField(u"Description").ValueString();
            their.Commit();
        });
        for (int i = 0; i < 500 && !freeRead; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(freeRead) << "a row the transaction did not read was held";
        EXPECT_FALSE(heldRead) << "the other read went on while the rows were held";
        mine.GetRow(0).GetField(u"Description").SetValue(u"after");
        mine.Update();
        work.Commit();
    }
    other.join();
    EXPECT_TRUE(seen.Equals(u"after")) << "the waiting read did not read what was written";
}
