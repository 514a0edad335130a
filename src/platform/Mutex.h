// Recursive mutex that survives the death of its holder. The thread that holds it may take it
// again and must release it as often; when the holder ends without releasing it, the next
// waiter takes it over and proceeds as owner (the mutex is marked consistent again).
#pragma once

#include <pthread.h>

namespace Vantrel::Platform {

enum class LockResult {
    Acquired,
    Abandoned, // acquired from a holder that ended without releasing it
    Failed,
};

class RecursiveMutex {
public:
    RecursiveMutex();
    ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    // 0 when the mutex was created, otherwise the system's error number; a mutex that failed
    // to be created must not be used.
    int CreateError() const { return m_error; }

    // Waits without time limit; not interruptible.
    LockResult Lock();
    // Takes the mutex only when that needs no wait.
    LockResult TryLock();
    // False when the calling thread does not hold the mutex.
    bool Unlock();

private:
    LockResult Result(int rc);

    pthread_mutex_t m_mutex;
    int m_error;
};

} // namespace Vantrel::Platform
