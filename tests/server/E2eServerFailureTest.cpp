// The server program when things go wrong: a port that another program holds, a configuration
// that cannot be read, a database that is not there, and connections that stay silent.
#include "E2eServerSupport.h"

#include <poll.h>

#include <algorithm>
#include <optional>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// A listening socket on 127.0.0.1:port, so that the server finds the port taken.
class PortHolder {
public:
    explicit PortHolder(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_listening = m_fd >= 0 &&
                      ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                      ::listen(m_fd, 4) == 0;
    }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;
    ~PortHolder() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool IsListening() const { return m_listening; }

private:
    int m_fd = -1;
    bool m_listening = false;
};

// The server log's lines that the program's own thread writes at the end of a run.
const std::vector<std::string> orderlyEnd{
    "main      | reception closed", "main      | stopping workers", "main      | workers stopped",
    "main      | stopping monitor", "main      | monitor stopped",  "main      | (done 0)"};

void ReplaceInFile(const fs::path& path, const std::string& from, const std::string& to) {
    std::string text = ReadFile(path);
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

TEST(E2eServerFailure, PortInUseEndsTheRunWithAFailure) {
    ServerProcess server(UniqueServiceName());
    PortHolder holder(server.GetPort());
    ASSERT_TRUE(holder.IsListening());
    server.CreateListDatabase();
    server.Start();

    // Nobody is there to stop a foreground run: it ends by itself, in order, and its last line
    // says why.
    std::string where = "127.0.0.1:" + std::to_string(server.GetPort());
    EXPECT_EQ(server.WaitForExit(), 1) << server.Log();
    std::vector<std::string> lines = Lines(server.Log());
    std::vector<std::string> wanted{"reception | listening on address " + where,
                                    "reception | could not listen on address " + where};
    wanted.insert(wanted.end(), orderlyEnd.begin(), orderlyEnd.end() - 1);
    ExpectInOrder(lines, wanted);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Message(lines.back()),
              "main      | (done 1: could not listen on address " + where + ")");
}

TEST(E2eServerFailure, UnreadableConfigurationEndsTheStart) {
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& ini);
    };
    const Case cases[] = {
        {"missing", [](const fs::path& ini) { fs::remove(ini); }},
        {"a folder",
         [](const fs::path& ini) {
             fs::remove(ini);
             fs::create_directory(ini);
         }},
        // Keys before any section header belong to no section.
        {"no section header",
         [](const fs::path& ini) {
             std::ofstream(ini, std::ios::trunc) << "NAME=ZqE2eLoose\nPORT=1\n\x01\x02\xff\n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerProcess server(UniqueServiceName());
        fs::path ini = server.GetFolder() / "zqserver.ini";
        c.spoil(ini);
        server.Start();
        EXPECT_EQ(server.WaitForExit(), 1);
        std::vector<std::string> lines = Lines(server.Log());
        ExpectInOrder(lines, {"main      | (started)",
                              "main      | reading configuration from [" + ini.string() + "]",
                              "main      | failed to read configuration",
                              "main      | (done 1: failed to read configuration)"});
        EXPECT_EQ(Message(lines.back()), "main      | (done 1: failed to read configuration)");
        EXPECT_EQ(server.Log().find("*** Orvane"), std::string::npos);
        EXPECT_EQ(server.Log().find("opening reception"), std::string::npos);
    }

    // A command with no configuration shows the usage text instead.
    ServerProcess command(UniqueServiceName());
    fs::remove(command.GetFolder() / "zqserver.ini");
    command.Start({"-v"});
    EXPECT_EQ(command.WaitForExit(), 0);
    std::string output = command.Output();
    EXPECT_EQ(output.rfind("usage: zqserver [-i|-u|-s|-v|-tray]\n", 0), 0u) << output;
}

TEST(E2eServerFailure, DatabaseInAMissingFolderEndsTheStartAndCreatesNothing) {
    ServerProcess server(UniqueServiceName());
    fs::path ini = server.GetFolder() / "zqserver.ini";
    fs::path absent = server.GetFolder() / "absent";
    ReplaceInFile(ini, "DBNAME=" + (server.GetFolder() / "list.db").string(),
                  "DBNAME=" + (absent / "company.db").string() + "\nUID=clerk\nPWD=Pa55-word");
    server.Start();
    EXPECT_EQ(server.WaitForExit(), 1);

    std::string log = server.Log();
    std::vector<std::string> lines = Lines(log);
    ExpectInOrder(lines, {"main      | constructing database object",
                          "main      | Database connection attempt failed",
                          "main      | (done 1: Database connection attempt failed"});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(
        Message(lines.back()).rfind("main      | (done 1: Database connection attempt failed: ", 0),
        0u)
        << log;
    // The driver's own message comes just before the failure line.
    auto failed = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Database connection attempt failed") != std::string::npos;
    });
    ASSERT_NE(failed, lines.begin());
    std::string reason = Message(*(failed - 1));
    EXPECT_EQ(reason.rfind("main      | ", 0), 0u) << reason;
    EXPECT_GT(reason.size(), std::string("main      | ").size()) << reason;
    EXPECT_EQ(reason.find("constructing database object"), std::string::npos) << reason;
    EXPECT_EQ(log.find("opening reception"), std::string::npos);
    EXPECT_EQ(log.find("Pa55-word"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(absent));
}

