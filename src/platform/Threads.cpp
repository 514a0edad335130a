#include "platform/Threads.h"

#include "platform/Heap.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace Vantrel::Platform {

class Thread {
public:
    std::atomic<int> refs{2}; // the starter's and the thread's own
    pthread_t handle{};
    ThreadRoutine routine = nullptr;
    void* argument = nullptr;
    std::atomic<bool> stopRequested{false};

    std::mutex lock;                   // guards the fields below
    std::condition_variable started;   // signalled once id is set
    uint64_t id = 0;                   // system identifier, set by the thread itself
    bool exited = false;               // past its routine: id may no longer be ours
    WaitObject* currentWait = nullptr; // the interruptible wait the thread is blocked in

    bool ended = false; // guarded by EndWait().mutex
    WaitObject sleepWait;
};

namespace {

using Clock = std::chrono::steady_clock;

thread_local Thread* currentThread = nullptr;
thread_local void* threadValue = nullptr;

// One condition for every thread's end, so that a wait may cover several threads. Never
// destroyed: threads may end while the process is shutting down.
WaitObject& EndWait() {
    static WaitObject* wait = new WaitObject;
    return *wait;
}

// Makes a stop request able to find and wake the wait the calling thread is about to block
// in. Registered before the wait's mutex is taken: RequestThreadStop takes the thread's lock,
// then the wait's mutex.
class WaitRegistration {
public:
    WaitRegistration(Thread* self, WaitObject* wait) : m_self(self) {
        if (m_self) {
            std::lock_guard<std::mutex> guard(m_self->lock);
            m_self->currentWait = wait;
        }
    }
    ~WaitRegistration() {
        if (m_self) {
            std::lock_guard<std::mutex> guard(m_self->lock);
            m_self->currentWait = nullptr;
        }
    }
    WaitRegistration(const WaitRegistration&) = delete;
    WaitRegistration& operator=(const WaitRegistration&) = delete;

private:
    Thread* m_self;
};

// Blocks on wait (its mutex held through lock) until ready() holds, the time is up or the
// calling thread is asked to stop. ready() is checked first, so a wait that can be satisfied
// always is.
template <class Ready>
WaitStatus BlockUntil(std::unique_lock<std::mutex>& lock, WaitObject& wait, Thread* self,
                      uint32_t milliseconds, Ready ready) {
    const bool limited = milliseconds != kWaitNoLimit;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (ready())
            return WaitStatus::Done;
        if (self && self->stopRequested.load())
            return WaitStatus::Interrupted;
        if (!limited)
            wait.condition.wait(lock);
        else if (Clock::now() >= deadline)
            return WaitStatus::TimedOut;
        else
            wait.condition.wait_until(lock, deadline);
    }
}

void* ThreadEntry(void* argument) noexcept {
    Thread* self = static_cast<Thread*>(argument);
    currentThread = self;
    {
        std::lock_guard<std::mutex> guard(self->lock);
        self->id = CurrentThreadId();
    }
    self->started.notify_all();

    // A stop asked for before the routine began means the routine never runs.
    if (!self->stopRequested.load())
        self->routine(self->argument);

    {
        std::lock_guard<std::mutex> guard(self->lock);
        self->exited = true;
    }
    {
        std::lock_guard<std::mutex> guard(EndWait().mutex);
        self->ended = true;
    }
    EndWait().condition.notify_all();
    currentThread = nullptr;
    ReleaseThread(self);
    return nullptr;
}

size_t StackSizeFor(size_t requested) {
    constexpr size_t minimum = 64 * 1024;
    if (requested < minimum)
        requested = minimum;
    long page = sysconf(_SC_PAGESIZE);
    size_t pageSize = page > 0 ? static_cast<size_t>(page) : 4096;
    return (requested + pageSize - 1) / pageSize * pageSize;
}

} // namespace

int StartThread(size_t stackSize, ThreadRoutine routine, void* argument, Thread** thread) {
    *thread = nullptr;
    Thread* record = new (std::nothrow) Thread;
    if (!record)
        return ENOMEM;
    record->routine = routine;
    record->argument = argument;

    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    if (rc) {
        delete record;
        return rc;
    }
    if (stackSize)
        rc = pthread_attr_setstacksize(&attr, StackSizeFor(stackSize));
    if (!rc)
        rc = pthread_create(&record->handle, &attr, ThreadEntry, record);
    pthread_attr_destroy(&attr);
    if (rc) {
        delete record;
        return rc;
    }
    {
        std::unique_lock<std::mutex> guard(record->lock);
        record->started.wait(guard, [record] { return record->id != 0; });
    }
    *thread = record;
    return 0;
}

