#include "base/VThread.h"
#include "base/Exception.h"
#include "base/VBuffer.h"
#include "base/VSemaphore.h"
#include "platform/Heap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Vantrel::SleepMilliseconds;

namespace {

bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 2000 && !condition(); ++i)
        SleepMilliseconds(5);
    return condition();
}

// Runs a function; terminates its thread before the function goes.
class FnThread : public VThread {
public:
    explicit FnThread(
        std::function<void()> fn = [] {}, unsigned int stackSize = 0)
        : VThread(stackSize), m_fn(std::move(fn)) {}
    ~FnThread() override { Terminate(); }
    void Run() override { m_fn(); }

private:
    std::function<void()> m_fn;
};

// The shape of the server's threads: a loop that watches its stop flag.
class LoopThread : public VThread {
public:
    ~LoopThread() override {
        stop = true;
        Wait(0);
    }
    void Run() override {
        heapSeen = Vantrel::GetThreadHeap();
        idSeen = Vantrel::Platform::CurrentThreadId();
        ++runs;
        while (!stop) {
            ++rounds;
            SleepMilliseconds(1);
        }
    }
    std::atomic<bool> stop{false};
    std::atomic<int> runs{0}, rounds{0};
    std::atomic<Vantrel::Platform::Heap*> heapSeen{nullptr};
    std::atomic<uint64_t> idSeen{0};
};

// Sets a flag when destroyed: shows that a stack was unwound.
struct Unwound {
    std::atomic<bool>* flag;
    ~Unwound() { *flag = true; }
};

} // namespace

TEST(VThread, StopFlagEndsTheRunAndStartBeginsANewOne) {
    LoopThread t;
    EXPECT_FALSE(t.IsCreated());
    ASSERT_TRUE(t.Start());
    EXPECT_TRUE(t.IsCreated());
    EXPECT_TRUE(t.IsRunning());
    ASSERT_TRUE(Eventually([&] { return t.rounds > 0; }));
    EXPECT_FALSE(t.Start()); // already running: left as it is
    EXPECT_TRUE(t.IsRunning());
    EXPECT_EQ(1, t.runs);
    EXPECT_FALSE(t.Wait(20));

    t.stop = true;
    EXPECT_TRUE(t.Wait(0));
    EXPECT_FALSE(t.IsRunning());
    EXPECT_TRUE(t.IsCreated());
    EXPECT_TRUE(t.Wait(0)); // ended: at once
    EXPECT_EQ(t.heapSeen.load(), t.GetHeap());
    EXPECT_EQ(t.idSeen.load(), t.GetThreadId());
    EXPECT_NE(Vantrel::GetThreadHeap(), t.GetHeap());
    Vantrel::Platform::Heap* firstHeap = t.GetHeap();

    t.stop = false;
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(Eventually([&] { return t.runs == 2; }));
    t.stop = true;
    EXPECT_TRUE(t.Wait(0));
    EXPECT_NE(firstHeap, t.GetHeap()); // a new thread with its own heap
    EXPECT_EQ(t.heapSeen.load(), t.GetHeap());
}

TEST(VThread, NeverStartedThread) {
    FnThread t;
    EXPECT_FALSE(t.IsCreated());
    EXPECT_FALSE(t.IsRunning());
    EXPECT_TRUE(t.Wait(0));
    EXPECT_TRUE(t.Terminate());
    EXPECT_FALSE(t.SetPriority(3));
    EXPECT_EQ(0u, t.GetThreadId());
    EXPECT_EQ(nullptr, t.GetHeap());
}

TEST(VThread, PriorityLevels) {
    LoopThread t;
    ASSERT_TRUE(t.Start());
    for (int level : {-1, 7, 100})
        EXPECT_FALSE(t.SetPriority(level)) << level;
    for (int level : {3, 4, 5, 6, 2, 1, 0})
        EXPECT_TRUE(t.SetPriority(level)) << level;
    t.stop = true;
    EXPECT_TRUE(t.Wait(0));
    EXPECT_TRUE(t.SetPriority(3)); // the thread still has its handle
    EXPECT_FALSE(t.SetPriority(7));
}

