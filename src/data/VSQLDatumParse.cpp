// VSQLDatum's parsing: the directive readers, one attempt under one format, and the retries
// under the other forms of the type.
#include "data/VFormatProvider.h"
#include "data/VSQLDatum.h"
#include "data/VSQLParseFormatList.h"

#include "base/AsciiText.h"
#include "base/Exception.h"
#include "data/FormatDirective.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using ValueFormatDetail::Directive;
using ValueFormatDetail::IsDirectiveLetter;
using ValueFormatDetail::NextDirective;
using Vantrel::String;

namespace {

// --- Format lists ---

const char16_t* const monthFirst[] = {u"%b %d %Y", u"%b %d, %Y", u"%b %d %y",  u"%b %d, %y",
                                      u"%b %d",    u"%B %d, %Y", u"%B %d, %y", u"%m/%d/%y",
                                      u"%m/%d/%Y", u"%m-%d-%y",  u"%m-%d-%Y"};
// The year letter keeps neighbouring forms apart: %Y refuses a number below 1899 and %y one from
// 100 up. "5 Mar 24" therefore fails "%d %b %Y" and is read by "%d %b %y" as 2024, while
// "05/03/2024" fails "%d/%m/%y" and goes on to "%d/%m/%Y".
const char16_t* const dayFirst[] = {u"%d %b, %Y", u"%d %b %Y", u"%d %B %Y", u"%d %b, %y",
                                    u"%d %b %y",  u"%d %B %y", u"%d %b",    u"%d/%m/%y",
                                    u"%d/%m/%Y",  u"%d-%m-%y", u"%d-%m-%Y"};
const char16_t* const yearMonthDay[] = {u"%Y/%m/%d", u"%y/%m/%d", u"%Y-%m-%d", u"%y-%m-%d",
                                        u"%Y %b %d", u"%Y %B %d", u"%y %B %d", u"%y %b %d"};
const char16_t* const yearDayMonth[] = {u"%Y/%d/%m", u"%y/%d/%m", u"%Y-%d-%m", u"%y-%d-%m",
                                        u"%Y %d %b", u"%Y %d %B", u"%y %d %b", u"%y %d %B"};
// A text without an A or P mark cannot satisfy %p, so "10:30" fails the three 12-hour forms and is
// read by "%H:%M". A bare number gets as far as "%H" and is an hour.
const char16_t* const timeForms[] = {u"%I:%M:%S %p", u"%I:%M %p", u"%I %p",
                                     u"%H:%M:%S",    u"%H:%M",    u"%H"};

// A view of one of the arrays above, not a copy. VSQLParseFormatList keeps the same pointer, so
// the arrays must live as long as the program.
struct DateOrder {
    const char16_t* const* forms;
    int count;
};
template <size_t N>
constexpr DateOrder Order(const char16_t* const (&forms)[N]) {
    return DateOrder{forms, static_cast<int>(N)};
}
// No form stands in two of these lists, nor starts a form of another, so a format selects at most
// one order and the sequence here does not affect the result.
const DateOrder dateOrders[] = {Order(monthFirst), Order(dayFirst), Order(yearMonthDay),
                                Order(yearDayMonth)};

// Tried from first to last, so the position settles an ambiguous text. Numeric dates with the year
// last are read month first here: "03/04/2024" is 4 March. The day-first numeric forms are only in
// dayFirst, which the retries use when the expected format belongs to it.
const char16_t* const builtInDates[] = {
    u"%b %d %Y", u"%b %d, %Y", u"%b %d %y", u"%b %d, %y", u"%b %d",    u"%b %Y %d", u"%d %b, %Y",
    u"%d %b %Y", u"%d %B %Y",  u"%d %B %y", u"%d %b, %y", u"%d %b %y", u"%d %b",    u"%m/%d/%y",
    u"%m/%d/%Y", u"%m-%d-%y",  u"%m-%d-%Y", u"%Y/%m/%d",  u"%Y-%m-%d", u"%Y %b %d", u"%Y %B %d"};
const char16_t* const builtInElapsed[] = {u"%h:%M:%S", u"%m:%S", u"%s"};

constexpr int timeCount = static_cast<int>(std::size(timeForms));
constexpr int builtInDateCount = static_cast<int>(std::size(builtInDates));

// Every built-in date form joined with every time form, date-major.
const std::u16string* BuiltInDateTimes() {
    // Built on first use, which the language makes thread-safe for a local static, and never
    // freed, because GetDefaultParseFormat hands out pointers into these strings. There are 21 * 6
    // = 126 entries; entry 8 is date 8 / 6 = 1 with time 8 % 6 = 2, "%b %d, %Y %I %p".
    static const auto* table = [] {
        auto* forms = new std::u16string[builtInDateCount * timeCount];
        for (int i = 0; i < builtInDateCount * timeCount; ++i)
            forms[i] =
                std::u16string(builtInDates[i / timeCount]) + u" " + timeForms[i % timeCount];
        return forms;
    }();
    return table;
}

// Lets a format with flags be compared with the plain lists: "%#d/%#m/%Y" becomes "%d/%m/%Y". A #
// in the literal text is dropped as well, so the result is for comparing, not for parsing.
std::u16string WithoutAlternateFlags(const char16_t* format) {
    std::u16string result;
    for (const char16_t* f = format; *f; ++f)
        if (*f != u'#')
            result.push_back(*f);
    return result;
}

// --- Reading ---

[[noreturn]] void Fail() {
    // The text does not fit the format. FirstAttempt and TryFormat catch this exception and answer
    // false, which lets the next format be tried.
    throw VSQLParseException();
}

// The format asks a reader for a letter it does not know. That is an error in the format, not in
// the text, so it has another exception type than Fail.
[[noreturn]] void ThrowInvalidFormat(const char16_t* reader) {
    throw VSQLHardException(
        SQL_ERROR_BAD_DIRECTIVE,
        Vantrel::FormatString(u"VSQLDatum::%s: invalid format", reader).GetText());
}

// Tab, line feed, carriage return and space separate; a vertical tab or form feed does not.
constexpr bool IsSpace(char16_t c) {
    return Vantrel::Ascii::IsBlank(c);
}

void SkipSpace(const char16_t*& t) {
    while (IsSpace(*t))
        ++t;
}

using Vantrel::Ascii::IsDigit;

// Without strict this does nothing and the caller leaves unread text where it is. With strict,
// trailing blanks are still accepted.
void CheckStrictEnd(const char16_t*& t, int strict) {
    if (strict) {
        SkipSpace(t);
        if (*t != 0)
            Fail();
    }
}

// End means that no directive is left. Mismatch means that the text left the format while a
// directive was still to come; the input then stays where the match stopped.
enum class Step { Directive, End, Mismatch };

// Moves to the next directive of the format, matching its literal prefix against the input:
// white space in the input is skipped before each literal character; white space in the
// literal matches without consuming more; a full stop in the literal matches a comma too.
// Literal text after the last directive is not matched (End, input untouched).
Step NextStep(const char16_t*& f, const char16_t*& t, Directive& d) {
    const char16_t* start = t;
    auto match = [&t](char16_t c) {
        SkipSpace(t);
        // A blank in the format also matches no blank at all, so "5Mar" can fit "%d %b".
        if (IsSpace(c))
            return true;
        if (*t == c || (c == u'.' && *t == u',')) {
            ++t;
            return true;
        }
        return false;
    };
    bool stopped = false;
    if (NextDirective(f, d, match, &stopped))
        return Step::Directive;
    if (stopped) {
        // A mismatch counts only when a directive still follows.
        Directive next;
        // The look ahead accepts any literal character, so it finds out whether a directive
        // remains without touching the input.
        auto skip = [](char16_t) { return true; };
        if (NextDirective(f, next, skip))
            return Step::Mismatch;
    }
    // Blanks and literal characters matched on the way to the end are given back. The date and
    // time readers demand that nothing is left, so they refuse a text with anything after its last
    // field, even a trailing blank.
    t = start;
    return Step::End;
}

// The first directive, its literal prefix matched; a format without one fits nothing.
char16_t FirstDirective(const char16_t* format, const char16_t*& t) {
    // Only the first directive of the format counts for the types that use this: ids, INT, REAL,
    // the text types and BIT. The text must carry the literal prefix too, and t is left at the
    // value behind it.
    Directive d;
    if (NextStep(format, t, d) != Step::Directive)
        Fail();
    return d.letter;
}

// The date and time readers below answer false where the text does not fit the format instead
// of throwing: the retries try dozens of forms on one text, and an exception per miss was most
// of a form's parsing time. The throwing readers wrap them.

// A number as Uint64FromString reads it with "i" (leading blanks and a plus sign skipped, at
// least one digit, no wrapping past 64 bits).
bool ReadNumber(const char16_t*& t, uint64_t& value) {
    // Reads on a copy, so a failure leaves both t and value as they were.
    const char16_t* p = t;
    SkipSpace(p);
    if (*p == u'+')
        ++p;
    if (!IsDigit(*p))
        return false;
    uint64_t n = 0;
    for (; IsDigit(*p); ++p) {
        const auto digit = static_cast<uint64_t>(*p - u'0');
        // Tested before the multiplication, since the product would already have wrapped.
        // UINT64_MAX is 18446744073709551615: after 1844674407370955161 a last digit of 5 still
        // fits and 6 is refused.
        if (n > UINT64_MAX / 10 || (n == UINT64_MAX / 10 && digit > UINT64_MAX % 10))
            return false;
        n = n * 10 + digit;
    }
    t = p;
    value = n;
    return true;
}

// A number of a date or time field. No valid field exceeds 9999, and a larger value must not
// wrap around into a valid one when it is stored in 16 bits.
bool ReadField(const char16_t*& t, int& field) {
    uint64_t value = 0;
    if (!ReadNumber(t, value) || value > 9999)
        return false;
    field = static_cast<int>(value);
    return true;
}

// The flags make the first number for a field win when a format names it twice, and they tell a
// missing field from a value of 0. No calendar rule is checked while reading; month 13 gets
// through to the validity check of the datum.
struct DateFields {
    int year = 0, month = 0, day = 0;
    bool hasYear = false, hasMonth = false, hasDay = false;
};

// Only hasHour is required later. Minutes and seconds that the format does not name stay 0, so "3
// PM" under "%I %p" is 15:00:00.
struct TimeFields {
    int hour = 0, minute = 0, second = 0;
    bool hasHour = false, hasMinute = false, hasSecond = false;
    char16_t meridian = 0; // A or P
};

// NotMine means that the letter belongs to another reader and nothing was consumed. Misfit means
// that the text failed at this directive, and the whole attempt is given up.
enum class Read { NotMine, Done, Misfit };

Read ReadDateDirective(char16_t letter, const char16_t*& t, DateFields& date,
                       const VTextProvider& texts) {
    switch (letter) {
    case u'B':
    case u'b': {
        const char16_t* run = t;
        // t passes the whole run of letters before the lookup, so a word that is no month name is
        // consumed as well.
        while (*t != 0 && IsDirectiveLetter(*t))
            ++t;
        const size_t length = static_cast<size_t>(t - run);
        // No name fits an empty run: the names are not looked up for a run of digits.
        if (const int month = length ? texts.FindMonthAtStart(run, length) : -1; month >= 0) {
            // A month name replaces a month that was read as a number before it, whereas %m below
            // never replaces an earlier month.
            date.month = month + 1;
            date.hasMonth = true;
            return Read::Done;
        }
        // An unknown word is tolerated once the month is known, as decoration beside a numeric
        // month. As the sole source of the month it is a misfit.
        return date.hasMonth ? Read::Done : Read::Misfit;
    }
    case u'm': {
        int month = 0;
        if (!ReadField(t, month))
            return Read::Misfit;
        if (!date.hasMonth) {
            date.month = month;
            date.hasMonth = true;
        }
        return Read::Done;
    }
    case u'd': {
        int day = 0;
        if (!ReadField(t, day))
            return Read::Misfit;
        if (!date.hasDay) {
            date.day = day;
            date.hasDay = true;
        }
        return Read::Done;
    }
    case u'Y': {
        uint64_t year = 0;
        // The lower limit keeps two-digit years out of %Y: 24 is a misfit here instead of the year
        // 24, and a later form with %y can take it.
        if (!ReadNumber(t, year) || year < 1899 || year > 9999)
            return Read::Misfit;
        if (!date.hasYear) {
            date.year = static_cast<int>(year);
            date.hasYear = true;
        }
        return Read::Done;
    }
    case u'y': {
        uint64_t year = 0;
        if (!ReadNumber(t, year))
            return Read::Misfit;
        // With the year already known the number is consumed and ignored, whatever its size.
        // Otherwise only 0 to 99 fits, so 2024 is left to a form with %Y.
        if (!date.hasYear) {
            if (year >= 100)
                return Read::Misfit;
            // Two-digit years: 00-79 are 2000-2079, 80-99 are 1980-1999.
            date.year = static_cast<int>(year < 80 ? 2000 + year : 1900 + year);
            date.hasYear = true;
        }
        return Read::Done;
    }
    default:
        return Read::NotMine;
    }
}

Read ReadTimeDirective(char16_t letter, const char16_t*& t, TimeFields& time) {
    int* field;
    bool* has;
    switch (letter) {
    case u'H':
    case u'I':
        field = &time.hour;
        has = &time.hasHour;
        break;
    case u'M':
        field = &time.minute;
        has = &time.hasMinute;
        break;
    case u'S':
        field = &time.second;
        has = &time.hasSecond;
        break;
    case u'P':
    case u'p': {
        // The first letter decides and a following M is optional: "p", "pm" and "PM" are the same.
        // "a.m." leaves ".m." unread, which the literal text of the time forms does not cover. No
        // blank is skipped here; the blank before %p in the format does that.
        char16_t c = *t;
        if (c >= u'a' && c <= u'z')
            c -= u'a' - u'A';
        if (c != u'A' && c != u'P')
            return Read::Misfit;
        time.meridian = c;
        ++t;
        if (*t == u'M' || *t == u'm')
            ++t;
        return Read::Done;
    }
    default:
        return Read::NotMine;
    }
    int value = 0;
    if (!ReadField(t, value))
        return Read::Misfit;
    // A field named twice keeps its first value; the second number is read past.
    if (!*has) {
        *field = value;
        *has = true;
    }
    return Read::Done;
}

// With a mark, 12 counts as 0 before the afternoon is added: 12 AM is 0, 12 PM is 12 and 3 PM is
// 15. Without one the hour stays as read. The range is not checked: 15 PM gives 27 and is passed
// on.
int ResolveHour(const TimeFields& time) {
    int hour = time.hour;
    if (time.meridian != 0) {
        if (hour == 12)
            hour = 0;
        if (time.meridian == u'P')
            hour += 12;
    }
    return hour;
}

int CurrentYear() {
    return sql_date::Today().Year();
}

// Writes value only on success. Letters that are not date letters consume nothing and do not fail
// the attempt, since only Misfit is tested.
bool TryReadDate(const char16_t* t, const char16_t* format, const VTextProvider& texts,
                 sql_date& value) {
    DateFields date;
    Directive d;
    for (const char16_t* f = format;;) {
        Step step = NextStep(f, t, d);
        if (step == Step::Mismatch)
            return false;
        if (step == Step::End)
            break;
        if (ReadDateDirective(d.letter, t, date, texts) == Read::Misfit)
            return false;
    }
    // Month and day are required, the year is not: under "%b %d" it is the current year, so the
    // same text gives another date next year. Unread text refuses the format, which is how a form
    // that covers just the start of the text is passed over.
    if (*t != 0 || !date.hasMonth || !date.hasDay)
        return false;
    value = sql_date(date.hasYear ? date.year : CurrentYear(), date.month, date.day);
    return true;
}

// Works like TryReadDate, with the hour as the one required field. The hour is resolved after the
// walk because the mark usually comes behind it.
bool TryReadTime(const char16_t* t, const char16_t* format, sql_time& value) {
    TimeFields time;
    Directive d;
    for (const char16_t* f = format;;) {
        Step step = NextStep(f, t, d);
        if (step == Step::Mismatch)
            return false;
        if (step == Step::End)
            break;
        if (ReadTimeDirective(d.letter, t, time) == Read::Misfit)
            return false;
    }
    if (*t != 0 || !time.hasHour)
        return false;
    value = sql_time(ResolveHour(time), time.minute, time.second);
    return true;
}

// A zone offset as the z directive writes it (+05:30, -05:00); read and ignored, since the
// date-time is local time.
bool ReadZoneOffset(const char16_t*& t) {
    int ignored = 0;
    if (*t != u'+' && *t != u'-')
        return false;
    ++t;
    // The digit is tested first because ReadField itself would skip blanks and a plus sign, and so
    // let "+ 5:00" or "++5:00" pass.
    if (!IsDigit(*t) || !ReadField(t, ignored))
        return false;
    if (*t != u':')
        return false;
    ++t;
    return IsDigit(*t) && ReadField(t, ignored);
}

bool TryReadDateTime(const char16_t* t, const char16_t* format, const VTextProvider& texts,
                     sql_datetime& value) {
    DateFields date;
    TimeFields time;
    Directive d;
    for (const char16_t* f = format;;) {
        Step step = NextStep(f, t, d);
        if (step == Step::Mismatch)
            return false;
        if (step == Step::End)
            break;
        // The date letters are tried first and the rest goes to the time reader. The two sets do
        // not overlap, as case counts: m is the month and M the minute.
        Read read = ReadDateDirective(d.letter, t, date, texts);
        if (read == Read::NotMine)
            read = ReadTimeDirective(d.letter, t, time);
        if (read == Read::Misfit)
            return false;
        if (read == Read::Done)
            continue;
        // A fraction of a second must be a number but is thrown away. Letters other than f and z
        // that reach this point consume nothing.
        uint64_t ignored = 0;
        if (d.letter == u'f' && !ReadNumber(t, ignored))
            return false;
        if (d.letter == u'z' && !ReadZoneOffset(t))
            return false;
    }
    // The hour is required as well, so a date alone does not become a date-time at midnight under
    // any format.
    if (*t != 0 || !date.hasMonth || !date.hasDay || !time.hasHour)
        return false;
    value = sql_datetime(date.hasYear ? date.year : CurrentYear(), date.month, date.day,
                         ResolveHour(time), time.minute, time.second);
    return true;
}

// One attempt at a date, time or date-time under one format, as ParseOnce makes it but
// answering false where ParseOnce throws its parse failure.
bool TryDateOrTime(VSQLDatum& datum, const char16_t* text, const char16_t* format,
                   const VTextProvider& texts) {
    const int type = datum.GetType();
    // The same defaults as in ParseOnce. They are needed here because the date and time types do
    // not pass through ParseOnce in the attempts.
    if (format == nullptr)
        format = GetDefaultFormat(type);
    if (text == nullptr)
        text = u"";
    switch (type) {
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX: {
        sql_date value;
        if (!TryReadDate(text, format, texts, value))
            return false;
        datum.SetValue(value);
        break;
    }
    case TYPE_TIME: {
        sql_time value;
        if (!TryReadTime(text, format, value))
            return false;
        datum.SetValue(value);
        break;
    }
    case TYPE_DATETIME: {
        sql_datetime value;
        if (!TryReadDateTime(text, format, texts, value))
            return false;
        datum.SetValue(value);
        break;
    }
    default:
        Vantrel::ThrowNeverHere();
    }
    // The value is stored before it is judged, so false can come back with the datum already
    // changed. The next format that fits overwrites it.
    return datum.IsValid();
}

// Must name the same types as the switch in TryDateOrTime, which throws for others. ELAPSEDTIME is
// left out because its reader reports failure by exception and runs through ParseOnce.
bool IsDateOrTime(int type) {
    switch (type) {
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
    case TYPE_TIME:
    case TYPE_DATETIME:
        return true;
    default:
        return false;
    }
}

// The three throwing readers serve direct calls of ParseOnce; FirstAttempt and TryFormat go to
// TryDateOrTime instead.
sql_date ReadDate(const char16_t* t, const char16_t* format, const VTextProvider& texts) {
    sql_date value;
    if (!TryReadDate(t, format, texts, value))
        Fail();
    return value;
}

sql_time ReadTime(const char16_t* t, const char16_t* format) {
    sql_time value;
    if (!TryReadTime(t, format, value))
        Fail();
    return value;
}

sql_datetime ReadDateTime(const char16_t* t, const char16_t* format, const VTextProvider& texts) {
    sql_datetime value;
    if (!TryReadDateTime(t, format, texts, value))
        Fail();
    return value;
}

uint32_t ReadElapsedTime(const char16_t* t, const char16_t* format, int strict) {
    // Values by letter: d h H m M s S.
    static const char16_t letters[] = u"dhHmMsS";
    // Indexed by the position of the letter in letters, an order that the enum below repeats. The
    // three must change together.
    uint64_t values[7] = {};
    bool has[7] = {};
    bool any = false;
    Directive d;
    for (const char16_t* f = format;;) {
        if (NextStep(f, t, d) != Step::Directive)
            break; // a literal mismatch ends the walk quietly
        const char16_t* slot = std::char_traits<char16_t>::find(letters, 7, d.letter);
        // A letter outside the seven consumes nothing.
        if (slot == nullptr)
            continue;
        size_t i = static_cast<size_t>(slot - letters);
        // Throws when no digit stands here, so a field whose literal prefix matched must have a
        // number: "5:" fails under "%m:%S".
        uint64_t value = VSQLDatum::Uint64FromString(u'i', t, nullptr, 0, 0);
        // Keeping each field within 32 bits also keeps the products below far inside 64 bits.
        if (value > UINT32_MAX)
            Fail();
        if (!has[i]) {
            values[i] = value;
            has[i] = true;
        }
        any = true;
    }
    if (!any)
        Fail();
    CheckStrictEnd(t, strict);
    enum { D, h, H, m, M, s, S };
    uint64_t seconds;
    // A total wins over the parts. %s is the whole duration in seconds; %m is total minutes plus
    // %S; otherwise %h is total hours, or %H plus 24 for each %d. "1 02:03:04" under "%d %H:%M:%S"
    // is ((2 + 24) * 60 + 3) * 60 + 4 = 93784. Fields not read are 0, so "1:30" under "%h:%M:%S"
    // is 5400.
    if (has[s])
        seconds = values[s];
    else if (has[m])
        seconds = values[m] * 60 + values[S];
    else
        seconds =
            ((has[h] ? values[h] : values[H] + 24 * values[D]) * 60 + values[M]) * 60 + values[S];
    // 4294967295 seconds is the most that fits: 1193047 hours make 4294969200 and are refused.
    if (seconds > UINT32_MAX)
        Fail(); // would wrap around into a wrong duration
    return static_cast<uint32_t>(seconds);
}

// The decimal character of an amount, from a look at the text: a full stop anywhere in the
// number decides; otherwise a comma followed by exactly three digits is a thousands separator
// when the provider's decimal character is not the comma, and any other comma is the decimal
// character.
char16_t AmountDecimalCharacter(const char16_t* t, const VTextProvider& texts) {
    // t is the function's own copy, so the caller's place in the text does not move.
    SkipSpace(t);
    if (*t == u'+' || *t == u'-')
        ++t;
    bool fullStop = false, comma = false, counting = false;
    int digitsAfterComma = 0;
    for (;; ++t) {
        if (IsDigit(*t)) {
            if (counting)
                ++digitsAfterComma;
        } else if (*t == u',') {
            // Only the digits after the first comma are counted; a second comma stops the count.
            // "1,234,567" keeps 3 and is judged like "1,234".
            counting = !comma;
            comma = true;
        } else if (*t == u'.' && !fullStop) {
            fullStop = true;
            counting = false;
        } else {
            break;
        }
    }
    if (fullStop)
        return u'.';
    // "1,234" is 1234 for a provider whose decimal character is the full stop and 1.234 for one
    // with the comma. "1,23" has a decimal comma for both.
    if (comma)
        return digitsAfterComma == 3 ? texts.GetDecimalCharacter() : u',';
    return u'.';
}

double ReadAmount(const char16_t* t, const char16_t* format, const VTextProvider& texts,
                  int strict) {
    // Settled before the walk because the integer part needs it: commas between digits are skipped
    // only when the decimal character is the full stop. "1,234.50" then gives integer 1234,
    // fraction 50 and scale 100, which is 1234.5.
    const char16_t decimal = AmountDecimalCharacter(t, texts);
    bool negative = false, hasInteger = false, hasFraction = false;
    uint64_t integer = 0, fraction = 0, scale = 1;
    Directive d;
    for (const char16_t* f = format;;) {
        if (NextStep(f, t, d) != Step::Directive)
            break; // a literal mismatch ends the walk quietly
        switch (d.letter) {
        case u'i':
            // A second i reads a number and drops it; the first one stands.
            if (hasInteger) {
                VSQLDatum::Int64FromString(u'i', t, 0, 0);
                break;
            }
            SkipSpace(t);
            if (*t == u'+')
                ++t;
            // The sign is kept apart from the number, since the integer part of "-0.5" is 0 and
            // could not carry it.
            if (*t == u'-') {
                negative = true;
                ++t;
            }
            SkipSpace(t);
            // An amount may begin with its decimal character: ".5" leaves the integer part 0 and
            // counts it as read.
            if (*t != decimal) {
                if (!IsDigit(*t))
                    Fail();
                integer = VSQLDatum::Uint64FromString(u'i', t, nullptr, 0, decimal == u'.');
            }
            hasInteger = true;
            break;
        case u'd':
            if (hasFraction) {
                // Only one d can be read: the reader refuses the letter.
                VSQLDatum::Uint64FromString(u'd', t, nullptr, 0, 0);
            }
            // At the end of the text the fraction stays 0 / 1, so "12" is accepted by a format
            // with decimals. The scale preserves leading zeros: "05" is 5 / 100.
            if (*t != 0)
                fraction = VSQLDatum::Uint64FromString(u'i', t, &scale, 0, 0);
            hasFraction = true;
            break;
        case u'p': {
            // The separator is optional. Looking on a copy leaves the blanks unread when there is
            // none.
            const char16_t* p = t;
            SkipSpace(p);
            if (*p == u'.' || *p == u',')
                t = p + 1;
            break;
        }
        default:
            break;
        }
    }
    if (!hasInteger && !hasFraction)
        Fail();
    CheckStrictEnd(t, strict);
    double value =
        static_cast<double>(fraction) / static_cast<double>(scale) + static_cast<double>(integer);
    return negative ? -value : value;
}

// The types for which GetDefaultParseFormat has forms. For the others ParseRetries has nothing
// more to try and throws at once.
bool HasRetryLists(int type) {
    switch (type) {
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
    case TYPE_TIME:
    case TYPE_ELAPSEDTIME:
    case TYPE_DATETIME:
        return true;
    default:
        return false;
    }
}

// Reports the final failure with the text itself, after the formats have run out.
[[noreturn]] void ThrowCannotParse(const char16_t* text) {
    throw VSQLParseFailure(text);
}

// One attempt that may fail over to the next format: false for a parse failure or a
// soft exception 203; every other exception passes on.
bool TryFormat(VSQLDatum& datum, const char16_t* text, const char16_t* format,
               const VTextProvider& texts, int strict) {
    if (IsDateOrTime(datum.GetType()))
        return TryDateOrTime(datum, text, format, texts);
    try {
        datum.ParseOnce(text, format, texts, strict);
        return true;
    } catch (const VSQLParseException&) {
        return false;
    } catch (const VSQLSoftException& e) {
        if (e.GetCode() != SQL_ERROR_CSV_TOO_MANY)
            throw;
        return false;
    }
}

// The retries after the expected format (and, with a provider, the default one) failed.
void ParseRetries(VSQLDatum& datum, const char16_t* text, const char16_t* format,
                  const VTextProvider& texts, int strict) {
    // The forms in the order of the expected format come before the built-in ones, so the expected
    // order decides ambiguous texts. With "%d/%m/%Y" expected, "03-04-2024" fits "%d-%m-%Y" and is
    // 3 April; the built-in forms alone would make it 4 March. A date-time can take 66 + 126
    // attempts before it is refused.
    const int type = datum.GetType();
    if (HasRetryLists(type)) {
        VSQLParseFormatList list = VSQLParseFormatList::ForFormat(type, format);
        for (int i = 0, n = list.GetCount(); i < n; ++i)
            if (TryFormat(datum, text, list.GetFormat(i).GetText(), texts, strict))
                return;
        for (int i = 0;; ++i) {
            const char16_t* form = VSQLDatum::GetDefaultParseFormat(type, i);
            // An empty form marks the end of the built-in forms.
            if (*form == 0)
                break;
            if (TryFormat(datum, text, form, texts, strict))
                return;
        }
    }
    ThrowCannotParse(text);
}

// The first attempts: only a parse failure moves on to the retries.
bool FirstAttempt(VSQLDatum& datum, const char16_t* text, const char16_t* format,
                  const VTextProvider& texts, int strict) {
    if (IsDateOrTime(datum.GetType()))
        return TryDateOrTime(datum, text, format, texts);
    try {
        datum.ParseOnce(text, format, texts, strict);
        return true;
    } catch (const VSQLParseException&) {
        return false;
    }
}

} // namespace

