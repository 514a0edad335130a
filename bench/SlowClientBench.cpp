// A static file's answer time while slow clients are connected: the median over requests sent
// one after the other on a keep-alive connection, quiet, then beside 150 clients that send their
// request heads a byte a second, then beside 8 clients (as many as the server's workers) that
// send a posted body a byte every 10 seconds. Goal: with either, the median within twice the
// quiet one. A slow client that the server cuts off (its deadline passed) connects again at once
// and starts over, so that the load stays the same for the whole run.
//
// The server program (built beside this one) runs with 8 workers and its default deadlines on a
// loopback port. Each phase measures for ZQ_SLOW_SECONDS seconds (15 unless set), longer than a
// slow client's deadline, so that the cut-offs and new connections fall within it.
// ZQ_SLOW_SERVER names another build of the program to measure, for a comparison.
#include "BenchServerProcess.h"
#include "data/catalogue/TableCatalogue.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr int kWorkers = 8;
constexpr int kSlowHeads = 150;
constexpr int kSlowBodies = kWorkers;
const std::string kFile(4096, 'f');
const std::string kFileRequest = "GET /html/static4k.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                 "Connection: Keep-Alive\r\n\r\n";

std::chrono::seconds PhaseLength() {
    const char* text = std::getenv("ZQ_SLOW_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : 15);
}

int Connect(int port) {
    const int fd = BenchServer::ConnectLoopback(port);
    if (fd < 0)
        return fd;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval timeout{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

bool SendAll(int fd, const std::string& text) {
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// One request on a keep-alive connection and its answer's body, framed by its length; false
// when the connection failed or the answer had no length.
bool Exchange(int fd, const std::string& request, std::string& input, std::string& body) {
    if (!SendAll(fd, request))
        return false;
    for (;;) {
        const size_t end = input.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::string head = input.substr(0, end);
            for (char& c : head)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const size_t at = head.find("content-length: ");
            if (at == std::string::npos)
                return false;
            const size_t length = std::stoul(head.substr(at + 16));
            if (input.size() >= end + 4 + length) {
                body = input.substr(end + 4, length);
                input.erase(0, end + 4 + length);
                return true;
            }
        }
        char buffer[16384];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        input.append(buffer, static_cast<size_t>(n));
    }
}

// The server program in a folder of its own, with one company for the slow bodies' page.
// The server under test, serving the 4 KiB file; ZQ_SLOW_SERVER names another build of it to
// measure side by side.
class Server : public BenchServer::ServerProcess {
public:
    Server()
        : ServerProcess("SlowBench", ServerProgram(), kWorkers, "", [](const fs::path& folder) {
              fs::create_directories(folder / "html");
              std::ofstream(folder / "html" / "static4k.txt", std::ios::binary) << kFile;
          }) {}

private:
    static std::string ServerProgram() {
        const char* program = std::getenv("ZQ_SLOW_SERVER");
        return program && *program ? program : ZQSERVER_PATH;
    }
};

// Clients that each send the start of a request, then one more byte every interval, spread
// evenly over it; one that the server cuts off connects again and starts over. They run on a
// thread of their own until destroyed.
class SlowClients {
public:
    SlowClients(int port, int count, std::string start, Clock::duration interval)
        : m_port(port), m_start(std::move(start)), m_interval(interval) {
        const Clock::time_point now = Clock::now();
        for (int i = 0; i < count; ++i)
            m_clients.push_back(Client{-1, now + interval * i / count});
        for (Client& client : m_clients)
            Open(client);
        m_thread = std::thread([this] { Run(); });
    }
    SlowClients(const SlowClients&) = delete;
    SlowClients& operator=(const SlowClients&) = delete;
    ~SlowClients() {
        m_stop = true;
        m_thread.join();
        for (Client& client : m_clients)
            if (client.fd >= 0)
                ::close(client.fd);
    }
    // Connections the server has ended so far.
    long GetCutOffs() const { return m_cutOffs.load(); }

private:
    struct Client {
        int fd;
        Clock::time_point next;
    };

    void Open(Client& client) {
        client.fd = Connect(m_port);
        if (client.fd >= 0 && !SendAll(client.fd, m_start)) {
            ::close(client.fd);
            client.fd = -1;
        }
    }

    void Run() {
        std::vector<pollfd> watched(m_clients.size());
        while (!m_stop) {
            const Clock::time_point now = Clock::now();
            Clock::time_point due = now + 100ms;
            for (size_t i = 0; i < m_clients.size(); ++i) {
                Client& client = m_clients[i];
                if (client.fd < 0)
                    Open(client);
                if (client.fd >= 0 && client.next <= now) {
                    ::send(client.fd, "x", 1, MSG_NOSIGNAL);
                    client.next += m_interval;
                }
                due = std::min(due, client.next);
                watched[i] = pollfd{client.fd, POLLIN, 0};
            }
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now);
            ::poll(watched.data(), watched.size(), static_cast<int>(std::max(wait.count(), 0L)));
            for (size_t i = 0; i < m_clients.size(); ++i) {
                if (watched[i].fd < 0 || watched[i].revents == 0)
                    continue;
                // The server's answer (408) and its close: the client starts over.
                char buffer[4096];
                const ssize_t n = ::recv(watched[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0)
                    continue;
                ::close(m_clients[i].fd);
                m_clients[i].fd = -1;
                ++m_cutOffs;
            }
        }
    }

    int m_port;
    std::string m_start;
    Clock::duration m_interval;
    std::vector<Client> m_clients;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_cutOffs{0};
    std::thread m_thread;
};

struct Answers {
    double medianMs = 0;
    double p90Ms = 0;
    long answered = 0;
    long failed = 0;
};

// The static file asked for again and again for the time, a few milliseconds apart, on a
// keep-alive connection (a new one after a failure).
Answers MeasureFile(int port, Clock::duration length) {
    std::vector<double> times;
    Answers result;
    int fd = -1;
    std::string input;
    const Clock::time_point end = Clock::now() + length;
    while (Clock::now() < end) {
        if (fd < 0) {
            fd = Connect(port);
            input.clear();
            if (fd < 0) {
                ++result.failed;
                std::this_thread::sleep_for(10ms);
                continue;
            }
        }
        std::string body;
        const Clock::time_point start = Clock::now();
        const bool ok = Exchange(fd, kFileRequest, input, body) && body == kFile;
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        if (ok) {
            times.push_back(took.count());
        } else {
            ++result.failed;
            ::close(fd);
            fd = -1;
        }
        std::this_thread::sleep_for(5ms);
    }
    if (fd >= 0)
        ::close(fd);
    result.answered = static_cast<long>(times.size());
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        result.medianMs = times[times.size() / 2];
        result.p90Ms = times[times.size() * 9 / 10];
    }
    return result;
}

void StaticFileBesideSlowClients(benchmark::State& state) {
    for (auto _ : state) {
        Server server;
        if (!server.IsReady()) {
            state.SkipWithError("the server did not start");
            return;
        }
        const int port = server.GetPort();
        const Clock::duration length = PhaseLength();
        MeasureFile(port, 1s); // warm-up: the file in the server's cache
        const Answers quiet = MeasureFile(port, length);
        Answers heads;
        long headCutOffs = 0;
        {
            SlowClients slow(port, kSlowHeads,
                             "GET /html/static4k.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ", 1s);
            std::this_thread::sleep_for(2s);
            heads = MeasureFile(port, length);
            headCutOffs = slow.GetCutOffs();
        }
        Answers bodies;
        long bodyCutOffs = 0;
        {
            SlowClients slow(port, kSlowBodies,
                             "POST /zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                             "application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\n",
                             10s);
            std::this_thread::sleep_for(1s);
            bodies = MeasureFile(port, length);
            bodyCutOffs = slow.GetCutOffs();
        }
        const auto ratio = [&](const Answers& loaded) {
            return quiet.medianMs > 0 ? loaded.medianMs / quiet.medianMs : 0.0;
        };
        state.counters["quiet_median_ms"] = quiet.medianMs;
        state.counters["heads_median_ms"] = heads.medianMs;
        state.counters["bodies_median_ms"] = bodies.medianMs;
        state.counters["heads_ratio"] = ratio(heads);
        state.counters["bodies_ratio"] = ratio(bodies);
        state.counters["quiet_p90_ms"] = quiet.p90Ms;
        state.counters["heads_p90_ms"] = heads.p90Ms;
        state.counters["bodies_p90_ms"] = bodies.p90Ms;
        state.counters["answered"] =
            static_cast<double>(quiet.answered + heads.answered + bodies.answered);
        state.counters["failed"] = static_cast<double>(quiet.failed + heads.failed + bodies.failed);
        state.counters["head_cutoffs"] = static_cast<double>(headCutOffs);
        state.counters["body_cutoffs"] = static_cast<double>(bodyCutOffs);
    }
}
BENCHMARK(StaticFileBesideSlowClients)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
