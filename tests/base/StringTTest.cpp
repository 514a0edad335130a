/*
 * Checks with GoogleTest what a caller can observe of the string class in its 16-bit and 8-bit
 * forms: text, length, capacity, the case flag and the grow step. Wide results are mostly
 * converted to UTF-8 first, so that expected values can be ordinary literals, and refused counts
 * are checked through the code of the thrown Exception. Capacity includes the terminator, which is
 * why so many expectations are the length plus one. The tests build their own strings and do not
 * depend on one another; the one on empty strings also compares the thread heap's block count
 * before and after.
 */
#include "base/StringT.h"
#include "base/VBuffer.h"
#include "platform/Heap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace Vantrel;

namespace {

// The std::string copies the characters before the converted temporary dies at the end of the
// statement. The copy stops at the first zero, so strings with embedded zeros are checked by
// length and single characters instead.
std::string U8(const String& s) {
    return std::string(WideToUtf8(s).GetText());
}

// Passes only if f throws a Vantrel Exception carrying ERROR_OUTOFRANGE. The failure after the
// call is reached when f returns normally; an exception of another type is not caught here and
// goes on to the test framework.
template <typename F>
void ExpectOutOfRange(F&& f) {
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(ERROR_OUTOFRANGE, e.GetCode());
    }
}

} // namespace

TEST(StringT, ConstructionGivesExactStorage) {
    const char16_t* none = nullptr;
    String fromNull(none);
    EXPECT_TRUE(fromNull.IsEmpty());
    EXPECT_EQ(1u, fromNull.GetCapacity());
    EXPECT_TRUE(fromNull == u"");
    EXPECT_EQ(0, fromNull.GetText()[0]);

    // The count is an upper limit on what is read: 10 are asked for, the text ends after 3, and
    // the terminator makes the capacity 4. With a count of 2 the same text is cut to "ab".
    String counted(10, u"abc");
    EXPECT_EQ("abc", U8(counted)); // count clamped to the text
    EXPECT_EQ(4u, counted.GetCapacity());
    EXPECT_EQ("ab", U8(String(2, u"abc")));
    EXPECT_TRUE(String(3, none).IsEmpty());

    EXPECT_EQ("x", U8(String(u'x')));
    EXPECT_EQ("zzzz", U8(String(4, u'z')));
    EXPECT_EQ("", U8(String(0, u'z')));

    // Copy construction takes over the case flag, unlike assignment, which keeps the flag of its
    // target.
    String sensitive(u"Key", 1);
    String copy(sensitive);
    EXPECT_TRUE(copy.IsCaseSensitive());
    EXPECT_EQ(0u, copy.GetGrowBy());
    EXPECT_EQ("Key", U8(copy));

    // The view covers "bcd" while 'e' follows in memory, so the length has to come from the view
    // and not from a search for a terminator. Three characters plus the terminator give capacity
    // 4.
    String fromView(std::u16string_view(u"abcdef").substr(1, 3));
    EXPECT_EQ("bcd", U8(fromView));
    EXPECT_EQ(4u, fromView.GetCapacity());
}

TEST(StringT, IntegerConstructorRadixes) {
    struct Case {
        String value;
        const char* expected;
    };
    // Base 10 writes a sign; the other bases write the value's 64-bit two's complement pattern. So
    // -255 in base 16 is 2^64 - 255, or ffffffffffffff01, and -1 in base 2 is 64 ones. The
    // argument's type decides how it is widened: int -1 fills all 64 bits, while 0xFFFFFFFFu keeps
    // its upper half zero.
    const Case cases[] = {
        {String(int64_t(5), 2), "101"},
        {String(int64_t(-1), 2),
         "1111111111111111111111111111111111111111111111111111111111111111"},
        {String(int64_t(-123), 10), "-123"},
        {String(INT64_MIN, 10), "-9223372036854775808"},
        {String(INT64_MAX, 10), "9223372036854775807"},
        {String(int64_t(255), 16), "ff"},
        {String(int64_t(-255), 16), "ffffffffffffff01"},
        {String(int64_t(35), 36), "z"},
        {String(int64_t(36 * 36), 36), "100"},
        {String(int64_t(-1), 36), "3w5e11264sgsf"},
        {String(-1, 16), "ffffffffffffffff"}, // int: sign-extended to 64 bits
        {String(-1, 10), "-1"},
        {String(0, 10), "0"},
        {String(0xFFFFFFFFu, 16), "ffffffff"}, // unsigned int: zero-extended
        {String(0xFFFFFFFFu, 10), "4294967295"},
        {String(UINT64_MAX, 10), "18446744073709551615"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, U8(c.value));
        EXPECT_EQ(c.value.GetLength() + 1, c.value.GetCapacity());
    }
    EXPECT_EQ("-42", std::string(StringT<char>(-42, 10).GetText()));
    // Digits run from 0-9 through a-z, so 2 to 36 are the usable bases, and these values lie
    // outside them. They are refused with ERROR_ASSERT, not with the ERROR_OUTOFRANGE used for
    // counts.
    for (int radix : {0, 1, 37}) {
        try {
            String s(7, radix);
            ADD_FAILURE() << radix;
        } catch (const Exception& e) {
            EXPECT_EQ(ERROR_ASSERT, e.GetCode());
        }
    }
}

