// Connections that wait for their client: a keep-alive connection between two requests, a new
// connection before its first request, a request whose head has only partly come. They wait
// here, outside the request queue, watched all together by the reception thread, and enter
// the queue only once their client has sent something; one left silent for the idle limit is
// closed. So the queue holds requests that are really waiting for a worker.
//
// A connection with a request that finds the queue full waits here too, in order of arrival,
// its request left unread (the system holds it, and holds back what the client sends next),
// and takes the next free place (a worker that takes an item from the queue calls Refill).
// While the workers keep taking requests it waits for its turn however long the line; once the
// full queue has stood still for a while, no worker taking a request, it gets the busy page.
#pragma once

#include "base/VMutex.h"
#include "platform/ReadinessPoller.h"
#include "server/VRequestQueue.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class VWaitingConnections {
public:
    using Clock = std::chrono::steady_clock;

    // How long a connection may wait for its client, counted from the item's time (when it
    // was accepted, or answered its last request), in seconds.
    static constexpr int kIdleLimit = 15;
    // How long a request waiting for a place may see the full queue stand still before it is
    // refused: the workers are then all held, and the requests in the queue are waiting too.
    static constexpr Clock::duration kStandstill = std::chrono::seconds(2);

    explicit VWaitingConnections(VRequestQueue* queue);
    VWaitingConnections(const VWaitingConnections&) = delete;
    VWaitingConnections& operator=(const VWaitingConnections&) = delete;
    ~VWaitingConnections();

    bool IsValid() const { return m_poller.IsValid(); }

    // Leaves the connection to wait for its client from now on; the item's time counts
    // towards the idle limit. False when it cannot be watched (or waiting has ended): the
    // caller lets the connection go.
    bool Park(const VRequestQueue::Item& item);

    // The reception's listening socket is watched with the connections; ArmListener watches
    // it again after it was reported.
    bool ArmListener(Vantrel::Platform::SocketHandle listener);

    // The reception's wait, at most that long: every connection whose client has sent
    // something goes to the queue (or waits for a place); listenerReady tells whether a
    // connection is waiting to be accepted (the listener must then be armed again).
    void Wait(int milliseconds, bool& listenerReady);
    // A connection whose next request has already been read (it came with the one before):
    // to the queue, or to the end of the line for a place, as if its client had just sent it.
    void HandOnReady(const VRequestQueue::Item& item) { HandOn(item, false); }
    // A worker took an item from the queue (at that time): the queue has moved, and requests
    // waiting for a place take the free ones.
    void Refill(Clock::time_point now = Clock::now());
    // Closes the connections silent past the idle limit, and hands back those that have seen
    // the full queue stand still too long while waiting for a place, for the busy page.
    void Expire(std::time_t now, Clock::time_point clock, std::vector<VSocketPtr>& refused);
    // Closes every waiting connection; from now on Park refuses.
    void CloseAll();

    unsigned int GetParkedCount();
    unsigned int GetBacklogCount();

private:
    struct Parked {
        VSocketPtr connection;
        std::time_t time = 0;
    };
    struct Ready {
        VRequestQueue::Item item;
        Clock::time_point since;
    };

    // A connection whose client has sent something (or gone): to the queue, or to the end of
    // the line for a place.
    void HandOn(VRequestQueue::Item item, bool hangUp);
    // True when the client has gone without sending anything that is still to be read.
    static bool IsGone(VSocketPtr& connection);

    VRequestQueue* m_queue;
    Vantrel::Platform::ReadinessPoller m_poller;
    std::vector<Vantrel::Platform::ReadinessPoller::Event> m_events;

    VMutex m_parkedMutex;
    uint64_t m_nextKey = 1; // 0 is the listener
    bool m_closed = false;
    std::unordered_map<uint64_t, Parked> m_parked;
    // The parked connections by idle time, for expiry.
    std::set<std::pair<std::time_t, uint64_t>> m_byTime;

    VMutex m_backlogMutex;
    std::deque<Ready> m_backlog;
    std::atomic<unsigned int> m_backlogCount{0};
    // When a worker last took an item, as the clock's count since its epoch.
    std::atomic<Clock::rep> m_lastTake{0};
};
