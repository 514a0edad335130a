/*
 * Wraps a recursive, robust pthread mutex and keeps its creation error in m_error. Locking,
 * unlocking and destruction check m_error first, so a mutex that was never initialised is not
 * touched; both lock calls translate their pthread code through Result.
 */
#include "platform/Mutex.h"

#include <cerrno>

namespace Vantrel::Platform {

RecursiveMutex::RecursiveMutex() {
    pthread_mutexattr_t attr;
    m_error = pthread_mutexattr_init(&attr);
    if (m_error)
        return;
    m_error = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    if (!m_error)
        m_error = pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    if (!m_error)
        m_error = pthread_mutex_init(&m_mutex, &attr);
    // The attributes are needed only during initialisation, so they are destroyed on success and
    // failure alike.
    pthread_mutexattr_destroy(&attr);
}

RecursiveMutex::~RecursiveMutex() {
    if (!m_error)
        pthread_mutex_destroy(&m_mutex);
}

LockResult RecursiveMutex::Result(int rc) {
    if (rc == 0)
        return LockResult::Acquired;
    if (rc == EOWNERDEAD) {
        // We hold it now (count 1); without this the mutex becomes unusable on unlock.
        pthread_mutex_consistent(&m_mutex);
        return LockResult::Abandoned;
    }
    // TryLock also ends here, with EBUSY, when another thread holds the mutex.
    return LockResult::Failed;
}

LockResult RecursiveMutex::Lock() {
    if (m_error)
        return LockResult::Failed;
    return Result(pthread_mutex_lock(&m_mutex));
}

LockResult RecursiveMutex::TryLock() {
    if (m_error)
        return LockResult::Failed;
    return Result(pthread_mutex_trylock(&m_mutex));
}

bool RecursiveMutex::Unlock() {
    return !m_error && pthread_mutex_unlock(&m_mutex) == 0;
}

} // namespace Vantrel::Platform
