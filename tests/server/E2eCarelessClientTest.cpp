// The server program under careless and hostile clients: redirects that must stay on the host,
// keep-alive answers that must say where they end, cookie names that must match whole, escapes
// that must not turn into other characters, settings that must take effect, and log lines that
// a client must not be able to multiply.
#include "E2eServerSupport.h"

#include <poll.h>

#include <algorithm>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

bool HasHeader(const Response& response, const std::string& name, const std::string& value) {
    auto found = response.Header(name);
    return found && Lower(*found) == Lower(value);
}

// One answer read from a keep-alive connection: the header block, then the body by its length,
// or up to the close when the answer says it closes. An answer with neither would leave the
// client waiting: framed is then false and the body is not read.
struct KeptAnswer {
    Response response;
    bool framed = false;
};

KeptAnswer ReadKeptAnswer(int fd) {
    std::string raw;
    char buffer[4096];
    while (raw.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0)
            break;
        raw.append(buffer, static_cast<size_t>(n));
    }
    KeptAnswer answer;
    answer.response = Parse(raw);
    auto length = answer.response.Header("Content-Length");
    if (length) {
        answer.framed = true;
        size_t want = std::stoul(*length);
        while (answer.response.body.size() < want) {
            ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            answer.response.body.append(buffer, static_cast<size_t>(n));
        }
    } else if (HasHeader(answer.response, "Connection", "close")) {
        answer.framed = true;
        answer.response.body += ReceiveAll(fd);
    }
    return answer;
}

// True when the location stays on the host that sent it: a path that a browser cannot read
// as "//host" ('\' counts as '/' to a browser), also once decoded.
bool StaysOnHost(std::string location) {
    auto onHost = [](const std::string& text) {
        return !text.empty() && text[0] == '/' &&
               (text.size() == 1 || (text[1] != '/' && text[1] != '\\'));
    };
    if (!onHost(location))
        return false;
    std::string decoded;
    for (size_t i = 0; i < location.size(); ++i) {
        if (location[i] == '%' && i + 2 < location.size()) {
            decoded.push_back(static_cast<char>(std::stoi(location.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            decoded.push_back(location[i]);
        }
    }
    return onHost(decoded);
}

size_t CountLines(const std::string& log, const std::string& text) {
    std::vector<std::string> lines = Lines(log);
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
        return line.find(text) != std::string::npos;
    }));
}

} // namespace

TEST(E2eCarelessClient, NoRedirectSendsTheBrowserToAnotherHost) {
    ServerProcess server(UniqueServiceName());
    fs::create_directories(server.GetFolder() / "html" / "docs");
    server.AddCompany("acme");
    ASSERT_TRUE(server.StartServing()) << server.Log();

    const char* targets[] = {
        "//evil.example",   "//evil.example/x",    "/\\evil.example",     "/%2F%2Fevil.example",
        "/%2fevil.example", "/%5Cevil.example",    "/%5C%5Cevil.example", "/%u002Fevil.example",
        "///evil.example",  "/html//evil.example", "/html/docs",          "/acme",
    };
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        Response answer = Fetch(server.GetPort(), target);
        ASSERT_TRUE(answer.complete) << answer;
        if (auto location = answer.Header("Location")) {
            EXPECT_TRUE(StaysOnHost(*location)) << *location;
        }
    }
    // The folder redirects themselves still work.
    EXPECT_EQ(Fetch(server.GetPort(), "/acme").Header("Location"), "/acme/");
    EXPECT_EQ(Fetch(server.GetPort(), "/html/docs").Header("Location"), "/html/docs/");
}

