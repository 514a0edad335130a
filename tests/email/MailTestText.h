// What the mail tests share: their texts as plain bytes, and a time zone held for one test.
#pragma once

#include "base/StringT.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace mailtest {

inline std::string Narrow(const Vantrel::NarrowString& text) {
    return std::string(text.GetText(), text.GetLength());
}

inline std::string Utf8(const Vantrel::String& text) {
    return Narrow(Vantrel::WideToUtf8(text));
}

inline Vantrel::NarrowString Bytes(const std::string& bytes) {
    return Vantrel::NarrowStringFromChars(static_cast<unsigned int>(bytes.size()), bytes.data());
}

// Runs a test in a fixed time zone and puts the old one back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_old;
};

} // namespace mailtest
