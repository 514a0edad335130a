// The report slots of a company database: how many report runs it serves at once. A run takes
// a slot, waiting at most a second, and holds it in a guard that gives it back on every path.
#pragma once

#include <chrono>
#include <semaphore>

class VReportSlots {
public:
    static constexpr std::chrono::milliseconds kWait{1000};
    explicit VReportSlots(int count) : m_slots(count) {}
    std::counting_semaphore<>& GetSemaphore() { return m_slots; }

private:
    std::counting_semaphore<> m_slots;
};

class VReportConnectionGuard {
public:
    // Takes a slot, waiting at most the given time; IsHeld tells whether it got one.
    explicit VReportConnectionGuard(VReportSlots& slots,
                                    std::chrono::milliseconds wait = VReportSlots::kWait)
        : m_slots(slots), m_held(slots.GetSemaphore().try_acquire_for(wait)) {}
    VReportConnectionGuard(const VReportConnectionGuard&) = delete;
    VReportConnectionGuard& operator=(const VReportConnectionGuard&) = delete;
    ~VReportConnectionGuard() {
        if (m_held)
            m_slots.GetSemaphore().release();
    }
    bool IsHeld() const { return m_held; }

private:
    VReportSlots& m_slots;
    bool m_held;
};
