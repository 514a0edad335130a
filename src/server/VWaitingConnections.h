// Connections that wait for their client: a keep-alive connection between two requests, a new
// connection before its first request, a request whose head or body has only partly come. They
// wait here, outside the request queue, watched all together, and an idle worker takes one as
// soon as its client has sent something (TakeReady): the worker that was waiting for any of
// them reads and answers the request itself. One left silent for the idle limit is closed; a
// partial body goes to a worker at its deadline, to be answered.
//
// When no worker has been free to look for a while (all held by requests, or none at all), the
// reception hands the connections whose clients have sent something to the request queue
// instead, so that the queue holds the requests that are really waiting for a worker. A
// connection with a request that finds the queue full waits here too, in order of arrival,
// its request left unread (the system holds it, and holds back what the client sends next),
// and takes the next free place (a worker that takes a request calls Refill). While the
// workers keep taking requests it waits for its turn however long the line; once the full
// queue has stood still for a while, no worker taking a request, it gets the busy page.
#pragma once

#include "base/VMutex.h"
#include "platform/ReadinessPoller.h"
#include "server/VRequestQueue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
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
    // How long no worker may have looked for requests before the reception hands them to the
    // queue; also the longest the reception's wait lasts.
    static constexpr int kWorkersAwayMilliseconds = 100;
    // The most reports a worker takes in one wait when no other worker is looking: those it
    // does not serve at once are held for the next worker to look, itself or another.
    static constexpr int kReadyBatch = 16;
    // How long an idle worker keeps looking for a report before its wait sleeps, when other
    // workers are waiting too (0: it sleeps at once). A client that sends its next request as
    // soon as it has its answer is waited for by the worker that answered it (see the request
    // worker's Linger), so no sleeping worker is woken for it; looking on would only take
    // processor time from the workers that answer, and on a busy machine costs more than the
    // wake-ups it saves.
    static constexpr std::chrono::microseconds kLookAgain{0};
    // While looking, workers take turns at the poller; one whose turn has not come for this
    // long looks all the same.
    static constexpr std::chrono::microseconds kOwnLook{10};

    // Makes the queue wake the workers that wait here when an item is put.
    explicit VWaitingConnections(VRequestQueue* queue);
    VWaitingConnections(const VWaitingConnections&) = delete;
    VWaitingConnections& operator=(const VWaitingConnections&) = delete;
    ~VWaitingConnections();

    bool IsValid() const { return m_poller.IsValid() && m_listenerPoller.IsValid(); }

    // Leaves the connection to wait for its client from now on; the item's time counts
    // towards the idle limit, unless the item is due at a time of its own: then it goes to a
    // worker at that time, whatever its client does. False when it cannot be watched (or waiting
    // has ended): the caller lets the connection go.
    bool Park(const VRequestQueue::Item& item);

    // The reception's listening socket is watched apart from the connections; ArmListener
    // watches it again after it was reported.
    bool ArmListener(Vantrel::Platform::SocketHandle listener);

    // The reception's wait, at most that long (and at most kWorkersAwayMilliseconds):
    // listenerReady tells whether a connection is waiting to be accepted (the listener must
    // then be armed again). When no worker has looked for requests lately, every connection
    // whose client has sent something goes to the queue (or waits for a place).
    void Wait(int milliseconds, bool& listenerReady);
    // An idle worker's wait, at most that long, for a connection whose client has sent
    // something: true with it in the item. False after the time, for a client that went away
    // (its connection is let go), or when an item was put in the queue (to be taken there).
    // Reports held from an earlier wait are taken first, without waiting; then, while others
    // wait too, the worker looks for kLookAgain (at the poller, in turn with the others, and at
    // the held reports) before it sleeps. A worker takes several reports in one wait only for
    // the others looking or while no other is waiting, and a worker asleep is woken when
    // reports are held, so no ready connection waits behind a long request while a worker is
    // free.
    bool TakeReady(int milliseconds, VRequestQueue::Item& item);
    // Whether a worker that has just answered a keep-alive connection may wait a moment for
    // that connection's next request itself: only while another worker is looking for requests
    // and none is held, queued or waiting for a place, so that no other request waits for it.
    bool MayLinger() const;
    // Stops the reports of a connection that has been parked before while its worker waits for
    // its next request itself: no other worker is woken for it. The next Park watches it again
    // (and reports it at once if its client has sent something meanwhile).
    void Pause(const VSocketPtr& connection);
    // A connection whose next request has already been read (it came with the one before):
    // to the queue, or to the end of the line for a place, as if its client had just sent it.
    void HandOnReady(const VRequestQueue::Item& item) { HandOn(item, false); }
    // A worker took an item from the queue (at that time): the queue has moved, and requests
    // waiting for a place take the free ones.
    void Refill(Clock::time_point now = Clock::now());
    // Closes the connections silent past the idle limit, hands the ones that have become due
    // on to the workers, and hands back those that have seen the full queue stand still too
    // long while waiting for a place, for the busy page. now is in the items' seconds
    // (Vantrel::MonotonicSeconds).
    void Expire(std::time_t now, Clock::time_point clock, std::vector<VSocketPtr>& refused);
    // Closes every waiting connection; from now on Park refuses.
    void CloseAll();

    unsigned int GetParkedCount();
    unsigned int GetBacklogCount();

