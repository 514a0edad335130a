// Lost connections and deadlocks, live on PostgreSQL.
#include "base/VThread.h"
#include "data/VSQLDatum.h"
#include "data/sources/DbTestDatabases.h"
#include "data/sources/StatementValues.h"
#include "data/sources/VDSException.h"
#include "data/sources/VODBCDataSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace Vantrel::Database;
using Vantrel::String;

namespace {

struct Postgres : ::testing::Test {
    void SetUp() override {
        if (!PostgresAvailable())
            GTEST_SKIP() << "ZQ_PG_PORT is not set";
        database = std::make_unique<TestDatabase>(Product::PostgreSQL);
    }
    void Connect(int poolSize) { source.Connect(database->ConnectionString().GetText(), poolSize); }
    void Run(const char16_t* text) {
        VDataSource::StmtPtr s = source.CreateStatement();
        s->Execute(String(text));
        s->CommitAndRelease();
    }
    int ReadInt(VDataSource::Stmt& s) {
        EXPECT_EQ(s.Fetch(), 1);
        int32_t value = 0;
        int64_t length = 0;
        s.GetData(1, TYPE_INT, &value, sizeof(value), &length);
        s.CloseResults();
        return value;
    }
    int QueryInt(const char16_t* text) {
        VDataSource::StmtPtr s = source.CreateStatement();
        s->Execute(String(text));
        int value = ReadInt(*s);
        s->CommitAndRelease();
        return value;
    }
    std::unique_ptr<TestDatabase> database;
    VODBCDataSource source;
};

TEST_F(Postgres, LostConnectionRaises158AndEveryEntryRecovers) {
    Connect(3);
    VDataSource::StmtPtr held[3];
    std::set<int> before;
    for (auto& s : held) {
        s = source.CreateStatement();
        s->Execute(String(u"SELECT pg_backend_pid()"));
        before.insert(ReadInt(*s));
    }
    for (auto& s : held)
        s->CommitAndRelease();
    ASSERT_EQ(before.size(), 3u);
    {
        AdminConnection admin = TestDatabase::Admin();
        for (int pid : before)
            admin.Exec(u"SELECT pg_terminate_backend(" + TestDatabase::Wide(std::to_string(pid)) +
                       u")");
    }
    Vantrel::SleepMilliseconds(100);
    {
        VDataSource::StmtPtr s = source.CreateStatement();
        try {
            s->Execute(String(u"SELECT 1"));
            FAIL() << "a killed backend answered";
        } catch (const VDSHardException& e) {
            EXPECT_EQ(e.GetCode(), DS_CONNECTION_LOST);
        }
        try {
            s->CommitAndRelease();
        } catch (const VDSException&) {
        }
    }
    // Each entry is tested when next lent out and rebuilt: three new backends.
    std::set<int> after;
    for (auto& s : held) {
        s->Execute(String(u"SELECT pg_backend_pid()"));
        after.insert(ReadInt(*s));
    }
    for (auto& s : held)
        s->CommitAndRelease();
    EXPECT_EQ(after.size(), 3u);
    for (int pid : after)
        EXPECT_EQ(before.count(pid), 0u);
    EXPECT_EQ(QueryInt(u"SELECT 5"), 5);
}

// Two transactions that update two rows in opposite orders: the server picks one as the
// victim, which runs its whole transaction again from the log. Writes with bound values are
// replayed with their values written in (a marker inside a quoted text left as it is).
TEST_F(Postgres, InducedDeadlockIsReplayedAndBothTransactionsComplete) {
    Connect(2);
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound values" : "texts");
        Run(u"DROP TABLE IF EXISTS D");
        Run(u"CREATE TABLE D (ID INTEGER PRIMARY KEY, N INTEGER, NOTE VARCHAR(40))");
        Run(u"INSERT INTO D VALUES (1, 0, ''), (2, 0, '')");
        auto update = [bound](VDataSource::Stmt& s, int add, int id) {
            if (!bound) {
                String text;
                text.Printf(u"UPDATE D SET N = N + %d, NOTE = NOTE || 'it''s ?' WHERE ID = %d", add,
                            id);
                s.Execute(text);
                return;
            }
            const VSQLDatum amount = VSQLInt::VSQLIntFromValue(add);
            const VSQLDatum note = VSQLChar::VSQLCharFromValue(u"it's ?");
            const VSQLDatum key = VSQLInt::VSQLIntFromValue(id);
            s.ExecuteWithValues(String(u"UPDATE D SET N = N + ?, NOTE = NOTE || ? WHERE ID = ?"),
                                Values{&amount, &note, &key});
        };
        VDataSource::StmtPtr first = source.CreateStatement();
        VDataSource::StmtPtr second = source.CreateStatement();
        update(*first, 1, 1);
        update(*second, 10, 2);
        std::atomic<int> firstFailed{-1};
        std::thread t([&] {
            try {
                update(*first, 1, 2); // waits for second
                first->CommitAndRelease();
                firstFailed = 0;
            } catch (const VDSException&) {
                firstFailed = 1;
            }
        });
        Vantrel::SleepMilliseconds(300);
        int secondFailed = 0;
        try {
            update(*second, 10, 1); // closes the cycle
            second->CommitAndRelease();
        } catch (const VDSException&) {
            secondFailed = 1;
        }
        t.join();
        EXPECT_EQ(firstFailed.load(), 0);
        EXPECT_EQ(secondFailed, 0);
        // The victim ran its whole transaction again: every update is there exactly once.
        EXPECT_EQ(QueryInt(u"SELECT N FROM D WHERE ID = 1"), 11);
        EXPECT_EQ(QueryInt(u"SELECT N FROM D WHERE ID = 2"), 11);
        EXPECT_EQ(QueryInt(u"SELECT COUNT(*) FROM D WHERE NOTE = 'it''s ?it''s ?'"), 2);
    }
}

