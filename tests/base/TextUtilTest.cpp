/*
 * Pins down character classes, ASCII case mapping, hex conversion, the byte-collecting output
 * streams and the splitting of connection strings. Each test feeds literals to free functions or
 * to a stream and compares exact results, and no state passes between tests. The stream tests hand
 * a NarrowString's address to a VNarrowStringStream, sometimes with a VUtf8Stream in front of it,
 * and read the string back through Narrow. Bad hex input is judged by the code of the exception it
 * raises.
 */
#include "base/TextUtil.h"
#include "base/Exception.h"
#include "base/VStringStream.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vantrel;

namespace {
// Copies by the stored length, not up to a terminator, so a stray zero byte or a wrong length
// makes a comparison fail.
std::string Narrow(const NarrowString& s) {
    return std::string(s.GetText(), s.GetLength());
}
} // namespace

TEST(TextUtil, EmptyAndBlank) {
    EXPECT_TRUE(IsEmptyText(nullptr));
    EXPECT_TRUE(IsEmptyText(u""));
    EXPECT_FALSE(IsEmptyText(u" "));
    EXPECT_TRUE(IsEmptyNarrowText(nullptr));
    EXPECT_TRUE(IsEmptyNarrowText(""));
    EXPECT_FALSE(IsEmptyNarrowText("x"));

    EXPECT_TRUE(IsBlankText(nullptr));
    EXPECT_TRUE(IsBlankText(u""));
    EXPECT_TRUE(IsBlankText(u"\t\n\r  "));
    // Vertical tab and form feed count as content here, so a single one among spaces makes the
    // text not blank.
    EXPECT_FALSE(IsBlankText(u"\v"));
    EXPECT_FALSE(IsBlankText(u" \f "));
    EXPECT_FALSE(IsBlankText(u"  x "));
}

TEST(TextUtil, SpaceAndDigitClasses) {
    for (char16_t c : {u'\t', u'\n', u'\r', u' '}) {
        EXPECT_TRUE(IsSpaceChar(c)) << int(c);
        EXPECT_TRUE(IsWhiteSpaceChar(c)) << int(c);
    }
    // IsWhiteSpaceChar is the wider class: it adds codes 11 and 12, so the two functions are not
    // interchangeable.
    for (char16_t c : {u'\v', u'\f'}) {
        EXPECT_FALSE(IsSpaceChar(c)) << int(c);
        EXPECT_TRUE(IsWhiteSpaceChar(c)) << int(c);
    }
    // The no-break space stays out, and so does 8, the code just below tab.
    EXPECT_FALSE(IsWhiteSpaceChar(0xA0));
    EXPECT_FALSE(IsWhiteSpaceChar(8));

    EXPECT_TRUE(IsDigitChar(u'0'));
    EXPECT_TRUE(IsDigitChar(u'9'));
    EXPECT_FALSE(IsDigitChar(u'a'));
    EXPECT_FALSE(IsDigitChar(0x0660)); // Arabic-Indic zero is not a C-locale digit

    for (char16_t c : std::u16string(u"0123456789abcdefABCDEF"))
        EXPECT_TRUE(IsHexDigit(c)) << int(c);
    // Mostly the neighbours of the accepted ranges: '/' and ':' enclose the digits, '@' and '`'
    // precede 'A' and 'a'. An off-by-one bound would let one of them in.
    for (char16_t c : std::u16string(u"gG/:@`xZ \xFF10"))
        EXPECT_FALSE(IsHexDigit(c)) << int(c);
    EXPECT_TRUE(IsHexDigitNarrow('f'));
    EXPECT_FALSE(IsHexDigitNarrow('g'));
    EXPECT_FALSE(IsHexDigitNarrow('\xB1')); // sign-extended to 0xFFB1
}

