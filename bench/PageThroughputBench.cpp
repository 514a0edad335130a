// Signed-in page throughput of the server program, run by hand: the main page and a timesheet
// page, each asked for by 1, 8 and 32 clients at once over keep-alive connections, on a SQLite
// company and on a PostgreSQL one (the test cluster of ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER; left
// out without it). Every client is a browser of its own, signed in as one of the company's
// twelve employees (clients beyond twelve share them, each with a session of its own), and asks
// for its employee's week. The server runs with the run script's settings (8 workers, a pool as
// wide).
//
// On a shared machine the rates drift within a minute, so each figure is measured in rounds
// (ZQ_PAGE_ROUNDS, 3 unless set) of ZQ_PAGE_SECONDS seconds (3 unless set), every page and
// client count taking its turn in each round; a figure is the median of its rounds. Every
// answer is checked (a whole page, status 200, not the sign-in page); a faulty one fails the run.
#include "server/PageRoadLoad.h"

#include <benchmark/benchmark.h>

#include <netinet/tcp.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

using namespace e2e;
using namespace e2e::load;

int Setting(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

// A browser's keep-alive connection: a request and its whole answer (framed by Content-Length),
// connecting again when the server ends the connection after an answer.
class KeepAliveClient {
public:
    explicit KeepAliveClient(int port) : m_port(port) {}
    ~KeepAliveClient() { Close(); }
    KeepAliveClient(const KeepAliveClient&) = delete;
    KeepAliveClient& operator=(const KeepAliveClient&) = delete;

    // The answer; incomplete when the server could not be reached or closed without answering.
    Response Exchange(const std::string& request) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_fd < 0 && !Open())
                return Response();
            std::string raw;
            if (::send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                    static_cast<ssize_t>(request.size()) &&
                Receive(raw)) {
                Response answer = Parse(raw);
                const auto connection = answer.Header("Connection");
                if (connection && Lower(*connection) == "close")
                    Close();
                return answer;
            }
            // A connection the server closed while it waited: once more on a new one.
            Close();
            if (!raw.empty())
                return Parse(raw);
        }
        return Response();
    }

private:
    bool Open() {
        m_fd = Connect(m_port);
        if (m_fd < 0)
            return false;
        int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        timeval timeout{30, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        m_input.clear();
        return true;
    }
    void Close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_input.clear();
    }
    // One answer into raw; false when the connection ended before a whole one came.
    bool Receive(std::string& raw) {
        for (;;) {
            const size_t end = m_input.find("\r\n\r\n");
            if (end != std::string::npos) {
                const size_t at = Lower(m_input.substr(0, end)).find("\r\ncontent-length:");
                if (at != std::string::npos) {
                    const size_t length = std::stoul(m_input.substr(at + 17));
                    if (m_input.size() >= end + 4 + length) {
                        raw = m_input.substr(0, end + 4 + length);
                        m_input.erase(0, end + 4 + length);
                        return true;
                    }
                }
            }
            char buffer[65536];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                // Without a length the answer ends with the connection.
                if (end != std::string::npos && n == 0) {
                    raw.swap(m_input);
                    return true;
                }
                raw.swap(m_input);
                return false;
            }
            m_input.append(buffer, static_cast<size_t>(n));
        }
    }

    int m_port;
    int m_fd = -1;
    std::string m_input;
};

// What is wrong with a page a signed-in browser asked for; empty when nothing is.
std::string PageFault(const Response& answer) {
    std::string fault = Fault(answer, true);
    if (fault.empty() && answer.status.rfind("HTTP/1.1 200", 0) != 0)
        fault = answer.status;
    if (fault.empty() && answer.body.find("name=\"userpass\"") != std::string::npos)
        fault = "the sign-in page";
    return fault;
}

// The settings that the run script gives the server: its workers, a pool as wide, and the
// signed-in users' lingering time.
constexpr const char* kRunScriptReception = "WORKERS=8\nLINGERING=1800\n";
constexpr const char* kRunScriptDatabase = "POOL=8\n";

