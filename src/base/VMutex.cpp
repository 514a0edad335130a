#include "base/VMutex.h"

#include "base/Exception.h"

using Vantrel::Platform::LockResult;

VMutex::VMutex() {
    if (m_mutex.CreateError())
        throw Vantrel::Exception(Vantrel::ERROR_SYSTEM);
}

void VMutex::Lock() {
    // An abandoned mutex is ours now, as the caller expects.
    if (m_mutex.Lock() == LockResult::Failed)
        throw Vantrel::Exception(Vantrel::ERROR_SYSTEM);
}

bool VMutex::Unlock() {
    return m_mutex.Unlock();
}