TEST(TextUtil, LetterTable) {
    // Every code below 256 against the documented ranges.
    auto expected = [](unsigned c) {
        // Both ends belong to the range.
        auto in = [c](unsigned a, unsigned b) { return c >= a && c <= b; };
        return in(0x41, 0x5A) || in(0x61, 0x7A) || in(0x80, 0x9C) || in(0x9F, 0xA7) ||
               in(0xC0, 0xC2) || c == 0xC4 || in(0xC7, 0xCF) || in(0xD2, 0xD4) || c == 0xD6 ||
               in(0xD9, 0xDD) || in(0xE0, 0xE2) || c == 0xE4 || in(0xE7, 0xEF) || in(0xF2, 0xF4) ||
               c == 0xF6 || in(0xF9, 0xFD) || c == 0xFF;
    };
    for (unsigned c = 0; c < 256; ++c)
        EXPECT_EQ(expected(c), IsLetter(static_cast<char16_t>(c))) << std::hex << c;
    // Above the table's 256 entries the samples all count as letters, even 0xFFFF, which is no
    // assigned character.
    EXPECT_TRUE(IsLetter(0x4E2D));
    EXPECT_TRUE(IsLetter(0x100));
    EXPECT_TRUE(IsLetter(0xFFFF));
    // 0xD7, the multiplication sign, falls in the gap between 0xD6 and 0xD9.
    EXPECT_FALSE(IsLetter(0xD7));
    EXPECT_TRUE(IsLetter(0xE9));
    EXPECT_FALSE(IsLetter(u'5'));
}

TEST(TextUtil, CaseInPlaceTouchesAsciiLettersOnly) {
    // C3 A9 is one accented letter in UTF-8. Changing either byte would break the sequence, so
    // bytes above 0x7F must pass untouched.
    char narrow[] = "abc-XYZ \xC3\xA9 z";
    UpperInPlace(narrow);
    EXPECT_STREQ("ABC-XYZ \xC3\xA9 Z", narrow);
    LowerInPlace(narrow);
    EXPECT_STREQ("abc-xyz \xC3\xA9 z", narrow);

    // The four signs border the ASCII letters. Flipping the case bit without a range check would
    // turn '[' (0x5B) into '{' (0x7B) and '@' into '`'.
    char16_t wide[] = u"aZ\u00e9\u00c9[`@{";
    UpperInPlace(wide);
    EXPECT_EQ(std::u16string(u"AZ\u00e9\u00c9[`@{"), wide);
    LowerInPlace(wide);
    EXPECT_EQ(std::u16string(u"az\u00e9\u00c9[`@{"), wide);

    // Null is accepted and nothing is done; the casts choose the overload, which a bare nullptr
    // would leave ambiguous.
    UpperInPlace(static_cast<char*>(nullptr));
    LowerInPlace(static_cast<char16_t*>(nullptr));
}

TEST(TextUtil, HexDigits) {
    EXPECT_EQ('0', HexDigitChar(0));
    EXPECT_EQ('A', HexDigitChar(10));
    EXPECT_EQ('F', HexDigitChar(0x1F)); // only the low nibble counts
    EXPECT_EQ(0, HexDigitValue(u'0'));
    EXPECT_EQ(9, HexDigitValue('9'));
    EXPECT_EQ(10, HexDigitValue(u'a'));
    EXPECT_EQ(15, HexDigitValue('F'));
    EXPECT_EQ(0xFF, HexPairToByte(u'f', u'F'));
    EXPECT_EQ(0xFF, HexPairToByte('f', 'F'));
    // The first digit is the high nibble, so this is 0x0A and not 0xA0.
    EXPECT_EQ(0x0A, HexPairToByte('0', 'a'));
    EXPECT_EQ(0xBEEF, HexQuadToWord(u"bEeF"));
    // Exactly four digits are read, and what follows them is not looked at.
    EXPECT_EQ(0x1234, HexQuadToWord("1234xyz"));
}

TEST(TextUtil, NonHexDigitsRaise50) {
    // Returns the code of the StringException the call throws, or -1 if it returns normally, so a
    // missing exception shows up as a mismatch with 50.
    auto code = [](auto call) {
        try {
            call();
        } catch (const StringException& e) {
            return int(e.GetCode());
        }
        return -1;
    };
    EXPECT_EQ(50, code([] { HexDigitValue(u'g'); }));
    EXPECT_EQ(50, code([] { HexDigitValue(u'\0'); }));
    EXPECT_EQ(50, code([] { HexDigitValue(char16_t(0xFF10)); })); // full-width zero
    // 0xC1 is 'A' (0x41) with the top bit set; it must not pass for the digit.
    EXPECT_EQ(50, code([] { HexDigitValue('\xC1'); }));
    EXPECT_EQ(50, code([] { HexPairToByte('1', 'x'); }));
    EXPECT_EQ(50, code([] { HexPairToByte(u' ', u'1'); }));
    // A short text stops at its terminator, which is not a digit.
    EXPECT_EQ(50, code([] { HexQuadToWord(u"12"); }));
    EXPECT_EQ(50, code([] { HexQuadToWord(""); }));
    EXPECT_EQ(50, code([] { HexQuadToWord(static_cast<const char*>(nullptr)); }));
    EXPECT_EQ(50, code([] {
                  // The literal is split because a hex escape swallows every hex digit after it,
                  // so the '4' would otherwise join \xB3.
                  HexQuadToWord("12\xB3"
                                "4");
              }));
}

