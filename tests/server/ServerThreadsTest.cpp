#include "server/http/SocketTestSupport.h"

#include "base/MonotonicClock.h"
#include "base/TempFolder.h"
#include "base/VException.h"
#include "base/VLogger.h"
#include "server/VMonitorThread.h"
#include "server/VReceptionThread.h"
#include "server/VRequestQueue.h"
#include "server/VRequestWorker.h"
#include "server/VWaitingConnections.h"
#include "server/VWebServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace Vantrel;

namespace {

VANTREL_EXCEPTION_FAMILY(VTestThread);

// A server configured from the given RECEPTION lines, logging into a test folder, that
// records what its threads ask of it.
class ThreadTestServer : public VWebServer {
public:
    ThreadTestServer(const TempFolder& folder, const std::string& reception)
        : VWebServer(0), m_folder(folder), m_log(folder.WidePathOf("server.log"), 0) {
        folder.Write("zqserver.ini", "[SERVICE]\nNAME=zqtest\n[RECEPTION]\n" + reception);
        OpenIniFile();
        EXPECT_EQ(1, LoadConfiguration());
    }

    String GetIniFileName() override { return u"zqserver.ini"; }
    String GetProgramDirectory() override { return m_folder.WidePath(); }
    VServerLog* GetLog() override { return &m_log; }
    String GetBusyPage() override { return u"HTTP/1.1 503 Server Busy\r\n\r\nBusy \u00e9"; }

    void DoIntervalWork(int threadIndex, const String& key, int hour) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_work.push_back(Utf8(key) + "@" + std::to_string(hour) + "#" +
                         std::to_string(threadIndex));
        if (key == u"bad")
            throw VTestThreadHardException(1234, u"interval failed");
    }
    void GetIntervalDatabaseKeys(int, VStringArray& keys) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& key : m_keys)
            keys.AddStringCopy(Utf8ToWide(key.c_str()));
    }
    unsigned long ExpireSessions(unsigned int passing, unsigned int lingering,
                                 int threadIndex) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_expiryPasses;
        m_expiry = std::to_string(passing) + "/" + std::to_string(lingering) + "#" +
                   std::to_string(threadIndex);
        return std::exchange(m_loggedOut, 0);
    }
    unsigned long GetSessionCount() override { return 3; }
    void LogoutAllSessions(int threadIndex) override { m_logoutAll = threadIndex; }

    std::string LogText() const { return m_folder.Read("server.log"); }
    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    void SetKeys(std::vector<std::string> keys) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keys = std::move(keys);
    }
    void SetLoggedOut(unsigned long count) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loggedOut = count;
    }
    std::vector<std::string> Work() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_work;
    }
    int ExpiryPasses() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_expiryPasses;
    }
    std::string Expiry() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_expiry;
    }
    int LogoutAllIndex() const { return m_logoutAll; }

private:
    const TempFolder& m_folder;
    VServerLog m_log;
    std::mutex m_mutex;
    std::vector<std::string> m_keys;
    std::vector<std::string> m_work;
    int m_expiryPasses = 0;
    std::string m_expiry;
    unsigned long m_loggedOut = 0;
    std::atomic<int> m_logoutAll{-1};
};

std::string ReceptionLines(int port, const char* address, int queue) {
    return "PORT=" + std::to_string(port) + "\nIPADDR=" + address +
           "\nQUEUE=" + std::to_string(queue) + "\nWORKERS=2\n";
}

// Connects once the reception listens.
VAppSocket ConnectWhenListening(int port) {
    VAppSocket client;
    EXPECT_TRUE(WaitFor([&] { return client.Connect("127.0.0.1", port); }));
    return client;
}

} // namespace

