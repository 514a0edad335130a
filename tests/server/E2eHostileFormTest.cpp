// Forms made to cost the server as much as they can: a field posted as an indirection to itself,
// followed by thousands of fields that every lookup has to pass. While many of them are in
// flight on a server with two workers, an ordinary request is still answered.
#include "E2eServerSupport.h"

#include <string>
#include <vector>

using namespace e2e;

namespace {

const std::string kPageOf = "Company: <b>";

std::string CompanyOf(const std::string& answer) {
    size_t at = answer.find(kPageOf);
    if (at == std::string::npos)
        return std::string();
    at += kPageOf.size();
    return answer.substr(at, answer.find("</b>", at) - at);
}

std::string StatusOf(const std::string& answer) {
    return answer.substr(0, answer.find("\r\n"));
}

} // namespace

TEST(E2eHostileForm, AnOrdinaryRequestIsAnsweredWhileHostileFormsAreInFlight) {
    // The forms come without a session: the limit on such bodies is raised to let them in.
    ServerProcess server(UniqueServiceName(), "WORKERS=2\nANONYMOUSBODYKB=256\n");
    server.AddCompany("127.0.0.1");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();

    // 130 KB: every request looks up the company key, which here leads back to itself.
    std::string body = "@databasekey=databasekey";
    for (int i = 0; i < 9999; ++i)
        body += "&databasekex=";
    const std::string hostile = "POST /zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;

    // All of them sent in full before the ordinary request. Each read below waits at most 20 s:
    // sixteen lookups of seconds each, two at a time, would keep the ordinary request waiting
    // longer; bounded, they keep it waiting a fraction of a second (a few seconds in a
    // sanitizer build on a busy machine, hence the margin).
    auto open = [&] {
        const int fd = Connect(port);
        timeval timeout{20, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        return fd;
    };
    std::vector<int> sockets;
    for (int i = 0; i < 16; ++i) {
        const int fd = open();
        ASSERT_GE(fd, 0);
        SendAll(fd, hostile);
        sockets.push_back(fd);
    }
    const int ordinary = open();
    ASSERT_GE(ordinary, 0);
    SendAll(ordinary, "GET /zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    const std::string answer = ReceiveAll(ordinary);
    ::close(ordinary);
    EXPECT_EQ(StatusOf(answer), "HTTP/1.1 200 OK") << answer;
    EXPECT_EQ(CompanyOf(answer), "127.0.0.1") << answer;

    // The hostile forms are served too: their key leads nowhere, so the host names the company.
    for (int fd : sockets) {
        const std::string reply = ReceiveAll(fd);
        ::close(fd);
        EXPECT_EQ(StatusOf(reply), "HTTP/1.1 200 OK") << reply.substr(0, 200);
        EXPECT_EQ(CompanyOf(reply), "127.0.0.1");
    }
}
