// Connections that wait for their clients: an idle worker takes the one whose client has sent
// something. Requests that find the request queue full wait for a place while the queue moves,
// and are refused only once it has stood still (the times are handed in, so nothing waits for
// them).
#include "server/http/SocketTestSupport.h"

#include "server/VRequestQueue.h"
#include "server/VWaitingConnections.h"

#include <gtest/gtest.h>

#include <ctime>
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
        ASSERT_TRUE(waiting.Park(VRequestQueue::Item(accepted, std::time(nullptr))));
        clients.back().SendDirect("x", 1);
    }
    bool listenerReady = false;
    ASSERT_TRUE(WaitFor([&] {
        waiting.Wait(50, listenerReady);
        return queue.GetCount() == 1 && waiting.GetBacklogCount() == 2;
    }));
    std::vector<VSocketPtr> refused;
    waiting.Expire(std::time(nullptr), sent + VWaitingConnections::kStandstill, refused);
    EXPECT_TRUE(refused.empty());

    // A worker takes the queued request: the first in line moves up, and the second, though it
    // has waited longer than a standstill by now, is not refused since the queue moved.
    VRequestQueue::Item taken;
    ASSERT_TRUE(queue.Get(taken, 0));
    const Clock::time_point moved = sent + VWaitingConnections::kStandstill;
    waiting.Refill(moved);
    EXPECT_EQ(1u, queue.GetCount());
    EXPECT_EQ(1u, waiting.GetBacklogCount());
    waiting.Expire(std::time(nullptr), moved + VWaitingConnections::kStandstill, refused);
    EXPECT_TRUE(refused.empty());

    // Once the full queue has stood still longer, it is handed back for the busy page: the
    // third client's connection, its request still unread.
    waiting.Expire(std::time(nullptr), moved + VWaitingConnections::kStandstill + 1ms, refused);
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

TEST(WaitingConnections, AnIdleWorkerTakesTheConnectionWhoseClientSentAndHearsOfQueuedItems) {
    VRequestQueue queue(4);
    VWaitingConnections waiting(&queue);
    ASSERT_TRUE(waiting.IsValid());
    LoopbackListener listener;
    VAppSocket talking = ConnectLoopback(listener.GetPort());
    ASSERT_TRUE(waiting.Park(VRequestQueue::Item(listener.Accept(), std::time(nullptr))));
    VAppSocket leaving = ConnectLoopback(listener.GetPort());
    ASSERT_TRUE(waiting.Park(VRequestQueue::Item(listener.Accept(), std::time(nullptr))));
    EXPECT_EQ(2u, waiting.GetParkedCount());
    VRequestQueue::Item item;
    EXPECT_FALSE(waiting.TakeReady(0, item)); // nobody has sent anything

    // A client that goes without a word is let go, not served.
    leaving.Close();
    EXPECT_FALSE(waiting.TakeReady(2000, item));
    EXPECT_EQ(nullptr, item.connection.Get());
    EXPECT_EQ(1u, waiting.GetParkedCount());

    // One that sends is taken by the waiting worker, with its time, outside the queue.
    const std::time_t parked = std::time(nullptr) - 3;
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