TEST(TextUtil, HexEncode) {
    const unsigned char bytes[] = {0x01, 0xAB, 0x00, 0xFF, 0x7F};
    // Two upper-case digits per byte with the leading zero kept: 0x01 gives "01". The size decides
    // where to stop, so the zero byte in the longer case is encoded like the others.
    EXPECT_EQ("01AB", Narrow(HexEncode(VBuffer(2, bytes))));
    EXPECT_EQ("01AB00FF7F", Narrow(HexEncode(VBuffer(5, bytes))));
    NarrowString empty = HexEncode(VBuffer());
    EXPECT_EQ(0u, empty.GetLength());
    EXPECT_STREQ("", empty.GetText());
}

TEST(NarrowStringStream, CollectsBytesCharsAndText) {
    NarrowString target;
    // The stream keeps writing to this address, so the string is declared first and destroyed
    // last.
    VNarrowStringStream stream(&target);
    VOutputStream& out = stream;
    out.WriteChar(u'A');
    out.WriteChar(char16_t(0x4142)); // only the low byte
    // The count decides, not the terminator: two of the three bytes are taken.
    out.WriteBytes("xyz", 2);
    out.WriteBytes(nullptr, 0);
    out.WriteText(String(u"\u00e9!"));
    out.Flush();
    EXPECT_EQ(std::string("ABxy\xC3\xA9!"), Narrow(target));
}

TEST(NarrowStringStream, WithoutTargetIgnoresEverything) {
    VNarrowStringStream stream;
    stream.WriteChar(u'a');
    stream.WriteBytes("abc", 3);
    stream.WriteText(String(u"text"));
    stream.Flush();
    EXPECT_EQ(nullptr, stream.GetTarget());
}

TEST(Utf8Stream, GivesUtf8BytesToANarrowStringStream) {
    // The initial "<" must still be in front at the end, which shows that the stream appends to
    // its target.
    NarrowString target("<");
    VNarrowStringStream narrow(&target);
    VUtf8Stream utf8(&narrow);
    // One character of each encoded length, from one byte to four; the last is a surrogate pair in
    // the source text.
    utf8.WriteText(String(u"a\u00e9\u4e2d\U0001F600"));
    // Raw bytes are taken as UTF-8 already. Encoding them a second time would give C3 83 C2 A9.
    utf8.WriteBytes("\xC3\xA9", 2);
    utf8.WriteChar(u'>');
    utf8.Flush();
    EXPECT_EQ(std::string("<a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xC3\xA9>"), Narrow(target));

    VUtf8Stream detached;
    detached.WriteText(String(u"x"));
    detached.WriteChar(u'x');
    detached.Flush();
}

TEST(Utf8Stream, PassesFlushOn) {
    // Keeps only what arrives through WriteText and counts the flushes.
    struct Counter : VOutputStream {
        int flushes = 0;
        std::u16string text;
        void WriteChar(char16_t) override {}
        void WriteBytes(const void*, unsigned int) override {}
        void WriteText(const String& t) override { text.append(t.GetText(), t.GetLength()); }
        void Flush() override { ++flushes; }
    } inner;
    VUtf8Stream stream(&inner);
    stream.WriteText(String(u"\u00e9"));
    stream.Flush();
    EXPECT_EQ(1, inner.flushes);
    // Widened through the UTF-8 code page, the text arrives as it was.
    EXPECT_EQ(u"\u00e9", inner.text);
}

// A connection string's pairs end at the ';' that follows them, or at the text's end; a ';'
// inside braces belongs to the value.
TEST(ConnectionPairEnd, EndsAtTheSemicolonOutsideBraces) {
    const std::u16string_view text = u"DRIVER={A;B};PWD={x;y};;UID=u";
    struct Case {
        size_t start;
        // Index of the ending ';', or the text's length, 29, when none follows. From 0 the ';' at
        // 9 is inside braces, so the answer is 12. Starting on a ';' (23) or at the end (29) gives
        // the start itself, an empty pair.
        size_t end;
    } cases[] = {{0, 12}, {13, 22}, {23, 23}, {24, 29}, {29, 29}};
    for (const Case& c : cases)
        EXPECT_EQ(c.end, ConnectionPairEnd(text, c.start)) << "from " << c.start;
    EXPECT_EQ(3u, ConnectionPairEnd(u"a=b", 0));
}
