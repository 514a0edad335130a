/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, and holds the ANSI functions to
 * the same bytes. Well-formed text must come back unchanged, malformed input turns into U+FFFD
 * instead of failing, and a zero ends the conversion wherever it stands. Tables fix the exact
 * result of edge cases, nested loops move a zero or an accent through short strings, and a seeded
 * random run shows that mending once is enough. Results are compared as standard strings built by
 * Bytes and Units.
 */
#include "base/Utf8.h"
#include "base/StringT.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

using namespace Vantrel;

namespace {

// Takes the string's own length, so a zero wrongly carried over, or a length that is off, fails
// the comparison instead of being cut away.
std::string Bytes(const StringT<char>& s) {
    return std::string(s.GetText(), s.GetLength());
}
std::u16string Units(const String& s) {
    return std::u16string(s.GetView());
}

} // namespace

TEST(Utf8, RoundTrips) {
    struct Case {
        const char16_t* wide;
        const char* utf8;
    };
    // The samples sit where the encoded length changes: U+07FF is the last two-byte character,
    // U+0800 the first of three bytes, U+FFFF the last of three, and U+10FFFF the highest code
    // point.
    const Case cases[] = {
        {u"\u00e9", "\xC3\xA9"},
        {u"\u20ac", "\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"a\u07ffb\u0800c\uffff", "a\xDF\xBF"
                                   "b\xE0\xA0\x80"
                                   "c\xEF\xBF\xBF"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {u"plain", "plain"},
    };
    for (const Case& c : cases) {
        StringT<char> narrow = WideToUtf8(c.wide);
        EXPECT_EQ(c.utf8, Bytes(narrow));
        // The result is allocated to fit, with one element for the terminator: two bytes of text
        // give a capacity of 3.
        EXPECT_EQ(narrow.GetLength() + 1, narrow.GetCapacity());
        EXPECT_EQ(c.wide, Units(Utf8ToWide(narrow)));
        EXPECT_EQ(c.wide, Units(Utf8ToWide(c.utf8)));
        // These lines hold only while the ANSI encoding is itself UTF-8; another code page would
        // give different bytes for the accented cases.
        EXPECT_EQ(c.utf8, Bytes(WideToAnsi(c.wide)));
        EXPECT_EQ(c.wide, Units(AnsiToWide(c.utf8)));
        EXPECT_EQ(c.utf8, Bytes(AnsiToUtf8(c.utf8)));
    }
    String astral = Utf8ToWide("\xF0\x9F\x98\x80");
    ASSERT_EQ(2u, astral.GetLength()); // a surrogate pair
    // 0x1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, are added to 0xD800 and its lower
    // ten, 0x200, to 0xDC00.
    EXPECT_EQ(0xD83D, astral[0]);
    EXPECT_EQ(0xDE00, astral[1]);
}

TEST(Utf8, NullAndEmpty) {
    const char16_t* wideNull = nullptr;
    const char* narrowNull = nullptr;
    EXPECT_TRUE(WideToUtf8(wideNull).IsEmpty());
    // Even the result for null has room for its terminator.
    EXPECT_EQ(1u, WideToUtf8(wideNull).GetCapacity());
    EXPECT_TRUE(Utf8ToWide(narrowNull).IsEmpty());
    EXPECT_TRUE(WideToAnsi(wideNull).IsEmpty());
    EXPECT_TRUE(AnsiToWide(narrowNull).IsEmpty());
    EXPECT_TRUE(AnsiToUtf8(narrowNull).IsEmpty());
    EXPECT_TRUE(Utf8ToWide(StringT<char>()).IsEmpty());
    EXPECT_FALSE(Utf8ToWide(StringT<char>("x", 1)).IsCaseSensitive());
}

TEST(Utf8, IllFormedInputBecomesReplacementCharacters) {
    // One U+FFFD per maximal ill-formed subpart.
    struct Case {
        const char* utf8;
        const char16_t* wide;
    };
    // The number of marks depends on where a sequence stops being possible. E2 82 could still
    // become a character, so both bytes share one mark. 80 can never follow E0, so E0 80 AF gives
    // one mark for each byte. The same goes for A0 after ED and 90 after F4.
    const Case cases[] = {
        {"\xFF", u"\uFFFD"},
        {"a\x80"
         "b",
         u"a\uFFFDb"},
        {"\xE2\x82", u"\uFFFD"}, // truncated at the end
        {"\xE2\x82"
         "x",
         u"\uFFFDx"},                                      // truncated before an ASCII letter
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},           // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xF0\x9F\x98"
         "!",
         u"\uFFFD!"},
        {"\xC3\xA9\xC3", u"\u00e9\uFFFD"},
    };
    // A char after a bad sequence must survive: in the cases with 'x' and '!' the ASCII byte is
    // not swallowed as a continuation.
    for (const Case& c : cases)
        EXPECT_EQ(c.wide, Units(Utf8ToWide(c.utf8))) << c.utf8;
}

