/*
 * Checks the text that SQL datums produce from format strings, and the providers that supply
 * words, the decimal character and a format for each type. Tables of rows pair a datum with a
 * format and an expected text, and a shared loop formats and compares them as UTF-8. Directives
 * are read by the datum's type, so %p is the decimal character in an amount but AM or PM in a
 * time. Provider overrides stay on local objects, while the time zone test changes the process
 * environment and puts it back.
 */
#include "data/VFormatProvider.h"
#include "data/VSQLDatum.h"
#include "data/VSQLException.h"
#include "data/ValueFormat.h"

#include "TestProviders.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

using Vantrel::String;

namespace {

// The returned string owns its bytes, so it stays valid after the temporary conversion is gone.
std::string U8(const String& s) {
    return Vantrel::WideToUtf8(s).GetText();
}
std::string U8(const char16_t* s) {
    return Vantrel::WideToUtf8(s).GetText();
}

VSQLDatum Money(double v) {
    return VSQLMoney::VSQLMoneyFromValue(sql_numeric(v));
}
VSQLDatum Numeric(double v) {
    return VSQLNumeric::VSQLNumericFromValue(sql_numeric(v));
}
VSQLDatum Int(int32_t v) {
    return VSQLInt::VSQLIntFromValue(v);
}
VSQLDatum Real(double v) {
    VSQLReal d;
    d.SetReal(v);
    return d;
}
VSQLDatum Date(int y, int m, int d) {
    return VSQLDate::VSQLDateFromValue(sql_date(y, m, d));
}
VSQLDatum Time(int h, int m, int s) {
    return VSQLTime::VSQLTimeFromValue(sql_time(h, m, s));
}
VSQLDatum DateTime(int y, int mo, int d, int h, int mi, int s) {
    return VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(y, mo, d, h, mi, s));
}
// The type is given first, so that SetValue stores the seconds in an elapsed-time datum.
VSQLDatum Elapsed(uint32_t seconds) {
    VSQLDatum d = VSQLDatum::VSQLDatumOfType(TYPE_ELAPSEDTIME);
    d.SetValue(seconds);
    return d;
}

// The pointers are not owned and refer to literals, while the datum is held by value, so a row can
// be built from a temporary.
struct FormatCase {
    const char* name;
    VSQLDatum datum;
    const char16_t* format; // null: the type's default
    const char* expected;
};

// EXPECT_EQ does not stop the loop, so one run reports each failing row by its name.
void ExpectCases(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases)
        EXPECT_EQ(U8(c.datum.Format(c.format)), c.expected) << c.name;
}

// Indexes start at zero, with January and Sunday. An index out of range gives empty text: 12 and
// -1 for months, 7 for weekdays.
TEST(TextProvider, EnglishTexts) {
    const VTextProvider& p = DefaultTextProvider();
    EXPECT_EQ(U8(p.GetMonthName(0)), "January");
    EXPECT_EQ(U8(p.GetMonthName(11)), "December");
    EXPECT_EQ(U8(p.GetMonthName(12)), "");
    EXPECT_EQ(U8(p.GetMonthName(-1)), "");
    EXPECT_EQ(U8(p.GetMonthAbbreviation(8)), "Sep");
    const char* abbreviations[7] = {"Sun", "Mon", "Tues", "Wed", "Thurs", "Fri", "Sat"};
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(U8(p.GetWeekDayAbbreviation(day)), abbreviations[day]) << day;
    EXPECT_EQ(U8(p.GetWeekDayName(3)), "Wednesday");
    EXPECT_EQ(U8(p.GetWeekDayName(7)), "");
    EXPECT_EQ(p.GetDecimalCharacter(), u'.');
    EXPECT_EQ(U8(p.GetYesNoText(true)), "yes");
    EXPECT_EQ(U8(p.GetYesNoText(false)), "no");
    EXPECT_EQ(U8(p.GetTrueFalseText(true)), "true");
    EXPECT_EQ(U8(p.GetTrueFalseText(false)), "false");
}

