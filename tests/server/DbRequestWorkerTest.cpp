// The request worker's answers for sessions bound to a live company database (SQLite): the
// cookies of a page, a disabled company, API requests, and the server error pages.
#include "RequestWorkerSupport.h"

#include "base/VException.h"
#include "data/catalogue/TableCatalogue.h"
#include "data/sources/DbTestDatabases.h"
#include "data/sources/VDSException.h"
#include "data/sql_date.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

using Vantrel::String;

namespace {

VANTREL_EXCEPTION_FAMILY(VPageTest);

std::string BodyOf(const std::string& answer) {
    const size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A server whose every request gets one ready company database.
class BoundWorker : public testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<WorkerTestServer>(folder, "DATABASEDISABLEDPAGE=/off.html\n");
        // The company list's one table is enough for an entry to open and be ready.
        AdminConnection direct = company.Direct();
        direct.Exec(u"CREATE TABLE Company (Id INTEGER PRIMARY KEY AUTOINCREMENT, CompanyKey "
                    u"VARCHAR(255) COLLATE NOCASE, Driver VARCHAR(50) COLLATE NOCASE, "
                    u"ConnectionString VARCHAR(255) COLLATE NOCASE, Disabled SMALLINT)");
        entry = std::make_unique<VDatabaseEntry>(u"a b&c", server->GetThreadSlotCount());
        entry->ConnectWithString(u"SQLite3", company.ConnectionString().GetText(), 1);
        entry->SetTableCatalogue(GetListCatalogue());
        ASSERT_TRUE(entry->IsReady());
        server->database = entry.get();
        worker = std::make_unique<TestPageWorker>(server.get());
    }
    void TearDown() override {
        worker.reset();
        server.reset();
    }

    TempFolder folder;
    TestDatabase company{Product::SQLite};
    std::unique_ptr<WorkerTestServer> server;
    std::unique_ptr<VDatabaseEntry> entry;
    std::unique_ptr<TestPageWorker> worker;
};

} // namespace