// A table whose updates always fail as a deadlock, counting the attempts in a sequence (which
// a rollback does not undo).
void MakeDeadlockingTable(Postgres& test) {
    test.Run(u"CREATE SEQUENCE ATTEMPTS");
    test.Run(u"CREATE TABLE V (ID INTEGER PRIMARY KEY, N INTEGER)");
    test.Run(u"INSERT INTO V VALUES (1, 0)");
    test.Run(u"CREATE TABLE W (ID INTEGER PRIMARY KEY)");
    test.Run(u"CREATE FUNCTION FAIL_DEADLOCK() RETURNS TRIGGER AS $$ BEGIN "
             u"PERFORM nextval('attempts'); "
             u"RAISE EXCEPTION 'deadlock detected' USING ERRCODE = '40P01'; END $$ "
             u"LANGUAGE plpgsql");
    test.Run(u"CREATE TRIGGER V_DEADLOCK BEFORE UPDATE ON V FOR EACH ROW EXECUTE FUNCTION "
             u"FAIL_DEADLOCK()");
}

// Runs the update that always deadlocks after what the statement did: the deadlock reaches
// the caller at once, tried once and not replayed.
void ExpectDeadlockNotReplayed(Postgres& test, VDataSource::Stmt& s) {
    try {
        s.Execute(String(u"UPDATE V SET N = 1 WHERE ID = 1"));
        ADD_FAILURE() << "the deadlock went unnoticed";
    } catch (const VDSSoftException& e) {
        EXPECT_EQ(e.GetCode(), DS_DEADLOCK);
    }
    s.Rollback();
    s.CommitAndRelease();
    EXPECT_EQ(test.QueryInt(u"SELECT CAST(last_value AS INTEGER) FROM ATTEMPTS"), 1);
}

