/*
 * Exercises a bounded queue of connections, where Put refuses an item when the queue is full and
 * Get waits up to a given number of milliseconds. NewItem wraps unconnected sockets, and the time
 * field serves as a tag by which the tests recognise an item later. The first tests check order,
 * capacity, waiting and shared ownership. The last one runs producers against consumers and checks
 * that nothing is lost or delivered twice.
 */
#include "server/VRequestQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

VRequestQueue::Item NewItem(std::time_t time) {
    return VRequestQueue::Item(VSocketPtr(new VBufferedSocket(VSocket())), time);
}

} // namespace

TEST(RequestQueue, FirstInFirstOutUpToItsCapacity) {
    VRequestQueue queue(4);
    EXPECT_EQ(4u, queue.GetCapacity());
    std::vector<VRequestQueue::Item> items;
    for (int i = 1; i <= 5; ++i)
        items.push_back(NewItem(100 + i));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(queue.Put(items[i]));
    EXPECT_FALSE(queue.Put(items[4])); // full: refused at once
    EXPECT_EQ(4u, queue.GetCount());

    VRequestQueue::Item item;
    ASSERT_TRUE(queue.Get(item, 0));
    EXPECT_EQ(101, item.time);
    EXPECT_EQ(items[0].connection.Get(), item.connection.Get()); // the same connection, shared
    EXPECT_TRUE(queue.Put(items[4]));                            // a place came free

    for (int expected : {102, 103, 104, 105}) {
        ASSERT_TRUE(queue.Get(item, 0));
        EXPECT_EQ(expected, item.time);
    }
    EXPECT_EQ(0u, queue.GetCount());
}

TEST(RequestQueue, GetWaitsForAnItemOrTimesOut) {
    VRequestQueue queue(4);
    VRequestQueue::Item item;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.Get(item, 100));
    // The bound is 20 ms below the timeout, so coarse timers do not fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));

    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        queue.Put(NewItem(7));
    });
    EXPECT_TRUE(queue.Get(item, 5000));
    EXPECT_EQ(7, item.time);
    // The producer uses the queue by reference, so it must end before the queue does; destroying a
    // std::thread that is still joinable would also end the program.
    producer.join();
}

TEST(RequestQueue, TheQueueHoldsItsOwnReference) {
    VRequestQueue queue(4);
    // The bare pointer is kept only to compare addresses; the smart pointer below owns the socket.
    auto* socket = new VBufferedSocket(VSocket());
    {
        VRequestQueue::Item item(VSocketPtr(socket), 1);
        ASSERT_TRUE(queue.Put(item));
    } // the caller's reference is gone; the queued one keeps the connection
    VRequestQueue::Item item;
    ASSERT_TRUE(queue.Get(item, 0));
    EXPECT_EQ(socket, item.connection.Get());
}

TEST(RequestQueue, ManyProducersAndConsumersLoseNothing) {
    constexpr int perProducer = 500;
    VRequestQueue queue(8);
    std::atomic<int> taken{0};
    // One set per consumer, so the inserts need no lock.
    std::vector<std::set<std::time_t>> seen(3);
    std::vector<std::thread> threads;
    for (int p = 0; p < 2; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i) {
                // The tags are 0 to 499 and 500 to 999, so no two items share one.
                VRequestQueue::Item item = NewItem(p * perProducer + i);
                while (!queue.Put(item))
                    std::this_thread::yield();
            }
        });
    }
    for (int c = 0; c < 3; ++c) {
        threads.emplace_back([&, c] {
            VRequestQueue::Item item;
            while (taken.load() < 2 * perProducer) {
                // The wait is short because another consumer may take the last item; the loop must
                // then come back to its condition.
                if (queue.Get(item, 10)) {
                    seen[c].insert(item.time);
                    ++taken;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<std::time_t> all;
    size_t total = 0;
    for (const auto& s : seen) {
        total += s.size();
        all.insert(s.begin(), s.end());
    }
    // Both counts matter: an item delivered to two consumers would count twice in the total but
    // once in the union.
    EXPECT_EQ(static_cast<size_t>(2 * perProducer), total);
    EXPECT_EQ(static_cast<size_t>(2 * perProducer), all.size());
    EXPECT_EQ(0u, queue.GetCount());
}
