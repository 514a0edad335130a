#include "server/VRequestQueue.h"

VRequestQueue::VRequestQueue(unsigned int capacity)
    : m_capacity(capacity), m_freePlaces(capacity, capacity), m_items(0, capacity) {}

VRequestQueue::~VRequestQueue() = default;

bool VRequestQueue::Put(const Item& item) {
    if (!m_freePlaces.Wait(0u))
        return false;
    {
        VScopedLock lock(m_listMutex);
        m_list.push_back(item);
    }
    // Counted before the items' count rises and before the signal: a consumer that is woken
    // by either finds it counted.
    m_queued.fetch_add(1, std::memory_order_release);
    m_items.Release();
    if (m_putSignal)
        m_putSignal();
    return true;
}

bool VRequestQueue::Get(Item& item, unsigned int milliseconds) {
    if (milliseconds == 0 && m_queued.load(std::memory_order_acquire) == 0)
        return false;
    // An item already there is taken without preparing a wait (the usual case under load).
    if (!m_items.Wait(0u) && (milliseconds == 0 || !m_items.Wait(milliseconds)))
        return false;
    Item first;
    {
        VScopedLock get(m_getMutex);
        VScopedLock list(m_listMutex);
        first = m_list.front();
        m_list.pop_front();
        m_queued.fetch_sub(1, std::memory_order_relaxed);
        m_freePlaces.Release();
    }
    // Assigned outside the locks: the item's previous connection may close here.
    item = first;
    return true;
}

unsigned int VRequestQueue::GetCount() {
    VScopedLock lock(m_listMutex);
    return static_cast<unsigned int>(m_list.size());
}