TEST_F(Postgres, ThreeDeadlocksInARowFailWithSoft101) {
    Connect(1);
    MakeDeadlockingTable(*this);
    VDataSource::StmtPtr s = source.CreateStatement();
    s->Execute(String(u"INSERT INTO W VALUES (1)"));
    try {
        s->Execute(String(u"UPDATE V SET N = 1 WHERE ID = 1"));
        FAIL() << "the deadlock went unnoticed";
    } catch (const VDSSoftException& e) {
        EXPECT_EQ(e.GetCode(), DS_DEADLOCK);
        std::u16string message(e.GetMessage().GetText());
        EXPECT_EQ(message.rfind(u"A database deadlock has occured, please retry your "
                                u"transaction\n - Statement follows:\n UPDATE V",
                                0),
                  0u);
    }
    s->Rollback();
    s->CommitAndRelease();
    // The first try and three replays.
    EXPECT_EQ(QueryInt(u"SELECT CAST(last_value AS INTEGER) FROM ATTEMPTS"), 4);
    EXPECT_EQ(QueryInt(u"SELECT COUNT(*) FROM W"), 0);
}

TEST_F(Postgres, ReplayRefusesWritesAfterReads) {
    Connect(1);
    MakeDeadlockingTable(*this);
    VDataSource::StmtPtr s = source.CreateStatement();
    // The update's values could come from this read; running it again after a rollback
    // could write stale values, so the deadlock goes to the owner at once.
    s->Execute(String(u"SELECT N FROM V WHERE ID = 1"));
    s->CloseResults();
    ExpectDeadlockNotReplayed(*this, *s);
}

TEST_F(Postgres, ReplayRefusesWritesAfterACountWasRead) {
    Connect(1);
    MakeDeadlockingTable(*this);
    VDataSource::StmtPtr s = source.CreateStatement();
    // The caller acted on how many rows the insert touched; a replay could touch another
    // number, so the deadlock goes to the owner at once.
    s->Execute(String(u"INSERT INTO W VALUES (1)"));
    EXPECT_EQ(s->GetRowCount(), 1);
    ExpectDeadlockNotReplayed(*this, *s);
    EXPECT_EQ(QueryInt(u"SELECT COUNT(*) FROM W"), 0);
}

// A pool that cannot open all its connections leaves none of them open.
TEST_F(Postgres, PoolThatFailsWhileBuiltClosesItsConnections) {
    const std::string role = "zq_limited_" + std::to_string(getpid());
    AdminConnection admin = TestDatabase::Admin();
    admin.Exec(u"CREATE ROLE " + TestDatabase::Wide(role) + u" LOGIN CONNECTION LIMIT 2");
    std::u16string text(database->ConnectionString().GetText());
    const std::u16string user = u"Username=" + TestDatabase::Wide(EnvOr("ZQ_PG_USER", "postgres"));
    text.replace(text.find(user), user.size(), u"Username=" + TestDatabase::Wide(role));
    VODBCDataSource limited;
    EXPECT_THROW(limited.Connect(text.c_str(), 4), VDSException);
    EXPECT_EQ(limited.IsConnected(), 0);
    const std::u16string count = u"SELECT COUNT(*) FROM pg_stat_activity WHERE usename = '" +
                                 TestDatabase::Wide(role) + u"'";
    for (int wait = 0; wait < 100 && admin.Exec(count) != 0; ++wait)
        Vantrel::SleepMilliseconds(20); // a closed backend leaves the list a moment later
    EXPECT_EQ(admin.Exec(count), 0);
    admin.Exec(u"DROP ROLE " + TestDatabase::Wide(role));
}

TEST_F(Postgres, ConnectFailureKeepsThePasswordOut) {
    VODBCDataSource other;
    // A port nobody listens on.
    String text(u"DRIVER={PostgreSQL Unicode};Servername=127.0.0.1;Port=1;Database=x;"
                u"Username=u;PWD=secret-word");
    try {
        other.Connect(text.GetText(), 1);
        FAIL();
    } catch (const VDSException& e) {
        unsigned int at;
        EXPECT_FALSE(e.GetMessage().Find(u"secret-word", at));
        EXPECT_FALSE(e.GetDetails().Find(u"secret-word", at));
    }
    EXPECT_EQ(other.IsConnected(), 0);
}

} // namespace
