// A signed-in page against a static file, served by the same server with the same workers
// over keep-alive connections: the page is rendered from its template with system and user
// variables and language texts for every request, the file holds the same bytes. The counters
// give both rates and their ratio (goal: the page at least 0.25 times the file's rate).
//
// The server runs in this process (so that the benchmark can sign a session in), on a SQLite
// company database made as a new one is made, with WORKERS=2; the client keeps CONNECTIONS
// connections busy from as many threads.
#include "BenchHttp.h"
#include "app/VApplicationServer.h"
#include "app/VUserContext.h"
#include "base/TextEncoding.h"
#include "data/catalogue/InitialRows.h"
#include "data/catalogue/TableCatalogue.h"
#include "server/VSession.h"
#include "server/VSessionManager.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace BenchHttp;

constexpr int kConnections = 4;
constexpr int kRequestsPerRound = 4000;

// A page of a few KiB with the values a main page shows.
const char* const kTemplate = R"(<!DOCTYPE html>
<html lang="#fn:gettext:'Page.LanguageCode'#">
<head><meta charset="utf-8"><title>#_System.ProductName# - #_User.FullName#</title>
<link rel="stylesheet" href="/site.css"></head>
<body>
<header><p>#_User.FirstName# #_User.LastName# (#_User.LoginName#), #_System.Date#</p></header>
<nav><ul>
<li><a href="zq.exe?nextpage=timesheets">#fn:gettext:'MonthJan'#</a></li>
<li><a href="zq.exe?nextpage=expenses">#fn:gettext:'MonthFeb'#</a></li>
<li><a href="zq.exe?nextpage=reports">#fn:gettext:'MonthMar'#</a></li>
<li><a href="zq.exe?nextpage=approvals">#fn:gettext:'MonthApr'#</a></li>
</ul></nav>
<main><h1>#_System.ProductName# #_System.ProductVersion#</h1>
<p>#_System.Preference.LoginPageEnabled# #_User.Id# #_User.LanguageId# #_System.RootUserId#</p>
)";

