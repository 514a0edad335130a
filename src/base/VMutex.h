// The system's lock: an unnamed recursive mutex, taken through VScopedLock.
#pragma once

#include "platform/Mutex.h"

// Recursive: the holder may take it again and releases it as often. When a holder thread ends
// without releasing it, the next waiter takes it over as owner. Waits have no time limit and
// are not interrupted by a request to stop the waiting thread.
class VMutex {
public:
    // ERROR_SYSTEM when the mutex cannot be created.
    VMutex();
    VMutex(const VMutex&) = delete;
    VMutex& operator=(const VMutex&) = delete;

    // Waits for the mutex; ERROR_SYSTEM when the wait fails. For the few places that release
    // before the end of a scope; everything else uses VScopedLock.
    void Lock();
    // Releases one hold; false when the calling thread does not hold the mutex.
    bool Unlock();

private:
    Vantrel::Platform::RecursiveMutex m_mutex;
};

// Holds a mutex for its own lifetime, so the lock is released on every path.
class VScopedLock {
public:
    explicit VScopedLock(VMutex& mutex) : m_mutex(&mutex) { mutex.Lock(); }
    ~VScopedLock() { m_mutex->Unlock(); }
    VScopedLock(const VScopedLock&) = delete;
    VScopedLock& operator=(const VScopedLock&) = delete;

private:
    VMutex* m_mutex;
};