TEST(E2eCarelessClient, EveryKeepAliveAnswerHasALengthOrCloses) {
    ServerProcess server(UniqueServiceName());
    fs::create_directories(server.GetFolder() / "html" / "docs");
    WriteBytes(server.GetFolder() / "html" / "a.txt", "alpha");
    server.AddCompany("acme");
    ASSERT_TRUE(server.StartServing()) << server.Log();

    const std::string keep = "Host: 127.0.0.1\r\nConnection: Keep-Alive\r\n";
    const std::string xml = "<?xml version=\"1.0\"?><Request/>";
    const std::string requests[] = {
        "GET /html/docs HTTP/1.1\r\n" + keep + "\r\n",
        "GET /html/a.txt HTTP/1.1\r\n" + keep + "\r\n",
        "GET /html/none.txt HTTP/1.1\r\n" + keep + "\r\n",
        // An API request for a company that does not exist: the "not available" page.
        "POST /nosuch/zq.exe HTTP/1.1\r\n" + keep + "Content-Type: text/xml\r\nContent-Length: " +
            std::to_string(xml.size()) + "\r\n\r\n" + xml,
        "GET /acme HTTP/1.1\r\n" + keep + "\r\n",
        "GET /acme/zq.exe HTTP/1.1\r\n" + keep + "\r\n",
        "GET /html/a.txt HTTP/1.1\r\n" + keep + "\r\n",
    };
    int fd = -1;
    for (const std::string& request : requests) {
        SCOPED_TRACE(request.substr(0, request.find('\r')));
        if (fd < 0)
            fd = Connect(server.GetPort());
        ASSERT_GE(fd, 0);
        SendAll(fd, request);
        KeptAnswer answer = ReadKeptAnswer(fd);
        ASSERT_TRUE(answer.response.complete) << answer.response;
        EXPECT_TRUE(answer.framed) << answer.response;
        if (!answer.framed || HasHeader(answer.response, "Connection", "close")) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd >= 0)
        ::close(fd);
}