TEST(ReceptionThread, QueuesRequestsAndAnswersBusyWhenTheyFindNoPlace) {
    TempFolder folder;
    int port = FreeLoopbackPort();
    ThreadTestServer server(folder, ReceptionLines(port, "127.0.0.1", 4));
    server.CreateRequestQueue();
    VRequestQueue* queue = server.GetRequestQueue();
    VWaitingConnections* waiting = server.GetWaitingConnections();
    ASSERT_NE(nullptr, queue);
    ASSERT_NE(nullptr, waiting);
    VReceptionThread reception(&server);
    ASSERT_TRUE(reception.Start());

    // Connections whose client says nothing wait outside the queue, however many.
    std::vector<VAppSocket> silent;
    for (int i = 0; i < 6; ++i)
        silent.push_back(ConnectWhenListening(port));
    EXPECT_TRUE(WaitFor([&] { return waiting->GetParkedCount() == 6; }));
    EXPECT_EQ(0u, queue->GetCount());

    // Requests enter the queue; the fifth finds it full and waits for a place.
    std::vector<VAppSocket> asking;
    for (int i = 0; i < 5; ++i) {
        asking.push_back(ConnectLoopback(port));
        asking.back().SendDirect("x", 1);
    }
    EXPECT_TRUE(WaitFor([&] { return queue->GetCount() == 4 && waiting->GetBacklogCount() == 1; }));
    EXPECT_FALSE(server.LogHas("queue full"));

    // The queued connections are the accepted ends of the clients' connections, in order.
    VRequestQueue::Item item;
    ASSERT_TRUE(queue->Get(item, 0));
    // Stamped on the clock that a change of the time of day does not move, as the idle limit
    // and the deadlines count.
    EXPECT_GE(Vantrel::MonotonicSeconds() - item.time, 0);
    EXPECT_LE(Vantrel::MonotonicSeconds() - item.time, 5);
    VAppSocket accepted(item.connection);
    accepted.SendDirect("hi", 2);
    EXPECT_EQ("hi", ReadBytes(asking[0], 2));
    // The place taken goes to the request that waited for one.
    waiting->Refill();
    EXPECT_EQ(4u, queue->GetCount());
    EXPECT_EQ(0u, waiting->GetBacklogCount());

    // With no worker taking requests the full queue stands still, and a request that waits
    // for a place in it gets the busy page.
    VAppSocket late = ConnectLoopback(port);
    late.SendDirect("y", 1);
    auto waited = VWaitingConnections::kStandstill + std::chrono::seconds(10);
    EXPECT_TRUE(late.WaitReadable(
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(waited).count()), 0));
    EXPECT_EQ("HTTP/1.1 503 Server Busy\r\n\r\nBusy \xe9", ReadUntilClosed(late));
    EXPECT_TRUE(server.LogHas("reception | queue full"));
    for (auto& connection : silent)
        EXPECT_FALSE(connection.IsClosed());

    reception.SetStopFlag();
    EXPECT_TRUE(reception.Wait(3000));
    EXPECT_TRUE(
        server.LogHas("reception | listening on address 127.0.0.1:" + std::to_string(port)));
    VAppSocket refusedLater;
    EXPECT_FALSE(refusedLater.Connect("127.0.0.1", port)); // the listening socket is closed
    // The connections that waited for their clients are let go with it.
    for (auto& connection : silent)
        EXPECT_EQ("", ReadUntilClosed(connection));
}

TEST(ReceptionThread, EndsWhenItCannotListen) {
    TempFolder folder;
    LoopbackListener taken;
    for (const char* address : {"127.0.0.1", ""}) {
        ThreadTestServer server(folder, ReceptionLines(taken.GetPort(), address, 4));
        server.CreateRequestQueue();
        VReceptionThread reception(&server);
        ASSERT_TRUE(reception.Start());
        EXPECT_TRUE(reception.Wait(3000)); // ends by itself
        std::string shown = *address ? address : "[All IPs]";
        EXPECT_TRUE(server.LogHas("could not listen on address " + shown + ":" +
                                  std::to_string(taken.GetPort())))
            << server.LogText();
    }
}

namespace {

// A worker that reads one line per request and answers with its name and the line. Lines
// beginning with "keep" ask for keep-alive, "passive" makes the request passive, "drop" is
// refused and "throw" raises.
class LineWorker : public VRequestWorker {
public:
    LineWorker(VWebServer* server, int index, std::mutex& mutex, std::vector<std::string>& events)
        : VRequestWorker(server, index), m_mutex(mutex), m_events(events) {}
    ~LineWorker() override { Shutdown(3000); }

