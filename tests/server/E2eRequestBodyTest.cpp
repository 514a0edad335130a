// Large request bodies at the server program: a client without a signed-in session that
// announces one is answered "413" at once and its connection closed, without a byte of the
// body being needed; the server goes on serving.
#include "E2eServerSupport.h"

#include <chrono>
#include <string>

using namespace e2e;

namespace {

struct Answer {
    std::string text;
    bool closed = false; // the server closed the connection (rather than falling silent)
};

Answer ReadToClose(int fd) {
    Answer answer;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            answer.closed = n == 0;
            return answer;
        }
        answer.text.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace

TEST(E2eRequestBody, ALargeBodyWithoutASignedInSessionIsRefusedBeforeItIsSent) {
    ServerProcess server(UniqueServiceName());
    server.AddCompany("127.0.0.1");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();
    const std::string fifteenMiB = std::to_string(15 * 1024 * 1024);

    for (const char* type :
         {"application/x-www-form-urlencoded", "multipart/form-data; boundary=b", "text/xml"}) {
        SCOPED_TRACE(type);
        const int fd = Connect(port);
        ASSERT_GE(fd, 0);
        // The head alone: the answer must not wait for the body. (Bytes of it that the server
        // never reads would reset the connection, and the answer might be lost with it.)
        SendAll(fd, std::string("POST /zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: ") +
                        type + "\r\nContent-Length: " + fifteenMiB + "\r\n\r\n");
        const auto start = std::chrono::steady_clock::now();
        const Answer answer = ReadToClose(fd);
        ::close(fd);
        EXPECT_TRUE(answer.closed) << answer.text;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s * kSanitizerSlowdown);
        const Response response = Parse(answer.text);
        EXPECT_EQ(response.status, "HTTP/1.1 413 Payload Too Large") << response;
        EXPECT_EQ(response.Header("Connection"), "close");
    }
    // A small form needs no session, and the server goes on serving.
    Response small = Post(port, "/zq.exe", "application/x-www-form-urlencoded",
                          "pad=" + std::string(60000, 'p'));
    EXPECT_EQ(small.status, "HTTP/1.1 200 OK") << small.raw.substr(0, 300);
    EXPECT_EQ(small.Company(), "127.0.0.1");
    EXPECT_EQ(Fetch(port, "/zq.exe").Company(), "127.0.0.1");
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}
