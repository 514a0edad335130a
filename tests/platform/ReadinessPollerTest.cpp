#include "platform/ReadinessPoller.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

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
    ::close(quiet.ends[1]);
    quiet.ends[1] = -1;
    events = WaitEvents(poller, 2000);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(7u, events[0].key);
    EXPECT_TRUE(events[0].hangUp);
    EXPECT_FALSE(poller.Rearm(-1, 1));
}

TEST(ReadinessPoller, RaisesTheOpenFileLimitToTheSystemsMost) {
    uint64_t limit = RaiseOpenFileLimit();
    EXPECT_GT(limit, 0u);
    EXPECT_EQ(limit, RaiseOpenFileLimit()); // already as high as it goes
}
