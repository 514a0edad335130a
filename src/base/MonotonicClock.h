// Seconds on a clock that moves at the pace of time and never back, from an arbitrary start:
// for deadlines and idle limits, which a change of the system's time of day (a clock set by
// hand, or stepped by time synchronisation at start) must neither run out nor hold open.
#pragma once

#include <chrono>
#include <ctime>

namespace Vantrel {

// Never below 1, so that 0 can stand for "no time".
inline std::time_t MonotonicSeconds() {
    using namespace std::chrono;
    return static_cast<std::time_t>(
               duration_cast<seconds>(steady_clock::now().time_since_epoch()).count()) +
           1;
}

} // namespace Vantrel
