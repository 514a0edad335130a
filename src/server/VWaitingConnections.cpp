#include "server/VWaitingConnections.h"

#include "base/Exception.h"

#include <algorithm>

namespace Platform = Vantrel::Platform;

namespace {
constexpr uint64_t kListenerKey = 0;
}

VWaitingConnections::VWaitingConnections(VRequestQueue* queue) : m_queue(queue) {}

VWaitingConnections::~VWaitingConnections() {
    CloseAll();
}

bool VWaitingConnections::Park(const VRequestQueue::Item& item) {
    VBufferedSocket* socket = item.connection.Get();
    if (!socket || !socket->IsValid())
        return false;
    Platform::SocketHandle handle = socket->GetHandle();
    uint64_t key;
    {
        VScopedLock lock(m_parkedMutex);
        if (m_closed)
            return false;
        key = m_nextKey++;
        m_parked.emplace(key, Parked{item.connection, item.time});
        m_byTime.emplace(item.time, key);
    }
    // Entered before it is watched: its report may come at once. A connection watched before
    // is still known to the poller (reported once and then left alone) and is only re-armed.
    if (m_poller.Rearm(handle, key) || m_poller.Add(handle, key))
        return true;
    VScopedLock lock(m_parkedMutex);
    auto found = m_parked.find(key);
    if (found != m_parked.end()) {
        m_byTime.erase({found->second.time, key});
        m_parked.erase(found);
    }
    return false;
}

bool VWaitingConnections::ArmListener(Platform::SocketHandle listener) {
    return m_poller.Rearm(listener, kListenerKey) || m_poller.Add(listener, kListenerKey);
}

void VWaitingConnections::Wait(int milliseconds, bool& listenerReady) {
    listenerReady = false;
    m_events.clear();
    m_poller.Wait(milliseconds, m_events);
    for (const auto& event : m_events) {
        if (event.key == kListenerKey) {
            listenerReady = true;
            continue;
        }
        Parked parked;
        {
            VScopedLock lock(m_parkedMutex);
            auto found = m_parked.find(event.key);
            if (found == m_parked.end())
                continue; // closed meanwhile
            parked = std::move(found->second);
            m_byTime.erase({parked.time, event.key});
            m_parked.erase(found);
        }
        HandOn(VRequestQueue::Item(parked.connection, parked.time), event.hangUp);
    }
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
    {
        VScopedLock lock(m_parkedMutex);
        while (!m_byTime.empty() && now - m_byTime.begin()->first > kIdleLimit) {
            uint64_t key = m_byTime.begin()->second;
            m_byTime.erase(m_byTime.begin());
            auto found = m_parked.find(key);
            if (found == m_parked.end())
                continue;
            silent.push_back(std::move(found->second.connection));
            m_parked.erase(found);
        }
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
    std::unordered_map<uint64_t, Parked> parked;
    std::deque<Ready> backlog;
    {
        VScopedLock lock(m_parkedMutex);
        m_closed = true;
        parked.swap(m_parked);
        m_byTime.clear();
    }
    {
        VScopedLock lock(m_backlogMutex);
        backlog.swap(m_backlog);
        m_backlogCount.store(0, std::memory_order_release);
    }
}

unsigned int VWaitingConnections::GetParkedCount() {
    VScopedLock lock(m_parkedMutex);
    return static_cast<unsigned int>(m_parked.size());
}

unsigned int VWaitingConnections::GetBacklogCount() {
    return m_backlogCount.load(std::memory_order_acquire);
}