// Type 0 is accepted and has an empty format, but 18 and -1 throw, unlike a bad month or weekday
// index in the text provider.
TEST(FormatProvider, DefaultsSetResetAndCopies) {
    VFormatProvider p;
    EXPECT_EQ(U8(p.GetFormat(TYPE_DATE)), "%B %#d, %Y");
    EXPECT_EQ(U8(p.GetFormat(TYPE_MONEY)), "%i%p%2d");
    EXPECT_EQ(U8(p.GetFormat(TYPE_ELAPSEDTIME)), "%#3h:%M:%S");
    EXPECT_EQ(U8(p.GetFormat(0)), "");
    EXPECT_THROW(p.GetFormat(18), Vantrel::Exception);
    EXPECT_THROW(p.GetFormat(-1), Vantrel::Exception);

    // The date-bound types share DATE's entry.
    p.SetFormat(TYPE_DATE_MIN, u"%Y/%m/%d");
    EXPECT_EQ(U8(p.GetFormat(TYPE_DATE)), "%Y/%m/%d");
    EXPECT_EQ(U8(p.GetFormat(TYPE_DATE_MAX)), "%Y/%m/%d");
    EXPECT_EQ(U8(Date(2004, 3, 5).FormatWithProvider(p)), "2004/03/05");
    EXPECT_EQ(U8(VSQLDateMax().FormatWithProvider(p)), "2100/01/01");

    // All three copies are taken while the override is in force. If one shared its formats with p,
    // the reset below would show through it and the loop would find the default.
    VFormatProvider copy(p);
    std::unique_ptr<VFormatProvider> clone(p.Clone());
    VFormatProvider assigned;
    assigned = p;
    p.ResetFormat(TYPE_DATE);
    EXPECT_EQ(U8(p.GetFormat(TYPE_DATE)), "%B %#d, %Y");
    for (const VFormatProvider* other : {&copy, clone.get(), &assigned})
        EXPECT_EQ(U8(other->GetFormat(TYPE_DATE)), "%Y/%m/%d");
}

// Rounding is to the decimals the format writes, so a carry can reach the integer: 2.996 becomes
// 3.00. The double 2.005 lies just below the half yet must give 2.01, so rounding its binary value
// directly is not enough. The sign belongs to the whole amount: it goes ahead of literal text and
// stays when the digits round to zero.
TEST(Format, Amounts) {
    // In units of 10^-8, 184467440737.25 is 18446744073725000000, just above the largest unsigned
    // 64-bit number, 18446744073709551615. Directive order matters too: with %2d before %i, 0.999
    // is written as 00 and its carry makes the later integer 1.
    ExpectCases({
        {"numeric default", Numeric(1234.56789), nullptr, "1234.5679"},
        {"money rounds half up", Money(2.005), u"%i%p%2d", "2.01"},
        {"negative money", Money(-2.5), u"%i%p%2d", "-2.50"},
        {"rounding carries into the integer", Money(2.996), u"%i%p%2d", "3.00"},
        {"integer alone rounds", Money(2.5), u"%i", "3"},
        {"negative zero keeps its sign", Money(-0.001), u"%i%p%2d", "-0.00"},
        {"minus ahead of literal text", Money(-5), u"$%i%p%2d", "-$5.00"},
        {"integer padded with zeros", Money(12.5), u"%5i%p%2d", "00012.50"},
        {"integer padded with spaces", Money(12.5), u"%#5i%p%2d", "   12.50"},
        {"d without width", Money(1.25), u"%i%p%d", "1.0"},
        {"decimals beyond the eighth are zeros", Money(0.5), u"%i%p%10d", "0.5000000000"},
        {"decimals padded on the left", Money(1.05), u"%i%p%2d", "1.05"},
        {"i after d takes that d's carry", Money(0.999), u"%2d %i", "00 1"},
        {"large money", Money(123456789.12), nullptr, "123456789.12"},
        {"money beyond 64 bits of 10^-8", Money(184467440737.25), nullptr, "184467440737.25"},
        {"negative money beyond 64 bits", Money(-999999999999.5), u"%i%p%2d", "-999999999999.50"},
        {"numeric beyond 64 bits", Numeric(1e20), u"%i.%8d", "100000000000000000000.00000000"},
        {"wide integer padded", Money(123456789012.5), u"%15i%p%2d", "000123456789012.50"},
        {"unknown directive", Money(1), u"%i%q", "1"},
    });
}

// An amount with no digits is refused, not written as some other number.
TEST(Format, NonFiniteAmountIsRefused) {
    for (double bad : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        // Building and formatting both happen inside the macro, so either step may throw. NaN
        // needs its own turn because ordered comparisons with it are false, and a simple range
        // check can let it through.
        EXPECT_THROW(Money(bad).ToString(), VSQLHardException) << bad;
        EXPECT_THROW(Numeric(bad).Format(u"%i.%8d"), VSQLHardException) << bad;
    }
}

