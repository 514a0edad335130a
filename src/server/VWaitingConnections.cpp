#include "server/VWaitingConnections.h"

#include "base/Exception.h"

#include <algorithm>

namespace Platform = Vantrel::Platform;

namespace {
// Keys of their own: a place's key is never 0.
constexpr uint64_t kWakeKey = 0;
constexpr uint64_t kListenerKey = 0;
// A waiting connection is watched for its whole life.
constexpr Platform::ReadinessPoller::Watch kLasting = Platform::ReadinessPoller::Watch::Arrivals;
} // namespace

VWaitingConnections::VWaitingConnections(VRequestQueue* queue)
    : m_queue(queue), m_blocks(new std::atomic<Slot*>[kBlocks]) {
    for (size_t i = 0; i < kBlocks; ++i)
        m_blocks[i].store(nullptr, std::memory_order_relaxed);
    if (m_poller.AddWakeUp(kWakeKey) && m_queue)
        m_queue->SetPutSignal([this] { m_poller.Wake(); });
}

VWaitingConnections::~VWaitingConnections() {
    if (m_queue)
        m_queue->SetPutSignal(nullptr);
    CloseAll();
    for (size_t i = 0; i < kBlocks; ++i)
        delete[] m_blocks[i].load(std::memory_order_acquire);
}

VWaitingConnections::Slot* VWaitingConnections::SlotAt(size_t place, bool make) {
    const size_t block = place / kSlotsPerBlock;
    if (block >= kBlocks)
        return nullptr;
    Slot* slots = m_blocks[block].load(std::memory_order_acquire);
    if (!slots && make) {
        std::lock_guard<std::mutex> lock(m_blocksMutex);
        slots = m_blocks[block].load(std::memory_order_acquire);
        if (!slots) {
            slots = new Slot[kSlotsPerBlock];
            m_blocks[block].store(slots, std::memory_order_release);
        }
    }
    return slots ? slots + place % kSlotsPerBlock : nullptr;
}

bool VWaitingConnections::Park(const VRequestQueue::Item& item) {
    VBufferedSocket* socket = item.connection.Get();
    if (!socket || !socket->IsValid())
        return false;
    const Platform::SocketHandle handle = socket->GetHandle();
    if (handle < 0)
        return false;
    const size_t place = static_cast<size_t>(handle);
    Slot* found = SlotAt(place, true);
    if (!found)
        return false;
    Slot& slot = *found;
    uint64_t key;
    bool add = false, again = false;
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        // Looked at under the place's lock: CloseAll sets it before it empties the places.
        if (m_closed.load(std::memory_order_seq_cst))
            return false;
        key = socket->GetWatchKey();
        if (key != KeyOf(place, slot.generation)) {
            // A new connection on this descriptor: reports under an older key are stale.
            key = KeyOf(place, ++slot.generation);
            socket->SetWatchKey(key);
            slot.pending = false;
            add = true;
        } else if (slot.pending) {
            slot.pending = false;
            again = true;
        }
        slot.connection = item.connection;
        slot.time = item.time;
        slot.due = item.due;
        slot.parked = true;
        m_parkedCount.fetch_add(1, std::memory_order_relaxed);
    }
    // Entered before it is watched: its report may come at once.
    bool watched = true;
    if (add)
        watched = m_poller.Add(handle, key, kLasting) || m_poller.Rearm(handle, key, kLasting);
    else if (again)
        watched = m_poller.Rearm(handle, key, kLasting);
    if (watched)
        return true;
    VRequestQueue::Item unwatched;
    if (Unpark(key, unwatched))
        socket->SetWatchKey(0);
    return false;
}

bool VWaitingConnections::MayLinger() const {
    return m_looking.load(std::memory_order_acquire) > 0 &&
           m_heldCount.load(std::memory_order_acquire) == 0 &&
           m_backlogCount.load(std::memory_order_acquire) == 0 && (!m_queue || m_queue->IsEmpty());
}

