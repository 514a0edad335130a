/*
 * Sends each request for the time through one process-wide atomic pointer, with the machine's
 * clock as the fallback when it is null.
 */
#include "business/base/VBLClock.h"

#include <atomic>

namespace {

const VBLSystemClock systemClock;
std::atomic<const VBLClock*> installed{nullptr};

const VBLClock& Current() {
    // Read once into a local, so an Install on another thread cannot make the pointer null between
    // the test and the use.
    const VBLClock* clock = installed.load(std::memory_order_acquire);
    return clock ? *clock : systemClock;
}

} // namespace

VBLClock::~VBLClock() = default;

sql_datetime VBLClock::Now() {
    return Current().GetNow();
}

sql_date VBLClock::Today() {
    return Current().GetNow().Date();
}

const VBLClock* VBLClock::Install(const VBLClock* clock) {
    // The swap is one atomic step. Nested overrides must end in reverse order, since each puts
    // back the pointer it got here.
    return installed.exchange(clock, std::memory_order_acq_rel);
}

sql_datetime VBLSystemClock::GetNow() const {
    return sql_datetime::Now();
}

sql_datetime VBLFixedClock::GetNow() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

void VBLFixedClock::Set(const sql_datetime& now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now = now;
}

void VBLFixedClock::Advance(int32_t days, int64_t seconds) {
    // Both moves happen under one lock, so a reader cannot see the days moved without the seconds.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now.AddDays(days);
    m_now.AddSeconds(seconds);
}
