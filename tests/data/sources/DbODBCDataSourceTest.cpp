// The ODBC data source live on SQLite (a file per test) and PostgreSQL (a database per test
// in the cluster the test script started; skipped without ZQ_PG_PORT).
#include "base/TempFolder.h"
#include "base/VDynamicLibrary.h"
#include "base/VThread.h"
#include "data/VSQLDatum.h"
#include "data/sources/DbTestDatabases.h"
#include "data/sources/StatementValues.h"
#include "data/sources/VDSException.h"
#include "data/sources/VODBCDataSource.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace Vantrel::Database;
using Vantrel::String;

namespace {

struct LiveSource : ::testing::TestWithParam<Product> {
    void SetUp() override {
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "ZQ_PG_PORT is not set";
        database = std::make_unique<TestDatabase>(GetParam());
    }
    void Connect(int poolSize) { source.Connect(database->ConnectionString().GetText(), poolSize); }
    // Runs one statement as its own unit of work.
    void Run(const char16_t* text) {
        VDataSource::StmtPtr s = source.CreateStatement();
        s->Execute(String(text));
        s->CommitAndRelease();
    }
    // The first value of a one-row select run on the statement, whose results it then closes.
    static int ReadInt(VDataSource::Stmt& s, const char16_t* text) {
        s.Execute(String(text));
        EXPECT_EQ(s.Fetch(), 1);
        int32_t value = 0;
        int64_t length = 0;
        s.GetData(1, TYPE_INT, &value, sizeof(value), &length);
        s.CloseResults();
        return value;
    }
    // The same as its own unit of work.
    int QueryInt(const char16_t* text) {
        VDataSource::StmtPtr s = source.CreateStatement();
        const int value = ReadInt(*s, text);
        s->CommitAndRelease();
        return value;
    }
    std::unique_ptr<TestDatabase> database;
    VODBCDataSource source;
};

std::u16string Text(const String& s) {
    return std::u16string(s.GetText(), s.GetLength());
}

// The SQLite engine keeps no count of its memory (a lock around every block): the count was
// turned off before the driver's first connection, as it can only be.
TEST_P(LiveSource, TheEmbeddedEngineKeepsNoCountOfItsMemory) {
    if (GetParam() != Product::SQLite)
        GTEST_SKIP() << "the embedded engine only";
    Connect(2);
    Run(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(40))");
    Run(u"INSERT INTO T (ID, NAME) VALUES (1, 'one')");
    EXPECT_EQ(QueryInt(u"SELECT COUNT(*) FROM T"), 1);
    const VDynamicLibrary engine(u"libsqlite3.so.0");
    void* address = engine.GetFunction(u"sqlite3_memory_used");
    ASSERT_NE(address, nullptr);
    int64_t (*memoryUsed)() = nullptr;
    std::memcpy(&memoryUsed, &address, sizeof address);
    EXPECT_EQ(memoryUsed(), 0);
}

TEST_P(LiveSource, DetectsTheProductAndRoundTripsValues) {
    Connect(3);
    EXPECT_EQ(source.IsConnected(), 1);
    EXPECT_EQ(source.GetPoolSize(), 3);
    EXPECT_EQ(source.GetDBMS(), GetParam() == Product::SQLite ? DBMS_SQLITE : DBMS_POSTGRESQL);
    // The server database runs transactions side by side; the file database, in its write-ahead
    // log mode, reads side by side but writes one at a time.
    EXPECT_EQ(source.SupportsConcurrentTransactions(), GetParam() == Product::SQLite ? 0 : 1);
    EXPECT_EQ(source.SupportsConcurrentReads(), 1);
    Run(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), AMOUNT REAL)");
    Run(u"INSERT INTO T (ID, NAME, AMOUNT) VALUES (1, 'one', 1.5)");

    VDataSource::StmtPtr s = source.CreateStatement();
    s->Execute(String(u"SELECT ID, NAME, AMOUNT FROM T"));
    EXPECT_EQ(s->GetColumnCount(), 3);
    ASSERT_EQ(s->Fetch(), 1);
    uint32_t id = 0;
    char16_t name[41];
    double amount = 0;
    int64_t length = 0;
    s->GetData(1, TYPE_SEQUENCE, &id, sizeof(id), &length);
    EXPECT_EQ(id, 1u);
    s->GetData(2, TYPE_VARCHAR, name, sizeof(name), &length);
    EXPECT_EQ(std::u16string(name), u"one");
    EXPECT_EQ(length, 6);
    s->GetData(3, TYPE_REAL, &amount, sizeof(amount), &length);
    EXPECT_EQ(amount, 1.5);
    EXPECT_EQ(s->Fetch(), 0);
    s->CommitAndRelease();

    VDSColumnList columns;
    source.GetColumns(String(GetParam() == Product::SQLite ? u"T" : u"t"), columns);
    ASSERT_EQ(columns.GetCount(), 3u);
    EXPECT_EQ(Text(columns.Get(1)->name).size(), 4u);
    EXPECT_EQ(columns.Get(1)->type, TYPE_CHAR);
}