void VWaitingConnections::Pause(const VSocketPtr& connection) {
    VBufferedSocket* socket = connection.Get();
    if (!socket || !socket->IsValid() || socket->GetHandle() < 0)
        return;
    const Platform::SocketHandle handle = socket->GetHandle();
    const size_t place = static_cast<size_t>(handle);
    Slot* found = SlotAt(place, false);
    if (!found)
        return;
    uint64_t key;
    {
        std::lock_guard<std::mutex> lock(found->mutex);
        key = socket->GetWatchKey();
        // Not watched yet (its first park watches it), or parked by someone else.
        if (key != KeyOf(place, found->generation) || found->parked)
            return;
        // Watched again at the next park, whatever comes meanwhile.
        found->pending = true;
    }
    m_poller.Pause(handle, key);
}

bool VWaitingConnections::Unpark(uint64_t key, VRequestQueue::Item& item) {
    size_t place = static_cast<size_t>(key & 0xFFFFFFFFu);
    if (place == 0)
        return false;
    Slot* found = SlotAt(place - 1, false);
    if (!found)
        return false;
    Slot& slot = *found;
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.generation != static_cast<uint32_t>(key >> 32))
        return false; // a connection closed since
    if (!slot.parked) {
        // Its client sent while it was being served or queued: looked at when it is parked.
        slot.pending = true;
        return false;
    }
    item.time = slot.time;
    item.due = slot.due;
    item.connection = TakeOut(slot);
    return true;
}

VSocketPtr VWaitingConnections::TakeOut(Slot& slot) {
    // The handles count without moving: the place lets its reference go.
    VSocketPtr connection = slot.connection;
    slot.connection = VSocketPtr();
    slot.parked = false;
    m_parkedCount.fetch_sub(1, std::memory_order_relaxed);
    return connection;
}

template <typename Due>
void VWaitingConnections::TakeOutParked(Due due, std::vector<VSocketPtr>& taken) {
    for (size_t block = 0; block < kBlocks; ++block) {
        Slot* slots = m_blocks[block].load(std::memory_order_acquire);
        for (size_t i = 0; slots && i < kSlotsPerBlock; ++i) {
            std::lock_guard<std::mutex> lock(slots[i].mutex);
            if (slots[i].parked && due(slots[i]))
                taken.push_back(TakeOut(slots[i]));
        }
    }
}

bool VWaitingConnections::ArmListener(Platform::SocketHandle listener) {
    return m_listenerPoller.Rearm(listener, kListenerKey) ||
           m_listenerPoller.Add(listener, kListenerKey);
}

bool VWaitingConnections::WorkersLooking(Clock::time_point now) const {
    if (m_looking.load(std::memory_order_acquire) > 0)
        return true;
    const Clock::time_point last(Clock::duration(m_lastLook.load(std::memory_order_acquire)));
    return now - last < std::chrono::milliseconds(kWorkersAwayMilliseconds);
}

void VWaitingConnections::Wait(int milliseconds, bool& listenerReady) {
    listenerReady = false;
    m_events.clear();
    m_listenerPoller.Wait(std::min(milliseconds, kWorkersAwayMilliseconds), m_events);
    listenerReady = !m_events.empty();
    // The workers take the requests themselves while any of them looks for one; otherwise the
    // requests wait in the queue, where the workers look first once they are free.
    if (WorkersLooking(Clock::now()))
        return;
    m_events.clear();
    Platform::ReadinessPoller::Event held;
    while (TakeHeld(held))
        m_events.push_back(held);
    m_poller.Wait(0, m_events);
    for (const auto& event : m_events) {
        if (event.key == kWakeKey)
            continue; // for the workers
        VRequestQueue::Item item;
        if (Unpark(event.key, item))
            HandOn(std::move(item), event.hangUp);
    }
}

bool VWaitingConnections::TakeReady(int milliseconds, VRequestQueue::Item& item) {
    // A wake-up whose cause another worker has taken already sends this one back to wait: a
    // loop, however often that happens in a row under load.
    for (;;) {
        Platform::ReadinessPoller::Event event;
        if (!LookOnce(milliseconds, event))
            return false;
        if (event.key == kWakeKey) {
            // Woken for an item in the queue, or for reports another worker holds. Those may
            // have been taken by others meanwhile: with the queue empty too, this worker waits
            // again.
            m_poller.TakeWake();
            if (!TakeHeld(event)) {
                if (milliseconds == 0 || !m_queue || m_queue->GetCount() > 0)
                    return false;
                continue;
            }
        }
        if (!Unpark(event.key, item))
            return false;
        if (event.hangUp && IsGone(item.connection)) {
            item = VRequestQueue::Item();
            return false;
        }
        return true;
    }
}

