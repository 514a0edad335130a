#include "base/VMutex.h"
#include "base/VSemaphore.h"
#include "base/VThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Takes the mutex on another thread and reports when it has it.
class Taker {
public:
    explicit Taker(VMutex& mutex)
        : m_thread([this, &mutex] {
              VScopedLock lock(mutex);
              m_has = true;
          }) {}
    ~Taker() { Join(); }
    bool Has() const { return m_has; }
    void Join() {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_has{false};
    std::thread m_thread;
};

} // namespace

TEST(VMutex, HolderMayTakeItAgainAndReleasesAsOften) {
    VMutex mutex;
    std::unique_ptr<Taker> taker;
    {
        VScopedLock outer(mutex);
        {
            VScopedLock inner(mutex); // does not block its own holder
            taker = std::make_unique<Taker>(mutex);
        }
        Vantrel::SleepMilliseconds(50);
        EXPECT_FALSE(taker->Has()) << "one release of two must not free the mutex";
    }
    taker.reset(); // joins: the other thread gets the mutex once both holds are released
}

TEST(VMutex, UnlockByAThreadThatDoesNotHoldItFails) {
    VMutex mutex;
    EXPECT_FALSE(mutex.Unlock());
    VScopedLock lock(mutex);
    bool unlocked = true;
    std::thread([&] { unlocked = mutex.Unlock(); }).join();
    EXPECT_FALSE(unlocked);
}

// A holder that ends without releasing hands the mutex to the next waiter, who may use it
// normally from then on.
TEST(VMutex, MutexOfAnEndedHolderPassesToTheNextWaiter) {
    VMutex mutex;
    VSemaphore holding(0, 1), end(0, 1);
    std::thread holder([&] {
        mutex.Lock();
        mutex.Lock(); // held twice, released never
        holding.Release();
        end.Wait();
    });
    holding.Wait();
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        VScopedLock lock(mutex);
        taken = true;
    });
    Vantrel::SleepMilliseconds(50);
    EXPECT_FALSE(taken);
    end.Release();
    holder.join();
    waiter.join();
    EXPECT_TRUE(taken);

    // Consistent again: locks and releases as before, and others can take it.
    mutex.Lock();
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(mutex.Unlock());
    Taker again(mutex);
    again.Join();
    EXPECT_TRUE(again.Has());
}
