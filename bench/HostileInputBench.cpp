// Inputs made to cost as much as they can, each of which once took seconds or gigabytes:
//   - a posted form whose company key is an indirection to itself, followed by 9,999 fields
//     (130 KB): goal, answered by a server with two workers in under 50 ms, and an ordinary
//     request sent while such forms are in flight answered within milliseconds of them (it
//     once waited seconds for each);
//   - an 800 KB XML document of 100,000 small elements, and a WHERE condition with an IN list
//     of 1 MB: goal, each well under a second (linear in the input);
//   - a template that doubles a variable in a loop: goal, stopped at the variable limit within
//     milliseconds and holding no more than the limit.
// The server benchmarks run the real program (built beside this one) on a loopback port.
#include "BenchServerProcess.h"
#include "base/StringT.h"
#include "base/VStringStream.h"
#include "base/VXmlDocument.h"
#include "data/SQLCatalogEntry.h"
#include "data/VFormatProvider.h"
#include "data/VSQLTable.h"
#include "data/VSQLWhereParser.h"
#include "data/catalogue/TableCatalogue.h"
#include "server/http/VFormData.h"
#include "serverpages/VHTMLEngine.h"
#include "serverpages/VHTMLException.h"
#include "serverpages/VHTMLTemplateCache.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Vantrel;
namespace fs = std::filesystem;

