// Script runs on each product: through the command-line host, a failing statement named with the
// driver's message, DROP statements tolerated only without rolling dates, a cancel between two
// statements that leaves no connection behind, and the default report-period row.
#include "setup/RollingDates.h"
#include "setup/SQL.h"
#include "setup/SetupDbSupport.h"
#include "setup/SetupExports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class DbScriptRun : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER();
        m_database = std::make_unique<TestDatabase>(GetParam());
        m_script =
            std::filesystem::temp_directory_path() / ("zq_setup_run_" + UniqueTestName() + ".sql");
    }
    void TearDown() override {
        m_database.reset();
        std::filesystem::remove(m_script);
    }
    std::string Script(const std::string& text) {
        std::ofstream(m_script) << text;
        return m_script.string();
    }
    TestBlock Block() {
        TestBlock block;
        NameDatabase(block, GetParam(), *m_database);
        return block;
    }
    // The host's command line for the block's variables and more.
    std::string HostCommand(const std::string& action, const std::string& more) {
        TestBlock block = Block();
        std::string command = std::string(ZQSETUP_RUN) + " " + action;
        for (const char* name : {"DBTYPE", "SQLTYPE", "DLL_SVRNAME", "DLL_DBNAME", "DLL_UID"})
            command += std::string(" ") + name + "='" + block.Get(name) + "'";
        return command + " " + more;
    }
    // The runner itself on the test database, with progress when a callback is given.
    int RunDirect(const std::string& path, Vantrel::String& error, Vantrel::String& line,
                  SetupProgressCallback callback, const RollingDateInfo* rolling,
                  const std::atomic<bool>* cancel = nullptr, bool* cancelled = nullptr) {
        TestBlock block = Block();
        return SQL().RunScript(
            GetParam() == Product::SQLite ? u"SQLite3" : u"PostgreSQL Unicode",
            ReadVariable(&block.block, "DLL_SVRNAME"), ReadVariable(&block.block, "DLL_DBNAME"),
            ReadVariable(&block.block, "DLL_UID"), u"", Vantrel::AnsiToWide(path.c_str()), error,
            line, callback != nullptr, callback, rolling, cancel, cancelled);
    }
    long long Count(const char16_t* table) {
        return m_database->Kept().Exec(std::u16string(u"SELECT COUNT(*) FROM ") + table);
    }
    // Connections that other clients hold to the test database (PostgreSQL).
    long long OtherConnections() {
        const std::string name = ConnectionValue(*m_database, "Database");
        return TestDatabase::Admin().Exec(
            u"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = '" + TestDatabase::Wide(name) +
            u"'");
    }

    std::unique_ptr<TestDatabase> m_database;
    std::filesystem::path m_script;
};

std::string RunHost(const std::string& command, int& status) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    status = pclose(pipe);
    return output;
}

std::atomic<bool> g_cancel{false};

void CancelAfterFirst(const char16_t*, int, int) {
    g_cancel = true;
}

} // namespace

TEST_P(DbScriptRun, TheHostRunsAScriptAndPrintsWhatTheActionWrote) {
    const std::string script =
        Script("DROP TABLE NoSuchTable\nGO\nCREATE TABLE Run1 (Id int, Name varchar(20))\n;\n"
               "INSERT INTO Run1 VALUES (1, 'one')\n/\nINSERT INTO Run1\n VALUES (2, 'two')");
    int status = 0;
    const std::string output = RunHost(HostCommand("RunSQLScript", "DLL_SCRIPT=" + script), status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("DLL_CANCELLED=0\n"), std::string::npos) << output;
    EXPECT_EQ(Count(u"Run1"), 2);
}