TEST(StringT, DoubleConstructorWritesEightDecimals) {
    EXPECT_EQ("0.50000000", U8(String(0.5)));
    EXPECT_EQ("-2.00000000", U8(String(-2.0)));
    // The ninth decimal, 9, rounds the eighth up from 8 to 9, so the digits are not simply cut
    // off.
    EXPECT_EQ("0.12345679", U8(String(0.123456789)));
    EXPECT_EQ("0.00000000", U8(String(0.0)));
    // Beyond the 35 characters the system reserved we still give the full text.
    EXPECT_EQ("1000000000000000019884624838656.00000000", U8(String(1e30)));
    // 1e308 has 309 digits before the point; the point and eight decimals add 9, so the full
    // length is 318.
    EXPECT_EQ(309u + 9u, String(1e308).GetLength());
}

TEST(StringT, ComparisonsIgnoreCaseUnlessEitherSideIsSensitive) {
    String lower(u"abc"), upper(u"ABC"), sensitive(u"abc", 1);
    EXPECT_TRUE(lower.Equals(upper));
    EXPECT_TRUE(lower == upper);
    EXPECT_EQ(0, upper.Compare(lower));
    EXPECT_FALSE(sensitive.Equals(upper));
    EXPECT_FALSE(upper.Equals(sensitive)); // the other side's flag counts too
    EXPECT_TRUE(sensitive.Equals(lower));
    EXPECT_TRUE(upper.EqualsText(u"abc"));
    EXPECT_FALSE(sensitive.EqualsText(u"ABC"));
    EXPECT_TRUE(u"ABC" == lower);
    EXPECT_TRUE(lower != u"abd");
    EXPECT_TRUE(lower.EqualsView(std::u16string(u"AbC")));
    EXPECT_FALSE(lower.EqualsText(u"ab"));
    EXPECT_FALSE(lower.EqualsText(u"abcd"));
    // Null text counts as empty: it differs from "abc" but equals an empty string.
    EXPECT_FALSE(lower.EqualsText(nullptr));
    EXPECT_TRUE(String().EqualsText(nullptr));
    EXPECT_TRUE(String(u"Q").EqualsChar(u'q'));
    EXPECT_FALSE(String(u"Q", 1).EqualsChar(u'q'));

    // Folding to lower case: '_' (0x5F) sorts before 'a' ignoring case, after 'Z' exactly.
    EXPECT_GT(String(u"Z").Compare(String(u"_")), 0);
    // Exactly, 'Z' is 0x5A and sorts before 0x5F. Ignoring case it becomes 'z', 0x7A, and sorts
    // after it, so the same two texts change order with the flag.
    EXPECT_LT(String(u"Z", 1).Compare(String(u"_")), 0);
    EXPECT_LT(String(u"Z").Compare(String(u"_", 1)), 0);
    EXPECT_TRUE(String(u"_") < String(u"a"));
    EXPECT_TRUE(String(u"Z", 1) < String(u"_"));
    EXPECT_LT(String(u"ab").Compare(String(u"abc")), 0);
    EXPECT_GT(String(u"abc").CompareText(u"ab"), 0);
    // Exact order is by unsigned code value.
    EXPECT_LT(String(u"a", 1).Compare(String(u"\u00e9")), 0);
    // The first byte of the UTF-8 text is 0xC3. Taken as a signed char it would be negative and
    // sort before 'a'; as an unsigned value it is 195 against 97, which gives the order expected
    // here.
    EXPECT_LT(StringT<char>("a", 1).CompareView("\xC3\xA9"), 0);

    EXPECT_TRUE(String(u"b").Greater(String(u"A")));
    EXPECT_TRUE(String(u"B").GreaterOrEqual(String(u"b")));
    EXPECT_TRUE(String(u"B").LessOrEqual(String(u"b")));
}