    bool ReadRequest(VAppSocket& connection, VStringArray& candidateIds, int& passive) override {
        m_line = LineText(connection.ReadLine());
        if (m_line.rfind("drop", 0) == 0)
            return false;
        if (m_line.rfind("throw", 0) == 0)
            throw VTestThreadHardException(1234, u"boom");
        candidateIds.AddStringCopy(u"A1");
        candidateIds.AddStringCopy(u"B2");
        passive = m_line.rfind("passive", 0) == 0 ? 1 : 0;
        SetKeepAlive(m_line.rfind("keep", 0) == 0 ? 1 : 0);
        return true;
    }
    void ProcessRequest() override {
        Record("process " + m_line.substr(0, m_line.size() - 1));
        std::string reply = Utf8(GetThreadName()) + ":" + m_line;
        GetConnection().Send(reply.data(), static_cast<int>(reply.size()));
    }
    void GetDatabaseKey(String& key) override { key = u"default"; }
    void HandlePageRequest() override {}
    void HandleApiRequest() override {}
    void OnSessionBound() override { Record("bound"); }

protected:
    void BindSession(const VStringArray& ids, int passive) override {
        Record("bind " + std::to_string(ids.GetCount()) + " passive=" + std::to_string(passive));
        VRequestWorker::BindSession(ids, passive);
    }
    void ReleaseSession() override {
        Record("release touch=" + std::to_string(m_touch));
        VRequestWorker::ReleaseSession();
    }

private:
    void Record(const std::string& event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }

    std::mutex& m_mutex;
    std::vector<std::string>& m_events;
    std::string m_line;
};

class Workers : public testing::Test {
protected:
    void SetUp() override {
        server.CreateRequestQueue();
        // The reception watches the connections that wait for their clients.
        ASSERT_TRUE(reception.Start());
        for (int i = 0; i < 2; ++i) {
            workers.push_back(std::make_unique<LineWorker>(&server, i, mutex, events));
            ASSERT_TRUE(workers.back()->Start());
        }
    }
    void TearDown() override {
        for (auto& worker : workers)
            worker->SetStopFlag();
        for (auto& worker : workers)
            EXPECT_TRUE(worker->Wait(3000));
        reception.SetStopFlag();
        EXPECT_TRUE(reception.Wait(3000));
    }

