/*
 * Runs text through the parsing entry points of the datum classes and compares the resulting
 * value, or the exact failure, with what is expected. Most tests walk a table of cases: ParseError
 * calls FromText and turns the outcome into one string, which is compared with "ok" or with the
 * text CannotParse builds. Dates are compared as ISO text through DateText, so a mismatch prints
 * readably. A null format leaves the choice of form to the parser, while a given format is the
 * expected form, with other forms as fallback. The later tests cover provider-dependent names and
 * decimal characters, the format lists themselves, and values written and read back.
 */
#include "data/VFormatProvider.h"
#include "data/VSQLDatum.h"
#include "data/VSQLParseFormatList.h"
#include "data/ValueFormat.h"

#include "TestProviders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using Vantrel::String;

namespace {

// WideToUtf8 yields a temporary, so its characters are copied into the std::string before it goes.
// The two overloads let String objects and plain UTF-16 literals be compared and printed alike.
std::string U8(const String& s) {
    return Vantrel::WideToUtf8(s).GetText();
}
std::string U8(const char16_t* s) {
    return Vantrel::WideToUtf8(s).GetText();
}

// Both sides of a date comparison go through this one format, so a failed check shows two dates
// such as 2004-03-05 instead of raw bytes.
std::string DateText(const sql_date& d) {
    return U8(VSQLDate::VSQLDateFromValue(d).Format(u"%Y-%m-%d"));
}

// The code and message of the soft exception a parse ends with, or "ok".
std::string ParseError(VSQLDatum& datum, const char16_t* text, const char16_t* format = nullptr,
                       int strict = 0) {
    // Soft exceptions become text here. An exception of an unrelated type leaves the helper and
    // fails the calling test, so a program error cannot pass for a refused input.
    try {
        datum.FromText(text, format, strict);
        return "ok";
    } catch (const VSQLSoftException& e) {
        // Code and message are joined by one space, the layout CannotParse builds as well, so a
        // single string comparison covers both.
        return std::to_string(e.GetCode()) + " " + U8(e.GetMessage());
    }
}

// The message echoes the input unchanged, including leading and trailing blanks, so callers must
// pass exactly the text they parsed.
std::string CannotParse(const char* text) {
    return std::string("202 VSQLDatum::Assign: cannot parse string [") + text +
           "], multiple formats tried";
}

// Texts without a year, such as "Mar 5", are expected to fall in the current year. It is read
// once, during static initialisation, and the date tables use that one value.
const int thisYear = sql_date::Today().Year();

// One text, the format it is expected in (null for none) and the date it must give.
struct DateCase {
    const char16_t* text;
    const char16_t* format;
    sql_date expected;
};

// Two-digit years turn over between 79 and 80: "03/05/79" gives 2079 and "03/05/80" gives 1980.
// The expected format settles ambiguous texts: "04/03/05" under %Y/%m/%d is 5 March 2004.
// Separators are lenient, as "5,3,2004" is read under %d.%m.%Y. 1899-12-31 is still accepted,
// whereas the failure cases refuse a date in 1850.
TEST(ParseDate, ExpectedAndFallbackForms) {
    const DateCase cases[] = {
        {u"March 5, 2004", nullptr, {2004, 3, 5}},   {u"march 5,2004", nullptr, {2004, 3, 5}},
        {u"Mar 5, 2004", nullptr, {2004, 3, 5}},     {u"MARCH 5 , 2004", nullptr, {2004, 3, 5}},
        {u"3/5/2004", nullptr, {2004, 3, 5}},        {u"2004-03-05", nullptr, {2004, 3, 5}},
        {u"5 March 2004", nullptr, {2004, 3, 5}},    {u"Mar 5", nullptr, {thisYear, 3, 5}},
        {u"03/05/04", u"%m/%d/%Y", {2004, 3, 5}},    {u"03/05/79", u"%m/%d/%Y", {2079, 3, 5}},
        {u"03/05/80", u"%m/%d/%Y", {1980, 3, 5}},    {u"05/03/2004", u"%d/%m/%Y", {2004, 3, 5}},
        {u"05/03/04", u"%d/%#m/%Y", {2004, 3, 5}},   {u"5.3.2004", u"%d.%m.%Y", {2004, 3, 5}},
        {u"5,3,2004", u"%d.%m.%Y", {2004, 3, 5}},    {u"04/03/05", u"%Y/%m/%d", {2004, 3, 5}},
        {u"2004/05/03", u"%Y/%d/%m", {2004, 3, 5}},  {u"1899-12-31", u"%Y-%m-%d", {1899, 12, 31}},
        {u"2004-02-29", u"%Y-%m-%d", {2004, 2, 29}},
    };
    for (const DateCase& c : cases) {
        VSQLDate date;
        // ASSERT leaves the test at the first text that does not parse, because the value checks
        // after it would say nothing about a datum that was not filled.
        ASSERT_EQ(ParseError(date, c.text, c.format), "ok") << U8(c.text);
        EXPECT_EQ(DateText(date.ValueDate()), DateText(c.expected)) << U8(c.text);
        EXPECT_FALSE(date.IsNull());
    }
}

// Every form of every list reads back what it writes, whichever form of its field order was
// expected. The day is above 12, so a day read as a month fails the validity check.
TEST(ParseDate, EveryListedFormReadsBack) {
    const sql_date written(2004, 3, 25);
    // One format for each field order: month-day-year, day-month-year, year-month-day and
    // year-day-month. ForFormat picks the list from these.
    const char16_t* const expectedForms[] = {u"%B %#d, %Y", u"%d %b, %Y", u"%Y/%m/%d", u"%Y/%d/%m"};
    for (const char16_t* expected : expectedForms) {
        VSQLParseFormatList list = VSQLParseFormatList::ForFormat(TYPE_DATE, expected);
        // An empty list would let the inner loop pass without checking anything.
        ASSERT_GT(list.GetCount(), 0) << U8(expected);
        for (int i = 0; i < list.GetCount(); ++i) {
            String form = list.GetFormat(i);
            String text;
            // The text is written with the listed form but parsed with the expected one, so the
            // parser has to find the matching form through its list.
            FormatDateValue(text, written, form.GetText(), DefaultTextProvider());
            // A form without %y or %Y loses the year when written, so the date read back is 25
            // March of the current year, not of 2004.
            bool hasYear = U8(form).find_first_of("yY") != std::string::npos;
            VSQLDate date;
            ASSERT_EQ(ParseError(date, text.GetText(), expected), "ok")
                << U8(form) << " " << U8(text);
            EXPECT_EQ(DateText(date.ValueDate()),
                      DateText(sql_date(hasYear ? 2004 : thisYear, 3, 25)))
                << U8(form) << " " << U8(text);
        }
    }
    // An empty string ends the default list, so the loop stops on a zero first character. For
    // TYPE_DATE that happens at index 21, after 21 forms.
    for (int i = 0; *VSQLDatum::GetDefaultParseFormat(TYPE_DATE, i); ++i) {
        const char16_t* form = VSQLDatum::GetDefaultParseFormat(TYPE_DATE, i);
        String text;
        FormatDateValue(text, written, form, DefaultTextProvider());
        bool hasYear = U8(form).find_first_of("yY") != std::string::npos;
        // The forms are listed for TYPE_DATE but read into a VSQLDateMax, so that type has to
        // accept them too. No expected format is passed, which leaves the default list to do the
        // work.
        VSQLDateMax date;
        ASSERT_EQ(ParseError(date, text.GetText()), "ok") << U8(form) << " " << U8(text);
        EXPECT_EQ(DateText(date.ValueDate()), DateText(sql_date(hasYear ? 2004 : thisYear, 3, 25)))
            << U8(form);
    }
}

// Each text has to be refused by every form tried, not just by the expected one. The narrow copy
// in shown is there because the message repeats the input.
TEST(ParseDate, Failures) {
    const struct {
        const char16_t* text;
        const char16_t* format;
        const char* shown;
    } cases[] = {
        {u"3/5/1850", u"%m/%d/%Y", "3/5/1850"},         // before 1899
        {u"March 5, 2004 ", nullptr, "March 5, 2004 "}, // text after the last directive
        {u" March 5, 2004", nullptr, " March 5, 2004"}, // a month name must start at once
        {u"2/30/2004", nullptr, "2/30/2004"},           // no such day
        {u"13/13/2004", nullptr, "13/13/2004"},
        {u"Foo 5, 2004", nullptr, "Foo 5, 2004"},
        {u"65539/5/2004", u"%m/%d/%Y", "65539/5/2004"}, // no wrap-around into January
        {u"", nullptr, ""},
        {u"tomorrow", nullptr, "tomorrow"},
    };
    for (const auto& c : cases) {
        VSQLDate date;
        EXPECT_EQ(ParseError(date, c.text, c.format), CannotParse(c.shown)) << c.shown;
    }
    VSQLDate date;
    // ParseOnce tries the one format it is given. "5 March" has a digit where %b needs a month
    // name, and with no fallback this ends in VSQLParseException, although FromText reads "5 March
    // 2004" by a day-first form.
    const char16_t* text = u"5 March";
    EXPECT_THROW(date.ParseOnce(text, u"%b %d", DefaultTextProvider(), 0), VSQLParseException);
}

// Parts of the time that the text leaves out become zero: "9 pm" is 21:00:00. 12:30 AM is half
// past midnight, hour 0. An offset such as +05:30 is read but does not shift the result, which
// stays 08:00. "05/03/2004 08:00" is accepted although the expected format also has seconds.
TEST(ParseDate, DateTimes) {
    const struct {
        const char16_t* text;
        const char16_t* format;
        sql_datetime expected;
    } cases[] = {
        {u"March 5, 2004 12:30:00AM", nullptr, {2004, 3, 5, 0, 30, 0}},
        {u"March 5, 2004 1:05 PM", nullptr, {2004, 3, 5, 13, 5, 0}},
        {u"3/5/2004 17:30", nullptr, {2004, 3, 5, 17, 30, 0}},
        {u"2004-03-05 17:30:15", nullptr, {2004, 3, 5, 17, 30, 15}},
        {u"5 Mar 2004 9 pm", nullptr, {2004, 3, 5, 21, 0, 0}},
        {u"05/03/2004 08:00", u"%d/%m/%Y %H:%M:%S", {2004, 3, 5, 8, 0, 0}},
        {u"2004-03-05T08:00:00.0000000", u"%Y-%m-%dT%H:%M:%S.%f", {2004, 3, 5, 8, 0, 0}},
        {u"2004-03-05 08:00:00 +05:30", u"%Y-%m-%d %H:%M:%S %z", {2004, 3, 5, 8, 0, 0}},
    };
    for (const auto& c : cases) {
        VSQLDateTime dt;
        ASSERT_EQ(ParseError(dt, c.text, c.format), "ok") << U8(c.text);
        EXPECT_TRUE(dt.ValueDateTime() == c.expected)
            << U8(c.text) << " -> " << U8(dt.Format(u"%Y-%m-%d %H:%M:%S"));
    }
    // A date-time needs at least an hour, and hour 24 is refused rather than carried into the next
    // day.
    VSQLDateTime dt;
    EXPECT_EQ(ParseError(dt, u"March 5, 2004"), CannotParse("March 5, 2004")); // no hour
    EXPECT_EQ(ParseError(dt, u"March 5, 2004 24:00"), CannotParse("March 5, 2004 24:00"));
}

// Without AM or PM the hour is on the 24-hour clock. With it, 12 AM is hour 0 and 12 PM stays 12.
// A lone "9" is nine o'clock exactly.
TEST(ParseTime, FallbackForms) {
    const struct {
        const char16_t* text;
        sql_time expected;
    } cases[] = {
        {u"1:05:09PM", {13, 5, 9}}, {u"1:05:09 PM", {13, 5, 9}}, {u"12:00 AM", {0, 0, 0}},
        {u"12 pm", {12, 0, 0}},     {u"1:05 pm", {13, 5, 0}},    {u"17:30", {17, 30, 0}},
        {u"9", {9, 0, 0}},          {u"23:59:59", {23, 59, 59}},
    };
    for (const auto& c : cases) {
        VSQLTime time;
        ASSERT_EQ(ParseError(time, c.text), "ok") << U8(c.text);
        EXPECT_TRUE(time.ValueTime() == c.expected)
            << U8(c.text) << " -> " << U8(time.Format(u"%H:%M:%S"));
    }
    // These fail in different ways: an hour above 12 with PM, hour 25, minute 60, no number at
    // all, and AM/PM marks that are misspelt or written with dots. The narrow text is kept for the
    // expected message and widened for the parser.
    for (const char* text : {"13 PM", "25:00", "12:60", "noon", "1:05:09 XM", "1:05 p.m."}) {
        VSQLTime time;
        String wide = Vantrel::Utf8ToWide(text);
        EXPECT_EQ(ParseError(time, wide.GetText()), CannotParse(text)) << text;
    }
}

TEST(ParseNumbers, IntegersAndReals) {
    VSQLInt i;
    // With strict 0, text after the number is ignored. The strict calls below refuse "42abc" but
    // still allow blanks around the number.
    EXPECT_EQ(ParseError(i, u"42abc"), "ok");
    EXPECT_EQ(i.ValueInt(), 42);
    // Blanks and more than one sign may come before the digits; here the minus decides.
    EXPECT_EQ(ParseError(i, u" +-17 "), "ok");
    EXPECT_EQ(i.ValueInt(), -17);
    EXPECT_EQ(ParseError(i, u"abc"), CannotParse("abc"));
    EXPECT_EQ(ParseError(i, u"42abc", nullptr, 1), CannotParse("42abc"));
    EXPECT_EQ(ParseError(i, u" 42 \t", nullptr, 1), "ok");

    VSQLSequence id;
    // %x takes hexadecimal digits without a prefix: ff is 15 * 16 + 15 = 255.
    EXPECT_EQ(ParseError(id, u"ff", u"%x"), "ok");
    EXPECT_EQ(id.Value(), 255u);
    EXPECT_EQ(ParseError(id, u"#12", u"#%i"), "ok");
    EXPECT_EQ(id.Value(), 12u);
    // Beyond 32 bits an id or an INT names no value of its own; it does not wrap round.
    EXPECT_EQ(ParseError(id, u"4294967295"), "ok");
    EXPECT_EQ(id.Value(), 0xFFFFFFFFu);
    EXPECT_EQ(ParseError(i, u"-2147483648"), "ok");
    EXPECT_EQ(i.ValueInt(), INT32_MIN);
    // The table refers to the datum instead of copying it, so unsigned ids and signed INTs share
    // one loop. 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits; hexadecimal 100000000
    // is 2^32 and would become 0.
    struct Wide {
        VSQLDatum& datum;
        const char* text;
        const char16_t* format;
    } wide[] = {
        {id, "4294967296", nullptr},
        {id, "4294967297", nullptr},
        {id, "18446744073709551615", nullptr},
        {id, "100000000", u"%x"},
        {i, "2147483648", nullptr},
        {i, "-2147483649", nullptr},
        {i, "4294967297", nullptr},
    };
    for (const Wide& w : wide)
        EXPECT_EQ(ParseError(w.datum, Vantrel::Utf8ToWide(w.text).GetText(), w.format),
                  CannotParse(w.text))
            << w.text;
    // Past 64 bits the accumulated number itself could wrap. 2^64 would turn into 0, and
    // hexadecimal 1 with 18 zeros is 2^72, also 0 modulo 2^64, so both would look like valid small
    // ids.
    EXPECT_EQ(ParseError(id, u"18446744073709551616"), CannotParse("18446744073709551616"));
    EXPECT_EQ(ParseError(id, u"184467440737095516150"), CannotParse("184467440737095516150"));
    EXPECT_EQ(ParseError(id, u"1000000000000000000", u"%x"), CannotParse("1000000000000000000"));

    VSQLReal r;
    // Unlike an INT, a REAL accepts text without digits and gives 0, but text made of blanks alone
    // is refused.
    EXPECT_EQ(ParseError(r, u"abc"), "ok"); // no digit needed
    EXPECT_EQ(r.ValueReal(), 0.0);
    EXPECT_EQ(ParseError(r, u"-2.25"), "ok");
    EXPECT_EQ(r.ValueReal(), -2.25);
    EXPECT_EQ(ParseError(r, u"1,5"), "ok");
    EXPECT_EQ(r.ValueReal(), 1.5);
    EXPECT_EQ(ParseError(r, u"  "), CannotParse("  "));
    // Each text reads as the double nearest to it, as the C library reads it: half a cent
    // stays half a cent and rounds up when shown.
    for (const char* text : {"0.035000", "0.1", "412.8", "48300.3", "2.675", "1.005", "672.01",
                             "0.000001", "123456789.123456", "0.30000000000000004"}) {
        EXPECT_EQ(ParseError(r, Vantrel::Utf8ToWide(text).GetText()), "ok") << text;
        // Exact equality is intended. EXPECT_DOUBLE_EQ tolerates a difference of a few units in
        // the last place, which is enough to move 2.675 or 1.005 to another double and change how
        // it rounds.
        EXPECT_EQ(r.ValueReal(), std::strtod(text, nullptr)) << text;
    }
    // This is 10^-401, below the smallest positive double, so it reads as 0 and is not an error.
    const std::string tiny = "0." + std::string(400, '0') + "1";
    EXPECT_EQ(ParseError(r, Vantrel::Utf8ToWide(tiny.c_str()).GetText()), "ok");
    EXPECT_EQ(r.ValueReal(), 0.0);
    // A number too large for a double has no value to write into SQL.
    const std::string huge(400, '9');
    // 400 nines lie far above the largest double, about 1.8 * 10^308. The text is refused with
    // either sign instead of giving infinity.
    EXPECT_EQ(ParseError(r, Vantrel::Utf8ToWide(huge.c_str()).GetText()),
              CannotParse(huge.c_str()));
    EXPECT_EQ(ParseError(r, Vantrel::Utf8ToWide(("-" + huge).c_str()).GetText()),
              CannotParse(("-" + huge).c_str()));
}

// Under the default provider a comma before three digits groups thousands, so "1,234" is 1234,
// while "12,5" and "1234,5" have a decimal comma. A sign may stand apart from its digits, as in "
// - 3.5".
TEST(ParseNumbers, AmountsAndGrouping) {
    const struct {
        const char16_t* text;
        double expected;
    } cases[] = {
        {u"1,234.56", 1234.56},
        {u"1,234,567.89", 1234567.89},
        {u"1234,5", 1234.5},
        {u"1,234", 1234},
        {u"-0,75", -0.75},
        {u"12", 12},
        {u".5", 0.5},
        {u" - 3.5", -3.5},
        {u"+7.25", 7.25},
        {u"2.005", 2.005},
        {u"12,5", 12.5},
        {u"0.1234567890123456789012345", 0.1234567890123456789}, // long fractions stay exact
    };
    for (const auto& c : cases) {
        VSQLMoney m;
        ASSERT_EQ(ParseError(m, c.text), "ok") << U8(c.text);
        EXPECT_DOUBLE_EQ(m.ValueNumeric().Value(), c.expected) << U8(c.text);
    }
    VSQLMoney m;
    // A currency sign is not skipped by itself. It has to be a literal in the format, as in the
    // call with "$%i%p%2d", where %i takes 12, %p the decimal character and %2d the 50.
    EXPECT_EQ(ParseError(m, u"$5"), CannotParse("$5"));
    EXPECT_EQ(ParseError(m, u"abc"), CannotParse("abc"));
    EXPECT_EQ(ParseError(m, u"12.50 USD", nullptr, 1), CannotParse("12.50 USD"));
    EXPECT_EQ(ParseError(m, u"12.50 USD"), "ok");
    EXPECT_EQ(ParseError(m, u"$ 12.50", u"$%i%p%2d"), "ok");
    EXPECT_DOUBLE_EQ(m.ValueNumeric().Value(), 12.5);

    // A comma with three digits after it is the provider's decimal character.
    GermanTestProvider german;
    VSQLNumeric n;
    // The same text gave 1234 under the default provider; here the provider's decimal comma takes
    // precedence over grouping.
    n.FromTextWithProvider(u"1,234", german);
    EXPECT_DOUBLE_EQ(n.ValueNumeric().Value(), 1.234);
    n.FromTextWithProvider(u"1,5", german);
    EXPECT_DOUBLE_EQ(n.ValueNumeric().Value(), 1.5);
}

TEST(ParseValues, BitsElapsedTimesAndTexts) {
    for (const char* text : {"yes", "Y", "true", "on", "1", "5", "off", "valid"}) {
        VSQLBit bit;
        String wide = Vantrel::Utf8ToWide(text);
        ASSERT_EQ(ParseError(bit, wide.GetText()), "ok") << text;
        EXPECT_EQ(bit.ValueBit(), 1) << text;
    }
    for (const char* text : {"no", "false", "0", "N"}) {
        VSQLBit bit;
        String wide = Vantrel::Utf8ToWide(text);
        ASSERT_EQ(ParseError(bit, wide.GetText()), "ok") << text;
        EXPECT_EQ(bit.ValueBit(), 0) << text;
    }
    // Unknown words and empty text are errors; they do not fall back to 0.
    for (const char* text : {"maybe", ""}) {
        VSQLBit bit;
        String wide = Vantrel::Utf8ToWide(text);
        EXPECT_EQ(ParseError(bit, wide.GetText()), CannotParse(text)) << text;
    }

    // Results are in seconds. "1:30:15" is 3600 + 1800 + 15 = 5415, a lone "5" is five hours, and
    // "1 02:00" with %d is 86400 + 7200 = 93600. The leading unit may exceed its usual range:
    // 90:05 as minutes and seconds is 5405.
    const struct {
        const char16_t* text;
        const char16_t* format;
        uint32_t seconds;
    } elapsed[] = {
        {u"1:30:15", nullptr, 5415},
        {u"5", nullptr, 18000},
        {u"2:15", nullptr, 8100},
        {u"90:05", u"%m:%S", 5405},
        {u"75", u"%s", 75},
        {u"1 02:00", u"%d %H:%M", 93600},
        {u"4294967295", u"%s", 4294967295u},
    };
    for (const auto& c : elapsed) {
        VSQLDatum d = VSQLDatum::VSQLDatumOfType(TYPE_ELAPSEDTIME);
        ASSERT_EQ(ParseError(d, c.text, c.format), "ok") << U8(c.text);
        EXPECT_EQ(d.Value(), c.seconds) << U8(c.text);
    }
    VSQLDatum d = VSQLDatum::VSQLDatumOfType(TYPE_ELAPSEDTIME);
    // Beyond 32 bits as hours, as minutes and as seconds.
    EXPECT_EQ(ParseError(d, u"4294967296"), CannotParse("4294967296"));
    // 1193046 hours are 4294965600 seconds and still fit in 32 bits; one more hour gives
    // 4294969200, which does not. Strict mode matters here, because otherwise a form that reads
    // just the leading number could succeed and hide the overflow.
    EXPECT_EQ(ParseError(d, u"1193046:00:00", u"%h:%M:%S", 1), "ok");
    EXPECT_EQ(d.Value(), 1193046u * 3600u);
    EXPECT_EQ(ParseError(d, u"1193047:00:00", u"%h:%M:%S", 1), CannotParse("1193047:00:00"));
    EXPECT_EQ(ParseError(d, u"x"), CannotParse("x"));
    EXPECT_EQ(ParseError(d, u"1:30 left", nullptr, 1), CannotParse("1:30 left"));

    VSQLVarchar v;
    // A VARCHAR keeps its blanks. With a format, the literal "Re: " must match and is dropped, and
    // %s takes what follows.
    EXPECT_EQ(ParseError(v, u"  lead and trail  "), "ok");
    EXPECT_EQ(U8(v.ValueString()), "  lead and trail  ");
    EXPECT_EQ(ParseError(v, u"Re: hello", u"Re: %s"), "ok");
    EXPECT_EQ(U8(v.ValueString()), "hello");
}

// A directive that does not suit the type is an error in the program, not in the input, so it must
// surface as a hard exception with SQL_ERROR_BAD_DIRECTIVE instead of the soft "cannot parse" one.
TEST(ParseValues, FormatErrorsAndProgramErrors) {
    const struct {
        VSQLDatum datum;
        const char16_t* format;
        const char* message;
    } cases[] = {
        {VSQLInt(), u"%x", "VSQLDatum::Int64FromString: invalid format"},
        {VSQLSequence(), u"%f", "VSQLDatum::Uint64FromString: invalid format"},
        {VSQLReal(), u"%i", "VSQLDatum::DoubleFromString: invalid format"},
        {VSQLBit(), u"%s", "VSQLDatum::YESNOFromString: invalid format"},
        {VSQLChar(), u"%i", "VSQLDatum::StringFromString: invalid format"},
        {VSQLMoney(), u"%i%p%2d%2d", "VSQLDatum::Uint64FromString: invalid format"},
    };
    for (const auto& c : cases) {
        // The case is const and FromText writes to its datum, so each case parses into a copy.
        VSQLDatum datum = VSQLDatum::VSQLDatumRigidCopy(c.datum);
        try {
            datum.FromText(u"1.25.5", c.format);
            // Reached when nothing was thrown. ADD_FAILURE records it and lets the remaining cases
            // run.
            ADD_FAILURE() << c.message;
        } catch (const VSQLHardException& e) {
            EXPECT_EQ(e.GetCode(), SQL_ERROR_BAD_DIRECTIVE);
            EXPECT_EQ(U8(e.GetMessage()), c.message);
        }
    }
    // A default-built datum has no type to parse as, which is reported through the base exception
    // class.
    VSQLDatum untyped;
    try {
        untyped.FromText(u"1");
        ADD_FAILURE();
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), Vantrel::ERROR_NEVERHERE);
    }
}

