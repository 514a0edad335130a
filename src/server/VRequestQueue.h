// The bounded queue of accepted connections between the reception thread and the workers.
// Producers never wait: a full queue refuses at once. Two semaphores count the free places
// and the queued items; the list mutex guards the list and the get mutex lines up consumers
// (always taken before the list mutex).
#pragma once

#include "base/VMutex.h"
#include "base/VSemaphore.h"
#include "server/http/VAppSocket.h"

#include <atomic>
#include <ctime>
#include <deque>
#include <functional>
#include <utility>

class VRequestQueue {
public:
    // A queued connection and when it was queued (Vantrel::MonotonicSeconds). due: when a worker is
    // to look at it again though its client has sent nothing more (a request whose body has
    // partly come, answered once its deadline has passed); 0 for none.
    struct Item {
        Item() = default;
        Item(const VSocketPtr& c, std::time_t t, std::time_t d = 0)
            : connection(c), time(t), due(d) {}

        VSocketPtr connection;
        std::time_t time = 0;
        std::time_t due = 0;
    };

    // ERROR_SYSTEM for a capacity of 0.
    explicit VRequestQueue(unsigned int capacity);
    VRequestQueue(const VRequestQueue&) = delete;
    VRequestQueue& operator=(const VRequestQueue&) = delete;
    ~VRequestQueue();

    // Appends a copy of the item (one more reference to its connection, the same time);
    // false at once when the queue is full.
    bool Put(const Item& item);
    // The first item, waiting at most that long for one (0: only looks); false on time-out.
    bool Get(Item& item, unsigned int milliseconds);

    // Called after every item put, for consumers that wait elsewhere than on the queue. Set
    // before the queue is shared.
    void SetPutSignal(std::function<void()> signal) { m_putSignal = std::move(signal); }

    unsigned int GetCapacity() const { return m_capacity; }
    // Items now in the list.
    unsigned int GetCount();
    // True when no item is queued; takes no lock.
    bool IsEmpty() const { return m_queued.load(std::memory_order_acquire) == 0; }

private:
    unsigned int m_capacity;
    VSemaphore m_freePlaces;
    VSemaphore m_items;
    VMutex m_getMutex;
    VMutex m_listMutex;
    std::deque<Item> m_list;
    // Items put and not yet taken: a look at an empty queue costs no lock.
    std::atomic<unsigned int> m_queued{0};
    std::function<void()> m_putSignal;
};