// The host is a process of its own, started in the "C" locale: a script's text beyond ASCII
// still arrives as UTF-8, read back by a reader of the product's own (Python's sqlite3 module,
// the PostgreSQL server's encode()).
TEST_P(DbScriptRun, TheHostStoresAScriptsTextBeyondAsciiAsUtf8) {
    const std::string script =
        Script("CREATE TABLE Names (Id int, Name varchar(20))\n;\n"
               "INSERT INTO Names VALUES (1, 'Malm\xc3\xb6'), (2, '\xc5\x81\xc3\xb3"
               "d\xc5\xba'), "
               "(3, '\xe6\x97\xa5\xe6\x9c\xac'), (4, '\xf0\x9f\x98\x80')");
    int status = 0;
    const std::string output = RunHost(HostCommand("RunSQLScript", "DLL_SCRIPT=" + script), status);
    ASSERT_EQ(WEXITSTATUS(status), 1) << output;
    std::string stored;
    if (GetParam() == Product::SQLite) {
        const std::string command =
            "/usr/bin/python3 -c \"import sqlite3, sys\n"
            "c = sqlite3.connect(sys.argv[1])\n"
            "print(' '.join(n.hex() for (n,) in c.execute('SELECT CAST(Name AS BLOB) FROM Names "
            "ORDER BY Id')))\" '" +
            ConnectionValue(*m_database, "Database") + "'";
        stored = RunHost(command, status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        for (const std::string& row : m_database->Kept().Rows(
                 u"SELECT encode(convert_to(Name, 'UTF8'), 'hex') FROM Names ORDER BY Id"))
            stored += (stored.empty() ? "" : " ") + row;
        stored += "\n";
    }
    EXPECT_EQ(stored, "4d616c6dc3b6 c581c3b364c5ba e697a5e69cac f09f9880\n");
}

TEST_P(DbScriptRun, AFailingStatementStopsTheRunWithItsMessageAndText) {
    TestBlock block = Block();
    block.Set("DLL_SCRIPT", Script("CREATE TABLE Run2 (Id int)\n;\nINSERT INTO Run2 VALUES (1)\n;"
                                   "\nINSERT INTO NoSuchTable VALUES (1)\n;\n"
                                   "INSERT INTO Run2 VALUES (2)\n"));
    EXPECT_EQ(RunSQLScript(&block), 0);
    EXPECT_FALSE(block.Get("DLL_ERRMSG").empty());
    EXPECT_EQ(block.Get("DLL_ERRLINE"), "INSERT INTO NoSuchTable VALUES (1)");
    EXPECT_EQ(Count(u"Run2"), 1);

    TestBlock missing = Block();
    EXPECT_EQ(RunSQLScript(&missing), 0);
    EXPECT_EQ(missing.Get("DLL_ERRMSG"), "Invalid params\n\nRequired:\n\tDLL_DBNAME\n\tDLL_SCRIPT");
    missing.Set("DLL_SCRIPT", "/no/such/script.sql");
    EXPECT_EQ(RunSQLScript(&missing), 0);
    EXPECT_EQ(missing.Get("DLL_ERRMSG"),
              "Script file /no/such/script.sql does not exist or cannot be opened");
}

TEST_P(DbScriptRun, WithRollingDatesADropThatFailsStopsTheRun) {
    const std::string path = Script("CREATE TABLE Run3 (Day date)\n;\nINSERT INTO Run3 VALUES "
                                    "(#!DT  0000 #)\n;\nDROP TABLE NoSuchTable\n;\n"
                                    "INSERT INTO Run3 VALUES (#!DT  0001 #)\n");
    const RollingDateInfo info = SampleRollingDates(SAMPLE_TIME_BILLING);
    Vantrel::String error, line;
    EXPECT_EQ(RunDirect(path, error, line, nullptr, &info), 0);
    EXPECT_EQ(line, Vantrel::String(u"DROP TABLE NoSuchTable"));
    EXPECT_FALSE(error.IsEmpty());
    // Ten weeks before this week's Sunday.
    const int64_t base = BaseDay(std::time(nullptr), 10);
    char day[16];
    const time_t value = static_cast<time_t>(base);
    std::strftime(day, sizeof day, "%Y-%m-%d", std::localtime(&value));
    EXPECT_EQ(m_database->Kept().Rows(u"SELECT Day FROM Run3"), std::vector<std::string>{day});
}

TEST_P(DbScriptRun, ACancelStopsBetweenStatementsAndClosesItsConnection) {
    std::string text = "CREATE TABLE Run4 (Id int)\n;\n";
    for (int i = 0; i < 20; ++i)
        text += "INSERT INTO Run4 VALUES (" + std::to_string(i) + ")\n;\n";
    const std::string path = Script(text);
    g_cancel = false;
    bool cancelled = false;
    Vantrel::String error, line;
    EXPECT_EQ(RunDirect(path, error, line, CancelAfterFirst, nullptr, &g_cancel, &cancelled), 1);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Count(u"Run4"), 0);
    if (GetParam() == Product::PostgreSQL) {
        EXPECT_EQ(OtherConnections(), 1); // the test's own
    }
}

TEST_P(DbScriptRun, AStopSignalToTheHostCancelsALongRun) {
    std::string text = "CREATE TABLE Run5 (Id int)\n;\n";
    for (int i = 0; i < 3000; ++i)
        text += "INSERT INTO Run5 VALUES (" + std::to_string(i) + ")\n;\n";
    const std::string path = Script(text);
    int output[2];
    int errors[2];
    ASSERT_EQ(pipe(output), 0);
    ASSERT_EQ(pipe(errors), 0);
    const std::string command = HostCommand(
        "RunSQLScript", "DLL_SCRIPT=" + path + " DLL_WANTPROG=1 'DLL_CANCELTEXT=Stop the run?'");
    const pid_t host = fork();
    if (host == 0) {
        dup2(output[1], 1);
        dup2(errors[1], 2);
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), nullptr);
        _exit(127);
    }
    close(output[1]);
    close(errors[1]);
    // The first progress line says the run is under way.
    std::string progress;
    char c = 0;
    while (progress.find("%]") == std::string::npos && read(errors[0], &c, 1) == 1)
        progress += c;
    kill(host, SIGINT);
    std::string printed;
    while (read(output[0], &c, 1) == 1)
        printed += c;
    int status = 0;
    ASSERT_EQ(waitpid(host, &status, 0), host);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(printed.find("DLL_CANCELLED=1\n"), std::string::npos) << printed;
    EXPECT_LT(Count(u"Run5"), 3000);
    close(output[0]);
    close(errors[0]);
}

TEST_P(DbScriptRun, DefaultSysRPTypeInsertsThisWeeksSunday) {
    m_database->Kept().Exec(u"CREATE TABLE SystemRPType (EffectiveDate date, ReportPeriodTypeId "
                            u"int, ReportPeriodOffset int, PeriodCorrectionType int)");
    TestBlock block = Block();
    EXPECT_EQ(DefaultSysRPType(&block), 1) << block.Get("DLL_ERRMSG");
    char day[16];
    const time_t sunday = static_cast<time_t>(StartOfWeek(std::time(nullptr)));
    std::strftime(day, sizeof day, "%Y-%m-%d", std::localtime(&sunday));
    EXPECT_EQ(m_database->Kept().Rows(u"SELECT EffectiveDate, ReportPeriodTypeId FROM "
                                      u"SystemRPType"),
              std::vector<std::string>{std::string(day) + "\t1"});
    EXPECT_EQ(DefaultSysRPType(&block), 1);
    TestBlock none;
    EXPECT_EQ(DefaultSysRPType(&none), 0);
}

INSTANTIATE_LIVE(DbScriptRun);