TEST(ParseValues, ThroughAnotherProvider) {
    GermanTestProvider german;
    // The provider now supplies the expected date form itself, so no format is passed below. "März
    // 5, 2004" does not fit this day-first form and shows that the fallback forms use the
    // provider's month names too.
    german.SetFormat(TYPE_DATE, u"%#d. %B %Y");
    VSQLDate date;
    for (const char16_t* text : {u"5. M\u00e4rz 2004", u"5. m\u00e4r 2004", u"M\u00e4rz 5, 2004"}) {
        date.FromTextWithProvider(text, german);
        EXPECT_EQ(DateText(date.ValueDate()), "2004-03-05") << U8(text);
    }
    // The English month name is not one of this provider's names.
    date.FromTextWithFormatAndProvider(u"5 Dez 2004", u"%d %b %Y", german);
    EXPECT_EQ(DateText(date.ValueDate()), "2004-12-05");
    EXPECT_THROW(date.FromTextWithFormatAndProvider(u"5 Dec 2004", u"%d %b %Y", german),
                 VSQLSoftException);
}

TEST(ParseFormatList, ListsAndEntries) {
    // The # flag does not stop the format from being recognised as day-month-year. The 11 entries
    // have indexes 0 to 10, and an index past the end gives an empty string.
    VSQLParseFormatList days = VSQLParseFormatList::ForFormat(TYPE_DATE_MIN, u"%d/%#m/%Y");
    EXPECT_EQ(days.GetCount(), 11);
    EXPECT_EQ(U8(days.GetFormat(0)), "%d %b, %Y");
    EXPECT_EQ(U8(days.GetFormat(10)), "%d-%m-%Y");
    EXPECT_EQ(U8(days.GetFormat(11)), "");

    // Date-time lists combine date and time forms: 66 is 11 * 6. The default lists agree, with 21
    // date forms and 126 = 21 * 6 date-time forms; entry 125 is the last date form, "%Y %B %d",
    // followed by %H.
    VSQLParseFormatList times =
        VSQLParseFormatList::ForFormat(TYPE_DATETIME, u"%B %#d, %#Y %I:%M:%S%p");
    EXPECT_EQ(times.GetCount(), 66);
    EXPECT_EQ(U8(times.GetFormat(7)), "%b %d, %Y %I:%M %p");
    EXPECT_EQ(U8(times.GetFormat(65)), "%m-%d-%Y %H");

    // A dotted format, a null one and a time format have no list. A dotted date can still be read
    // by its own format, as the first date test does.
    EXPECT_EQ(VSQLParseFormatList::ForFormat(TYPE_DATE, u"%d.%m.%Y").GetCount(), 0);
    EXPECT_EQ(VSQLParseFormatList::ForFormat(TYPE_DATE, nullptr).GetCount(), 0);
    EXPECT_EQ(VSQLParseFormatList::ForFormat(TYPE_TIME, u"%H:%M").GetCount(), 0);

    EXPECT_EQ(U8(VSQLDatum::GetDefaultParseFormat(TYPE_DATE, 20)), "%Y %B %d");
    // The empty string one past the last entry is the end mark that loops over the default forms
    // rely on. A type without forms, such as INT, returns it at index 0.
    EXPECT_EQ(U8(VSQLDatum::GetDefaultParseFormat(TYPE_DATE, 21)), "");
    EXPECT_EQ(U8(VSQLDatum::GetDefaultParseFormat(TYPE_DATETIME, 0)), "%b %d %Y %I:%M:%S %p");
    EXPECT_EQ(U8(VSQLDatum::GetDefaultParseFormat(TYPE_DATETIME, 125)), "%Y %B %d %H");
    EXPECT_EQ(U8(VSQLDatum::GetDefaultParseFormat(TYPE_DATETIME, 126)), "");
    EXPECT_EQ(U8(VSQLDatum::GetDefaultParseFormat(TYPE_ELAPSEDTIME, 2)), "%s");
    EXPECT_EQ(U8(VSQLDatum::GetDefaultParseFormat(TYPE_INT, 0)), "");
}

TEST(ParseValues, RoundTripsUnderDefaultFormats) {
    // Values near an edge are included: the smallest INT, one second past midnight and a fraction
    // of four decimals. The INT is written as -2147483647 - 1 because 2147483648 does not fit an
    // int literal.
    VSQLDatum values[] = {
        VSQLMoney::VSQLMoneyFromValue(sql_numeric(-1234.5)),
        VSQLNumeric::VSQLNumericFromValue(sql_numeric(0.0625)),
        VSQLInt::VSQLIntFromValue(-2147483647 - 1),
        VSQLDate::VSQLDateFromValue(sql_date(2100, 1, 1)),
        VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(1999, 12, 31, 23, 59, 58)),
        VSQLTime::VSQLTimeFromValue(sql_time(0, 0, 1)),
        VSQLBit::VSQLBitFromValue(false),
    };
    for (const VSQLDatum& value : values) {
        String text = value.ToString();
        // The copy gives back the type of the original, which decides how SetFromText reads the
        // text.
        VSQLDatum back = VSQLDatum::VSQLDatumRigidCopy(value);
        back.SetFromText(text.GetText());
        EXPECT_TRUE(back == value) << U8(text);
    }
}

} // namespace