// The server, its company database with a signed-in user, the page and the same bytes as a
// file.
class Fixture {
public:
    Fixture() {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        char pattern[] = "/tmp/zq-pagebench.XXXXXX";
        m_folder = ::mkdtemp(pattern);
        fs::create_directories(m_folder / "templates");
        fs::create_directories(m_folder / "html");
        std::string page = kTemplate;
        // The rest of a main page: mostly markup, a value here and there.
        for (int i = 0; i < 40; ++i)
            page += i % 8 == 0 ? "<p>Section " + std::to_string(i) +
                                     " for #_User.FirstName# on #_System.ProductName#.</p>\n"
                               : "<p class=\"entry\">Line " + std::to_string(i) +
                                     " of the main page, with a link to <a href=\"zq.exe?"
                                     "nextpage=section" +
                                     std::to_string(i) + "\">its section</a>.</p>\n";
        page += "</main></body></html>\n";
        std::ofstream(m_folder / "templates" / "benchmain.vhtml") << page;

        const fs::path company = m_folder / "company.db";
        const fs::path list = m_folder / "list.db";
        std::ofstream(m_folder / "company.sql")
            << GetCreateTablesScript(SchemaDialect::SQLite, false)
            << GetCreateViewsScript(SchemaDialect::SQLite)
            << GetInitialRowsScript(SchemaDialect::SQLite)
            << "INSERT INTO SystemInformation (RootUserId, SystemMinDate, SystemMaxDate, "
               "BaseCurrencyId, BaseCurrencySymbol, DftTSApprPathId, DftExpApprPathId, "
               "DftTimeOffReqApprPathId, DefaultLanguageId, DefaultThemeId, BuildNumber, "
               "NonBillableTaskRateId) VALUES (1, '1899-12-31 00:00:00', '2100-01-01 00:00:00', "
               "1, '$', 1, 1, 1, 1, 7, '1', 1);\n"
               "INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, "
               "EndDate, ExternalId, Disabled, LanguageId) VALUES (5, 'Jane', 'Smith', '', '', "
               "'1899-12-31', '2100-01-01', '', 0, 1);\n";
        std::ofstream(m_folder / "list.sql") << GetCreateTablesScript(SchemaDialect::SQLite, true);
        Run("sqlite3 '" + company.string() + "' < '" + (m_folder / "company.sql").string() + "'");
        Run("sqlite3 '" + list.string() + "' < '" + (m_folder / "list.sql").string() + "'");
        Run("sqlite3 '" + list.string() +
            "' \"INSERT INTO Company (CompanyKey, Driver, ConnectionString, Disabled) VALUES "
            "('acme', 'SQLite3', 'DRIVER=SQLite3;Database=" +
            company.string() + "', 0)\"");

        port = FreePort();
        std::ofstream(m_folder / "zqserver.ini")
            << "[SERVICE]\nNAME=ZqPageBench" << ::getpid() << "\n[RECEPTION]\nPORT=" << port
            << "\nIPADDR=127.0.0.1\nALLOWHTTPCONNECT=1\nWORKERS=2\n[DATABASE]\nDRIVER=SQLite3\n"
               "SERVER=localhost\nDBNAME="
            << list.string() << "\n[FOLDERS]\nFILETEMPLATES=" << (m_folder / "templates").string()
            << "\nHTML=" << (m_folder / "html").string() << "\n";

        m_server = std::make_unique<BenchServer>(m_folder);
        if (!m_server->Start(1))
            throw std::runtime_error("the server did not start");
        m_running = std::thread([this] { m_server->Run(nullptr); });
        for (int attempt = 0; attempt < 500; ++attempt) {
            try {
                Connection probe(port);
                break;
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }

        // A visit makes the session and opens the company database; then it is signed in.
        Connection first(port);
        const std::string request = "GET /acme/zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: "
                                    "Keep-Alive\r\n\r\n";
        first.Exchange(request);
        VSessionManager* sessions = m_server->GetSessionManager();
        Vantrel::String id;
        VSession* session = sessions->CreateSession(id);
        VDatabaseEntry* database = m_server->GetDatabase(0, u"acme");
        auto* user = dynamic_cast<VUserContext*>(session);
        user->BindDatabase(database, 0);
        user->SetUserId(5);
        if (!user->LoadUserInfo(0))
            throw std::runtime_error("no user");
        user->SetLoginName(u"jane");
        session->SetLoggedIn(1);
        sessions->TouchSession(session);
        cookie = "Cookie: " + std::string(m_server->GetSessionCookieName().GetText()) + "=" +
                 Vantrel::WideToUtf8(id.SwapLetters()).GetText() + "\r\n";
        pageRequest = "GET /acme/zq.exe?nextpage=benchmain HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      "Connection: Keep-Alive\r\n" +
                      cookie + "\r\n";
        Connection check(port);
        const std::string body = check.Exchange(pageRequest);
        if (body.find("Jane Smith") == std::string::npos)
            throw std::runtime_error("the page did not render: " + body);
        pageBytes = body.size();
        std::ofstream(m_folder / "html" / "benchmain.html", std::ios::binary) << body;
        fileRequest = "GET /html/benchmain.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: "
                      "Keep-Alive\r\n\r\n";
        if (check.Exchange(fileRequest) != body)
            throw std::runtime_error("the file differs from the page");
    }
    ~Fixture() {
        m_server->Stop();
        m_running.join();
        m_server.reset();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // Requests per second of the request over the connections.
    double Rate(const std::string& request) {
        std::atomic<int> left{kRequestsPerRound};
        std::vector<std::thread> clients;
        const auto start = std::chrono::steady_clock::now();
        for (int c = 0; c < kConnections; ++c)
            clients.emplace_back([&] {
                Connection connection(port);
                while (left.fetch_sub(1) > 0)
                    connection.Exchange(request);
            });
        for (std::thread& client : clients)
            client.join();
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        return kRequestsPerRound / seconds.count();
    }

    int port = 0;
    std::string cookie;
    std::string pageRequest;
    std::string fileRequest;
    size_t pageBytes = 0;

private:
    fs::path m_folder;
    std::unique_ptr<BenchServer> m_server;
    std::thread m_running;
};

void BM_SignedInPageAgainstStaticFile(benchmark::State& state) {
    Fixture fixture;
    double pages = 0;
    double files = 0;
    for (auto _ : state) {
        pages += fixture.Rate(fixture.pageRequest);
        files += fixture.Rate(fixture.fileRequest);
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["page_per_s"] = pages / rounds;
    state.counters["file_per_s"] = files / rounds;
    state.counters["ratio"] = pages / files;
    state.counters["page_bytes"] = static_cast<double>(fixture.pageBytes);
}
BENCHMARK(BM_SignedInPageAgainstStaticFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
