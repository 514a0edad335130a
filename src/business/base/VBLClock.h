// The one clock of the business layer. Every business rule that needs "now" or "today"
// (periods, accrual, due dates, time stamps) asks VBLClock::Now or VBLClock::Today, never the
// system clock directly, so that tests can fix the day with a VBLFixedClock.
#pragma once

#include "data/sql_date.h"

#include <mutex>

class VBLClock {
public:
    virtual ~VBLClock();
    // The local date and time of this clock.
    virtual sql_datetime GetNow() const = 0;

    // The installed clock's date and time, and its date.
    static sql_datetime Now();
    static sql_date Today();
    // Installs a clock for the whole process (null: the system clock); returns the previous
    // one. The clock must outlive its installation.
    static const VBLClock* Install(const VBLClock* clock);
};

// The local time of the machine.
class VBLSystemClock : public VBLClock {
public:
    sql_datetime GetNow() const override;
};

// A clock that stands still until it is set or moved; safe to read from several threads.
class VBLFixedClock : public VBLClock {
public:
    explicit VBLFixedClock(const sql_datetime& now) : m_now(now) {}
    sql_datetime GetNow() const override;
    void Set(const sql_datetime& now);
    // Moves the clock by days and seconds (negative: back).
    void Advance(int32_t days, int64_t seconds = 0);

private:
    mutable std::mutex m_mutex;
    sql_datetime m_now;
};

// Installs a clock for its scope and puts the previous one back.
class VBLClockOverride {
public:
    explicit VBLClockOverride(const VBLClock& clock) : m_previous(VBLClock::Install(&clock)) {}
    VBLClockOverride(const VBLClockOverride&) = delete;
    VBLClockOverride& operator=(const VBLClockOverride&) = delete;
    ~VBLClockOverride() { VBLClock::Install(m_previous); }

private:
    const VBLClock* m_previous;
};
