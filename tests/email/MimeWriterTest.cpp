#include "base/Base64.h"
#include "base/TextEncoding.h"
#include "email/MimeHeaders.h"
#include "email/VMimeMessage.h"
#include "email/VMimeWriter.h"

#include "email/MailTestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <string>
#include <vector>

using namespace Vantrel;

using mailtest::Narrow;
using mailtest::ScopedTimeZone;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    lines.push_back(text.substr(start));
    return lines;
}

std::string WritePart(const VMimePart& part) {
    VMimeTextSink sink;
    VMimeWriter(sink).WritePart(part);
    return Narrow(sink.GetText());
}

std::string Headers(const VMimeMessage& message, const char* charset) {
    VMimeTextSink sink;
    VMimeWriter(sink).WriteMessageHeaders(message, charset, "example.com");
    return Narrow(sink.GetText());
}

} // namespace

TEST(MimeWriter, MakesBodiesSafeForTheDialogue) {
    const struct {
        const char* body;
        const char* sent;
    } cases[] = {
        {"..two", "...two"},      {".one\n..two\n", "..one\r\n...two\r\n"},
        {"a\r\n.b", "a\r\n..b"},  {"a.b.c", "a.b.c"},
        {"lone\rCR", "loneCR"},   {"end\r", "end"},
        {"\r\r\n\n", "\r\n\r\n"}, {"a\n\n.", "a\r\n\r\n.."},
        {"a\r.b", "a.b"},         {"", ""},
    };
    VMimeMessage message;
    VMimePart& part = message.GetRootPart();
    for (int encoding : {MimeEncoding::None, MimeEncoding::SevenBit}) {
        part.SetEncoding(encoding);
        for (const auto& c : cases) {
            part.SetBody(c.body);
            EXPECT_EQ(c.sent, Narrow(VMimeWriter::EncodeBody(part))) << c.body;
        }
    }
}

TEST(MimeWriter, EncodesQuotedPrintableAndBase64Bodies) {
    VMimeMessage message;
    VMimePart& part = message.GetRootPart();
    part.SetBody("Hello, world.\nLine 2");
    EXPECT_EQ("Hello,=20world=2E=0ALine=202", Narrow(VMimeWriter::EncodeBody(part)));

    // Long text: soft line breaks keep every line within 76 characters.
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += static_cast<char>(i % 3 ? 'a' + i % 26 : ' ');
    part.SetBody(NarrowString(text.c_str()));
    std::string sent = Narrow(VMimeWriter::EncodeBody(part));
    for (const std::string& line : Lines(sent))
        EXPECT_LE(line.size(), 76u);
    EXPECT_EQ(text, Narrow(DecodeTextA(sent.c_str(), TextKind::QuotedPrintable)));

    // Base64 goes in lines of 76 characters.
    part.SetEncoding(MimeEncoding::Base64);
    std::string bytes;
    for (int i = 0; i < 200; ++i)
        bytes += static_cast<char>(i);
    part.SetBody(NarrowStringFromChars(static_cast<unsigned int>(bytes.size()), bytes.data()));
    sent = Narrow(VMimeWriter::EncodeBody(part));
    std::vector<std::string> lines = Lines(sent);
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(76u, lines[0].size());
    EXPECT_EQ(76u, lines[2].size());
    EXPECT_EQ(268u - 3 * 76, lines[3].size());
    EXPECT_EQ(bytes, Narrow(NarrowStringFromBuffer(Base64Decode(sent.c_str()))));
}

TEST(MimeWriter, WritesAUtf8AttachmentWithItsByteOrderMark) {
    VMimeMessage message;
    VMimePart& part = message.GetRootPart();
    part.SetContentType("text/html");
    part.SetCharset("UTF-8");
    part.SetFileName(u"Zeitblatt M\u00e4rz.html");
    part.SetBody("<p>\xC3\xA4</p>");
    EXPECT_EQ("Content-Type: text/html; name=\"Zeitblatt M\xC3\xA4rz.html\"\r\n"
              "Content-Transfer-Encoding: quoted-printable\r\n"
              "Content-Disposition: attachment; filename=\"Zeitblatt M\xC3\xA4rz.html\"\r\n"
              "\r\n"
              "=EF=BB=BF<p>=C3=A4<=2Fp>\r\n",
              WritePart(part));

    // Without a file name the charset is written and no mark is added.
    part.SetFileName(u"");
    part.SetEncoding(MimeEncoding::None);
    EXPECT_EQ("Content-Type: text/html; charset=UTF-8\r\n"
              "\r\n"
              "<p>\xC3\xA4</p>\r\n",
              WritePart(part));

    // Another charset on an attachment is written, without a mark.
    part.SetFileName(u"a.txt");
    part.SetCharset("iso-8859-1");
    part.SetEncoding(MimeEncoding::SevenBit);
    part.SetBody("x");
    EXPECT_EQ("Content-Type: text/html; charset=iso-8859-1; name=\"a.txt\"\r\n"
              "Content-Transfer-Encoding: 7bit\r\n"
              "Content-Disposition: attachment; filename=\"a.txt\"\r\n"
              "\r\n"
              "x\r\n",
              WritePart(part));
}

