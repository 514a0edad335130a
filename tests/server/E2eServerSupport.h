// Support for the end-to-end tests of the server program: the real binary, copied into a
// temporary folder with its own ini file (the program reads the ini beside itself), talking
// HTTP on a free loopback port, and a few plain-socket client helpers. Company databases are
// SQLite files in the folder or, for the tests that run on both products, fresh PostgreSQL
// databases on the test cluster (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER), dropped at the end.
#pragma once

#include "base/Md5.h"
#include "data/catalogue/InitialRows.h"
#include "data/catalogue/TableCatalogue.h"
#include "data/database/DbFixture.h"
#include "data/sources/DbTestDatabases.h"
#include "platform/InstanceLock.h"
#include "server/http/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The one SystemInformation row of a company database: root user 1, English, theme 7 (in
// place of the one of the initial rows).
constexpr const char* kSystemInformationRow =
    "DELETE FROM SystemInformation;\n"
    "INSERT INTO SystemInformation (RootUserId, SystemMinDate, SystemMaxDate, BaseCurrencyId, "
    "BaseCurrencySymbol, DftTSApprPathId, DftExpApprPathId, DftTimeOffReqApprPathId, "
    "DefaultLanguageId, DefaultThemeId, BuildNumber, NonBillableTaskRateId) VALUES (1, "
    "'1899-12-31 00:00:00', '2100-01-01 00:00:00', 1, '$', 1, 1, 1, 1, 7, '1', 1);\n";

// What a company database of these tests is made of: a new company's tables, views and initial
// rows, and the system information above.
inline TestScripts NewCompanyScripts(SchemaDialect dialect) {
    return {GetCreateTablesScript(dialect, false), GetCreateViewsScript(dialect),
            GetInitialRowsScript(dialect), kSystemInformationRow};
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The message part of a log line: what follows the time stamp's "| ".
inline std::string Message(const std::string& line) {
    size_t bar = line.find("| ");
    return bar == std::string::npos ? line : line.substr(bar + 2);
}

// Checks that the messages appear in this order (others may come between).
inline void ExpectInOrder(const std::vector<std::string>& lines,
                          const std::vector<std::string>& wanted) {
    size_t at = 0;
    for (const std::string& text : wanted) {
        while (at < lines.size() && lines[at].find(text) == std::string::npos)
            ++at;
        ASSERT_LT(at, lines.size()) << "missing or out of order: " << text;
        ++at;
    }
}

// How many times longer the server takes to start, stop, answer or log something when it runs under
// a sanitizer (it is built as the tests are): the waits for those events are that much longer.
#if defined(__SANITIZE_THREAD__)
constexpr int kSanitizerSlowdown = 6;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kSanitizerSlowdown = 3;
#else
constexpr int kSanitizerSlowdown = 1;
#endif

// A client socket on the loopback port; -1 when it cannot connect.
inline int Connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    timeval timeout{5 * kSanitizerSlowdown, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    return fd;
}

inline void SendAll(int fd, const std::string& text) {
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(text.size()));
}

// Reads until the peer closes or the time-out (5 s per read, longer under a sanitizer).
inline std::string ReceiveAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

// Reads one response with a Content-Length body; the answer to a HEAD request (headOnly) ends
// with its head, whatever length it gives.
inline std::string ReceiveResponse(int fd, bool headOnly = false) {
    std::string text;
    char buffer[4096];
    for (;;) {
        size_t end = text.find("\r\n\r\n");
        if (end != std::string::npos && headOnly)
            return text;
        if (end != std::string::npos) {
            size_t length = 0;
            std::string lower = text.substr(0, end);
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            size_t header = lower.find("content-length: ");
            if (header != std::string::npos)
                length = std::stoul(text.substr(header + 16));
            if (text.size() >= end + 4 + length)
                return text;
        }
        ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

// Waits up to the time for the connection to say something; true when it did (or closed).
inline bool Answers(int fd, std::chrono::milliseconds limit) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, static_cast<int>(limit.count())) > 0;
}