bool VWaitingConnections::LookOnce(int milliseconds, Platform::ReadinessPoller::Event& event) {
    const int others = m_looking.fetch_add(1, std::memory_order_seq_cst);
    bool ready = TakeHeld(event);
    if (!ready) {
        // While other workers sleep on the poller too, each report wakes one of them: this one
        // takes one. While none waits, the others are busy, and the reports ready now are taken
        // in one wait.
        Platform::ReadinessPoller::Event events[kReadyBatch];
        const int most = others > 0 ? 1 : kReadyBatch;
        int count = 0;
        if (milliseconds != 0 && others > 0 && kLookAgain.count() > 0) {
            // More workers wait than there are requests: each new one would wake a sleeping
            // worker. This one looks again for a moment before it sleeps; under load the next
            // report comes within that time, and a sleep with its wake-up costs more.
            // Reports another worker holds meanwhile are taken too.
            Clock::time_point now = Clock::now();
            const Clock::time_point until = now + kLookAgain;
            Clock::time_point lastAtPoller = now;
            do
                count = LookAgain(events, now, lastAtPoller);
            while (count == 0 && !(ready = TakeHeld(event)) && (now = Clock::now()) < until);
        }
        if (!ready && count == 0) {
            // Counted as asleep before the held reports are looked at again: a worker that holds
            // some afterwards sees this one asleep and wakes it (see Hold).
            m_sleeping.fetch_add(1, std::memory_order_seq_cst);
            ready = TakeHeld(event);
            if (!ready)
                count = m_poller.WaitSome(milliseconds, events, most);
            m_sleeping.fetch_sub(1, std::memory_order_acq_rel);
        }
        if (!ready && count > 0) {
            ready = true;
            event = events[0];
            Hold(events + 1, count - 1);
        }
    }
    // Stored before the count goes down: the reception never sees no worker looking lately
    // while one has just taken a request.
    m_lastLook.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
    m_looking.fetch_sub(1, std::memory_order_acq_rel);
    return ready;
}

int VWaitingConnections::LookAgain(Platform::ReadinessPoller::Event* events, Clock::time_point now,
                                   Clock::time_point& lastAtPoller) {
    // Workers looking at the one poller all at once fight over it in the system and slow down
    // the reports coming in. They take turns: the one at the poller takes a report for each
    // worker looking and holds the rest for them. One whose turn has not come for kOwnLook
    // looks all the same, so that a worker the scheduler puts off in its turn holds up nobody.
    const bool turn = !m_pollerTurn.load(std::memory_order_relaxed) &&
                      !m_pollerTurn.exchange(true, std::memory_order_acquire);
    if (!turn && now - lastAtPoller < kOwnLook)
        return 0;
    const int lookers = m_looking.load(std::memory_order_relaxed);
    const int count = m_poller.WaitSome(0, events, std::clamp(lookers, 1, kReadyBatch));
    if (turn)
        m_pollerTurn.store(false, std::memory_order_release);
    lastAtPoller = now;
    return count;
}

bool VWaitingConnections::TakeHeld(Platform::ReadinessPoller::Event& event) {
    if (m_heldCount.load(std::memory_order_seq_cst) == 0)
        return false;
    std::lock_guard<std::mutex> lock(m_heldMutex);
    if (m_heldNext == m_held.size())
        return false;
    event = m_held[m_heldNext++];
    if (m_heldNext == m_held.size()) {
        m_held.clear();
        m_heldNext = 0;
    }
    m_heldCount.store(static_cast<unsigned int>(m_held.size() - m_heldNext),
                      std::memory_order_seq_cst);
    return true;
}

void VWaitingConnections::Hold(const Platform::ReadinessPoller::Event* events, int count) {
    // Nothing new to hold, and nobody to wake: the usual case when several workers wait, and
    // the lock would only be fought over.
    if (count == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_heldMutex);
        for (int i = 0; i < count; ++i) {
            // The wake-up stays reported until taken back: the next wait sees it again.
            if (events[i].key != kWakeKey)
                m_held.push_back(events[i]);
        }
        m_heldCount.store(static_cast<unsigned int>(m_held.size() - m_heldNext),
                          std::memory_order_seq_cst);
    }
    // Held, then counted: a worker that looks after this finds them held. One asleep on the
    // poller would not look till its next report, so the wake-up rouses one; it takes the
    // reports from here, one each time it comes back to wait. The one holding them takes the
    // next itself once it has answered.
    if (m_sleeping.load(std::memory_order_seq_cst) > 0)
        m_poller.Wake();
}