TEST(E2eServerFailure, SilentConnectionsAreClosedAfterFifteenSeconds) {
    ServerProcess server(UniqueServiceName());
    fs::create_directories(server.GetFolder() / "html");
    std::ofstream(server.GetFolder() / "html" / "hello.txt") << "hello";
    ASSERT_TRUE(server.StartServing()) << server.Log();

    // One connection never says anything; the other is answered and then stays silent.
    int silent = Connect(server.GetPort());
    ASSERT_GE(silent, 0);
    Clock::time_point silentSince = Clock::now();
    int kept = Connect(server.GetPort());
    ASSERT_GE(kept, 0);
    SendAll(kept,
            "GET /html/hello.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Keep-Alive\r\n\r\n");
    std::string answer = ReceiveResponse(kept);
    Clock::time_point keptSince = Clock::now();
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("Connection: keep-alive"), std::string::npos) << answer;

    // Both are watched at once until the server closes them (recv gives 0) or 30 s pass.
    std::optional<Clock::duration> silentFor, keptFor;
    std::string unexpected;
    Clock::time_point deadline = Clock::now() + 30s;
    while ((!silentFor || !keptFor) && Clock::now() < deadline) {
        // A closed one is left out (a negative descriptor is ignored), so the wait still waits.
        pollfd watched[2] = {{silentFor ? -1 : silent, POLLIN, 0},
                             {keptFor ? -1 : kept, POLLIN, 0}};
        if (::poll(watched, 2, 200) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            std::optional<Clock::duration>& closedAfter = i == 0 ? silentFor : keptFor;
            if (watched[i].revents == 0)
                continue;
            char buffer[512];
            ssize_t n = ::recv(watched[i].fd, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n > 0)
                unexpected.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                closedAfter = Clock::now() - (i == 0 ? silentSince : keptSince);
        }
    }
    ::close(silent);
    ::close(kept);
    EXPECT_EQ(unexpected, "");

    auto seconds = [](const std::optional<Clock::duration>& d) {
        return std::chrono::duration<double>(*d).count();
    };
    ASSERT_TRUE(silentFor) << "the silent connection stayed open";
    ASSERT_TRUE(keptFor) << "the kept-alive connection stayed open";
    // The server's log, should a connection close early or late.
    EXPECT_GE(seconds(silentFor), 14.0) << server.Log();
    EXPECT_LE(seconds(silentFor), 25.0) << server.Log();
    EXPECT_GE(seconds(keptFor), 14.0);
    EXPECT_LE(seconds(keptFor), 25.0);

    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}
