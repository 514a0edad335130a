// The run script on PostgreSQL, as a new user runs it: with a cluster of its own made under the
// home folder, and with an existing server named by ZQ_PG. First-run setup and sign-in work as on
// SQLite, a second start keeps the company, and the database password stays in the ini file. In
// cluster mode the cluster keeps serving when one of its servers dies or cannot start.
#include "E2eDbSupport.h"
#include "data/sources/DbTestDatabases.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

using namespace e2e;

namespace {

const std::string kListening = "listening on address";

class E2eDbRunScript : public testing::Test {
protected:
    void SetUp() override {
        if (!PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        home = OpenTemporaryFolder("zq-run");
        port = FreeLoopbackPort();
    }
    void TearDown() override {
        script.reset();
        // The script's own cluster keeps running after the server; the test stops it.
        StopOwnCluster();
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }
    void StopOwnCluster() {
        if (!fs::exists(home / "postgresql" / "data"))
            return;
        std::string stop = "pg_ctl -D '" + (home / "postgresql" / "data").string() +
                           "' -m immediate stop >/dev/null 2>&1";
        if (::getuid() == 0)
            stop = "runuser -u postgres -- " + stop;
        // Not running (already stopped) is fine too.
        [[maybe_unused]] const int status = std::system(stop.c_str());
    }

    // Runs the script (the part of run.sh after the build) with the test's program; true once
    // the server listens, false as soon as the script has ended without it.
    bool Run(const std::vector<std::pair<std::string, std::string>>& more,
             const std::vector<std::string>& logs = {"log/zqserver.log"}) {
        std::vector<std::pair<std::string, std::string>> environment{
            {"ZQ_PROGRAM", ZQSERVER_PATH}, {"ZQ_SCRIPTS", ZQ_CATALOGUE_OUT},
            {"ZQ_HOME", home.string()},    {"ZQ_PORT", std::to_string(port)},
            {"ZQ_DB", "postgresql"},       {"ZQ_ADDRESS", "127.0.0.1"}};
        environment.insert(environment.end(), more.begin(), more.end());
        std::error_code ignored;
        for (const std::string& log : logs)
            fs::remove(home / log, ignored);
        script = std::make_unique<BackgroundProgram>(
            std::vector<std::string>{"/bin/bash", ZQ_SOURCE_DIR "/tools/serve.sh"}, environment,
            home / ("output" + std::to_string(++runs) + ".txt"));
        for (const std::string& log : logs)
            if (!WaitForText(home / log, kListening, 180s, script.get()))
                return false;
        if (!WaitForPort(port))
            return false;
        WarmUp(port, "/zq.exe");
        return true;
    }
    // ZQ_PG for the database on the test cluster, which lets anyone in: the password must
    // still go only into the ini.
    static std::string ExistingServer(const TestDatabase& database, const std::string& password,
                                      std::string* name = nullptr) {
        const std::string connection = Vantrel::WideToUtf8(database.ConnectionString()).GetText();
        const size_t at = connection.find("Database=") + 9;
        const std::string databaseName = connection.substr(at, connection.find(';', at) - at);
        if (name)
            *name = databaseName;
        return "host=" + EnvOr("ZQ_PG_HOST", "127.0.0.1") + " port=" + EnvOr("ZQ_PG_PORT", "5432") +
               " dbname=" + databaseName + " user=" + EnvOr("ZQ_PG_USER", "postgres") +
               " password=" + password;
    }
    std::string Output() { return ReadFile(home / ("output" + std::to_string(runs) + ".txt")); }
    // Stops the server; true when it ended cleanly.
    bool Stop() { return script->Stop() == 0; }

    // The ini file is the server's alone and holds the password; neither the log nor a page
    // shows it.
    void ExpectPasswordKept(const std::string& password, const Browser& browser) {
        struct stat info {};
        ASSERT_EQ(::stat((home / "zqserver.ini").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_NE(ReadFile(home / "zqserver.ini").find("PWD=" + password + "\n"),
                  std::string::npos);
        EXPECT_EQ(ReadFile(home / "log" / "zqserver.log").find(password), std::string::npos);
        EXPECT_EQ(Output().find(password), std::string::npos);
        EXPECT_EQ(browser.Bodies().find(password), std::string::npos);
    }

    // Each path under the home folder is there and readable and writable by its owner alone
    // (a folder enterable by its owner alone); the paths that are not, with their modes.
    std::string OthersShutOut(const std::vector<std::string>& paths) {
        std::string open;
        for (const std::string& path : paths) {
            struct stat info {};
            if (::lstat((home / path).c_str(), &info) != 0) {
                open += path + " missing\n";
                continue;
            }
            const mode_t expected = S_ISDIR(info.st_mode) ? 0700 : 0600;
            if ((info.st_mode & 0777) != expected) {
                char mode[8];
                std::snprintf(mode, sizeof mode, "%04o", info.st_mode & 0777);
                open += path + " " + mode + "\n";
            }
        }
        return open;
    }

    fs::path home;
    int port = 0;
    int runs = 0;
    std::unique_ptr<BackgroundProgram> script;
};

// The process's umask for as long as it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};

// The pid of the process that runs the program file; -1 when none does.
pid_t RunningFrom(const fs::path& program) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code gone;
        if (fs::read_symlink(entry.path() / "exe", gone) == program)
            return static_cast<pid_t>(std::stoi(name));
    }
    return -1;
}

// Requests for the sign-in page through the proxy, one after another until stopped, each
// with the proxy's cookie when one is given; every request's times and whether it was
// answered.
class SteadyLoad {
public:
    struct Request {
        std::chrono::steady_clock::time_point start, end;
        bool answered = false;
        std::string proxyCookie; // what the proxy's Set-Cookie named
    };

