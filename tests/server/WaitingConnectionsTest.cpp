// Connections that wait for their clients: an idle worker takes the one whose client has sent
// something. Requests that find the request queue full wait for a place while the queue moves,
// and are refused only once it has stood still (the times are handed in, so nothing waits for
// them).
#include "server/http/SocketTestSupport.h"

#include "base/MonotonicClock.h"
#include "server/VRequestQueue.h"
#include "server/VWaitingConnections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = VWaitingConnections::Clock;

TEST(WaitingConnections, ARequestBeyondTheFullQueueIsRefusedOnlyWhenTheQueueStandsStill) {
    VRequestQueue queue(1);
    VWaitingConnections waiting(&queue);
    ASSERT_TRUE(waiting.IsValid());
    LoopbackListener listener;

    // Three clients send a request: the first takes the one place, the others wait in line.
    const Clock::time_point sent = Clock::now();
    std::vector<VAppSocket> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(ConnectLoopback(listener.GetPort()));
        VAppSocket accepted = listener.Accept();
        ASSERT_TRUE(waiting.Park(VRequestQueue::Item(accepted, Vantrel::MonotonicSeconds())));
        clients.back().SendDirect("x", 1);
    }
    bool listenerReady = false;
    ASSERT_TRUE(WaitFor([&] {
        waiting.Wait(50, listenerReady);
        return queue.GetCount() == 1 && waiting.GetBacklogCount() == 2;
    }));
    std::vector<VSocketPtr> refused;
    waiting.Expire(Vantrel::MonotonicSeconds(), sent + VWaitingConnections::kStandstill, refused);
    EXPECT_TRUE(refused.empty());

    // A worker takes the queued request: the first in line moves up, and the second, though it
    // has waited longer than a standstill by now, is not refused since the queue moved.
    VRequestQueue::Item taken;
    ASSERT_TRUE(queue.Get(taken, 0));
    const Clock::time_point moved = sent + VWaitingConnections::kStandstill;
    waiting.Refill(moved);
    EXPECT_EQ(1u, queue.GetCount());
    EXPECT_EQ(1u, waiting.GetBacklogCount());
    waiting.Expire(Vantrel::MonotonicSeconds(), moved + VWaitingConnections::kStandstill, refused);
    EXPECT_TRUE(refused.empty());

    // Once the full queue has stood still longer, it is handed back for the busy page: the
    // third client's connection, its request still unread.
    waiting.Expire(Vantrel::MonotonicSeconds(), moved + VWaitingConnections::kStandstill + 1ms,
                   refused);
    ASSERT_EQ(1u, refused.size());
    EXPECT_EQ(0u, waiting.GetBacklogCount());
    EXPECT_EQ(0u, refused[0].Get()->GetReadAhead());
    VAppSocket last(refused[0]);
    last.SendDirect("busy", 4);
    EXPECT_EQ("busy", ReadBytes(clients[2], 4));
    // The one that moved up is the second client's.
    ASSERT_TRUE(queue.Get(taken, 0));
    VAppSocket second(taken.connection);
    second.SendDirect("ok", 2);
    EXPECT_EQ("ok", ReadBytes(clients[1], 2));
}

// A connection due at a time of its own (a body that has partly come) outlives the idle limit
// and goes to the queue at that time, its client silent, for a worker to answer; one without a
// time is closed once idle too long.
TEST(WaitingConnections, ADueConnectionGoesToTheQueueAtItsTimeAndOutlivesTheIdleLimit) {
    VRequestQueue queue(4);
    VWaitingConnections waiting(&queue);
    ASSERT_TRUE(waiting.IsValid());
    LoopbackListener listener;
    const std::time_t now = Vantrel::MonotonicSeconds();
    const std::time_t due = now + 2 * VWaitingConnections::kIdleLimit;

    VAppSocket dueClient = ConnectLoopback(listener.GetPort());
    VAppSocket dueAccepted = listener.Accept();
    ASSERT_TRUE(waiting.Park(VRequestQueue::Item(dueAccepted, now, due)));
    VAppSocket idleClient = ConnectLoopback(listener.GetPort());
    VAppSocket idleAccepted = listener.Accept();
    ASSERT_TRUE(waiting.Park(VRequestQueue::Item(idleAccepted, now)));
    dueAccepted = VAppSocket();
    idleAccepted = VAppSocket();

    std::vector<VSocketPtr> refused;
    const std::time_t idle = now + VWaitingConnections::kIdleLimit + 1;
    waiting.Expire(idle, Clock::now(), refused);
    EXPECT_EQ(1u, waiting.GetParkedCount());
    EXPECT_EQ(0u, queue.GetCount());
    EXPECT_EQ("", ReadBytes(idleClient, 1)); // closed

    waiting.Expire(due - 1, Clock::now(), refused);
    EXPECT_EQ(1u, waiting.GetParkedCount());
    EXPECT_EQ(0u, queue.GetCount());
    waiting.Expire(due, Clock::now(), refused);
    EXPECT_EQ(0u, waiting.GetParkedCount());
    EXPECT_TRUE(refused.empty());
    VRequestQueue::Item taken;
    ASSERT_TRUE(queue.Get(taken, 0));
    VAppSocket handed(taken.connection);
    handed.SendDirect("408", 3);
    EXPECT_EQ("408", ReadBytes(dueClient, 3));
}