// --- VSQLParseFormatList ---

VSQLParseFormatList VSQLParseFormatList::ForFormat(int type, const char16_t* format) {
    // Stays empty, with a count of 0, for a null format, for types without a date and for a format
    // that no order contains. ParseRetries then goes straight to the built-in forms.
    VSQLParseFormatList list;
    list.m_type = type;
    if (format == nullptr)
        return list;
    const bool dateTime = type == TYPE_DATETIME;
    if (!dateTime && type != TYPE_DATE && type != TYPE_DATE_MIN && type != TYPE_DATE_MAX)
        return list;
    const std::u16string plain = WithoutAlternateFlags(format);
    for (const DateOrder& order : dateOrders) {
        for (int i = 0; i < order.count; ++i) {
            const std::u16string_view form(order.forms[i]);
            // A date format must equal a form. A date-time format only has to start with one, as
            // its time part follows: "%d/%m/%Y %H:%M" selects the day-first order. The whole order
            // is taken, not just the form that matched.
            if (dateTime ? plain.starts_with(form) : plain == form) {
                list.m_dates = order.forms;
                list.m_dateCount = order.count;
                if (dateTime) {
                    list.m_times = timeForms;
                    list.m_timeCount = timeCount;
                }
                return list;
            }
        }
    }
    return list;
}