TEST_P(LiveSource, IntegrityViolationIsSoftAndTheTransactionGoesOn) {
    Connect(2);
    Run(u"CREATE TABLE K (ID INTEGER PRIMARY KEY)");
    VDataSource::StmtPtr s = source.CreateStatement();
    s->Execute(String(u"INSERT INTO K (ID) VALUES (1)"));
    try {
        s->Execute(String(u"INSERT INTO K (ID) VALUES (1)"));
        FAIL() << "duplicate key accepted";
    } catch (const VDSSoftException& e) {
        EXPECT_EQ(e.GetCode(), DS_INTEGRITY);
        std::u16string message = Text(e.GetMessage());
        EXPECT_NE(message.find(u"\n - Statement follows:\n INSERT INTO K (ID) VALUES (1)"),
                  std::u16string::npos);
    }
    // Only the failed statement was undone.
    s->Execute(String(u"INSERT INTO K (ID) VALUES (2)"));
    s->CommitAndRelease();
    EXPECT_EQ(QueryInt(u"SELECT COUNT(*) FROM K"), 2);
}

// A failed statement undoes itself alone wherever it comes in a transaction: among reads
// only, right after a write, after reads that followed writes, and again and again; every
// statement that succeeded is committed.
TEST_P(LiveSource, AFailedStatementUndoesItselfAloneWhereverItComes) {
    Connect(1);
    Run(u"CREATE TABLE K (ID INTEGER PRIMARY KEY)");
    Run(u"INSERT INTO K (ID) VALUES (1)");
    VDataSource::StmtPtr s = source.CreateStatement();
    auto refused = [&](const char16_t* text) {
        EXPECT_THROW(s->Execute(String(text)), VDSException) << Vantrel::WideToUtf8(text).GetText();
    };
    auto count = [&] { return ReadInt(*s, u"SELECT COUNT(*) FROM K"); };
    // Reads only, then a refused write and a refused read.
    EXPECT_EQ(count(), 1);
    refused(u"INSERT INTO K (ID) VALUES (1)");
    refused(u"SELECT NOSUCHCOLUMN FROM K");
    s->Execute(String(u"INSERT INTO K (ID) VALUES (2)"));
    // Right after a write.
    refused(u"INSERT INTO K (ID) VALUES (2)");
    s->Execute(String(u"INSERT INTO K (ID) VALUES (3)"));
    // After reads that followed the write.
    EXPECT_EQ(count(), 3);
    refused(u"SELECT NOSUCHCOLUMN FROM K");
    EXPECT_EQ(count(), 3);
    // A write and a refusal, many times over.
    for (int id = 4; id < 54; ++id) {
        const std::string insert = "INSERT INTO K (ID) VALUES (" + std::to_string(id) + ")";
        s->Execute(Vantrel::AnsiToWide(insert.c_str()));
        refused(u"INSERT INTO K (ID) VALUES (1)");
    }
    EXPECT_EQ(count(), 53);
    // Texts run with values (prepared) right after writes run as texts: a refused read, a
    // refused write; and a write whose text ends in a comment.
    const VSQLDatum one = VSQLInt::VSQLIntFromValue(1);
    s->Execute(String(u"INSERT INTO K (ID) VALUES (54)"));
    EXPECT_THROW(
        s->ExecuteWithValues(String(u"SELECT NOSUCHCOLUMN FROM K WHERE ID = ?"), Values{&one}),
        VDSException);
    s->Execute(String(u"INSERT INTO K (ID) VALUES (55)"));
    EXPECT_THROW(s->ExecuteWithValues(String(u"INSERT INTO K (ID) VALUES (?)"), Values{&one}),
                 VDSException);
    s->Execute(String(u"INSERT INTO K (ID) VALUES (56) -- the last"));
    refused(u"INSERT INTO K (ID) VALUES (56)");
    EXPECT_EQ(count(), 56);
    // The same right after writes run with values: a refused read, a refused write.
    const String insert(u"INSERT INTO K (ID) VALUES (?)");
    const VSQLDatum id57 = VSQLInt::VSQLIntFromValue(57);
    const VSQLDatum id58 = VSQLInt::VSQLIntFromValue(58);
    s->ExecuteWithValues(insert, Values{&id57});
    EXPECT_THROW(
        s->ExecuteWithValues(String(u"SELECT NOSUCHCOLUMN FROM K WHERE ID = ?"), Values{&one}),
        VDSException);
    s->ExecuteWithValues(insert, Values{&id58});
    EXPECT_THROW(s->ExecuteWithValues(insert, Values{&one}), VDSException);
    EXPECT_EQ(ReadInt(*s, u"SELECT COUNT(*) FROM K WHERE ID > 1"), 57);
    s->CommitAndRelease();
    EXPECT_EQ(QueryInt(u"SELECT COUNT(*) FROM K"), 58);
}

