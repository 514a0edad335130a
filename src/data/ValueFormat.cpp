/*
 * Turns typed values into text under a format, appending to a string whose earlier content stays.
 * Most functions hand Walk a handler: NextDirective moves through the format, passes literal
 * characters straight to the output and fills a Directive, which the handler then writes by its
 * letter. FormatNumericValue runs that loop itself, because a whole number may depend on a
 * directive further on. A letter that a function does not handle writes nothing. Names, yes/no
 * words and the decimal character come from the VTextProvider, and the process-wide time zone is
 * read under a lock.
 */
#include "data/ValueFormat.h"

#include "base/LocalTime.h"
#include "data/FormatDirective.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

using ValueFormatDetail::Directive;
using ValueFormatDetail::NextDirective;
using Vantrel::String;

namespace {

// Walks the format, copying literal text to out and handing each directive to handle.
template <typename Handle>
void Walk(String& out, const char16_t* format, Handle&& handle) {
    const char16_t* f = format;
    Directive d;
    auto literal = [&out](char16_t c) {
        out.AppendChar(c);
        return true;
    };
    while (NextDirective(f, d, literal))
        handle(d);
}

void AppendFill(String& out, char16_t fill, int count) {
    for (int i = 0; i < count; ++i)
        out.AppendChar(fill);
}

// Decimal or hexadecimal digits of value into buffer (no terminator); returns the count.
int Digits(uint64_t value, unsigned int radix, char16_t* buffer) {
    // 24 places are enough: the largest 64-bit value has 20 decimal digits, and fewer in
    // hexadecimal. Callers size their own buffers the same.
    char16_t reversed[24];
    int n = 0;
    // The test comes after the first digit so that zero still gives one digit, "0".
    do {
        unsigned int digit = static_cast<unsigned int>(value % radix);
        reversed[n++] = static_cast<char16_t>(digit < 10 ? u'0' + digit : u'a' + digit - 10);
        value /= radix;
    } while (value != 0);
    for (int i = 0; i < n; ++i)
        buffer[i] = reversed[n - 1 - i];
    return n;
}

// Digits padded on the left to the width: spaces with #, zeros otherwise.
void AppendPaddedUnsigned(String& out, uint64_t value, const Directive& d, unsigned int radix) {
    char16_t digits[24];
    int n = Digits(value, radix, digits);
    // The width is a minimum and digits are never cut: 42 at width 5 gives 00042, or three spaces
    // and 42 with #, while 123456 is written whole.
    if (d.width > n)
        AppendFill(out, d.alternate ? u' ' : u'0', d.width - n);
    out.Append(digits, static_cast<unsigned int>(n));
}

// A signed number's text: the sign takes one position of the width whether written or not;
// # pads with spaces before the sign, otherwise zeros go between the sign and the digits.
void AppendSignedText(String& out, bool negative, const char16_t* digits, int count,
                      const Directive& d) {
    // With 42 at width 6 the fill is 3, so -42 gives -00042. A positive 42 without the plus flag
    // gives 00042, one character short of the width, because the sign's place is counted but not
    // filled.
    int fill = count + 1 < d.width ? d.width - count - 1 : 0;
    if (d.alternate)
        AppendFill(out, u' ', fill);
    if (negative)
        out.AppendChar(u'-');
    else if (d.plus)
        out.AppendChar(u'+');
    if (!d.alternate)
        AppendFill(out, u'0', fill);
    out.Append(digits, static_cast<unsigned int>(count));
}

// Two digits (more for a larger value).
void AppendTwoDigits(String& out, unsigned int value) {
    if (value < 10)
        out.AppendChar(u'0');
    char16_t digits[24];
    out.Append(digits, static_cast<unsigned int>(Digits(value, 10, digits)));
}

void AppendDecimal(String& out, uint64_t value) {
    char16_t digits[24];
    out.Append(digits, static_cast<unsigned int>(Digits(value, 10, digits)));
}

// Text padded on the right with spaces to the width.
void AppendPaddedRight(String& out, std::u16string_view text, int width) {
    // Text longer than the width is written uncut; a caller that wants it cut does so first, as
    // the weekday names do.
    out.AppendView(text);
    if (static_cast<size_t>(width) > text.size())
        AppendFill(out, u' ', width - static_cast<int>(text.size()));
}

// Also serves FormatDateTimeValue, which comes here only after the time letters, f and z are ruled
// out.
void FormatDatePart(String& out, const sql_date& date, const Directive& d,
                    const VTextProvider& texts) {
    switch (d.letter) {
    case u'A':
    case u'a': {
        int weekday = date.DayOfWeek();
        String name = d.letter == u'A' ? texts.GetWeekDayName(weekday)
                                       : texts.GetWeekDayAbbreviation(weekday);
        // A width makes the name exactly that long: Monday at width 3 gives Mon, at width 8 it
        // gets two spaces. Without a width the name is written in full.
        if (d.hasWidth)
            AppendPaddedRight(out, name.GetView().substr(0, d.width), d.width);
        else
            out.AppendString(name);
        break;
    }
    case u'B':
        // The provider counts months from 0, the date from 1.
        out.AppendString(texts.GetMonthName(date.Month() - 1));
        break;
    case u'b':
        out.AppendString(texts.GetMonthAbbreviation(date.Month() - 1));
        break;
    case u'd':
    case u'm': {
        unsigned int value = d.letter == u'd' ? date.Day() : date.Month();
        if (d.alternate)
            AppendDecimal(out, value);
        else
            AppendTwoDigits(out, value);
        break;
    }
    case u'Y': {
        int year = date.Year();
        // The minus takes one of the four places, so year 44 gives 0044 and year -44 gives -044. A
        // year with more digits makes the fill count negative, which AppendFill treats as nothing
        // to add.
        if (year < 0)
            out.AppendChar(u'-');
        unsigned int magnitude = static_cast<unsigned int>(year < 0 ? -year : year);
        char16_t digits[24];
        int n = Digits(magnitude, 10, digits);
        AppendFill(out, u'0', (year < 0 ? 3 : 4) - n);
        out.Append(digits, static_cast<unsigned int>(n));
        break;
    }
    case u'y':
        // The remainder of a negative year is negative in C++, so 100 is added and the remainder
        // taken again: -44 becomes 56, and 2005 stays 5.
        AppendTwoDigits(out, static_cast<unsigned int>((date.Year() % 100 + 100) % 100));
        break;
    case u'w':
        AppendDecimal(out, static_cast<unsigned int>(date.DayOfWeek()));
        break;
    default:
        break;
    }
}

// Returns false for a letter that is not a time directive.
bool FormatTimePart(String& out, unsigned int hour, unsigned int minute, unsigned int second,
                    char16_t letter) {
    switch (letter) {
    case u'H':
        AppendTwoDigits(out, hour);
        return true;
    case u'I':
        // Hours 0 and 12 both read 12 on a twelve-hour clock; 13 gives 01.
        AppendTwoDigits(out, hour % 12 == 0 ? 12 : hour % 12);
        return true;
    case u'M':
        AppendTwoDigits(out, minute);
        return true;
    case u'S':
        AppendTwoDigits(out, second);
        return true;
    // p is upper case, as the default formats show their times (01:05:09PM); P lower case.
    case u'p':
        out.AppendText(hour < 12 ? u"AM" : u"PM");
        return true;
    case u'P':
        out.AppendText(hour < 12 ? u"am" : u"pm");
        return true;
    default:
        return false;
    }
}

// The local zone's standard offset from UTC, daylight saving not applied.
void AppendZoneOffset(String& out) {
    long west;
    {
        // tzset reads the time zone settings again on every call: one thread at a time.
        VScopedLock lock(GetTimeMutex());
        tzset();
        // Copied while the lock is held, since another thread's tzset may rewrite the variable.
        west = timezone; // seconds west of UTC
    }
    long east = -west;
    long magnitude = east < 0 ? -east : east;
    out.AppendChar(east < 0 ? u'-' : u'+');
    // The sign is already written, so both parts come from the magnitude: 19800 seconds east gives
    // +05:30, 18000 seconds west gives -05:00.
    AppendTwoDigits(out, static_cast<unsigned int>(magnitude / 3600));
    out.AppendChar(u':');
    AppendTwoDigits(out, static_cast<unsigned int>(magnitude / 60 % 60));
}

} // namespace

