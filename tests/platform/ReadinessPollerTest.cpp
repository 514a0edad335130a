#include "platform/ReadinessPoller.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Vantrel::Platform;

namespace {

// A connected pair of stream sockets: [0] is watched, [1] is the peer.
struct Pair {
    Pair() { EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends)); }
    ~Pair() {
        for (int end : ends)
            if (end >= 0)
                ::close(end);
    }
    int ends[2] = {-1, -1};
};

std::vector<ReadinessPoller::Event> WaitEvents(ReadinessPoller& poller, int milliseconds) {
    std::vector<ReadinessPoller::Event> events;
    poller.Wait(milliseconds, events);
    return events;
}

// Closes the pair's peer: the watched end is reported once, under the key, as hung up.
void ExpectHangUpReported(ReadinessPoller& poller, Pair& pair, uint64_t key) {
    ::close(pair.ends[1]);
    pair.ends[1] = -1;
    auto events = WaitEvents(poller, 2000);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(key, events[0].key);
    EXPECT_TRUE(events[0].hangUp);
}

} // namespace

TEST(ReadinessPoller, ReportsEachRegistrationOnceUnderItsKey) {
    ReadinessPoller poller;
    ASSERT_TRUE(poller.IsValid());
    Pair quiet, talking;
    ASSERT_TRUE(poller.Add(quiet.ends[0], 7));
    ASSERT_TRUE(poller.Add(talking.ends[0], 9));
    EXPECT_TRUE(WaitEvents(poller, 0).empty()); // nothing has come yet

    ASSERT_EQ(1, ::write(talking.ends[1], "x", 1));
    auto events = WaitEvents(poller, 2000);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(9u, events[0].key);
    EXPECT_FALSE(events[0].hangUp);
    // Still readable, but reported already: silent until armed again, then under the new key.
    EXPECT_TRUE(WaitEvents(poller, 0).empty());
    EXPECT_FALSE(poller.Add(talking.ends[0], 10)); // known to the poller still
    ASSERT_TRUE(poller.Rearm(talking.ends[0], 11));
    events = WaitEvents(poller, 2000);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(11u, events[0].key);

    // A peer that goes is reported as such; a removed socket is not reported at all.
    poller.Remove(talking.ends[0]);
    ExpectHangUpReported(poller, quiet, 7);
    EXPECT_FALSE(poller.Rearm(-1, 1));
}

TEST(ReadinessPoller, ALastingRegistrationReportsEachArrivalOnceWithoutBeingArmedAgain) {
    ReadinessPoller poller;
    ASSERT_TRUE(poller.IsValid());
    Pair talking;
    ASSERT_TRUE(poller.Add(talking.ends[0], 3, ReadinessPoller::Watch::Arrivals));
    EXPECT_TRUE(WaitEvents(poller, 0).empty());

    // Each arrival once, though what came first is still unread.
    for (const char* bytes : {"x", "y"}) {
        ASSERT_EQ(1, ::write(talking.ends[1], bytes, 1));
        auto events = WaitEvents(poller, 2000);
        ASSERT_EQ(1u, events.size()) << bytes;
        EXPECT_EQ(3u, events[0].key);
        EXPECT_TRUE(WaitEvents(poller, 0).empty()) << bytes;
    }
    // Armed again, a readable socket is reported at once, under its new key, and stays watched.
    ASSERT_TRUE(poller.Rearm(talking.ends[0], 4, ReadinessPoller::Watch::Arrivals));
    auto events = WaitEvents(poller, 2000);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(4u, events[0].key);
    ExpectHangUpReported(poller, talking, 4);
}

TEST(ReadinessPoller, ManyWaitersEachReportGoesToOneOfThem) {
    ReadinessPoller poller;
    ASSERT_TRUE(poller.IsValid());
    Pair talking;
    ASSERT_TRUE(poller.Add(talking.ends[0], 5));
    std::atomic<int> reported{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            ReadinessPoller::Event event;
            if (poller.WaitOne(300, event) && event.key == 5u)
                ++reported;
        });
    ASSERT_EQ(2, ::write(talking.ends[1], "xy", 2));
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(1, reported.load());
}

TEST(ReadinessPoller, AWakeIsReportedUntilItIsTakenBack) {
    ReadinessPoller poller;
    ASSERT_TRUE(poller.AddWakeUp(1));
    EXPECT_FALSE(poller.AddWakeUp(2)); // one wake-up a poller
    ReadinessPoller::Event event;
    EXPECT_FALSE(poller.WaitOne(0, event));

    // Two wakes: reported till both are taken back, then silent; a spare take does no harm.
    poller.Wake();
    poller.Wake();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(poller.WaitOne(0, event)) << i;
        EXPECT_EQ(1u, event.key);
        EXPECT_FALSE(event.hangUp);
        ASSERT_TRUE(poller.WaitOne(0, event)) << i; // not taken yet: still there
        poller.TakeWake();
    }
    EXPECT_FALSE(poller.WaitOne(0, event));
    poller.TakeWake();
    EXPECT_FALSE(poller.WaitOne(0, event));

    // A waiter is woken at once by a wake from another thread.
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        poller.Wake();
    });
    EXPECT_TRUE(poller.WaitOne(5000, event));
    waker.join();
    EXPECT_EQ(1u, event.key);
}

TEST(ReadinessPoller, RaisesTheOpenFileLimitToTheSystemsMost) {
    uint64_t limit = RaiseOpenFileLimit();
    EXPECT_GT(limit, 0u);
    EXPECT_EQ(limit, RaiseOpenFileLimit()); // already as high as it goes
}