TEST(Utf8, LoneSurrogatesBecomeReplacementCharacters) {
    const char16_t highAlone[] = {0xD83D, u'x', 0};
    const char16_t lowAlone[] = {0xDE00, 0};
    const char16_t highAtEnd[] = {u'a', 0xD83D, 0};
    // Both halves are present but in the wrong order, so they do not pair and each becomes its own
    // mark.
    const char16_t reversed[] = {0xDE00, 0xD83D, 0};
    // EF BF BD is U+FFFD in UTF-8. The 'x' after the high half is kept, not consumed as the
    // missing low half.
    EXPECT_EQ("\xEF\xBF\xBDx", Bytes(WideToUtf8(highAlone)));
    EXPECT_EQ("\xEF\xBF\xBD", Bytes(WideToUtf8(lowAlone)));
    EXPECT_EQ("a\xEF\xBF\xBD", Bytes(WideToUtf8(highAtEnd)));
    EXPECT_EQ("\xEF\xBF\xBD\xEF\xBF\xBD", Bytes(WideToUtf8(reversed)));
}

TEST(Utf8, ConversionStopsAtTheFirstZero) {
    // The explicit length puts the zero inside the string, so the source really has three
    // characters and stopping is the conversion's doing.
    StringT<char> withZero = NarrowStringFromChars(3, "a\0b");
    EXPECT_EQ(u"a", Units(Utf8ToWide(withZero)));
    String wideZero = StringFromChars(3, u"a\0b");
    EXPECT_EQ("a", Bytes(WideToUtf8(wideZero)));
    // Whether the zero comes before or after the first character outside ASCII.
    EXPECT_EQ(u"a", Units(Utf8ToWide(NarrowStringFromChars(4, "a\0\xC3\xA9"))));
    EXPECT_EQ(u"\u00e9", Units(Utf8ToWide(NarrowStringFromChars(4, "\xC3\xA9\0b"))));
    EXPECT_EQ("a", Bytes(WideToUtf8(StringFromChars(3, u"a\0\u00e9"))));
    EXPECT_EQ("\xC3\xA9", Bytes(WideToUtf8(StringFromChars(3, u"\u00e9\0b"))));
    // A zero in first place leaves nothing to convert.
    EXPECT_TRUE(Utf8ToWide(NarrowStringFromChars(2, "\0a")).IsEmpty());
}

