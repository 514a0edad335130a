// Counting semaphore with a fixed maximum count.
#pragma once

#include "platform/Threads.h"

// Waits that may block, made by a VThread, end early with VThreadTerminated when that
// thread is being terminated (see VThread.h).
class VSemaphore {
public:
    // ERROR_SYSTEM unless 0 <= initial <= maximum and maximum > 0.
    VSemaphore(long initial, long maximum);
    VSemaphore(const VSemaphore&) = delete;
    VSemaphore& operator=(const VSemaphore&) = delete;

    // Waits without time limit; returns 0 once acquired. ERROR_SYSTEM when the wait fails.
    unsigned long Wait();
    // Waits at most that long (0: only looks); true when acquired.
    bool Wait(unsigned int milliseconds);
    // True when the count is above zero; leaves the count as it was.
    bool TryPeek();
    // Adds one to the count; false, changing nothing, when it is already at its maximum.
    bool Release();

private:
    Vantrel::Platform::Semaphore m_semaphore;
};