// m_times is set for date-times only. Day-first dates give 11 forms, day-first date-times 11 * 6 =
// 66.
int VSQLParseFormatList::GetCount() const {
    if (m_dates == nullptr)
        return 0;
    return m_times == nullptr ? m_dateCount : m_dateCount * m_timeCount;
}

String VSQLParseFormatList::GetFormat(int index) const {
    if (m_dates == nullptr || index < 0 || index >= GetCount())
        return String();
    // Date-times are joined on demand with the date as the slower index. In the day-first list
    // index 13 is date 13 / 6 = 2 and time 13 % 6 = 1, "%d %B %Y %I:%M %p".
    if (m_times == nullptr)
        return String(m_dates[index]);
    String form(m_dates[index / m_timeCount]);
    form.AppendChar(u' ');
    form.AppendText(m_times[index % m_timeCount]);
    return form;
}

// --- VSQLDatum ---

const char16_t* VSQLDatum::GetDefaultParseFormat(int typeCode, int index) {
    // Any index outside the list gives the empty form instead of an error, so a caller can count
    // up until it meets one. The pointers stay valid for the life of the program.
    if (index < 0)
        return u"";
    switch (typeCode) {
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
        return index < builtInDateCount ? builtInDates[index] : u"";
    case TYPE_TIME:
        return index < timeCount ? timeForms[index] : u"";
    case TYPE_ELAPSEDTIME:
        return index < static_cast<int>(std::size(builtInElapsed)) ? builtInElapsed[index] : u"";
    case TYPE_DATETIME:
        return index < builtInDateCount * timeCount ? BuiltInDateTimes()[index].c_str() : u"";
    default:
        return u"";
    }
}