// Requests, each on a connection of its own, sent one after the other: to a server whose one
// worker is held, more than its queue has places for, so that the queue stands still and what
// exceeds it is refused with the busy page.
inline std::vector<int> SendRequestsPastTheQueue(int port, int count) {
    std::vector<int> connections;
    for (int i = 0; i < count; ++i) {
        int fd = Connect(port);
        EXPECT_GE(fd, 0);
        if (fd < 0)
            break;
        SendAll(fd, "GET /html/none.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        connections.push_back(fd);
    }
    return connections;
}

// Whether memory the server frees is returned to the system, so that its resident size falls:
// the address sanitizer's allocator keeps freed blocks for a while, and the thread sanitizer's
// keeps them too, besides the shadow memory it takes for what the server touches.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kFreedMemoryLeavesTheProcess = false;
#else
constexpr bool kFreedMemoryLeavesTheProcess = true;
#endif

// The server's resident memory in bytes, from the process's status file.
inline uint64_t ResidentBytes(pid_t pid) {
    std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("VmRSS:");
    return at == std::string::npos ? 0 : std::stoull(status.substr(at + 6)) * 1024;
}

inline std::string Get(int port, const std::string& path = "/") {
    int fd = Connect(port);
    if (fd < 0)
        return std::string();
    SendAll(fd, "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    std::string answer = ReceiveAll(fd);
    ::close(fd);
    return answer;
}

// One server program in a folder of its own.
class ServerProcess {
public:
    // extraReception: more lines of section RECEPTION; extraSections: more sections, written
    // after the others.
    explicit ServerProcess(std::string serviceName, std::string extraReception = std::string(),
                           std::string extraSections = std::string())
        : m_serviceName(std::move(serviceName)), m_extraReception(std::move(extraReception)),
          m_extraSections(std::move(extraSections)) {
        char pattern[] = "/tmp/zq-e2e.XXXXXX";
        m_folder = ::mkdtemp(pattern);
        m_port = FreeLoopbackPort();
        fs::copy_file(ZQSERVER_PATH, m_folder / "zqserver");
        WriteIni();
        WriteFixedPage();
    }

    // The page a visitor gets (the sign-in page): it names the company its request reached,
    // from the marker preference that AddCompany gives each company.
    void WriteFixedPage() {
        fs::create_directories(m_folder / "templates");
        std::ofstream(m_folder / "templates" / "login.vhtml")
            << "<!DOCTYPE html>\r\n<html><head><title>Vantrel Orvane</title></head>\r\n"
               "<body><h1>Vantrel Orvane</h1>\r\n<p>The server is running.</p>\r\n"
               "<p>Company: <b>#_System.Preference.E2eCompanyKey#</b></p></body></html>\r\n";
    }

    // More lines of section DATABASE (a pool size, say), written at once and on every restart.
    void SetDatabaseLines(std::string lines) {
        m_extraDatabase = std::move(lines);
        WriteIni();
    }

    void WriteIni() {
        std::ofstream ini(m_folder / "zqserver.ini", std::ios::trunc);
        ini << "[SERVICE]\nNAME=" << m_serviceName << "\n"
            << "[RECEPTION]\nPORT=" << m_port << "\nIPADDR=127.0.0.1\nALLOWHTTPCONNECT=1\n"
            << m_extraReception << "[SOCKETS]\nSENDTIMEOUT=3000\nRECVTIMEOUT=3000\n"
            << "[DATABASE]\nDRIVER=SQLite3\nSERVER=localhost\nDBNAME="
            << (m_folder / "list.db").string() << "\n"
            << m_extraDatabase << m_extraSections;
    }

    // The configured database as a company list (the Company table of the generated
    // schema), made with the sqlite3 client.
    void CreateListDatabase() {
        fs::path script = m_folder / "list.sql";
        std::ofstream(script) << GetCreateTablesScript(SchemaDialect::SQLite, true);
        std::string command =
            "sqlite3 '" + (m_folder / "list.db").string() + "' < '" + script.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // A company database made as a new one is made (tables, views, initial rows and its
    // system information), listed under the key in the company list (made first when it is
    // not there yet), in the file named after the key or the stem.
    void AddCompany(const std::string& key, bool disabled = false, std::string stem = "") {
        if (!fs::exists(m_folder / "list.db"))
            CreateListDatabase();
        fs::path database = m_folder / ((stem.empty() ? key : stem) + ".db");
        MakeSqliteFile(database, NewCompanyScripts(SchemaDialect::SQLite));
        std::string command =
            "sqlite3 '" + database.string() +
            "' \"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('E2eCompanyKey', '" +
            key + "')\" && sqlite3 '" + (m_folder / "list.db").string() +
            "' \"INSERT INTO Company (CompanyKey, Driver, ConnectionString, Disabled) VALUES ('" +
            key + "', 'SQLite3', 'DRIVER=SQLite3;Database=" + database.string() + "', " +
            (disabled ? "1" : "0") + ")\"";
        ASSERT_EQ(std::system(command.c_str()), 0);
        m_companies[key] = "DRIVER=SQLite3;Database=" + database.string();
    }
    // The same on either product: on PostgreSQL a fresh database on the test cluster (the
    // caller skips without one: PostgresAvailable), dropped when this object goes.
    void AddCompany(Product product, const std::string& key, bool disabled = false) {
        if (product == Product::SQLite)
            return AddCompany(key, disabled);
        if (!fs::exists(m_folder / "list.db"))
            CreateListDatabase();
        auto database = std::make_unique<TestDatabase>(
            Product::PostgreSQL, NewCompanyScripts(SchemaDialect::PostgreSQL));
        {
            AdminConnection direct = database->Direct();
            direct.Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                        u"('E2eCompanyKey', '" +
                        TestDatabase::Wide(key) + u"')");
        }
        const std::string connection = Vantrel::WideToUtf8(database->ConnectionString()).GetText();
        std::string command = "sqlite3 '" + (m_folder / "list.db").string() +
                              "' \"INSERT INTO Company (CompanyKey, Driver, ConnectionString, "
                              "Disabled) VALUES ('" +
                              key + "', 'PostgreSQL Unicode', '" + connection + "', " +
                              (disabled ? "1" : "0") + ")\"";
        ASSERT_EQ(std::system(command.c_str()), 0);
        m_companies[key] = connection;
        m_postgresCompanies.push_back(std::move(database));
    }
    // A plain autocommit connection to the company database listed under the key, on either
    // product: for what a test reads or changes beside the server.
    AdminConnection CompanyConnection(const std::string& key) const {
        auto found = m_companies.find(key);
        if (found == m_companies.end())
            throw std::runtime_error("no company " + key);
        return AdminConnection(Vantrel::Utf8ToWide(found->second.c_str()));
    }
    // The connection string of the company listed under the key, for a database object of the
    // test's own beside the server.
    const std::string& CompanyConnectionString(const std::string& key) const {
        auto found = m_companies.find(key);
        if (found == m_companies.end())
            throw std::runtime_error("no company " + key);
        return found->second;
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() {
        Kill();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        // The service name is this test's own, so its lock file goes with it.
        fs::remove(Vantrel::Platform::InstanceLock::LockFilePath(m_serviceName), ignored);
    }

    // Starts the program in its folder with the arguments; its output goes to "output.txt".
    void Start(const std::vector<std::string>& arguments = {}) {
        m_pid = ::fork();
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0) {
            if (::chdir(m_folder.c_str()) != 0)
                ::_exit(127);
            int out = ::open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            std::string program = (m_folder / "zqserver").string();
            std::vector<char*> argv{program.data()};
            std::vector<std::string> copies(arguments);
            for (std::string& argument : copies)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
    }

    // Waits for the program to end by itself; its exit status, or -1 after the time.
    int WaitForExit(std::chrono::milliseconds limit = 20s) {
        auto end = std::chrono::steady_clock::now() + limit * kSanitizerSlowdown;
        while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    // Waits until the log holds the text; false after the time.
    bool WaitForLog(const std::string& text, std::chrono::milliseconds limit = 15s) {
        auto end = std::chrono::steady_clock::now() + limit * kSanitizerSlowdown;
        while (std::chrono::steady_clock::now() < end) {
            if (Log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Starts the program and waits until its reception accepts connections (it logs that it
    // listens just before it does). Should the port have been taken meanwhile by another
    // program (then a connection would reach that one), it starts again on another port.
    bool StartServing() {
        if (!fs::exists(m_folder / "list.db"))
            CreateListDatabase();
        for (int attempt = 0; attempt < 5; ++attempt) {
            Start();
            if (!WaitForLog("listening on address"))
                return false;
            bool connected = false;
            auto end = std::chrono::steady_clock::now() + 10s * kSanitizerSlowdown;
            while (!connected && std::chrono::steady_clock::now() < end) {
                int fd = Connect(m_port);
                if (fd >= 0) {
                    ::close(fd);
                    connected = true;
                } else {
                    std::this_thread::sleep_for(20ms);
                }
            }
            // A failed listen is logged right after the line waited for.
            std::this_thread::sleep_for(100ms);
            if (Log().find("could not listen") == std::string::npos)
                return connected;
            Kill();
            MovePort(FreeLoopbackPort());
        }
        return false;
    }

    // Another port in the written configuration, which keeps what the test changed in it.
    void MovePort(int port) {
        const fs::path ini = m_folder / "zqserver.ini";
        std::string text = ReadFile(ini);
        const std::string from = "\nPORT=" + std::to_string(m_port) + "\n";
        const size_t at = text.find(from);
        m_port = port;
        if (at == std::string::npos) {
            WriteIni();
            return;
        }
        text.replace(at, from.size(), "\nPORT=" + std::to_string(m_port) + "\n");
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
    }

    void Signal(int signal) {
        if (m_pid > 0)
            ::kill(m_pid, signal);
    }

    void Kill() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // The server log, in the log folder of the program's own folder.
    std::string Log() { return ReadFile(m_folder / "log" / "zqserver.log"); }
    std::string Output() { return ReadFile(m_folder / "output.txt"); }
    int GetPort() const { return m_port; }
    pid_t GetPid() const { return m_pid; }
    const fs::path& GetFolder() const { return m_folder; }

private:
    std::string m_serviceName;
    std::string m_extraReception;
    std::string m_extraSections;
    std::string m_extraDatabase;
    fs::path m_folder;
    int m_port = 0;
    pid_t m_pid = -1;
    std::map<std::string, std::string> m_companies; // key -> connection string
    // Dropped after the destructor has stopped the server that uses them.
    std::vector<std::unique_ptr<TestDatabase>> m_postgresCompanies;
};

// The name the server's cookie names begin with: a digest of the service name.
inline std::string CookieName(const std::string& serviceName) {
    return Vantrel::ComputeMD5Hex((serviceName + "VantrelCookie").c_str()).GetText();
}

// HTTP exchanges taken apart: what most request tests need.

inline const std::string kPageOf = "Company: <b>";
inline const std::string kDefaultUnavailablePage = "../html/english/databaseNotAvailable.html";

inline std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One answer taken apart. A relayed answer has no status line: every line before the blank one
// is a header.
struct Response {
    std::string raw;
    std::string status; // "HTTP/1.1 200 OK"; empty without a status line
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool complete = false; // the header block ended

    std::optional<std::string> Header(const std::string& name) const {
        for (const auto& [key, value] : headers)
            if (Lower(key) == Lower(name))
                return value;
        return std::nullopt;
    }
    // The value of the Set-Cookie line for the cookie, and its attributes ("; HttpOnly").
    std::optional<std::pair<std::string, std::string>> Cookie(const std::string& name) const {
        for (const auto& [key, value] : headers) {
            if (Lower(key) != "set-cookie" || value.rfind(name + "=", 0) != 0)
                continue;
            std::string rest = value.substr(name.size() + 1);
            size_t semicolon = rest.find(';');
            if (semicolon == std::string::npos)
                return std::pair{rest, std::string()};
            return std::pair{rest.substr(0, semicolon), rest.substr(semicolon)};
        }
        return std::nullopt;
    }
    // The company the fixed page names; empty when the answer is no such page.
    std::string Company() const {
        size_t at = body.find(kPageOf);
        if (at == std::string::npos)
            return std::string();
        at += kPageOf.size();
        return body.substr(at, body.find("</b>", at) - at);
    }
};

inline std::ostream& operator<<(std::ostream& out, const Response& response) {
    return out << "answer [" << response.raw << "]";
}

inline Response Parse(const std::string& raw) {
    Response response;
    response.raw = raw;
    size_t end = raw.find("\r\n\r\n");
    response.complete = end != std::string::npos;
    std::vector<std::string> lines = Lines(raw.substr(0, response.complete ? end : raw.size()));
    size_t first = 0;
    if (!lines.empty() && lines[0].rfind("HTTP/", 0) == 0)
        response.status = lines[first++];
    for (size_t i = first; i < lines.size(); ++i) {
        size_t colon = lines[i].find(": ");
        if (colon != std::string::npos)
            response.headers.emplace_back(lines[i].substr(0, colon), lines[i].substr(colon + 2));
    }
    if (response.complete)
        response.body = raw.substr(end + 4);
    return response;
}

// Sends the text on a new connection and reads until the server closes it.
inline Response Exchange(int port, const std::string& text) {
    int fd = Connect(port);
    EXPECT_GE(fd, 0);
    if (fd < 0)
        return Response();
    SendAll(fd, text);
    std::string answer = ReceiveAll(fd);
    ::close(fd);
    return Parse(answer);
}

// A GET without keep-alive, with extra header lines ("Name: value\r\n" each).
inline Response Fetch(int port, const std::string& target,
                      const std::string& headers = std::string(),
                      const std::string& method = "GET") {
    return Exchange(port,
                    method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
}

inline Response Post(int port, const std::string& target, const std::string& contentType,
                     const std::string& body, const std::string& headers = std::string()) {
    return Exchange(port, "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " +
                              contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n" + headers + "\r\n" + body);
}

// The session's form token as a page gives it: the value of the hidden field "formtoken";
// empty when the page has no such field.
inline std::string FormTokenOf(const std::string& page) {
    const std::string field = "name=\"formtoken\" value=\"";
    const size_t at = page.find(field);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + field.size();
    return page.substr(start, page.find('"', start) - start);
}

// The form token of the session that the cookie line brings back, read from the page the
// target names (one that holds a form; its "donotremember" keeps it from becoming the user's
// current page).
inline std::string FormToken(int port, const std::string& target, const std::string& cookieLine) {
    return FormTokenOf(Fetch(port, target, cookieLine).body);
}

// The form tokens of the sessions a test client works with, as a browser has them: each read
// once from a page of its session, the one the target names, and kept by the session's cookie
// line.
class FormTokens {
public:
    // target: a page that holds a form, with "donotremember" so that fetching it does not make
    // it the user's current page.
    explicit FormTokens(std::string target) : m_target(std::move(target)) {}

    const std::string& For(int port, const std::string& cookieLine) {
        auto found = m_tokens.find(cookieLine);
        if (found == m_tokens.end())
            found = m_tokens.emplace(cookieLine, FormToken(port, m_target, cookieLine)).first;
        return found->second;
    }
    // The url-encoded form with the session's token added.
    std::string Sign(int port, const std::string& body, const std::string& cookieLine) {
        return body + "&formtoken=" + For(port, cookieLine);
    }

private:
    std::string m_target;
    std::map<std::string, std::string> m_tokens;
};

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Replaces the first occurrence of the text in the server's ini file.
inline void EditIni(const ServerProcess& server, const std::string& from, const std::string& to) {
    fs::path ini = server.GetFolder() / "zqserver.ini";
    std::string text = ReadFile(ini);
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
}

// A client that asks for a large file and reads none of it: the worker answering it is held
// in its send (within the send time-out) until the client goes. The file is written into the
// server's folder first; the call returns once the answer has begun to come. -1 when it cannot
// connect.
inline int SendUnreadRequest(const ServerProcess& server) {
    WriteBytes(server.GetFolder() / "html" / "unread.bin", std::string(32 << 20, 'u'));
    int fd = Connect(server.GetPort());
    if (fd >= 0) {
        SendAll(fd, "GET /html/unread.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        EXPECT_TRUE(Answers(fd, std::chrono::milliseconds(10000 * kSanitizerSlowdown)));
    }
    return fd;
}

// The first page of a company opens its database and compiles its template, which takes a
// while in a slow build: one request that waits for it, so that later ones find it ready.
inline void WarmUp(int port, const std::string& target) {
    int fd = Connect(port);
    ASSERT_GE(fd, 0);
    SendAll(fd, "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(Answers(fd, 120s));
    ReceiveAll(fd);
    ::close(fd);
}

inline std::string UniqueServiceName() {
    static int counter = 0;
    return "ZqE2e" + std::to_string(::getpid()) + "x" + std::to_string(++counter);
}

} // namespace e2e
