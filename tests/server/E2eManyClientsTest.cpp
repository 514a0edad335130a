// The server program with many clients at once: connections that wait between their requests
// hold no place in the request queue.
#include "E2eServerSupport.h"

#include <sys/resource.h>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// Enough descriptors for the test's own ends of the connections (the server raises its own).
bool AllowDescriptors(rlim_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur >= wanted)
        return true;
    if (limit.rlim_max < wanted)
        return false;
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

const std::string kKeptRequest =
    "GET /html/a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n";

} // namespace

TEST(E2eManyClients, IdleKeepAliveConnectionsLeaveTheQueueToRequests) {
    constexpr int kHeld = 1000;
    ASSERT_TRUE(AllowDescriptors(kHeld + 200)) << "too few descriptors for the test";
    // The default configuration: QUEUE and WORKERS are not set.
    ServerProcess server(UniqueServiceName());
    WriteBytes(server.GetFolder() / "html" / "a.txt", "alpha");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();

    // Clients that asked once and keep their connections, as browsers do between pages.
    std::vector<int> held;
    for (int i = 0; i < kHeld; ++i) {
        int fd = Connect(port);
        ASSERT_GE(fd, 0) << i;
        held.push_back(fd);
        SendAll(fd, kKeptRequest);
        Response answer = Parse(ReceiveResponse(fd));
        ASSERT_EQ(answer.status, "HTTP/1.1 200 OK") << i << answer;
    }

    // Another client is answered at once.
    int other = Connect(port);
    ASSERT_GE(other, 0);
    SendAll(other, kKeptRequest);
    ASSERT_TRUE(Answers(other, 2s));
    Response answer = Parse(ReceiveResponse(other));
    EXPECT_EQ(answer.status, "HTTP/1.1 200 OK") << answer;
    EXPECT_EQ(answer.body, "alpha");
    ::close(other);

    // Every held connection is still there and gets its next answer, none the busy page.
    int busy = 0;
    for (int i = 0; i < kHeld; ++i) {
        SendAll(held[i], kKeptRequest);
        Response next = Parse(ReceiveResponse(held[i]));
        if (next.status.rfind("HTTP/1.1 503 ", 0) == 0)
            ++busy;
        EXPECT_EQ(next.body, "alpha") << i << next;
    }
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(server.Log().find("queue full"), std::string::npos) << server.Log();

    for (int fd : held)
        ::close(fd);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

namespace {

// Requests without a cookie from one client: static files on one kept connection, pages each
// on a connection of its own. The number answered with 200.
int AskWithoutCookies(int port, int files, int pages) {
    int answered = 0;
    int kept = Connect(port);
    for (int i = 0; i < files && kept >= 0; ++i) {
        SendAll(kept, kKeptRequest);
        if (Parse(ReceiveResponse(kept)).status == "HTTP/1.1 200 OK")
            ++answered;
    }
    if (kept >= 0)
        ::close(kept);
    for (int i = 0; i < pages; ++i)
        if (Fetch(port, "/zq.exe").status == "HTTP/1.1 200 OK")
            ++answered;
    return answered;
}

// Requests without a cookie, a file and a page in turn, each on a connection of its own and
// many sent at once, a round at a time: every worker takes some. The number answered with 200.
int AskAllWorkers(int port, int connections, int rounds) {
    int answered = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<int> asking;
        for (int i = 0; i < connections; ++i) {
            int fd = Connect(port);
            if (fd < 0)
                continue;
            const char* target = i % 2 ? "/html/a.txt" : "/zq.exe";
            SendAll(fd, std::string("GET ") + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            asking.push_back(fd);
        }
        for (int fd : asking) {
            if (Parse(ReceiveAll(fd)).status == "HTTP/1.1 200 OK")
                ++answered;
            ::close(fd);
        }
    }
    return answered;
}

} // namespace

TEST(E2eManyClients, RequestsWithoutACookieNeitherGrowTheServerNorItsLog) {
    // 20,000 requests here; the bounds are a tenth of those for 200,000.
    constexpr int kFiles = 10000;
    constexpr int kPages = 10000;
    constexpr uint64_t kGrowthBound = 5 * 1024 * 1024;
    constexpr size_t kLogLineBound = 10;
    ServerProcess server(UniqueServiceName());
    server.AddCompany("127.0.0.1");
    WriteBytes(server.GetFolder() / "html" / "a.txt", "alpha");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();

    // Warmed up first: the threads' first requests take memory once, and what a thread takes
    // for itself (its heap, the allocator's arena it is given when others hold theirs) it
    // keeps. So every worker is made to serve, at the same time as the others: one client's
    // requests one at a time may reach only some of them, and a busy machine the rest later.
    ASSERT_EQ(AskAllWorkers(port, 16, 40), 16 * 40) << server.Log();
    ASSERT_EQ(AskWithoutCookies(port, 500, 500), 1000) << server.Log();
    uint64_t before = ResidentBytes(server.GetPid());
    // The lines of the requests' threads: the database monitor writes on its own clock (the
    // dashboards' first refresh comes a minute after the start, within a slow run).
    const auto requestLines = [&server] {
        size_t count = 0;
        for (const auto& line : Lines(server.Log()))
            if (line.find("| dbmonitor |") == std::string::npos)
                ++count;
        return count;
    };
    size_t linesBefore = requestLines();

    ASSERT_EQ(AskWithoutCookies(port, kFiles, kPages), kFiles + kPages) << server.Log();
    uint64_t after = ResidentBytes(server.GetPid());
    size_t lines = requestLines() - linesBefore;
    EXPECT_LT(lines, kLogLineBound) << server.Log();
    if (kFreedMemoryLeavesTheProcess) {
        EXPECT_LT(after - std::min(after, before), kGrowthBound)
            << "before " << before << ", after " << after;
    }

    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}