    // A client connection whose accepted end is queued as if the reception had taken it.
    VAppSocket Queue(std::time_t queued = Vantrel::MonotonicSeconds()) {
        VAppSocket client = ConnectLoopback(listener.GetPort());
        VAppSocket accepted = listener.Accept();
        EXPECT_TRUE(server.GetRequestQueue()->Put(VRequestQueue::Item(accepted, queued)));
        return client;
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    // The reply to one line: the serving worker's name, a colon and the line.
    static std::string Reply(VAppSocket& client) { return LineText(client.ReadLine()); }
    static bool IsReplyTo(const std::string& reply, const std::string& line) {
        return (reply == "worker0:" + line || reply == "worker1:" + line);
    }

    TempFolder folder;
    ThreadTestServer server{folder, "QUEUE=4\nWORKERS=2\n"};
    LoopbackListener listener;
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::unique_ptr<LineWorker>> workers;
    VReceptionThread reception{&server};
};

} // namespace

TEST_F(Workers, ServeOneRequestInOrderAndCloseTheConnection) {
    VAppSocket client = Queue();
    client.SendDirect("hello\n", 6);
    EXPECT_TRUE(IsReplyTo(Reply(client), "hello\n"));
    EXPECT_EQ("", ReadUntilClosed(client)); // no keep-alive: closed after the answer
    EXPECT_TRUE(WaitFor([&] { return Events().size() == 4; }));
    EXPECT_EQ(
        (std::vector<std::string>{"bind 2 passive=0", "bound", "process hello", "release touch=1"}),
        Events());
}

TEST_F(Workers, KeepAliveConnectionsWaitOutsideTheQueueBetweenRequests) {
    VAppSocket client = Queue();
    client.SendDirect("keep 1\n", 7);
    EXPECT_TRUE(IsReplyTo(Reply(client), "keep 1\n"));
    VWaitingConnections* waiting = server.GetWaitingConnections();
    EXPECT_TRUE(WaitFor([&] { return waiting->GetParkedCount() == 1; }));
    EXPECT_EQ(0u, server.GetRequestQueue()->GetCount());
    EXPECT_FALSE(client.WaitReadable(0, 200)); // still open, nothing more
    client.SendDirect("keep 2\n", 7);
    EXPECT_TRUE(IsReplyTo(Reply(client), "keep 2\n"));
    client.SendDirect("passive end\n", 12);
    EXPECT_TRUE(IsReplyTo(Reply(client), "passive end\n"));
    EXPECT_EQ("", ReadUntilClosed(client));
    // Three requests, each bound and released once (a connection waiting between them binds
    // nothing); only the passive one leaves its session untouched.
    EXPECT_TRUE(WaitFor([&] { return Events().size() == 12; }));
    std::vector<std::string> seen = Events();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ((std::vector<std::string>{"bind 2 passive=0", "bind 2 passive=0", "bind 2 passive=1",
                                        "bound", "bound", "bound", "process keep 1",
                                        "process keep 2", "process passive end", "release touch=0",
                                        "release touch=1", "release touch=1"}),
              seen);
}

TEST(LoneWorker, TakesKeepAliveRequestsItselfWithoutTheReception) {
    // No reception runs: a connection's next request reaches the worker all the same.
    TempFolder folder;
    ThreadTestServer server{folder, "QUEUE=4\nWORKERS=1\n"};
    server.CreateRequestQueue();
    std::mutex mutex;
    std::vector<std::string> events;
    LineWorker worker(&server, 0, mutex, events);
    ASSERT_TRUE(worker.Start());
    LoopbackListener listener;
    VAppSocket client = ConnectLoopback(listener.GetPort());
    ASSERT_TRUE(server.GetRequestQueue()->Put(
        VRequestQueue::Item(listener.Accept(), Vantrel::MonotonicSeconds())));
    client.SendDirect("keep 1\n", 7);
    EXPECT_EQ("worker0:keep 1\n", LineText(client.ReadLine()));
    for (const char* line : {"keep 2\n", "keep 3\n"}) {
        EXPECT_TRUE(WaitFor([&] { return server.GetWaitingConnections()->GetParkedCount() == 1; }));
        client.SendDirect(line, 7);
        EXPECT_EQ(std::string("worker0:") + line, LineText(client.ReadLine()));
    }
    EXPECT_EQ(0u, server.GetRequestQueue()->GetCount());
    worker.SetStopFlag();
    EXPECT_TRUE(worker.Wait(3000));
}

TEST_F(Workers, SilentConnectionsWaitOutsideTheQueueUntilTheyAreIdleTooLong) {
    VAppSocket fresh = Queue();
    VAppSocket stale = Queue(Vantrel::MonotonicSeconds() - VRequestWorker::kIdleLimit - 1);
    EXPECT_EQ("", ReadUntilClosed(stale)); // dropped without an answer
    EXPECT_TRUE(stale.IsClosed());

    EXPECT_FALSE(fresh.WaitReadable(0, 300));
    EXPECT_FALSE(fresh.IsClosed()); // waits for its client meanwhile
    EXPECT_EQ(0u, server.GetRequestQueue()->GetCount());
    fresh.SendDirect("late\n", 5);
    EXPECT_TRUE(IsReplyTo(Reply(fresh), "late\n"));

    // One that waits outside the queue is closed once silent for the idle limit.
    VAppSocket client = ConnectLoopback(listener.GetPort());
    VAppSocket accepted = listener.Accept();
    ASSERT_TRUE(server.GetWaitingConnections()->Park(VRequestQueue::Item(
        accepted, Vantrel::MonotonicSeconds() - VRequestWorker::kIdleLimit + 1)));
    accepted = VAppSocket();
    EXPECT_TRUE(client.WaitReadable(5, 0));
    EXPECT_EQ("", ReadUntilClosed(client));
}

TEST_F(Workers, RefusedAndFailedRequestsDropTheConnectionOnly) {
    VAppSocket refused = Queue();
    refused.SendDirect("drop\n", 5);
    EXPECT_EQ("", ReadUntilClosed(refused));

    VAppSocket failing = Queue();
    failing.SendDirect("throw\n", 6);
    EXPECT_EQ("", ReadUntilClosed(failing));
    EXPECT_TRUE(WaitFor([&] { return server.LogHas("* Exception 1234 [User Specified][boom]"); }))
        << server.LogText();
    // A request that cannot be read is the client's doing: more of them make no more lines.
    VAppSocket again = Queue();
    again.SendDirect("throw\n", 6);
    EXPECT_EQ("", ReadUntilClosed(again));

    {
        // Closed before it is queued: readable at once, and the read finds the peer gone:
        // dropped quietly. (One that closes while it waits for its client is let go without a
        // read.)
        VAppSocket closing = ConnectLoopback(listener.GetPort());
        VAppSocket accepted = listener.Accept();
        closing.Close();
        ASSERT_TRUE(accepted.WaitReadable(5, 0));
        EXPECT_TRUE(server.GetRequestQueue()->Put(
            VRequestQueue::Item(accepted, Vantrel::MonotonicSeconds())));
    }

    VAppSocket next = Queue();
    next.SendDirect("still there\n", 12);
    EXPECT_TRUE(IsReplyTo(Reply(next), "still there\n"));
    // A refused request and one that could not be read end before the session steps; a
    // connection failure still releases (it may come from any step); only "still there" was
    // bound.
    auto count = [&](const std::string& prefix) {
        std::vector<std::string> seen = Events();
        return std::count_if(seen.begin(), seen.end(),
                             [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(WaitFor([&] { return count("release") == 2; }));
    EXPECT_EQ(1, count("bind"));
    std::string log = server.LogText();
    EXPECT_EQ(log.find("boom"), log.rfind("boom")) << log;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(2, count("release"));
}

TEST_F(Workers, StopWithinTheirQueueWait) {
    for (auto& worker : workers)
        worker->SetStopFlag();
    auto start = std::chrono::steady_clock::now();
    for (auto& worker : workers)
        EXPECT_TRUE(worker->Wait(3000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(String(u"worker1"), workers[1]->GetThreadName());
    EXPECT_EQ(1, workers[1]->GetWorkerIndex());
}

namespace {

// A monitor with a fast tick whose clock hour the test sets.
class ClockedMonitor : public VMonitorThread {
public:
    ClockedMonitor(VServer* server, int batchProcessing, int hour)
        : VMonitorThread(server, batchProcessing), m_hour(hour) {
        SetTickInterval(20);
    }
    ~ClockedMonitor() override { Shutdown(3000); }

    void SetHour(int hour) { m_hour = hour; }

protected:
    int GetHour() override { return m_hour.load(); }

private:
    std::atomic<int> m_hour;
};

} // namespace

TEST(MonitorThread, HandsEveryNewHourToTheIntervalWork) {
    TempFolder folder;
    ThreadTestServer server(folder, "WORKERS=2\n");
    server.SetKeys({"acme", "beta"});
    ClockedMonitor monitor(&server, 1, 22);
    ASSERT_TRUE(monitor.Start());
    EXPECT_TRUE(WaitFor([&] { return server.ExpiryPasses() >= 3; }));
    EXPECT_TRUE(server.Work().empty()); // the hour has not changed

    monitor.SetHour(0); // two hours later: 23 and 0 on successive ticks
    EXPECT_TRUE(WaitFor([&] { return server.Work().size() == 4; }));
    int passes = server.ExpiryPasses();
    EXPECT_TRUE(WaitFor([&] { return server.ExpiryPasses() >= passes + 3; }));
    EXPECT_EQ((std::vector<std::string>{"acme@23#2", "beta@23#2", "acme@0#2", "beta@0#2"}),
              server.Work());
    EXPECT_TRUE(server.LogHas("monitor   | Interval work starting (23)"));
    EXPECT_TRUE(server.LogHas("monitor   | Interval work finished (0)"));
}

TEST(MonitorThread, AnHourWithoutDatabasesIsTriedAgain) {
    TempFolder folder;
    ThreadTestServer server(folder, "WORKERS=3\n");
    ClockedMonitor monitor(&server, 1, 5);
    ASSERT_TRUE(monitor.Start());
    EXPECT_TRUE(WaitFor([&] { return server.ExpiryPasses() >= 1; })); // the hour is taken
    monitor.SetHour(6);
    int passes = server.ExpiryPasses();
    EXPECT_TRUE(WaitFor([&] { return server.ExpiryPasses() >= passes + 3; }));
    EXPECT_TRUE(server.Work().empty());
    server.SetKeys({"late"});
    EXPECT_TRUE(WaitFor([&] { return !server.Work().empty(); }));
    passes = server.ExpiryPasses();
    EXPECT_TRUE(WaitFor([&] { return server.ExpiryPasses() >= passes + 3; }));
    EXPECT_EQ(std::vector<std::string>{"late@6#3"}, server.Work()); // once, then done
}

TEST(MonitorThread, ExpiresSessionsAndSurvivesFailures) {
    TempFolder folder;
    ThreadTestServer server(folder, "WORKERS=2\nPASSING=30\nLINGERING=90\n");
    server.SetKeys({"bad", "good"});
    ClockedMonitor monitor(&server, 1, 10);
    ASSERT_TRUE(monitor.Start());
    server.SetLoggedOut(2);
    EXPECT_TRUE(WaitFor([&] { return server.LogHas("logged out 2 session(s), remaining 3"); }));
    EXPECT_EQ("30/90#2", server.Expiry());

    monitor.SetHour(11); // the first database's work fails: logged, and the monitor goes on
    EXPECT_TRUE(WaitFor([&] { return server.LogHas("* Exception 1234 [interval failed]"); }));
    int passes = server.ExpiryPasses();
    EXPECT_TRUE(WaitFor([&] { return server.ExpiryPasses() >= passes + 2; }));
    EXPECT_EQ(std::vector<std::string>{"bad@11#2"}, server.Work());
}

TEST(MonitorThread, BatchProcessingOffStillExpiresSessions) {
    TempFolder folder;
    ThreadTestServer server(folder, "WORKERS=2\n");
    server.SetKeys({"acme"});
    ClockedMonitor monitor(&server, 0, 3);
    ASSERT_TRUE(monitor.Start());
    EXPECT_TRUE(WaitFor([&] { return server.ExpiryPasses() >= 1; }));
    monitor.SetHour(4);
    EXPECT_TRUE(WaitFor([&] { return server.ExpiryPasses() >= 5; }));
    EXPECT_TRUE(server.Work().empty());
}

TEST(MonitorThread, StopsAtOnceAndLogsOutEverySession) {
    TempFolder folder;
    ThreadTestServer server(folder, "WORKERS=4\n");
    VMonitorThread monitor(&server, 1); // the real 20-second tick
    ASSERT_TRUE(monitor.Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto start = std::chrono::steady_clock::now();
    monitor.SetStopFlag();
    EXPECT_TRUE(monitor.Wait(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(4, server.LogoutAllIndex());
    EXPECT_EQ(0, server.ExpiryPasses());
    std::string log = server.LogText();
    size_t begin = log.find("monitor   | logging out active sessions");
    size_t end = log.find("monitor   | logging out active sessions finished");
    EXPECT_NE(std::string::npos, begin);
    EXPECT_NE(std::string::npos, end);
    EXPECT_LT(begin, end);
}

TEST(NamedThread, StopFlagAndApplicationThreads) {
    TempFolder folder;
    ThreadTestServer server(folder, "WORKERS=2\n");

    class Sleeper : public VApplicationThread {
    public:
        explicit Sleeper(VServer* server) : VApplicationThread(server, 5, u"mailer") {}
        ~Sleeper() override { Shutdown(3000); }
        void Run() override {
            LogW(u"index %d", GetThreadIndex());
            while (!WaitForStop(60000))
                ++wakes;
        }
        std::atomic<int> wakes{0};
    };

    Sleeper thread(&server);
    EXPECT_EQ(String(u"mailer"), thread.GetName());
    EXPECT_EQ(0, thread.GetStopFlag());
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(WaitFor([&] { return server.LogHas("mailer    | index 5"); }));
    EXPECT_TRUE(thread.Shutdown(3000)); // ends by itself: the flag woke its wait
    EXPECT_EQ(1, thread.GetStopFlag());
    EXPECT_EQ(0, thread.wakes.load());
}
