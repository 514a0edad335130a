#include "base/VLogRateLimit.h"

bool VLogRateLimit::IsDue(Clock::time_point now) const {
    return !m_everWritten || now - m_written >= m_interval;
}

bool VLogRateLimit::Occur(Clock::time_point now, unsigned long& held) {
    VScopedLock lock(m_mutex);
    if (!IsDue(now)) {
        ++m_held;
        held = 0;
        return false;
    }
    held = m_held;
    m_held = 0;
    m_written = now;
    m_everWritten = true;
    return true;
}

bool VLogRateLimit::Flush(Clock::time_point now, unsigned long& held) {
    VScopedLock lock(m_mutex);
    if (m_held == 0 || !IsDue(now)) {
        held = 0;
        return false;
    }
    held = m_held;
    m_held = 0;
    m_written = now;
    return true;
}
