// A move killed part way (SIGKILL of the command-line front end) leaves a destination that the
// server refuses to open, and running the same move again clears it and completes it; a move
// from a company a server runs on is refused. On both products.
#include "app/E2eDbSupport.h"
#include "data/sources/DbTestDatabases.h"
#include "migrator/MigratorDbSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

using namespace e2e;

namespace {

// Awaited in the server's log after a killed move, and required to be absent once the rerun has
// completed.
const char kRefusal[] = "destination of an unfinished migration";
// Also the bound for two checks: a copy cut short must hold fewer rows than this, and a key
// generated after the copy must be higher.
constexpr int kEntries = 200000;

std::string Narrow(const Vantrel::String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

// Cuts out what stands between "Database=" (9 characters) and the next semicolon. In
// "DRIVER=SQLite3;Database=/tmp/a.db" the key is found at 15, so the value starts at 24; with no
// semicolon after it, the value runs to the end. The key has to be present. For SQLite the result
// is used as a file path, for PostgreSQL as the dbname.
std::string DatabaseName(const TestDatabase& database) {
    const std::string connection = Narrow(database.ConnectionString());
    const size_t at = connection.find("Database=") + 9;
    return connection.substr(at, connection.find(';', at) - at);
}

// The moment of the kill: the front end has printed the text.
struct KillPoint {
    // Becomes part of the output file's name as well as the trace, so it must be unique and valid
    // in a file name.
    const char* name;
    const char* text;
    // True where the entries' table already exists in the destination at the kill, so its rows can
    // be counted.
    bool duringCopy;
};

const KillPoint kPoints[] = {
    {"WhileCreating", "Creating Destination Database", false},
    {"WhileCopyingEntries", "migrating TimesheetEntry...", true},
};

class E2eDbInterruptedMove : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        home = OpenTemporaryFolder("zq-interrupted");
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing. TearDown also runs after a
        // skipped SetUp, when home is still an empty path.
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    // Whether the destination carries the mark, read from the product's own table list.
    bool Marked(const TestDatabase& database) const {
        // PostgreSQL folds unquoted names to lower case, while SQLite keeps them as written and
        // compares them with regard to case, hence the two spellings.
        const char16_t* probe =
            GetParam() == Product::SQLite
                ? u"SELECT COUNT(*) FROM sqlite_master WHERE name = 'MigrationUnfinished'"
                : u"SELECT COUNT(*) FROM pg_tables WHERE tablename = 'migrationunfinished'";
        return database.Direct().Exec(probe) == 1;
    }

    // Starts the move; the program's output goes to the file.
    std::unique_ptr<BackgroundProgram>
    StartMove(const TestDatabase& source, const TestDatabase& destination, const fs::path& output) {
        // Returns while the move is still running, so the caller can either kill it or wait for
        // its exit status.
        return std::make_unique<BackgroundProgram>(
            std::vector<std::string>{ZQMIGRATE_PATH, Narrow(source.ConnectionString()),
                                     Narrow(destination.ConnectionString())},
            std::vector<std::pair<std::string, std::string>>{}, output);
    }

    // Starts the server on the destination and waits for its log to hold the text; the log.
    std::string ServeUntil(const TestDatabase& destination, const std::string& text) {
        const int port = FreeLoopbackPort();
        std::vector<std::pair<std::string, std::string>> environment{
            {"ZQ_PROGRAM", ZQSERVER_PATH},
            {"ZQ_SCRIPTS", ZQ_CATALOGUE_OUT},
            {"ZQ_HOME", home.string()},
            {"ZQ_PORT", std::to_string(port)},
            {"ZQ_ADDRESS", "127.0.0.1"}};
        if (GetParam() == Product::SQLite) {
            // The run script's company file is the destination itself.
            std::error_code ignored;
            // Each call for SQLite makes this link anew, and create_symlink fails on an existing
            // name. Removing the link leaves the database it points to alone.
            fs::remove(home / "company.db", ignored);
            fs::create_symlink(DatabaseName(destination), home / "company.db");
            environment.emplace_back("ZQ_DB", "sqlite");
        } else {
            environment.emplace_back("ZQ_DB", "postgresql");
            environment.emplace_back("ZQ_PG", "host=" + EnvOr("ZQ_PG_HOST", "127.0.0.1") +
                                                  " port=" + EnvOr("ZQ_PG_PORT", "5432") +
                                                  " dbname=" + DatabaseName(destination) +
                                                  " user=" + EnvOr("ZQ_PG_USER", "postgres") +
                                                  " password=unused");
        }
        std::error_code ignored;
        // The log of an earlier run would satisfy the wait below at once, and an old refusal in it
        // would fail the check that the completed destination opens.
        fs::remove(home / "log" / "zqserver.log", ignored);
        BackgroundProgram server({"/bin/bash", ZQ_SOURCE_DIR "/tools/serve.sh"}, environment,
                                 home / "server.txt");
        const fs::path log = home / "log" / "zqserver.log";
        // The company list opens the company at its first request.
        if (GetParam() == Product::SQLite &&
            WaitForText(log, "listening on address", 120s, &server) && WaitForPort(port))
            WarmUp(port, "/zq.exe");
        // The result is dropped on purpose of the return value: after a timeout the callers still
        // get the log, search it themselves and print it on failure.
        WaitForText(log, text, 60s, &server);
        server.Stop();
        return ReadFile(log) + ReadFile(home / "server.txt");
    }

    // Holds the server's log folder, the programs' outputs and, for SQLite, the company.db link.
    fs::path home;
};

TEST_P(E2eDbInterruptedMove, TheServerRefusesTheRemainsAndARerunCompletesThem) {
    TestDatabase source(Product::SQLite, NewCompany(Product::SQLite));
    // Row i is derived from its number: 1234 gets timesheet 235, the date 534 days after
    // 2025-01-01 (2026-06-19) and row position 4. The doubled quote puts an apostrophe into each
    // comment, so the copy has to carry quotes through.
    source.Direct().Exec(
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        TestDatabase::Wide(std::to_string(kEntries)) +
        u") INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration, Comments, "
        u"RowPosition, IsReportable) SELECT i % 500 + 1, date('2025-01-01', '+' || (i % 700) || "
        u"' days'), 7.5, 'Entry ' || i || ' for the client''s site', i % 10, 1 FROM n");
    // A cheap fingerprint that both products can compute: the count shows lost or doubled rows,
    // the sum of keys shows changed ones, and the sum of lengths shows cut comments.
    const char16_t kSummary[] = u"SELECT COUNT(*), SUM(Id), SUM(LENGTH(Comments)) FROM "
                                u"TimesheetEntry";
    const std::vector<std::string> expected = source.Direct().Rows(kSummary);

    for (const KillPoint& point : kPoints) {
        SCOPED_TRACE(point.name);
        TestDatabase destination(GetParam());
        const fs::path output = home / (std::string(point.name) + ".txt");
        {
            auto move = StartMove(source, destination, output);
            // Looked at often: the kill lands while the step still runs.
            const auto end = std::chrono::steady_clock::now() + 120s;
            // Ends when the text appears, when the move exits by itself (Wait gives -1 while it
            // runs) or after 120 seconds.
            while (ReadFile(output).find(point.text) == std::string::npos &&
                   move->Wait(0ms) == -1 && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(2ms);
            move->Signal(SIGKILL);
            // 128 + 9 = 137 is the status of a process ended by SIGKILL. A move that finished
            // before the signal has another status and stops the test here, since nothing was
            // interrupted.
            ASSERT_EQ(move->Wait(20s), 128 + SIGKILL) << ReadFile(output);
        }
        // Required at the earlier point too: the mark has to be in place during the creating step,
        // not just once rows are being copied.
        ASSERT_TRUE(Marked(destination)) << ReadFile(output);
        if (point.duringCopy) {
            // Zero rows pass as well; what matters is that the copy had not finished.
            EXPECT_LT(destination.Direct().Exec(u"SELECT COUNT(*) FROM TimesheetEntry"), kEntries);
        }

        const std::string refused = ServeUntil(destination, kRefusal);
        EXPECT_NE(refused.find(kRefusal), std::string::npos) << refused;
        // Refusing must not clear the mark, or the next start would no longer see that the
        // destination is unfinished.
        EXPECT_TRUE(Marked(destination));

        // The same two arguments as the killed run, with nothing to announce a rerun.
        auto rerun = StartMove(source, destination, home / "rerun.txt");
        ASSERT_EQ(rerun->Wait(180s), 0) << ReadFile(home / "rerun.txt");
        EXPECT_NE(ReadFile(home / "rerun.txt").find("Update Complete"), std::string::npos);
        EXPECT_FALSE(Marked(destination));
        // Rows left by the killed run must not be added to: 50000 kept and 200000 copied again
        // would count 250000. The comparison comes before the inserts below, as the second one
        // adds a row.
        EXPECT_EQ(destination.Direct().Rows(kSummary), expected);
        EXPECT_EQ(destination.Direct().Exec(u"SELECT COUNT(*) FROM UserInfo"),
                  source.Direct().Exec(u"SELECT COUNT(*) FROM UserInfo"));
        // The entries' key holds again: a second row with a copied key is refused.
        EXPECT_FALSE(destination.Direct().TryExec(
            u"INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration, RowPosition, "
            u"IsReportable) VALUES (1, 1, '2025-01-01', 1, 0, 1)"));
        // And the identity carries on past the copied keys.
        EXPECT_TRUE(destination.Direct().TryExec(
            u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration, RowPosition, "
            u"IsReportable) VALUES (1, '2025-01-01', 1, 0, 1)"));
        // Reads the key given to the row just inserted without an Id, so it depends on that insert
        // having succeeded.
        EXPECT_GT(destination.Direct().Exec(u"SELECT MAX(Id) FROM TimesheetEntry"), kEntries);

        const std::string opened = ServeUntil(destination, "listening on address");
        // For SQLite the company was already requested inside ServeUntil, so a refusal would be in
        // the returned log even though only the listening text is awaited.
        EXPECT_EQ(opened.find(kRefusal), std::string::npos) << opened;
    }
}

TEST_P(E2eDbInterruptedMove, AMoveFromACompanyThatAServerRunsOnIsRefused) {
    TestDatabase source(Product::SQLite, NewCompany(Product::SQLite));
    const int port = FreeLoopbackPort();
    // The server and the move thus work on the same SQLite file. The source is SQLite for both
    // parameters; only the destination's product varies.
    fs::create_symlink(DatabaseName(source), home / "company.db");
    auto server = std::make_unique<BackgroundProgram>(
        std::vector<std::string>{"/bin/bash", ZQ_SOURCE_DIR "/tools/serve.sh"},
        std::vector<std::pair<std::string, std::string>>{{"ZQ_PROGRAM", ZQSERVER_PATH},
                                                         {"ZQ_SCRIPTS", ZQ_CATALOGUE_OUT},
                                                         {"ZQ_HOME", home.string()},
                                                         {"ZQ_PORT", std::to_string(port)},
                                                         {"ZQ_ADDRESS", "127.0.0.1"},
                                                         {"ZQ_DB", "sqlite"}},
        home / "server.txt");
    ASSERT_TRUE(
        WaitForText(home / "log" / "zqserver.log", "listening on address", 120s, server.get()) &&
        WaitForPort(port))
        << ReadFile(home / "server.txt");
    // The company opens at its first request and writes its status row.
    WarmUp(port, "/zq.exe");
    // The move must not start before this row exists, otherwise a missing refusal could merely
    // mean that the server had not registered yet.
    ASSERT_GT(source.Direct().Exec(u"SELECT COUNT(*) FROM ServerStatus"), 0);

    TestDatabase destination(GetParam());
    {
        auto move = StartMove(source, destination, home / "refused.txt");
        EXPECT_NE(move->Wait(120s), 0);
    }
    const std::string refused = ReadFile(home / "refused.txt");
    EXPECT_NE(refused.find("A server is running on the source database"), std::string::npos)
        << refused;
    // The refusal has to come before anything is created, the mark included. The PostgreSQL count
    // is limited to the public schema because pg_tables lists the system catalogues too.
    EXPECT_EQ(destination.Direct().Exec(GetParam() == Product::SQLite
                                            ? u"SELECT COUNT(*) FROM sqlite_master"
                                            : u"SELECT COUNT(*) FROM pg_tables WHERE schemaname = "
                                              u"'public'"),
              0);

    // A server that stopped took its row with it.
    EXPECT_EQ(server->Stop(), 0);
    // Same source and same destination as the refused move, so the server's end is what lets it
    // through.
    auto move = StartMove(source, destination, home / "moved.txt");
    EXPECT_EQ(move->Wait(180s), 0) << ReadFile(home / "moved.txt");
}

// Runs each test once per destination product; the PostgreSQL runs are skipped by SetUp when no
// server is available.
INSTANTIATE_TEST_SUITE_P(Products, E2eDbInterruptedMove,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);

} // namespace