// The ASCII run is read several characters at a time: a zero, or a character outside ASCII, is
// found wherever it stands in a word or after it, for both directions.
TEST(Utf8, AZeroOrACharacterOutsideAsciiIsFoundAtAnyPosition) {
    // The lengths run from less than a word to several words with a remainder; with eight-byte
    // words, 19 bytes are two words and three bytes over.
    for (unsigned int length = 1; length <= 19; ++length) {
        for (unsigned int at = 0; at < length; ++at) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at);
            std::string bytes(length, 'a');
            std::u16string units(length, u'a');
            // Distinct letters, 'a' to 's' at most, so a character that is skipped, repeated or
            // moved cannot go unnoticed.
            for (unsigned int i = 0; i < length; ++i)
                bytes[i] = units[i] = static_cast<char>('a' + i);
            std::string zeroBytes = bytes;
            std::u16string zeroUnits = units;
            zeroBytes[at] = '\0';
            zeroUnits[at] = u'\0';
            EXPECT_EQ(units.substr(0, at), Units(Utf8ToWide(std::string_view(zeroBytes))));
            EXPECT_EQ(bytes.substr(0, at), Bytes(WideToUtf8(std::u16string_view(zeroUnits))));

            std::string accentBytes = bytes;
            // One byte is replaced by two, so the byte string grows by one while the 16-bit string
            // keeps its length.
            accentBytes.replace(at, 1, "\xC3\xA9");
            std::u16string accentUnits = units;
            accentUnits[at] = u'\u00e9';
            EXPECT_EQ(accentUnits, Units(Utf8ToWide(std::string_view(accentBytes))));
            EXPECT_EQ(accentBytes, Bytes(WideToUtf8(std::u16string_view(accentUnits))));
            // The last ASCII character and the first unit above it.
            units[at] = u'\x7f';
            bytes[at] = '\x7f';
            EXPECT_EQ(units, Units(Utf8ToWide(std::string_view(bytes))));
            units[at] = u'\x80';
            // Everything before this position is ASCII and takes one byte each, so the offset in
            // the output is still `at`.
            EXPECT_EQ("\xC2\x80", Bytes(WideToUtf8(std::u16string_view(units))).substr(at, 2));
        }
    }
}

TEST(Utf8, RandomBytesNeverFailAndMendToValidText) {
    // The fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 23, so empty input is tried too.
        std::string bytes(random() % 24, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() % 255 + 1); // no zeros
        String wide = Utf8ToWide(std::string_view(bytes));
        StringT<char> mended = WideToUtf8(wide);
        // Once mended, the text is valid and converts back unchanged.
        EXPECT_EQ(wide.GetView(), Utf8ToWide(mended).GetView());
        // Invalid bytes may change on the first conversion, so the original is not compared; only
        // the mended text has to be stable.
        EXPECT_EQ(Bytes(mended), Bytes(WideToUtf8(Utf8ToWide(mended))));

        std::u16string units(random() % 12, u'\0');
        // About half the units are drawn from the surrogate range D800 to DFFF, which makes lone,
        // reversed and proper pairs all likely. The other half avoids zero, which would end the
        // text early.
        for (char16_t& u : units)
            u = static_cast<char16_t>(random() % 2 ? 0xD800 + random() % 0x800
                                                   : random() % 0xFFFF + 1);
        StringT<char> utf8 = WideToUtf8(std::u16string_view(units));
        EXPECT_EQ(Bytes(utf8), Bytes(WideToUtf8(Utf8ToWide(utf8))));
    }
}

// Characters as the databases count a column's length: a pair of surrogates is one.
TEST(Utf8, CodePointsCountASurrogatePairOnce) {
    EXPECT_EQ(Vantrel::Utf8::CodePoints(u""), 0u);
    EXPECT_EQ(Vantrel::Utf8::CodePoints(u"abc"), 3u);
    // Four units, three characters.
    EXPECT_EQ(Vantrel::Utf8::CodePoints(u"a\U0001F600b"), 3u);
    // A lone surrogate, at the end or before another unit, counts as one.
    EXPECT_EQ(Vantrel::Utf8::CodePoints(std::u16string_view(u"a\xD83D", 2)), 2u);
    // A low half before a high one forms no pair, so the three units count as three.
    EXPECT_EQ(Vantrel::Utf8::CodePoints(std::u16string_view(u"\xDE00\xD83Dx", 3)), 3u);
}
