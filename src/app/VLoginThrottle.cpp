#include "app/VLoginThrottle.h"

#include <algorithm>
#include <vector>

namespace {

// No login name is longer; a longer one still counts under its first characters, so that a
// posted name of any length holds the same few bytes.
constexpr unsigned int kNameLength = 255;

} // namespace

VLoginThrottle::Key VLoginThrottle::MakeKey(const Vantrel::String& loginName,
                                            const std::string& client) {
    const Vantrel::String upper = loginName.Trim().ToUpper();
    const std::u16string_view name = upper.GetView();
    return {std::u16string(name.substr(0, kNameLength)), client.substr(0, 64)};
}

bool VLoginThrottle::MayTry(const Vantrel::String& loginName, const std::string& client,
                            Clock::time_point now) {
    VScopedLock lock(m_mutex);
    auto found = m_records.find(MakeKey(loginName, client));
    return found == m_records.end() || now >= found->second.until;
}

void VLoginThrottle::Failed(const Vantrel::String& loginName, const std::string& client,
                            Clock::time_point now) {
    VScopedLock lock(m_mutex);
    Key key = MakeKey(loginName, client);
    auto found = m_records.find(key);
    if (found == m_records.end()) {
        if (m_records.size() >= maxEntries)
            MakeRoom(now);
        found = m_records.emplace(std::move(key), Record{}).first;
    }
    Record& record = found->second;
    ++record.failures;
    record.last = now;
    if (record.failures >= freeAttempts) {
        const int doublings = std::min(record.failures - freeAttempts, 16);
        const auto wait = std::min<std::chrono::seconds>(firstWait * (1 << doublings), longestWait);
        record.until = now + wait;
    }
}

void VLoginThrottle::Succeeded(const Vantrel::String& loginName, const std::string& client) {
    VScopedLock lock(m_mutex);
    m_records.erase(MakeKey(loginName, client));
}

size_t VLoginThrottle::GetCount() {
    VScopedLock lock(m_mutex);
    return m_records.size();
}

void VLoginThrottle::MakeRoom(Clock::time_point now) {
    const auto locked = [&](const Record& record) { return now < record.until; };
    // Entries quiet for longer than the longest wait hold nothing worth keeping.
    std::erase_if(m_records, [&](const auto& entry) {
        return !locked(entry.second) && now - entry.second.last > longestWait;
    });
    if (m_records.size() < maxEntries)
        return;
    // Then the unlocked entries idle longest, a tenth of the table at a time, so that a flood
    // of new names does not walk the table for every one.
    std::vector<std::pair<Clock::time_point, std::map<Key, Record>::iterator>> unlocked;
    for (auto it = m_records.begin(); it != m_records.end(); ++it)
        if (!locked(it->second))
            unlocked.emplace_back(it->second.last, it);
    if (!unlocked.empty()) {
        const size_t count = std::min(unlocked.size(), std::max<size_t>(1, maxEntries / 10));
        std::nth_element(unlocked.begin(), unlocked.begin() + (count - 1), unlocked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < count; ++i)
            m_records.erase(unlocked[i].second);
        return;
    }
    // Every entry is locked: the lock that ends first goes.
    auto first =
        std::min_element(m_records.begin(), m_records.end(), [](const auto& a, const auto& b) {
            return a.second.until < b.second.until;
        });
    m_records.erase(first);
}

VLoginThrottle& VLoginThrottle::ForSignIn() {
    static VLoginThrottle throttle;
    return throttle;
}
