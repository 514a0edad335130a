// Malformed requests against the server program: each is answered with its own 4xx or 5xx
// status and a short reason, the connection closed after it where the request stream can no
// longer be trusted, and the log gains at most one line for it. Beside each kind of fault a
// well-formed request of the same kind is still answered 200, so that the reader is seen not to
// have become too strict. Page modules that cannot read what a signed-in user's form posted
// answer 400 with the page road's own error page.
#include "pages/E2eCompanyPages.h"

#include <poll.h>

#include <cerrno>

using namespace e2e;

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Sends the request as a client does that reads while it sends (the answer to a head past the
// limit comes before the head has gone whole), then reads the answer to the server's close;
// reset tells whether the connection ended in a reset rather than in order.
Response SendRaw(int port, const std::string& text, bool& reset) {
    int fd = Connect(port);
    EXPECT_GE(fd, 0);
    if (fd < 0)
        return Response();
    // A head larger than the socket's buffers is still being sent when the answer comes.
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n =
            ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            break; // the server has stopped reading: its answer says why
        pollfd watched{fd, POLLOUT | POLLIN, 0};
        ::poll(&watched, 1, 1000);
        if (watched.revents & POLLIN)
            break;
    }
    std::string answer;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0)
        answer.append(buffer, static_cast<size_t>(n));
    reset = n < 0 && errno == ECONNRESET;
    ::close(fd);
    return Parse(answer);
}

struct Case {
    const char* what;
    std::string request;
    int status;
};

} // namespace