// Comparing texts that share a run of any length, differing (in case or not) at any place of a
// machine word, in both character widths: the order is the folded or exact order of the codes.
TEST(StringT, ComparisonsOfTextsWithLongCommonRuns) {
    // The fixed seed produces the same sequence on each run, so a failing round can be reproduced.
    std::mt19937 random(11);
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    auto reference = [&](const std::u16string& a, const std::u16string& b, bool exact) {
        auto fold = [exact](char16_t c) -> unsigned {
            return !exact && c >= u'A' && c <= u'Z' ? c + 32 : c;
        };
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (fold(a[i]) != fold(b[i]))
                return fold(a[i]) < fold(b[i]) ? -1 : 1;
        // The sizes are made signed before subtracting; an unsigned difference of 3 and 5 would
        // wrap to a huge positive number instead of giving -2.
        return sign(static_cast<int>(a.size()) - static_cast<int>(b.size()));
    };
    const std::u16string letters = u"aAbB_\u00e9";
    for (int round = 0; round < 2000; ++round) {
        std::u16string a(random() % 20, u'a');
        for (char16_t& c : a)
            c = letters[random() % letters.size()];
        // b starts as a random prefix of a and gets up to three more letters, so the texts usually
        // agree for a while and then part at varying offsets, including none at all.
        std::u16string b = a.substr(0, random() % (a.size() + 1));
        for (size_t extra = random() % 4; extra > 0; --extra)
            b += letters[random() % letters.size()];
        // Flipping 0x20 turns 'a' (0x61) into 'A' (0x41), which matters only to the exact order,
        // but turns '_' (0x5F) into 0x7F, which is a difference in both orders.
        if (!b.empty() && random() % 2)
            b[random() % b.size()] ^= 0x20; // a letter in the other case, or another sign
        for (bool exact : {false, true}) {
            const String left(a.c_str(), exact ? 1 : 0);
            // The right side stays insensitive in both passes; the flag on the left alone has to
            // switch the comparison to exact.
            const String right(b.c_str());
            EXPECT_EQ(reference(a, b, exact), sign(left.Compare(right)))
                << U8(left) << " / " << U8(right) << (exact ? " exact" : "");
            // Characters from 0x80 up become one '~' each, so the narrow texts keep the lengths
            // and offsets of the wide ones. All bytes then lie below 0x80, and widening them for
            // the reference cannot sign-extend.
            std::string narrowA, narrowB;
            for (char16_t c : a)
                narrowA += c < 0x80 ? static_cast<char>(c) : '~';
            for (char16_t c : b)
                narrowB += c < 0x80 ? static_cast<char>(c) : '~';
            const NarrowString narrowLeft(narrowA.c_str(), exact ? 1 : 0);
            EXPECT_EQ(reference(std::u16string(narrowA.begin(), narrowA.end()),
                                std::u16string(narrowB.begin(), narrowB.end()), exact),
                      sign(narrowLeft.CompareView(narrowB)))
                << narrowA << " / " << narrowB;
        }
    }
}

TEST(StringT, PartialComparisons) {
    String s(u"Hello World");
    EXPECT_EQ(0, s.CompareN(u"HELLO there", 5));
    EXPECT_NE(0, String(u"Hello", 1).CompareN(u"HELLO", 5));
    EXPECT_LT(String(u"He").CompareN(u"Hello", 5), 0); // the shorter text ends first
    EXPECT_EQ(0, s.CompareN(u"Help", 3));
    EXPECT_EQ(0, s.CompareAt(String(u"world"), 6, 5));
    EXPECT_EQ(0, s.CompareAt(u"WOR", 6, 3));
    // Position 50 is brought down to the length, 11, where nothing is left, and nothing compared
    // with "" is equal.
    EXPECT_EQ(0, s.CompareAt(u"", 50, 3)); // position clamped to the length
    EXPECT_EQ(0, s.CompareRight(String(u"ORLD"), 4));
    EXPECT_EQ(0, s.CompareRight(u"hello world", 100)); // n clamped to the length
    EXPECT_NE(0, s.CompareRight(u"worle", 5));
}

TEST(StringT, AssignmentKeepsTargetFlagsAndHandlesOwnText) {
    String target(u"x");
    String source(u"Text", 1);
    target.SetGrowBy(8);
    // Assign copies the characters only. The target keeps flag 0 and grow step 8, and its capacity
    // is 4 + 1 = 5: the grow step adds no room on assignment.
    target.Assign(source);
    EXPECT_FALSE(target.IsCaseSensitive());
    EXPECT_EQ(8u, target.GetGrowBy());
    EXPECT_EQ(5u, target.GetCapacity());
    target = target; // self-assignment
    EXPECT_EQ("Text", U8(target));
    target.AssignText(target.GetText());
    EXPECT_EQ("Text", U8(target));
    // The source pointer lies inside the storage being replaced, so the characters must be copied
    // before that storage is overwritten or released. "Text" from offset 1 gives "ext", and the
    // SetText call below takes two characters from offset 1 of that, "xt".
    target.AssignText(target.GetText() + 1); // a suffix of its own storage
    EXPECT_EQ("ext", U8(target));
    EXPECT_EQ(4u, target.GetCapacity());
    target.SetText(2, target.GetText() + 1);
    EXPECT_EQ("xt", U8(target));
    target = u'c';
    EXPECT_EQ("c", U8(target));
    target.Clear();
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_EQ(1u, target.GetCapacity());

    String builder;
    builder.SetGrowBy(100);
    builder.AppendText(u"built");
    String moved(u"old", 1);
    // Move assignment takes the text but keeps the target's flag 1, although builder has 0. The
    // capacity is 5 + 1 = 6, whatever room the grow step of 100 gave builder.
    moved = std::move(builder);
    EXPECT_EQ("built", U8(moved));
    EXPECT_TRUE(moved.IsCaseSensitive());
    EXPECT_EQ(6u, moved.GetCapacity());
    EXPECT_EQ(0, builder.GetText()[builder.GetLength()]); // still a valid string
}