TEST(WaitingConnections, AnIdleWorkerTakesTheConnectionWhoseClientSentAndHearsOfQueuedItems) {
    VRequestQueue queue(4);
    VWaitingConnections waiting(&queue);
    ASSERT_TRUE(waiting.IsValid());
    LoopbackListener listener;
    VAppSocket talking = ConnectLoopback(listener.GetPort());
    ASSERT_TRUE(waiting.Park(VRequestQueue::Item(listener.Accept(), Vantrel::MonotonicSeconds())));
    VAppSocket leaving = ConnectLoopback(listener.GetPort());
    ASSERT_TRUE(waiting.Park(VRequestQueue::Item(listener.Accept(), Vantrel::MonotonicSeconds())));
    EXPECT_EQ(2u, waiting.GetParkedCount());
    VRequestQueue::Item item;
    EXPECT_FALSE(waiting.TakeReady(0, item)); // nobody has sent anything

    // A client that goes without a word is let go, not served.
    leaving.Close();
    EXPECT_FALSE(waiting.TakeReady(2000, item));
    EXPECT_EQ(nullptr, item.connection.Get());
    EXPECT_EQ(1u, waiting.GetParkedCount());

    // One that sends is taken by the waiting worker, with its time, outside the queue.
    const std::time_t parked = Vantrel::MonotonicSeconds() - 3;
    talking.SendDirect("x", 1);
    ASSERT_TRUE(waiting.TakeReady(2000, item));
    EXPECT_EQ(0u, waiting.GetParkedCount());
    EXPECT_EQ(0u, queue.GetCount());
    VAppSocket taken(item.connection);
    EXPECT_EQ("x", ReadBytes(taken, 1));
    taken.SendDirect("ok", 2);
    EXPECT_EQ("ok", ReadBytes(talking, 2));

    // Parked again (its place is used anew), it is reported again for its next request only.
    ASSERT_TRUE(waiting.Park(VRequestQueue::Item(taken, parked)));
    taken = VAppSocket();
    item = VRequestQueue::Item();
    EXPECT_FALSE(waiting.TakeReady(100, item));
    talking.SendDirect("y", 1);
    ASSERT_TRUE(waiting.TakeReady(2000, item));
    EXPECT_EQ(parked, item.time);

    // A worker waiting here hears of an item put in the queue at once, and takes it there.
    std::thread putter([&] {
        std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(queue.Put(item));
    });
    const Clock::time_point start = Clock::now();
    VRequestQueue::Item none;
    EXPECT_FALSE(waiting.TakeReady(10000, none));
    EXPECT_LT(Clock::now() - start, 5s);
    putter.join();
    EXPECT_TRUE(queue.Get(none, 0));
    EXPECT_EQ(item.connection.Get(), none.connection.Get());
}

