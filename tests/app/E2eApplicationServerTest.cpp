// The time-and-expense server program end to end: its banner lines and settings, its
// background threads by batch processing, the busy and error pages, and page modules that
// wait for a signed-in session.
#include "server/E2eServerSupport.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(E2eApplicationServer, BannerLinesAndBackgroundThreadsFollowTheSettings) {
    struct Case {
        const char* what;
        std::string reception;
        std::string sections;
        bool emailWorker;
        bool extraLines;
    };
    const Case cases[] = {
        {"defaults", "", "", true, false},
        {"no batch processing, cluster, profiling and database debug", "BATCHPROCESSING=0\n",
         // The first line still belongs to the DATABASE section written before.
         "DEBUG=1\n[SERVER]\nCLUSTER=1\nPROFILE=1\n[DEBUG]\nMEMORY=1\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerProcess server(UniqueServiceName(), c.reception, c.sections);
        server.AddCompany("127.0.0.1");
        ASSERT_TRUE(server.StartServing()) << server.Log();
        const std::string folder = server.GetFolder().string();
        std::vector<std::string> expected = {
            "main      | *** Orvane ver.6.7.0.8 ************************",
            "main      | *   templ.dir. = [" + folder + "/templates/]",
            "main      | *    html.dir. = [" + folder + "/html/]"};
        if (c.extraLines)
            for (const char* line :
                 {"main      | * cluster mode = enabled", "main      | *    profiling = enabled",
                  "main      | *     db debug = enabled"})
                expected.push_back(line);
        expected.push_back("main      | " + std::string(56, '*'));
        expected.push_back("main      | starting dbmonitor");
        expected.push_back("main      | starting mailer");
        if (c.emailWorker)
            expected.push_back("main      | starting eworker");
        expected.push_back("main      | opening reception");
        ExpectInOrder(Lines(server.Log()), expected);
        EXPECT_EQ(Has(server.Log(), "starting eworker"), c.emailWorker);
        if (!c.extraLines) {
            EXPECT_FALSE(Has(server.Log(), "enabled")) << server.Log();
        }

        server.Signal(SIGTERM);
        EXPECT_EQ(server.WaitForExit(), 0);
        std::vector<std::string> stops = {"main      | stopping dbmonitor",
                                          "main      | stopping mailer"};
        if (c.emailWorker)
            stops.push_back("main      | stopping eworker");
        stops.push_back("main      | dbmonitor stopped");
        stops.push_back("main      | mailer stopped");
        stops.push_back("main      | (done 0)");
        ExpectInOrder(Lines(server.Log()), stops);
    }
}

TEST(E2eApplicationServer, FullQueueGetsTheBusyPage) {
    ServerProcess server(UniqueServiceName(), "QUEUE=4\nWORKERS=1\n");
    // The held worker stays held until the test lets it go.
    EditIni(server, "SENDTIMEOUT=3000", "SENDTIMEOUT=30000");
    ASSERT_TRUE(server.StartServing()) << server.Log();

    // The one worker is held by a client that reads none of its answer and four requests fill
    // the queue: it stands still, and the fifth request, finding no place, gets the busy page.
    int held = SendUnreadRequest(server);
    ASSERT_GE(held, 0);
    std::vector<int> asking = SendRequestsPastTheQueue(server.GetPort(), 5);
    ASSERT_EQ(asking.size(), 5u);
    ASSERT_TRUE(Answers(asking.back(), 30s));
    EXPECT_EQ(ReceiveAll(asking.back()),
              "HTTP/1.1 503 Service Unavailable\r\n"
              "X-Content-Type-Options: nosniff\r\nReferrer-Policy: same-origin\r\n"
              "X-Frame-Options: SAMEORIGIN\r\n"
              "Content-Security-Policy: default-src 'self'; frame-ancestors 'self'\r\n"
              "Cache-Control: No-Cache\r\nContent-Type: text/html\r\n\r\n<html>\r\n"
              "<head><meta HTTP-EQUIV=\"Refresh\" CONTENT=\"15\">\r\n"
              "<title>Server Busy</title>\r\n</head>\r\n\r\n<body>\r\n"
              "Orvane is currently busy,<BR>\r\nPlease wait while it retries your request.<BR>\r\n"
              "This may take several minutes.\r\n</body>\r\n</html>\r\n");
    EXPECT_TRUE(server.WaitForLog("reception | queue full")) << server.Log();

    // The four in the queue were waiting, not refused: once the worker is free they are served.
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

TEST(E2eApplicationServer, ErrorPagesNameTheFaultAndModulesWaitForSignIn) {
    ServerProcess server(UniqueServiceName());
    server.AddCompany("acme");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();
    WarmUp(port, "/acme/zq.exe");
    // An API request for a company that is not there: a body that is not the API's own
    // documents is answered as SOAP, with a fault.
    const std::string xml = "<?xml version=\"1.0\"?><Request/>";
    Response api = Post(port, "/nosuch/zq.exe", "text/xml", xml);
    EXPECT_EQ(api.status, "HTTP/1.1 503 Service Unavailable") << api;
    EXPECT_NE(api.body.find("<faultstring>General failure: The database you attempted to access "
                            "is not currently available.</faultstring>"),
              std::string::npos)
        << api;

    // Modules do not run for a visitor who has not signed in: the sign-in page says why.
    for (const char* query : {"module=updateuser", "module=nosuchmodule&module1=generatereport"}) {
        SCOPED_TRACE(query);
        Response answer = Fetch(port, std::string("/acme/zq.exe?") + query);
        EXPECT_EQ(answer.status, "HTTP/1.1 200 OK") << answer;
        EXPECT_EQ(answer.Company(), "acme") << answer;
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

TEST(E2eApplicationServer, FirstStartMakesTheSecretKeyFileAndLaterStartsKeepIt) {
    ServerProcess server(UniqueServiceName());
    server.AddCompany("127.0.0.1");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const fs::path key = server.GetFolder() / "zqserver.key";
    ASSERT_TRUE(fs::exists(key)) << server.Log();
    // Only the owner may read or write it.
    EXPECT_EQ(fs::status(key).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const auto read = [&] {
        std::ifstream in(key, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string first = read();
    EXPECT_FALSE(first.empty());
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);

    ASSERT_TRUE(server.StartServing()) << server.Log();
    EXPECT_EQ(read(), first);
    EXPECT_FALSE(Has(server.Log(), "secret key file")) << server.Log();
}
