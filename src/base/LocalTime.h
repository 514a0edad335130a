// Local time, converted one thread at a time: the time zone rules the conversion reads are
// process-wide.
#pragma once

#include "base/VMutex.h"

#include <ctime>

// The process-wide time mutex: every conversion to local time takes it (the log's time stamps,
// the time-stamped file names, the servers' current hour).
VMutex& GetTimeMutex();
// The local time of t, converted under the time mutex.
std::tm ToLocalTime(std::time_t t);