void FormatUnsignedValue(String& out, uint32_t value, const char16_t* format) {
    Walk(out, format, [&](const Directive& d) {
        if (d.letter == u'i')
            AppendPaddedUnsigned(out, value, d, 10);
        else if (d.letter == u'x')
            AppendPaddedUnsigned(out, value, d, 16);
    });
}

void FormatIntValue(String& out, int32_t value, const char16_t* format) {
    Walk(out, format, [&](const Directive& d) {
        if (d.letter != u'i')
            return;
        // Widened before negating, because -2147483648 has no positive counterpart in 32 bits.
        int64_t wide = value;
        char16_t digits[24];
        int n = Digits(static_cast<uint64_t>(wide < 0 ? -wide : wide), 10, digits);
        AppendSignedText(out, value < 0, digits, n, d);
    });
}

void FormatRealValue(String& out, double value, const char16_t* format,
                     const VTextProvider& texts) {
    Walk(out, format, [&](const Directive& d) {
        if (d.letter != u'f')
            return;
        // Negative zero has its sign bit set but is written without a minus.
        bool negative = std::signbit(value) && value != 0.0;
        double magnitude = std::fabs(value);
        // Infinity and NaN have no digits to place, so their word goes through the sign and width
        // handling in place of digits. The return ends only this directive; the walk goes on with
        // the rest of the format.
        if (!std::isfinite(value)) {
            const char16_t* text = std::isnan(value) ? u"nan" : u"inf";
            AppendSignedText(out, negative, text, 3, d);
            return;
        }
        // The fixed-point conversion: the digits rounded to the precision, and where the
        // decimal point falls among them (leading zeros dropped, none left for zero).
        char fixed[340 + ValueFormatDetail::maxWidth];
        int length = std::snprintf(fixed, sizeof fixed, "%.*f", d.precision, magnitude);
        if (length < 0 || static_cast<size_t>(length) >= sizeof fixed)
            return; // cannot happen: a finite double has at most 309 integer digits
        std::string_view whole(fixed, static_cast<size_t>(length));
        std::string_view fraction;
        // At precision 0 the conversion has no point, so the fraction stays empty.
        if (size_t dot = whole.find('.'); dot != std::string_view::npos) {
            fraction = whole.substr(dot + 1);
            whole = whole.substr(0, dot);
        }
        std::u16string digits;
        int point; // digits before the decimal point; <= 0 means leading zeros after it
        // For 0.00125 at precision 5 the fraction 00125 loses two zeros, leaving the digits 125
        // and point -2. A value that rounds to zero loses all its digits and is handled by the
        // empty case below.
        if (whole == "0") {
            size_t zeros = fraction.find_first_not_of('0');
            if (zeros == std::string_view::npos)
                zeros = fraction.size();
            fraction = fraction.substr(zeros);
            point = -static_cast<int>(zeros);
            whole = std::string_view();
        } else {
            point = static_cast<int>(whole.size());
        }
        for (char c : whole)
            digits.push_back(static_cast<char16_t>(c));
        for (char c : fraction)
            digits.push_back(static_cast<char16_t>(c));
        std::u16string text;
        char16_t decimal = texts.GetDecimalCharacter();
        if (digits.empty()) {
            text.push_back(u'0');
            text.push_back(decimal);
            text.append(static_cast<size_t>(d.precision), u'0');
        } else if (point > 0) {
            // 12.5 at precision 2 has the digits 1250 and point 2, giving 12.50. The decimal
            // character is written even when no digits follow it.
            text = digits.substr(0, static_cast<size_t>(point));
            text.push_back(decimal);
            text.append(digits, static_cast<size_t>(point));
        } else {
            // Puts back the dropped zeros and the one before the point: with point -2, three zeros
            // and 125 make 000125, and the decimal character at position 1 gives 0.00125.
            text.append(static_cast<size_t>(1 - point), u'0');
            text.append(digits);
            text.insert(1, 1, decimal);
        }
        AppendSignedText(out, negative, text.data(), static_cast<int>(text.size()), d);
    });
}

