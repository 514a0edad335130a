/*
 * Compares the printf engine behind the narrow and wide strings with the C library, and with fixed
 * texts where it departs from it. The engine knows the type of each argument, so it can convert
 * text between widths and drop an argument that does not suit its directive, which the C library
 * cannot do. Shared helpers run one format through the library and both engine widths; later tests
 * look at storage and at arguments that alias the target.
 */
#include "base/StringT.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

using namespace Vantrel;

namespace {

// Reads up to the terminating zero, while the narrow helper below copies by the stored length.
std::string U8(const String& s) {
    return std::string(WideToUtf8(s).GetText());
}
std::string N(const StringT<char>& s) {
    return std::string(s.GetText(), s.GetLength());
}

// Results longer than 511 characters would be cut here. The longest numbers used, those for 1e300,
// have 301 digits before the point and still fit.
template <typename... Args>
std::string C(const char* format, Args... args) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// The engine against the C library, in both widths.
template <typename... Args>
void ExpectLikeC(const char* format, Args... args) {
    // The arguments also go to the C library, so their types must match the directives exactly.
    // Cases with deliberate mismatches are therefore compared with fixed texts instead.
    std::string expected = C(format, args...);
    EXPECT_EQ(expected, N(FormatNarrowString(format, args...))) << format;
    String wideFormat = Utf8ToWide(format);
    EXPECT_EQ(expected, U8(FormatString(wideFormat.GetText(), args...))) << format;
}

} // namespace

TEST(Printf, IntegersMatchTheCLibrary) {
    const char* formats[] = {"%d",    "%5d",      "%-5d|", "%05d", "%+d",    "% d",  "%.3d",
                             "%8.3d", "%-+8.3d|", "%.0d",  "%x",   "%X",     "%#x",  "%#o",
                             "%o",    "%#.0o",    "%u",    "%08X", "%#010x", "%+5i", "% 05d"};
    for (const char* f : formats) {
        // The smallest int is written as a subtraction because 2147483648 does not fit an int
        // literal.
        for (int v : {0, 1, -1, 42, -42, 255, 2147483647, -2147483647 - 1}) {
            // The C library expects an unsigned argument for these directives, so the value is
            // cast before both sides get it.
            if (std::string(f).find_first_of("xXou") != std::string::npos)
                ExpectLikeC(f, static_cast<unsigned int>(v));
            else
                ExpectLikeC(f, v);
        }
    }
    ExpectLikeC("%lld %llx %llu", INT64_MIN, int64_t(-1), UINT64_MAX);
    ExpectLikeC("%ld|%-20lx|", 1234567890123L, 0xABCDEFL);
    ExpectLikeC("%zu", size_t(77));
    // Each star takes an int before the value itself: the result is "    12|12    |0012".
    ExpectLikeC("%*d|%-*d|%.*d", 6, 12, 6, 12, 4, 12);
    ExpectLikeC("%*d|", -6, 12); // a negative '*' width left-justifies
}

TEST(Printf, CapturedTypeDecidesTheWidth) {
    // The length modifiers are accepted; the argument's own type gives the two's complement.
    EXPECT_EQ("ffffffff", N(FormatNarrowString("%x", -1)));
    // The same directive prints 8 digits for an int and 16 for a 64-bit value, because the type of
    // the argument sets the width.
    EXPECT_EQ("ffffffffffffffff", N(FormatNarrowString("%x", int64_t(-1))));
    EXPECT_EQ("ffff", N(FormatNarrowString("%hx", short(-1))));
    EXPECT_EQ("ff", N(FormatNarrowString("%hhx", static_cast<signed char>(-1))));
    EXPECT_EQ("-5", U8(FormatString(u"%I64d", int64_t(-5))));
    EXPECT_EQ("4294967295", U8(FormatString(u"%I32u", 0xFFFFFFFFu)));
    EXPECT_EQ("7", U8(FormatString(u"%ld", 7))); // int given to %ld
    // The value is unsigned and prints as such, although %d would read these bits as a negative
    // int.
    EXPECT_EQ("3000000000", U8(FormatString(u"%d", 3000000000u)));
    EXPECT_EQ("1", U8(FormatString(u"%d", true)));
    // An enum prints as the number of its underlying type.
    enum Small : uint16_t { Code = 207 };
    EXPECT_EQ("207", U8(FormatString(u"%u", Code)));
}

