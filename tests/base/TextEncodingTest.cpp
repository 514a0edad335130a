/*
 * Checks the text encoders and decoders, which are selected by a kind number and come in a wide
 * and a narrow form. Small helpers wrap the four calls and return standard strings, and tables of
 * input and expected output drive most tests. Decoding is tested by round trips where a kind is
 * reversible, and by separate tables for malformed input and for kinds that lose something. The
 * kinds differ in what they do with input they do not recognise, so an expectation for one does
 * not carry over to another.
 */
#include "base/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vantrel;

namespace {

// The result is built with its explicit length, so a zero character inside it would be compared
// too and not end the text early. The 64 becomes the result's grow step and does not limit the
// output.
std::u16string EncW(const char16_t* text, int kind) {
    String s = EncodeTextW(text, kind, 64);
    return std::u16string(s.GetText(), s.GetLength());
}
std::u16string DecW(const char16_t* text, int kind) {
    String s = DecodeTextW(text, kind, 64);
    return std::u16string(s.GetText(), s.GetLength());
}
std::string EncA(const char* text, int kind) {
    NarrowString s = EncodeTextA(text, kind, 64);
    return std::string(s.GetText(), s.GetLength());
}
std::string DecA(const char* text, int kind) {
    NarrowString s = DecodeTextA(text, kind, 64);
    return std::string(s.GetText(), s.GetLength());
}
std::string Utf8(const std::u16string& s) {
    NarrowString n = WideToUtf8(std::u16string_view(s));
    return std::string(n.GetText(), n.GetLength());
}

// One expectation for the encoders: encoding text with this kind must give exactly encoded.
struct Case {
    int kind;
    const char16_t* text;
    const char16_t* encoded;
};

// Wide encodings of each kind; the narrow form gives the same for ASCII text.
const Case encodeCases[] = {
    {1, u"e\u00e9", u"e%u00E9"},
    {1, u" -*", u"%20%2D*"},
    {1, u"az09*,./\\_", u"az09*,./\\_"},
    {1, u" !\"#$%&'()+-:;<=>?@[]^`{|}~",
     u"%20%21%22%23%24%25%26%27%28%29%2B%2D%3A%3B%3C%3D%3E%3F%40%5B%5D%5E%60%7B%7C%7D%7E"},
    {1, u"\n\x7F\u4e2d", u"%u000A%u007F%u4E2D"},
    {2, u"a b", u"a%20b"},
    {2, u"\u4e2d", u"%2D"},
    {2, u"x_y-z.~%+", u"x%5Fy%2Dz%2E%7E%25%2B"},
    {3, u"a<b &", u"a&lt;b &amp;"},
    {3, u"\"x\">'\n-", u"&quot;x&quot;&gt;'\n-"},
    {4, u"a\nb<", u"a<BR>\nb&lt;"},
    {5, u"a b-c&", u"a&nbsp;b&#8209;c&amp;"},
    {6, u"He said \"it's\"\r\nC:\\x", u"He said \\\"it\\'s\\\"\\nC:\\\\x"},
    {7, u"50%_off[1]", u"50[%][_]off[[]1]"},
    {8, u"plain text", u"plain text"},
    {8, u"a,b", u"\"a,b\""},
    {8, u"say \"hi\"", u"\"say \"\"hi\"\"\""},
    {8, u"one\r\ntwo\n", u"one two "},
    {9, u"say \"hi\"", u"\"say 'hi'\""},
    {9, u"it's", u"it's"},
    {10, u"$5 & <b>\"", u"$$5 &amp; &lt;b&gt;&quot;"},
    {11, u"<a href='x'>&\"</a>", u"&lt;a href=&apos;x&apos;&gt;&amp;&quot;&lt;/a&gt;"},
    {12, u"a b=c\r\n", u"a=20b=3Dc=0D=0A"},
    {12, u"$%&()*+,:;<>?~", u"$%&()*+,:;<>?~"},
    {12, u"!\"#'-./@[]_{|}\t", u"=21=22=23=27=2D=2E=2F=40=5B=5D=5F=7B=7C=7D=09"},
};

} // namespace

