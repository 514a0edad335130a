// The request reader and the response stream over real loopback connections.
#include "server/http/VHttpRequest.h"

#include "server/http/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using Vantrel::NarrowString;

namespace {

// Reads one request from the accepted connection and answers it as the worker would.
std::string RoundTrip(const std::string& request, int& keepAlive, std::string& target,
                      std::string& body, int& limitCode) {
    LoopbackListener listener;
    VAppSocket client = ConnectLoopback(listener.GetPort());
    VAppSocket server = listener.Accept();
    // Both ends of the connection live in this test. A send larger than the socket buffers would
    // block until the other end reads, so it runs on a thread of its own. The thread uses client
    // and request by reference and must be joined before they go.
    std::thread writer(
        [&] { client.SendDirect(request.data(), static_cast<int>(request.size())); });
    VHttpRequest http("VantrelOrvane/6.7", u"", u"");
    VResponseStream stream(server);
    limitCode = 0;
    try {
        VBuffer line = server.ReadLine();
        // The caller reads the request line itself; Read takes the headers and the body from the
        // same connection.
        http.Read(server, NarrowString(LineText(line).c_str()));
        // The results are set only after a successful Read, so after a refusal the caller still
        // sees its initial values.
        keepAlive = http.IsKeepAlive();
        target.assign(http.GetTarget().GetText(), http.GetTarget().GetLength());
        body.assign(reinterpret_cast<char*>(http.GetBody().GetData()), http.GetBody().GetSize());
        http.SendNotFound(stream, http.GetTarget());
    } catch (const VHttpException& e) {
        limitCode = e.GetCode();
        http.WriteBareStatus(stream, e.GetStatusText());
    }
    writer.join();
    // Closing a TCP connection with unread input can reset it and lose the answer, which matters
    // when a refusal stops reading early.
    DrainAndClose(server);
    return ReadUntilClosed(client);
}

} // namespace

TEST(HttpLoopback, ReadsARequestAndAnswersOnTheSameConnection) {
    int keepAlive = -1, code = -1;
    std::string target, body;
    // The line break after "abc" lies beyond the three bytes announced and must not appear in the
    // body.
    std::string answer = RoundTrip("POST /x HTTP/1.1\r\nConnection: Keep-Alive\r\n"
                                   "Content-Length: 3\r\n\r\nabc\r\n",
                                   keepAlive, target, body, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(keepAlive, 1);
    EXPECT_EQ(target, "/x");
    EXPECT_EQ(body, "abc");
    EXPECT_EQ(answer.substr(0, 24), "HTTP/1.1 404 Not found\r\n");
    EXPECT_NE(answer.find("Connection: keep-alive\r\n"), std::string::npos);
    const std::string tail = "\r\n\r\n/x not found on this server.";
    ASSERT_GE(answer.size(), tail.size());
    EXPECT_EQ(answer.substr(answer.size() - tail.size()), tail);
}

TEST(HttpLoopback, AnOverlongHeaderLineIsAnsweredWith431) {
    int keepAlive = -1, code = -1;
    std::string target, body;
    std::string answer =
        RoundTrip("GET / HTTP/1.1\r\nX-Big: " + std::string(20000, 'b') + "\r\n\r\n", keepAlive,
                  target, body, code);
    EXPECT_EQ(code, HTTP_ERROR_HEADER_TOO_LONG);
    EXPECT_EQ(answer.substr(0, 46), "HTTP/1.1 431 Request Header Fields Too Large\r\n");
    EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos);
    // The answer ends with the blank line after its headers, so the refusal carries no body.
    EXPECT_EQ(answer.substr(answer.size() - 4), "\r\n\r\n");
}
