// The server program end to end: the real binary, copied into a temporary folder with its own
// ini file (the program reads the ini beside itself), talking HTTP on a free loopback port.
#include "data/catalogue/TableCatalogue.h"
#include "server/http/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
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
std::string Message(const std::string& line) {
    size_t bar = line.find("| ");
    return bar == std::string::npos ? line : line.substr(bar + 2);
}

// Checks that the messages appear in this order (others may come between).
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    size_t at = 0;
    for (const std::string& text : wanted) {
        while (at < lines.size() && lines[at].find(text) == std::string::npos)
            ++at;
        ASSERT_LT(at, lines.size()) << "missing or out of order: " << text;
        ++at;
    }
}

// A client socket on the loopback port; -1 when it cannot connect.
int Connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    return fd;
}

void SendAll(int fd, const std::string& text) {
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(text.size()));
}

// Reads until the peer closes or the time-out (5 s per read).
std::string ReceiveAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

// Reads one response with a Content-Length body.
std::string ReceiveResponse(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        size_t end = text.find("\r\n\r\n");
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

std::string Get(int port, const std::string& path = "/") {
    int fd = Connect(port);
    if (fd < 0)
        return std::string();
    SendAll(fd, "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    std::string answer = ReceiveAll(fd);
    ::close(fd);
    return answer;
}

int counter = 0;

// One server program in a folder of its own.
class ServerProcess {
public:
    // extraReception: more lines of section RECEPTION.
    explicit ServerProcess(std::string serviceName, std::string extraReception = std::string())
        : m_serviceName(std::move(serviceName)) {
        char pattern[] = "/tmp/zq-e2e.XXXXXX";
        m_folder = ::mkdtemp(pattern);
        m_port = FreeLoopbackPort();
        fs::copy_file(ZQSERVER_PATH, m_folder / "zqserver");
        std::ofstream ini(m_folder / "zqserver.ini");
        ini << "[SERVICE]\nNAME=" << m_serviceName << "\n"
            << "[RECEPTION]\nPORT=" << m_port << "\nIPADDR=127.0.0.1\n"
            << extraReception << "[SOCKETS]\nSENDTIMEOUT=3000\nRECVTIMEOUT=3000\n"
            << "[DATABASE]\nDRIVER=SQLite3\nSERVER=localhost\nDBNAME="
            << (m_folder / "list.db").string() << "\n";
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
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() {
        Kill();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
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
        auto end = std::chrono::steady_clock::now() + limit;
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
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (Log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Starts the program and waits until the reception accepts connections (it logs that it
    // listens just before it does).
    bool StartServing() {
        CreateListDatabase();
        Start();
        if (!WaitForLog("listening on address"))
            return false;
        auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            int fd = Connect(m_port);
            if (fd >= 0) {
                ::close(fd);
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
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

    std::string Log() { return ReadFile(m_folder / "zqserver.log"); }
    std::string Output() { return ReadFile(m_folder / "output.txt"); }
    int GetPort() const { return m_port; }
    const fs::path& GetFolder() const { return m_folder; }

private:
    std::string m_serviceName;
    fs::path m_folder;
    int m_port = 0;
    pid_t m_pid = -1;
};

std::string UniqueServiceName() {
    return "ZqE2e" + std::to_string(::getpid()) + "x" + std::to_string(++counter);
}

} // namespace

TEST(E2eServer, StartsServesTheFixedPageAndStopsInOrderOnSigterm) {
    std::string name = UniqueServiceName();
    ServerProcess server(name);
    ASSERT_TRUE(server.StartServing()) << server.Log();

    std::vector<std::string> lines = Lines(server.Log());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Date\t\t     Source      Message");
    EXPECT_EQ(lines[1], std::string(87, '-'));
    EXPECT_EQ(Message(lines[2]), "main      | (started)");
    ExpectInOrder(
        lines, {"main      | reading configuration from [" +
                    (server.GetFolder() / "zqserver.ini").string() + "]",
                "main      | finished reading configuration",
                "main      | *** Orvane ver.6.7.0.8 ************************",
                "main      | * service name = [" + name + "]", "main      | *   process id = ",
                "main      | *      address = 127.0.0.1:" + std::to_string(server.GetPort()),
                "main      | *   queue size = 64", "main      | *      workers = 8",
                "main      | *       driver = SQLite3", "main      | *    pool size = 1",
                "main      | " + std::string(56, '*'), "main      | constructing database object",
                "main      | setting up", "main      | starting monitor",
                "main      | starting workers", "main      | opening reception"});

    std::string answer = Get(server.GetPort(), "/anything?x=1");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("Server: VantrelOrvane/6.7\r\n"), std::string::npos);
    EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos);
    EXPECT_NE(answer.find("text/html"), std::string::npos);
    EXPECT_NE(answer.find("<p>The server is running.</p>"), std::string::npos);

    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
    lines = Lines(server.Log());
    ExpectInOrder(lines, {"main      | reception closed", "main      | stopping workers",
                          "main      | workers stopped", "main      | stopping monitor",
                          "main      | monitor stopped"});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Message(lines.back()), "main      | (done 0)");
}

TEST(E2eServer, SecondInstanceOfTheSameServiceRefusesToStart) {
    std::string name = UniqueServiceName();
    ServerProcess first(name);
    ASSERT_TRUE(first.StartServing()) << first.Log();

    ServerProcess second(name);
    second.CreateListDatabase();
    second.Start();
    EXPECT_EQ(second.WaitForExit(), 0);
    std::vector<std::string> lines = Lines(second.Log());
    ExpectInOrder(lines, {"main      | (started)", "main      | finished reading configuration",
                          "main      | " + name + " is already running", "main      | (done 0)"});
    // The lock is taken before the banner: a refused start shows none.
    EXPECT_EQ(second.Log().find("*** Orvane"), std::string::npos);
    EXPECT_EQ(second.Log().find("opening reception"), std::string::npos);

    // Another service name runs beside the first; the first still serves.
    ServerProcess other(UniqueServiceName());
    ASSERT_TRUE(other.StartServing()) << other.Log();
    EXPECT_NE(Get(other.GetPort()).find("200 OK"), std::string::npos);
    EXPECT_NE(Get(first.GetPort()).find("200 OK"), std::string::npos);
    other.Signal(SIGINT);
    EXPECT_EQ(other.WaitForExit(), 0);
    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitForExit(), 0);
}

TEST(E2eServer, VersionAndUsage) {
    ServerProcess server(UniqueServiceName());
    server.Start({"-v"});
    EXPECT_EQ(server.WaitForExit(), 0);
    // The command log is "zqserver.log" in the current folder, which here is the program's.
    std::string log = server.Log();
    EXPECT_NE(log.find("| Orvane ver.6.7.0.8\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("can be installed only on Windows NT."), std::string::npos) << log;

    ServerProcess unknown(UniqueServiceName());
    unknown.Start({"-x"});
    EXPECT_EQ(unknown.WaitForExit(), 0);
    std::string output = unknown.Output();
    EXPECT_EQ(output.rfind("usage: zqserver [-i|-u|-s|-v|-tray]\n", 0), 0u) << output;
    EXPECT_NE(output.find("  -tray .. run in the system tray\n"), std::string::npos);
}

TEST(E2eServer, ConfigurationWithoutServiceNameFails) {
    ServerProcess server("");
    server.Start();
    EXPECT_EQ(server.WaitForExit(), 0);
    std::string log = server.Log();
    EXPECT_NE(log.find("main      | failed to read configuration"), std::string::npos) << log;
    EXPECT_EQ(log.find("opening reception"), std::string::npos);
}

TEST(E2eServer, KeepAliveConnectionServesSeveralRequests) {
    ServerProcess server(UniqueServiceName());
    ASSERT_TRUE(server.StartServing()) << server.Log();
    int fd = Connect(server.GetPort());
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 3; ++i) {
        SendAll(fd, "GET /page" + std::to_string(i) +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Keep-Alive\r\n\r\n");
        std::string answer = ReceiveResponse(fd);
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << i << ": " << answer;
        EXPECT_NE(answer.find("Connection: keep-alive"), std::string::npos);
    }
    ::close(fd);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

TEST(E2eServer, FullQueueGetsTheBusyPage) {
    ServerProcess server(UniqueServiceName(), "QUEUE=4\nWORKERS=1\n");
    ASSERT_TRUE(server.StartServing()) << server.Log();

    // The one worker is held by a request that never ends its headers.
    int held = Connect(server.GetPort());
    ASSERT_GE(held, 0);
    SendAll(held, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    std::this_thread::sleep_for(300ms);
    // Four connections fill the queue ...
    std::vector<int> waiting;
    for (int i = 0; i < 4; ++i) {
        waiting.push_back(Connect(server.GetPort()));
        ASSERT_GE(waiting.back(), 0);
    }
    std::this_thread::sleep_for(300ms);
    // ... and the fifth waiting one is refused at once.
    int refused = Connect(server.GetPort());
    ASSERT_GE(refused, 0);
    std::string answer = ReceiveAll(refused);
    ::close(refused);
    EXPECT_EQ(answer.rfind("HTTP/1.1 503 ", 0), 0u) << answer;
    EXPECT_NE(answer.find("Server Busy"), std::string::npos);
    EXPECT_NE(server.Log().find("reception | queue full"), std::string::npos);

    ::close(held);
    for (int fd : waiting)
        ::close(fd);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

TEST(E2eServer, NoUsableDatabaseEndsTheStart) {
    // An empty database file has neither the company list nor the company tables.
    ServerProcess server(UniqueServiceName());
    server.Start();
    EXPECT_EQ(server.WaitForExit(), 0);
    std::vector<std::string> lines = Lines(server.Log());
    ExpectInOrder(lines,
                  {"main      | constructing database object",
                   "main      | Database connection attempt failed", "main      | (done 0)"});
    EXPECT_EQ(server.Log().find("opening reception"), std::string::npos);
}