TEST(TextEncoding, EncodesEachKind) {
    for (const Case& c : encodeCases) {
        EXPECT_EQ(std::u16string(c.encoded), EncW(c.text, c.kind))
            << "kind " << c.kind << ": " << Utf8(c.text);
        const std::u16string text(c.text);
        if (Utf8(text).size() == text.size()) { // ASCII: the narrow form agrees
            EXPECT_EQ(Utf8(c.encoded), EncA(Utf8(text).c_str(), c.kind)) << "kind " << c.kind;
        }
    }
}

TEST(TextEncoding, DecodesWhatItEncodes) {
    // Kinds whose decoder inverts the encoder exactly.
    const char16_t* texts[] = {
        u"plain",
        u"a<b> & \"c\" 'd' $$e",
        u"50%_off [x] ]y",
        u"tab\there\r\nline",
        u"\u00e9\u4e2d\U0001F600 - ok",
        u"= =3D ==",
    };
    // Kind 12's wide form escapes only the low byte of a wide character whose low byte is not
    // printable, so it is checked on bytes below.
    for (int kind : {1, 3, 5, 6, 7, 10, 11}) {
        for (const char16_t* text : texts) {
            String encoded = EncodeTextW(text, kind);
            // Kind 6 writes a line break as a backslash and n, and its decoder just drops the
            // backslash, so "\n" would come back as the letter n.
            if (kind == 6 && std::u16string(text).find_first_of(u"\r\n") != std::u16string::npos)
                continue; // line breaks do not survive a script string
            EXPECT_EQ(std::u16string(text), DecW(encoded.GetText(), kind))
                << "kind " << kind << ": " << Utf8(text);
        }
    }
    for (const char* text : {"a \xC3\xA9 = b\r\n", "x%y[z]", "<&>\"'"})
        for (int kind : {1, 3, 11, 12})
            EXPECT_EQ(text, DecA(EncA(text, kind).c_str(), kind)) << "kind " << kind;
}

TEST(TextEncoding, KindZeroNullEmptyAndUnknownKinds) {
    EXPECT_EQ(u"a<b", EncW(u"a<b", 0));
    EXPECT_EQ(u"%zz", DecW(u"%zz", 0));
    EXPECT_EQ(u"", EncW(nullptr, 3));
    EXPECT_EQ(u"", DecW(nullptr, 1));
    EXPECT_EQ("", EncA(nullptr, 0));
    EXPECT_EQ(u"", EncW(u"", 3));
    // An unknown kind gives an empty string, not the unchanged input; passing text through is what
    // kind 0 does.
    EXPECT_EQ(u"", EncW(u"text", 13));
    EXPECT_EQ(u"", EncW(u"text", -1));
    EXPECT_EQ("", DecA("text", 99));
    EXPECT_EQ(u"", DecW(u"a%20b", 2)); // kind 2 has no decoder

    String s = EncodeTextW(u"a<b", 3, 1024);
    EXPECT_FALSE(s.IsCaseSensitive());
    EXPECT_EQ(1024u, s.GetGrowBy());
    // The result has flag 0 even when the input string is sensitive and kind 0 changes nothing.
    EXPECT_FALSE(EncodeTextW(String(u"x", 1), 0).IsCaseSensitive());
    EXPECT_EQ(u"a&lt;b", std::u16string(EncodeTextW(String(u"a<b"), 3).GetText()));
    EXPECT_EQ("a<b", std::string(DecodeTextA(NarrowString("a&lt;b"), 3).GetText()));
}

TEST(TextEncoding, NarrowFormsWorkOnBytes) {
    // UTF-8 bytes as %XX: what the decoder gives back byte for byte.
    EXPECT_EQ("%C3%A9%u007F%u000A", EncA("\xC3\xA9\x7F\n", 1));
    EXPECT_EQ("%C3%A9%20", EncA("\xC3\xA9 ", 2));
    EXPECT_EQ("=C3=A9", EncA("\xC3\xA9", 12));
    // %uXXXX: the character's UTF-8 bytes, never a low byte that would be a dot or a zero.
    const struct {
        const char* escaped;
        const char* bytes;
    } wide[] = {
        {"%u00e9%u0042", "\xC3\xA9"
                         "B"},
        {"%u012E%u012E", "\xC4\xAE\xC4\xAE"},
        {"a%u0100b", "a\xC4\x80"
                     "b"},
        {"%u20AC", "\xE2\x82\xAC"},
        {"%uD83D%uDE00", "\xF0\x9F\x98\x80"}, // a surrogate pair is one character
        {"%uD83Dx", "\xEF\xBF\xBDx"},         // a lone surrogate is replaced
        {"%uDE00%u0041", "\xEF\xBF\xBD"
                         "A"},
    };
    // The surrogate pair is joined before conversion: D83D and DE00 give 0x10000 + 0x3D * 0x400 +
    // 0x200 = 0x1F600, which takes four bytes. A half without its partner becomes U+FFFD, the
    // bytes EF BF BD.
    for (const auto& c : wide)
        EXPECT_EQ(c.bytes, DecA(c.escaped, 1)) << c.escaped;
    EXPECT_EQ("\xC3\xA9", DecA("=C3=A9", 12));
    EXPECT_EQ("\xC3\xA9", DecA("%C3%A9", 1));
}