bool VWaitingConnections::IsGone(VSocketPtr& connection) {
    // A client that closed after sending a request is still answered (or told what was wrong
    // with it); one that closed with nothing to read is only let go.
    VBufferedSocket* socket = connection.Get();
    try {
        std::string_view input = socket->GatherInput(VBufferedSocket::kReadAhead);
        return input.empty() && socket->IsPeerClosed();
    } catch (const Vantrel::Exception&) {
        return socket->GetReadAhead() == 0;
    }
}

void VWaitingConnections::HandOn(VRequestQueue::Item item, bool hangUp) {
    if (hangUp && IsGone(item.connection))
        return;
    VScopedLock lock(m_backlogMutex);
    // Behind those already waiting for a place, never before them.
    if (m_backlog.empty() && m_queue->Put(item))
        return;
    m_backlog.push_back(Ready{std::move(item), Clock::now()});
    m_backlogCount.store(static_cast<unsigned int>(m_backlog.size()), std::memory_order_release);
}

void VWaitingConnections::Refill(Clock::time_point now) {
    m_lastTake.store(now.time_since_epoch().count(), std::memory_order_release);
    if (m_backlogCount.load(std::memory_order_acquire) == 0)
        return;
    VScopedLock lock(m_backlogMutex);
    while (!m_backlog.empty() && m_queue->Put(m_backlog.front().item))
        m_backlog.pop_front();
    m_backlogCount.store(static_cast<unsigned int>(m_backlog.size()), std::memory_order_release);
}

void VWaitingConnections::Expire(std::time_t now, Clock::time_point clock,
                                 std::vector<VSocketPtr>& refused) {
    // Closed outside the locks: a close may flush what the connection still holds.
    std::vector<VSocketPtr> silent;
    bool look = false;
    {
        std::lock_guard<std::mutex> lock(m_expiryMutex);
        // Times count in seconds: one look a second finds every connection due.
        look = now != m_lastExpiry;
        m_lastExpiry = now;
    }
    std::vector<VSocketPtr> due;
    if (look) {
        TakeOutParked(
            [now](const Slot& slot) { return slot.due == 0 && now - slot.time > kIdleLimit; },
            silent);
        // A connection due at a time of its own goes to a worker, who answers it.
        TakeOutParked([now](const Slot& slot) { return slot.due != 0 && now >= slot.due; }, due);
        for (VSocketPtr& connection : due)
            HandOn(VRequestQueue::Item(connection, now), false);
    }
    // A request is refused only for a standstill it has seen itself: the time counts from its
    // arrival or the queue's last move, whichever came later. The line is in order of arrival,
    // so the first is the first to be due.
    const Clock::time_point lastTake(Clock::duration(m_lastTake.load(std::memory_order_acquire)));
    VScopedLock lock(m_backlogMutex);
    while (!m_backlog.empty() &&
           clock - std::max(m_backlog.front().since, lastTake) > kStandstill) {
        refused.push_back(std::move(m_backlog.front().item.connection));
        m_backlog.pop_front();
    }
    m_backlogCount.store(static_cast<unsigned int>(m_backlog.size()), std::memory_order_release);
}

void VWaitingConnections::CloseAll() {
    std::vector<VSocketPtr> parked;
    std::deque<Ready> backlog;
    // Set before the places are emptied: a park that comes later sees it under its place's lock.
    m_closed.store(true, std::memory_order_seq_cst);
    TakeOutParked([](const Slot&) { return true; }, parked);
    {
        VScopedLock lock(m_backlogMutex);
        backlog.swap(m_backlog);
        m_backlogCount.store(0, std::memory_order_release);
    }
    std::lock_guard<std::mutex> lock(m_heldMutex);
    m_held.clear();
    m_heldNext = 0;
    m_heldCount.store(0, std::memory_order_seq_cst);
}

unsigned int VWaitingConnections::GetParkedCount() {
    return m_parkedCount.load(std::memory_order_acquire);
}

unsigned int VWaitingConnections::GetBacklogCount() {
    return m_backlogCount.load(std::memory_order_acquire);
}
