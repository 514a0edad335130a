// Slows down password guessing: after a few failed attempts for one login name, further
// attempts for that name are refused unchecked for a while that doubles with every failure (up
// to a limit). Nothing sleeps: a refused attempt is answered at once, like a wrong password.
// Shared by the workers of the server; every call takes the throttle's mutex.
#pragma once

#include "base/StringT.h"
#include "base/VMutex.h"

#include <chrono>
#include <map>
#include <string>

class VLoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    // Failures allowed before the waits begin, the first wait and the longest.
    static constexpr int freeAttempts = 5;
    static constexpr std::chrono::seconds firstWait{1};
    static constexpr std::chrono::seconds longestWait{300};
    // Names held at most; beyond it the oldest quiet names are forgotten.
    static constexpr size_t maxNames = 10000;

    // The name (letter case ignored) may try now.
    bool MayTry(const Vantrel::String& loginName, Clock::time_point now = Clock::now());
    void Failed(const Vantrel::String& loginName, Clock::time_point now = Clock::now());
    void Succeeded(const Vantrel::String& loginName);

private:
    struct Record {
        int failures = 0;
        Clock::time_point until;
        Clock::time_point last;
    };
    static std::u16string Key(const Vantrel::String& loginName);
    void Forget(Clock::time_point now);

    VMutex m_mutex;
    std::map<std::u16string, Record> m_records;
};
