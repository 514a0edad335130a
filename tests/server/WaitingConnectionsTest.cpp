// Requests that find the request queue full: they wait for a place while the queue moves, and
// are refused only once it has stood still. The times are handed in, so nothing waits for them.
#include "server/http/SocketTestSupport.h"

#include "server/VRequestQueue.h"
#include "server/VWaitingConnections.h"

#include <gtest/gtest.h>

#include <ctime>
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
