// Keeps a log line that outside clients can cause at will (a full queue, a refused request)
// from flooding the log: the first occurrence is written at once, later ones within the
// interval are only counted, and the count is written with the next line after the interval
// (or by Flush, which a thread that wakes regularly calls).
#pragma once

#include "base/StringT.h"
#include "base/VMutex.h"

#include <chrono>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class VLogRateLimit {
public:
    using Clock = std::chrono::steady_clock;

    explicit VLogRateLimit(Clock::duration interval = std::chrono::seconds(10))
        : m_interval(interval) {}
    VLogRateLimit(const VLogRateLimit&) = delete;
    VLogRateLimit& operator=(const VLogRateLimit&) = delete;

    // Counts one occurrence. True when its line is to be written now; held is then the number
    // of occurrences since the last written line that were not written.
    bool Occur(unsigned long& held) { return Occur(Clock::now(), held); }
    bool Occur(Clock::time_point now, unsigned long& held);
    // True when occurrences were held back and the interval since the last written line has
    // passed: held is their number, and they count as written now.
    bool Flush(unsigned long& held) { return Flush(Clock::now(), held); }
    bool Flush(Clock::time_point now, unsigned long& held);

private:
    bool IsDue(Clock::time_point now) const;

    VMutex m_mutex;
    Clock::duration m_interval;
    Clock::time_point m_written;
    bool m_everWritten = false;
    unsigned long m_held = 0;
};

// The same for lines of many texts, each limited by itself: a failure that every request meets
// while a database is away is written once, with the tag it names (the reference a page shows),
// and its repeats within the interval are only counted; the count goes with the next line of
// that text after the interval, or is handed out by Flush. At most `capacity` texts are
// followed, each by its first kMaxTextLength characters: a new one takes the place of the one
// seen least recently, whose held-back count is handed out then. Texts with nothing held back
// are forgotten once their interval has passed.
class VLogRepeatLimit {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kMaxTextLength = 1024;

    // Lines of one text held back since its last written one, and that line's tag.
    struct Repeat {
        Vantrel::String text;
        Vantrel::String tag;
        unsigned long held = 0;
    };

    explicit VLogRepeatLimit(Clock::duration interval = std::chrono::seconds(10),
                             size_t capacity = 64);
    VLogRepeatLimit(const VLogRepeatLimit&) = delete;
    VLogRepeatLimit& operator=(const VLogRepeatLimit&) = delete;
    ~VLogRepeatLimit();

    // Counts one line of the text. True when it is to be written now, with the tag given in
    // `tag` (kept for the text) and held the number of its lines held back since its last
    // written one. False when it is held back: `tag` is then the tag of that written line. A
    // text that pushed another out hands out that one's count in pushedOut (held 0: none).
    bool Occur(const Vantrel::String& text, Vantrel::String& tag, unsigned long& held,
               Repeat& pushedOut, Clock::time_point now);
    bool Occur(const Vantrel::String& text, Vantrel::String& tag, unsigned long& held,
               Repeat& pushedOut) {
        return Occur(text, tag, held, pushedOut, Clock::now());
    }
    // The texts whose lines were held back and whose interval has passed: they count as
    // written now.
    std::vector<Repeat> Flush(Clock::time_point now);
    std::vector<Repeat> Flush() { return Flush(Clock::now()); }
    // The texts followed now.
    size_t GetCount();

private:
    struct Text;

    VMutex m_mutex;
    Clock::duration m_interval;
    size_t m_capacity;
    // Seen most recently first, and each by its text.
    std::list<Text> m_texts;
    std::unordered_map<std::u16string_view, std::list<Text>::iterator> m_byText;
};