TEST(WaitingConnections, WhatAClientSendsWhileItsConnectionIsTakenIsHeardOfOnceItWaitsAgain) {
    VRequestQueue queue(4);
    VWaitingConnections waiting(&queue);
    LoopbackListener listener;
    VAppSocket client = ConnectLoopback(listener.GetPort());
    ASSERT_TRUE(waiting.Park(VRequestQueue::Item(listener.Accept(), Vantrel::MonotonicSeconds())));
    client.SendDirect("a", 1);
    VRequestQueue::Item item;
    ASSERT_TRUE(waiting.TakeReady(2000, item));
    VAppSocket taken(item.connection);
    EXPECT_EQ("a", ReadBytes(taken, 1));

    // The next request comes while a worker still holds the connection: its report finds it
    // taken, and nobody else takes it.
    client.SendDirect("b", 1);
    VRequestQueue::Item none;
    EXPECT_FALSE(waiting.TakeReady(2000, none));
    EXPECT_EQ(nullptr, none.connection.Get());
    // Parked again, it is reported at once, and only once.
    ASSERT_TRUE(waiting.Park(item));
    taken = VAppSocket();
    item = VRequestQueue::Item();
    ASSERT_TRUE(waiting.TakeReady(2000, item));
    VAppSocket again(item.connection);
    EXPECT_EQ("b", ReadBytes(again, 1));
    ASSERT_TRUE(waiting.Park(item));
    EXPECT_FALSE(waiting.TakeReady(100, none));
}

TEST(WaitingConnections, APausedConnectionWakesNobodyAndIsHeardOfOnceItWaitsAgain) {
    VRequestQueue queue(4);
    VWaitingConnections waiting(&queue);
    LoopbackListener listener;
    VAppSocket client = ConnectLoopback(listener.GetPort());
    ASSERT_TRUE(waiting.Park(VRequestQueue::Item(listener.Accept(), Vantrel::MonotonicSeconds())));
    client.SendDirect("a", 1);
    VRequestQueue::Item item;
    ASSERT_TRUE(waiting.TakeReady(2000, item));
    VAppSocket taken(item.connection);
    EXPECT_EQ("a", ReadBytes(taken, 1));

    // Its worker waits for the next request itself: what the client sends meanwhile reaches no
    // other worker, not even as a report that finds the connection taken.
    waiting.Pause(item.connection);
    client.SendDirect("b", 1);
    VRequestQueue::Item none;
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(waiting.TakeReady(300, none));
    EXPECT_GE(Clock::now() - start, 250ms); // the whole wait: no report came
    EXPECT_EQ(nullptr, none.connection.Get());
    // The request left unread when it is parked again is reported at once, and only once.
    ASSERT_TRUE(waiting.Park(item));
    taken = VAppSocket();
    item = VRequestQueue::Item();
    ASSERT_TRUE(waiting.TakeReady(2000, item));
    VAppSocket again(item.connection);
    EXPECT_EQ("b", ReadBytes(again, 1));
    ASSERT_TRUE(waiting.Park(item));
    EXPECT_FALSE(waiting.TakeReady(100, none));
    // Paused and parked again with nothing sent, it is still watched.
    waiting.Pause(item.connection);
    ASSERT_TRUE(waiting.Park(item));
    client.SendDirect("c", 1);
    ASSERT_TRUE(waiting.TakeReady(2000, item));
    EXPECT_EQ("c", ReadBytes(again, 1));
}

TEST(WaitingConnections, AWorkerMayWaitForItsOwnClientOnlyWhileAnotherLooksAndNothingWaits) {
    VRequestQueue queue(4);
    VWaitingConnections waiting(&queue);
    EXPECT_FALSE(waiting.MayLinger()); // no other worker is looking

    std::atomic<bool> done{false};
    std::thread looker([&] {
        VRequestQueue::Item item;
        while (!done)
            waiting.TakeReady(50, item);
    });
    EXPECT_TRUE(WaitFor([&] { return waiting.MayLinger(); }));
    // A queued request waits for a worker: none may keep itself for its own client.
    LoopbackListener listener;
    VAppSocket client = ConnectLoopback(listener.GetPort());
    ASSERT_TRUE(queue.Put(VRequestQueue::Item(listener.Accept(), Vantrel::MonotonicSeconds())));
    EXPECT_FALSE(waiting.MayLinger());
    VRequestQueue::Item taken;
    ASSERT_TRUE(queue.Get(taken, 0));
    EXPECT_TRUE(WaitFor([&] { return waiting.MayLinger(); }));
    done = true;
    looker.join();
}