uint64_t VSQLDatum::Uint64FromString(char16_t letter, const char16_t*& text, uint64_t* scale,
                                     int strict, int skipCommas) {
    unsigned int radix;
    if (letter == u'i')
        radix = 10;
    else if (letter == u'x')
        radix = 16;
    else
        ThrowInvalidFormat(u"Uint64FromString");
    // Works on a copy; text moves only once the number and the strict check have succeeded.
    const char16_t* t = text;
    SkipSpace(t);
    if (*t == u'+')
        ++t;
    auto digitValue = [radix](char16_t c) -> int {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (radix == 16) {
            if (c >= u'a' && c <= u'f')
                return c - u'a' + 10;
            if (c >= u'A' && c <= u'F')
                return c - u'A' + 10;
        }
        return -1;
    };
    // At least one digit is required, and a minus sign is not one. Signed callers take the sign
    // off first.
    if (digitValue(*t) < 0)
        Fail();
    if (scale)
        *scale = 1;
    uint64_t value = 0;
    for (int digit; (digit = digitValue(*t)) >= 0;) {
        ++t;
        // With a scale the digits are decimals and excess ones are dropped, whereas a whole number
        // that does not fit fails.
        if (scale) {
            // Decimals beyond the nineteenth cannot change a double; they are read and dropped
            // so that the scale never wraps around.
            if (*scale <= UINT64_MAX / 10) {
                *scale *= 10;
                value = value * 10 + static_cast<uint64_t>(digit);
            }
        } else if (radix == 10) {
            if (value > UINT64_MAX / 10 ||
                (value == UINT64_MAX / 10 && static_cast<uint64_t>(digit) > UINT64_MAX % 10))
                Fail();
            value = value * 10 + static_cast<uint64_t>(digit);
        } else {
            // Below 2^60 a further hexadecimal digit still fits in 64 bits.
            if (value >= (uint64_t{1} << 60))
                Fail();
            value = value * 16 + static_cast<uint64_t>(digit);
        }
        // One comma after any digit is skipped, without checking groups of three: "1,2,3" is 123.
        if (skipCommas && *t == u',')
            ++t;
    }
    CheckStrictEnd(t, strict);
    text = t;
    return value;
}

