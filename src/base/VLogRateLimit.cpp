#include "base/VLogRateLimit.h"

#include <algorithm>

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

struct VLogRepeatLimit::Text {
    std::u16string key;
    Vantrel::String text;
    Vantrel::String tag;
    Clock::time_point written;
    unsigned long held = 0;
};

VLogRepeatLimit::VLogRepeatLimit(Clock::duration interval, size_t capacity)
    : m_interval(interval), m_capacity(capacity == 0 ? 1 : capacity) {}

VLogRepeatLimit::~VLogRepeatLimit() = default;

bool VLogRepeatLimit::Occur(const Vantrel::String& text, Vantrel::String& tag, unsigned long& held,
                            Repeat& pushedOut, Clock::time_point now) {
    VScopedLock lock(m_mutex);
    pushedOut = Repeat();
    const std::u16string_view view = text.GetView();
    const std::u16string_view key = view.substr(0, std::min(view.size(), kMaxTextLength));
    if (auto found = m_byText.find(key); found != m_byText.end()) {
        m_texts.splice(m_texts.begin(), m_texts, found->second);
        Text& known = m_texts.front();
        if (now - known.written < m_interval) {
            ++known.held;
            held = 0;
            tag = known.tag;
            return false;
        }
        held = known.held;
        known.held = 0;
        known.written = now;
        known.tag = tag;
        return true;
    }
    if (m_texts.size() >= m_capacity) {
        Text& last = m_texts.back();
        if (last.held != 0)
            pushedOut = Repeat{last.text, last.tag, last.held};
        m_byText.erase(last.key);
        m_texts.pop_back();
    }
    m_texts.push_front(Text{std::u16string(key), text, tag, now, 0});
    m_byText.emplace(m_texts.front().key, m_texts.begin());
    held = 0;
    return true;
}

std::vector<VLogRepeatLimit::Repeat> VLogRepeatLimit::Flush(Clock::time_point now) {
    VScopedLock lock(m_mutex);
    std::vector<Repeat> due;
    for (auto it = m_texts.begin(); it != m_texts.end();) {
        if (now - it->written < m_interval) {
            ++it;
            continue;
        }
        if (it->held == 0) {
            m_byText.erase(it->key);
            it = m_texts.erase(it);
            continue;
        }
        due.push_back(Repeat{it->text, it->tag, it->held});
        it->held = 0;
        it->written = now;
        ++it;
    }
    return due;
}

size_t VLogRepeatLimit::GetCount() {
    VScopedLock lock(m_mutex);
    return m_texts.size();
}