// Statements that follow writes answer as they would alone: an update counts its rows, a
// select gives its rows, a delete that finds nothing counts none, after the first writes of a
// transaction and after many.
TEST_P(LiveSource, StatementsAfterWritesAnswerAsAlone) {
    Connect(1);
    Run(u"CREATE TABLE K (ID INTEGER PRIMARY KEY, N INTEGER)");
    VDataSource::StmtPtr s = source.CreateStatement();
    for (int round = 0; round < 3; ++round) {
        s->Execute(String(round == 0 ? u"INSERT INTO K (ID, N) VALUES (1, 0)"
                                     : u"UPDATE K SET N = N + 1 WHERE ID = 1"));
        s->Execute(String(round == 0 ? u"INSERT INTO K (ID, N) VALUES (2, 0)"
                                     : u"UPDATE K SET N = N + 1 WHERE ID = 2"));
        EXPECT_EQ(s->GetRowCount(), 1);
        s->Execute(String(u"UPDATE K SET N = N + 10"));
        EXPECT_EQ(s->GetRowCount(), 2);
        s->Execute(String(u"SELECT ID, N FROM K ORDER BY ID"));
        int32_t first = 0;
        int64_t length = 0;
        ASSERT_EQ(s->Fetch(), 1);
        s->GetData(2, TYPE_INT, &first, sizeof(first), &length);
        EXPECT_EQ(first, 10 * (round + 1) + round);
        ASSERT_EQ(s->Fetch(), 1);
        EXPECT_EQ(s->Fetch(), 0);
        s->CloseResults();
        s->Execute(String(u"DELETE FROM K WHERE ID = 99"));
        EXPECT_EQ(s->GetRowCount(), 0);
    }
    s->CommitAndRelease();
    EXPECT_EQ(QueryInt(u"SELECT SUM(N) FROM K"), 2 * 32);
}

// A connection string that sets psqlODBC's rollback level itself (its key in any letter case)
// keeps it: at level 1 the driver rolls the whole transaction back when a statement fails.
TEST_P(LiveSource, AConnectionStringsOwnRollbackLevelIsKept) {
    if (GetParam() != Product::PostgreSQL)
        GTEST_SKIP() << "psqlODBC only";
    source.Connect((database->ConnectionString() + u";protocol=7.4-1").GetText(), 1);
    Run(u"CREATE TABLE K (ID INTEGER PRIMARY KEY)");
    VDataSource::StmtPtr s = source.CreateStatement();
    s->Execute(String(u"INSERT INTO K (ID) VALUES (1)"));
    EXPECT_THROW(s->Execute(String(u"INSERT INTO K (ID) VALUES (1)")), VDSSoftException);
    s->Execute(String(u"INSERT INTO K (ID) VALUES (2)"));
    s->CommitAndRelease();
    EXPECT_EQ(QueryInt(u"SELECT COUNT(*) FROM K"), 1);
}

TEST_P(LiveSource, RollbackUndoesTheUnitOfWork) {
    Connect(1);
    Run(u"CREATE TABLE R (ID INTEGER)");
    VDataSource::StmtPtr s = source.CreateStatement();
    s->Execute(String(u"INSERT INTO R (ID) VALUES (1)"));
    s->Rollback();
    s->CommitAndRelease();
    EXPECT_EQ(QueryInt(u"SELECT COUNT(*) FROM R"), 0);
}

// Reads alone (after EndWork, until BeginWork) need no transaction around them: on PostgreSQL
// the connection holds none open between them. The work that follows on the same connection,
// and the pool's next borrower of it, are whole units again: a rollback undoes them.
TEST_P(LiveSource, ReadsAloneLeaveTheWorkAfterThemWhole) {
    Connect(1);
    Run(u"CREATE TABLE A (ID INTEGER)");
    VDataSource::StmtPtr reader = source.CreateStatement();
    reader->EndWork();
    const auto count = [&] { return ReadInt(*reader, u"SELECT COUNT(*) FROM A"); };
    EXPECT_EQ(count(), 0);
    if (GetParam() == Product::PostgreSQL) {
        const int pid = ReadInt(*reader, u"SELECT pg_backend_pid()");
        EXPECT_EQ(TestDatabase::Admin().Exec(
                      u"SELECT COUNT(*) FROM pg_stat_activity WHERE state = 'idle in "
                      u"transaction' AND pid = " +
                      TestDatabase::Wide(std::to_string(pid))),
                  0);
    }
    // A refused read takes nothing with it.
    EXPECT_THROW(reader->Execute(String(u"SELECT * FROM NoSuchTable")), VDSException);
    EXPECT_EQ(count(), 0);
    reader->BeginWork();
    reader->Execute(String(u"INSERT INTO A (ID) VALUES (1)"));
    reader->Rollback();
    reader->EndWork();
    EXPECT_EQ(count(), 0);
    reader->CommitAndRelease();

    // The same connection (the pool holds one), to a statement that never read alone.
    VDataSource::StmtPtr writer = source.CreateStatement();
    writer->Execute(String(u"INSERT INTO A (ID) VALUES (2)"));
    writer->Rollback();
    writer->Execute(String(u"INSERT INTO A (ID) VALUES (3)"));
    writer->CommitAndRelease();
    EXPECT_EQ(QueryInt(u"SELECT COUNT(*) FROM A WHERE ID <> 3"), 0);
    EXPECT_EQ(QueryInt(u"SELECT COUNT(*) FROM A"), 1);
}