private:
    // The place of a connection, by its descriptor: a connection parked for every request
    // costs no allocation. The poller watches an open connection under one key for its whole
    // life (its place and the place's generation, counted up for each new connection there), so
    // parking it again costs no call to the system. A report that comes while it is not parked
    // (being served, or in the queue) is kept as pending, and the next park asks the poller to
    // report it again if its client has sent something meanwhile.
    // Each place has a lock of its own: workers parking and taking different connections never
    // wait for each other.
    struct Slot {
        std::mutex mutex;
        VSocketPtr connection;
        std::time_t time = 0;
        std::time_t due = 0;
        uint32_t generation = 0;
        bool parked = false;
        bool pending = false;
    };
    struct Ready {
        VRequestQueue::Item item;
        Clock::time_point since;
    };

    static uint64_t KeyOf(size_t place, uint32_t generation) {
        return (static_cast<uint64_t>(generation) << 32) | (place + 1);
    }
    // Places are made in blocks as descriptors need them, and stay until the end: a place is
    // found without a lock on the whole. A connection on a descriptor beyond the last block is
    // not kept waiting (Park refuses it).
    static constexpr size_t kSlotsPerBlock = 1024;
    static constexpr size_t kBlocks = 4096;
    // The place of a descriptor; null when it has none (yet, unless make).
    Slot* SlotAt(size_t place, bool make);

    // Takes the parked connection out of its place; the caller holds the place's lock.
    VSocketPtr TakeOut(Slot& slot);
    // Takes out, each under its place's lock, every parked connection that is due.
    template <typename Due>
    void TakeOutParked(Due due, std::vector<VSocketPtr>& taken);

    // Takes the parked connection of the key out of its place (under the place's lock); false
    // when it is not parked (then the report is kept as pending) or has gone.
    bool Unpark(uint64_t key, VRequestQueue::Item& item);
    // A connection whose client has sent something (or gone): to the queue, or to the end of
    // the line for a place.
    void HandOn(VRequestQueue::Item item, bool hangUp);
    // True when the client has gone without sending anything that is still to be read.
    static bool IsGone(VSocketPtr& connection);
    // Whether a worker is looking for requests or did lately.
    bool WorkersLooking(Clock::time_point now) const;
    // One look for a report, at most milliseconds long: the held ones first, then the poller
    // (see TakeReady). True with the report in event; it may be the wake-up.
    bool LookOnce(int milliseconds, Vantrel::Platform::ReadinessPoller::Event& event);
    // A look at the poller while the worker looks again (now: the time), made in its turn or
    // when its last look there (lastAtPoller) was kOwnLook ago: the number of reports written
    // to events (room for kReadyBatch).
    int LookAgain(Vantrel::Platform::ReadinessPoller::Event* events, Clock::time_point now,
                  Clock::time_point& lastAtPoller);
    // Takes the oldest held report; false when none is held.
    bool TakeHeld(Vantrel::Platform::ReadinessPoller::Event& event);
    // Holds reports taken from the poller for the next worker to look, and wakes one asleep on
    // the poller to take them.
    void Hold(const Vantrel::Platform::ReadinessPoller::Event* events, int count);

    VRequestQueue* m_queue;
    // The connections, and the wake-up that tells the workers of an item in the queue.
    Vantrel::Platform::ReadinessPoller m_poller;
    // The listener, the reception's alone.
    Vantrel::Platform::ReadinessPoller m_listenerPoller;
    std::vector<Vantrel::Platform::ReadinessPoller::Event> m_events;

    // Reports taken from the poller by a worker and not served yet, oldest first from
    // m_heldNext; their connections stay parked until taken.
    std::mutex m_heldMutex;
    std::vector<Vantrel::Platform::ReadinessPoller::Event> m_held;
    size_t m_heldNext = 0;
    std::atomic<unsigned int> m_heldCount{0};

    std::unique_ptr<std::atomic<Slot*>[]> m_blocks;
    std::mutex m_blocksMutex; // making a block
    std::atomic<bool> m_closed{false};
    std::atomic<unsigned int> m_parkedCount{0};
    // The second of the last look for silent connections.
    std::mutex m_expiryMutex;
    std::time_t m_lastExpiry = 0;

    VMutex m_backlogMutex;
    std::deque<Ready> m_backlog;
    std::atomic<unsigned int> m_backlogCount{0};
    // When a worker last took an item, as the clock's count since its epoch.
    std::atomic<Clock::rep> m_lastTake{0};
    // Workers waiting in TakeReady now, and when one last came or went.
    std::atomic<int> m_looking{0};
    // Workers asleep on the poller, past their looks at the held reports.
    std::atomic<int> m_sleeping{0};
    // Set while a worker looking again is at the poller (see LookAgain).
    std::atomic<bool> m_pollerTurn{false};
    std::atomic<Clock::rep> m_lastLook{0};
};