TEST(StringT, DirectWriting) {
    String s;
    s.SetLength(3, u'-');
    EXPECT_EQ("---", U8(s));
    EXPECT_EQ(4u, s.GetCapacity());

    // All ten characters and the terminator, index 10, come back as zero, so nothing of "---"
    // shows through. The length stays 10 while the caller writes.
    char16_t* p = s.GetBufferSetLength(10);
    EXPECT_EQ(10u, s.GetLength());
    for (unsigned int i = 0; i <= 10; ++i)
        EXPECT_EQ(0, p[i]);
    p[0] = u'h';
    p[1] = u'i';
    // ReleaseBuffer takes the length from the first zero: after 'h' and 'i' it is 2, and the
    // capacity shrinks to 3. Without this call GetLength would still say 10.
    s.ReleaseBuffer();
    EXPECT_EQ("hi", U8(s));
    EXPECT_EQ(3u, s.GetCapacity());

    s.SetText(3, u"a\0b"); // exactly count characters, zeros included
    EXPECT_EQ(3u, s.GetLength());
    EXPECT_EQ(u'b', s[2]);

    s.SetLength(4, 0);
    s.SetAt(0, u'o');
    s.SetAt(1, u'k');
    EXPECT_EQ(4u, s.GetLength()); // SetAt leaves the length alone
    s.ReleaseBuffer();
    EXPECT_EQ("ok", U8(s));
}

TEST(StringT, CountsOutOfRange) {
    String s(u"abc");
    // With the terminator added, a count of 0xFFFFFFFF would wrap to 0 in 32 bits, so it has to be
    // refused before any size is computed from it.
    ExpectOutOfRange([&] { s.SetText(0xFFFFFFFFu, u"x"); });
    ExpectOutOfRange([&] { s.SetLength(0xFFFFFFFFu, u'x'); });
    ExpectOutOfRange([&] { s.GetBufferSetLength(0xFFFFFFFFu); });
    String t(u"abc");
    // The count is refused before any character is read (volatile: a count unknown when
    // compiling, as it would be in real use).
    volatile unsigned int huge = 0xFFFFFFFCu;
    ExpectOutOfRange([&] { t.Append(u"xyz", huge); }); // 3 + that passes 0xFFFFFFFE
    EXPECT_EQ("abc", U8(t));                           // unchanged
    StringT<char> n("ab");
    // Together with the two characters present this makes 0xFFFFFFFF, one above the limit, as 3 +
    // 0xFFFFFFFC did for the wide string.
    huge = 0xFFFFFFFDu;
    ExpectOutOfRange([&] { n.Append("x", huge); });
    ExpectOutOfRange([&] { n.SetText(0xFFFFFFFFu, "x"); });
}

TEST(StringT, AppendFollowsGrowStep) {
    String s;
    s.AppendText(u"abc");
    EXPECT_EQ(4u, s.GetCapacity()); // grow step 0: exact
    s.AppendChar(u'd');
    EXPECT_EQ(5u, s.GetCapacity());
    s.SetGrowBy(10);
    s.AppendText(u"e");
    // "abcd" filled its capacity of 5. One more character needs 6, and the grow step of 10 is
    // added on top, giving 16. The next five characters need 11 and cause no growth.
    EXPECT_EQ(6u + 10u, s.GetCapacity()); // missing room plus the grow step
    s.AppendText(u"fghij");
    EXPECT_EQ(16u, s.GetCapacity()); // still fits
    EXPECT_EQ("abcdefghij", U8(s));
    s += s; // appending itself while the storage moves
    EXPECT_EQ("abcdefghijabcdefghij", U8(s));
    // Offset 18 of 20 is the string's own last two characters, "ij", so the source may move with
    // the storage while it is being appended.
    s.Append(s.GetText() + 18, 2);
    EXPECT_EQ("abcdefghijabcdefghijij", U8(s));
    // Null text is ignored even with a count of 5, and so is a count of 0; the length stays at 20
    // + 2 = 22.
    s.Append(nullptr, 5);
    s.Append(u"zz", 0);
    s.AppendText(nullptr);
    EXPECT_EQ(22u, s.GetLength());
    s += std::u16string_view(u"!?");
    EXPECT_EQ(u'?', *s.LastChar());
}

