// The page road of the server program with many people at once: simultaneous sign-ins, sign-ins
// racing visitors without a cookie from the same address, visitors behind a proxy, and a short
// stress of the whole road. The server must neither crash nor report a sanitizer finding, and
// every answer must be a whole page.
#include "server/PageRoadLoad.h"

#include <barrier>

using namespace e2e;
using namespace e2e::load;

namespace {

// The sign-in page opened without a cookie and its form posted, then the main page with the
// session the sign-in gave: the number of the two that went wrong (reported once). Another
// request without a cookie from the same address may replace the visitor's session before the
// form comes: the form still signs in.
int SignInAndLookAtMain(int port, const std::string& cookieName, int employee) {
    Response page = ExchangeFrom("127.0.0.1", port, GetRequest("", "/acme/zq.exe"));
    auto visitor = LastCookie(page, cookieName);
    const std::string line = visitor ? "Cookie: " + cookieName + "=" + *visitor + "\r\n" : "";
    Response in = ExchangeFrom(
        "127.0.0.1", port,
        FormRequest(line, SignInBody(employee) + "&formtoken=" + FormTokenOf(page.body)));
    auto session = LastCookie(in, cookieName);
    if (!session || !Fault(in, true).empty() ||
        in.body.find("nextpage=main") == std::string::npos) {
        ADD_FAILURE() << "sign-in of " << LoginOf(employee) << ": " << Fault(in, true) << "\n"
                      << in;
        return 1;
    }
    Response main = ExchangeFrom("127.0.0.1", port,
                                 GetRequest("Cookie: " + cookieName + "=" + *session + "\r\n",
                                            "/acme/zq.exe?nextpage=main"));
    if (main.body.find("<strong>" + LoginOf(employee) + "</strong>") == std::string::npos) {
        ADD_FAILURE() << "main page of " << LoginOf(employee) << "\n" << main;
        return 1;
    }
    return 0;
}

} // namespace

// Each test ends with the server still running, silent on its standard error (where a
// sanitizer reports), and stopping cleanly.
class E2ePageRoadUnderLoad : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()) << server.Process().Log(); }
    void TearDown() override {
        ServerProcess& process = server.Process();
        ASSERT_TRUE(process.GetPid() > 0 && ::waitpid(process.GetPid(), nullptr, WNOHANG) == 0)
            << process.Output();
        process.Signal(SIGTERM);
        EXPECT_EQ(process.WaitForExit(), 0) << process.Output();
        for (const char* report : {"Sanitizer", "runtime error"})
            EXPECT_EQ(process.Output().find(report), std::string::npos) << process.Output();
    }

    LoadServer server;
};

TEST_F(E2ePageRoadUnderLoad, TwelvePeopleSignInTenTimesEachAtOnce) {
    std::barrier start(kEmployees);
    std::atomic<int> failed{0};
    std::vector<std::thread> people;
    for (int employee = 0; employee < kEmployees; ++employee)
        people.emplace_back([&, employee] {
            for (int round = 0; round < 10; ++round) {
                start.arrive_and_wait();
                failed += SignInAndLookAtMain(server.Port(), server.SessionCookie(), employee);
            }
        });
    for (std::thread& person : people)
        person.join();
    EXPECT_EQ(failed.load(), 0);
}

TEST_F(E2ePageRoadUnderLoad, SignInsRaceVisitorsWithoutACookieFromTheSameAddress) {
    std::atomic<bool> done{false};
    std::atomic<int> faults{0};
    std::thread visitor([&] {
        while (!done) {
            Response page =
                ExchangeFrom("127.0.0.1", server.Port(), GetRequest("", "/acme/zq.exe"));
            if (!Fault(page, true).empty() && faults++ == 0)
                ADD_FAILURE() << Fault(page, true) << "\n" << page;
        }
    });
    int failed = 0;
    for (int round = 0; round < 100 && failed == 0; ++round)
        failed += SignInAndLookAtMain(server.Port(), server.SessionCookie(), round % kEmployees);
    done = true;
    visitor.join();
    EXPECT_EQ(faults.load(), 0);
}

TEST_F(E2ePageRoadUnderLoad, VisitorsBehindTheProxyKeepTheirOwnSessions) {
    // The proxy (on loopback, listed in RELAYPEERS) names each visitor in the last
    // X-Forwarded-For entry; whatever a visitor wrote there itself comes before it.
    auto visit = [&](const std::string& forwarded, const std::string& cookie) {
        std::string headers = "X-Forwarded-For: " + forwarded + "\r\n";
        if (!cookie.empty())
            headers += "Cookie: " + server.SessionCookie() + "=" + cookie + "\r\n";
        return ExchangeFrom("127.0.0.1", server.Port(), GetRequest(headers, "/acme/zq.exe"));
    };
    auto first = visit("192.0.2.1", "").Cookie(server.SessionCookie());
    ASSERT_TRUE(first);
    // Another visitor's first page leaves the first visitor's session alone.
    ASSERT_TRUE(visit("192.0.2.1, 192.0.2.2", "").Cookie(server.SessionCookie()));
    EXPECT_FALSE(visit("192.0.2.1", first->first).Cookie(server.SessionCookie()))
        << "the first visitor's session was replaced";
    // The one-session rule for a client that never brings its session back still holds.
    auto once = visit("192.0.2.3", "").Cookie(server.SessionCookie());
    ASSERT_TRUE(once);
    visit("192.0.2.3", "");
    EXPECT_TRUE(visit("192.0.2.3", once->first).Cookie(server.SessionCookie()))
        << "a client's second request without a cookie kept its first session";
}

// Twenty seconds of sixteen browsers of two tabs each, across at least one pass of the
// session monitor (sessions that are not signed in go at the first pass).
TEST_F(E2ePageRoadUnderLoad, StressOfTheWholeRoad) {
    PageRoadLoad load(server.Port(), server.SessionCookie(), 32);
    load.Run(std::chrono::seconds(20));
    Tally& tally = load.GetTally();
    EXPECT_GE(tally.Answers(), 32);
    EXPECT_EQ(tally.Faults(), 0) << tally.Samples();
}