TEST_P(LiveSource, PoolOfThreeBlocksTheFourthStatement) {
    Connect(3);
    source.EnableWaitIndicator(1);
    VDataSource::StmtPtr held[3];
    for (auto& s : held) {
        s = source.CreateStatement();
        s->Execute(String(u"SELECT 1"));
        s->CloseResults();
    }
    std::atomic<int> done{0};
    std::thread fourth([&] {
        VDataSource::StmtPtr s = source.CreateStatement();
        s->Execute(String(u"SELECT 1"));
        s->CommitAndRelease();
        done = 1;
    });
    Vantrel::SleepMilliseconds(200);
    EXPECT_EQ(done.load(), 0);
    held[1]->CommitAndRelease();
    fourth.join();
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(source.GetWaitIndicator(), 1u);
    held[0]->CommitAndRelease();
    held[2]->CommitAndRelease();
    EXPECT_EQ(QueryInt(u"SELECT 2"), 2);
    EXPECT_EQ(source.GetWaitIndicator(), 0u);
}

TEST_P(LiveSource, DisconnectWithAStatementAliveIsRefused) {
    Connect(2);
    {
        VDataSource::StmtPtr s = source.CreateStatement();
        try {
            source.Disconnect();
            FAIL() << "disconnected under a statement";
        } catch (const VDSHardException& e) {
            EXPECT_EQ(e.GetCode(), DS_STATEMENTS_IN_USE);
            EXPECT_EQ(Text(e.GetMessage()), u"VODBCDataSource::Disconnect: statements in use");
        }
        s->Execute(String(u"SELECT 1"));
        s->CommitAndRelease();
    }
    EXPECT_EQ(source.IsConnected(), 1);
    EXPECT_EQ(QueryInt(u"SELECT 3"), 3);
    source.Disconnect();
    EXPECT_EQ(source.IsConnected(), 0);
    EXPECT_EQ(source.GetPoolSize(), 0);
}

TEST_P(LiveSource, LongTextReadsBackWhole) {
    Connect(1);
    Run(u"CREATE TABLE L (ID INTEGER, BODY TEXT)");
    std::u16string body;
    for (int i = 0; body.size() < 20000; ++i)
        body +=
            u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u" \u00e9\u20ac;";
    String insert(u"INSERT INTO L (ID, BODY) VALUES (1, '");
    insert += body.c_str();
    insert += u"')";
    Run(insert.GetText());

    VDataSource::StmtPtr s = source.CreateStatement();
    s->Execute(String(u"SELECT BODY FROM L"));
    ASSERT_EQ(s->Fetch(), 1);
    // The first read takes 68 characters; the rest follows in further reads.
    std::u16string read;
    char16_t chunk[68];
    int64_t length = 0;
    int64_t firstLength = 0;
    for (int part = 0;; ++part) {
        s->GetData(1, TYPE_TEXT, chunk, sizeof(chunk), &length);
        if (part == 0)
            firstLength = length;
        ASSERT_NE(length, -1);
        read += chunk;
        if (length >= 0 && length < static_cast<int64_t>(sizeof(chunk)))
            break;
        ASSERT_LT(part, 1000);
    }
    EXPECT_TRUE(firstLength == static_cast<int64_t>(body.size() * 2) || firstLength == -4);
    EXPECT_EQ(read.size(), body.size());
    EXPECT_TRUE(read == body);
    s->CommitAndRelease();
}

// Texts with bound values run again and again with other values, among more distinct texts
// than a connection keeps prepared, each answering its own rows and counts; results read
// between them come from the statement last run, and a refused text leaves the connection
// working.
TEST_P(LiveSource, BoundTextsRunAgainWithOtherValues) {
    Connect(1);
    Run(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), AMOUNT INTEGER)");
    for (int i = 1; i <= 5; ++i) {
        String text;
        text.Printf(u"INSERT INTO T (ID, NAME, AMOUNT) VALUES (%d, 'row', 0)", i);
        Run(text.GetText());
    }
    VDataSource::StmtPtr s = source.CreateStatement();
    const String update(u"UPDATE T SET AMOUNT = AMOUNT + ?, NAME = ? WHERE ID = ?");
    const int rounds = static_cast<int>(VODBCStatementHandle::kPreparedLimit) + 22;
    for (int round = 0; round < rounds; ++round) {
        const VSQLDatum amount = VSQLInt::VSQLIntFromValue(round);
        const VSQLDatum name = VSQLChar::VSQLCharFromValue(u"it's ?");
        const VSQLDatum id = VSQLInt::VSQLIntFromValue(round % 5 + 1);
        s->ExecuteWithValues(update, Values{&amount, &name, &id});
        EXPECT_EQ(s->GetRowCount(), 1);
        s->CloseResults();
        // A text of its own each round: the earlier ones leave the connection's keeping.
        String select;
        select.Printf(u"SELECT AMOUNT, %d FROM T WHERE ID = ?", round);
        s->ExecuteWithValues(select, Values{&id});
        ASSERT_EQ(s->Fetch(), 1) << round;
        int32_t value = 0;
        int32_t echo = 0;
        int64_t length = 0;
        s->GetData(2, TYPE_INT, &echo, sizeof(echo), &length);
        EXPECT_EQ(echo, round);
        s->GetData(1, TYPE_INT, &value, sizeof(value), &length);
        int expected = 0;
        for (int r = round % 5; r <= round; r += 5)
            expected += r;
        EXPECT_EQ(value, expected) << round;
        EXPECT_EQ(s->Fetch(), 0);
        s->CloseResults();
    }
    s->Commit();
    const VSQLDatum one = VSQLInt::VSQLIntFromValue(1);
    EXPECT_THROW(s->ExecuteWithValues(String(u"UPDATE Missing SET A = ?"), Values{&one}),
                 VDSException);
    s->Rollback();
    s->CommitAndRelease();
    EXPECT_EQ(QueryInt(u"SELECT SUM(AMOUNT) FROM T"), (rounds - 1) * rounds / 2);
    EXPECT_EQ(QueryInt(u"SELECT COUNT(*) FROM T WHERE NAME = 'it''s ?'"), 5);
}

