// Two servers in cluster mode on one PostgreSQL company database, behind nginx as the run script
// sets it up: a preference written through one is read by the other at once, a browser stays on
// its server and signed in, the day's work runs once although both servers start it, the
// heartbeat row of a stopped server goes once it is older than the time-out, and a right
// changed through one server holds for the sessions of the other from their next request.
#include "AppTestSupport.h"
#include "E2eDbSupport.h"

#include <ctime>

using namespace e2e;

namespace {

constexpr int kClusterTimeout = 30;
// The servers' clocks start this many seconds before 01:00, so that the first hour change they
// see is the one to hour 1 (the hour of the new-period notices); both must have started by then,
// also in a slow build on a busy machine.
constexpr int kBeforeOne = 45;
const std::string kNotices = "Number of User's Timesheet Period Generated Today";

// The clock offset (seconds) that puts now at kBeforeOne seconds before the next 01:00, local.
long OffsetBeforeOne() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const long second = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    long offset = (3600L - kBeforeOne - second) % 86400L;
    return offset < 0 ? offset + 86400L : offset;
}

// Sets environment variables for the programs started while it lives.
class ScopedEnvironment {
public:
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

class E2eDbCluster : public testing::Test {
protected:
    void SetUp() override {
        if (!PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        // The test script installs both.
        if (!fs::exists("/usr/sbin/nginx"))
            GTEST_SKIP() << "no nginx";
        custom.Write("login.vhtml", "payroll [#_System.Preference.Module.Payroll#]\n"
                                    "<V_INCLUDE NAME=\"layout/formtoken\">");
        // Who the session is and two of its rights, in place of a page every signed-in user
        // may see.
        custom.Write("substitutes.vhtml", "[#_User.LoginName#|#_User.Permission.AdminMenu#|"
                                          "#_User.Permission.ProjectMenu#]");
        company = std::make_unique<NewCompanyDatabase>(Product::PostgreSQL);
        company->AddSystemInformation();
        const std::string sections = "[SERVER]\nCLUSTER=1\nCLUSTERUPDATE=1\nCLUSTERTIMEOUT=" +
                                     std::to_string(kClusterTimeout) +
                                     "\n[FOLDERS]\nFILETEMPLATES=" ZQ_SOURCE_DIR
                                     "/templates\nCUSTOMTEMPLATES=" +
                                     custom.Path() + "\n";
        // nginx reaches the servers from loopback, which they list as the run script does.
        for (auto* server : {&first, &second}) {
            *server = std::make_unique<ServerProcess>(UniqueServiceName(), "RELAYPEERS=127.0.0.1\n",
                                                      sections);
            (*server)->CreateListDatabase();
            const std::string command =
                "sqlite3 '" + ((*server)->GetFolder() / "list.db").string() +
                "' \"INSERT INTO Company (CompanyKey, Driver, ConnectionString, Disabled) "
                "VALUES ('127.0.0.1', 'PostgreSQL Unicode', '" +
                Vantrel::WideToUtf8(company->ConnectionString()).GetText() + "', 0)\"";
            ASSERT_EQ(std::system(command.c_str()), 0);
        }
        {
            ScopedEnvironment environment;
            // The steady clock, which the time-outs measure, keeps its pace and origin.
            environment.Set("LD_PRELOAD", ZQ_TEST_WALL_CLOCK);
            environment.Set("ZQ_CLOCK_OFFSET", std::to_string(OffsetBeforeOne()));
            // The sanitizer's run-time library would otherwise insist on coming first.
            const char* asan = std::getenv("ASAN_OPTIONS");
            environment.Set("ASAN_OPTIONS",
                            std::string(asan ? asan : "") + ":verify_asan_link_order=0");
            for (auto* server : {first.get(), second.get()})
                ASSERT_TRUE(server->StartServing()) << server->Log();
        }
        // The first request opens the company database (and writes the heartbeat).
        for (auto* server : {first.get(), second.get()})
            WarmUp(server->GetPort(), "/zq.exe");
        StartProxy();
    }
    void TearDown() override {
        proxy.reset();
        for (auto* server : {&first, &second}) {
            if (*server && (*server)->GetPid() > 0) {
                (*server)->Signal(SIGTERM);
                EXPECT_EQ((*server)->WaitForExit(), 0) << (*server)->Log();
            }
            server->reset();
        }
        std::error_code ignored;
        fs::remove_all(proxyFolder, ignored);
    }

    // nginx on a free port with the run script's configuration in front of both servers.
    void StartProxy() {
        proxyFolder = OpenTemporaryFolder("zq-nginx");
        proxyPort = FreeLoopbackPort();
        const std::string command =
            ZQ_SOURCE_DIR "/tools/cluster-nginx.sh " + std::to_string(proxyPort) + " " +
            proxyFolder.string() + " " + std::to_string(first->GetPort()) + " " +
            std::to_string(second->GetPort()) + " > " + (proxyFolder / "nginx.conf").string();
        ASSERT_EQ(std::system(command.c_str()), 0);
        proxy = std::make_unique<BackgroundProgram>(
            std::vector<std::string>{"/usr/sbin/nginx", "-c", (proxyFolder / "nginx.conf").string(),
                                     "-p", proxyFolder.string(), "-g", "daemon off;"},
            std::vector<std::pair<std::string, std::string>>{}, proxyFolder / "output.txt");
        ASSERT_TRUE(WaitForPort(proxyPort))
            << ReadFile(proxyFolder / "output.txt") << ReadFile(proxyFolder / "error.log");
    }

    long long Query(const std::u16string& statement) { return company->Exec(statement); }
    std::string PayrollShownBy(ServerProcess& server) {
        const std::string page = Fetch(server.GetPort(), "/zq.exe").body;
        return page.substr(0, page.find(']') + 1);
    }

    TempFolder custom;
    std::unique_ptr<NewCompanyDatabase> company;
    std::unique_ptr<ServerProcess> first;
    std::unique_ptr<ServerProcess> second;
    fs::path proxyFolder;
    int proxyPort = 0;
    std::unique_ptr<BackgroundProgram> proxy;
};

} // namespace

TEST_F(E2eDbCluster, TwoServersShareOneCompanyDatabase) {
    for (auto* server : {first.get(), second.get()})
        EXPECT_NE(server->Log().find("* cluster mode = enabled"), std::string::npos);

    // Both servers have a heartbeat row; the first one started first.
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM ServerStatus"), 2);
    const long long firstId = Query(u"SELECT MIN(Id) FROM ServerStatus");
    const long long secondId = Query(u"SELECT MAX(Id) FROM ServerStatus");
    auto rowsOf = [&](long long id) {
        return Query(u"SELECT COUNT(*) FROM ServerStatus WHERE Id = " +
                     TestDatabase::Wide(std::to_string(id)));
    };
    auto lastUpdated = [&](long long id) {
        return Query(u"SELECT EXTRACT(EPOCH FROM LastUpdated)::bigint FROM ServerStatus WHERE "
                     u"Id = " +
                     TestDatabase::Wide(std::to_string(id)));
    };
    const long long firstHeartbeat = lastUpdated(firstId);

    // A preference written through one server is what the other shows next, each time (the
    // first-run setup is open to anyone before the passwords are set).
    const std::string before = PayrollShownBy(*second);
    Browser visitorOfFirst(first->GetPort());
    for (const auto& [use, shown] :
         {std::pair{"Project", "payroll [0]"}, std::pair{"Payroll", "payroll [1]"}}) {
        SCOPED_TRACE(use);
        visitorOfFirst.Get("/zq.exe");
        visitorOfFirst.PostForm(std::string("module=setup&usage=1&SystemUse=") + use);
        EXPECT_EQ(PayrollShownBy(*second), shown) << "shown before: " << before;
    }

    // Through the proxy: fresh browsers are spread over both servers, and one that signs in
    // stays on its server and signed in.
    std::set<std::string> servers;
    for (int i = 0; i < 4; ++i) {
        Browser visitor(proxyPort);
        visitor.Get("/zq.exe");
        servers.insert(visitor.CookieValue("orvaneserver"));
    }
    EXPECT_EQ(servers.size(), 2u);
    Browser browser(proxyPort);
    ASSERT_TRUE(browser.SetUpAndSignIn("Secret-1")) << browser.Bodies();
    const std::string chosen = browser.CookieValue("orvaneserver");
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(browser.IsSignedIn());
        EXPECT_EQ(browser.CookieValue("orvaneserver"), chosen);
    }