TEST(StringT, ConcatenationFlags) {
    String sensitive(u"A", 1);
    // The left operand's flag passes through the whole chain: sensitive + u"b" is sensitive, and
    // so are the sums built on it. When a literal stands on the left, as in u"x" + sensitive
    // below, the result has flag 0.
    String r = sensitive + u"b" + String(u"c") + u'd';
    EXPECT_EQ("Abcd", U8(r));
    EXPECT_TRUE(r.IsCaseSensitive());
    EXPECT_EQ(5u, r.GetCapacity());
    // A view need not end in a terminator: only its own characters are taken.
    const std::u16string_view part = std::u16string_view(u"efgh").substr(0, 2);
    String v = sensitive + part;
    EXPECT_EQ("Aef", U8(v));
    EXPECT_TRUE(v.IsCaseSensitive());
    EXPECT_EQ(4u, v.GetCapacity());
    String l = u"x" + sensitive;
    EXPECT_EQ("xA", U8(l));
    EXPECT_FALSE(l.IsEmpty());
    EXPECT_FALSE(l.IsCaseSensitive());
    StringT<char> n = "ab" + StringT<char>("cd") + "ef";
    EXPECT_STREQ("abcdef", n.GetText());
}

TEST(StringT, Access) {
    String s(u"abc");
    EXPECT_EQ(u'b', *s.CharAt(1));
    EXPECT_EQ(0, *s.CharAt(3));
    // An index at or past the length reads as a zero character, so callers may look one character
    // ahead without checking the length.
    EXPECT_EQ(0, *s.CharAt(1000));
    EXPECT_EQ(u'c', *s.LastChar());
    EXPECT_EQ(0, *String().LastChar());
    EXPECT_EQ(u'a', s[0]);
    EXPECT_EQ(0, s[99]);

    VBuffer bytes = s.GetBytes();
    // The buffer includes the terminator: 4 characters of 2 bytes are 8, and byte 6 is the first
    // byte of the terminator. In the narrow form "abc" gives 4 bytes.
    ASSERT_EQ(8u, bytes.GetSize()); // capacity characters, two bytes each
    EXPECT_EQ('a', bytes.GetData()[0]);
    EXPECT_EQ(0, bytes.GetData()[6]);
    EXPECT_EQ(3u, StringT<char>("abc").GetBytes().GetSize() - 1);

    EXPECT_EQ(u"abc", s.GetView());
}

