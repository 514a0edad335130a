// Threads, counting semaphores and waits.
//
// Stopping a thread. This platform cannot kill a single thread safely, so a request to stop
// (RequestThreadStop) works in two steps:
//   1. The thread's stop flag is set and the interruptible wait it is blocked in, if any, is
//      woken. Interruptible waits are the ones below that a thread started by StartThread makes
//      with a time limit other than zero: Semaphore::Wait, WaitThreads (when asked to be
//      interruptible) and Sleep. From then on every such wait of that thread returns
//      WaitStatus::Interrupted at once; the layer above unwinds the thread from there.
//      Mutex waits, I/O and plain computation are not interrupted.
//   2. A thread that does not end within the caller's grace period is given up: CloseThread
//      detaches it and it runs on to its own end. Its record (this header's Thread) stays
//      alive until then, since the thread holds its own reference; the object it was started
//      for belongs to the caller, who must not let the detached thread depend on it.
// Threads not started here (the main thread, foreign threads) are never interrupted.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace Vantrel::Platform {

// A time limit of this many milliseconds waits without limit.
constexpr uint32_t kWaitNoLimit = 0xFFFFFFFFu;
// Most threads one WaitThreads call may wait on; more make the call fail.
constexpr unsigned kMaxWaitThreads = 64;

enum class WaitStatus {
    Done, // acquired, or the awaited threads ended
    TimedOut,
    Interrupted, // the calling thread was asked to stop
    Failed,
};

// The mutex and condition that an interruptible wait blocks on; a stop request wakes it.
struct WaitObject {
    std::mutex mutex;
    std::condition_variable condition;
};

class Thread; // the record of a started thread; opaque, counted

using ThreadRoutine = void (*)(void* argument);

// Starts routine(argument) on a new thread with the given stack size (0: the system default;
// others are rounded up to whole pages and to at least 64 KiB). Returns 0 with the new record
// in *thread (one reference, the caller's), or the system's error number. Returns once the new
// thread is running, so its identifier is known. The routine must not let exceptions escape.
int StartThread(size_t stackSize, ThreadRoutine routine, void* argument, Thread** thread);

// Gives up the caller's reference: an ended thread is joined, a running one detached.
// Call once per StartThread.
void CloseThread(Thread* thread);

// Extra references for callers that wait on a thread outside the owner's lock.
void RetainThread(Thread* thread);
void ReleaseThread(Thread* thread);

bool ThreadHasEnded(Thread* thread);
// The system's identifier of the thread (as CurrentThreadId numbers it).
uint64_t GetThreadSystemId(Thread* thread);
// True when the calling thread is the given one.
bool IsCurrentThread(Thread* thread);

// Waits until any one (waitAll false) or all of the threads ended. Done sets *index to the
// position of the first ended thread when waiting for any, 0 when waiting for all. Failed when
// count is 0 or above kMaxWaitThreads. milliseconds 0 only looks.
WaitStatus WaitThreads(unsigned count, Thread* const* threads, bool waitAll, uint32_t milliseconds,
                       unsigned* index, bool interruptible);

// Step 1 of stopping (see above); returns at once.
void RequestThreadStop(Thread* thread);
// True when the calling thread was started here and asked to stop.
bool IsStopRequested();

// Priority levels 0 (idle) to 6 (time critical), 3 being normal. Mapped to the thread's nice
// value (19, 10, 5, 0, -5, -10, -19); raising a thread above what it may have without
// privileges is silently left undone, as is any change to a thread that has ended. False
// for levels outside 0-6.
bool SetThreadPriority(Thread* thread, int level);

// Suspends the calling thread; interruptible for a thread started here. 0 yields.
WaitStatus Sleep(uint32_t milliseconds);

// One pointer per thread; null until the thread sets one.
void SetThreadValue(void* value);
void* GetThreadValue();

// Counting semaphore with a maximum count.
class Semaphore {
public:
    // Counts outside 0 <= initial <= maximum, maximum > 0 leave the semaphore invalid.
    Semaphore(long initial, long maximum);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    bool IsValid() const { return m_maximum > 0; }
    // Takes one count, waiting at most that long; 0 only looks, kWaitNoLimit waits on.
    WaitStatus Wait(uint32_t milliseconds);
    // Adds one; false (count unchanged) when it is already at its maximum.
    bool Release();

private:
    WaitObject m_wait;
    long m_count;
    long m_maximum;
};

} // namespace Vantrel::Platform