int64_t VSQLDatum::Int64FromString(char16_t letter, const char16_t*& text, int strict,
                                   int skipCommas) {
    if (letter != u'i')
        ThrowInvalidFormat(u"Int64FromString");
    const char16_t* t = text;
    SkipSpace(t);
    if (*t == u'+')
        ++t;
    bool negative = false;
    if (*t == u'-') {
        negative = true;
        ++t;
    }
    // The unsigned reader skips blanks again, so "- 5" is read as -5. Its overflow and strict
    // failures pass through, with text not moved.
    uint64_t magnitude = Uint64FromString(u'i', t, nullptr, strict, skipCommas);
    text = t;
    // Two's complement of the magnitude; wraps for magnitudes beyond the signed range.
    return static_cast<int64_t>(negative ? ~magnitude + 1 : magnitude);
}

double VSQLDatum::DoubleFromString(char16_t letter, const char16_t*& text, int strict) {
    if (letter != u'f')
        ThrowInvalidFormat(u"DoubleFromString");
    const char16_t* t = text;
    SkipSpace(t);
    if (*t == u'+')
        ++t;
    double sign = 1.0;
    if (*t == u'-') {
        sign = -1.0;
        ++t;
    }
    if (*t == 0)
        Fail();
    // The digits are read by the standard library, which rounds to the nearest double: adding
    // digit by digit drifts (0.035 came out below it and showed as 0.03).
    std::string digits;
    while (IsDigit(*t))
        digits += static_cast<char>(*t++);
    // A comma is a decimal point, never a thousands separator: "1,234" is 1.234. It is stored as a
    // full stop because from_chars knows no other and ignores the locale.
    if (*t == u'.' || *t == u',') {
        ++t;
        digits += '.';
        while (IsDigit(*t))
            digits += static_cast<char>(*t++);
    }
    CheckStrictEnd(t, strict);
    double value = 0.0;
    // from_chars needs at least one digit, so it is not called for a lone point.
    if (digits.find_first_not_of('.') != std::string::npos) {
        const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                          std::chars_format::fixed);
        // Over 308 digits are beyond any double, which no product takes as a value; a fraction
        // too small for one is 0.
        const size_t point = digits.find('.');
        if (read.ec == std::errc::result_out_of_range) {
            // The same error code covers too large and too small; a digit other than 0 before the
            // point tells that it was too large. Without a point the whole string is examined.
            if (digits.substr(0, point).find_first_not_of('0') != std::string::npos)
                Fail();
            value = 0.0;
        }
    }
    if (!std::isfinite(value))
        Fail();
    text = t;
    return value * sign;
}

