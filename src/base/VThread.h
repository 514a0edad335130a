// Threads of the server, the per-thread value slot and sleeping.
//
// Terminating a thread. A thread cannot be killed safely here, so Terminate asks it to stop and
// gives it a grace period (SetTerminateGrace, 1000 ms unless changed):
//   - The thread's interruptible waits end at once by throwing VThreadTerminated: every wait
//     that may block (any time limit but a zero one) on a VSemaphore, in VThread::Wait and
//     WaitMany, and SleepMilliseconds. The exception unwinds Run, running destructors (locks
//     are released), and the start routine catches it; the thread then ends normally. It is
//     not a Vantrel::Exception and not a std::exception, so handlers for those let it pass;
//     a catch (...) in a thread's loop must rethrow it. Every later interruptible wait of that
//     thread throws again. A thread asked to stop before Run began does not run it at all.
//   - A thread that has not ended within the grace period (busy in computation, blocked in a
//     mutex or in I/O) is detached and reported through the terminate report hook; Terminate
//     returns false. The detached thread runs on until Run returns, on this object: the owner
//     must keep the object alive until then or make sure Run no longer touches it. Nothing
//     else touches the object after Run returns.
// Mutex waits never end early. Subclasses stop their threads through their own stop flags;
// Terminate is the last resort. The destructor terminates a thread that still has a handle,
// but by then the subclass part is gone: subclasses stop and wait for their thread first (a
// thread that has not yet entered Run would otherwise reach the pure Run).
#pragma once

#include "base/VMutex.h"
#include "platform/Threads.h"

#include <atomic>
#include <climits>
#include <cstdint>

namespace Vantrel::Platform {
class Heap;
}

// Thrown by an interruptible wait of a thread that is being terminated; see above.
class VThreadTerminated {};

class VThread {
public:
    // stackSize in bytes; 0 takes the system default.
    explicit VThread(unsigned int stackSize = 0);
    virtual ~VThread();
    VThread(const VThread&) = delete;
    VThread& operator=(const VThread&) = delete;

    // Starts a new run unless one is running; false when running or the system refused.
    bool Start();
    // The thread's work, run on the new thread after it has its private heap.
    virtual void Run() = 0;
    bool IsCreated();
    bool IsRunning();
    // Waits for the current run to end, 0 meaning without limit; true when it has ended (or
    // there is no run). Interruptible (see above).
    bool Wait(unsigned int milliseconds);
    // Ends the run as described above; true when there was no run or it ended, false when it
    // had to be detached. Called from the thread itself, it only gives up the handle (the
    // thread ends when Run returns) and returns true.
    bool Terminate();
    // Priority levels, from idle to time critical.
    static constexpr int kPriorityIdle = 0;
    static constexpr int kPriorityLowest = 1;
    static constexpr int kPriorityBelowNormal = 2;
    static constexpr int kPriorityNormal = 3;
    static constexpr int kPriorityAboveNormal = 4;
    static constexpr int kPriorityHighest = 5;
    static constexpr int kPriorityTimeCritical = 6;
    // Levels 0 (idle) to 6 (time critical), 3 normal; true when the thread exists and the
    // level is valid. Where the system refuses the change (raising a thread's priority needs
    // privileges), the level is still accepted and the thread keeps its priority.
    bool SetPriority(int level);

    // Waits for any one or all of count threads, 0 milliseconds meaning without limit. A
    // thread with no run counts as ended. True with *index the position (in threads) of a
    // thread that ended, or of the first thread with a run when waiting for all, or 0 when no
    // thread had a run; false on time-out or failure, which includes more than 64 threads
    // with a run. Interruptible (see above).
    static bool WaitMany(unsigned int count, VThread* const* threads, bool waitAll,
                         unsigned int* index, unsigned int milliseconds);

    // The system's identifier of the current or last run's thread; 0 before the first run.
    uint64_t GetThreadId();
    // The private heap of the run's thread, recorded by the thread itself; null before.
    Vantrel::Platform::Heap* GetHeap() const { return m_heap.load(); }

    // Grace period of Terminate, in milliseconds (process-wide).
    static void SetTerminateGrace(unsigned int milliseconds);
    // Receives the report of a detached thread as one line of text; null restores the
    // default, which writes the line to standard error.
    static void SetTerminateReport(void (*report)(const char16_t* text));

private:
    static void StartRoutine(void* self);

    unsigned int m_stackSize;
    Vantrel::Platform::Thread* m_thread = nullptr;   // the handle; guarded by m_guard
    uint64_t m_threadId = 0;                         // guarded by m_guard
    static constexpr int kPriorityUnknown = INT_MIN; // no valid level
    int m_priority = kPriorityUnknown;               // the level last set; guarded by m_guard
    std::atomic<Vantrel::Platform::Heap*> m_heap{nullptr};
    VMutex m_guard;
};

namespace Vantrel {

// One pointer per thread; a thread that never set one reads null.
void SetThreadValue(void* value);
void* GetThreadValue();

// Suspends the calling thread; 0 gives up the rest of its time slice. Interruptible for a
// VThread being terminated (see VThread.h).
void SleepMilliseconds(unsigned int milliseconds);

} // namespace Vantrel
