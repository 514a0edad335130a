// Keeps a log line that outside clients can cause at will (a full queue, a refused request)
// from flooding the log: the first occurrence is written at once, later ones within the
// interval are only counted, and the count is written with the next line after the interval
// (or by Flush, which a thread that wakes regularly calls).
#pragma once

#include "base/VMutex.h"

#include <chrono>

class VLogRateLimit {
public:
    using Clock = std::chrono::steady_clock;

    explicit VLogRateLimit(Clock::duration interval = std::chrono::seconds(10))
        : m_interval(interval) {}
    VLogRateLimit(const VLogRateLimit&) = delete;
    VLogRateLimit& operator=(const VLogRateLimit&) = delete;

    // Counts one occurrence. True when its line is to be written now; held is then the number
    // of occurrences since the last written line that were not written.
    bool Occur(unsigned long& held) { return Occur(Clock::now(), held); }
    bool Occur(Clock::time_point now, unsigned long& held);
    // True when occurrences were held back and the interval since the last written line has
    // passed: held is their number, and they count as written now.
    bool Flush(unsigned long& held) { return Flush(Clock::now(), held); }
    bool Flush(Clock::time_point now, unsigned long& held);

private:
    bool IsDue(Clock::time_point now) const;

    VMutex m_mutex;
    Clock::duration m_interval;
    Clock::time_point m_written;
    bool m_everWritten = false;
    unsigned long m_held = 0;
};