int VSQLDatum::YESNOFromString(char16_t letter, const char16_t*& text) {
    if (letter != u'i' && letter != u't' && letter != u'y')
        ThrowInvalidFormat(u"YESNOFromString");
    // Words are judged by their first letter, in either case, and text does not move past them.
    // Anything else must be a number, of which every value but 0 gives 1. Blanks are not skipped
    // before a word, so " yes" fails as a number.
    switch (Vantrel::Ascii::ToLower(*text)) {
    case u'f':
    case u'n':
        return 0;
    case u'o':
    case u't':
    case u'v':
    case u'y':
        return 1;
    default:
        return Int64FromString(u'i', text, 0, 0) != 0 ? 1 : 0;
    }
}

String VSQLDatum::StringFromString(char16_t letter, const char16_t*& text) {
    if (letter != u's')
        ThrowInvalidFormat(u"StringFromString");
    // Takes the rest of the text whole, blanks included, so there is nothing left for a strict
    // check.
    String value(text);
    text += value.GetLength();
    return value;
}

// One attempt under one format, without retries: a text that does not fit throws through Fail.
// FirstAttempt and TryFormat use it for the types that are not a date or time.
void VSQLDatum::ParseOnce(const char16_t* text, const char16_t* format,
                          const VTextProvider& provider, int strict) {
    const int type = GetType();
    if (type < TYPE_SEQUENCE || type > TYPE_LAST)
        Vantrel::ThrowNeverHere();
    if (format == nullptr)
        format = GetDefaultFormat(type);
    if (text == nullptr)
        text = u"";
    const char16_t* t = text;
    switch (type) {
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM: {
        char16_t letter = FirstDirective(format, t);
        // A number beyond 32 bits names no row: it does not wrap round to one that exists.
        const uint64_t value = Uint64FromString(letter, t, nullptr, strict, 0);
        if (value > UINT32_MAX)
            Fail();
        SetValue(static_cast<uint32_t>(value));
        break;
    }
    case TYPE_INT: {
        char16_t letter = FirstDirective(format, t);
        const int64_t value = Int64FromString(letter, t, strict, 0);
        // The reader works in 64 bits, so 2147483648 is refused here instead of wrapping to a
        // negative INT. A negative value is then stored by its bits: -1 as 0xFFFFFFFF.
        if (value < INT32_MIN || value > INT32_MAX)
            Fail();
        SetValue(static_cast<uint32_t>(value));
        break;
    }
    case TYPE_REAL: {
        char16_t letter = FirstDirective(format, t);
        SetReal(DoubleFromString(letter, t, strict));
        break;
    }
    case TYPE_NUMERIC:
    case TYPE_MONEY:
        SetValue(sql_numeric(ReadAmount(t, format, provider, strict)));
        break;
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT: {
        char16_t letter = FirstDirective(format, t);
        String value = StringFromString(letter, t);
        SetValue(value);
        break;
    }
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
        // strict is not passed to the date and time readers, which refuse unread text in any case.
        SetValue(ReadDate(t, format, provider));
        break;
    case TYPE_TIME:
        SetValue(ReadTime(t, format));
        break;
    case TYPE_ELAPSEDTIME:
        SetValue(ReadElapsedTime(t, format, strict));
        break;
    case TYPE_DATETIME:
        SetValue(ReadDateTime(t, format, provider));
        break;
    case TYPE_BIT: {
        char16_t letter = FirstDirective(format, t);
        SetBit(static_cast<uint8_t>(YESNOFromString(letter, t)));
        break;
    }
    default:
        Vantrel::ThrowNeverHere();
    }
    // The value is already stored at this point, so a failure here leaves the datum changed.
    if (!IsValid())
        Fail();
}