    // The hour turns to 1 on both servers' clocks: each starts the day's work, one does it.
    for (auto* server : {first.get(), second.get()})
        ASSERT_TRUE(server->WaitForLog("Interval work finished (1)", 120s)) << server->Log();
    EXPECT_EQ(CountOf(first->Log() + second->Log(), kNotices), 1u) << first->Log() << second->Log();
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM MidnightWorkStatus"), 1);
    EXPECT_EQ(Query(u"SELECT MIN(WorkStatus) FROM MidnightWorkStatus"), 2);

    // The second server stops and takes its row with it. The row of a server that vanished
    // without stopping, last seen with the first, stays until it is older than the time-out,
    // and then the first server's clean-up removes it; the first server's own row is kept
    // fresh.
    second->Signal(SIGTERM);
    EXPECT_EQ(second->WaitForExit(), 0) << second->Log();
    EXPECT_EQ(rowsOf(secondId), 0);
    Query(u"INSERT INTO ServerStatus (LastUpdated) SELECT LastUpdated FROM ServerStatus WHERE "
          u"Id = " +
          TestDatabase::Wide(std::to_string(firstId)));
    const long long vanishedId = Query(u"SELECT MAX(Id) FROM ServerStatus");
    const auto vanished = std::chrono::steady_clock::now();
    EXPECT_EQ(rowsOf(vanishedId), 1);
    const auto limit = vanished + std::chrono::seconds(kClusterTimeout + 60);
    while (std::chrono::steady_clock::now() < limit && rowsOf(vanishedId) != 0)
        std::this_thread::sleep_for(500ms);
    EXPECT_EQ(rowsOf(vanishedId), 0);
    EXPECT_EQ(rowsOf(firstId), 1);
    EXPECT_GT(lastUpdated(firstId), firstHeartbeat);
}