namespace {

std::string HostileFormBody() {
    std::string body = "@databasekey=databasekey";
    for (int i = 0; i < 9999; ++i)
        body += "&databasekex=";
    return body;
}

// --- In process ---

// What a worker does with the form before it picks the company: parse it, then look up the
// key (once for the database, once for its cookie).
void FormIndirectionLoop(benchmark::State& state) {
    const std::string body = HostileFormBody();
    VFormData form;
    for (auto _ : state) {
        form.Reset();
        form.ParseUrlEncoded(body.data(), static_cast<unsigned int>(body.size()));
        benchmark::DoNotOptimize(form.GetValue(String(u"databasekey")));
        benchmark::DoNotOptimize(form.GetValue(String(u"databasekey")));
    }
    state.counters["fields"] = form.GetCount();
}
BENCHMARK(FormIndirectionLoop)->Unit(benchmark::kMillisecond);

void XmlManyElements(benchmark::State& state) {
    std::string text = "<r>";
    for (int i = 0; i < 100000; ++i)
        text += "<e>1</e>";
    text += "</r>";
    const String wide = Utf8ToWide(text);
    int nodes = 0;
    for (auto _ : state) {
        VXmlDocument doc;
        nodes = doc.Load(wide.GetText());
    }
    state.counters["nodes"] = nodes;
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(XmlManyElements)->Unit(benchmark::kMillisecond);

VSQLFieldEntry inListFields[] = {
    {0, u"Id", u"Id", 1, TYPE_INT, 0, 1},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};

void WhereInList(benchmark::State& state) {
    VSQLCatalogEntry entry{};
    entry.id = 0;
    entry.kind = SQL_KIND_TABLE;
    entry.name = u"T";
    entry.sourceName = u"T";
    entry.fields = inListFields;
    VSQLTable table(nullptr);
    table.SetDefinition(&entry);
    std::string text = "([Id] IN (";
    for (int i = 0; text.size() < (1u << 20); ++i)
        text += (i ? ", '" : "'") + std::to_string(i) + "'";
    text += "))";
    const String wide = Utf8ToWide(text);
    const VFormatProvider formats;
    // A WHERE from a request is refused once it compares more values than a request may: the
    // time is how soon.
    int refused = 0;
    for (auto _ : state) {
        VSQLWhereParser parser(VSQLWhereScope::ForTable(table), formats);
        try {
            VSQLQuery query = parser.Parse(wide.GetText());
            benchmark::DoNotOptimize(&query);
        } catch (const Vantrel::Exception&) {
            ++refused;
        }
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["refused"] = refused;
}
BENCHMARK(WhereInList)->Unit(benchmark::kMillisecond);

void TemplateDoubling(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("zqbench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "double.vhtml")
        << "<V_WHILE TRUE=1><V_ASSIGN NAME=a VALUE=\"#a##a#\"></V_WHILE>";
    ServerPages::VHTMLTemplateCache cache;
    ServerPages::VHTMLProviderChain chain;
    ServerPages::VHTMLEngine engine(chain, nullptr, &cache);
    const String defaultFolder = Utf8ToWide((folder.string() + "/").c_str());
    size_t held = 0;
    for (auto _ : state) {
        engine.ClearVariables();
        engine.Open(String(), defaultFolder, String(u"double"), String(u".vhtml"));
        NarrowString out;
        VNarrowStringStream stream(&out);
        try {
            engine.Run(stream);
            state.SkipWithError("the page ran to its end");
        } catch (const ServerPages::VHTMLHardException& e) {
            if (e.GetCode() != ServerPages::HTML_ERROR_VARIABLE_TOO_LONG)
                state.SkipWithError("another error than the variable limit");
        }
        held = engine.GetVariable(String(u"a"))->GetLength();
    }
    state.counters["chars_held"] = static_cast<double>(held);
    fs::remove_all(folder);
}
BENCHMARK(TemplateDoubling)->Unit(benchmark::kMillisecond);

// --- The server program ---

int Connect(int port) {
    const int fd = BenchServer::ConnectLoopback(port);
    if (fd < 0)
        return fd;
    timeval timeout{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

bool SendAll(int fd, const std::string& text) {
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

std::string ReceiveAll(int fd) {
    std::string text;
    char buffer[16384];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

// One request on its own connection; the answer's status line ("" when none came).
std::string Exchange(int port, const std::string& request) {
    const int fd = Connect(port);
    if (fd < 0)
        return std::string();
    std::string answer = SendAll(fd, request) ? ReceiveAll(fd) : std::string();
    ::close(fd);
    return answer.substr(0, answer.find("\r\n"));
}

// zqserver in a folder of its own with two workers and one company, answering the loopback
// address. The hostile forms come without a session, so the body size taken before sign-in
// is raised to let them be read.
class Server : public BenchServer::ServerProcess {
public:
    Server() : ServerProcess("Bench", ZQSERVER_PATH, 2, "ANONYMOUSBODYKB=16384\n") {}
};

std::string HostilePost() {
    const std::string body = HostileFormBody();
    return "POST /zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A page or a redirection to one (the bare address leads to the sign-in page).
bool Answered(const std::string& status) {
    return status == "HTTP/1.1 200 OK" || status == "HTTP/1.1 301 Moved Permanently";
}

const std::string ordinaryGet =
    "GET /zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

// A started server, or none after telling the benchmark why.
std::unique_ptr<Server> StartServer(benchmark::State& state) {
    auto server = std::make_unique<Server>();
    if (server->IsReady())
        return server;
    state.SkipWithError("the server did not start");
    return nullptr;
}

// One hostile form, from connecting to the end of the answer.
void ServerHostilePost(benchmark::State& state) {
    const auto server = StartServer(state);
    const std::string request = HostilePost();
    for (auto _ : state) {
        const std::string status = Exchange(server->GetPort(), request);
        if (!Answered(status))
            state.SkipWithError("no page for the hostile form");
    }
}
BENCHMARK(ServerHostilePost)->Unit(benchmark::kMillisecond)->UseRealTime();

// An ordinary request sent after n hostile forms: the time until its answer. With two of them
// each worker has one; with sixteen the ordinary request waits behind all of them.
void ServerOrdinaryAmongHostile(benchmark::State& state) {
    const auto server = StartServer(state);
    const std::string request = HostilePost();
    for (auto _ : state) {
        std::vector<int> hostile;
        for (int64_t i = 0; i < state.range(0); ++i) {
            const int fd = Connect(server->GetPort());
            if (fd >= 0 && SendAll(fd, request))
                hostile.push_back(fd);
            else if (fd >= 0)
                ::close(fd);
        }
        const auto start = std::chrono::steady_clock::now();
        const std::string status = Exchange(server->GetPort(), ordinaryGet);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!Answered(status))
            state.SkipWithError("no page for the ordinary request");
        for (int fd : hostile) {
            ReceiveAll(fd);
            ::close(fd);
        }
    }
}
BENCHMARK(ServerOrdinaryAmongHostile)
    ->Arg(2)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