// An INT width counts a place for the sign, which is dropped when no sign is written: %5i gives
// 0042 for 42 but -0042 for -42. The reference datum has no such place, so %#5i fills all five
// characters. INT_MIN has no positive counterpart in 32 bits, so its digits cannot come from
// negating it as an int32_t.
TEST(Format, Integers) {
    ExpectCases({
        {"zero padded", Int(42), u"%5i", "0042"},
        {"space padded", Int(42), u"%#5i", "  42"},
        {"plus", Int(42), u"%+5i", "+0042"},
        {"negative", Int(-42), u"%5i", "-0042"},
        {"negative space padded", Int(-42), u"%#5i", "  -42"},
        {"smallest int", Int(INT_MIN), u"%i", "-2147483648"},
        {"no width", Int(7), nullptr, "7"},
        {"empty format gives empty text", Int(7), u"", ""},
        {"hex is not an INT directive", Int(255), u"%x", ""},
        {"sequence hex", VSQLSequence::VSQLSequenceFromValue(255), u"%4x", "00ff"},
        {"sequence padded", VSQLReference::VSQLReferenceFromValue(255), u"%#5i", "  255"},
        {"largest id", VSQLEnum::VSQLEnumFromValue(UINT32_MAX), u"%i", "4294967295"},
    });
}

// The default writes one decimal. The width covers point and decimals and, as for INT, an unused
// sign place is left out: %6.1f turns 1.5 into the five characters 001.5.
TEST(Format, Reals) {
    ExpectCases({
        {"default", Real(0.5), nullptr, "0.5"},
        {"rounds to zero", Real(0.04), nullptr, "0.0"},
        {"negative", Real(-12.34), nullptr, "-12.3"},
        {"leading zeros after the point", Real(0.05), u"%.2f", "0.05"},
        {"precision 0 keeps the point", Real(123.4), u"%.0f", "123."},
        {"width with zeros", Real(1.5), u"%6.1f", "001.5"},
        {"width with spaces and plus", Real(1.5), u"%#+6.1f", "  +1.5"},
        {"large", Real(1e20), u"%.1f", "100000000000000000000.0"},
    });
    GermanTestProvider german;
    String out;
    // 2.25 is exact in binary, so only the provider's decimal comma is under test here.
    FormatRealValue(out, 2.25, u"%.2f", german);
    EXPECT_EQ(U8(out), "2,25");
}

// Text is padded on the right, where numbers are padded on the left. An empty format falls back to
// the default, though for an INT it gives empty text.
TEST(Format, Texts) {
    VSQLDatum text = VSQLVarchar::VSQLVarcharFromValue(u"abc");
    ExpectCases({
        {"default", text, nullptr, "abc"},
        {"padded", text, u"[%5s]", "[abc  ]"},
        {"never cut", text, u"%2s", "abc"},
        {"empty format gives the default", text, u"", "abc"},
        {"percent", text, u"100%% %s", "100% abc"},
        {"lone percent at the end", text, u"%s%", "abc"},
        {"percent sequence without a letter drops the next character", text, u"%-s", "s"},
    });
}

// For elapsed time, small letters give totals and capitals the rest within the next larger unit:
// 3725 seconds is 62 for %m but 02 for %M. 90061 is 86400 + 3661, hence 1 day and 01:01:01. A
// width on a weekday name cuts as well as pads, unlike a width on plain text.
TEST(Format, DatesAndTimes) {
    VSQLDatum date = Date(2004, 3, 5);
    ExpectCases({
        {"default", date, nullptr, "March 5, 2004"},
        {"two-digit fields", date, u"%m/%d/%y", "03/05/04"},
        {"year first", date, u"%Y/%m/%d", "2004/03/05"},
        {"no zeros with #", date, u"%#m/%#d", "3/5"},
        {"weekday abbreviation", date, u"%a", "Fri"},
        {"weekday name cut to the width", date, u"%3A", "Fri"},
        {"weekday name padded to the width", date, u"%8A|", "Friday  |"},
        {"month abbreviation, weekday number", date, u"%b %w", "Mar 5"},
        {"time directives are not date directives", date, u"%H", ""},
        {"date min at its bound", VSQLDateMin(), nullptr, "December 31, 1899"},
        {"date max at its bound", VSQLDateMax(), u"%Y-%m-%d", "2100-01-01"},
        {"time default", Time(13, 5, 9), nullptr, "01:05:09PM"},
        {"time 24 hours", Time(13, 5, 9), u"%H:%M:%S %P", "13:05:09 pm"},
        {"midnight on the 12-hour clock", Time(0, 0, 0), u"%I %p", "12 AM"},
        {"noon", Time(12, 0, 0), u"%I %P", "12 pm"},
        {"date-time default", DateTime(2004, 3, 5, 0, 30, 0), nullptr, "March 5, 2004 12:30:00AM"},
        {"date-time fraction", DateTime(2004, 3, 5, 0, 30, 0), u"%Y-%m-%dT%H:%M:%S.%f",
         "2004-03-05T00:30:00.0000000"},
        {"elapsed default", Elapsed(3725), nullptr, "  1:02:05"},
        {"elapsed days", Elapsed(90061), u"%d %H:%M:%S", "1 01:01:01"},
        {"elapsed units", Elapsed(3725), u"%m %s %4h", "62 3725 0001"},
    });
}

