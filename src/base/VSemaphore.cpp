#include "base/VSemaphore.h"

#include "base/Exception.h"
#include "base/VThread.h"

using Vantrel::Platform::WaitStatus;

namespace {

bool Acquired(WaitStatus status) {
    switch (status) {
    case WaitStatus::Done:
        return true;
    case WaitStatus::TimedOut:
        return false;
    case WaitStatus::Interrupted:
        throw VThreadTerminated();
    case WaitStatus::Failed:
        break;
    }
    throw Vantrel::Exception(Vantrel::ERROR_SYSTEM);
}

} // namespace

VSemaphore::VSemaphore(long initial, long maximum) : m_semaphore(initial, maximum) {
    if (!m_semaphore.IsValid())
        throw Vantrel::Exception(Vantrel::ERROR_SYSTEM);
}

unsigned long VSemaphore::Wait() {
    Acquired(m_semaphore.Wait(Vantrel::Platform::kWaitNoLimit));
    return 0;
}

bool VSemaphore::Wait(unsigned int milliseconds) {
    return Acquired(m_semaphore.Wait(milliseconds));
}

bool VSemaphore::TryPeek() {
    if (!Acquired(m_semaphore.Wait(0)))
        return false;
    m_semaphore.Release();
    return true;
}

bool VSemaphore::Release() {
    return m_semaphore.Release();
}
