/*
 * Runs an object's Run on a platform thread, with the handle, the id and the last priority kept
 * under m_guard. Wait, WaitMany and Terminate take an extra reference to the thread record under
 * the guard and block only after releasing it, so other calls on the object can proceed meanwhile.
 * A stop request surfaces as VThreadTerminated, thrown by Ended or SleepMilliseconds and caught in
 * StartRoutine. The handle of a finished run stays until the next Start or a Terminate closes it.
 */
#include "base/VThread.h"

#include "base/Exception.h"
#include "base/VBuffer.h"
#include "platform/Heap.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Platform = Vantrel::Platform;
using Platform::WaitStatus;

namespace {

std::atomic<unsigned int> terminateGrace{1000};
std::atomic<void (*)(const char16_t*)> terminateReport{nullptr};

void ReportDetached(uint64_t threadId, unsigned int grace) {
    std::string text = "Thread " + std::to_string(threadId) + " did not stop within " +
                       std::to_string(grace) + " ms and was detached";
    // The hook is loaded once, so a change to null between the test and the call does no harm.
    if (auto report = terminateReport.load()) {
        std::u16string wide(text.begin(), text.end()); // the text is ASCII
        report(wide.c_str());
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

// An extra reference to a thread record, for waits made outside the owner's guard.
class Reference {
public:
    Reference() = default;
    explicit Reference(Platform::Thread* thread) { Take(thread); }
    ~Reference() {
        if (m_thread)
            Platform::ReleaseThread(m_thread);
    }
    // Emptying the source matters when a vector of references grows: otherwise the moved-from
    // object would release the record a second time.
    Reference(Reference&& other) noexcept : m_thread(other.m_thread) { other.m_thread = nullptr; }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;
    Reference& operator=(Reference&&) = delete;

    // Expects an empty reference; a record already held would be overwritten without being
    // released.
    void Take(Platform::Thread* thread) {
        Platform::RetainThread(thread);
        m_thread = thread;
    }
    Platform::Thread* Get() const { return m_thread; }

private:
    Platform::Thread* m_thread = nullptr;
};

// Turns a wait status into the callers' result: an interrupted wait throws, and anything else but
// Done, a time-out or a failure, gives false.
bool Ended(WaitStatus status) {
    if (status == WaitStatus::Interrupted)
        throw VThreadTerminated();
    return status == WaitStatus::Done;
}

} // namespace

VThread::VThread(unsigned int stackSize) : m_stackSize(stackSize) {}

VThread::~VThread() {
    Terminate();
}

void VThread::StartRoutine(void* self) {
    auto* thread = static_cast<VThread*>(self);
    try {
        Vantrel::EnsureThreadHeap();
        // Recorded by the new thread itself, so GetHeap can still return null for a moment after
        // Start has returned.
        thread->m_heap.store(Platform::GetThreadHeapSlot());
        thread->Run();
    } catch (const VThreadTerminated&) {
        // Terminate asked this thread to stop; it ends here like any other.
    }
    // From here on the object may already be gone (see Terminate): do not touch it.
}

bool VThread::Start() {
    VScopedLock lock(m_guard);
    // IsRunning locks m_guard again on the same thread, so this call depends on VMutex being
    // recursive.
    if (IsRunning())
        return false;
    if (m_thread) {
        Platform::CloseThread(m_thread);
        m_thread = nullptr;
    }
    // Cleared before the thread exists; clearing it afterwards could wipe out the heap the new
    // thread has just stored.
    m_heap.store(nullptr);
    Platform::Thread* thread = nullptr;
    if (Platform::StartThread(m_stackSize, StartRoutine, this, &thread) != 0)
        return false;
    m_thread = thread;
    m_threadId = Platform::GetThreadSystemId(thread);
    // The new thread does not inherit the level set on the last one. A stale value here would make
    // SetPriority skip the system call.
    m_priority = kPriorityUnknown;
    return true;
}

bool VThread::IsCreated() {
    VScopedLock lock(m_guard);
    return m_thread != nullptr;
}

bool VThread::IsRunning() {
    VScopedLock lock(m_guard);
    return m_thread && !Platform::ThreadHasEnded(m_thread);
}

bool VThread::Wait(unsigned int milliseconds) {
    Reference thread;
    {
        VScopedLock lock(m_guard);
        if (!m_thread)
            return true;
        // Taken while the guard is held, so that a Terminate or Start elsewhere cannot free the
        // record between reading the pointer and retaining it.
        thread.Take(m_thread);
    }
    Platform::Thread* handle = thread.Get();
    unsigned int index = 0;
    return Ended(Platform::WaitThreads(
        1, &handle, true, milliseconds ? milliseconds : Platform::kWaitNoLimit, &index, true));
}

bool VThread::Terminate() {
    Reference thread;
    uint64_t threadId;
    {
        VScopedLock lock(m_guard);
        if (!m_thread)
            return true;
        if (Platform::IsCurrentThread(m_thread)) {
            // A thread cannot wait for its own end: give up the handle and let Run return.
            Platform::CloseThread(m_thread);
            m_thread = nullptr;
            return true;
        }
        thread.Take(m_thread);
        // Copied now because a Start during the wait below could replace m_threadId before the
        // report is written.
        threadId = m_threadId;
    }
    Platform::Thread* handle = thread.Get();
    Platform::RequestThreadStop(handle);
    // Not interruptible: a thread that is itself being stopped still finishes this.
    unsigned int grace = terminateGrace.load();
    unsigned int index = 0;
    bool ended = Platform::WaitThreads(1, &handle, true, grace, &index, false) == WaitStatus::Done;
    {
        // During the wait another caller may have closed the handle and even started a new run,
        // which must not be closed here. The reference still held keeps the old record alive, so
        // its address cannot be reused and the comparison is reliable.
        VScopedLock lock(m_guard);
        if (m_thread == handle) { // unless another caller has dealt with it meanwhile
            Platform::CloseThread(m_thread);
            m_thread = nullptr;
        }
    }
    if (!ended)
        ReportDetached(threadId, grace);
    return ended;
}

bool VThread::SetPriority(int level) {
    VScopedLock lock(m_guard);
    // Workers set their priority back after every request: no system call when it is set.
    if (m_thread && level == m_priority)
        return true;
    // A refused level leaves m_priority as it was, so the same request reaches the system again
    // next time.
    if (!m_thread || !Platform::SetThreadPriority(m_thread, level))
        return false;
    m_priority = level;
    return true;
}

bool VThread::WaitMany(unsigned int count, VThread* const* threads, bool waitAll,
                       unsigned int* index, unsigned int milliseconds) {
    // Holds the records for the length of the wait and releases them on each way out, including a
    // throw from Ended.
    std::vector<Reference> collected;
    std::vector<Platform::Thread*> handles;
    std::vector<unsigned int> positions;
    for (unsigned int i = 0; i < count; ++i) {
        Platform::Thread* handle = nullptr;
        if (threads[i]) {
            VScopedLock lock(threads[i]->m_guard);
            handle = threads[i]->m_thread;
            if (handle)
                collected.emplace_back(handle);
        }
        if (!handle) {
            // A thread with no run counts as ended.
            if (waitAll)
                continue;
            if (index)
                *index = i;
            return true;
        }
        handles.push_back(handle);
        // Skipped threads make handles shorter than threads, so the original positions are kept
        // alongside. Waiting for all of {no run, A, B} gives handles {A, B} and positions {1, 2},
        // and *index becomes 1.
        positions.push_back(i);
    }
    // Reached when count is 0, or when waiting for all and no thread has a run.
    if (handles.empty()) {
        if (index)
            *index = 0;
        return true;
    }
    unsigned int found = 0;
    if (!Ended(Platform::WaitThreads(static_cast<unsigned int>(handles.size()), handles.data(),
                                     waitAll, milliseconds ? milliseconds : Platform::kWaitNoLimit,
                                     &found, true)))
        return false;
    if (index)
        *index = positions[waitAll ? 0 : found];
    return true;
}

uint64_t VThread::GetThreadId() {
    VScopedLock lock(m_guard);
    return m_threadId;
}

void VThread::SetTerminateGrace(unsigned int milliseconds) {
    terminateGrace.store(milliseconds);
}

void VThread::SetTerminateReport(void (*report)(const char16_t* text)) {
    terminateReport.store(report);
}

namespace Vantrel {

void SetThreadValue(void* value) {
    Platform::SetThreadValue(value);
}

void* GetThreadValue() {
    return Platform::GetThreadValue();
}

void SleepMilliseconds(unsigned int milliseconds) {
    if (Platform::Sleep(milliseconds) == WaitStatus::Interrupted)
        throw VThreadTerminated();
}

} // namespace Vantrel
