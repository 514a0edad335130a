// The XML API over keep-alive connections, run by hand: 8 clients at once (the server's 8
// workers), each an application's session logged in as admin, send HelloAction and
// SessionQuery in one request again and again for ZQ_API_SECONDS seconds (5 unless set), on a
// SQLite company and on a PostgreSQL one (the test cluster of ZQ_PG_HOST, ZQ_PG_PORT,
// ZQ_PG_USER; left out without it). Reported: requests answered per second and the 99th
// percentile of their times. Every answer is checked (status 200, both results 0).
//
// ApiCost, on the same two products: one client adds 2,000 projects, 50 ProjectAdd commands a
// request, and reports the milliseconds per ProjectAdd of the first and of the last 200 (flat
// when adding does not slow down as projects accumulate); then the time of a UserQuery whose
// SearchParam ORs 500 and 800 login names (answered), and 20,000 (refused).
#include "BenchHttp.h"
#include "server/PageRoadLoad.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using namespace e2e;
using e2e::load::LastCookie;

// Kept equal to the WORKERS=8 handed to the server, so change both together.
constexpr int kClients = 8;
constexpr const char* kAdminPassword = "Admin-pass-1";
constexpr const char* kSecret = "bench-secret";

std::string Api(const std::string& commands) {
    return "<?xml version=\"1.0\"?><?zqapi version=\"6.7.4\"?><Request actionOnError=\"stop\">" +
           commands + "</Request>";
}

// Takes the text from after the first open to the next close: in "[ab]" with the two brackets,
// from is 1 and the close is at 3, which gives the 2 characters "ab". Without open the result is
// empty, without close it is the rest of the text.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    const size_t start = text.find(open);
    if (start == std::string::npos)
        return std::string();
    const size_t from = start + open.size();
    return text.substr(from, text.find(close, from) - from);
}

const std::string kHello = "<HelloAction><ApplicationName>Bench</ApplicationName></HelloAction>";

// A session of the application logged in as admin: its cookie line; empty when it failed.
std::string LogIn(int port, const std::string& cookieName) {
    const Response hello = Post(port, "/acme/zq.exe", "text/xml", Api(kHello));
    const auto session = LastCookie(hello, cookieName);
    const std::string banner = Between(hello.body, "<Banner>", "</Banner>");
    if (!session || banner.empty())
        return std::string();
    // The hash covers the banner followed by the secret, in that order and in lower case. As the
    // banner comes from the answer just received, the hash is computed anew for each login.
    const std::string password =
        Vantrel::ComputeMD5Hex((banner + kSecret).c_str()).ToLower().GetText();
    // The cookie of the first answer goes along, so that both requests belong to one session.
    // UserRef Id 2 is the Login row whose password was written before the server started.
    const Response login =
        Post(port, "/acme/zq.exe", "text/xml",
             Api("<LoginAction><ApplicationPassword>" + password +
                 "</ApplicationPassword><UserRef><Id>2</Id></UserRef><Password>" + kAdminPassword +
                 "</Password></LoginAction>"),
             "Cookie: " + cookieName + "=" + *session + "\r\n");
    const auto renewed = LastCookie(login, cookieName);
    if (login.body.find("<LoginActionRs statusCode=\"0\"") == std::string::npos || !renewed)
        return std::string();
    // The line carries its own line end, so a caller can put it straight among the headers.
    return "Cookie: " + cookieName + "=" + *renewed + "\r\n";
}

