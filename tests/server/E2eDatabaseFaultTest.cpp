// The server program when its company database fails under it and comes back, on each product:
// SQLite on a file system that fills up (a small one made by the test; skipped where the system
// refuses to mount one) and gets its space back, PostgreSQL whose backends go away or that
// refuses connections for a while. The requests that meet the failure answer the ordinary error
// page and write nothing; the next ones succeed without a restart; and the log holds the failure
// once with a count, not a line per request.
#include "pages/E2eCompanyPages.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace e2e;

namespace {

bool Has(const Response& page, const std::string& text) {
    return page.body.find(text) != std::string::npos;
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

constexpr const char* kFailurePage = "The server could not complete the request. Reference ";

} // namespace

class E2eDatabaseFault : public E2eCompanyPages {
protected:
    void SetUp() override {
        E2eCompanyPages::SetUp();
        if (IsSkipped() || HasFatalFailure() || !m_server)
            return;
        if (GetParam() == Product::SQLite && m_disk.empty())
            GTEST_SKIP() << "no file system of its own for the test: " << m_mountRefused;
        m_pid = m_server->GetPid();
        SignInAsAdministrator();
    }
    void TearDown() override {
        if (m_server) {
            m_server->Signal(SIGTERM);
            EXPECT_EQ(m_server->WaitForExit(), 0) << m_server->Log();
        }
        if (!m_disk.empty())
            ::umount2(m_disk.c_str(), MNT_DETACH);
    }
    // SQLite: the company's file goes onto a file system of 16 MiB of its own, where the server
    // finds it through its old name.
    void PrepareCompany(AdminConnection&) override {
        if (GetParam() != Product::SQLite)
            return;
        const fs::path disk = m_server->GetFolder() / "disk";
        fs::create_directories(disk);
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16m,mode=0700") != 0) {
            m_mountRefused = std::strerror(errno);
            return;
        }
        m_disk = disk;
        const fs::path file = m_server->GetFolder() / "acme.db";
        fs::copy_file(file, disk / "acme.db");
        fs::remove(file);
        fs::create_symlink(disk / "acme.db", file);
    }
    void FillTheDisk() {
        const int fd = ::open((m_disk / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(65536, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    void FreeTheDisk() { fs::remove(m_disk / "filler"); }

    // A new role with a description long enough to need room in the file.
    Response SaveRole(const std::string& name) {
        return Send("module=updaterole&function=add&nextpage=admin%2Froles&errorpage=admin%2Frole"
                    "&%2ARole.Name=" +
                    name + "&Role.Description=" + std::string(300000, 'd') +
                    "&Role.Disabled=0&Action_1006=on");
    }
    long long Roles(const std::string& name) {
        return Db().Exec(Wide("SELECT COUNT(*) FROM Role WHERE Name = '" + name + "'"));
    }
    long long UsageRows() { return Db().Exec(u"SELECT COUNT(*) FROM UsageStatistics"); }
    // A sign-in of a new visitor as the administrator; true when it got a signed-in session.
    bool SignInAnew() {
        const Response first = Fetch(m_server->GetPort(), "/acme/zq.exe");
        auto session = first.Cookie(m_cookie);
        if (!session)
            return false;
        const std::string headers = "Cookie: " + m_cookie + "=" + session->first + "\r\n";
        FormTokens tokens("/acme/zq.exe?nextpage=login&donotremember=1");
        const Response in =
            Post(m_server->GetPort(), "/acme/zq.exe", "application/x-www-form-urlencoded",
                 tokens.Sign(m_server->GetPort(), "module=login&userid=admin&userpass=Secret-1",
                             headers),
                 headers);
        if (in.status.find(" 500 ") != std::string::npos)
            return false;
        auto signedIn = in.Cookie(m_cookie);
        if (!signedIn)
            return false;
        return Fetch(m_server->GetPort(), "/acme/zq.exe?nextpage=main",
                     "Cookie: " + m_cookie + "=" + signedIn->first + "\r\n")
                   .body.find("<strong>admin</strong>") != std::string::npos;
    }
    // The server is still the one that started.
    bool SameProcess() const {
        return m_server->GetPid() == m_pid && m_pid > 0 && ::kill(m_pid, 0) == 0;
    }
    size_t LogLines(const std::string& part) { return CountOf(m_server->Log(), part); }

    fs::path m_disk;
    std::string m_mountRefused;
    pid_t m_pid = -1;
};

// SQLite: while the file system is full every save answers the ordinary error page and leaves
// nothing behind, nor does a sign-in that fails; once it has space again the next save and
// sign-in succeed, with no restart; the log names the failure once, not once a request.
using E2eFullDisk = E2eDatabaseFault;
using E2eLostDatabase = E2eDatabaseFault;

TEST_P(E2eFullDisk, CostsTheRequestsThatMeetItAndNothingMore) {
    ASSERT_FALSE(Has(SaveRole("Before"), kFailurePage));
    ASSERT_EQ(Roles("Before"), 1);
    const long long usage = UsageRows();

    FillTheDisk();
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The role editor's own answer to a new role it could not save.
        const Response failed = SaveRole("Full" + std::to_string(attempt));
        EXPECT_TRUE(Has(failed, "<p class=\"error\" role=\"alert\">Record already exists.</p>"))
            << failed.body;
    }
    int signedIn = 0;
    for (int attempt = 0; attempt < 3; ++attempt)
        signedIn += SignInAnew() ? 1 : 0;
    FreeTheDisk();
    for (int attempt = 0; attempt < 5; ++attempt)
        EXPECT_EQ(Roles("Full" + std::to_string(attempt)), 0);
    // A sign-in that failed wrote no usage row.
    EXPECT_EQ(UsageRows(), usage + signedIn);

    const Response saved = SaveRole("After");
    EXPECT_FALSE(Has(saved, kFailurePage)) << saved.body << m_server->Log();
    EXPECT_EQ(Roles("After"), 1);
    EXPECT_TRUE(SignInAnew()) << m_server->Log();
    EXPECT_EQ(UsageRows(), usage + signedIn + 1);
    EXPECT_TRUE(SameProcess());

    const std::string log = m_server->Log();
    EXPECT_LE(LogLines("disk is full"), 2u) << log;
    EXPECT_EQ(LogLines("no transaction is active"), 0u) << log;
}

// PostgreSQL: the company database's backends go away (only this test's database's): the
// request that meets it answers the page of a lost connection, the next ones succeed on new
// connections, and the session stays signed in.
TEST_P(E2eLostDatabase, LostBackendsCostOneRequestAndTheSessionStays) {
    ASSERT_FALSE(Has(SaveRole("Before"), kFailurePage));
    const std::u16string name = Wide(Db().Rows(u"SELECT current_database()").at(0));
    AdminConnection admin = TestDatabase::Admin();
    admin.Exec(u"SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '" +
               name + u"'");
    int failed = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Response answer = SaveRole("After" + std::to_string(attempt));
        if (answer.status.find(" 50") != std::string::npos)
            ++failed;
    }
    EXPECT_LE(failed, 1) << m_server->Log();
    EXPECT_EQ(Roles("After2"), 1);
    EXPECT_TRUE(Has(Get("nextpage=main"), "<strong>admin</strong>"));
    EXPECT_TRUE(SameProcess());
}

// PostgreSQL: the database refuses every connection for a while under many requests: each
// answers the page of a lost connection, the log holds a handful of lines with their count,
// and the first request after the database is back succeeds.
TEST_P(E2eLostDatabase, AnOutageGivesAHandfulOfLinesNotOneARequest) {
    const std::u16string name = Wide(Db().Rows(u"SELECT current_database()").at(0));
    AdminConnection admin = TestDatabase::Admin();
    const size_t before = LogLines("* Exception");
    admin.Exec(u"ALTER DATABASE " + name + u" ALLOW_CONNECTIONS false");
    admin.Exec(u"SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '" +
               name + u"'");
    int requests = 0;
    int lost = 0;
    const auto end = std::chrono::steady_clock::now() + 11s;
    while (std::chrono::steady_clock::now() < end) {
        const Response answer = Get("nextpage=main");
        ++requests;
        lost += answer.status == "HTTP/1.1 503 Service Unavailable" ? 1 : 0;
        std::this_thread::sleep_for(20ms);
    }
    admin.Exec(u"ALTER DATABASE " + name + u" ALLOW_CONNECTIONS true");
    EXPECT_GE(lost, requests - 1) << m_server->Log();
    const Response back = Get("nextpage=main");
    EXPECT_TRUE(Has(back, "<strong>admin</strong>")) << back << m_server->Log();
    EXPECT_TRUE(SameProcess());

    // Lines written while it lasted: a few, and the count of the others.
    EXPECT_TRUE(m_server->WaitForLog("since the last report", 5s)) << m_server->Log();
    const size_t lines = LogLines("* Exception") - before;
    EXPECT_GE(requests, 100);
    EXPECT_LE(lines, 10u) << m_server->Log();
}

// A file database fills its disk; a database server goes away.
INSTANTIATE_TEST_SUITE_P(Products, E2eFullDisk, testing::Values(Product::SQLite), ProductName);
INSTANTIATE_TEST_SUITE_P(Products, E2eLostDatabase, testing::Values(Product::PostgreSQL),
                         ProductName);