// A write that recurs (ExecuteKept), run again and again in one transaction with other values,
// each after another write as in a save: every run counts once, with its own values, quotes and
// markers in its texts taken as text. A text the server cannot prepare (nothing tells the type
// of its first value) still runs each time, and the writes before it stay.
TEST_P(LiveSource, AKeptWriteRunsAgainWithOtherValuesAndKeepsTheWritesBeforeIt) {
    Connect(1);
    Run(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), AMOUNT INTEGER)");
    Run(u"INSERT INTO T (ID, NAME, AMOUNT) VALUES (1, 'row', 0), (2, 'row', 0)");
    VDataSource::StmtPtr s = source.CreateStatement();
    const String add(u"UPDATE T SET AMOUNT = AMOUNT + ?, NAME = ? WHERE ID = ?");
    const String unprepared(
        u"UPDATE T SET AMOUNT = CASE WHEN ? IS NULL THEN AMOUNT ELSE AMOUNT + 100 END "
        u"WHERE ID = ?");
    constexpr int kRounds = 8;
    for (int round = 1; round <= kRounds; ++round) {
        const VSQLDatum amount = VSQLInt::VSQLIntFromValue(round);
        const VSQLDatum name = VSQLChar::VSQLCharFromValue(round % 2 ? u"it's ?" : u"'; --");
        const VSQLDatum first = VSQLInt::VSQLIntFromValue(1);
        const VSQLDatum second = VSQLInt::VSQLIntFromValue(2);
        s->ExecuteKept(add, Values{&amount, &name, &first});
        EXPECT_EQ(s->GetRowCount(), 1) << round;
        s->CloseResults();
        s->ExecuteKept(add, Values{&amount, &name, &second});
        s->CloseResults();
        const VSQLDatum some = VSQLInt::VSQLIntFromValue(round);
        s->ExecuteKept(unprepared, Values{&some, &second});
        s->CloseResults();
    }
    s->CommitAndRelease();
    EXPECT_EQ(QueryInt(u"SELECT AMOUNT FROM T WHERE ID = 1"), kRounds * (kRounds + 1) / 2);
    EXPECT_EQ(QueryInt(u"SELECT AMOUNT FROM T WHERE ID = 2"),
              kRounds * (kRounds + 1) / 2 + 100 * kRounds);
    EXPECT_EQ(QueryInt(u"SELECT COUNT(*) FROM T WHERE NAME = ''';' || ' --'"), 2);
}

// A refused write with bound values names its statement with the values written in, after
// reads and writes of the same transaction.
TEST_P(LiveSource, ARefusedWriteWithValuesNamesItsStatementWithTheValues) {
    Connect(2);
    Run(u"CREATE TABLE K (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))");
    VDataSource::StmtPtr s = source.CreateStatement();
    s->Execute(String(u"SELECT COUNT(*) FROM K"));
    ASSERT_EQ(s->Fetch(), 1);
    s->CloseResults();
    const String insert(u"INSERT INTO K (ID, NAME) VALUES (?, ?)");
    const VSQLDatum one = VSQLInt::VSQLIntFromValue(1);
    const VSQLDatum two = VSQLInt::VSQLIntFromValue(2);
    const VSQLDatum name = VSQLChar::VSQLCharFromValue(u"it's");
    s->ExecuteWithValues(insert, Values{&one, &name});
    s->ExecuteWithValues(insert, Values{&two, &name});
    try {
        s->ExecuteWithValues(insert, Values{&one, &name});
        FAIL() << "duplicate key accepted";
    } catch (const VDSSoftException& e) {
        EXPECT_EQ(e.GetCode(), DS_INTEGRITY);
        EXPECT_NE(
            Text(e.GetMessage())
                .find(u"\n - Statement follows:\n INSERT INTO K (ID, NAME) VALUES (1, 'it''s')"),
            std::u16string::npos)
            << Vantrel::WideToUtf8(e.GetMessage()).GetText();
    }
    s->CommitAndRelease();
    EXPECT_EQ(QueryInt(u"SELECT COUNT(*) FROM K"), 2);
}