TEST_F(BoundWorker, APageSetsTheSessionAndCompanyCookies) {
    Exchange first = RunRequest(*worker, "GET /acme/zq.exe HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(first.read);
    EXPECT_EQ(0u, first.answer.find("HTTP/1.1 200 OK\r\n")) << first.answer;
    EXPECT_NE(std::string::npos, first.answer.find("Connection: close\r\n"));
    // The session cookie: the id with its letters swapped, no expiry, out of scripts' reach.
    size_t at = first.answer.find("Set-Cookie: Svc0A=");
    ASSERT_NE(std::string::npos, at) << first.answer;
    std::string line = first.answer.substr(at, first.answer.find("\r\n", at) - at);
    EXPECT_EQ(std::string::npos, line.find("expires"));
    EXPECT_NE(std::string::npos, line.find("; HttpOnly"));
    std::string id = line.substr(18, 32);
    EXPECT_NE(std::string::npos,
              first.answer.find("Set-Cookie: Svc0D=" + Utf8(String(u"acme").SwapLetters()) +
                                "; HttpOnly; SameSite=Lax\r\n"));
    EXPECT_EQ("PAGE", first.answer.substr(first.answer.size() - 4));

    // The same session again: no new session cookie; the posted key wins over the path's.
    Exchange second = RunRequest(*worker, "POST /acme/zq.exe HTTP/1.1\r\nCookie: Svc0A=" + id +
                                              "\r\nContent-Length: 17\r\n\r\ndatabasekey=Other");
    ASSERT_TRUE(second.read);
    EXPECT_EQ(std::vector<std::string>{Utf8(Vantrel::Utf8ToWide(id.c_str()).SwapLetters())},
              second.candidateIds);
    EXPECT_EQ(std::string::npos, second.answer.find("Svc0A="));
    EXPECT_NE(std::string::npos,
              second.answer.find("Set-Cookie: Svc0D=" + Utf8(String(u"Other").SwapLetters()) +
                                 "; HttpOnly; SameSite=Lax\r\n"));
    EXPECT_EQ(1ul, server->GetSessionManager()->GetSessionCount());

    // A login remembered for a year: both cookies with a real GMT date, out of scripts' reach.
    worker->pageAction = [this] {
        String name(u"ann");
        worker->RememberLogin(&name, nullptr);
    };
    Exchange remembered = RunRequest(*worker, "GET /zq.exe HTTP/1.1\r\n\r\n");
    worker->pageAction = nullptr;
    at = remembered.answer.find("Set-Cookie: Svc0B=");
    ASSERT_NE(std::string::npos, at) << remembered.answer;
    line = remembered.answer.substr(at, remembered.answer.find("\r\n", at) - at);
    std::string year = std::to_string(sql_datetime::Now().Year() + 1);
    EXPECT_NE(std::string::npos, line.find(" " + year + " ")) << line;
    EXPECT_NE(std::string::npos, line.find(" GMT; HttpOnly; SameSite=Lax")) << line;
    EXPECT_NE(std::string::npos, remembered.answer.find("Set-Cookie: Svc0C=; expires="));
}

// The status line waits for the page, which chooses its status after the cookies went out;
// relayed, the status is a "Status:" line for the relay's front end.
TEST_F(BoundWorker, ThePageChoosesItsStatusAfterItsCookiesAreWritten) {
    std::string security;
    AppendSecurityHeaders(security);
    worker->pageAction = [this] { worker->SetPageStatus("403 Forbidden"); };
    Exchange plain = RunRequest(*worker, "GET /zq.exe HTTP/1.1\r\n\r\n");
    EXPECT_EQ(0u, plain.answer.find("HTTP/1.1 403 Forbidden\r\nServer: TestServer/1.0\r\n"))
        << plain.answer;
    EXPECT_LT(plain.answer.find(security), plain.answer.find("Set-Cookie: Svc0A=")) << plain.answer;
    EXPECT_EQ(1u, Count(plain.answer, "HTTP/1.1 "));
    EXPECT_EQ("PAGE", plain.answer.substr(plain.answer.size() - 4));

    worker->pageAction = [this] { worker->SetPageStatus("404 Not Found"); };
    Exchange relayed = RunRequest(*worker, "Relay Banner 1.0\r\n[CgiName]zq.dll\r\n[End]\r\n");
    EXPECT_EQ(0u,
              relayed.answer.find("Status: 404 Not Found\r\n" + security + "Set-Cookie: Svc0A="))
        << relayed.answer;
    worker->pageAction = nullptr;
    relayed = RunRequest(*worker, "Relay Banner 1.0\r\n[CgiName]zq.dll\r\n[End]\r\n");
    EXPECT_EQ(0u, relayed.answer.find(security + "Set-Cookie: Svc0A=")) << relayed.answer;
}

// Cookies are Secure when a proxy that RECEPTION/RELAYPEERS lists says the request came over
// HTTPS; the same words from any other peer, loopback included, change nothing.
TEST_F(BoundWorker, OnlyAListedProxyMakesTheCookiesSecure) {
    const std::string request = "GET /acme/zq.exe HTTP/1.1\r\nX-Forwarded-Proto: https\r\n\r\n";
    Exchange other = RunRequest(*worker, request);
    EXPECT_EQ(2u, Count(other.answer, "; HttpOnly; SameSite=Lax\r\n")) << other.answer;
    EXPECT_EQ(0u, Count(other.answer, "Secure")) << other.answer;

    TempFolder listedFolder;
    WorkerTestServer listed(listedFolder, "RELAYPEERS=127.0.0.1\n");
    listed.database = entry.get();
    TestPageWorker listedWorker(&listed);
    Exchange trusted = RunRequest(listedWorker, request);
    EXPECT_EQ(2u, Count(trusted.answer, "; HttpOnly; SameSite=Lax; Secure\r\n")) << trusted.answer;
}

TEST_F(BoundWorker, ADisabledCompanyRefusesPagesButNotApiRequests) {
    entry->SetDisabled(1);
    Exchange page = RunRequest(*worker, "GET /zq.exe HTTP/1.1\r\nHost: a b&c\r\n\r\n");
    ASSERT_TRUE(page.read);
    // The key from the request stays one query value.
    std::string security;
    AppendSecurityHeaders(security);
    EXPECT_EQ("HTTP/1.1 301 Moved Permanently\r\nServer: TestServer/1.0\r\nLocation: "
              "/off.html?companyKey=a%20b%26c\r\nContent-Length: 0\r\nConnection: close\r\n" +
                  security + "\r\n",
              page.answer);

    Exchange api = RunRequest(*worker, "POST /zq.exe HTTP/1.1\r\nContent-Type: text/xml\r\n"
                                       "Content-Length: 4\r\n\r\n<x/>");
    ASSERT_TRUE(api.read);
    EXPECT_EQ(0u, api.answer.find("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(1u, Count(api.answer, "Set-Cookie: Svc0A="));
    EXPECT_EQ("API", api.answer.substr(api.answer.size() - 3));
}

TEST_F(BoundWorker, FailuresAreLoggedAndAnsweredWithoutStatementText) {
    using namespace Vantrel::Database;
    struct Case {
        std::function<void()> fail;
        std::string status;
        std::string log;    // must be in the log, followed by the page's reference
        std::string page;   // must be on the page
        std::string hidden; // in neither
    };
    // This worker knows no message written for the users: each is logged, and the page names
    // the reference of its log line.
    const std::string reference = "<p>The server could not complete the request. Reference ";
    const std::vector<Case> cases = {
        {[] {
             ThrowWithStatement(VDSHardException(150, u"Column <Bad> unknown", u"[SQLite]near x"),
                                u"SELECT Secret FROM Users");
         },
         "500 Internal Server Error",
         "* Exception 150 [User Specified][Column <Bad> unknown][[SQLite]near x]", reference,
         "Secret"},
        {[] { throw VDSHardException(158, u"connection lost", u"08006"); },
         "503 Service Unavailable", "* Exception 158 [User Specified][connection lost][08006]",
         "<h1>The server has lost its connection to the database.</h1>", "08006"},
        {[] { throw VPageTestHardException(7001, u"Bad \u00e9 <input>"); },
         "500 Internal Server Error", "* Exception 7001 [User Specified][Bad \u00e9 <input>]",
         reference, "<input>"},
        {[] { throw VPageTestSoftException(7002, u"Row <9> is gone"); }, "400 Bad Request",
         "* Exception 7002 [User Specified][Row <9> is gone]", reference, "Row"},
        {[] { throw Vantrel::Exception(Vantrel::ERROR_ASSERT); }, "500 Internal Server Error",
         "* Exception 2 [ERROR_ASSERT]", reference, "ERROR_ASSERT"},
    };
    for (const Case& c : cases) {
        worker->pageAction = c.fail;
        Exchange done = RunRequest(*worker, "GET /zq.exe HTTP/1.1\r\n\r\n");
        ASSERT_TRUE(done.read);
        std::string log = server->LogText();
        SCOPED_TRACE(c.log);
        const size_t logged = log.find(c.log);
        ASSERT_NE(std::string::npos, logged) << log;
        const size_t shown = done.answer.find(c.page);
        ASSERT_NE(std::string::npos, shown) << done.answer;
        if (c.page == reference) {
            const std::string number = done.answer.substr(shown + c.page.size(), 6);
            EXPECT_EQ(std::string::npos, number.find_first_not_of("0123456789ABCDEF")) << number;
            EXPECT_EQ(" Reference " + number,
                      log.substr(logged + c.log.size(), 11 + number.size()));
        }
        EXPECT_EQ(std::string::npos, log.find("Statement follows"));
        EXPECT_EQ(std::string::npos, BodyOf(done.answer).find(c.hidden)) << done.answer;
        // The page goes out with the failure's status, as UTF-8 with its length, the session
        // cookie that was written before the failure with it.
        EXPECT_EQ(0u, done.answer.find("HTTP/1.1 " + c.status + "\r\n")) << done.answer;
        EXPECT_EQ(1u, Count(done.answer, "Set-Cookie: Svc0A="));
        size_t body = done.answer.find("\r\n\n<HTML>");
        ASSERT_NE(std::string::npos, body);
        std::string length = "Content-length: " + std::to_string(done.answer.size() - body - 2);
        EXPECT_NE(std::string::npos, done.answer.find("Content-type: text/html; charset=utf-8\r\n" +
                                                      length + "\r\n\r\n"));
    }
    EXPECT_EQ(std::string::npos, server->LogText().find("Secret"));

    // A connection failure ends the request quietly.
    worker->pageAction = [] { throw VSocketException(300, u"VAppSocket::Send Failed"); };
    size_t before = server->LogText().size();
    Exchange quiet = RunRequest(*worker, "GET /zq.exe HTTP/1.1\r\n\r\n");
    EXPECT_EQ(std::string::npos, quiet.answer.find("Server Error"));
    EXPECT_EQ(before, server->LogText().size());
}

// A database that has run out of space fails every request the same way: the failure is
// written once, and every page names the reference of that line; another failure is written
// by itself. The count of the lines held back follows later (see the server's end-to-end tests).
TEST_F(BoundWorker, TheSameFailureMetByManyRequestsIsLoggedOnce) {
    using namespace Vantrel::Database;
    const std::string line = "* Exception 150 [User Specified][database or disk is full (13)][]";
    worker->pageAction = [] { throw VDSHardException(150, u"database or disk is full (13)", u""); };
    const std::string shown = "<p>The server could not complete the request. Reference ";
    std::set<std::string> references;
    for (int request = 0; request < 40; ++request) {
        Exchange done = RunRequest(*worker, "GET /zq.exe HTTP/1.1\r\n\r\n");
        ASSERT_TRUE(done.read);
        EXPECT_EQ(0u, done.answer.find("HTTP/1.1 500 Internal Server Error\r\n"));
        const size_t at = done.answer.find(shown);
        ASSERT_NE(std::string::npos, at) << done.answer;
        references.insert(done.answer.substr(at + shown.size(), 6));
    }
    const std::string log = server->LogText();
    EXPECT_EQ(1u, Count(log, line)) << log;
    ASSERT_EQ(1u, references.size());
    EXPECT_EQ(1u, Count(log, line + " Reference " + *references.begin())) << log;

    worker->pageAction = [] { throw VDSHardException(150, u"disk I/O error (10)", u""); };
    for (int request = 0; request < 3; ++request)
        RunRequest(*worker, "GET /zq.exe HTTP/1.1\r\n\r\n");
    EXPECT_EQ(1u, Count(server->LogText(), "[disk I/O error (10)]"));
    EXPECT_EQ(1u, Count(server->LogText(), line));
}