TEST(MimeWriter, WritesChildrenBetweenDelimiters) {
    VMimeMessage message;
    VMimePart& root = message.GetRootPart();
    root.SetContentType("multipart/alternative");
    // Whatever a composer sets, a multipart part gets no transfer encoding.
    root.SetEncoding(MimeEncoding::Base64);
    VMimePart& text = root.GetPart(root.AddPart());
    text.SetCharset("utf-8");
    text.SetBody("Hi");
    VMimePart& html = root.GetPart(root.AddPart());
    html.SetContentType("text/html");
    html.SetEncoding(MimeEncoding::SevenBit);
    html.SetBody("<b>Hi</b>");

    std::string written = WritePart(root);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(written, match, std::regex("boundary=\"(div-[a-z]{20})\"")));
    std::string b = match[1];
    EXPECT_EQ("Content-Type: multipart/alternative; boundary=\"" + b +
                  "\"\r\n"
                  "\r\n"
                  "\r\n"
                  "\r\n--" +
                  b +
                  "\r\n"
                  "Content-Type: text/plain; charset=utf-8\r\n"
                  "Content-Transfer-Encoding: quoted-printable\r\n"
                  "\r\n"
                  "Hi\r\n"
                  "\r\n--" +
                  b +
                  "\r\n"
                  "Content-Type: text/html\r\n"
                  "Content-Transfer-Encoding: 7bit\r\n"
                  "\r\n"
                  "<b>Hi</b>\r\n"
                  "\r\n--" +
                  b + "--\r\n",
              written);
}

TEST(MimeWriter, ChoosesABoundaryThatOccursInNoBodyBelow) {
    VMimeMessage message;
    VMimePart& root = message.GetRootPart();
    EXPECT_EQ("", Narrow(root.MakeBoundary()));
    VMimePart& child = root.GetPart(root.AddPart());
    VMimePart& grandchild = child.GetPart(child.AddPart());

    std::srand(7);
    NarrowString first = root.MakeBoundary();
    EXPECT_EQ(24u, first.GetLength());
    // The same random sequence again, with the first choice in a body two levels down and
    // the second one in the root's own body.
    std::srand(7);
    NarrowString second = root.MakeBoundary();
    ASSERT_EQ(Narrow(first), Narrow(second));
    std::srand(7);
    grandchild.SetBody(NarrowString("x ") + first + " y");
    second = root.MakeBoundary();
    std::srand(7);
    root.SetBody(second);
    NarrowString third = root.MakeBoundary();
    unsigned int at;
    EXPECT_FALSE(grandchild.GetBody().Find(second, at));
    EXPECT_FALSE(grandchild.GetBody().Find(third, at));
    EXPECT_FALSE(root.GetBody().Find(third, at));
    EXPECT_NE(Narrow(first), Narrow(second));
    EXPECT_NE(Narrow(second), Narrow(third));
    // A part without children has none, and the writer then writes no boundary parameter.
    EXPECT_EQ("", Narrow(grandchild.MakeBoundary()));
    EXPECT_EQ(std::string::npos, WritePart(grandchild).find("boundary"));
}

TEST(MimeWriter, FoldsLongHeaderLines) {
    // Without white space: 998 characters, then lines of a blank and at most 997.
    std::string line = "X-Long:" + std::string(2500 - 7, 'x');
    std::vector<std::string> lines =
        Lines(Narrow(VMimeWriter::FoldHeaderLine(NarrowString(line.c_str()))));
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(998u, lines[0].size());
    EXPECT_EQ(" " + std::string(997, 'x'), lines[1]);
    EXPECT_EQ(" " + std::string(2500 - 998 - 997, 'x'), lines[2]);

    // With white space: broken before the last blank within the limit.
    std::string words;
    while (words.size() < 2500)
        words += "word" + std::to_string(words.size()) + " ";
    std::string folded = Narrow(VMimeWriter::FoldHeaderLine(NarrowString(words.c_str())));
    lines = Lines(folded);
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 998u);
        if (i > 0) {
            EXPECT_EQ(' ', lines[i][0]);
        }
        if (i + 1 < lines.size()) {
            EXPECT_GT(lines[i].size(), 990u);
        }
        joined += lines[i];
    }
    EXPECT_EQ(words, joined);

    // A short line, or one of exactly 998 characters, stays as it is.
    std::string exact(998, 'y');
    EXPECT_EQ(exact, Narrow(VMimeWriter::FoldHeaderLine(NarrowString(exact.c_str()))));
}