// POSIX zone strings count hours west of Greenwich as positive, so IST-5:30 is expected as +05:30.
TEST(Format, ZoneOffset) {
    const char* saved = std::getenv("TZ");
    // The value is copied because the setenv calls below may invalidate the pointer from getenv.
    // After them, saved is only tested for null.
    std::string restore = saved ? saved : "";
    const struct {
        const char* zone;
        const char* expected;
    } cases[] = {{"EST5EDT", "-05:00"}, {"IST-5:30", "+05:30"}, {"UTC0", "+00:00"}};
    for (const auto& c : cases) {
        setenv("TZ", c.zone, 1);
        EXPECT_EQ(U8(DateTime(2004, 7, 5, 12, 0, 0).Format(u"%z")), c.expected) << c.zone;
    }
    // A TZ that was absent is removed again, since an empty TZ is not the same as none. A failed
    // EXPECT above still reaches this restore.
    if (saved)
        setenv("TZ", restore.c_str(), 1);
    else
        unsetenv("TZ");
    // The C library keeps the zone it has read, so it must read the restored TZ before other tests
    // run.
    tzset();
}

// The directive picks the spelling: %y for yes or no, %t for true or false, %i for the digit.
TEST(Format, Bits) {
    VSQLDatum yes = VSQLBit::VSQLBitFromValue(true);
    ExpectCases({
        {"default", yes, nullptr, "yes"},
        {"true", yes, u"%t", "true"},
        {"digit", yes, u"%i", "1"},
        {"no", VSQLBit::VSQLBitFromValue(false), u"%y", "no"},
        {"padded", yes, u"%5y|", "yes  |"},
    });
}

// A null amount gives empty text by all three routes, not 0.00, and a datum without a type does
// not throw.
TEST(Format, NullAndUntyped) {
    VSQLMoney money(SQL_NULLABLE);
    EXPECT_EQ(U8(money.Format(u"%i%p%2d")), "");
    EXPECT_EQ(U8(money.ToString()), "");
    VFormatProvider provider;
    EXPECT_EQ(U8(money.FormatWithProvider(provider)), "");
    VSQLDatum untyped;
    EXPECT_EQ(U8(untyped.Format(u"%i")), "");
}

TEST(Format, ThroughAnotherProvider) {
    GermanTestProvider german;
    german.SetFormat(TYPE_DATE, u"%A, %#d. %B %Y");
    german.SetFormat(TYPE_DATETIME, u"%a %b %#d %H:%M");
    // The narrow literal must be compiled as UTF-8 to equal the bytes from U8.
    EXPECT_EQ(U8(Date(2004, 3, 5).FormatWithProvider(german)), "Freitag, 5. M\u00e4rz 2004");
    EXPECT_EQ(U8(DateTime(2004, 12, 26, 9, 5, 0).FormatWithProvider(german)), "So Dez 26 09:05");
    EXPECT_EQ(U8(Money(1234.5).FormatWithProvider(german)), "1234,50");
    EXPECT_EQ(U8(VSQLBit::VSQLBitFromValue(false).FormatWithProvider(german)), "nein");
    // Format and ToString use the default English texts.
    EXPECT_EQ(U8(Date(2004, 3, 5).Format(u"%A")), "Friday");
    EXPECT_EQ(U8(Money(1234.5).ToString()), "1234.50");
}

} // namespace