void VSQLDatum::FromText(const char16_t* text, const char16_t* format, int strict) {
    FromTextWithFormatAndProvider(text, format, DefaultTextProvider(), strict);
}

void VSQLDatum::FromTextWithFormatAndProvider(const char16_t* text, const char16_t* format,
                                              const VTextProvider& provider, int strict) {
    // A null format means the type's default in the first attempt. In the retries it selects no
    // date order, so just the built-in forms follow.
    if (FirstAttempt(*this, text, format, provider, strict))
        return;
    ParseRetries(*this, text, format, provider, strict);
}

void VSQLDatum::FromTextWithProvider(const char16_t* text, const VFormatProvider& provider,
                                     int strict) {
    const int type = GetType();
    if (type < TYPE_SEQUENCE || type > TYPE_LAST)
        Vantrel::ThrowNeverHere();
    // A copy: another thread may replace the provider's format during the retries.
    const String format = provider.CopyFormat(type);
    // The provider's format comes first, then the type's default, which the null stands for. The
    // retries take their date order from the provider's format, not from the default.
    if (FirstAttempt(*this, text, format.GetText(), provider, strict) ||
        FirstAttempt(*this, text, nullptr, provider, strict))
        return;
    ParseRetries(*this, text, format.GetText(), provider, strict);
}

VSQLDatum& VSQLDatum::SetFromText(const char16_t* text) {
    FromText(text, nullptr, 0);
    return *this;
}
