#include "setup/RollingDates.h"

#include "data/VSQLException.h"

#include <cctype>
#include <ctime>
#include <string>

namespace {

using std::u16string;

struct tm LocalTime(int64_t time) {
    const time_t value = static_cast<time_t>(time);
    struct tm fields {};
    localtime_r(&value, &fields);
    return fields;
}

int64_t FromLocal(struct tm fields) {
    fields.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&fields));
}

[[noreturn]] void ThrowInvalidDateToken(const u16string& statement) {
    const Vantrel::String message =
        Vantrel::String(u"Invalid Date Token: ") + Vantrel::String(statement.c_str());
    throw VSQLSoftException(202, message.GetText());
}

char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

size_t FindIgnoringCase(const u16string& text, const u16string& token, size_t from) {
    if (token.size() > text.size())
        return u16string::npos;
    for (size_t i = from; i + token.size() <= text.size(); ++i) {
        size_t j = 0;
        while (j < token.size() && Upper(text[i + j]) == token[j])
            ++j;
        if (j == token.size())
            return i;
    }
    return u16string::npos;
}

bool IsSpace(char16_t c) {
    return c == u' ' || (c >= 9 && c <= 13);
}

// A signed decimal number at the start of the text (leading blanks skipped); false without one.
bool ReadNumber(const u16string& text, long long& value) {
    const std::string narrow(Vantrel::WideToUtf8(text.c_str()).GetText());
    size_t used = 0;
    try {
        value = std::stoll(narrow, &used);
    } catch (...) {
        return false;
    }
    return used > 0;
}

u16string Format(int64_t time, const u16string& format, size_t limit) {
    const struct tm fields = LocalTime(time);
    const std::string narrowFormat(Vantrel::WideToUtf8(format.c_str()).GetText());
    char buffer[256] = {};
    const size_t length = strftime(buffer, sizeof buffer, narrowFormat.c_str(), &fields);
    const Vantrel::String wide = Vantrel::Utf8ToWide(std::string_view(buffer, length));
    u16string value(wide.GetText(), wide.GetLength());
    if (value.size() > limit)
        value.resize(limit);
    return value;
}

u16string Quoted(const u16string& value, char16_t quote) {
    return quote ? quote + value + quote : value;
}

// Replaces each fixed-form token of one kind; days at dayAt (4 characters), seconds at secondsAt
// (5 characters) when secondsAt is not 0.
void ExpandFixed(u16string& text, const u16string& token, size_t length, size_t dayAt,
                 size_t secondsAt, const u16string& format, char16_t quote, size_t limit,
                 int64_t baseDay, const u16string& statement) {
    size_t from = 0;
    for (;;) {
        const size_t at = FindIgnoringCase(text, token, from);
        if (at == u16string::npos)
            return;
        long long days = 0;
        long long seconds = 0;
        if (at + length > text.size() || !ReadNumber(text.substr(at + dayAt, 4), days) ||
            (secondsAt && !ReadNumber(text.substr(at + secondsAt, 5), seconds)))
            ThrowInvalidDateToken(statement);
        const int64_t time =
            AddDaysAndSeconds(baseDay, static_cast<int>(days), static_cast<int>(seconds));
        text.replace(at, length, Quoted(Format(time, format, limit), quote));
        from = at + 1;
    }
}

