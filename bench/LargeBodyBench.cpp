// Bursts of large request bodies against the server program, run by hand: 32 posts of 15 MiB
// at once, each on a connection of its own, with the server's resident memory sampled before
// the burst (quiet), during it (peak) and two seconds after the last answer (after). Three
// bursts: a form of one large field and a file upload from a signed-in employee, and a form
// without a session (refused before its body is read).
//
// ZQ_BODY_RECEPTION adds lines to the server's RECEPTION section, e.g.
// "ANONYMOUSBODYKB=65536\nBODYFILEKB=65536\n" to gather every body in memory as it comes.
#include "server/PageRoadLoad.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace e2e;
using namespace e2e::load;

constexpr int kPosts = 32;
constexpr size_t kBodyBytes = 15u * 1024 * 1024;

double MiB(uint64_t bytes) {
    return static_cast<double>(bytes) / (1 << 20);
}

struct Burst {
    double quiet = 0;
    double peak = 0;
    double after = 0;
    int refused = 0;  // answers "413"
    int answered = 0; // any other complete answer
};

// Sends the request on kPosts connections at once and samples the server's memory until every
// answer is in and two seconds after.
Burst RunBurst(pid_t pid, int port, const std::string& head, const std::string& body) {
    Burst burst;
    burst.quiet = MiB(ResidentBytes(pid));
    std::atomic<bool> done{false};
    std::atomic<uint64_t> peak{0};
    std::thread sampler([&] {
        while (!done) {
            peak = std::max<uint64_t>(peak, ResidentBytes(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::atomic<int> refused{0};
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kPosts; ++i)
        clients.emplace_back([&] {
            const int fd = Connect(port);
            if (fd < 0)
                return;
            timeval timeout{120, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            // A refused head is answered at once, and its body is then not sent: it would meet
            // a closed connection, which may lose the answer.
            if (::send(fd, head.data(), head.size(), MSG_NOSIGNAL) ==
                    static_cast<ssize_t>(head.size()) &&
                !Answers(fd, std::chrono::milliseconds(200)))
                ::send(fd, body.data(), body.size(), MSG_NOSIGNAL);
            const Response answer = Parse(ReceiveAll(fd));
            ::close(fd);
            if (answer.status.find(" 413 ") != std::string::npos)
                ++refused;
            else if (answer.complete)
                ++answered;
        });
    for (std::thread& client : clients)
        client.join();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    done = true;
    sampler.join();
    burst.peak = MiB(peak);
    burst.after = MiB(ResidentBytes(pid));
    burst.refused = refused;
    burst.answered = answered;
    return burst;
}

std::string Head(const std::string& cookieLine, const std::string& type, size_t length) {
    return "POST /acme/zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: " +
           type + "\r\nContent-Length: " + std::to_string(length) + "\r\n" + cookieLine + "\r\n";
}

void LargeBodyBurst(benchmark::State& state) {
    for (auto _ : state) {
        const std::string service = UniqueServiceName();
        const char* extra = std::getenv("ZQ_BODY_RECEPTION");
        ServerProcess server(service,
                             std::string("PASSING=0\nLINGERING=60\n") + (extra ? extra : ""));
        server.AddCompany("acme");
        fs::copy(fs::path(ZQ_SOURCE_DIR) / "templates", server.GetFolder() / "templates",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        AddEmployees(server);
        if (!server.StartServing()) {
            state.SkipWithError("the server did not start");
            return;
        }
        const int port = server.GetPort();
        const pid_t pid = server.GetPid();
        WarmUp(port, "/acme/zq.exe");
        const std::string cookie = CookieName(service) + "0A";
        // The sign-in page gives the visitor's session and its form token; the sign-in sends
        // them back.
        const Response visit = ExchangeFrom(
            "127.0.0.1", port, GetRequest("", "/acme/zq.exe?nextpage=login&donotremember=1"));
        const auto visitor = LastCookie(visit, cookie);
        const Response signedIn =
            ExchangeFrom("127.0.0.1", port,
                         FormRequest(visitor ? "Cookie: " + cookie + "=" + *visitor + "\r\n" : "",
                                     SignInBody(0) + "&formtoken=" + FormTokenOf(visit.body)));
        const auto session = LastCookie(signedIn, cookie);
        if (!visitor || !session || *session == *visitor) {
            state.SkipWithError("the employee could not sign in");
            return;
        }
        const std::string cookieLine = "Cookie: " + cookie + "=" + *session + "\r\n";
        // The pages the posts land on, once, so that the quiet figure has them.
        for (int i = 0; i < 3; ++i)
            ExchangeFrom("127.0.0.1", port, GetRequest(cookieLine, "/acme/zq.exe"));
        std::this_thread::sleep_for(std::chrono::seconds(1));

        const std::string form = "donotremember=1&pad=" + std::string(kBodyBytes - 20, 'p');
        const std::string boundary = "----zqbench";
        const std::string upload =
            "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"donotremember\"\r\n\r\n1\r\n--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.bin\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" +
            std::string(kBodyBytes, 'u') + "\r\n--" + boundary + "--\r\n";
        const struct {
            const char* name;
            std::string head;
            const std::string& body;
        } bursts[] = {
            {"signed-in form", Head(cookieLine, "application/x-www-form-urlencoded", form.size()),
             form},
            {"signed-in upload",
             Head(cookieLine, "multipart/form-data; boundary=" + boundary, upload.size()), upload},
            {"form without a session", Head("", "application/x-www-form-urlencoded", form.size()),
             form},
        };
        for (const auto& each : bursts) {
            const Burst burst = RunBurst(pid, port, each.head, each.body);
            std::fprintf(stderr,
                         "%-24s quiet %6.1f MiB, peak %6.1f MiB, after %6.1f MiB "
                         "(%d answered, %d refused)\n",
                         each.name, burst.quiet, burst.peak, burst.after, burst.answered,
                         burst.refused);
            const std::string key = each.name;
            state.counters[key + ": quiet MiB"] = burst.quiet;
            state.counters[key + ": peak MiB"] = burst.peak;
            state.counters[key + ": after MiB"] = burst.after;
        }
        server.Signal(SIGTERM);
        if (server.WaitForExit() != 0)
            state.SkipWithError("the server did not stop cleanly");
    }
}

} // namespace

BENCHMARK(LargeBodyBurst)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