TEST(VThread, ThreadValueBelongsToEachThread) {
    int mine = 0, theirs = 0;
    Vantrel::SetThreadValue(&mine);
    void* before = &theirs;
    void* after = nullptr;
    FnThread t([&] {
        before = Vantrel::GetThreadValue();
        Vantrel::SetThreadValue(&theirs);
        after = Vantrel::GetThreadValue();
    });
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(t.Wait(0));
    EXPECT_EQ(nullptr, before);
    EXPECT_EQ(&theirs, after);
    EXPECT_EQ(&mine, Vantrel::GetThreadValue());
    Vantrel::SetThreadValue(nullptr);
}

TEST(VThread, StackSizeIsGivenToTheThread) {
    std::atomic<bool> ran{false};
    FnThread t([&] { ran = true; }, 128 * 1024);
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(t.Wait(0));
    EXPECT_TRUE(ran);
}

// Threads blocked on their own gates, released one by one.
class WaitManyTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            auto gate = std::make_unique<VSemaphore>(0, 1);
            VSemaphore* g = gate.get();
            gates.push_back(std::move(gate));
            threads.push_back(std::make_unique<FnThread>([g] { g->Wait(); }));
        }
    }
    void TearDown() override {
        for (auto& gate : gates)
            gate->Release();
    }
    VThread* At(int i) { return threads[i].get(); }

    std::vector<std::unique_ptr<VSemaphore>> gates;
    std::vector<std::unique_ptr<FnThread>> threads; // destroyed before the gates
};

TEST_F(WaitManyTest, ThreadsWithoutRunsCountAsEnded) {
    VThread* list[] = {At(0), At(1), At(2)};
    for (bool waitAll : {false, true}) {
        unsigned int index = 99;
        EXPECT_TRUE(VThread::WaitMany(3, list, waitAll, &index, 0));
        EXPECT_EQ(0u, index);
    }

    ASSERT_TRUE(At(0)->Start());
    ASSERT_TRUE(At(2)->Start());
    unsigned int index = 99;
    EXPECT_TRUE(VThread::WaitMany(3, list, false, &index, 10000)); // at once
    EXPECT_EQ(1u, index);
    EXPECT_TRUE(At(0)->IsRunning());

    // Waiting for all: the never-started one is skipped, the index is the first with a run.
    gates[0]->Release();
    gates[2]->Release();
    index = 99;
    EXPECT_TRUE(VThread::WaitMany(3, list, true, &index, 0));
    EXPECT_EQ(0u, index);
    VThread* tail[] = {At(1), At(2)};
    index = 99;
    EXPECT_TRUE(VThread::WaitMany(2, tail, true, &index, 0));
    EXPECT_EQ(1u, index);
}

TEST_F(WaitManyTest, RealThreadsEnding) {
    VThread* list[] = {At(0), At(1), At(2)};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(At(i)->Start());
    unsigned int index = 99;
    EXPECT_FALSE(VThread::WaitMany(3, list, false, &index, 30));
    gates[2]->Release();
    EXPECT_TRUE(VThread::WaitMany(3, list, false, &index, 0));
    EXPECT_EQ(2u, index);
    EXPECT_FALSE(VThread::WaitMany(3, list, true, &index, 30));
    gates[1]->Release();
    gates[0]->Release();
    index = 99;
    EXPECT_TRUE(VThread::WaitMany(3, list, true, &index, 0));
    EXPECT_EQ(0u, index);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(At(i)->IsRunning());
}

TEST(VThread, WaitManyTakesAtMost64ThreadsWithRuns) {
    std::vector<std::unique_ptr<FnThread>> threads;
    std::vector<VThread*> list;
    for (int i = 0; i < 65; ++i) {
        threads.push_back(std::make_unique<FnThread>());
        list.push_back(threads.back().get());
        ASSERT_TRUE(threads.back()->Start());
    }
    unsigned int index = 99;
    EXPECT_TRUE(VThread::WaitMany(64, list.data(), true, &index, 0));
    EXPECT_TRUE(VThread::WaitMany(64, list.data(), false, &index, 0));
    // All have ended, yet 65 handles are more than one wait takes.
    EXPECT_FALSE(VThread::WaitMany(65, list.data(), false, &index, 0));
    EXPECT_FALSE(VThread::WaitMany(65, list.data(), true, &index, 0));
}