TEST(Printf, DoublesMatchTheCLibrary) {
    const char* formats[] = {"%f",      "%.8lf",    "%e",   "%E",      "%g",  "%G",
                             "%10.3f|", "%-10.2f|", "%+f",  "%012.4f", "%#g", "%.0f",
                             "%.15g",   "%a",       "%.0e", "% f",     "%F"};
    // Negative zero is in the list because its sign has to be printed, and 1e300 because of its
    // length in fixed-point form.
    for (const char* f : formats)
        for (double v : {0.0, 0.5, -2.0, 3.14159265358979, 1e-7, 123456789.125, 1e300, -0.0})
            ExpectLikeC(f, v);
    ExpectLikeC("%.*f|%*.*e", 3, 2.5, 12, 2, 2.5);
    // Division by zero gives the two infinities, whose spelling must match the library's.
    ExpectLikeC("%f %f", 1.0 / 0.0, -1.0 / 0.0);
    EXPECT_EQ("0.50000000", U8(FormatString(u"%.8lf", 0.5)));
    // A long fixed-point text is formatted whole.
    EXPECT_EQ(C("%.2f", 1e300).size(), FormatString(u"%.2f", 1e300).GetLength());
    EXPECT_EQ("2.000", U8(FormatString(u"%.3f", 2))); // an integer for %f is converted
}

TEST(Printf, TextFollowsTheWidthOfTheStringBeingBuilt) {
    const char* narrowNull = nullptr;
    String wide(u"w\u00e9");
    StringT<char> narrow("n\xC3\xA9");
    EXPECT_EQ("[w\xC3\xA9]", U8(FormatString(u"[%s]", u"w\u00e9")));
    EXPECT_EQ("[n\xC3\xA9]", N(FormatNarrowString("[%s]", "n\xC3\xA9")));
    // The other width, whatever the directive says, is converted.
    EXPECT_EQ("n\xC3\xA9|n\xC3\xA9|n\xC3\xA9|n\xC3\xA9",
              U8(FormatString(u"%hs|%S|%s|%ls", "n\xC3\xA9", narrow, narrow, "n\xC3\xA9")));
    EXPECT_EQ("w\xC3\xA9|w\xC3\xA9|w\xC3\xA9",
              N(FormatNarrowString("%ls|%S|%s", u"w\u00e9", wide, wide)));
    // The surrogate pair is joined into one character first and then written as four UTF-8 bytes.
    EXPECT_EQ("x\xF0\x9F\x98\x80", N(FormatNarrowString("%s", u"x\U0001F600")));
    EXPECT_EQ(u"x\U0001F600", FormatString(u"%s", "x\xF0\x9F\x98\x80").GetView());
    EXPECT_EQ("std view",
              U8(FormatString(u"%s %s", std::string("std"), std::u16string_view(u"view"))));
    // Null text prints a placeholder and is not read.
    EXPECT_EQ("(null)", U8(FormatString(u"%s", narrowNull)));

    // Width and precision count units of the target; characters are never split.
    EXPECT_EQ("[   ab]", U8(FormatString(u"[%5.2s]", u"abcdef")));
    EXPECT_EQ("[ab   ]", N(FormatNarrowString("[%-5.2s]", "abcdef")));
    EXPECT_EQ("[x]", N(FormatNarrowString("[%.3s]", u"x\u20ac"))); // 1 + 3 bytes > 3
    EXPECT_EQ("[x\xE2\x82\xAC]", N(FormatNarrowString("[%.4s]", u"x\u20ac")));
    EXPECT_EQ("[x]", U8(FormatString(u"[%.2s]", "x\xF0\x9F\x98\x80"))); // no half pair
    const char unterminated[3] = {'a', 'b', 'c'};
    EXPECT_EQ("ab", N(FormatNarrowString("%.2s", unterminated))); // reads only what it needs
}

