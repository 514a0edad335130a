/*
 * Exercises the platform mutex, threads, waits, priorities and per-thread values with real
 * threads. A small wrapper runs a callable on a platform thread and joins it on demand or at the
 * end of its scope. What a thread writes into a test's locals is read only after that join, and
 * semaphores hold one side back where the order matters.
 */
#include "platform/Threads.h"
#include "platform/Heap.h"
#include "platform/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

using namespace Vantrel::Platform;

namespace {

// Starts fn on a platform thread and joins it when the test is done with it.
template <class Fn>
class Started {
public:
    // The thread gets this object's address and runs m_fn from it, so m_fn is set before
    // StartThread and the object must stay where it is until the join.
    explicit Started(Fn fn, size_t stackSize = 0) : m_fn(std::move(fn)) {
        EXPECT_EQ(0, StartThread(stackSize, Entry, this, &m_thread));
    }
    ~Started() { Join(); }
    Thread* Get() const { return m_thread; }
    // Clears m_thread, so a second call, such as the destructor's after an early join, does
    // nothing. Get() returns null from then on.
    void Join() {
        if (!m_thread)
            return;
        unsigned int index;
        EXPECT_EQ(WaitStatus::Done, WaitThreads(1, &m_thread, true, kWaitNoLimit, &index, false));
        CloseThread(m_thread);
        m_thread = nullptr;
    }

private:
    static void Entry(void* self) { static_cast<Started*>(self)->m_fn(); }
    Fn m_fn;
    Thread* m_thread = nullptr;
};

} // namespace

TEST(PlatformMutex, AbandonedMutexIsReportedOnceAndStaysRecursive) {
    RecursiveMutex mutex;
    ASSERT_EQ(0, mutex.CreateError());
    std::thread([&] { EXPECT_EQ(LockResult::Acquired, mutex.Lock()); }).join();
    // The owner ended while holding the mutex. This call still takes it and the next one nests,
    // which makes two levels: two Unlocks succeed and the third fails.
    EXPECT_EQ(LockResult::Abandoned, mutex.Lock());
    EXPECT_EQ(LockResult::Acquired, mutex.Lock());
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(mutex.Unlock());
    EXPECT_EQ(LockResult::Acquired, mutex.TryLock());
    // Tried from another thread, because the owner would simply be granted one more level.
    std::thread([&] { EXPECT_EQ(LockResult::Failed, mutex.TryLock()); }).join();
    EXPECT_TRUE(mutex.Unlock());
}

TEST(PlatformThreads, StackSizeIsRoundedUp) {
    // A request of 1 byte must give at least 64 KB. 200000 is no multiple of 4096, so the smallest
    // size that passes both checks is 49 pages, 200704 bytes.
    struct Case {
        size_t requested, atLeast;
    } cases[] = {{1, 64 * 1024}, {200000, 200000}};
    for (const Case& c : cases) {
        size_t size = 0;
        uint64_t seenId = 0;
        Started t(
            [&] {
                pthread_attr_t attr;
                // A failed ASSERT leaves only this lambda; size then stays 0 and the check after
                // the join fails as well.
                ASSERT_EQ(0, pthread_getattr_np(pthread_self(), &attr));
                pthread_attr_getstacksize(&attr, &size);
                pthread_attr_destroy(&attr);
                seenId = CurrentThreadId();
            },
            c.requested);
        uint64_t id = GetThreadSystemId(t.Get());
        t.Join();
        EXPECT_EQ(id, seenId);
        EXPECT_GE(size, c.atLeast);
        EXPECT_EQ(0u, size % 4096);
    }
}

TEST(PlatformThreads, StopRequestInterruptsBlockingWaitsOnly) {
    Semaphore gate(0, 1), never(0, 1);
    WaitStatus slept = WaitStatus::Failed, zero = WaitStatus::Failed, timed = WaitStatus::Failed;
    bool flagged = false;
    Started t([&] {
        gate.Release();
        slept = Sleep(kWaitNoLimit);
        flagged = IsStopRequested();
        // The stop request stays set, but a wait of 0 only polls and reports TimedOut. The
        // unlimited wait after it must end by the request alone, since nothing releases this
        // semaphore.
        zero = never.Wait(0);
        timed = never.Wait(kWaitNoLimit);
    });
    // The thread is running now but may not have reached Sleep yet. A request that comes first
    // must interrupt it just the same.
    ASSERT_EQ(WaitStatus::Done, gate.Wait(kWaitNoLimit));
    EXPECT_FALSE(IsStopRequested()); // not a platform thread
    RequestThreadStop(t.Get());
    t.Join();
    EXPECT_EQ(WaitStatus::Interrupted, slept);
    EXPECT_TRUE(flagged);
    EXPECT_EQ(WaitStatus::TimedOut, zero);
    EXPECT_EQ(WaitStatus::Interrupted, timed);
}

TEST(PlatformThreads, WaitThreadsLimits) {
    Started t([] {});
    Thread* list[kMaxWaitThreads + 1];
    // One thread fills every slot, so duplicates must be accepted and its end alone completes a
    // wait for all.
    for (auto& entry : list)
        entry = t.Get();
    unsigned int index = 99;
    EXPECT_EQ(WaitStatus::Failed, WaitThreads(0, list, false, 0, &index, false));
    EXPECT_EQ(WaitStatus::Failed,
              WaitThreads(kMaxWaitThreads + 1, list, true, kWaitNoLimit, &index, false));
    EXPECT_EQ(WaitStatus::Done,
              WaitThreads(kMaxWaitThreads, list, true, kWaitNoLimit, &index, false));
    EXPECT_EQ(0u, index);
}

TEST(PlatformThreads, LowestPriorityLevelIsTheHighestNiceValue) {
    Semaphore set(0, 1);
    int nice = 0;
    Started t([&] {
        // Holds the thread until the priority is set, so that it reads the final value.
        set.Wait(kWaitNoLimit);
        errno = 0;
        // On Linux a thread id given with PRIO_PROCESS selects that single thread's nice value.
        nice = getpriority(PRIO_PROCESS, static_cast<id_t>(CurrentThreadId()));
    });
    EXPECT_FALSE(SetThreadPriority(t.Get(), 7));
    EXPECT_FALSE(SetThreadPriority(t.Get(), -1));
    EXPECT_TRUE(SetThreadPriority(t.Get(), 0));
    set.Release();
    t.Join();
    EXPECT_EQ(19, nice);
}

TEST(PlatformThreads, ThreadValueStartsNull) {
    int mine = 0;
    SetThreadValue(&mine);
    // Starts as non-null, so a null at the end proves that the thread stored what it read.
    void* seen = &mine;
    Started t([&] { seen = GetThreadValue(); });
    t.Join();
    EXPECT_EQ(nullptr, seen);
    EXPECT_EQ(&mine, GetThreadValue());
    // mine goes out of scope here; without this the thread running the tests would keep a dangling
    // pointer.
    SetThreadValue(nullptr);
}