// One text run with values of other types each time (a number, its text, a number with a
// fraction, null) answers by each value as its literal would: a prepared text is kept per
// types of its values.
TEST_P(LiveSource, ATextRunWithValuesOfOtherTypesReadsEachAsItsLiteral) {
    Connect(1);
    Run(u"CREATE TABLE N (ID INTEGER PRIMARY KEY, AMOUNT NUMERIC(18,8), NAME VARCHAR(20))");
    Run(u"INSERT INTO N (ID, AMOUNT, NAME) VALUES (1, 0.1, '7')");
    Run(u"INSERT INTO N (ID, AMOUNT, NAME) VALUES (2, 2.5, NULL)");
    VDataSource::StmtPtr s = source.CreateStatement();
    const String select(u"SELECT COUNT(*) FROM N WHERE AMOUNT = ?");
    const struct {
        VSQLDatum value;
        int count;
    } cases[] = {
        {VSQLNumeric::VSQLNumericFromValue(sql_numeric(0.1)), 1},
        {VSQLNumeric::VSQLNumericFromValue(sql_numeric(2.5)), 1},
        {VSQLInt::VSQLIntFromValue(2), 0},
        {VSQLDatum::VSQLDatumOfType(TYPE_NUMERIC | SQL_NULLABLE), 0},
        {VSQLNumeric::VSQLNumericFromValue(sql_numeric(0.1)), 1},
    };
    for (const auto& c : cases) {
        s->ExecuteWithValues(select, Values{&c.value});
        ASSERT_EQ(s->Fetch(), 1);
        int32_t count = -1;
        int64_t length = 0;
        s->GetData(1, TYPE_INT, &count, sizeof(count), &length);
        EXPECT_EQ(count, c.count) << Vantrel::WideToUtf8(c.value.Format()).GetText();
        s->CloseResults();
    }
    s->CommitAndRelease();
}

INSTANTIATE_TEST_SUITE_P(Products, LiveSource,
                         ::testing::Values(Product::SQLite, Product::PostgreSQL),
                         [](const auto& info) {
                             return std::string(info.param == Product::SQLite ? "SQLite"
                                                                              : "PostgreSQL");
                         });

} // namespace