class E2eMalformedRequest : public E2eCompanyPages {
protected:
    void SetUp() override {
        E2eCompanyPages::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteBytes(m_server->GetFolder() / "html" / "a.txt", "alpha");
        // The company's first page opens its database, which the log tells.
        WarmUp(m_server->GetPort(), "/acme/zq.exe");
    }
    size_t LogLines() { return Lines(m_server->Log()).size(); }
    // The case's answer, checked for its status, its closing, a short reason and a log of one
    // line at most.
    Response Check(const Case& c) {
        SCOPED_TRACE(c.what);
        const size_t before = LogLines();
        bool reset = false;
        Response answer = SendRaw(m_server->GetPort(), c.request, reset);
        // Closed in order after the answer, not reset with the client's bytes unread: a reset
        // may reach the client before it has read the answer.
        EXPECT_FALSE(reset) << answer;
        EXPECT_EQ(answer.status.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << answer;
        if (c.status >= 400) {
            EXPECT_EQ(Lower(answer.Header("Connection").value_or("")), "close") << answer;
            // A reason a person can read, in a few words.
            EXPECT_FALSE(answer.body.empty()) << answer;
            EXPECT_LT(answer.body.size(), 200u) << answer;
            EXPECT_EQ(answer.Header("Content-Length"), std::to_string(answer.body.size()))
                << answer;
        }
        EXPECT_LE(LogLines(), before + 1) << m_server->Log();
        return answer;
    }
};

TEST_P(E2eMalformedRequest, EveryMalformedHeadIsAnsweredWithItsStatus) {
    const std::string file = "/html/a.txt";
    const std::string page = "/acme/zq.exe";
    auto post = [](const std::string& target, const std::string& headers, const std::string& body) {
        return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n" + body;
    };
    auto get = [](const std::string& target, const std::string& headers = std::string()) {
        return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
    };
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    std::string manyLines, manyBytes, withinLimits;
    for (int i = 0; i < 120; ++i)
        manyLines += "X-Line-" + std::to_string(i) + ": v\r\n";
    for (int i = 0; i < 70; ++i) // 70 lines of 1000 bytes: fewer lines than the limit
        manyBytes += "X-Pad-" + std::to_string(i) + ": " + std::string(990, 'p') + "\r\n";
    for (int i = 0; i < 50; ++i)
        withinLimits += "X-Pad-" + std::to_string(i) + ": " + std::string(990, 'p') + "\r\n";

    const Case cases[] = {
        // The body's length.
        {"a plain length", post(file, "Content-Length: 5\r\n", "hello"), 200},
        {"a length without a blank", post(file, "Content-Length:5\r\n", "hello"), 200},
        {"the same length twice", post(file, "Content-Length: 5\r\nContent-Length: 5\r\n", "hello"),
         200},
        {"a form to the sign-in page", post(page, form + "Content-Length: 8\r\n", "module=x"), 200},
        {"a length that is no number", post(page, form + "Content-Length: abc\r\n", "module=x"),
         400},
        {"a list of lengths", post(page, form + "Content-Length: 3, 40\r\n", "module=x"), 400},
        {"a signed length", post(page, form + "Content-Length: +8\r\n", "module=x"), 400},
        {"two different lengths",
         post(page, form + "Content-Length: 8\r\nContent-Length: 9\r\n", "module=x"), 400},
        // Header lines.
        {"blanks and tabs around values", get(file, "X-Note: \t a  b \t\r\nAccept:  */*\r\n"), 200},
        {"a blank before the colon",
         post(page, form + "Content-Length : 20\r\n", "module=x&padding=yes"), 400},
        {"a blank before another header's colon", get(file, "Accept : */*\r\n"), 400},
        {"a folded line", get(file, "X-Note: first\r\n  second\r\n"), 400},
        {"a folded line with a tab", get(file, "X-Note: first\r\n\tsecond\r\n"), 400},
        {"a line without a colon", get(file, "Not a header\r\n"), 400},
        // The request line.
        {"a request line", get(file), 200},
        {"a request line without version", "GET " + file + "\r\n\r\n", 200},
        {"HEAD", "HEAD " + file + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 200},
        {"a request line that cannot be read", "GARBAGE / NOPE\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"a version that cannot be read", "GET " + file + " HTTP/one\r\n\r\n", 400},
        {"OPTIONS", "OPTIONS * HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 501},
        {"OPTIONS of a file", "OPTIONS " + file + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 501},
        {"TRACE", "TRACE / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 501},
        {"an unknown method", "BREW " + page + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 501},
        // The head's size.
        {"50 lines of 1000 bytes", get(file, withinLimits), 200},
        {"a header line of 70 KB", get(file, "X-Big: " + std::string(70 * 1024, 'b') + "\r\n"),
         431},
        {"70 lines of 1000 bytes", get(file, manyBytes), 431},
        {"120 header lines", get(file, manyLines), 431},
    };
    for (const Case& c : cases) {
        Response answer = Check(c);
        if (c.status == 200 && c.request.starts_with("GET " + file)) {
            EXPECT_EQ(answer.body, "alpha") << c.what;
        }
    }
    // The first refusal is in the log, with its client and reason; the others that follow it
    // within seconds are only counted.
    EXPECT_TRUE(Has(m_server->Log(), "| request from 127.0.0.1 refused: 400 Bad Request (The "
                                     "request's body length is not a number)\r\n"))
        << m_server->Log();
    // The server goes on serving.
    EXPECT_EQ(Fetch(m_server->GetPort(), file).body, "alpha");
}

TEST_P(E2eMalformedRequest, AFormThatAModuleCannotReadGetsTheErrorPage) {
    SignInAsAdministrator();
    ASSERT_FALSE(HasFailure());
    struct Form {
        const char* what;
        std::string fields;
        int status;
        const char* text; // a part of the page
    };
    const std::string dashboard = "module=updateuserdashboard&function=";
    const std::string utilization =
        "module=updateuserutilization&year=2024&userutilization.dirtyrow1=1&"
        "userutilization.userid1=";
    const Form forms[] = {
        // The administrator is user 2.
        {"a function the module knows", dashboard + "edit&UserDashboardObject.UserId=2", 200,
         "<strong>admin</strong>"},
        {"a function updateuserdashboard does not know", dashboard + "x", 400,
         "Function name not supplied for module"},
        {"a function UpdatePassword does not know", "module=UpdatePassword&function=x", 400,
         "Function name not supplied for module"},
        {"a function emails does not know", "module=emails&function=x", 400,
         "Function name not known by module"},
        {"a function quickbooks needs, not posted", "module=quickbooks", 400,
         "Function name not supplied to module"},
        {"a user Id that does not parse", dashboard + "edit&UserDashboardObject.UserId=abc", 400,
         "Invalid entry in field or numeric value is too large."},
        {"a grid's user Id that parses", utilization + "2", 200, "<strong>admin</strong>"},
        {"a grid's user Id that does not parse", utilization + "abc", 400,
         "Invalid entry in field or numeric value is too large."},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.what);
        const size_t before = LogLines();
        Response answer = Send(f.fields + "&nextpage=main");
        EXPECT_EQ(answer.status.substr(0, 12), "HTTP/1.1 " + std::to_string(f.status)) << answer;
        EXPECT_TRUE(Has(answer.body, f.text)) << answer;
        if (f.status == 400) {
            // The page road's own error page, with nothing of the engine's text.
            EXPECT_TRUE(Has(answer.body, "<p role=\"alert\" class=\"error\">")) << answer;
            EXPECT_FALSE(Has(answer.body, "Server Error")) << answer;
            EXPECT_FALSE(Has(answer.body, "VSQLDatum")) << answer;
            EXPECT_FALSE(Has(answer.body, "Reference")) << answer;
        }
        EXPECT_LE(LogLines(), before + 1) << m_server->Log();
    }
    // The first is logged as the client's, the others within seconds only counted; none of them
    // is logged as a fault of the server.
    EXPECT_TRUE(Has(m_server->Log(), "| page request from 127.0.0.1 refused: Function name not "
                                     "supplied for module 'updatuserdashboard'.\r\n"))
        << m_server->Log();
    EXPECT_FALSE(Has(m_server->Log(), "* Exception")) << m_server->Log();
    EXPECT_FALSE(Has(m_server->Log(), "Reference")) << m_server->Log();
}

INSTANTIATE_TEST_SUITE_P(Products, E2eMalformedRequest, testing::Values(Product::SQLite),
                         ProductName);