void ExpandDateMacros(u16string& text, int weeksBack, char16_t quoteChar, int64_t base,
                      const u16string& statement) {
    size_t from = 0;
    for (;;) {
        const size_t p = FindIgnoringCase(text, u"#!DATE", from);
        if (p == u16string::npos)
            return;
        const size_t end = text.find(u'#', p + 1);
        if (end == u16string::npos)
            ThrowInvalidDateToken(statement);
        size_t at = p + 7;
        auto skipSpace = [&] {
            while (at < end && IsSpace(text[at]))
                ++at;
        };
        auto skipWord = [&] {
            while (at < end && !IsSpace(text[at]))
                ++at;
        };
        skipSpace();
        if (at + 3 > end)
            ThrowInvalidDateToken(statement);
        u16string mode = text.substr(at, 3);
        for (char16_t& c : mode)
            c = Upper(c);
        if (mode != u"REL" && mode != u"NOW")
            ThrowInvalidDateToken(statement);
        at += 4;
        skipSpace();
        if (at >= end)
            ThrowInvalidDateToken(statement);
        const char16_t quoteLetter = Upper(text[at]);
        if (quoteLetter != u'Y' && quoteLetter != u'N')
            ThrowInvalidDateToken(statement);
        ++at;
        skipSpace();
        long long days = 0;
        long long seconds = 0;
        if (!ReadNumber(text.substr(at, end - at), days))
            ThrowInvalidDateToken(statement);
        skipWord();
        skipSpace();
        if (!ReadNumber(text.substr(at, end - at), seconds))
            ThrowInvalidDateToken(statement);
        skipWord();
        skipSpace();
        if (end < at)
            ThrowInvalidDateToken(statement);
        const Vantrel::String trimmed = Vantrel::String(text.substr(at, end - at).c_str()).Trim();
        const u16string format(trimmed.GetText(), trimmed.GetLength());
        if (format.empty())
            ThrowInvalidDateToken(statement);

        int64_t t = mode == u"REL" ? BaseDay(base, weeksBack) : base;
        t = AddDaysAndSeconds(t, static_cast<int>(days), static_cast<int>(seconds));
        // Snapped to the nearest midnight by whole hours; minutes and seconds stay.
        struct tm fields = LocalTime(t);
        if (fields.tm_hour > 12)
            fields.tm_mday += 1;
        fields.tm_hour = 0;
        t = FromLocal(fields);

        u16string value;
        if (Vantrel::String(format.c_str()).CompareIgnoringCase(Vantrel::String(u"isam")) == 0)
            value = LocalTime(t).tm_hour < 12 ? u"1" : u"0";
        else
            value = quoteLetter == u'Y' ? Quoted(Format(t, format, 64), quoteChar)
                                        : Format(t, format, 64);
        text.replace(p, end - p + 1, value);
        from = p + 1;
    }
}

} // namespace

int64_t StartOfWeek(int64_t time) {
    struct tm fields = LocalTime(time);
    fields.tm_mday -= fields.tm_wday;
    fields.tm_hour = fields.tm_min = fields.tm_sec = 0;
    return FromLocal(fields);
}

int64_t BaseDay(int64_t time, int weeksBack) {
    struct tm fields = LocalTime(StartOfWeek(time));
    fields.tm_mday -= 7 * weeksBack;
    return FromLocal(fields);
}

int64_t AddDaysAndSeconds(int64_t time, int days, int seconds) {
    struct tm fields = LocalTime(time);
    fields.tm_mday += days;
    fields.tm_sec += seconds;
    return FromLocal(fields);
}

void ExpandRollingDates(Vantrel::String& statement, int weeksBack, const char16_t* dateFormat,
                        const char16_t* dateTimeFormat, char16_t quoteChar, int64_t base,
                        int64_t now) {
    const u16string original(statement.GetText(), statement.GetLength());
    u16string text = original;
    const int64_t baseDay = BaseDay(now, weeksBack);
    ExpandFixed(text, u"#!DTTM", 21, 8, 14, dateTimeFormat, quoteChar, 64, baseDay, original);
    ExpandFixed(text, u"#!DTG", 12, 6, 0, u"DMY:%d/%m/%Y", u'\'', 32, baseDay, original);
    ExpandFixed(text, u"#!DT", 12, 6, 0, dateFormat, quoteChar, 32, baseDay, original);
    ExpandDateMacros(text, weeksBack, quoteChar, base, original);
    statement = Vantrel::String(text.c_str());
}