TEST(StringT, ToIntReadsLikeAtoi) {
    struct Case {
        const char16_t* text;
        int expected;
    };
    // Leading white space and one sign are accepted, then digits up to the first other character.
    // A space after the sign leaves no number, so "- 5" is 0. Values outside the range of int stop
    // at INT_MAX or INT_MIN.
    const Case cases[] = {
        {u"42", 42},
        {u"  \t\n-17abc", -17},
        {u"+8", 8},
        {u"abc", 0},
        {u"", 0},
        {u"- 5", 0},
        {u"99999999999", INT_MAX},
        {u"-99999999999", INT_MIN},
        {u"-2147483648", INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, String(c.text).ToInt()) << U8(String(c.text));
}

TEST(StringT, Hash) {
    EXPECT_EQ(0u, String().Hash());
    // Each step is h * 31 + code, starting from 0: 97 * 31 + 98 = 3105. Without the case flag
    // letters are folded to lower case first, because strings that compare equal must hash alike;
    // with it "AB" gives 65 * 31 + 66 = 2081.
    EXPECT_EQ(97u * 31 + 98, String(u"ab").Hash());
    EXPECT_EQ(String(u"ab").Hash(), String(u"AB").Hash());
    EXPECT_NE(String(u"ab", 1).Hash(), String(u"AB", 1).Hash());
    EXPECT_EQ(65u * 31 + 66, String(u"AB", 1).Hash());
    // 32-bit wrap-around.
    String longText(40, u'z');
    uint32_t h = 0;
    for (int i = 0; i < 40; ++i)
        h = h * 31 + u'z';
    EXPECT_EQ(h, longText.Hash());
}

TEST(StringT, SubstringsAndEdits) {
    String abc(u"abc", 1);
    EXPECT_EQ("", U8(abc.Mid(5, 2)));
    EXPECT_FALSE(abc.Mid(5, 2).IsCaseSensitive()); // past the end: flag 0
    // A start equal to the length already counts as past the end, so the empty result has flag 0
    // although abc has 1.
    EXPECT_FALSE(abc.MidToEnd(3).IsCaseSensitive());
    EXPECT_TRUE(abc.Mid(1, 1).IsCaseSensitive());
    EXPECT_EQ("bc", U8(abc.Mid(1, 100)));
    EXPECT_EQ("abc", U8(abc.Left(10)));
    EXPECT_EQ("", U8(abc.Left(0)));
    EXPECT_EQ("bc", U8(abc.Right(2)));
    EXPECT_EQ("abc", U8(abc.Right(7)));
    EXPECT_EQ("c", U8(abc.MidToEnd(2)));
    // The editing calls return new strings and leave abc as it was, so each expectation here
    // starts again from "abc".
    EXPECT_EQ("ac", U8(abc.Delete(1, 1)));
    EXPECT_EQ("abc", U8(abc.Delete(1, 0)));
    // The count is limited to what is left after the start. Adding 1 and 0xFFFFFFFF directly would
    // wrap to 0 in 32 bits.
    EXPECT_EQ("a", U8(abc.Delete(1, 0xFFFFFFFFu)));
    EXPECT_EQ("abc", U8(abc.Delete(9, 1)));
    EXPECT_EQ("aXbc", U8(abc.Insert(1, u"X")));
    EXPECT_EQ("abcXY", U8(abc.Insert(50, String(u"XY"))));
    EXPECT_TRUE(abc.Insert(0, u"").IsCaseSensitive());

    // The white space removed includes vertical tab (\x0B) and form feed. Trim works on both ends,
    // TrimLeft leaves the right end alone, and the space between a and b stays.
    String spaced(u" \t\r\n\v\fa b\x0B ");
    EXPECT_EQ("a b", U8(spaced.Trim()));
    EXPECT_EQ("a b\x0B ", U8(spaced.TrimLeft()));
    EXPECT_EQ("", U8(String(u"   ").Trim()));
    EXPECT_STREQ("x y", StringT<char>("\t x y\n").Trim().GetText());

    String mixed(u"MiXed_\u00c9z");
    EXPECT_EQ("mixed_\xC3\x89z", U8(mixed.ToLower())); // only A-Z fold
    EXPECT_EQ("MIXED_\xC3\x89Z", U8(mixed.ToUpper()));
    EXPECT_STREQ("abc", StringT<char>("AbC").ToLower().GetText());
}

TEST(StringT, Find) {
    String abab(u"abab");
    unsigned int pos = 99;
    EXPECT_FALSE(abab.Find(u"", pos));
    EXPECT_FALSE(abab.Find(String(), pos));
    EXPECT_FALSE(abab.Find(u"a", pos, 4)); // start equal to the length
    EXPECT_EQ(99u, pos);                   // untouched on failure
    EXPECT_TRUE(abab.Find(u"b", pos));
    EXPECT_EQ(1u, pos);
    EXPECT_TRUE(abab.Find(u"ab", pos, 1));
    EXPECT_EQ(2u, pos);
    // The match starts well at 1 but needs four characters where three are left, so the search
    // must stop at the end of the text.
    EXPECT_FALSE(abab.Find(u"bab!", pos)); // runs past the end
    EXPECT_TRUE(abab.Find(u"BA", pos));    // case ignored
    EXPECT_EQ(1u, pos);
    // A sensitive search text is enough to make the search exact, the same rule as in comparisons.
    EXPECT_FALSE(abab.Find(String(u"BA", 1), pos));
    EXPECT_TRUE(abab.Find(u'B', pos, 2));
    EXPECT_EQ(3u, pos);

    struct Last {
        unsigned int start;
        bool found;
        unsigned int position;
    };
    // The start is an exclusive upper bound for where a match may begin. With 2, index 1 is still
    // allowed and holds 'b'; with 1, only index 0 is left, an 'a'; 0 leaves nothing; 100 is
    // limited to the length 4 and finds index 3.
    for (const Last& c : {Last{2, true, 1}, Last{4, true, 3}, Last{0, false, 0}, Last{100, true, 3},
                          Last{1, false, 0}}) {
        // A value that no search here can return, so that a failed search which wrote to pos would
        // be noticed.
        pos = 77;
        EXPECT_EQ(c.found, abab.FindLast(u"b", pos, c.start)) << c.start;
        EXPECT_EQ(c.found ? c.position : 77u, pos) << c.start;
    }
    EXPECT_TRUE(abab.FindLast(u"AB", pos, 4));
    EXPECT_EQ(2u, pos);
    EXPECT_TRUE(abab.FindLast(u"ab", pos, 3)); // an occurrence beginning before start
    EXPECT_EQ(2u, pos);
    EXPECT_FALSE(String().FindLast(u"a", pos, 0));
    EXPECT_FALSE(abab.FindLast(u"", pos, 4));

    EXPECT_TRUE(abab.FindOneOf(u"xb", pos));
    EXPECT_EQ(1u, pos);
    EXPECT_FALSE(abab.FindOneOf(u"B", pos)); // exact
    EXPECT_FALSE(abab.FindOneOf(u"", pos));
    EXPECT_FALSE(abab.FindOneOf(nullptr, pos));
    EXPECT_FALSE(abab.FindOneOf(u"a", pos, 4));
    EXPECT_TRUE(abab.FindOneOf(u"a", pos, 1));
    EXPECT_EQ(2u, pos);

    StringT<char> narrow("Content-Type");
    EXPECT_TRUE(narrow.Find("type", pos));
    EXPECT_EQ(8u, pos);
}

TEST(StringT, ReplaceAll) {
    EXPECT_EQ("xyxyxy", U8(String(u"aAa").ReplaceAll(u"A", u"xy")));
    EXPECT_EQ("axya", U8(String(u"aAa", 1).ReplaceAll(u"A", u"xy")));
    // The sensitive search text makes matching exact although the searched string is not, so just
    // the middle letter is replaced.
    EXPECT_EQ("axya", U8(String(u"aAa").ReplaceAll(String(u"A", 1), String(u"xy"))));
    // An empty search text matches nowhere and the text comes back unchanged, but the result does
    // not take over the source's flag 1.
    String copy = String(u"abc", 1).ReplaceAll(u"", u"x");
    EXPECT_EQ("abc", U8(copy));
    EXPECT_FALSE(copy.IsCaseSensitive());
    EXPECT_EQ("a--b--", U8(String(u"a,b,").ReplaceAll(u",", u"--", 0)));
    EXPECT_EQ("ab", U8(String(u"a<>b").ReplaceAll(u"<>", u"")));
    EXPECT_EQ("aaaa", U8(String(u"aa").ReplaceAll(u"a", u"aa"))); // no rescanning
    String s(u"x.y");
    // The replacement contains the search text itself. The search continues behind the match in
    // the source, so the single '.' becomes ".x.y." once and the result is "x" + ".x.y." + "y".
    EXPECT_EQ("x.x.y.y", U8(s.ReplaceAll(u".", u".x.y.", 3)));
    StringT<char> n("a&b&c");
    EXPECT_STREQ("a&amp;b&amp;c", n.ReplaceAll("&", "&amp;").GetText());
}

TEST(StringT, QuotingAndLetterSwap) {
    // The quote is put at both ends and doubled inside: six characters become nine. An empty text
    // still gives the two outer quotes.
    EXPECT_EQ("'O''Hara'", U8(String(u"O'Hara").SqlQuote()));
    EXPECT_EQ("''", U8(String().SqlQuote()));
    EXPECT_EQ("\"say \"\"hi\"\"\"", U8(String(u"say \"hi\"").Quote(u'"')));
    EXPECT_FALSE(String(u"a", 1).SqlQuote().IsCaseSensitive());

    String text(u"Session-0123456789 abcXYZ_!\u00e9");
    String swapped = text.SwapLetters();
    EXPECT_NE(text.GetView(), swapped.GetView());
    // Applying the swap twice gives the original back, so one method both changes and restores the
    // text.
    EXPECT_EQ(text.GetView(), swapped.SwapLetters().GetView());
    for (unsigned int i = 0; i < text.GetLength(); ++i) {
        char16_t a = text[i], b = swapped[i];
        if (a >= u'a' && a <= u'z')
            EXPECT_TRUE(b >= u'a' && b <= u'z');
        else if (a >= u'A' && a <= u'Z')
            EXPECT_TRUE(b >= u'A' && b <= u'Z');
        else
            EXPECT_EQ(a, b); // digits, punctuation and others unchanged
    }
}

TEST(StringT, Builders) {
    EXPECT_EQ("abc", U8(MakeString(u"abc")));
    EXPECT_FALSE(MakeString(u"abc").IsCaseSensitive());
    EXPECT_STREQ("abc", MakeNarrowString("abc").GetText());
    EXPECT_TRUE(MakeNarrowString(nullptr).IsEmpty());

    String chars = StringFromChars(3, u"a\0bc", 1);
    EXPECT_EQ(3u, chars.GetLength()); // exactly count characters, not zero-terminated ones
    EXPECT_EQ(u'b', chars[2]);
    EXPECT_TRUE(chars.IsCaseSensitive());
    EXPECT_EQ(2u, NarrowStringFromChars(2, "xyz").GetLength());

    // Seven bytes hold three whole characters, since 7 / 2 is 3; the odd last byte '?' is dropped
    // and the terminator makes the capacity 4.
    VBuffer bytes(7, "h\0i\0!\0?");
    String fromBuffer = StringFromBuffer(bytes);
    EXPECT_EQ("hi!", U8(fromBuffer)); // size / 2 characters
    EXPECT_EQ(4u, fromBuffer.GetCapacity());
    StringT<char> narrowFromBuffer = NarrowStringFromBuffer(VBuffer(3, "abc"), 1);
    EXPECT_STREQ("abc", narrowFromBuffer.GetText());
    EXPECT_TRUE(narrowFromBuffer.IsCaseSensitive());
    EXPECT_TRUE(StringFromBuffer(VBuffer()).IsEmpty());
}

TEST(StringT, NarrowFormFollowsTheSameRules) {
    StringT<char> a("Host"), b("HOST"), exact("Host", 1);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(exact == b);
    EXPECT_TRUE(a == "host");
    EXPECT_EQ(0, a.CompareN("hOsTs", 4));
    EXPECT_EQ(5u, a.GetCapacity());
    StringT<char> built;
    built.SetGrowBy(32);
    for (int i = 0; i < 100; ++i)
        built += 'x';
    EXPECT_EQ(100u, built.GetLength());
    // Appending one character at a time must not pile up more spare room than a single grow step:
    // 100 characters, the terminator and 32.
    EXPECT_LE(built.GetCapacity(), 101u + 32u);
}

// A long series of appends leaves room in the block above the capacity; everything a caller can
// see keeps following the capacity: CharAt past it, GetBytes, writing up to it directly.
TEST(StringT, RoomBeyondTheCapacityStaysHidden) {
    // With grow step 0 the capacity must read as exactly length + 1 after each append; with 3 it
    // may exceed that by up to 3.
    for (unsigned int growBy : {0u, 3u}) {
        SCOPED_TRACE(growBy);
        String s;
        s.SetGrowBy(growBy);
        std::u16string expected;
        for (int i = 0; i < 2000; ++i) {
            const char16_t c = static_cast<char16_t>(u'a' + i % 26);
            s.AppendChar(c);
            expected += c;
            if (growBy == 0)
                ASSERT_EQ(s.GetLength() + 1, s.GetCapacity());
            else
                ASSERT_LE(s.GetCapacity(), s.GetLength() + 1 + growBy);
        }
        EXPECT_TRUE(s.GetView() == expected);
        EXPECT_EQ(u'\0', s[s.GetCapacity() - 1]);
        EXPECT_EQ(u'\0', s[s.GetCapacity() + 5]); // inside the hidden room: still nothing
        EXPECT_EQ(s.GetCapacity() * 2, s.GetBytes().GetSize());

        // Appending its own characters while the block may move.
        s.Append(s.GetText() + 1990, 10);
        expected += expected.substr(1990, 10);
        EXPECT_TRUE(s.GetView() == expected);

        // A moved string takes the room with it; the target is exact afterwards.
        String target(u"x");
        target = std::move(s);
        EXPECT_TRUE(target.GetView() == expected);
        EXPECT_EQ(target.GetLength() + 1, target.GetCapacity());
        target.AppendText(u"yz");
        EXPECT_EQ(target.GetLength() + 1 + target.GetGrowBy(), target.GetCapacity());

        // Direct writing ends at the capacity, not at the block's end.
        String direct;
        direct.SetGrowBy(growBy);
        for (int i = 0; i < 100; ++i)
            direct.AppendChar(u'q');
        // ReleaseBuffer must find the terminator at index 100 and then report 101, dropping any
        // grow-step room that was visible before.
        direct.ReleaseBuffer();
        EXPECT_EQ(100u, direct.GetLength());
        EXPECT_EQ(101u, direct.GetCapacity());
    }
}

// Empty strings hold no block of their own: a request makes thousands of them.
TEST(StringT, EmptyStringsTakeNoHeapBlockAndStayWritable) {
    Platform::Heap* heap = GetThreadHeap();
    const uint64_t before = heap->Stats().blocks;
    {
        std::vector<String> empties(100);
        String cleared(u"text");
        cleared.Clear();
        // Clear has to give back the block that held "text", and copying the cleared string must
        // not take a new one; otherwise the block count below would differ.
        empties.push_back(cleared);
        empties.push_back(String(u"abc").Mid(5, 2));
        EXPECT_EQ(before, heap->Stats().blocks);
        for (const String& s : empties) {
            EXPECT_EQ(1u, s.GetCapacity());
            EXPECT_EQ(0, s.GetText()[0]);
            EXPECT_EQ(2u, s.GetBytes().GetSize());
        }
    }

    // Each way of writing into an empty string gives it a block of its own.
    String appended;
    appended.AppendChar(u'a');
    appended.Append(u"bc", 2);
    EXPECT_EQ("abc", U8(appended));
    String nothing;
    nothing.Append(u"", 0);
    nothing.AppendText(nullptr);
    EXPECT_TRUE(nothing.IsEmpty());
    String buffer;
    // A length of 0 still has to provide one writable character, because the caller may store the
    // terminator itself, as the next line does. A zero shared between empty strings could not be
    // handed out here.
    char16_t* raw = buffer.GetBufferSetLength(0);
    raw[0] = 0;
    buffer.ReleaseBuffer();
    EXPECT_TRUE(buffer.IsEmpty());
    // The characters not written stay zero, so after 'x' the length becomes 1 and the capacity 2,
    // not 4.
    char16_t* written = buffer.GetBufferSetLength(3);
    written[0] = u'x';
    buffer.ReleaseBuffer();
    EXPECT_EQ("x", U8(buffer));
    EXPECT_EQ(2u, buffer.GetCapacity());
}

TEST(StringT, MovedStringsLeaveAnEmptyStringBehind) {
    String source(u"moved", 1);
    source.SetGrowBy(16);
    source += u" text";
    String target(std::move(source));
    EXPECT_EQ("moved text", U8(target));
    EXPECT_TRUE(target.IsCaseSensitive());
    // The grow step of 16 left spare room in source, yet the new string reports just its 10
    // characters and the terminator. Move construction also takes the flag, where move assignment
    // keeps the target's.
    EXPECT_EQ(11u, target.GetCapacity()); // a new string's capacity is exact
    EXPECT_TRUE(source.IsEmpty());        // NOLINT(bugprone-use-after-move): left valid
    EXPECT_EQ(0, source.GetText()[0]);
    source = u"again";
    EXPECT_EQ("again", U8(source));

    String assigned(u"old");
    assigned = std::move(target);
    EXPECT_EQ("moved text", U8(assigned));
    EXPECT_EQ(11u, assigned.GetCapacity());
}