TEST(TextEncoding, ScriptDecodeKeepsMalformedEscapes) {
    // An escape needs two hexadecimal digits after '%', or four after "%u". Otherwise the '%' is
    // copied and reading goes on with the very next character, so in "%%41" the first '%' stays
    // and "%41" is still decoded to 'A'.
    const struct {
        const char16_t* text;
        const char16_t* decoded;
    } cases[] = {
        {u"%41%u0042%", u"AB%"},
        {u"%u00e9%u00E9", u"\u00e9\u00e9"},
        {u"%", u"%"},
        {u"%4", u"%4"},
        {u"%zz", u"%zz"},
        {u"%u12", u"%u12"},
        {u"%u12g4", u"%u12g4"},
        {u"%U0041", u"%U0041"}, // only a lower-case u
        {u"%%41", u"%A"},
        {u"100%", u"100%"},
        {u"a+b", u"a+b"}, // plus is not a space here
        {u"%2", u"%2"},
        {u"%u004", u"%u004"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::u16string(c.decoded), DecW(c.text, 1)) << Utf8(c.text);
        if (Utf8(c.decoded).size() == std::u16string(c.decoded).size()) {
            EXPECT_EQ(Utf8(c.decoded), DecA(Utf8(c.text).c_str(), 1)) << Utf8(c.text);
        }
    }
}