void FormatNumericValue(String& out, const sql_numeric& value, const char16_t* format,
                        const VTextProvider& texts) {
    int sign;
    double whole;
    uint64_t fraction;
    value.Split(sign, whole, fraction); // refuses a value with no digits before writing any
    // The sign goes ahead of everything the format produces, literal text included, and takes no
    // part in the width of i.
    if (sign < 0)
        out.AppendChar(u'-');
    // Rounding the decimals can overflow into the whole part, so i and d must agree on the carry:
    // 9.996 with a d of width 2 has decimals 00 and carry 1, and i writes 10.
    int carry = 0;
    int aheadCarry = -1; // the carry of the first d, once looked up
    bool decimalsSeen = false;
    const char16_t* f = format;
    Directive d;
    auto literal = [&out](char16_t c) {
        out.AppendChar(c);
        return true;
    };
    while (NextDirective(f, d, literal)) {
        switch (d.letter) {
        case u'i': {
            if (!decimalsSeen) {
                // No d before this i: round at the width of the next d, if any. Every i before
                // the first d finds that same d, so the look ahead is made once.
                if (aheadCarry < 0) {
                    // Searches on a copy of the cursor and drops the literals, so the main loop
                    // still meets and writes them itself.
                    const char16_t* ahead = f;
                    Directive next;
                    int width = 0;
                    auto skip = [](char16_t) { return true; };
                    while (NextDirective(ahead, next, skip)) {
                        if (next.letter == u'd') {
                            width = next.width < 8 ? next.width : 8;
                            break;
                        }
                    }
                    // Only the carry matters here; the d writes the digits when the loop reaches
                    // it. With no d ahead the width is 0 and the value rounds to a whole number.
                    value.FractionDigits(width, aheadCarry);
                }
                carry = aheadCarry;
            }
            const std::string digits = WholeNumberDigits(whole + carry);
            const int n = static_cast<int>(digits.size());
            if (d.width > n)
                AppendFill(out, d.alternate ? u' ' : u'0', d.width - n);
            for (char c : digits)
                out.AppendChar(static_cast<char16_t>(c));
            break;
        }
        case u'd': {
            // The value holds eight decimals; any further ones are zeros.
            const int width = d.width < 8 ? d.width : 8;
            // Called before the width 0 case leaves, so that an i after this d uses its carry.
            uint64_t decimals = value.FractionDigits(width, carry);
            decimalsSeen = true;
            if (width == 0) {
                out.AppendChar(u'0');
                break;
            }
            char16_t digits[24];
            int n = Digits(decimals, 10, digits);
            // Zeros lost in the conversion to a number come back: decimals of 5 at width 2 are
            // written 05.
            AppendFill(out, u'0', width - n);
            out.Append(digits, static_cast<unsigned int>(n));
            // At width 10, eight digits are followed by two zeros.
            AppendFill(out, u'0', d.width - width);
            break;
        }
        case u'p':
            out.AppendChar(texts.GetDecimalCharacter());
            break;
        default:
            break;
        }
    }
}

