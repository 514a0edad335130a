// Slows down password guessing. Failures are counted per login name and client address
// together: after a few failed attempts, further attempts of that name from that address are
// refused unchecked for a while that doubles with every failure (up to a limit), while the same
// name from another address is not held back, so a guesser cannot lock a user out. Nothing
// sleeps: a refused attempt is answered at once, like a wrong password. Shared by the workers
// of the server; every call takes the throttle's mutex.
//
// The table is bounded. When it is full, the entries that are not locked go first, those idle
// longest first, so a flood of other names never frees a locked one. Should every entry be
// locked, the entry whose lock ends first goes: it is the one closest to being free anyway,
// and the table stays bounded.
#pragma once

#include "base/StringT.h"
#include "base/VMutex.h"

#include <chrono>
#include <map>
#include <string>
#include <utility>

class VLoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    // Failures allowed before the waits begin, the first wait and the longest.
    static constexpr int freeAttempts = 5;
    static constexpr std::chrono::seconds firstWait{1};
    static constexpr std::chrono::seconds longestWait{300};
    // Entries held at most.
    static constexpr size_t maxEntries = 10000;

    // The name (letter case ignored) may try now from the client address (empty: a request
    // that names no client, counted as one address).
    bool MayTry(const Vantrel::String& loginName, const std::string& client,
                Clock::time_point now = Clock::now());
    void Failed(const Vantrel::String& loginName, const std::string& client,
                Clock::time_point now = Clock::now());
    void Succeeded(const Vantrel::String& loginName, const std::string& client);
    // Entries held now.
    size_t GetCount();

    // The throttle of the process's sign-ins, the page's and the XML API's alike.
    static VLoginThrottle& ForSignIn();

private:
    struct Record {
        int failures = 0;
        Clock::time_point until;
        Clock::time_point last;
    };
    using Key = std::pair<std::u16string, std::string>;
    static Key MakeKey(const Vantrel::String& loginName, const std::string& client);
    // Makes room for one more entry.
    void MakeRoom(Clock::time_point now);

    VMutex m_mutex;
    std::map<Key, Record> m_records;
};