TEST(MimeWriter, WritesTheMessageHeaderBlock) {
    ScopedTimeZone zone("XYZ+5"); // five hours west of UTC
    VMimeMessage message;
    message.SetSubject(u"Week 27:\tdue\nnow");
    message.SetFrom(VMailAddress(u"Orvane", "orvane@example.com"));
    message.To().Add(VMailAddress(u"Bob", "bob@example.com"));
    message.To().Add(VMailAddress(u"", "ann@example.org"));
    message.BCC().Add(VMailAddress(u"Secret", "hidden@example.net"));
    message.SetDate(sql_datetime(2025, 7, 1, 9, 5, 3));

    std::string plain = Headers(message, "");
    std::vector<std::string> lines = Lines(plain);
    ASSERT_EQ(7u, lines.size());
    EXPECT_EQ("Subject: \"Week 27: due now\"", lines[0]);
    EXPECT_EQ("From: \"Orvane\" <orvane@example.com>", lines[1]);
    EXPECT_EQ("To: \"Bob\" <bob@example.com>,ann@example.org", lines[2]);
    EXPECT_EQ("Date: Tue, 01 Jul 2025 09:05:03 -0500", lines[3]);
    EXPECT_TRUE(std::regex_match(lines[4], std::regex("Message-ID: <[0-9]{15,}@example\\.com>")))
        << lines[4];
    EXPECT_EQ("MIME-Version: 1.0", lines[5]);
    EXPECT_EQ("", lines[6]);
    EXPECT_EQ(std::string::npos, plain.find("hidden"));

    message.CC().Add(VMailAddress(u"Carl", "carl@example.com"));
    message.SetReplyTo(VMailAddress(u"", "replies@example.com"));
    std::string encoded = Headers(message, "utf-8");
    lines = Lines(encoded);
    ASSERT_EQ(9u, lines.size());
    EXPECT_EQ("Subject: =?utf-8?Q?Week=2027=3A=09due=0Anow?=", lines[0]);
    EXPECT_EQ("From: =?utf-8?Q?Orvane?= <orvane@example.com>", lines[1]);
    EXPECT_EQ("CC: =?utf-8?Q?Carl?= <carl@example.com>", lines[3]);
    EXPECT_EQ("Reply-To: replies@example.com", lines[4]);
    EXPECT_EQ(std::string::npos, encoded.find("hidden"));

    // A long subject is folded, then cut to 998 characters in all.
    message.SetSubject(String(3000, u'a'));
    lines = Lines(Headers(message, ""));
    EXPECT_EQ("Subject:", lines[0]);
    EXPECT_EQ(" \"" + std::string(998 - 8 - 2 - 2, 'a'), lines[1]);
    EXPECT_EQ(0u, lines[2].find("From: "));
}

// A long subject becomes encoded words of at most 75 characters, one a line, each ending on a
// whole UTF-8 character: every word on its own reads back as text, and together the subject.
TEST(MimeWriter, SplitsALongSubjectIntoShortEncodedWordsOnCharacterBoundaries) {
    const auto repeat = [](const std::u16string& text, int count) {
        std::u16string result;
        for (int i = 0; i < count; ++i)
            result += text;
        return result;
    };
    const std::u16string cases[] = {
        repeat(u"a", 120), repeat(u"\u00e9", 90), // two bytes a character
        u"x" + repeat(u"\u20ac", 40),             // three bytes, shifted by one
        u"ab" + repeat(u"\U0001F4C5", 30),        // four bytes
    };
    for (const std::u16string& subject : cases) {
        VMimeMessage message;
        message.SetFrom(VMailAddress(u"", "a@example.com"));
        message.SetSubject(String(subject.c_str()));
        std::vector<std::string> lines = Lines(Headers(message, "utf-8"));
        std::string joined;
        for (size_t i = 0; i < lines.size() && (i == 0 || lines[i][0] == ' '); ++i) {
            const std::string word = lines[i].substr(i == 0 ? 9 : 1);
            SCOPED_TRACE(word);
            EXPECT_LE(word.size(), 75u);
            ASSERT_EQ(word.find(' '), std::string::npos);
            const String decoded = Email::DecodeHeaderText(NarrowString(word.c_str()));
            EXPECT_EQ(std::u16string(decoded.GetView()).find(u'\uFFFD'), std::u16string::npos);
            joined += (joined.empty() ? "" : " ") + word;
        }
        EXPECT_GT(lines.size(), 3u);
        EXPECT_EQ(std::u16string(Email::DecodeHeaderText(NarrowString(joined.c_str())).GetView()),
                  subject);
    }
}

TEST(MimeWriter, WritesTheZoneOfTheDate) {
    VMimeMessage message;
    message.SetFrom(VMailAddress(u"", "a@example.com"));
    message.SetDate(sql_datetime(2025, 1, 31, 23, 59, 59));
    {
        ScopedTimeZone zone("UTC0");
        EXPECT_NE(std::string::npos,
                  Headers(message, "").find("\r\nDate: Fri, 31 Jan 2025 23:59:59 +0000\r\n"));
    }
    {
        ScopedTimeZone zone("XYZ-5:30");
        EXPECT_NE(std::string::npos,
                  Headers(message, "").find("\r\nDate: Fri, 31 Jan 2025 23:59:59 +0530\r\n"));
    }
}
