// The server program end to end: start, the log, the single instance, the command line, keep-
// alive connections, the busy page and a start without a usable database.
#include "E2eServerSupport.h"

using namespace e2e;
using namespace std::chrono_literals;

TEST(E2eServer, StartsServesTheFixedPageAndStopsInOrderOnSigterm) {
    std::string name = UniqueServiceName();
    ServerProcess server(name);
    server.AddCompany("127.0.0.1");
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

    std::string answer = Get(server.GetPort(), "/zq.exe?x=1");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("Server: VantrelOrvane/6.7\r\n"), std::string::npos);
    EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos);
    EXPECT_NE(answer.find("text/html"), std::string::npos);
    EXPECT_NE(answer.find("<p>The server is running.</p>"), std::string::npos);
    EXPECT_NE(answer.find("Company: <b>127.0.0.1</b>"), std::string::npos);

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
    first.AddCompany("127.0.0.1");
    ASSERT_TRUE(first.StartServing()) << first.Log();

    ServerProcess second(name);
    second.CreateListDatabase();
    second.Start();
    EXPECT_EQ(second.WaitForExit(), 1);
    std::vector<std::string> lines = Lines(second.Log());
    ExpectInOrder(lines, {"main      | (started)", "main      | finished reading configuration",
                          "main      | " + name + " is already running"});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Message(lines.back()), "main      | (done 1: " + name + " is already running)");
    // The lock is taken before the banner: a refused start shows none.
    EXPECT_EQ(second.Log().find("*** Orvane"), std::string::npos);
    EXPECT_EQ(second.Log().find("opening reception"), std::string::npos);

    // Another service name runs beside the first; the first still serves.
    ServerProcess other(UniqueServiceName());
    other.AddCompany("127.0.0.1");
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
    std::string log = ReadFile(server.GetFolder() / "zqserver.log");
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
    EXPECT_EQ(server.WaitForExit(), 1);
    std::string log = server.Log();
    EXPECT_NE(log.find("main      | failed to read configuration"), std::string::npos) << log;
    EXPECT_EQ(Message(Lines(log).back()), "main      | (done 1: failed to read configuration)");
    EXPECT_EQ(log.find("opening reception"), std::string::npos);
}

TEST(E2eServer, KeepAliveConnectionServesSeveralRequests) {
    ServerProcess server(UniqueServiceName());
    fs::create_directories(server.GetFolder() / "html");
    std::ofstream(server.GetFolder() / "html" / "hello.txt") << "hello";
    ASSERT_TRUE(server.StartServing()) << server.Log();
    int fd = Connect(server.GetPort());
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 3; ++i) {
        SendAll(fd, "GET /html/hello.txt?n=" + std::to_string(i) +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Keep-Alive\r\n\r\n");
        std::string answer = ReceiveResponse(fd);
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << i << ": " << answer;
        EXPECT_NE(answer.find("Connection: keep-alive"), std::string::npos);
        EXPECT_EQ(answer.substr(answer.size() - 5), "hello");
    }
    ::close(fd);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

TEST(E2eServer, PipelinedRequestsAreAllAnsweredInOrder) {
    ServerProcess server(UniqueServiceName(), "WORKERS=1\n");
    fs::create_directories(server.GetFolder() / "html");
    std::ofstream(server.GetFolder() / "html" / "hello.txt") << "hello";
    ASSERT_TRUE(server.StartServing()) << server.Log();
    int fd = Connect(server.GetPort());
    ASSERT_GE(fd, 0);
    // More requests in one send than a worker answers in a row: every one of them has been
    // read ahead by the time the first is answered, none is left waiting for more bytes.
    // One asks for a missing file, and the last one ends the connection.
    const int count = 40;
    std::string requests;
    for (int i = 0; i < count; ++i)
        requests += "GET /html/" + std::string(i == 7 ? "none" : "hello") +
                    ".txt?n=" + std::to_string(i) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: " +
                    (i + 1 < count ? "keep-alive" : "close") + "\r\n\r\n";
    SendAll(fd, requests);
    std::string all = ReceiveAll(fd);
    ::close(fd);

    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        size_t end = all.find("\r\n\r\n", at);
        ASSERT_NE(end, std::string::npos) << all.substr(at);
        std::string head = all.substr(at, end + 4 - at);
        size_t length = head.find("Content-length: ");
        ASSERT_NE(length, std::string::npos) << head;
        size_t size = std::stoul(head.substr(length + 16));
        std::string body = all.substr(end + 4, size);
        at = end + 4 + size;
        if (i == 7) {
            EXPECT_EQ(head.rfind("HTTP/1.1 404 ", 0), 0u) << head;
            EXPECT_EQ(body, "/html/none.txt?n=7 not found on this server.");
        } else {
            EXPECT_EQ(head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << head;
            EXPECT_EQ(body, "hello");
        }
        EXPECT_NE(head.find(i + 1 < count ? "Connection: keep-alive" : "Connection: close"),
                  std::string::npos)
            << head;
    }
    EXPECT_EQ(at, all.size());
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

TEST(E2eServer, ARequestThatFindsNoPlaceGetsTheBusyPage) {
    ServerProcess server(UniqueServiceName(), "QUEUE=4\nWORKERS=1\n");
    EditIni(server, "SENDTIMEOUT=3000", "SENDTIMEOUT=30000");
    ASSERT_TRUE(server.StartServing()) << server.Log();

    // The one worker is held by a client that reads none of its answer and four requests fill
    // the queue: it stands still, and the fifth request, finding no place, gets the busy page.
    int held = SendUnreadRequest(server);
    ASSERT_GE(held, 0);
    std::vector<int> asking = SendRequestsPastTheQueue(server.GetPort(), 5);
    ASSERT_EQ(asking.size(), 5u);
    ASSERT_TRUE(Answers(asking.back(), 30s));
    std::string answer = ReceiveAll(asking.back());
    EXPECT_EQ(answer.rfind("HTTP/1.1 503 ", 0), 0u) << answer;
    EXPECT_NE(answer.find("Server Busy"), std::string::npos);
    EXPECT_TRUE(server.WaitForLog("reception | queue full")) << server.Log();

    // Once the worker is free, the queued requests are answered.
    ::close(held);
    for (size_t i = 0; i < 4; ++i) {
        std::string queued = ReceiveResponse(asking[i]);
        EXPECT_EQ(queued.rfind("HTTP/1.1 404 ", 0), 0u) << i << ": " << queued;
    }
    for (int fd : asking)
        ::close(fd);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

TEST(E2eServer, NoUsableDatabaseEndsTheStart) {
    // An empty database file has neither the company list nor the company tables.
    ServerProcess server(UniqueServiceName());
    server.Start();
    EXPECT_EQ(server.WaitForExit(), 1);
    std::vector<std::string> lines = Lines(server.Log());
    ExpectInOrder(lines, {"main      | constructing database object",
                          "main      | Database connection attempt failed",
                          "main      | (done 1: Database connection attempt failed"});
    EXPECT_EQ(server.Log().find("opening reception"), std::string::npos);
}