    SteadyLoad(int port, std::string proxyCookie)
        : m_thread([this, port, cookie = std::move(proxyCookie)] { Run(port, cookie); }) {}
    ~SteadyLoad() { Stop(); }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::vector<Request> Requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    // Waits until the proxy named the server in an answer sent after the time.
    bool WaitForAnswerFrom(const std::string& server, std::chrono::steady_clock::time_point after,
                           std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            for (const Request& request : Requests())
                if (request.start > after && request.answered && request.proxyCookie == server)
                    return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

private:
    void Run(int port, const std::string& cookie) {
        while (!m_stop) {
            Request request;
            request.start = std::chrono::steady_clock::now();
            const Response answer = Fetch(
                port, "/zq.exe",
                "Connection: close\r\n" +
                    (cookie.empty() ? std::string() : "Cookie: orvaneserver=" + cookie + "\r\n"));
            request.end = std::chrono::steady_clock::now();
            request.answered = answer.status == "HTTP/1.1 200 OK" &&
                               answer.body.find("userpass") != std::string::npos;
            if (auto set = answer.Cookie("orvaneserver"))
                request.proxyCookie = set->first;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
            }
            // Light load: a few dozen requests a second.
            std::this_thread::sleep_for(20ms);
        }
    }

    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::thread m_thread;
};

} // namespace

// On SQLite the database is all the company's data: the run script and the server keep it, its
// journals, the logs, the ini and the key file to their owner, under the common umask that would
// let every account read them; a start narrows what an older installation left open.
TEST_F(E2eDbRunScript, TheCompanysFilesAreTheirOwnersAloneAndAStartNarrowsOldOnes) {
    const Umask common(022);
    const std::vector<std::string> kept = {"company.db", "company.db-wal",  "company.db-shm",
                                           "list.db",    "zqserver.ini",    "zqserver.key",
                                           "log",        "log/zqserver.log"};
    ASSERT_TRUE(Run({{"ZQ_DB", "sqlite"}})) << Output();
    // The running server holds the company database in its write-ahead log.
    Browser browser(port);
    ASSERT_TRUE(browser.SetUpAndSignIn("Secret-1")) << browser.Bodies();
    EXPECT_EQ(OthersShutOut(kept), "");
    // The home folder itself stays open to pass through, as the caller's umask made it.
    struct stat info {};
    ASSERT_EQ(::stat(home.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_TRUE(Stop()) << ReadFile(home / "log" / "zqserver.log");

    // An installation of an older script: everything readable by all.
    for (const char* file : {"company.db", "list.db", "zqserver.ini", "zqserver.key",
                             "log/zqserver.log.01-Jan-2020-00-00-00"}) {
        if (!fs::exists(home / file))
            std::ofstream(home / file) << "old log\n";
        fs::permissions(home / file, fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::others_read);
    }
    // Journals a stopped server left (empty ones hold nothing to replay).
    for (const char* file : {"company.db-wal", "company.db-shm"}) {
        std::ofstream(home / file).flush();
        fs::permissions(home / file, fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::others_read);
    }
    fs::permissions(home / "log", fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    ASSERT_TRUE(Run({{"ZQ_DB", "sqlite"}})) << Output();
    Browser again(port);
    EXPECT_TRUE(again.SignIn("Secret-1")) << again.Bodies();
    std::vector<std::string> narrowed = kept;
    narrowed.push_back("log/zqserver.log.01-Jan-2020-00-00-00");
    EXPECT_EQ(OthersShutOut(narrowed), "");
    EXPECT_TRUE(Stop()) << ReadFile(home / "log" / "zqserver.log");
}

TEST_F(E2eDbRunScript, AClusterOfItsOwnServesANewCompanyAndKeepsItForTheNextStart) {
    ASSERT_TRUE(Run({})) << Output();
    EXPECT_NE(Output().find("== creating the company database orvane"), std::string::npos);
    EXPECT_NE(ReadFile(home / "log" / "zqserver.log").find("driver = {PostgreSQL Unicode}"),
              std::string::npos);
    Browser browser(port);
    EXPECT_FALSE(browser.SignIn("Secret-1"));
    EXPECT_TRUE(browser.SetUpAndSignIn("Secret-1")) << browser.Bodies();
    const std::string ini = ReadFile(home / "zqserver.ini");
    const size_t at = ini.find("PWD=");
    ASSERT_NE(at, std::string::npos) << ini;
    const std::string password = ini.substr(at + 4, ini.find('\n', at) - at - 4);
    EXPECT_GE(password.size(), 20u);
    // The server reaches its own cluster through the cluster's socket, not over TCP.
    EXPECT_NE(ini.find("SERVER=" + (home / "postgresql").string() + ";Port="), std::string::npos)
        << ini;
    ExpectPasswordKept(password, browser);
    EXPECT_EQ(OthersShutOut({"zqserver.ini", "zqserver.key", "log", "log/zqserver.log"}), "");
    EXPECT_TRUE(Stop()) << ReadFile(home / "log" / "zqserver.log");

    // The second start finds the cluster, its database and the password set before.
    ASSERT_TRUE(Run({})) << Output();
    EXPECT_EQ(Output().find("== creating"), std::string::npos) << Output();
    Browser again(port);
    EXPECT_TRUE(again.SignIn("Secret-1")) << again.Bodies();
    ExpectPasswordKept(password, again);
    EXPECT_TRUE(Stop()) << ReadFile(home / "log" / "zqserver.log");
}

TEST_F(E2eDbRunScript, APortTakenByAnotherProgramIsReportedWithPostgreSQLsOwnMessage) {
    ASSERT_TRUE(Run({})) << Output();
    EXPECT_TRUE(Stop());
    StopOwnCluster();

    // Another program now listens on the cluster's port.
    const int pgPort = std::stoi(ReadFile(home / "postgresql" / "port"));
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The stopped cluster's connections may still linger on the port.
    const int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(pgPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Run({}));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(script->Wait(0ms), 1);
    EXPECT_LT(took, 10s);
    ::close(listener);
    const std::string output = Output();
    // What a person running the script sees.
    std::cout << "The script ended after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
              << " ms, saying:\n"
              << output;
    EXPECT_NE(output.find("the port is taken by another program"), std::string::npos) << output;
    // PostgreSQL's own words, from its log.
    EXPECT_NE(output.find("postgresql: "), std::string::npos) << output;
    EXPECT_NE(output.find("Address already in use"), std::string::npos) << output;
    EXPECT_NE(output.find(home.string() + "/postgresql/port"), std::string::npos) << output;
}

TEST_F(E2eDbRunScript, AnExistingServerGetsTheSchemaWhenItsDatabaseIsEmpty) {
    TestDatabase database(Product::PostgreSQL);
    const std::string password = "Not-Shown-7";
    std::string name;
    const std::string given = ExistingServer(database, password, &name);

    ASSERT_TRUE(Run({{"ZQ_PG", given}})) << Output();
    EXPECT_NE(Output().find("== creating the company database " + name), std::string::npos);
    EXPECT_FALSE(fs::exists(home / "postgresql"));
    // A connection for each worker, and sessions that last half an hour without a request.
    const std::string log = ReadFile(home / "log" / "zqserver.log");
    EXPECT_NE(log.find("main      | *      workers = 8\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("main      | *    pool size = 8\r\n"), std::string::npos) << log;
    const size_t timeouts = log.find("*     timeouts = ");
    ASSERT_NE(timeouts, std::string::npos) << log;
    EXPECT_NE(log.substr(timeouts, log.find('\n', timeouts) - timeouts).find(", 1800, "),
              std::string::npos)
        << log;
    Browser browser(port);
    EXPECT_TRUE(browser.SetUpAndSignIn("Secret-1")) << browser.Bodies();
    ExpectPasswordKept(password, browser);
    EXPECT_TRUE(Stop()) << ReadFile(home / "log" / "zqserver.log");

    // A database with tables is used as it is.
    ASSERT_TRUE(Run({{"ZQ_PG", given}})) << Output();
    EXPECT_EQ(Output().find("== creating"), std::string::npos) << Output();
    EXPECT_TRUE(Browser(port).SignIn("Secret-1"));
    EXPECT_TRUE(Stop());
}

TEST_F(E2eDbRunScript, AConnectionValueThatWouldEndItsFieldIsRefused) {
    BackgroundProgram refused({"/bin/bash", ZQ_SOURCE_DIR "/tools/serve.sh"},
                              {{"ZQ_PROGRAM", ZQSERVER_PATH},
                               {"ZQ_SCRIPTS", ZQ_CATALOGUE_OUT},
                               {"ZQ_HOME", home.string()},
                               {"ZQ_PORT", std::to_string(port)},
                               {"ZQ_DB", "postgresql"},
                               {"ZQ_PG", "host=127.0.0.1 dbname=x user=u password=a;DRIVER=other"}},
                              home / "refused.txt");
    EXPECT_EQ(refused.Wait(30s), 2);
    EXPECT_NE(ReadFile(home / "refused.txt").find("may not hold"), std::string::npos);
    EXPECT_FALSE(fs::exists(home / "zqserver.ini"));
}

TEST_F(E2eDbRunScript, TheClusterTrialPutsTwoClusteredServersBehindOneAddress) {
    TestDatabase database(Product::PostgreSQL);
    ASSERT_TRUE(Run({{"ZQ_PG", ExistingServer(database, "Not-Shown-7")}, {"ZQ_CLUSTER", "1"}},
                    {"server1/log/zqserver.log", "server2/log/zqserver.log"}))
        << Output();
    for (const char* server : {"server1", "server2"}) {
        SCOPED_TRACE(server);
        EXPECT_NE(ReadFile(home / server / "log" / "zqserver.log").find("* cluster mode = enabled"),
                  std::string::npos);
        struct stat info {};
        ASSERT_EQ(::stat((home / server / "zqserver.ini").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // nginx on loopback is the one proxy whose forwarded headers the server believes.
        EXPECT_NE(ReadFile(home / server / "zqserver.ini").find("\nRELAYPEERS=127.0.0.1\n"),
                  std::string::npos);
        const std::string folder(server);
        EXPECT_EQ(OthersShutOut(
                      {folder + "/zqserver.key", folder + "/log", folder + "/log/zqserver.log"}),
                  "");
    }
    Browser browser(port);
    EXPECT_TRUE(browser.SetUpAndSignIn("Secret-1")) << browser.Bodies();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(browser.IsSignedIn());
    EXPECT_TRUE(Stop());
    // Stopping the script stops both servers and nginx.
    EXPECT_FALSE(WaitForPort(port, 100ms));
}

TEST_F(E2eDbRunScript, AClusterServerKilledUnderLoadCostsItsBrowsersOneSignInAndIsStartedAgain) {
    TestDatabase database(Product::PostgreSQL);
    ASSERT_TRUE(Run({{"ZQ_PG", ExistingServer(database, "Not-Shown-8")}, {"ZQ_CLUSTER", "1"}},
                    {"server1/log/zqserver.log", "server2/log/zqserver.log"}))
        << Output();
    Browser browser(port);
    ASSERT_TRUE(browser.SetUpAndSignIn("Secret-1")) << browser.Bodies();
    // The browser's server is the one to die.
    const std::string victim = browser.CookieValue("orvaneserver");
    ASSERT_EQ(victim.rfind("127.0.0.1:", 0), 0u) << victim;
    const int victimPort = std::stoi(victim.substr(10));
    const int n = victimPort - port;
    ASSERT_TRUE(n == 1 || n == 2) << victim;
    const std::string living = "127.0.0.1:" + std::to_string(port + 3 - n);
    const fs::path program = home / ("server" + std::to_string(n)) / "zqserver";
    const pid_t killed = RunningFrom(program);
    ASSERT_GT(killed, 0);
    const fs::path otherProgram = home / ("server" + std::to_string(3 - n)) / "zqserver";
    const pid_t other = RunningFrom(otherProgram);
    ASSERT_GT(other, 0);

    // Browsers new to the proxy, and browsers kept on the server that dies.
    SteadyLoad newcomers(port, "");
    SteadyLoad kept(port, victim);
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(newcomers.WaitForAnswerFrom(victim, before, 30s));
    ASSERT_TRUE(kept.WaitForAnswerFrom(victim, before, 30s));

    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    // The moment the port refuses connections: the server is gone.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = Connect(victimPort);
        if (fd < 0)
            break;
        ::close(fd);
        std::this_thread::sleep_for(5ms);
    }
    const auto gone = std::chrono::steady_clock::now();
    ASSERT_LT(gone, deadline);

    // The browser goes on at once on the living server, which asks it to sign in, once.
    const Response moved = browser.Get("/zq.exe?nextpage=main");
    EXPECT_EQ(moved.status, "HTTP/1.1 200 OK") << moved;
    EXPECT_NE(moved.body.find("userpass"), std::string::npos) << moved;
    EXPECT_EQ(browser.CookieValue("orvaneserver"), living);
    EXPECT_TRUE(browser.SignIn("Secret-1")) << browser.Bodies();
    EXPECT_EQ(browser.CookieValue("orvaneserver"), living);

    // The script starts the killed server again; the others ran on. Back on the proxy, it takes
    // its browsers again once the proxy tries it anew.
    const auto restartDeadline = std::chrono::steady_clock::now() + 60s;
    pid_t restarted = -1;
    while ((restarted = RunningFrom(program)) <= 0 &&
           std::chrono::steady_clock::now() < restartDeadline)
        std::this_thread::sleep_for(50ms);
    ASSERT_GT(restarted, 0) << Output();
    EXPECT_NE(restarted, killed);
    EXPECT_EQ(RunningFrom(otherProgram), other);
    EXPECT_TRUE(WaitForPort(victimPort, 60s));
    EXPECT_TRUE(kept.WaitForAnswerFrom(victim, gone, 60s));
    EXPECT_NE(Output().find("== server " + std::to_string(n) + " (port " +
                            std::to_string(victimPort) + ") ended (status 137); starting it again"),
              std::string::npos)
        << Output();
    EXPECT_TRUE(browser.IsSignedIn());
    EXPECT_EQ(browser.CookieValue("orvaneserver"), living);

    // Only a request under way when the server died may have failed; every later one was
    // answered, by the living server until the killed one was back.
    newcomers.Stop();
    kept.Stop();
    for (SteadyLoad* load : {&newcomers, &kept}) {
        size_t after = 0;
        for (const SteadyLoad::Request& request : load->Requests()) {
            if (request.start > gone)
                ++after;
            EXPECT_TRUE(request.answered || request.start <= gone)
                << "a request "
                << std::chrono::duration_cast<std::chrono::milliseconds>(request.start - gone)
                       .count()
                << " ms after the server was gone failed";
        }
        EXPECT_GT(after, 0u);
    }
    EXPECT_TRUE(Stop());
    EXPECT_FALSE(WaitForPort(port, 100ms));
    EXPECT_EQ(RunningFrom(program), -1);
}

TEST_F(E2eDbRunScript, AClusterServerThatCannotStartIsGivenUpWhileTheOtherServesEveryBrowser) {
    TestDatabase database(Product::PostgreSQL);
    // Another program holds the first server's port: bound, it takes no connections.
    const int held = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port + 1));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{held};
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_TRUE(Run({{"ZQ_PG", ExistingServer(database, "Not-Shown-9")}, {"ZQ_CLUSTER", "1"}},
                    {"server2/log/zqserver.log"}))
        << Output();
    const std::string first = "== server 1 (port " + std::to_string(port + 1) + ") ended ";
    EXPECT_TRUE(WaitForText(home / ("output" + std::to_string(runs) + ".txt"),
                            first + "3 times in a row", 60s, script.get()))
        << Output();
    EXPECT_EQ(CountOf(Output(), first + "(status 1); starting it again"), 2u) << Output();
    EXPECT_EQ(script->Wait(0ms), -1);
    EXPECT_EQ(RunningFrom(home / "server1" / "zqserver"), -1);

    Browser browser(port);
    EXPECT_TRUE(browser.SetUpAndSignIn("Secret-1")) << browser.Bodies();
    EXPECT_EQ(browser.CookieValue("orvaneserver"), "127.0.0.1:" + std::to_string(port + 2));
    EXPECT_TRUE(Stop());
}