namespace {

// SQLite locks the whole file for a writer: a second writer waits for the driver's busy
// time-out, and one still locked out then is treated as a deadlock (rolled back and replayed).
struct SQLiteBusy : ::testing::Test {
    TestDatabase database{Product::SQLite};
    VODBCDataSource source;
};

TEST_F(SQLiteBusy, SecondWriterWaitsForTheFirstToCommit) {
    source.Connect(database.ConnectionString(u";Timeout=5000").GetText(), 2);
    VDataSource::StmtPtr create = source.CreateStatement();
    create->Execute(String(u"CREATE TABLE B (ID INTEGER)"));
    create->CommitAndRelease();

    VDataSource::StmtPtr first = source.CreateStatement();
    first->Execute(String(u"INSERT INTO B (ID) VALUES (1)"));
    std::thread committer([&] {
        Vantrel::SleepMilliseconds(300);
        first->CommitAndRelease();
    });
    VDataSource::StmtPtr second = source.CreateStatement();
    second->Execute(String(u"INSERT INTO B (ID) VALUES (2)"));
    second->CommitAndRelease();
    committer.join();

    second->Execute(String(u"SELECT COUNT(*) FROM B"));
    ASSERT_EQ(second->Fetch(), 1);
    int32_t count = 0;
    int64_t length = 0;
    second->GetData(1, TYPE_INT, &count, sizeof(count), &length);
    EXPECT_EQ(count, 2);
    second->CommitAndRelease();
}

TEST_F(SQLiteBusy, WriterLockedOutPastTheTimeOutFailsWithSoft101) {
    source.Connect(database.ConnectionString(u";Timeout=100").GetText(), 2);
    VDataSource::StmtPtr create = source.CreateStatement();
    create->Execute(String(u"CREATE TABLE B (ID INTEGER)"));
    create->CommitAndRelease();

    VDataSource::StmtPtr first = source.CreateStatement();
    first->Execute(String(u"INSERT INTO B (ID) VALUES (1)"));
    VDataSource::StmtPtr second = source.CreateStatement();
    try {
        second->Execute(String(u"INSERT INTO B (ID) VALUES (2)"));
        FAIL() << "wrote past another writer's lock";
    } catch (const VDSSoftException& e) {
        EXPECT_EQ(e.GetCode(), DS_DEADLOCK);
    }
    second->Rollback();
    second->CommitAndRelease();
    first->CommitAndRelease();
}

// A commit locked out by a reader past the time-out is replayed from the statement log: every
// statement of the transaction runs again, texts beyond ASCII as they first ran.
TEST_F(SQLiteBusy, CommitLockedOutByAReaderIsReplayedWhole) {
    source.Connect(database.ConnectionString(u";Timeout=100").GetText(), 2);
    VDataSource::StmtPtr create = source.CreateStatement();
    create->Execute(String(u"CREATE TABLE B (ID INTEGER, NAME VARCHAR(40))"));
    create->Execute(String(u"INSERT INTO B (ID, NAME) VALUES (0, 'zero')"));
    create->CommitAndRelease();

    VDataSource::StmtPtr reader = source.CreateStatement();
    reader->Execute(String(u"SELECT ID FROM B"));
    ASSERT_EQ(reader->Fetch(), 1);
    VDataSource::StmtPtr writer = source.CreateStatement();
    String name;
    for (int i = 1; i <= 300; ++i) {
        name.Printf(u"INSERT INTO B (ID, NAME) VALUES (%d, 'Zo\u00eb %d \u20ac')", i, i);
        writer->Execute(name);
    }
    std::thread releaser([&] {
        Vantrel::SleepMilliseconds(300);
        reader->CommitAndRelease();
    });
    try {
        writer->Commit();
    } catch (const VDSException& e) {
        ADD_FAILURE() << e.GetCode() << " " << Vantrel::WideToUtf8(e.GetMessage()).GetText();
    }
    releaser.join();
    writer->CommitAndRelease();

    VDataSource::StmtPtr check = source.CreateStatement();
    check->Execute(String(u"SELECT COUNT(*) FROM B WHERE NAME = 'Zo\u00eb ' || ID || ' \u20ac'"));
    ASSERT_EQ(check->Fetch(), 1);
    int32_t count = 0;
    int64_t length = 0;
    check->GetData(1, TYPE_INT, &count, sizeof(count), &length);
    EXPECT_EQ(count, 300);
    check->CommitAndRelease();
}

// The same with the writes' values bound: the replay runs their texts with the values written
// in, a marker inside a quoted text left as it is.
TEST_F(SQLiteBusy, CommitOfBoundWritesLockedOutByAReaderIsReplayedWhole) {
    source.Connect(database.ConnectionString(u";Timeout=100").GetText(), 2);
    VDataSource::StmtPtr create = source.CreateStatement();
    create->Execute(String(u"CREATE TABLE B (ID INTEGER, NAME VARCHAR(40))"));
    create->Execute(String(u"INSERT INTO B (ID, NAME) VALUES (0, 'zero')"));
    create->CommitAndRelease();

    VDataSource::StmtPtr reader = source.CreateStatement();
    reader->Execute(String(u"SELECT ID FROM B"));
    ASSERT_EQ(reader->Fetch(), 1);
    VDataSource::StmtPtr writer = source.CreateStatement();
    const String insert(u"INSERT INTO B (ID, NAME) VALUES (?, 'why? ' || ?)");
    for (int i = 1; i <= 300; ++i) {
        const VSQLDatum id = VSQLInt::VSQLIntFromValue(i);
        const VSQLDatum name = VSQLChar::VSQLCharFromValue(u"Zo\u00eb's");
        writer->ExecuteWithValues(insert, Values{&id, &name});
        writer->CloseResults();
    }
    std::thread releaser([&] {
        Vantrel::SleepMilliseconds(300);
        reader->CommitAndRelease();
    });
    try {
        writer->Commit();
    } catch (const VDSException& e) {
        ADD_FAILURE() << e.GetCode() << " " << Vantrel::WideToUtf8(e.GetMessage()).GetText();
    }
    releaser.join();
    writer->CommitAndRelease();

    VDataSource::StmtPtr check = source.CreateStatement();
    check->Execute(String(u"SELECT COUNT(*) FROM B WHERE NAME = 'why? Zo\u00eb''s'"));
    ASSERT_EQ(check->Fetch(), 1);
    int32_t count = 0;
    int64_t length = 0;
    check->GetData(1, TYPE_INT, &count, sizeof(count), &length);
    EXPECT_EQ(count, 300);
    check->CommitAndRelease();
}

} // namespace

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

} // namespace

