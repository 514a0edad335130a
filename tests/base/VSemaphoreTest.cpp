#include "base/VSemaphore.h"
#include "base/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using Vantrel::Exception;

TEST(VSemaphore, TryPeekLooksWithoutTaking) {
    VSemaphore empty(0, 5);
    EXPECT_FALSE(empty.TryPeek());

    VSemaphore two(2, 5);
    EXPECT_TRUE(two.TryPeek());
    EXPECT_TRUE(two.TryPeek());
    // The count is still 2.
    EXPECT_TRUE(two.Wait(0u));
    EXPECT_TRUE(two.Wait(0u));
    EXPECT_FALSE(two.Wait(0u));
    EXPECT_FALSE(two.TryPeek());
}

TEST(VSemaphore, TimedWaitTimesOutWithoutACount) {
    VSemaphore semaphore(0, 1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(semaphore.Wait(60u));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
}

TEST(VSemaphore, ReleaseWakesAWaiterAndStopsAtTheMaximum) {
    VSemaphore semaphore(0, 2);
    std::atomic<int> acquired{0};
    std::thread waiter([&] {
        EXPECT_EQ(0u, semaphore.Wait());
        ++acquired;
        EXPECT_TRUE(semaphore.Wait(10000u));
        ++acquired;
    });
    EXPECT_TRUE(semaphore.Release());
    EXPECT_TRUE(semaphore.Release());
    waiter.join();
    EXPECT_EQ(2, acquired);

    EXPECT_TRUE(semaphore.Release());
    EXPECT_TRUE(semaphore.Release());
    EXPECT_FALSE(semaphore.Release()); // at the maximum: unchanged
    EXPECT_TRUE(semaphore.Wait(0u));
    EXPECT_TRUE(semaphore.Wait(0u));
    EXPECT_FALSE(semaphore.Wait(0u));
}

TEST(VSemaphore, InvalidCountsAreSystemErrors) {
    struct Case {
        long initial, maximum;
    } cases[] = {{0, 0}, {-1, 3}, {4, 3}, {0, -2}};
    for (const Case& c : cases) {
        try {
            VSemaphore semaphore(c.initial, c.maximum);
            ADD_FAILURE() << c.initial << "/" << c.maximum;
        } catch (const Exception& e) {
            EXPECT_EQ(Vantrel::ERROR_SYSTEM, e.GetCode());
        }
    }
}