// Terminate wakes every wait that may block and unwinds the thread, even through handlers
// for the system's own exceptions.
TEST(VThread, TerminateEndsAThreadInAnInterruptibleWait) {
    VSemaphore never(0, 1);
    FnThread other([&] { never.Wait(); });
    ASSERT_TRUE(other.Start());
    struct Case {
        const char* name;
        std::function<void()> wait;
    } cases[] = {
        {"semaphore without limit", [&] { never.Wait(); }},
        {"semaphore with limit", [&] { never.Wait(600000u); }},
        {"sleep", [] { SleepMilliseconds(600000); }},
        {"thread", [&] { other.Wait(0); }},
        {"several threads",
         [&] {
             VThread* list[] = {&other};
             unsigned int index;
             VThread::WaitMany(1, list, true, &index, 0);
         }},
        {"inside a handler",
         [&] {
             try {
                 never.Wait();
             } catch (const Vantrel::Exception&) {
             } catch (const std::exception&) {
             }
         }},
    };
    for (const Case& c : cases) {
        std::atomic<bool> waiting{false}, unwound{false}, after{false};
        FnThread t([&] {
            Unwound guard{&unwound};
            waiting = true;
            c.wait();
            after = true;
        });
        ASSERT_TRUE(t.Start());
        ASSERT_TRUE(Eventually([&] { return waiting.load(); }));
        SleepMilliseconds(10); // let it block
        EXPECT_TRUE(t.Terminate()) << c.name;
        EXPECT_TRUE(unwound) << c.name;
        EXPECT_FALSE(after) << c.name;
        EXPECT_FALSE(t.IsCreated()) << c.name;
        EXPECT_TRUE(t.Wait(0));
    }
    EXPECT_TRUE(other.IsRunning()); // waiting on it did not disturb it
}

namespace {

// Busy without any wait; finishes on its own once released. Touches only these globals, so
// the object may go while it still runs.
std::atomic<bool> busyRelease{false}, busyRunning{false}, busyFinished{false};

class BusyThread : public VThread {
public:
    void Run() override {
        busyRunning = true;
        while (!busyRelease) {
        }
        busyFinished = true;
    }
};

std::u16string lastReport;
void CaptureReport(const char16_t* text) {
    lastReport = text;
}

} // namespace

TEST(VThread, ThreadThatDoesNotStopIsDetachedAndReported) {
    VThread::SetTerminateGrace(100);
    VThread::SetTerminateReport(CaptureReport);
    {
        BusyThread t;
        ASSERT_TRUE(t.Start());
        ASSERT_TRUE(Eventually([] { return busyRunning.load(); }));
        uint64_t id = t.GetThreadId();
        EXPECT_FALSE(t.Terminate());
        EXPECT_FALSE(t.IsCreated());
        std::string expected =
            "Thread " + std::to_string(id) + " did not stop within 100 ms and was detached";
        EXPECT_EQ(std::u16string(expected.begin(), expected.end()), lastReport);
    }
    busyRelease = true;
    EXPECT_TRUE(Eventually([] { return busyFinished.load(); }));
    VThread::SetTerminateReport(nullptr);
    VThread::SetTerminateGrace(1000);
}

TEST(VThread, DestructorTerminatesAThreadStillWaiting) {
    // Its Run touches no member once it waits, since the object is gone by the time the base
    // destructor stops the thread.
    class Waiter : public VThread {
    public:
        Waiter(VSemaphore* gate, std::atomic<bool>* waiting) : m_gate(gate), m_waiting(waiting) {}
        void Run() override {
            VSemaphore* gate = m_gate;
            *m_waiting = true;
            gate->Wait();
        }

    private:
        VSemaphore* m_gate;
        std::atomic<bool>* m_waiting;
    };
    VSemaphore gate(0, 1);
    std::atomic<bool> waiting{false};
    {
        Waiter t(&gate, &waiting);
        ASSERT_TRUE(t.Start());
        ASSERT_TRUE(Eventually([&] { return waiting.load(); }));
    }
    EXPECT_FALSE(gate.TryPeek());
}

TEST(VThread, TerminateFromTheThreadItselfLetsRunFinish) {
    std::atomic<bool> result{false}, finished{false};
    FnThread* self = nullptr;
    FnThread t([&] {
        result = self->Terminate();
        finished = true;
    });
    self = &t;
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(Eventually([&] { return finished.load(); }));
    EXPECT_TRUE(result);
    EXPECT_FALSE(t.IsCreated());
}
