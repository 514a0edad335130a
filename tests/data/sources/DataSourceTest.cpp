// The pool rules, the error classification and the replay rules, without a database.
#include "base/VThread.h"
#include "data/VSQLDatum.h"
#include "data/sources/VConnectionPool.h"
#include "data/sources/VDSException.h"
#include "data/sources/VODBCDataSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Vantrel::Database;
using Vantrel::String;

namespace {

// Copies by length, not up to a terminator, so a text with stray characters after the expected
// ones doesn't compare equal.
std::u16string Text(const String& s) {
    return std::u16string(s.GetText(), s.GetLength());
}

// Takes the place of the database work the pool asks for when it lends an entry. The counts let a
// test tell how many lendings led to a test or a set-up, and failTest makes a lost entry stay
// lost.
class FakeSetup : public IPoolEntrySetup {
public:
    // Counts before it throws, so a failed test is in the count too.
    void TestLostEntry(VPoolEntry&) override {
        ++tested;
        if (failTest)
            throw VDSHardException(DS_CONNECTION_LOST, u"still gone");
    }
    void RunTraceSetup(VPoolEntry& entry) override {
        ++traced;
        entry.traceSet = 1;
    }
    void RunSessionSetup(VPoolEntry& entry) override {
        ++setUp;
        entry.dateFormatSet = 1;
    }
    // Plain ints: a test that lends from a second thread reads them only after joining it.
    int tested = 0, traced = 0, setUp = 0;
    bool failTest = false;
};

// An open pool of three entries, so a fourth Acquire without a Release has to wait.
struct PoolFixture : ::testing::Test {
    PoolFixture() : pool(setup) {
        pool.Create();
        for (int i = 0; i < 3; ++i)
            pool.AddEntry(new VPoolEntry);
        pool.Open();
    }
    // Declared before the pool, which is constructed from it: members are built in this order and
    // destroyed in reverse, so the set-up outlives the pool.
    FakeSetup setup;
    VConnectionPool pool;
};

// Six lendings in all: three that find an entry free, one that waits, and two more that find one
// free. The indicator goes 0, 1, 0, 0 along the way.
TEST_F(PoolFixture, FourthBorrowerWaitsUntilOneIsReleased) {
    pool.EnableWaitIndicator(1);
    VPoolEntry* a = pool.Acquire();
    VPoolEntry* b = pool.Acquire();
    VPoolEntry* c = pool.Acquire();
    EXPECT_EQ(pool.GetWaitIndicator(), 0u);
    std::atomic<VPoolEntry*> fourth{nullptr};
    // All three entries are held here, so this Acquire can only return after a Release.
    std::thread waiter([&] { fourth = pool.Acquire(); });
    // Gives the thread time to start waiting. If b were released before that, the thread would
    // find it free, and the indicator would not reach the 1 expected below.
    Vantrel::SleepMilliseconds(100);
    EXPECT_EQ(fourth.load(), nullptr);
    pool.Release(b);
    // Joined before the result is read: until then the thread may not have stored its entry yet.
    waiter.join();
    EXPECT_EQ(fourth.load(), b);
    EXPECT_EQ(pool.GetWaitIndicator(), 1u);
    // A borrower that finds a free entry brings the counter back, never below 0.
    pool.Release(a);
    VPoolEntry* again = pool.Acquire();
    EXPECT_EQ(pool.GetWaitIndicator(), 0u);
    pool.Release(again);
    // Lends with the counter already at 0, which shows that a further step down is not taken.
    again = pool.Acquire();
    EXPECT_EQ(pool.GetWaitIndicator(), 0u);
    pool.Release(again);
    pool.Release(c);
    // This is b again: it was lent twice, so it is given back twice, once for each Acquire.
    pool.Release(fourth.load());
    // Set-up ran once per entry.
    EXPECT_EQ(setup.setUp, 3);
    // Trace set-up is not part of every first lending: this test never calls SetTrace, while the
    // test of lost entries does and counts three.
    EXPECT_EQ(setup.traced, 0);
}

// The entry given back last is lent first: its caches are the warm ones.
TEST_F(PoolFixture, TheEntryGivenBackLastIsLentFirst) {
    // The third entry stays in the pool, so it has never been lent when the order is checked.
    VPoolEntry* a = pool.Acquire();
    VPoolEntry* b = pool.Acquire();
    // The order of these two calls decides the result: a goes back first and b on top of it, so b
    // comes out first, then a, then the entry not used so far.
    pool.Release(a);
    pool.Release(b);
    VPoolEntry* first = pool.Acquire();
    VPoolEntry* second = pool.Acquire();
    VPoolEntry* third = pool.Acquire();
    EXPECT_EQ(first, b);
    EXPECT_EQ(second, a);
    EXPECT_NE(third, a);
    EXPECT_NE(third, b);
    for (VPoolEntry* e : {first, second, third})
        pool.Release(e);
}

// Two rounds of three lendings make six, but only the first round finds entries marked lost, so
// the tests and the trace set-ups stop at three.
TEST_F(PoolFixture, LostEntriesAreTestedOnceWhenNextLent) {
    pool.SetTrace(1);
    pool.MarkAllLost();
    // Each round holds all three entries at once. Giving each back before the next Acquire would
    // lend the same one again, as the last returned goes out first, and the others would never be
    // tested.
    for (int round = 0; round < 2; ++round) {
        VPoolEntry* lent[3];
        for (auto& e : lent)
            e = pool.Acquire();
        for (auto* e : lent) {
            // The mark is gone as soon as a test has passed, while the entry is still lent.
            EXPECT_FALSE(pool.IsLost(*e));
            pool.Release(e);
        }
    }
    EXPECT_EQ(setup.tested, 3);
    EXPECT_EQ(setup.traced, 3);
}

// An Acquire that throws hands the caller nothing to release, so the pool itself must take the
// entry back, still marked for a test at its next lending.
TEST_F(PoolFixture, FailedTestGivesTheEntryBackAndKeepsItLost) {
    pool.MarkAllLost();
    setup.failTest = true;
    EXPECT_THROW(pool.Acquire(), VDSHardException);
    setup.failTest = false;
    // All three are still there to lend.
    VPoolEntry* lent[3];
    // If the failed entry had not come back, the third Acquire would wait for ever: a fault here
    // shows as a hang, not as a failed check.
    for (auto& e : lent)
        e = pool.Acquire();
    for (auto* e : lent)
        pool.Release(e);
    // One failed test and three that passed. A count of 3 would mean that the failed entry was
    // lent again untested.
    EXPECT_EQ(setup.tested, 4);
}

// The second argument tells whether the text is the last of the log, which a replay runs even if
// it is a SELECT. The keyword counts in any letter case but only as a whole word, so SELECTED is
// no SELECT.
TEST(ConnectionPool, ReplaySkipsOnlyEarlierSelects) {
    EXPECT_TRUE(VConnectionPool::IsSkippedOnReplay(String(u"select * FROM T"), false));
    EXPECT_FALSE(VConnectionPool::IsSkippedOnReplay(String(u"SELECT * FROM T"), true));
    EXPECT_FALSE(VConnectionPool::IsSkippedOnReplay(String(u"SELECTED"), false));
    EXPECT_FALSE(VConnectionPool::IsSkippedOnReplay(String(u"UPDATE T SET A=1"), false));
}

// Replayed reads may give other rows than the first time. That does no harm while no later write
// depends on them, so the verdict turns on the order of answered statements and writes, not on
// their number.
TEST(ConnectionPool, ReplayIsRefusedWhenWritesFollowReads) {
    struct Case {
        std::vector<std::pair<const char16_t*, bool>> log; // text, rows read
        bool safe;
    };
    // The third case is allowed because its read comes last and no write follows it. In the
    // refused ones an answered statement, even an INSERT, stands before a write.
    const Case cases[] = {
        {{{u"UPDATE A SET X=1", false}, {u"UPDATE B SET X=1", false}}, true},
        {{{u"SELECT X FROM A", true}, {u"SELECT Y FROM B", true}}, true},
        {{{u"UPDATE A SET X=1", false}, {u"SELECT X FROM A", false}}, true},
        // A read before a write: the write may carry what was read.
        {{{u"SELECT X FROM A", true},
          {u"INSERT INTO B VALUES (1)", false},
          {u"UPDATE B SET X=2", false}},
         false},
        // A key read back through INSERT ... RETURNING, then a write using it.
        {{{u"INSERT INTO A (X) VALUES (1) RETURNING ID", true}, {u"UPDATE B SET A=7", false}},
         false},
        {{{u"INSERT INTO A (X) VALUES (1)", false},
          {u"SELECT last_insert_rowid()", true},
          {u"INSERT INTO B (A) VALUES (1)", false}},
         false},
    };
    for (const Case& c : cases) {
        VPoolEntry entry;
        // SetLastAnswered applies to the statement logged last, so it has to come before the next
        // LogStatement.
        for (auto& [text, answered] : c.log) {
            entry.LogStatement(String(text));
            if (answered)
                entry.SetLastAnswered();
        }
        EXPECT_EQ(entry.ReplayIsSafe(), c.safe);
        // The last statement is always kept, last (a replay runs it).
        EXPECT_TRUE(Text(entry.GetLogged(entry.GetLogCount() - 1)) == c.log.back().first);
        // Clearing lifts the refusal as well, so the entry starts its next unit of work with no
        // trace of this one.
        entry.ClearLog();
        EXPECT_TRUE(entry.ReplayIsSafe());
    }
}

// Each catch names the exact kind expected: an exception of the other kind passes it by and fails
// the test, so the kind is checked without a line of its own.
TEST(DataSourceException, StatementSuffixKeepsKindCodeAndDetails) {
    try {
        // The statement is added to the message alone; the details come through as they were
        // given.
        ThrowWithStatement(VDSSoftException(DS_INTEGRITY, u"dup", u"more"), String(u"INSERT x"));
        FAIL();
    } catch (const VDSSoftException& e) {
        EXPECT_EQ(e.GetCode(), DS_INTEGRITY);
        EXPECT_EQ(Text(e.GetMessage()), u"dup\n - Statement follows:\n INSERT x");
        EXPECT_EQ(Text(e.GetDetails()), u"more");
    }
    try {
        ThrowWithStatement(VDSHardException(DS_DRIVER, u"bad"), String(u"X"));
        FAIL();
    } catch (const VDSHardException& e) {
        EXPECT_EQ(e.GetCode(), DS_DRIVER);
    }
    try {
        // Takes no exception, only the statement, so code and message are fixed ones and the kind
        // is hard.
        ThrowUnhandled(String(u"X"));
        FAIL();
    } catch (const VDSHardException& e) {
        EXPECT_EQ(e.GetCode(), DS_UNHANDLED);
        EXPECT_EQ(Text(e.GetMessage()), u"[Unhandled exception thrown from database driver] "
                                        u"(possibly a crash in the driver)\n - Statement "
                                        u"follows:\n X");
    }
}

// Soft are the failures a caller can go on from or try again, integrity and deadlock; a lost
// connection and other driver errors are hard.
TEST(ODBCDataSource, ClassifiesErrorStatesPerProduct) {
    struct Case {
        int dbms;
        const char16_t* state;
        int native;
        uint16_t code;
        bool soft;
    };
    // The state decides for the server products, in any letter case, as 40p01 shows. SQLite
    // reports HY000 for errors of every sort, so there the native code decides: 5 is a deadlock,
    // 19 an integrity error and 1 a plain driver error.
    const Case cases[] = {
        {DBMS_SQLSERVER, u"23000", 0, DS_INTEGRITY, true},
        {DBMS_POSTGRESQL, u"23505", 0, DS_INTEGRITY, true},
        {DBMS_POSTGRESQL, u"23503", 0, DS_INTEGRITY, true},
        {DBMS_SQLSERVER, u"40001", 0, DS_DEADLOCK, true},
        {DBMS_POSTGRESQL, u"40p01", 0, DS_DEADLOCK, true},
        {DBMS_SQLSERVER, u"08S01", 0, DS_CONNECTION_LOST, false},
        {DBMS_OTHER, u"01000", 0, DS_CONNECTION_LOST, false},
        {DBMS_POSTGRESQL, u"08006", 0, DS_CONNECTION_LOST, false},
        {DBMS_POSTGRESQL, u"57P01", 0, DS_CONNECTION_LOST, false},
        {DBMS_POSTGRESQL, u"42P01", 0, DS_DRIVER, false},
        {DBMS_SQLITE, u"HY000", 5, DS_DEADLOCK, true},
        {DBMS_SQLITE, u"HY000", 19, DS_INTEGRITY, true},
        {DBMS_SQLITE, u"HY000", 1, DS_DRIVER, false},
        // SQLite's result codes mean nothing elsewhere.
        {DBMS_POSTGRESQL, u"HY000", 5, DS_DRIVER, false},
    };
    for (const Case& c : cases) {
        try {
            VODBCDataSource::ThrowClassified(c.dbms, String(c.state), c.native, String(u"m"),
                                             String(u"d"));
            ADD_FAILURE() << "no exception";
        } catch (const VDSException& e) {
            // A state has five characters, all ASCII, so it can be narrowed one by one for the
            // failure text.
            EXPECT_EQ(e.GetCode(), c.code) << std::string(c.state, c.state + 5);
            EXPECT_EQ(e.IsSoft(), c.soft);
            EXPECT_EQ(Text(e.GetDetails()), u"d");
        }
    }
}

// The failures after which the driver's idea of the transaction cannot be trusted: SQLite's
// that make the engine roll back by itself, its driver's commit of a transaction the engine has
// already ended, and PostgreSQL's states of a transaction that cannot go on.
TEST(ODBCDataSource, NamesTheFailuresThatLeaveTheTransactionUnknown) {
    struct Case {
        int dbms;
        const char16_t* state;
        int native;
        const char16_t* message;
        bool unknown;
    };
    // SQLite's extended codes carry the primary code in their low byte: 778 is 3 * 256 + 10, so it
    // counts as the I/O error 10. Code 1 is the general error, and there only the message tells an
    // ended transaction from a missing table. Codes 5 and 19 fail the statement but leave the
    // transaction known.
    const Case cases[] = {
        {DBMS_SQLITE, u"HY000", 13, u"database or disk is full (13)", true},
        {DBMS_SQLITE, u"HY000", 10, u"disk I/O error (10)", true},
        {DBMS_SQLITE, u"HY000", 778, u"disk I/O error (778)", true}, // SQLITE_IOERR_WRITE
        {DBMS_SQLITE, u"HY001", 7, u"out of memory", true},
        {DBMS_SQLITE, u"HY000", 11, u"database disk image is malformed (11)", true},
        {DBMS_SQLITE, u"HY000", 26, u"file is not a database (26)", true},
        {DBMS_SQLITE, u"HY000", 1, u"cannot commit - no transaction is active", true},
        {DBMS_SQLITE, u"HY000", 1, u"Cannot rollback - no transaction is active", true},
        {DBMS_SQLITE, u"HY000", 1, u"no such table: X (1)", false},
        {DBMS_SQLITE, u"HY000", 19, u"UNIQUE constraint failed (19)", false},
        {DBMS_SQLITE, u"HY000", 5, u"database is locked (5)", false},
        {DBMS_POSTGRESQL, u"25P02", 0, u"current transaction is aborted", true},
        {DBMS_POSTGRESQL, u"40003", 0, u"statement completion unknown", true},
        {DBMS_POSTGRESQL, u"42P01", 0, u"relation does not exist", false},
        {DBMS_POSTGRESQL, u"23505", 0, u"duplicate key", false},
        // SQLite's result codes mean nothing elsewhere.
        {DBMS_POSTGRESQL, u"HY000", 13, u"m", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VODBCDataSource::LeavesTransactionUnknown(c.dbms, String(c.state), c.native,
                                                            String(c.message)),
                  c.unknown)
            << Vantrel::WideToUtf8(String(c.message)).GetText();
}

// Names are matched by a part of them, as Oracle8 and Microsoft SQL Server show, but SQL alone is
// not enough: MySQL falls to the other products.
TEST(ODBCDataSource, ProductKindFromDbmsName) {
    EXPECT_EQ(VODBCDataSource::KindOfName(String(u"ACCESS")), DBMS_ACCESS);
    EXPECT_EQ(VODBCDataSource::KindOfName(String(u"Microsoft SQL Server")), DBMS_SQLSERVER);
    EXPECT_EQ(VODBCDataSource::KindOfName(String(u"Oracle8")), DBMS_ORACLE);
    EXPECT_EQ(VODBCDataSource::KindOfName(String(u"SQLite")), DBMS_SQLITE);
    EXPECT_EQ(VODBCDataSource::KindOfName(String(u"PostgreSQL")), DBMS_POSTGRESQL);
    EXPECT_EQ(VODBCDataSource::KindOfName(String(u"MySQL")), DBMS_OTHER);
}

// The codes are written as numbers because the ODBC driver is given these very values; a change in
// the table would make it read or write values in another form.
TEST(ODBCDataSource, TypeTables) {
    EXPECT_EQ(VODBCDataSource::CTypeOf(TYPE_SEQUENCE), -18);
    EXPECT_EQ(VODBCDataSource::CTypeOf(TYPE_INT), -16);
    EXPECT_EQ(VODBCDataSource::CTypeOf(TYPE_MONEY), 8);
    EXPECT_EQ(VODBCDataSource::CTypeOf(TYPE_TEXT), -8);
    EXPECT_EQ(VODBCDataSource::CTypeOf(TYPE_DATE_MAX), 9);
    EXPECT_EQ(VODBCDataSource::CTypeOf(TYPE_DATETIME), 11);
    EXPECT_EQ(VODBCDataSource::CTypeOf(TYPE_BIT), -7);
    // A type without a C type is refused, not given a default, since a wrong one would misread the
    // buffer.
    for (int bad : {0, 18}) {
        try {
            VODBCDataSource::CTypeOf(bad);
            ADD_FAILURE();
        } catch (const Vantrel::Exception& e) {
            EXPECT_EQ(e.GetCode(), Vantrel::ERROR_NEVERHERE);
        }
    }
    // This direction is no inverse of CTypeOf: several column types share one datum type, as 12
    // and -9 do, and one it doesn't know gives TYPE_UNKNOWN instead of an exception.
    EXPECT_EQ(VODBCDataSource::DatumTypeOf(12), TYPE_CHAR);
    EXPECT_EQ(VODBCDataSource::DatumTypeOf(-9), TYPE_CHAR);
    EXPECT_EQ(VODBCDataSource::DatumTypeOf(4), TYPE_NUMERIC);
    EXPECT_EQ(VODBCDataSource::DatumTypeOf(11), TYPE_DATETIME);
    EXPECT_EQ(VODBCDataSource::DatumTypeOf(-1), TYPE_TEXT);
    EXPECT_EQ(VODBCDataSource::DatumTypeOf(-10), TYPE_TEXT);
    EXPECT_EQ(VODBCDataSource::DatumTypeOf(-4), TYPE_UNKNOWN);
}

TEST(ODBCDataSource, UnconnectedSourceAndStatementTexts) {
    VODBCDataSource source;
    EXPECT_EQ(source.GetPoolSize(), 0);
    EXPECT_EQ(source.IsConnected(), 0);
    EXPECT_EQ(std::u16string(source.GetName()), u"ODBC");
    source.Disconnect(); // nothing to do
    // One string serves all the texts: each call replaces what the one before left, or the exact
    // comparisons would fail.
    String out;
    // The last argument asks for DISTINCT.
    source.FormatSelect(out, String(u"T"), String(u"A,B"), String(u"1=1"), 1);
    EXPECT_EQ(Text(out), u"SELECT DISTINCT A,B FROM T WHERE 1=1");
    source.FormatUpdate(out, String(u"T"), String(u"A=1"), String(u"B=2"));
    EXPECT_EQ(Text(out), u"UPDATE T SET A=1 WHERE B=2");
    source.FormatDelete(out, String(u"T"), String(u"B=2"));
    EXPECT_EQ(Text(out), u"DELETE FROM T WHERE B=2");
    source.FormatCount(out, String(u"T"), String(u"B=2"));
    EXPECT_EQ(Text(out), u"SELECT COUNT(*) FROM T WHERE B=2");
    source.FormatInsert(out, String(u"T"), String(u"A"), String(u"1"));
    EXPECT_EQ(Text(out), u"INSERT INTO T (A) VALUES (1)");
}

// The text may end up in a message or a log, so only the password's value is replaced; driver,
// database and user stay readable for finding the cause.
TEST(ODBCDataSource, ConnectFailureTextMasksThePassword) {
    String text = VODBCDataSource::FormatConnectFailure(
        String(), String(), String(), String(u"DRIVER=SQLite3;Database=x;PWD=secret;UID=u"));
    // Find needs a place for the position; only its result matters here.
    unsigned int at;
    EXPECT_FALSE(text.Find(u"secret", at));
    EXPECT_TRUE(text.Find(u"PWD=***", at));
    EXPECT_TRUE(text.Find(u"VODBCDataSource::Connect: cannot connect [][][][DRIVER=SQLite3", at));
}

} // namespace

// The log keeps what a replay runs: earlier SELECTs leave no text, and once a write follows a
// read (the replay is refused from then on) only the last statement stays.
TEST(ConnectionPool, StatementLogKeepsWhatAReplayRuns) {
    struct Case {
        std::vector<std::pair<const char16_t*, bool>> log; // text, rows read
        std::vector<const char16_t*> kept;
        bool safe;
    };
    // Earlier texts are dropped when the next statement is logged, not at the moment of the
    // refusal. The refused case with two statements therefore still holds both, while the one with
    // five is down to its last.
    const Case cases[] = {
        {{{u"UPDATE A SET X=1", false}, {u"INSERT INTO B VALUES (2)", false}},
         {u"UPDATE A SET X=1", u"INSERT INTO B VALUES (2)"},
         true},
        {{{u"UPDATE A SET X=1", false}, {u"SELECT X FROM A", true}, {u"SELECT Y FROM B", true}},
         {u"UPDATE A SET X=1", u"SELECT Y FROM B"},
         true},
        // The last SELECT is run again by the replay, so its text stays.
        {{{u"SELECT X FROM A", false}, {u"select Y from B", false}}, {u"select Y from B"}, true},
        {{{u"UPDATE A SET X=1", false},
          {u"SELECT X FROM A", true},
          {u"UPDATE B SET X=2", false},
          {u"UPDATE C SET X=3", false},
          {u"SELECT Z FROM C", true}},
         {u"SELECT Z FROM C"},
         false},
        // Rows read from the last statement only count once they are read.
        {{{u"INSERT INTO A (X) VALUES (1) RETURNING ID", true}, {u"UPDATE B SET A=7", false}},
         {u"INSERT INTO A (X) VALUES (1) RETURNING ID", u"UPDATE B SET A=7"},
         false},
        {{{u"INSERT INTO A (X) VALUES (1) RETURNING ID", false}, {u"UPDATE B SET A=7", false}},
         {u"INSERT INTO A (X) VALUES (1) RETURNING ID", u"UPDATE B SET A=7"},
         true},
    };
    for (const Case& c : cases) {
        // Names a failing case by the number of its statements.
        SCOPED_TRACE(c.log.size());
        VPoolEntry entry;
        for (auto& [text, answered] : c.log) {
            entry.LogStatement(String(text));
            if (answered)
                entry.SetLastAnswered();
        }
        EXPECT_EQ(entry.ReplayIsSafe(), c.safe);
        // Stops the test if the counts differ, as the loop below reads the log by the positions of
        // the expected texts.
        ASSERT_EQ(entry.GetLogCount(), c.kept.size());
        for (unsigned int i = 0; i < c.kept.size(); ++i)
            EXPECT_TRUE(Text(entry.GetLogged(i)) == c.kept[i]);
        if (!c.safe) {
            // The refusal outlives any number of later statements, which are not kept.
            for (int i = 0; i < 3; ++i)
                entry.LogStatement(String(u"UPDATE D SET X=1"));
            EXPECT_FALSE(entry.ReplayIsSafe());
            // Three more were logged and one is left, so a long transaction that can't be replayed
            // doesn't pile up texts.
            EXPECT_EQ(entry.GetLogCount(), 1u);
        }
        // Only clearing ends a refusal; it resets the verdict and the texts together.
        entry.ClearLog();
        EXPECT_TRUE(entry.ReplayIsSafe());
        EXPECT_EQ(entry.GetLogCount(), 0u);
    }
}
