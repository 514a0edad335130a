/*
 * Keeps a failure record for each login name, which MayTry reads, Failed extends and Succeeded
 * erases. The caller asks MayTry before checking a password and reports the outcome afterwards.
 */
#include "pages/VLoginThrottle.h"

#include <algorithm>
#include <vector>

std::u16string VLoginThrottle::Key(const Vantrel::String& loginName) {
    // " anna" and "Anna" both give "ANNA" and so share one record.
    const Vantrel::String upper = loginName.Trim().ToUpper();
    return std::u16string(upper.GetView());
}

bool VLoginThrottle::MayTry(const Vantrel::String& loginName, Clock::time_point now) {
    VScopedLock lock(m_mutex);
    auto found = m_records.find(Key(loginName));
    return found == m_records.end() || now >= found->second.until;
}

void VLoginThrottle::Failed(const Vantrel::String& loginName, Clock::time_point now) {
    VScopedLock lock(m_mutex);
    if (m_records.size() >= maxNames)
        Forget(now);
    Record& record = m_records[Key(loginName)];
    ++record.failures;
    record.last = now;
    if (record.failures >= freeAttempts) {
        // The fifth failure waits 1 second, the sixth 2, the thirteenth 256; the fourteenth would
        // be 512 and is cut to 300. The limit of 16 keeps the shift within an int however many
        // failures follow.
        const int doublings = std::min(record.failures - freeAttempts, 16);
        const auto wait = std::min<std::chrono::seconds>(firstWait * (1 << doublings), longestWait);
        record.until = now + wait;
    }
}

void VLoginThrottle::Succeeded(const Vantrel::String& loginName) {
    VScopedLock lock(m_mutex);
    m_records.erase(Key(loginName));
}

// Runs under the mutex that Failed already holds.
void VLoginThrottle::Forget(Clock::time_point now) {
    // Names whose last failure is older than the longest wait hold nothing worth keeping; when
    // every name is recent, the oldest half goes.
    std::erase_if(m_records,
                  [&](const auto& entry) { return now - entry.second.last > longestWait; });
    if (m_records.size() < maxNames)
        return;
    std::vector<Clock::time_point> times;
    for (const auto& entry : m_records)
        times.push_back(entry.second.last);
    // Only the middle element has to be in its sorted place, so a full sort is not needed.
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    const Clock::time_point middle = times[times.size() / 2];
    std::erase_if(m_records, [&](const auto& entry) { return entry.second.last < middle; });
}