// The SQLite driver would make a missing database file as the umask allows, and its journals
// take the file's permissions: the source makes a new file its owner's alone first, whichever
// way the connection names it. An existing file keeps its permissions, and a file the
// connection asks the driver not to create is not made.
TEST(SQLiteFile, ANewDatabaseFileAndItsJournalsAreItsOwnersAlone) {
    TempFolder folder;
    const mode_t old = ::umask(022);
    struct Case {
        const char* file;
        std::u16string connection; // after "DRIVER=...;": the rest names the file
    };
    const std::u16string path = Vantrel::Utf8ToWide(folder.Path().c_str()).GetText();
    const Case cases[] = {
        {"plain.db", u"DRIVER=SQLite3;Database=" + path + u"plain.db"},
        {"braced.db", u"DRIVER={SQLite3};database=" + path + u"braced.db;Timeout=1000"},
        {"later.db", u"Timeout=1000;Database=" + path + u"later.db;DRIVER=SQLite3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        VODBCDataSource source;
        source.Connect(c.connection.c_str(), 2);
        VDataSource::StmtPtr s = source.CreateStatement();
        s->Execute(String(u"CREATE TABLE T (ID INTEGER)"));
        s->Execute(String(u"INSERT INTO T (ID) VALUES (1)"));
        s->CommitAndRelease();
        // The write-ahead log and its index are there while the source is connected.
        for (const char* suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(ModeOf(folder.PathOf(c.file) + suffix), 0600u) << suffix;
        s.Release();
        source.Disconnect();
    }
    // As the server's ini names its database: driver, server and file apart.
    {
        VODBCDataSource source;
        source.ConnectDriver(u"SQLite3", u"localhost", (path + u"ini.db").c_str(), u"", u"", 1);
        EXPECT_EQ(ModeOf(folder.PathOf("ini.db")), 0600u);
        source.Disconnect();
    }
    // An existing file is the owner's to set.
    folder.Write("kept.db", "");
    ::chmod(folder.PathOf("kept.db").c_str(), 0640);
    {
        VODBCDataSource source;
        source.Connect((u"DRIVER=SQLite3;Database=" + path + u"kept.db").c_str(), 1);
        EXPECT_EQ(ModeOf(folder.PathOf("kept.db")), 0640u);
        source.Disconnect();
    }
    {
        VODBCDataSource source;
        EXPECT_ANY_THROW(
            source.Connect((u"DRIVER=SQLite3;Database=" + path + u"none.db;NoCreat=1").c_str(), 1));
        EXPECT_FALSE(folder.Exists("none.db"));
    }
    ::umask(old);
}

namespace {

// Runs the sqlite3 program on the file: the file made and set as another program would.
void Sqlite3(const std::string& file, const std::string& sql) {
    const std::string command = "sqlite3 '" + file + "' \"" + sql + "\" >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

int CountRows(VDataSource& source, const char16_t* text) {
    VDataSource::StmtPtr s = source.CreateStatement();
    s->Execute(String(text));
    EXPECT_EQ(s->Fetch(), 1);
    int32_t count = 0;
    int64_t length = 0;
    s->GetData(1, TYPE_INT, &count, sizeof(count), &length);
    s->CommitAndRelease();
    return count;
}

// A write through a read-only source fails and changes nothing.
void ExpectWriteRefused(VDataSource& source) {
    VDataSource::StmtPtr s = source.CreateStatement();
    EXPECT_THROW(s->Execute(String(u"INSERT INTO T (ID) VALUES (9)")), VDSException);
    s->Rollback();
    s->CommitAndRelease();
}

} // namespace

// A file opened only to read (a backup, mode 0444, in a folder that cannot be written where
// the tests do not run as root) is read in either journal mode and left byte for byte as it
// was, with no journal, log or index file made beside it; a name with characters a URI gives
// a meaning of their own names that file.
TEST(SQLiteFile, AFileOpenedOnlyToReadIsLeftAsItWas) {
    TempFolder folder;
    struct Case {
        const char* file;
        const char* mode;
    };
    const Case cases[] = {
        {"rollback.db", "delete"}, {"wal.db", "wal"}, {"old copy #2 100%.db", "wal"}};
    std::vector<std::string> before;
    for (const Case& c : cases) {
        Sqlite3(folder.PathOf(c.file), std::string("CREATE TABLE T (ID INTEGER); INSERT INTO T "
                                                   "VALUES (1), (2), (3); PRAGMA journal_mode=") +
                                           c.mode + ";");
        ::chmod(folder.PathOf(c.file).c_str(), 0444);
        before.push_back(folder.Read(c.file));
    }
    ::chmod(folder.Path().c_str(), 0555);
    struct Writable {
        const std::string& path;
        ~Writable() { ::chmod(path.c_str(), 0755); }
    } writable{folder.Path()};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.file);
        {
            VODBCDataSource source;
            source.SetReadOnly(true);
            source.Connect((u"DRIVER=SQLite3;Database=" +
                            Text(Vantrel::Utf8ToWide(folder.PathOf(c.file).c_str())))
                               .c_str(),
                           2);
            EXPECT_EQ(CountRows(source, u"SELECT COUNT(*) FROM T"), 3);
            ExpectWriteRefused(source);
            // Not even while it is open: a folder that cannot be written has no room for them.
            for (const char* suffix : {"-wal", "-shm", "-journal"})
                EXPECT_FALSE(folder.Exists(std::string(c.file) + suffix)) << suffix << " made";
            source.Disconnect();
        }
        EXPECT_TRUE(folder.Read(c.file) == before[i]) << "the file changed";
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(folder.Exists(std::string(c.file) + suffix)) << suffix;
    }
}

// Rows a writer has committed to the write-ahead log, and not yet into the file, are read.
TEST(SQLiteFile, AFileOpenedOnlyToReadShowsWhatAWriterCommittedToItsLog) {
    TempFolder folder;
    Sqlite3(folder.PathOf("live.db"),
            "CREATE TABLE T (ID INTEGER); INSERT INTO T VALUES (1); PRAGMA journal_mode=wal;");
    const std::u16string connection =
        u"DRIVER=SQLite3;Database=" + Text(folder.WidePathOf("live.db"));
    VODBCDataSource writer;
    writer.Connect(connection.c_str(), 1);
    VDataSource::StmtPtr insert = writer.CreateStatement();
    insert->Execute(String(u"INSERT INTO T (ID) VALUES (2)"));
    insert->CommitAndRelease();
    insert.Release();
    ASSERT_TRUE(folder.Exists("live.db-wal"));

    VODBCDataSource reader;
    reader.SetReadOnly(true);
    reader.Connect(connection.c_str(), 1);
    EXPECT_EQ(CountRows(reader, u"SELECT COUNT(*) FROM T"), 2);
    ExpectWriteRefused(reader);
    reader.Disconnect();
    writer.Disconnect();
}
