#include "email/MimeHeaders.h"
#include "email/VMimeMessage.h"

#include "email/MailTestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace Vantrel;
using namespace Vantrel::Email;

using mailtest::Narrow;
using mailtest::ScopedTimeZone;
using mailtest::Utf8;

namespace {} // namespace

TEST(MimeEncodings, NamesAndIndexes) {
    EXPECT_EQ("", Narrow(GetEncodingName(0)));
    EXPECT_EQ("quoted-printable", Narrow(GetEncodingName(1)));
    EXPECT_EQ("base64", Narrow(GetEncodingName(2)));
    EXPECT_EQ("7bit", Narrow(GetEncodingName(3)));
    EXPECT_EQ("", Narrow(GetEncodingName(4)));
    EXPECT_EQ("", Narrow(GetEncodingName(-1)));
    const struct {
        const char* name;
        int index;
    } cases[] = {{"", 0},
                 {"quoted-printable", 1},
                 {"Quoted-Printable", 1},
                 {"BASE64", 2},
                 {"7BIT", 3},
                 {"8bit", 0},
                 {"binary", 0},
                 {"x-uuencode", 0},
                 {"base6", 0},
                 {"base64 ", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.index, GetEncodingIndex(c.name)) << c.name;
}

TEST(MimeHeaderText, EncodesQuotedStringsAndEncodedWords) {
    EXPECT_EQ("\"Weekly report\"", Narrow(EncodeHeaderText(u"Weekly report", "")));
    EXPECT_EQ("\"say \\\"hi\\\" \\\\ bye\"", Narrow(EncodeHeaderText(u"say \"hi\" \\ bye", "")));
    EXPECT_EQ("\"\"", Narrow(EncodeHeaderText(u"", "")));
    EXPECT_EQ("=?utf-8?Q?Caf=C3=A9?=", Narrow(EncodeHeaderText(u"Caf\u00e9", "utf-8")));
    EXPECT_EQ("=?UTF-8?Q?Caf=C3=A9?=", Narrow(EncodeHeaderText(u"Caf\u00e9", "UTF-8")));
    EXPECT_EQ("=?iso-8859-1?Q?A?=", Narrow(EncodeHeaderText(u"A", "iso-8859-1")));

    // Inside an encoded word only letters, digits and !*+-/ travel as they are: the
    // characters that end a word, stand for a space, or split a header are escaped.
    NarrowString word = EncodeHeaderText(u"a?b=c_d(e),f<g>h i\tj\r\nk;l:m\"n", "utf-8");
    EXPECT_EQ("=?utf-8?Q?a=3Fb=3Dc=5Fd=28e=29=2Cf=3Cg=3Eh=20i=09j=0D=0Ak=3Bl=3Am=22n?=",
              Narrow(word));
    EXPECT_EQ("=?utf-8?Q?1+2*3-4/5!?=", Narrow(EncodeHeaderText(u"1+2*3-4/5!", "utf-8")));
    // A long text: no soft line breaks, but words of at most 75 characters with a space
    // between them, ten two-byte characters (60 escaped bytes) to a word.
    NarrowString longWord = EncodeHeaderText(String(300, u'\u00e9'), "utf-8");
    unsigned int at;
    EXPECT_FALSE(longWord.Find("\r\n", at));
    const std::string words = Narrow(longWord);
    size_t count = 0;
    for (size_t from = 0; from < words.size(); ++count) {
        size_t end = words.find(' ', from);
        if (end == std::string::npos)
            end = words.size();
        EXPECT_EQ(words.substr(from, end - from).size(), 12u + 60u);
        from = end + 1;
    }
    EXPECT_EQ(count, 30u);
}

TEST(MimeHeaderText, DecodesWhatItEncodes) {
    const char16_t* texts[] = {u"Plain", u"Caf\u00e9 (caf\u00e9) = \"_?\"", u"", u"\u65e5\u672c",
                               u"tab\tand \\ backslash"};
    for (const char16_t* text : texts) {
        EXPECT_EQ(Utf8(text), Utf8(DecodeHeaderText(EncodeHeaderText(text, "utf-8"))));
        EXPECT_EQ(Utf8(text), Utf8(DecodeHeaderText(EncodeHeaderText(text, ""))));
    }
    EXPECT_EQ("Hello World", Utf8(DecodeHeaderText("=?utf-8?Q?Hello?= =?UTF-8?B?IFdvcmxk?=")));
    EXPECT_EQ("Re: a_b c", Utf8(DecodeHeaderText("Re: =?utf-8?q?a=5Fb_c?=")));
    EXPECT_EQ("x =?bad", Utf8(DecodeHeaderText("x =?bad")));
    EXPECT_EQ("=?utf-8?X?abc?=", Utf8(DecodeHeaderText("=?utf-8?X?abc?=")));
}

TEST(MimeHeaderLines, UnfoldsContinuationLinesAndStripsComments) {
    const NarrowString text = "Subject: first\r\n"
                              "  second (a comment)\r\n"
                              "\tthird\r\n"
                              "To: x@example.com\n"
                              " (note) y@example.com\n"
                              "\r\n"
                              " body";
    EXPECT_EQ("Subject: first  second \tthird", Narrow(UnfoldHeaderLine(text, 0)));
    unsigned int to;
    ASSERT_TRUE(text.Find("To:", to));
    EXPECT_EQ("To: x@example.com  y@example.com", Narrow(UnfoldHeaderLine(text, to)));
    // At white space (a continuation line) or past the end: nothing.
    EXPECT_EQ("", Narrow(UnfoldHeaderLine(text, 16)));
    EXPECT_EQ("", Narrow(UnfoldHeaderLine(text, text.GetLength())));
    // Without a line end the rest comes back as it is.
    EXPECT_EQ("Date: x (y) ", Narrow(UnfoldHeaderLine("Date: x (y) ", 0)));
    // The last continuation line may lack its line end.
    EXPECT_EQ("A: one two", Narrow(UnfoldHeaderLine("A: one\r\n two", 0)));
    EXPECT_EQ("A: one", Narrow(UnfoldHeaderLine("A: one\r\n\r\n two", 0)));
}

TEST(MimeHeaderLines, StripsNestedAndEscapedComments) {
    const struct {
        const char* text;
        const char* stripped;
    } cases[] = {
        {"a (b) c", "a  c"},
        {"a (b (c) d) e", "a  e"},
        {"(all)", ""},
        {"a \\(b\\) c", "a (b) c"},
        {"a (b \\) c) d", "a  d"},
        {"  open (never closed", "open"},
        {"close) only", "close) only"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.stripped, Narrow(StripHeaderComments(c.text))) << c.text;
}

TEST(MimeHeaderLines, SplitsParameters) {
    NarrowString text = "multipart/mixed;; boundary=\"x;y\" ; name=a ;";
    int position = 0;
    NarrowString item;
    std::string items;
    while (NextHeaderParameter(text, position, item))
        items += "[" + Narrow(item) + "]";
    EXPECT_EQ("[multipart/mixed][boundary=\"x][y\"][name=a]", items);
    EXPECT_EQ(static_cast<int>(text.GetLength()), position);

    position = 0;
    ASSERT_TRUE(NextHeaderParameter("text/plain", position, item));
    EXPECT_EQ("text/plain", Narrow(item));
    EXPECT_EQ(-1, position);
    EXPECT_FALSE(NextHeaderParameter("text/plain", position, item));
    position = 0;
    EXPECT_FALSE(NextHeaderParameter(" ; ;", position, item));
    position = 40;
    EXPECT_FALSE(NextHeaderParameter("short", position, item));
}

TEST(MimeHeaderDates, ReadsZonesIntoLocalTime) {
    ScopedTimeZone zone("UTC0");
    const struct {
        const char* text;
        sql_datetime expected;
    } cases[] = {
        {"Tue, 1 Jul 2025 14:05:09 -0500", sql_datetime(2025, 7, 1, 19, 5, 9)},
        {"Tue, 01 Jul 2025 14:05:09 +0000", sql_datetime(2025, 7, 1, 14, 5, 9)},
        {"1 jul 2025 14:05:09 +0130 (CEST)", sql_datetime(2025, 7, 1, 12, 35, 9)},
        {"Wed, 31 Dec 2025 23:30:00 -0100", sql_datetime(2026, 1, 1, 0, 30, 0)},
        {"Thu, 1 Jan 1900 00:10:00 +0100", sql_datetime(1899, 12, 31, 23, 10, 0)},
        {"Fri, 31 Dec 2100 23:59:59 -0000", sql_datetime(2100, 12, 31, 23, 59, 59)},
        {"1 Jul 2025 1:2:3 +00", sql_datetime(2025, 7, 1, 1, 2, 3)}, // 20 characters
    };
    for (const auto& c : cases) {
        sql_datetime date;
        EXPECT_TRUE(ParseMailDate(c.text, date)) << c.text;
        EXPECT_EQ(c.expected, date) << c.text;
    }
}

TEST(MimeHeaderDates, MovesToTheServersZone) {
    ScopedTimeZone zone("XYZ-3"); // three hours east of UTC, no daylight saving
    sql_datetime date;
    ASSERT_TRUE(ParseMailDate("Tue, 1 Jul 2025 14:05:09 -0500", date));
    EXPECT_EQ(sql_datetime(2025, 7, 1, 22, 5, 9), date);
}

TEST(MimeHeaderDates, RefusesWhatIsNotADate) {
    ScopedTimeZone zone("UTC0");
    const char* texts[] = {"Tue, 1 Jul 1899 14:05:09 -0500",
                           "Tue, 1 Jul 2101 14:05:09 -0500",
                           "Tue, 1 July 2025 14:05:09 -0500",
                           "Tue, 1 Jly 2025 14:05:09 -0500",
                           "1 Jul 2025 1:2:3 +0", // 19 characters
                           "Tue, 1 Jul 2025 14:05:09",
                           "Tue, 1 Jul 2025 14:05",
                           "Tue, x Jul 2025 14:05:09 +0000",
                           "Tue, 1 Jul 2025 14:05:09 +zone",
                           "Tue, 32 Jul 2025 14:05:09 +0000",
                           "Tue, 29 Feb 2025 14:05:09 +0000",
                           "Tue, 1 Jul 2025 24:05:09 +0000",
                           "Tue, 1 Jul 2025 1234567890:05:09 +0000",
                           "",
                           "this is not a date at all"};
    for (const char* text : texts) {
        sql_datetime date(2000, 1, 2, 3, 4, 5);
        EXPECT_FALSE(ParseMailDate(text, date)) << text;
        EXPECT_EQ(sql_datetime(2000, 1, 2, 3, 4, 5), date) << text;
    }
}

TEST(MimeHeaderSafety, NamesTheFieldThatWouldBreakAHeader) {
    VMimeMessage message;
    message.SetSubject(u"Weekly report \u00e9");
    message.SetFrom(VMailAddress(u"Orvane", "orvane@example.com"));
    message.To().Add(VMailAddress(u"Bob", "bob@example.com"));
    message.GetRootPart().SetFileName(u"sheet.html");
    EXPECT_EQ(nullptr, FindUnsafeHeaderField(message));

    struct Fault {
        const char* field;
        void (*apply)(VMimeMessage&);
    };
    const Fault faults[] = {
        {"From", [](VMimeMessage& m) { m.SetFrom(VMailAddress(u"", "a@x\r\nRCPT TO:<b@y>")); }},
        {"From", [](VMimeMessage& m) { m.SetFrom(VMailAddress(u"A\nBcc: b@y", "a@x")); }},
        {"Reply-To", [](VMimeMessage& m) { m.SetReplyTo(VMailAddress(u"", "a@x\n")); }},
        {"To", [](VMimeMessage& m) { m.To().Add(VMailAddress(u"", "c@x\rDATA")); }},
        {"CC", [](VMimeMessage& m) { m.CC().Add(VMailAddress(u"N\u0001ul", "c@x")); }},
        {"BCC", [](VMimeMessage& m) { m.BCC().Add(VMailAddress(u"", "c@x\x7f")); }},
        {"Subject", [](VMimeMessage& m) { m.SetSubject(u"Hi\r\nBcc: all@example.com"); }},
        {"Subject", [](VMimeMessage& m) { m.SetSubject(u"tab\there"); }},
        {"Content-Type",
         [](VMimeMessage& m) { m.GetRootPart().SetContentType("text/html\r\nX: y"); }},
        {"Charset", [](VMimeMessage& m) { m.GetRootPart().SetCharset("utf-8\n"); }},
        {"File name",
         [](VMimeMessage& m) {
             m.GetPart(m.GetRootPart().GetChildIndex(m.GetRootPart().AddPart()))
                 .SetFileName(u"a\".html\r\nX: y");
         }},
    };
    for (const Fault& fault : faults) {
        VMimeMessage faulty;
        faulty.SetFrom(VMailAddress(u"Orvane", "orvane@example.com"));
        faulty.To().Add(VMailAddress(u"", "bob@example.com"));
        fault.apply(faulty);
        const char* field = FindUnsafeHeaderField(faulty);
        ASSERT_NE(nullptr, field) << fault.field;
        EXPECT_STREQ(fault.field, field);
    }
}