TEST(Printf, Characters) {
    // Width pads characters as it pads text: %3c puts two blanks before the z, %-2c one after the
    // q.
    EXPECT_EQ("a\xC3\xA9|  z|q ", U8(FormatString(u"%c%c|%3c|%-2c", u'a', u'\u00e9', 'z', 'q')));
    EXPECT_EQ("\xC3\xA9", N(FormatNarrowString("%c", u'\u00e9'))); // wide char in narrow text
    EXPECT_EQ("\xF0\x9F\x98\x80", N(FormatNarrowString("%c", U'\U0001F600')));
    EXPECT_EQ(u"\U0001F600", FormatString(u"%c", U'\U0001F600').GetView());
    EXPECT_EQ("AB", N(FormatNarrowString("%c%c", 65, 'A' + 1))); // ints as code units
    EXPECT_EQ(u"\uFFFD", FormatString(u"%c", '\xE9').GetView()); // a lone byte is no character
    EXPECT_EQ("100%", U8(FormatString(u"%d%%", 100)));
}

// A directive whose argument is of an unsuitable kind uses up that argument and writes nothing, so
// later directives keep their own. Unknown or unfinished directives are copied to the output as
// they stand.
TEST(Printf, MismatchesWriteNothing) {
    EXPECT_EQ("[][][]", U8(FormatString(u"[%d][%s][%c]", u"text", 5, 2.5)));
    EXPECT_EQ("[][]", N(FormatNarrowString("[%s][%d]"))); // arguments ran out
    int target = 7;
    // The pointer is consumed by %n, which leaves 7 for the %d.
    EXPECT_EQ("[]7", N(FormatNarrowString("[%n]%d", &target, 7)));
    EXPECT_EQ(7, target); // %n stores nothing
    EXPECT_EQ("a%yb", N(FormatNarrowString("a%yb", 1)));
    EXPECT_EQ("end%", N(FormatNarrowString("end%")));
    EXPECT_EQ("end%-5", N(FormatNarrowString("end%-5")));
    EXPECT_EQ("3", N(FormatNarrowString("%d", 3.99))); // a double for %d is truncated
    EXPECT_EQ("", N(FormatNarrowString(nullptr)));
}

TEST(Printf, Pointers) {
    int x = 0;
    EXPECT_EQ(C("%p", static_cast<void*>(&x)), N(FormatNarrowString("%p", &x)));
    // A null pointer has a fixed text here instead of the library's result.
    EXPECT_EQ("(nil)", U8(FormatString(u"%p", nullptr)));
    EXPECT_EQ(C("%20p|", static_cast<void*>(&x)), U8(FormatString(u"%20p|", &x)));
}

TEST(Printf, LongResultsAndExactStorage) {
    String big(10000, u'x');
    String s(u"old", 1);
    s.SetGrowBy(5);
    s.Printf(u"%s", big);
    EXPECT_EQ(10000u, s.GetLength());
    // The storage is exactly the length plus the terminating zero, despite the growth step set
    // above.
    EXPECT_EQ(10001u, s.GetCapacity());
    EXPECT_TRUE(s.IsCaseSensitive()); // Printf replaces the text only
    EXPECT_EQ(big.GetView(), s.GetView());

    String padded = FormatString(u"%10000d|", 5);
    EXPECT_EQ(10001u, padded.GetLength());
    EXPECT_EQ(10002u, padded.GetCapacity());
    // The width covers 9999 blanks and the digit, so the digit is at index 9999 and the bar
    // follows it.
    EXPECT_EQ(u'5', padded[9999]);
    EXPECT_FALSE(padded.IsCaseSensitive());

    StringT<char> narrow;
    narrow.Printf("%s-%d", std::string(9000, 'y'), 12);
    // 9000 letters, the dash and two digits make 9003 characters, and the terminating zero makes
    // the capacity 9004.
    EXPECT_EQ(9003u, narrow.GetLength());
    EXPECT_EQ(9004u, narrow.GetCapacity());

    String small = FormatString(u"Table [%s] is not described.", u"Users");
    EXPECT_EQ("Table [Users] is not described.", U8(small));
    EXPECT_EQ(small.GetLength() + 1, small.GetCapacity());
}

TEST(Printf, ArgumentMayBeTheTarget) {
    String s(u"ab");
    // Both arguments refer to the text that is being replaced, one of them through a raw pointer.
    // The result has to be complete before the old text is overwritten or released.
    s.Printf(u"%s-%s", s, s.GetText());
    EXPECT_EQ("ab-ab", U8(s));
}