TEST(E2eCarelessClient, ACodedBodyIsRefusedAndNeverReadAsTheNextRequest) {
    ServerProcess server(UniqueServiceName());
    WriteBytes(server.GetFolder() / "html" / "a.txt", "alpha");
    ASSERT_TRUE(server.StartServing()) << server.Log();

    // The body, read by a length it does not have, would be a request of its own.
    const std::string inner = "GET /html/a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (const char* coding : {"chunked", "gzip, chunked"}) {
        SCOPED_TRACE(coding);
        int fd = Connect(server.GetPort());
        ASSERT_GE(fd, 0);
        SendAll(fd, std::string("POST /html/a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: "
                                "Keep-Alive\r\nTransfer-Encoding: ") +
                        coding + "\r\n\r\n" + inner);
        const std::string answer = ReceiveAll(fd);
        ::close(fd);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 501 Not Implemented\r\n")) << answer;
        EXPECT_TRUE(HasHeader(Parse(answer), "Connection", "close")) << answer;
        EXPECT_EQ(answer.find("alpha"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << answer;
    }
}

TEST(E2eCarelessClient, CookieNamesMatchWhole) {
    std::string name = UniqueServiceName();
    ServerProcess server(name);
    server.AddCompany("acme");
    server.AddCompany("127.0.0.1");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const std::string sessionCookie = CookieName(name) + "0A";
    Response first = Fetch(server.GetPort(), "/acme/zq.exe");
    auto id = first.Cookie(sessionCookie);
    ASSERT_TRUE(id) << first;
    // Brought back once, the session is its client's: later requests of the same address
    // without it do not replace it.
    EXPECT_EQ(
        Fetch(server.GetPort(), "/zq.exe", "Cookie: " + sessionCookie + "=" + id->first + "\r\n")
            .Company(),
        "acme");

    // Neither a longer name that ends with the session cookie's nor the name inside another
    // cookie's value reaches the session: each starts a new one, on the host's company.
    const std::string cookies[] = {
        "x" + sessionCookie + "=" + id->first,
        "note=" + sessionCookie + "=" + id->first,
        "note=\"a;" + sessionCookie + "=" + id->first + "\"",
    };
    for (const std::string& cookie : cookies) {
        SCOPED_TRACE(cookie);
        Response answer = Fetch(server.GetPort(), "/zq.exe", "Cookie: " + cookie + "\r\n");
        EXPECT_TRUE(answer.Cookie(sessionCookie)) << answer;
        EXPECT_EQ(answer.Company(), "127.0.0.1") << answer;
    }
    // The whole name still does.
    Response again = Fetch(server.GetPort(), "/zq.exe",
                           "Cookie: a=1; " + sessionCookie + "=" + id->first + "\r\n");
    EXPECT_FALSE(again.Cookie(sessionCookie)) << again;
    EXPECT_EQ(again.Company(), "acme") << again;
}

TEST(E2eCarelessClient, WideEscapesInPathsAreWholeCharacters) {
    ServerProcess server(UniqueServiceName());
    WriteBytes(server.GetFolder() / "html" / "\xC4\x80.txt", "A with macron");
    WriteBytes(server.GetFolder() / "html" / "\xC3\xA9t\xC3\xA9.txt", "summer");
    WriteBytes(server.GetFolder() / "secret.txt", "top secret");
    server.AddCompany("\xC3\xA9"
                      "cole",
                      false, "ecole");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();

    // %u0100 is one character, not a zero byte that cuts the name.
    Response macron = Fetch(port, "/html/%u0100.txt");
    EXPECT_EQ(macron.status, "HTTP/1.1 200 OK") << macron;
    EXPECT_EQ(macron.body, "A with macron");
    Response summer = Fetch(port, "/html/%u00E9t%u00e9.txt");
    EXPECT_EQ(summer.body, "summer") << summer;
    EXPECT_EQ(Fetch(port, "/html/%C3%A9t%C3%A9.txt").body, "summer");
    // %u012E is a letter, never a dot.
    for (const char* target :
         {"/html/%u012E%u012E/secret.txt", "/html/%u012E%u012E%u002Fsecret.txt"}) {
        Response answer = Fetch(port, target);
        EXPECT_EQ(answer.body.find("top secret"), std::string::npos) << answer;
    }
    // The company key of the path is decoded the same way.
    Response company = Fetch(port, "/%u00E9cole/zq.exe");
    EXPECT_EQ(company.Company(), "\xC3\xA9"
                                 "cole")
        << company << server.Log();
}

TEST(E2eCarelessClient, StaticFileCachingFollowsItsSetting) {
    struct Case {
        const char* caching;
        bool changedFileServedChanged;
    };
    const Case cases[] = {{"[Caching]\nContentFiles=None\n", true},
                          {"[Caching]\nContentFiles=Lazy\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caching);
        ServerProcess server(UniqueServiceName(), "", c.caching);
        fs::path file = server.GetFolder() / "html" / "note.txt";
        WriteBytes(file, "first");
        ASSERT_TRUE(server.StartServing()) << server.Log();
        EXPECT_EQ(Fetch(server.GetPort(), "/html/note.txt").body, "first");
        WriteBytes(file, "second and longer");
        EXPECT_EQ(Fetch(server.GetPort(), "/html/note.txt").body,
                  c.changedFileServedChanged ? "second and longer" : "first");
    }
}

TEST(E2eCarelessClient, DescriptorFileIsLoaded) {
    ServerProcess server(UniqueServiceName());
    fs::path descriptor = server.GetFolder() / "tables.txt";
    // A second view of the role table, under a name of its own.
    std::ofstream(descriptor) << "table,RoleNames,Role\n"
                                 "field,Id,Id,yes,sequence,no,1\n"
                                 "field,Name,Name,no,char,no,50\n";
    EditIni(server, "[DATABASE]\n", "[DATABASE]\nDESCRIPTOR=" + descriptor.string() + "\n");
    server.AddCompany("127.0.0.1");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    EXPECT_NE(server.Log().find("main      | *   descriptor = " + descriptor.string()),
              std::string::npos);
    EXPECT_NE(server.Log().find("main      | Descriptor file '" + descriptor.string() +
                                "' loaded successfully"),
              std::string::npos)
        << server.Log();
    Response page = Fetch(server.GetPort(), "/zq.exe");
    EXPECT_NE(page.Company(), "") << page << server.Log();
}

TEST(E2eCarelessClient, PortAboveTheRangeIsRefusedAtStart) {
    ServerProcess server(UniqueServiceName());
    EditIni(server, "PORT=" + std::to_string(server.GetPort()) + "\n", "PORT=65616\n");
    server.CreateListDatabase();
    server.Start();
    // A failure to whoever started it, with the reason as the log's last line.
    EXPECT_EQ(server.WaitForExit(10s), 1);
    std::string log = server.Log();
    std::vector<std::string> lines = Lines(log);
    ExpectInOrder(lines, {"main      | PORT 65616 is not a port number",
                          "main      | failed to read configuration"});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Message(lines.back()),
              "main      | (done 1: PORT 65616 is not a port number (0 to 65535))");
    EXPECT_EQ(log.find("listening"), std::string::npos) << log;
}

TEST(E2eCarelessClient, QueueFullLinesAreCountedNotRepeated) {
    ServerProcess server(UniqueServiceName(), "QUEUE=4\nWORKERS=1\n");
    // The one worker is held by a client that reads none of its answer.
    EditIni(server, "SENDTIMEOUT=3000", "SENDTIMEOUT=30000");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();
    int held = SendUnreadRequest(server);
    ASSERT_GE(held, 0);

    // Four requests take the queue's places; the other 41 are refused once the full queue has
    // stood still.
    std::vector<int> asking = SendRequestsPastTheQueue(port, 45);
    ASSERT_EQ(asking.size(), 45u);
    int refused = 0;
    std::vector<pollfd> watched;
    for (int fd : asking)
        watched.push_back(pollfd{fd, POLLIN, 0});
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (refused < 41 && std::chrono::steady_clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (::poll(watched.data(), watched.size(), static_cast<int>(left.count())) <= 0)
            break;
        for (pollfd& entry : watched) {
            if (entry.fd < 0 || entry.revents == 0)
                continue;
            std::string answer = ReceiveAll(entry.fd);
            EXPECT_EQ(answer.rfind("HTTP/1.1 503 ", 0), 0u) << answer;
            ++refused;
            entry.fd = -1; // answered: no longer watched
        }
    }
    EXPECT_EQ(refused, 41);
    // Many refusals make one line ...
    EXPECT_EQ(CountLines(server.Log(), "reception | queue full"), 1u) << server.Log();
    // ... and one more with the count of the others once the interval has passed.
    EXPECT_TRUE(server.WaitForLog("reception | queue full (40 more since the last report)", 20s))
        << server.Log();

    ::close(held);
    for (int fd : asking)
        ::close(fd);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

TEST(E2eCarelessClient, SlowClientsDoNotHoldTheWorkers) {
    ServerProcess server(UniqueServiceName(), "WORKERS=2\n");
    WriteBytes(server.GetFolder() / "html" / "a.txt", "alpha");
    // Larger than what the connection's buffers take while its client does not read.
    WriteBytes(server.GetFolder() / "html" / "big.bin", std::string(32 << 20, 'b'));
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();

    // Clients that send part of a request and then nothing ...
    std::vector<int> slow;
    const std::string parts[] = {"G", "GET /html/a.txt HTTP/1.1\r\n",
                                 "GET /html/a.txt HTTP/1.1\r\nHost: x"};
    for (int i = 0; i < 8; ++i) {
        slow.push_back(Connect(port));
        ASSERT_GE(slow.back(), 0);
        SendAll(slow.back(), parts[i % 3]);
    }
    // ... and one that asks for a large file and does not read it.
    int reader = Connect(port);
    ASSERT_GE(reader, 0);
    SendAll(reader, "GET /html/big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(Answers(reader, 5s * kSanitizerSlowdown));

    // A normal request is still answered at once, again and again.
    for (int i = 0; i < 5; ++i) {
        auto start = std::chrono::steady_clock::now();
        Response answer = Fetch(port, "/html/a.txt");
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(answer.body, "alpha") << answer;
        EXPECT_LT(took, 1s) << i;
    }
    // A slow client that ends its request is answered: what it sent first was kept.
    SendAll(slow[2], "\r\n\r\n");
    EXPECT_EQ(Parse(ReceiveResponse(slow[2])).body, "alpha");

    for (int fd : slow)
        ::close(fd);
    ::close(reader);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

// Clients that send their request a byte at a time, each byte well within the receive time-out:
// the head and the body each have a deadline of their own (a second here), and the one worker
// is free again for others once it has passed. The pace of the bytes only spaces them out; the
// test waits for the server's answer, never for a time.
TEST(E2eCarelessClient, TricklingClientsAreCutOffAtTheirDeadline) {
    ServerProcess server(UniqueServiceName(), "WORKERS=1\nHEADTIMEOUT=1\nBODYTIMEOUT=1\n");
    EditIni(server, "RECVTIMEOUT=3000", "RECVTIMEOUT=60000");
    WriteBytes(server.GetFolder() / "html" / "a.txt", "alpha");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();

    struct Case {
        const char* name;
        std::string start;
    } cases[] = {
        {"head", "GET /html/a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "},
        {"body", "POST /zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                 "application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\nmodule="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = Connect(port);
        ASSERT_GE(fd, 0);
        SendAll(fd, c.start);
        // Far fewer bytes than the request needs, and more time than its deadline allows.
        bool answered = false;
        for (int sent = 0; sent < 40 && !answered; ++sent) {
            answered = Answers(fd, 250ms);
            if (!answered)
                ::send(fd, "x", 1, MSG_NOSIGNAL);
        }
        ASSERT_TRUE(answered);
        Response answer = Parse(ReceiveAll(fd));
        EXPECT_EQ(answer.status, "HTTP/1.1 408 Request Timeout") << answer;
        ::close(fd);
        EXPECT_EQ(Fetch(port, "/html/a.txt").body, "alpha");
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

// Far more clients than workers that keep sending their request heads a byte at a time: each
// byte is taken as it comes and the connection waits for the next one away from the worker, so
// an ordinary request is answered between the bytes all the same. A worker that waited even a
// moment on each partial head would spend longer on one round of bytes than the ordinary
// client's receive time-out. Once its deadline has passed, each slow head is closed with 408
// at its next byte, however many times it went back to wait. The test waits for answers only.
TEST(E2eCarelessClient, TricklingHeadsLeaveTheWorkerFree) {
    ServerProcess server(UniqueServiceName(), "WORKERS=1\nHEADTIMEOUT=2\n");
    WriteBytes(server.GetFolder() / "html" / "a.txt", "alpha");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();

    constexpr int kTrickling = 150;
    std::vector<int> slow;
    for (int i = 0; i < kTrickling; ++i) {
        slow.push_back(Connect(port));
        ASSERT_GE(slow.back(), 0);
        SendAll(slow.back(), "GET /html/a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    }
    std::vector<std::string> endings(kTrickling);
    int open = kTrickling;
    for (int round = 0; open > 0 && round < 1000; ++round) {
        for (int i = 0; i < kTrickling; ++i)
            if (slow[i] >= 0)
                ::send(slow[i], "x", 1, MSG_NOSIGNAL);
        ASSERT_EQ(Fetch(port, "/html/a.txt").body, "alpha") << "round " << round;
        // The next round when the first open slow head is answered, or after a short look.
        for (int i = 0, looked = 0; i < kTrickling; ++i) {
            if (slow[i] < 0 || !Answers(slow[i], looked++ ? 0ms : 20ms))
                continue;
            endings[i] = Parse(ReceiveAll(slow[i])).status;
            ::close(slow[i]);
            slow[i] = -1;
            --open;
        }
    }
    EXPECT_EQ(open, 0);
    for (int i = 0; i < kTrickling; ++i) {
        if (slow[i] >= 0)
            ::close(slow[i]);
        EXPECT_EQ(endings[i], "HTTP/1.1 408 Request Timeout") << i;
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

// Clients that send their request bodies a byte at a time beside others that ask for a file:
// each part of a body is taken as it comes and the connection waits for the rest away from the
// one worker, which answers the others between the bytes, before any slow body's deadline. A
// body that comes whole in time, in pieces, is answered as if it had come at once, and so is
// the next request on its connection. Each slow body is answered 408 once its deadline has
// passed, whether it goes on trickling or falls silent. The test waits for answers only.
TEST(E2eCarelessClient, TricklingBodiesLeaveTheWorkerFree) {
    ServerProcess server(UniqueServiceName(), "WORKERS=1\nBODYTIMEOUT=2\n");
    // A worker that waited for a body would wait far longer than the deadline for each byte.
    EditIni(server, "RECVTIMEOUT=3000", "RECVTIMEOUT=60000");
    WriteBytes(server.GetFolder() / "html" / "a.txt", "alpha");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();
    const std::string head = "POST /zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                             "application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\n";

    constexpr int kTrickling = 8;
    std::vector<int> slow;
    for (int i = 0; i < kTrickling + 1; ++i) {
        slow.push_back(Connect(port));
        ASSERT_GE(slow.back(), 0);
        SendAll(slow.back(), head + "module=");
    }
    // The last one falls silent.
    const int silent = kTrickling;
    // A body in three pieces, each sent after a file was answered, on a kept-alive connection.
    int pieces = Connect(port);
    ASSERT_GE(pieces, 0);
    SendAll(pieces, "POST /html/a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Keep-Alive\r\n"
                    "Content-Length: 8\r\n\r\nnot");
    for (const char* piece : {"e=o", "ne"}) {
        ASSERT_EQ(Fetch(port, "/html/a.txt").body, "alpha");
        SendAll(pieces, piece);
    }
    Response whole = Parse(ReceiveResponse(pieces));
    EXPECT_EQ(whole.status, "HTTP/1.1 200 OK") << whole;
    EXPECT_EQ(whole.body, "alpha");
    SendAll(pieces, "GET /html/a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(Parse(ReceiveResponse(pieces)).body, "alpha");
    ::close(pieces);

    std::vector<std::string> endings(slow.size());
    size_t open = slow.size();
    for (int round = 0; open > 0 && round < 1000; ++round) {
        for (int i = 0; i < kTrickling; ++i)
            if (slow[i] >= 0)
                ::send(slow[i], "x", 1, MSG_NOSIGNAL);
        ASSERT_EQ(Fetch(port, "/html/a.txt").body, "alpha") << "round " << round;
        // Answered beside the slow bodies: none of them has had its answer yet.
        if (round == 0) {
            for (size_t i = 0; i < slow.size(); ++i)
                EXPECT_FALSE(Answers(slow[i], 0ms)) << i;
        }
        for (size_t i = 0, looked = 0; i < slow.size(); ++i) {
            if (slow[i] < 0 || !Answers(slow[i], looked++ ? 0ms : 20ms))
                continue;
            endings[i] = Parse(ReceiveAll(slow[i])).status;
            ::close(slow[i]);
            slow[i] = -1;
            --open;
        }
    }
    EXPECT_EQ(open, 0u);
    for (size_t i = 0; i < slow.size(); ++i) {
        if (slow[i] >= 0)
            ::close(slow[i]);
        EXPECT_EQ(endings[i], "HTTP/1.1 408 Request Timeout") << (i == silent ? "silent" : "") << i;
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

TEST(E2eCarelessClient, StoppingDoesNotWaitForClientsThatHoldTheWorkers) {
    ServerProcess server(UniqueServiceName(), "WORKERS=2\n");
    EditIni(server, "SENDTIMEOUT=3000\nRECVTIMEOUT=3000", "SENDTIMEOUT=60000\nRECVTIMEOUT=60000");
    WriteBytes(server.GetFolder() / "html" / "big.bin", std::string(32 << 20, 'b'));
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();

    // One worker waits for the rest of a head larger than is gathered before it is read, the
    // other for a client that does not read.
    int sender = Connect(port);
    ASSERT_GE(sender, 0);
    std::string head = "GET /html/a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    while (head.size() <= 80 * 1024) // a head gathered whole may have 64 KiB
        head += "X-Pad: " + std::string(1000, 'p') + "\r\n";
    SendAll(sender, head);
    int reader = Connect(port);
    ASSERT_GE(reader, 0);
    SendAll(reader, "GET /html/big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(Answers(reader, 5s * kSanitizerSlowdown));

    auto start = std::chrono::steady_clock::now();
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(20s), 0) << server.Log();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    std::vector<std::string> lines = Lines(server.Log());
    ExpectInOrder(lines, {"main      | stopping workers", "main      | workers stopped",
                          "main      | monitor stopped", "main      | (done 0)"});
    EXPECT_EQ(server.Log().find("detached"), std::string::npos) << server.Log();
    EXPECT_EQ(server.Output().find("detached"), std::string::npos) << server.Output();
    ::close(sender);
    ::close(reader);
}

TEST(E2eCarelessClient, StaticFilesAreHeldOnceAndWithinTheirBound) {
    const uint64_t MiB = 1024 * 1024;
    ServerProcess server(UniqueServiceName(), "", "[Caching]\nContentFilesMegabytes=12\n");
    WriteBytes(server.GetFolder() / "html" / "big.txt", std::string(8 * MiB, 'b'));
    for (int i = 0; i < 6; ++i)
        WriteBytes(server.GetFolder() / "html" / ("part" + std::to_string(i) + ".txt"),
                   std::string(4 * MiB, static_cast<char>('0' + i)));
    // Freed blocks of this size go back to the system at once, so that the resident size
    // shows what the server holds: the C library's allocator by its mapping threshold,
    // jemalloc with no decay time for freed pages (else it keeps them for up to ten seconds).
    ::setenv("MALLOC_MMAP_THRESHOLD_", "1048576", 1);
    ::setenv("MALLOC_CONF", "dirty_decay_ms:0,muzzy_decay_ms:0", 1);
    bool serving = server.StartServing();
    ::unsetenv("MALLOC_MMAP_THRESHOLD_");
    ::unsetenv("MALLOC_CONF");
    ASSERT_TRUE(serving) << server.Log();
    const int port = server.GetPort();
    ASSERT_EQ(Fetch(port, "/html/big.txt").body.size(), 8 * MiB);
    uint64_t before = ResidentBytes(server.GetPid());
    ASSERT_GT(before, 0u);

    // Twenty spellings of one path: one copy in memory.
    const char* spellings[] = {
        "/html//big.txt",    "/html/./big.txt",     "/html\\big.txt",     "/html/%2E/big.txt",
        "/html/.//big.txt",  "/html/%2E%2Fbig.txt", "/html///big.txt",    "/HTML/big.txt",
        "/html/BIG.TXT",     "/html/%62ig.txt",     "/html%2Fbig.txt",    "/html%5Cbig.txt",
        "/html/././big.txt", "/html\\.\\big.txt",   "/html//./big.txt",   "/html/big.txt?x=1",
        "/Html//Big.txt",    "/html/.%2Fbig.txt",   "/html%2F%2Fbig.txt", "/html/%2e%2fbig.txt",
    };
    for (const char* target : spellings) {
        Response answer = Fetch(port, target);
        EXPECT_EQ(answer.body.size(), 8 * MiB) << target << ": " << answer.status;
    }
    uint64_t afterSpellings = ResidentBytes(server.GetPid());
    EXPECT_LT(afterSpellings, before + 8 * MiB) << before << " -> " << afterSpellings;

    // Six other files of 4 MiB: no more than the bound is held.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Fetch(port, "/html/part" + std::to_string(i) + ".txt").body.size(), 4 * MiB);
    uint64_t afterParts = ResidentBytes(server.GetPid());
    if (kFreedMemoryLeavesTheProcess) {
        EXPECT_LT(afterParts, before + 12 * MiB) << before << " -> " << afterParts;
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

TEST(E2eCarelessClient, UploadsAreKeptPrivateAndBoundedPerSession) {
    std::string name = UniqueServiceName();
    // The uploads come from a session that has not signed in: the limit on its bodies is
    // raised to let them in.
    ServerProcess server(name, "UPLOADMEGABYTES=1\nANONYMOUSBODYKB=1024\n");
    server.AddCompany("127.0.0.1");
    fs::path temp = server.GetFolder() / "temp";
    fs::create_directories(temp);
    ::setenv("TMPDIR", temp.c_str(), 1);
    bool serving = server.StartServing();
    ::unsetenv("TMPDIR");
    ASSERT_TRUE(serving) << server.Log();
    const int port = server.GetPort();
    const std::string sessionCookie = CookieName(name) + "0A";
    auto id = Fetch(port, "/zq.exe").Cookie(sessionCookie);
    ASSERT_TRUE(id);

    // Three uploads of 600 KiB each in one session.
    for (int i = 0; i < 3; ++i) {
        std::string body = "--XyZ\r\nContent-Disposition: form-data; name=\"upload\"; "
                           "filename=\"f.bin\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
                           std::string(600 * 1024, static_cast<char>('a' + i)) + "\r\n--XyZ--\r\n";
        Response answer = Post(port, "/zq.exe", "multipart/form-data; boundary=XyZ", body,
                               "Cookie: " + sessionCookie + "=" + id->first + "\r\n");
        EXPECT_EQ(answer.status, "HTTP/1.1 200 OK") << answer;
    }

    // The files are in one folder of the server's own, which no one else may enter, under
    // names no one can guess; the session keeps no more than its bound (its newest upload).
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(temp))
        if (entry.is_directory())
            folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(fs::status(folders[0]).permissions() & fs::perms::all, fs::perms::owner_all);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folders[0]))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    std::string file = files[0].filename().string();
    EXPECT_EQ(file.size(), 39u) << file;
    EXPECT_EQ(ReadFile(files[0]), std::string(600 * 1024, 'c'));

    // The session's end takes its files, and the folder goes with the server.
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
    EXPECT_FALSE(fs::exists(folders[0]));
}

TEST(E2eCarelessClient, TheRunScriptsServerListensOnLoopbackUnlessAskedOtherwise) {
    struct Case {
        const char* address; // ZQ_ADDRESS; null: not set
        std::string shown;
    };
    const Case cases[] = {{nullptr, "127.0.0.1"}, {"", "[All IPs]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address ? c.address : "(unset)");
        ServerProcess server(UniqueServiceName());
        server.CreateListDatabase();
        // The ini file the run script writes, for this server's port and list.
        std::string command =
            (c.address ? "ZQ_ADDRESS='" + std::string(c.address) + "' " : "") +
            "'" ZQ_SOURCE_DIR "/tools/run-ini.sh' " + std::to_string(server.GetPort()) + " '" +
            (server.GetFolder() / "list.db").string() + "' '" ZQ_SOURCE_DIR "' > '" +
            (server.GetFolder() / "zqserver.ini").string() + "'";
        if (!c.address)
            command = "unset ZQ_ADDRESS; " + command;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        server.Start();
        ASSERT_TRUE(server.WaitForLog("listening on address")) << server.Log();
        const std::string where = c.shown + ":" + std::to_string(server.GetPort());
        EXPECT_NE(server.Log().find("main      | *      address = " + where), std::string::npos)
            << server.Log();
        EXPECT_NE(server.Log().find("reception | listening on address " + where),
                  std::string::npos);
        // Sessions last half an hour without a request; as many connections as workers, since
        // SQLite's readers go on beside its writer.
        const std::string log = server.Log();
        const size_t timeouts = log.find("*     timeouts = ");
        ASSERT_NE(timeouts, std::string::npos) << log;
        EXPECT_NE(log.substr(timeouts, log.find('\n', timeouts) - timeouts).find(", 1800, "),
                  std::string::npos)
            << log;
        EXPECT_NE(server.Log().find("main      | *    pool size = 8\r\n"), std::string::npos);
        server.Signal(SIGTERM);
        EXPECT_GE(server.WaitForExit(), 0);
    }
}