void FormatTextValue(String& out, std::u16string_view value, const char16_t* format) {
    Walk(out, format, [&](const Directive& d) {
        if (d.letter == u's')
            AppendPaddedRight(out, value, d.width);
    });
}

void FormatDateValue(String& out, const sql_date& value, const char16_t* format,
                     const VTextProvider& texts) {
    Walk(out, format, [&](const Directive& d) { FormatDatePart(out, value, d, texts); });
}

void FormatTimeValue(String& out, const sql_time& value, const char16_t* format) {
    Walk(out, format, [&](const Directive& d) {
        FormatTimePart(out, value.hour, value.minute, value.second, d.letter);
    });
}

void FormatDateTimeValue(String& out, const sql_datetime& value, const char16_t* format,
                         const VTextProvider& texts) {
    Walk(out, format, [&](const Directive& d) {
        // Time letters are tried first; upper-case M is therefore the minute, and lower-case m
        // falls through to the month.
        if (FormatTimePart(out, value.hour, value.minute, value.second, d.letter))
            return;
        // The fraction is seven zeros whatever the value.
        if (d.letter == u'f')
            out.AppendText(u"0000000");
        else if (d.letter == u'z')
            AppendZoneOffset(out);
        else
            FormatDatePart(out, value.Date(), d, texts);
    });
}

void FormatElapsedTimeValue(String& out, uint32_t seconds, const char16_t* format) {
    // Lower-case letters give the whole duration in one unit, upper-case ones the remainder within
    // the next larger unit. For 93784 seconds, d is 1, h 26, m 1563 and s 93784, while H, M and S
    // give 02, 03 and 04.
    Walk(out, format, [&](const Directive& d) {
        switch (d.letter) {
        case u'd':
            AppendPaddedUnsigned(out, seconds / 86400, d, 10);
            break;
        case u'h':
            AppendPaddedUnsigned(out, seconds / 3600, d, 10);
            break;
        case u'm':
            AppendPaddedUnsigned(out, seconds / 60, d, 10);
            break;
        case u's':
            AppendPaddedUnsigned(out, seconds, d, 10);
            break;
        case u'H': // the hours within the day, beside d for whole days
            AppendTwoDigits(out, seconds / 3600 % 24);
            break;
        case u'M':
            AppendTwoDigits(out, seconds / 60 % 60);
            break;
        case u'S':
            AppendTwoDigits(out, seconds % 60);
            break;
        default:
            break;
        }
    });
}

void FormatBitValue(String& out, bool value, const char16_t* format, const VTextProvider& texts) {
    Walk(out, format, [&](const Directive& d) {
        switch (d.letter) {
        case u'i':
            // Padded on the right with spaces like a word, unlike the i of the number formats.
            AppendPaddedRight(out, value ? u"1" : u"0", d.width);
            break;
        case u'y':
            // Even a temporary returned by the provider lives until the end of the statement, so
            // the view stays valid during the call.
            AppendPaddedRight(out, texts.GetYesNoText(value).GetView(), d.width);
            break;
        case u't':
            AppendPaddedRight(out, texts.GetTrueFalseText(value).GetView(), d.width);
            break;
        default:
            break;
        }
    });
}