void CloseThread(Thread* thread) {
    if (!thread)
        return;
    bool ended;
    {
        std::lock_guard<std::mutex> guard(EndWait().mutex);
        ended = thread->ended;
    }
    // A thread that has ended is past its routine and returns at once; joining it frees its
    // stack now rather than leaving that to the system.
    if (ended && !IsCurrentThread(thread))
        pthread_join(thread->handle, nullptr);
    else
        pthread_detach(thread->handle);
    ReleaseThread(thread);
}

void RetainThread(Thread* thread) {
    thread->refs.fetch_add(1);
}

void ReleaseThread(Thread* thread) {
    if (thread->refs.fetch_sub(1) == 1)
        delete thread;
}

bool ThreadHasEnded(Thread* thread) {
    std::lock_guard<std::mutex> guard(EndWait().mutex);
    return thread->ended;
}

uint64_t GetThreadSystemId(Thread* thread) {
    std::lock_guard<std::mutex> guard(thread->lock);
    return thread->id;
}

bool IsCurrentThread(Thread* thread) {
    return thread && thread == currentThread;
}

WaitStatus WaitThreads(unsigned count, Thread* const* threads, bool waitAll, uint32_t milliseconds,
                       unsigned* index, bool interruptible) {
    if (count == 0 || count > kMaxWaitThreads)
        return WaitStatus::Failed;
    Thread* self = interruptible ? currentThread : nullptr;
    WaitRegistration registration(self, &EndWait());
    std::unique_lock<std::mutex> lock(EndWait().mutex);
    unsigned found = 0;
    auto ready = [&] {
        for (unsigned i = 0; i < count; ++i) {
            if (waitAll && !threads[i]->ended)
                return false;
            if (!waitAll && threads[i]->ended) {
                found = i;
                return true;
            }
        }
        return waitAll;
    };
    WaitStatus status = BlockUntil(lock, EndWait(), self, milliseconds, ready);
    if (status == WaitStatus::Done && index)
        *index = found;
    return status;
}

void RequestThreadStop(Thread* thread) {
    thread->stopRequested.store(true);
    std::lock_guard<std::mutex> guard(thread->lock);
    if (WaitObject* wait = thread->currentWait) {
        std::lock_guard<std::mutex> waitGuard(wait->mutex);
        wait->condition.notify_all();
    }
}

bool IsStopRequested() {
    return currentThread && currentThread->stopRequested.load();
}

bool SetThreadPriority(Thread* thread, int level) {
    static const int niceByLevel[] = {19, 10, 5, 0, -5, -10, -19};
    if (level < 0 || level > 6)
        return false;
    std::lock_guard<std::mutex> guard(thread->lock);
    if (!thread->exited) // a finished thread's identifier may already name another thread
        setpriority(PRIO_PROCESS, static_cast<id_t>(thread->id), niceByLevel[level]);
    return true;
}

WaitStatus Sleep(uint32_t milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return WaitStatus::Done;
    }
    Thread* self = currentThread;
    if (!self) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return WaitStatus::Done;
    }
    WaitRegistration registration(self, &self->sleepWait);
    std::unique_lock<std::mutex> lock(self->sleepWait.mutex);
    WaitStatus status = BlockUntil(lock, self->sleepWait, self, milliseconds, [] { return false; });
    return status == WaitStatus::TimedOut ? WaitStatus::Done : status;
}

void SetThreadValue(void* value) {
    threadValue = value;
}

void* GetThreadValue() {
    return threadValue;
}

Semaphore::Semaphore(long initial, long maximum) : m_count(initial), m_maximum(maximum) {
    if (maximum <= 0 || initial < 0 || initial > maximum)
        m_maximum = 0;
}

WaitStatus Semaphore::Wait(uint32_t milliseconds) {
    if (!IsValid())
        return WaitStatus::Failed;
    Thread* self = milliseconds ? currentThread : nullptr;
    WaitRegistration registration(self, &m_wait);
    std::unique_lock<std::mutex> lock(m_wait.mutex);
    return BlockUntil(lock, m_wait, self, milliseconds, [this] {
        if (m_count == 0)
            return false;
        --m_count;
        return true;
    });
}

bool Semaphore::Release() {
    if (!IsValid())
        return false;
    {
        std::lock_guard<std::mutex> guard(m_wait.mutex);
        if (m_count >= m_maximum)
            return false;
        ++m_count;
    }
    m_wait.condition.notify_one();
    return true;
}

} // namespace Vantrel::Platform
