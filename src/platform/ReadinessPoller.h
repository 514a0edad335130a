// One thread's wait on many sockets at once: each socket is registered with a 64-bit key of
// the caller's choosing and Wait reports the keys of those that have become readable (data, a
// closed peer or, for a listening socket, an incoming connection). Registration and removal
// may come from any thread while others wait; several threads may wait at once, and each report
// goes to one of them.
//
// A registration reports once by default: after its key has been reported, the socket is no
// longer watched until it is registered again (Rearm), so a socket being served elsewhere never
// wakes a waiter. A lasting registration (Watch::Arrivals) stays: the socket is reported again
// each time more comes after a report was taken, with no call to watch it again, and its owner
// sorts out reports that come while it is being served.
//
// A poller may have a wake-up under a key of its own: each Wake makes one report of that key
// (to one waiter) until a waiter takes it back with TakeWake; it stays reported till then.
#pragma once

#include "platform/Sockets.h"

#include <cstdint>
#include <vector>

namespace Vantrel::Platform {

class ReadinessPoller {
public:
    struct Event {
        uint64_t key = 0;
        // The peer has closed or the connection failed; data may still be waiting.
        bool hangUp = false;
    };

    ReadinessPoller();
    ReadinessPoller(const ReadinessPoller&) = delete;
    ReadinessPoller& operator=(const ReadinessPoller&) = delete;
    ~ReadinessPoller();

    // False when the system gave no poller.
    bool IsValid() const { return m_handle >= 0; }

    enum class Watch {
        Once,     // reported once, then left alone until rearmed
        Arrivals, // reported once for each arrival after the last report was taken
    };

    // Watches the socket under the key. False when it cannot be watched (then it is not).
    bool Add(SocketHandle socket, uint64_t key, Watch watch = Watch::Once);
    // Watches a socket added before again, under a new key: it is reported at once if it is
    // readable now (for a lasting registration too).
    bool Rearm(SocketHandle socket, uint64_t key, Watch watch = Watch::Once);
    // Keeps the socket registered under the key but reports nothing of what comes until it is
    // rearmed (a hang-up may still be reported once).
    bool Pause(SocketHandle socket, uint64_t key);
    // Stops watching the socket; closing a socket stops it as well.
    void Remove(SocketHandle socket);

    // Waits at most that long (-1: without limit) for sockets to become readable and appends
    // their events; the number appended (0 after the time, or when the wait failed).
    int Wait(int milliseconds, std::vector<Event>& events);
    // The same for one event at most: true when one came.
    bool WaitOne(int milliseconds, Event& event);
    // The same for at most `most` events, written to events[0..]: the number written.
    int WaitSome(int milliseconds, Event* events, int most);

    // Gives the poller its wake-up, reported under the key; false when the system gave none.
    bool AddWakeUp(uint64_t key);
    // One more report of the wake-up key.
    void Wake();
    // Takes back one Wake that was reported (none left: nothing).
    void TakeWake();

private:
    int m_handle = -1;
    int m_wakeUp = -1;
};

// Raises the limit of open descriptors of the process to the most the system allows it, so
// that many clients may hold connections at once; the limit then in force.
uint64_t RaiseOpenFileLimit();

} // namespace Vantrel::Platform