TEST(WaitingConnections, ANewConnectionOnADescriptorUsedBeforeIsWatchedAfresh) {
    VRequestQueue queue(4);
    VWaitingConnections waiting(&queue);
    LoopbackListener listener;
    VAppSocket first = ConnectLoopback(listener.GetPort());
    VAppSocket accepted = listener.Accept();
    const auto handle = accepted.GetHandle();
    ASSERT_TRUE(waiting.Park(VRequestQueue::Item(accepted, Vantrel::MonotonicSeconds())));
    first.SendDirect("a", 1);
    VRequestQueue::Item item;
    ASSERT_TRUE(waiting.TakeReady(2000, item));
    // The next client connects; the first connection is served and closed by the server.
    VAppSocket second = ConnectLoopback(listener.GetPort());
    accepted = VAppSocket();
    item = VRequestQueue::Item();

    // The system gives the next connection the same descriptor: it is watched under a key of its
    // own, and the first connection's reports are not taken for it.
    VAppSocket next = listener.Accept();
    EXPECT_EQ(handle, next.GetHandle());
    ASSERT_TRUE(waiting.Park(VRequestQueue::Item(next, Vantrel::MonotonicSeconds())));
    next = VAppSocket();
    VRequestQueue::Item none;
    EXPECT_FALSE(waiting.TakeReady(100, none));
    second.SendDirect("b", 1);
    ASSERT_TRUE(waiting.TakeReady(2000, item));
    VAppSocket taken(item.connection);
    EXPECT_EQ("b", ReadBytes(taken, 1));
}

namespace {

// Clients whose connections wait here, each with its own letter to send.
struct WaitingClients {
    explicit WaitingClients(VWaitingConnections& waiting, int count) {
        for (int i = 0; i < count; ++i) {
            clients.push_back(ConnectLoopback(listener.GetPort()));
            EXPECT_TRUE(
                waiting.Park(VRequestQueue::Item(listener.Accept(), Vantrel::MonotonicSeconds())));
        }
    }
    void SendAll() {
        for (size_t i = 0; i < clients.size(); ++i)
            clients[i].SendDirect(std::string(1, static_cast<char>('a' + i)).data(), 1);
    }
    LoopbackListener listener;
    std::vector<VAppSocket> clients;
};

// The letter that came on the taken connection; empty when none was taken.
std::string LetterOf(const VRequestQueue::Item& item) {
    if (!item.connection.Get())
        return std::string();
    VAppSocket taken(item.connection);
    return ReadBytes(taken, 1);
}

} // namespace

TEST(WaitingConnections, ConnectionsReadyTogetherAreEachTakenOnceByWhicheverWorkerLooksNext) {
    VRequestQueue queue(4);
    VWaitingConnections waiting(&queue);
    WaitingClients group(waiting, 3);
    group.SendAll();
    group.clients[1].Close(); // sent, then left: still answered
    std::this_thread::sleep_for(50ms);

    // The first to look takes what is ready in one wait; the next looks find the rest at once.
    std::string letters;
    for (int i = 0; i < 3; ++i) {
        VRequestQueue::Item item;
        ASSERT_TRUE(waiting.TakeReady(i == 0 ? 2000 : 0, item));
        letters += LetterOf(item);
    }
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ("abc", letters);
    VRequestQueue::Item none;
    EXPECT_FALSE(waiting.TakeReady(0, none));
    EXPECT_EQ(0u, waiting.GetParkedCount());
}

TEST(WaitingConnections, ReadyConnectionsNeverWaitForABusyWorkerWhileAnotherIsIdle) {
    VRequestQueue queue(8);
    VWaitingConnections waiting(&queue);

    // Two idle workers wait; three clients send at once. Whichever wakes first may take more
    // than one: while the other still waits, it must hear of them, not wait on.
    for (int round = 0; round < 20; ++round) {
        WaitingClients group(waiting, 3);
        VRequestQueue::Item first, second;
        bool firstTook = false, secondTook = false;
        std::thread one([&] { firstTook = waiting.TakeReady(3000, first); });
        std::this_thread::sleep_for(5ms);
        std::thread two([&] { secondTook = waiting.TakeReady(3000, second); });
        std::this_thread::sleep_for(5ms);
        const Clock::time_point sent = Clock::now();
        group.SendAll();
        one.join();
        two.join();
        ASSERT_TRUE(firstTook && secondTook) << "round " << round;
        EXPECT_LT(Clock::now() - sent, 2s) << "round " << round;
        // The third is still there for the next look, and nothing is taken twice.
        VRequestQueue::Item third;
        ASSERT_TRUE(waiting.TakeReady(2000, third));
        std::string letters = LetterOf(first) + LetterOf(second) + LetterOf(third);
        std::sort(letters.begin(), letters.end());
        ASSERT_EQ("abc", letters) << "round " << round;
    }
}