TEST(TextEncoding, HtmlDecodeKinds) {
    // Kinds 3, 4, 5 and 10 drop the '&' of an entity they do not know and keep the rest, while
    // kind 11 leaves it whole. Entity names match in any case. Decoded output is not read again:
    // "&amp;lt;" gives "&lt;", not '<'.
    const struct {
        int kind;
        const char16_t* text;
        const char16_t* decoded;
    } cases[] = {
        {3, u"a&lt;b &AMP; &Quot;x&gT;", u"a<b & \"x>"},
        {3, u"&nbsp;&#8209;", u"nbsp;#8209;"}, // unknown entities lose their '&'
        {3, u"&#;", u"#;"},
        {3, u"&#xZZ;", u"#xZZ;"},
        {3, u"&amp", u"amp"}, // unterminated
        {3, u"&", u""},
        {3, u"&&amp;", u"&"},
        {3, u"a<BR>b", u"a<BR>b"},
        {4, u"a<BR>\nb", u"a\n\nb"},
        {4, u"<br><Br>&lt;br>", u"\n\n<br>"},
        {4, u"<BR", u"<BR"},
        {5, u"a&nbsp;b&#8209;c", u"a b-c"},
        {5, u"&NBSP;&#8209", u" #8209"},
        {10, u"$$5 &amp; $x &apos; &lt;", u"$5 & $x apos; <"},
        {10, u"$", u"$"},
        {11, u"&AMP;", u"&"},
        {11, u"&foo;", u"&foo;"},
        {11, u"&#;&#xZZ;&amp", u"&#;&#xZZ;&amp"},
        {11, u"&lt;&gt;&quot;&apos;&", u"<>\"'&"},
        {11, u"&amp;lt;", u"&lt;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(c.decoded), DecW(c.text, c.kind))
            << "kind " << c.kind << ": " << Utf8(c.text);
}

TEST(TextEncoding, LineBreaksAndNoWrapRoundTrips) {
    // Encoding writes "<BR>" and keeps the line break, and decoding turns the tag into a second
    // one. This is why kind 4 is not among the kinds that invert exactly.
    EXPECT_EQ(u"\n\n", DecW(EncW(u"\n", 4).c_str(), 4));
    EXPECT_EQ(u"a b-c", DecW(EncW(u"a b-c", 5).c_str(), 5));
    EXPECT_EQ(u"a&nbsp;b&#8209;c", EncW(u"a b-c", 5));
    // Kind 3 does not know the two entities that kind 5 adds, so text must be decoded with the
    // kind that encoded it.
    EXPECT_EQ(u"anbsp;b#8209;c", DecW(u"a&nbsp;b&#8209;c", 3));
}

TEST(TextEncoding, OtherDecoders) {
    // Kind 7 takes the first character after '[' and skips to the ']', so "[abc]d" gives "ad".
    // Kind 8 reads one field and stops at a comma outside quotes. Kind 12 removes '=' before
    // "\r\n" but keeps it before a lone "\n" or anything else that is not two hexadecimal digits.
    const struct {
        int kind;
        const char16_t* text;
        const char16_t* decoded;
    } cases[] = {
        {6, u"\\\"a\\\\b\\'", u"\"a\\b'"},
        {6, u"x\\", u"x\\"}, // a backslash at the very end stays
        {6, u"\\n", u"n"},
        {7, u"50[%][_]off[[]", u"50%_off["},
        {7, u"[abc]d", u"ad"},
        {7, u"x[", u"x["},
        {7, u"[%", u"%"},
        {7, u"a]b", u"a]b"},
        {8, u"\"a,b\",c", u"a,b"},
        {8, u"\"say \"\"hi\"\"\"", u"say \"hi\""},
        {8, u"a,b", u"a"},
        {8, u"\"open", u"open"},
        {8, u"\"", u""},
        {9, u"\"say 'hi', ok\"", u"say 'hi', ok"},
        {12, u"=3D", u"="},
        {12, u"a=\r\nb", u"ab"},
        {12, u"=\r\n", u""},
        {12, u"=3d=c3", u"=\u00c3"},
        {12, u"=", u"="},
        {12, u"x=4", u"x=4"},
        {12, u"=zz=", u"=zz="},
        {12, u"= 3", u"= 3"},
        {12, u"=3Z", u"=3Z"},
        {12, u"=\n", u"=\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::u16string(c.decoded), DecW(c.text, c.kind))
            << "kind " << c.kind << ": " << Utf8(c.text);
    }
}

TEST(TextEncoding, QuotedPrintableLineLength) {
    const std::string letters(100, 'x');
    // 75 characters and the closing '=' fill a line of 76; the decoder removes "=\r\n" again, so
    // the break leaves no trace in the text.
    EXPECT_EQ(std::string(75, 'x') + "=\r\n" + std::string(25, 'x'), EncA(letters.c_str(), 12));
    EXPECT_EQ(letters, DecA(EncA(letters.c_str(), 12).c_str(), 12));

    // An escape starts a new line once 73 characters stand on the current one.
    EXPECT_EQ(std::string(72, 'x') + "=20", EncA((std::string(72, 'x') + " ").c_str(), 12));
    // With 72 characters the escape ends at 75. With 73 it would end at 76 and leave no place for
    // a closing '=', so the break comes first.
    EXPECT_EQ(std::string(73, 'x') + "=\r\n=20", EncA((std::string(73, 'x') + " ").c_str(), 12));

    // No output line is longer than 76 characters.
    std::string mixed;
    // Mixing escapes of three characters with single letters makes the breaks fall at varying
    // columns.
    for (int i = 0; i < 500; ++i)
        mixed += (i % 7 == 0) ? '=' : (i % 5 == 0 ? '\n' : 'a' + i % 26);
    const std::string encoded = EncA(mixed.c_str(), 12);
    size_t start = 0;
    // Line breaks of the text itself are escaped, so a "\r\n" in the output is one the encoder
    // inserted. The last line has none after it and is checked behind the loop.
    for (size_t end; (end = encoded.find("\r\n", start)) != std::string::npos; start = end + 2)
        EXPECT_LE(end - start, 76u);
    EXPECT_LE(encoded.size() - start, 76u);
    EXPECT_EQ(mixed, DecA(encoded.c_str(), 12));
}

TEST(TextEncoding, QuotedPrintableWideForm) {
    // Characters from 256 up go out whole unless their low byte is a control or above 126.
    EXPECT_EQ(u"\u4e2d=20", EncW(u"\u4e2d ", 12));
    EXPECT_EQ(u"=00=A9", EncW(u"\u0100\u00a9", 12));
    EXPECT_EQ(u"\u00c3\u00a9", DecW(u"=C3=A9", 12));
}