// Prepares the server, the application and all sessions first, then lets the clients run against
// one deadline and merges their times. The library's own time covers the preparation too, so the
// counters are the figures to read.
void ApiThroughput(benchmark::State& state) {
    const Product product = state.range(0) == 0 ? Product::SQLite : Product::PostgreSQL;
    if (product == Product::PostgreSQL && !PostgresAvailable()) {
        state.SkipWithError("no PostgreSQL server (ZQ_PG_PORT)");
        return;
    }
    const char* seconds = std::getenv("ZQ_API_SECONDS");
    // atoi gives 0 for text that is no number, so an unset, unreadable, zero or negative value
    // leads to 5 seconds.
    const auto runTime =
        std::chrono::seconds(seconds && std::atoi(seconds) > 0 ? std::atoi(seconds) : 5);
    for (auto _ : state) {
        const std::string service = UniqueServiceName();
        ServerProcess server(service, "WORKERS=8\n");
        server.AddCompany(product, "acme");
        const std::string digest =
            Vantrel::ComputeMD5Hex((std::string("admin") + kAdminPassword).c_str()).GetText();
        // Written straight into the database before the server starts serving, so the password
        // already stands when the first request comes.
        server.CompanyConnection("acme").Exec(
            u"UPDATE Login SET Password = '" +
            std::u16string(Vantrel::Utf8ToWide(digest.c_str()).GetText()) + u"' WHERE UserId = 2");
        if (!server.StartServing()) {
            // SkipWithError marks the run as failed but does not leave the function, so a return
            // has to follow.
            state.SkipWithError("the server did not start");
            return;
        }
        const int port = server.GetPort();
        const std::string cookieName = CookieName(service) + "0A";
        // The application, registered and authorised once.
        const Response setUp =
            Post(port, "/acme/zq.exe", "text/xml",
                 Api(kHello + "<RegisterApplicationAction><Password>" + kSecret +
                     "</Password></RegisterApplicationAction><AuthorizeApplicationAction>"
                     "<UserRef><Id>2</Id></UserRef><Password>" +
                     kAdminPassword + "</Password></AuthorizeApplicationAction>"));
        if (setUp.body.find("<AuthorizeApplicationActionRs statusCode=\"0\"") ==
            std::string::npos) {
            std::fprintf(stderr, "%s\n", setUp.raw.c_str());
            state.SkipWithError("the application could not be authorised");
            return;
        }
        // Each client gets a session of its own, and all log in before the clock starts. The
        // threads later read this vector without a lock, so nothing may be added to it while they
        // run.
        std::vector<std::string> cookies;
        for (int client = 0; client < kClients; ++client) {
            cookies.push_back(LogIn(port, cookieName));
            if (cookies.back().empty()) {
                state.SkipWithError("a client could not log in");
                return;
            }
        }

        // One list per client, made before the threads start, so each thread appends to its own
        // without a lock. The fault count is shared and therefore atomic.
        std::vector<std::vector<double>> times(kClients);
        std::atomic<long> faults{0};
        // No client begins another round after this moment, but a request already under way is
        // finished and counted.
        const auto end = std::chrono::steady_clock::now() + runTime;
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        // The client number is captured by value because the loop goes on changing it; the rest is
        // captured by reference and must outlive the join below.
        for (int client = 0; client < kClients; ++client)
            threads.emplace_back([&, client] {
                BenchHttp::Connection connection(port);
                const std::string body = Api(kHello + "<SessionQuery/>");
                // Built once, so that no round spends time on it. The cookie line already ends in
                // a line break, so the one after it makes the blank line that closes the headers.
                const std::string request =
                    "POST /acme/zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n"
                    "Content-Type: text/xml\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n" + cookies[client] + "\r\n" + body;
                while (std::chrono::steady_clock::now() < end) {
                    const auto sent = std::chrono::steady_clock::now();
                    const std::string answer = connection.Exchange(request);
                    // Taken before the answer is checked, so the time covers sending and receiving
                    // but not the searches in the text.
                    const std::chrono::duration<double, std::milli> took =
                        std::chrono::steady_clock::now() - sent;
                    // An answer lacking either success tag, or both, counts as one fault; its time
                    // is kept all the same.
                    if (answer.find("<SessionQueryRs statusCode=\"0\"") == std::string::npos ||
                        answer.find("<HelloActionRs statusCode=\"0\"") == std::string::npos)
                        ++faults;
                    times[client].push_back(took.count());
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        // Measured after the joins, so requests that ran past the deadline are matched by the time
        // they took.
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::vector<double> all;
        for (const auto& some : times)
            all.insert(all.end(), some.begin(), some.end());
        std::sort(all.begin(), all.end());
        const double rate = static_cast<double>(all.size()) / elapsed.count();
        // With 2,000 sorted times the index is 1,980, which leaves 19 entries after it. The empty
        // list is handled first because size() - 1 would wrap round at zero.
        const double p99 = all.empty() ? 0 : all[std::min(all.size() - 1, all.size() * 99 / 100)];
        state.counters["requests_per_s"] = rate;
        state.counters["p99_ms"] = p99;
        state.counters["faulty"] = static_cast<double>(faults.load());
        std::fprintf(stderr, "%s: %zu requests, %.1f per second, 99th percentile %.2f ms\n",
                     product == Product::SQLite ? "SQLite" : "PostgreSQL", all.size(), rate, p99);
        if (faults.load() != 0)
            state.SkipWithError("faulty answers");
        server.Signal(SIGTERM);
        server.WaitForExit();
    }
}

// A server on a new company of the product with the application authorised; false when it
// could not be set up.
bool StartWithApplication(ServerProcess& server, Product product, benchmark::State& state) {
    server.AddCompany(product, "acme");
    const std::string digest =
        Vantrel::ComputeMD5Hex((std::string("admin") + kAdminPassword).c_str()).GetText();
    server.CompanyConnection("acme").Exec(
        u"UPDATE Login SET Password = '" +
        std::u16string(Vantrel::Utf8ToWide(digest.c_str()).GetText()) + u"' WHERE UserId = 2");
    if (!server.StartServing()) {
        state.SkipWithError("the server did not start");
        // The error is already set in the state, so ApiCost just returns on false.
        return false;
    }
    const Response setUp =
        Post(server.GetPort(), "/acme/zq.exe", "text/xml",
             Api(kHello + "<RegisterApplicationAction><Password>" + kSecret +
                 "</Password></RegisterApplicationAction><AuthorizeApplicationAction>"
                 "<UserRef><Id>2</Id></UserRef><Password>" +
                 kAdminPassword + "</Password></AuthorizeApplicationAction>"));
    if (setUp.body.find("<AuthorizeApplicationActionRs statusCode=\"0\"") == std::string::npos) {
        state.SkipWithError("the application could not be authorised");
        return false;
    }
    return true;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

void ApiCost(benchmark::State& state) {
    const Product product = state.range(0) == 0 ? Product::SQLite : Product::PostgreSQL;
    const char* name = product == Product::SQLite ? "SQLite" : "PostgreSQL";
    if (product == Product::PostgreSQL && !PostgresAvailable()) {
        state.SkipWithError("no PostgreSQL server (ZQ_PG_PORT)");
        return;
    }
    for (auto _ : state) {
        const std::string service = UniqueServiceName();
        ServerProcess server(service, "WORKERS=8\n");
        if (!StartWithApplication(server, product, state))
            return;
        const int port = server.GetPort();
        const std::string cookie = LogIn(port, CookieName(service) + "0A");
        if (cookie.empty()) {
            state.SkipWithError("the client could not log in");
            return;
        }
        // The steps below divide evenly and must go on doing so: 2,000 / 50 gives 40 requests, and
        // a window of 200 is 4 of them.
        constexpr int kProjects = 2000, kPerRequest = 50, kWindow = 200;
        std::vector<double> perAdd;
        for (int made = 0; made < kProjects; made += kPerRequest) {
            std::string commands;
            for (int i = made; i < made + kPerRequest; ++i)
                commands +=
                    "<ProjectAdd><Name>Bench project " + std::to_string(i) + "</Name></ProjectAdd>";
            const auto sent = std::chrono::steady_clock::now();
            const Response answer = Post(port, "/acme/zq.exe", "text/xml", Api(commands), cookie);
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - sent;
            // All 50 must have succeeded, as the division below shares the request's time among 50
            // adds.
            if (Count(answer.body, "<ProjectAddRs statusCode=\"0\"") != kPerRequest) {
                std::fprintf(stderr, "%s\n", answer.body.substr(0, 600).c_str());
                state.SkipWithError("a ProjectAdd failed");
                return;
            }
            perAdd.push_back(took.count() / kPerRequest);
        }
        // The argument is an index of requests, not of projects. mean(0) averages entries 0 to 3,
        // which are projects 0 to 199; with 40 entries the late one starts at 36 and covers
        // projects 1,800 to 1,999.
        auto mean = [&](size_t first) {
            double sum = 0;
            for (size_t i = first; i < first + kWindow / kPerRequest; ++i)
                sum += perAdd[i];
            return sum / (kWindow / kPerRequest);
        };
        const double early = mean(0), late = mean(perAdd.size() - kWindow / kPerRequest);
        state.counters["project_add_first_ms"] = early;
        state.counters["project_add_last_ms"] = late;
        std::fprintf(stderr,
                     "%s: ProjectAdd %.2f ms each for the first %d, %.2f ms for the last %d"
                     " of %d\n",
                     name, early, kWindow, late, kWindow, kProjects);

        for (int terms : {500, 800, 20000}) {
            std::string search = "<UserQuery><SearchParam><or>";
            // Stops one short to leave room for admin: 500 terms are nobody0 to nobody498 and then
            // admin.
            for (int i = 0; i + 1 < terms; ++i)
                search += "<LoginName>nobody" + std::to_string(i) + "</LoginName>";
            search += "<LoginName>admin</LoginName></or></SearchParam></UserQuery>";
            const auto sent = std::chrono::steady_clock::now();
            const Response answer = Post(port, "/acme/zq.exe", "text/xml", Api(search), cookie);
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - sent;
            // The status is reported and not judged, since a refusal is an expected outcome of the
            // largest search. It is empty when the answer has no such tag.
            const std::string status = Between(answer.body, "<UserQueryRs statusCode=\"", "\"");
            state.counters["search_" + std::to_string(terms) + "_ms"] = took.count();
            std::fprintf(stderr, "%s: a search of %d OR terms answered %s in %.1f ms\n", name,
                         terms, status.c_str(), took.count());
        }
        server.Signal(SIGTERM);
        server.WaitForExit();
    }
}

} // namespace

// One iteration is enough, as the function makes its own averages and each iteration sets up a new
// server. Real time is used because the work is done in the server's process, which the CPU time
// of this one would miss.
BENCHMARK(ApiCost)
    ->ArgName("postgres")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The requests are repeated inside the function for a set time, so one iteration suffices here as
// well.
BENCHMARK(ApiThroughput)
    ->ArgName("postgres")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
