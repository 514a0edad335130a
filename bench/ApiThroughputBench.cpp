// The XML API over keep-alive connections, run by hand: 8 clients at once (the server's 8
// workers), each an application's session logged in as admin, send HelloAction and
// SessionQuery in one request again and again for ZQ_API_SECONDS seconds (5 unless set), on a
// SQLite company and on a PostgreSQL one (the test cluster of ZQ_PG_HOST, ZQ_PG_PORT,
// ZQ_PG_USER; left out without it). Reported: requests answered per second and the 99th
// percentile of their times. Every answer is checked (status 200, both results 0).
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

constexpr int kClients = 8;
constexpr const char* kAdminPassword = "Admin-pass-1";
constexpr const char* kSecret = "bench-secret";

std::string Api(const std::string& commands) {
    return "<?xml version=\"1.0\"?><?zqapi version=\"6.7.4\"?><Request actionOnError=\"stop\">" +
           commands + "</Request>";
}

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
    const std::string password =
        Vantrel::ComputeMD5Hex((banner + kSecret).c_str()).ToLower().GetText();
    const Response login =
        Post(port, "/acme/zq.exe", "text/xml",
             Api("<LoginAction><ApplicationPassword>" + password +
                 "</ApplicationPassword><UserRef><Id>2</Id></UserRef><Password>" + kAdminPassword +
                 "</Password></LoginAction>"),
             "Cookie: " + cookieName + "=" + *session + "\r\n");
    const auto renewed = LastCookie(login, cookieName);
    if (login.body.find("<LoginActionRs statusCode=\"0\"") == std::string::npos || !renewed)
        return std::string();
    return "Cookie: " + cookieName + "=" + *renewed + "\r\n";
}

void ApiThroughput(benchmark::State& state) {
    const Product product = state.range(0) == 0 ? Product::SQLite : Product::PostgreSQL;
    if (product == Product::PostgreSQL && !PostgresAvailable()) {
        state.SkipWithError("no PostgreSQL server (ZQ_PG_PORT)");
        return;
    }
    const char* seconds = std::getenv("ZQ_API_SECONDS");
    const auto runTime =
        std::chrono::seconds(seconds && std::atoi(seconds) > 0 ? std::atoi(seconds) : 5);
    for (auto _ : state) {
        const std::string service = UniqueServiceName();
        ServerProcess server(service, "WORKERS=8\n");
        server.AddCompany(product, "acme");
        const std::string digest =
            Vantrel::ComputeMD5Hex((std::string("admin") + kAdminPassword).c_str()).GetText();
        server.CompanyConnection("acme").Exec(
            u"UPDATE Login SET Password = '" +
            std::u16string(Vantrel::Utf8ToWide(digest.c_str()).GetText()) + u"' WHERE UserId = 2");
        if (!server.StartServing()) {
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
        std::vector<std::string> cookies;
        for (int client = 0; client < kClients; ++client) {
            cookies.push_back(LogIn(port, cookieName));
            if (cookies.back().empty()) {
                state.SkipWithError("a client could not log in");
                return;
            }
        }

        std::vector<std::vector<double>> times(kClients);
        std::atomic<long> faults{0};
        const auto end = std::chrono::steady_clock::now() + runTime;
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int client = 0; client < kClients; ++client)
            threads.emplace_back([&, client] {
                BenchHttp::Connection connection(port);
                const std::string body = Api(kHello + "<SessionQuery/>");
                const std::string request =
                    "POST /acme/zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n"
                    "Content-Type: text/xml\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n" + cookies[client] + "\r\n" + body;
                while (std::chrono::steady_clock::now() < end) {
                    const auto sent = std::chrono::steady_clock::now();
                    const std::string answer = connection.Exchange(request);
                    const std::chrono::duration<double, std::milli> took =
                        std::chrono::steady_clock::now() - sent;
                    if (answer.find("<SessionQueryRs statusCode=\"0\"") == std::string::npos ||
                        answer.find("<HelloActionRs statusCode=\"0\"") == std::string::npos)
                        ++faults;
                    times[client].push_back(took.count());
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::vector<double> all;
        for (const auto& some : times)
            all.insert(all.end(), some.begin(), some.end());
        std::sort(all.begin(), all.end());
        const double rate = static_cast<double>(all.size()) / elapsed.count();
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

} // namespace

BENCHMARK(ApiThroughput)
    ->ArgName("postgres")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