// The company, its employees and the server program on one product.
class Company {
public:
    explicit Company(Product product)
        : m_service(UniqueServiceName()), m_process(m_service, kRunScriptReception),
          m_cookieName(CookieName(m_service) + "0A") {
        m_process.SetDatabaseLines(kRunScriptDatabase);
        m_process.AddCompany(product, "acme");
        fs::copy(fs::path(ZQ_SOURCE_DIR) / "templates", m_process.GetFolder() / "templates",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directories(m_process.GetFolder() / "html");
        fs::copy_file(fs::path(ZQ_SOURCE_DIR) / "html" / "site.css",
                      m_process.GetFolder() / "html" / "site.css",
                      fs::copy_options::overwrite_existing);
        AddEmployees(m_process);
    }

    bool Start() {
        if (!m_process.StartServing())
            return false;
        WarmUp(m_process.GetPort(), "/acme/zq.exe");
        return true;
    }

    // A new browser signed in as the employee: its cookie line; empty when it could not sign in.
    std::string SignIn(int employee) {
        const int port = m_process.GetPort();
        const Response visit = Fetch(port, "/acme/zq.exe");
        const auto session = LastCookie(visit, m_cookieName);
        const std::string token = FormTokenOf(visit.body);
        if (!session || token.empty())
            return std::string();
        std::string line = "Cookie: " + m_cookieName + "=" + *session + "\r\n";
        const std::string body = SignInBody(employee) + "&formtoken=" + token;
        const Response signedIn =
            Post(port, "/acme/zq.exe", "application/x-www-form-urlencoded", body, line);
        if (const auto renewed = LastCookie(signedIn, m_cookieName))
            line = "Cookie: " + m_cookieName + "=" + *renewed + "\r\n";
        return line;
    }

    int Port() const { return m_process.GetPort(); }
    ServerProcess& Process() { return m_process; }

private:
    std::string m_service;
    ServerProcess m_process;
    std::string m_cookieName;
};

constexpr int kClientCounts[] = {1, 8, 32};
constexpr int kMostClients = 32;

struct Page {
    const char* name;
    std::string (*target)(int employee);
};
const Page kPages[] = {
    {"main", [](int) { return std::string("/acme/zq.exe?nextpage=main"); }},
    {"timesheet",
     [](int employee) {
         return "/acme/zq.exe?nextpage=timesheets%2Fsheet&period=" + std::to_string(200 + employee);
     }},
};

std::string KeepAliveGet(const std::string& target, const std::string& cookieLine) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n" +
           cookieLine + "\r\n";
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PageThroughput(benchmark::State& state) {
    const Product product = state.range(0) == 0 ? Product::SQLite : Product::PostgreSQL;
    const char* productName = product == Product::SQLite ? "SQLite" : "PostgreSQL";
    if (product == Product::PostgreSQL && !PostgresAvailable()) {
        state.SkipWithError("no PostgreSQL server (ZQ_PG_PORT)");
        return;
    }
    const int rounds = Setting("ZQ_PAGE_ROUNDS", 3);
    const auto runTime = std::chrono::seconds(Setting("ZQ_PAGE_SECONDS", 3));
    for (auto _ : state) {
        Company company(product);
        if (!company.Start()) {
            state.SkipWithError("the server did not start");
            return;
        }
        std::vector<std::string> cookies;
        for (int client = 0; client < kMostClients; ++client) {
            cookies.push_back(company.SignIn(client % kEmployees));
            if (cookies.back().empty()) {
                state.SkipWithError("a client could not sign in");
                return;
            }
        }
        // Each client's first page of each kind once, checked, before anything is timed.
        for (const Page& page : kPages)
            for (int client = 0; client < kMostClients; ++client) {
                KeepAliveClient connection(company.Port());
                const Response answer = connection.Exchange(
                    KeepAliveGet(page.target(client % kEmployees), cookies[client]));
                const std::string fault = PageFault(answer);
                if (!fault.empty()) {
                    std::fprintf(stderr, "%s page of client %d: %s\n%s\n", page.name, client,
                                 fault.c_str(), answer.raw.substr(0, 2000).c_str());
                    state.SkipWithError("a page was faulty before the run");
                    return;
                }
            }

        std::map<std::string, std::vector<double>> rates;
        std::atomic<long> faults{0};
        std::string firstFault;
        std::mutex faultMutex;
        for (int round = 0; round < rounds; ++round)
            for (const Page& page : kPages)
                for (const int clients : kClientCounts) {
                    std::atomic<long> answered{0};
                    const auto end = std::chrono::steady_clock::now() + runTime;
                    std::vector<std::thread> threads;
                    const auto start = std::chrono::steady_clock::now();
                    for (int client = 0; client < clients; ++client)
                        threads.emplace_back([&, client] {
                            KeepAliveClient connection(company.Port());
                            const std::string request =
                                KeepAliveGet(page.target(client % kEmployees), cookies[client]);
                            long count = 0;
                            while (std::chrono::steady_clock::now() < end) {
                                const Response answer = connection.Exchange(request);
                                const std::string fault = PageFault(answer);
                                if (!fault.empty()) {
                                    if (faults.fetch_add(1) == 0) {
                                        std::lock_guard lock(faultMutex);
                                        firstFault = std::string(page.name) + ": " + fault + "\n" +
                                                     answer.raw.substr(0, 2000);
                                    }
                                    continue;
                                }
                                ++count;
                            }
                            answered += count;
                        });
                    for (std::thread& thread : threads)
                        thread.join();
                    const std::chrono::duration<double> seconds =
                        std::chrono::steady_clock::now() - start;
                    const double rate = static_cast<double>(answered.load()) / seconds.count();
                    rates[std::string(page.name) + "_" + std::to_string(clients)].push_back(rate);
                    std::fprintf(stderr, "%s round %d: %-9s page, %2d clients: %8.1f pages/s\n",
                                 productName, round + 1, page.name, clients, rate);
                }

        std::fprintf(stderr, "%s: pages/s, median of %d rounds of %d s\n", productName, rounds,
                     static_cast<int>(runTime.count()));
        for (const Page& page : kPages)
            for (const int clients : kClientCounts) {
                const std::string key = std::string(page.name) + "_" + std::to_string(clients);
                const double median = Median(rates[key]);
                state.counters[key] = median;
                std::fprintf(stderr, "   %-9s page, %2d clients: %8.1f\n", page.name, clients,
                             median);
            }
        state.counters["faulty"] = static_cast<double>(faults.load());
        if (faults.load() != 0) {
            std::fprintf(stderr, "%ld faulty answers; the first:\n%s\n", faults.load(),
                         firstFault.c_str());
            state.SkipWithError("faulty answers");
        }
        company.Process().Signal(SIGTERM);
        company.Process().WaitForExit();
    }
}

} // namespace

BENCHMARK(PageThroughput)
    ->ArgName("postgres")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