// Every request reads the session's rights from the shared database, so a right taken from a
// role through one server is gone from the next request of a session on the other, and back
// as soon as it is given again.
TEST_F(E2eDbCluster, ARoleChangedThroughOneServerHoldsAtTheNextRequestOnTheOther) {
    Browser onFirst(first->GetPort());
    ASSERT_TRUE(onFirst.SetUpAndSignIn("Secret-1")) << onFirst.Bodies();
    Browser onSecond(second->GetPort());
    ASSERT_TRUE(onSecond.SignIn("Secret-1")) << onSecond.Bodies();
    auto rights = [](Browser& browser) { return browser.Get("/zq.exe?nextpage=substitutes").body; };
    EXPECT_EQ(rights(onFirst), "[admin|1|1]");

    // The administrators' role as the initial rows give it, with or without the projects menu.
    auto saveRole = [&](bool projects) {
        std::string form = "module=updaterole&function=edit&Role_Id=1&%2ARole.Name=Administrator"
                           "&Role.Disabled=0&nextpage=substitutes&errorpage=substitutes";
        for (int action = 1001; action <= 1024; ++action)
            if (action != 1012 && action != 1013 && (projects || action != 1007))
                form += "&Action_" + std::to_string(action) + "=on";
        onSecond.Get("/zq.exe?nextpage=main"); // a page with the session's form token
        return onSecond.PostForm(form).body;
    };
    saveRole(false);
    EXPECT_EQ(rights(onSecond), "[admin|1|0]");
    EXPECT_EQ(rights(onFirst), "[admin|1|0]");
    EXPECT_NE(onFirst.Get("/zq.exe?nextpage=admin/projects").status.find(" 403 "),
              std::string::npos);
    saveRole(true);
    EXPECT_EQ(rights(onFirst), "[admin|1|1]");
}