TEST(WaitingConnections, ReadyConnectionsHeldByABusyWorkerGoToTheQueueWhenNoWorkerLooks) {
    VRequestQueue queue(4);
    VWaitingConnections waiting(&queue);
    WaitingClients group(waiting, 3);
    group.SendAll();
    std::this_thread::sleep_for(50ms);
    VRequestQueue::Item served;
    ASSERT_TRUE(waiting.TakeReady(2000, served));

    // That worker stays busy and none other looks: the reception hands the others on.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(VWaitingConnections::kWorkersAwayMilliseconds + 50));
    bool listenerReady = false;
    ASSERT_TRUE(WaitFor([&] {
        waiting.Wait(10, listenerReady);
        return queue.GetCount() == 2;
    }));
    std::string letters = LetterOf(served);
    for (int i = 0; i < 2; ++i) {
        VRequestQueue::Item queued;
        ASSERT_TRUE(queue.Get(queued, 0));
        letters += LetterOf(queued);
    }
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ("abc", letters);
}

TEST(WaitingConnections, WorkersLookingTogetherTakeEveryReadyConnectionExactlyOnce) {
    // Four idle workers look at once, as under load, and take turns at the poller; clients send
    // in waves, each while every connection waits again. No report may be lost or taken twice.
    constexpr int kWorkers = 4, kClients = 12, kWaves = 30;
    VRequestQueue queue(8);
    VWaitingConnections waiting(&queue);
    WaitingClients group(waiting, kClients);
    std::mutex mutex;
    std::vector<int> takes(kClients, 0);
    int parked = kClients;
    std::condition_variable changed;
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    struct Stop {
        ~Stop() {
            done.store(true);
            for (auto& worker : workers)
                worker.join();
        }
        std::atomic<bool>& done;
        std::vector<std::thread>& workers;
    } stop{done, workers};
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            while (!done.load()) {
                VRequestQueue::Item item;
                if (!waiting.TakeReady(50, item))
                    continue;
                {
                    VAppSocket taken(item.connection);
                    const std::string letter = ReadBytes(taken, 1);
                    std::lock_guard<std::mutex> lock(mutex);
                    if (letter.size() == 1 && letter[0] >= 'a' && letter[0] < 'a' + kClients)
                        ++takes[letter[0] - 'a'];
                    --parked;
                }
                EXPECT_TRUE(waiting.Park(item));
                std::lock_guard<std::mutex> lock(mutex);
                ++parked;
                changed.notify_all();
            }
        });
    }
    for (int wave = 1; wave <= kWaves; ++wave) {
        group.SendAll();
        std::unique_lock<std::mutex> lock(mutex);
        const bool answered = changed.wait_for(lock, 5s, [&] {
            return parked == kClients &&
                   std::all_of(takes.begin(), takes.end(), [&](int n) { return n >= wave; });
        });
        ASSERT_TRUE(answered) << "wave " << wave;
        ASSERT_TRUE(std::all_of(takes.begin(), takes.end(), [&](int n) { return n == wave; }))
            << "wave " << wave;
    }
}

TEST(WaitingConnections, AWorkerWokenThousandsOfTimesWithNothingToTakeReturnsNormally) {
    // Under load, a worker woken for a queued item often finds it taken by another already, and
    // waits again. However often that happens within one wait, the worker returns when its time
    // is up (a wait that called itself each time ran out of stack here).
    VRequestQueue queue(4);
    VWaitingConnections waiting(&queue);
    ASSERT_TRUE(waiting.IsValid());
    LoopbackListener listener;
    VAppSocket client = ConnectLoopback(listener.GetPort());
    VRequestQueue::Item item(listener.Accept(), Vantrel::MonotonicSeconds());
    constexpr int kWakes = 200000;
    for (int i = 0; i < kWakes; ++i) {
        ASSERT_TRUE(queue.Put(item)); // each put wakes one waiting worker
        VRequestQueue::Item taken;
        ASSERT_TRUE(queue.Get(taken, 0)); // and another worker takes it first
    }
    EXPECT_EQ(0u, queue.GetCount());
    VRequestQueue::Item none;
    EXPECT_FALSE(waiting.TakeReady(50, none));
    EXPECT_EQ(nullptr, none.connection.Get());

    // The worker is not left deaf: what comes next still reaches it.
    ASSERT_TRUE(waiting.Park(item));
    item = VRequestQueue::Item();
    client.SendDirect("z", 1);
    ASSERT_TRUE(waiting.TakeReady(2000, none));
    VAppSocket taken(none.connection);
    EXPECT_EQ("z", ReadBytes(taken, 1));
}
