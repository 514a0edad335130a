// The SMTP client against a real SMTP server (Debian's aiosmtpd): messages composed in the
// MIME model arrive with their envelope, headers, parts and bytes, as Python's own mail parser
// and ours read them back.
#include "email/SmtpPeerProcess.h"
#include "email/VSMTPClient.h"

#include "email/MailTestText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using Vantrel::NarrowString;
using Vantrel::String;
using Vantrel::Email::Testing::SmtpPeerProcess;

using mailtest::Bytes;
using mailtest::Utf8;

namespace {

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// The text before a message's own line end: the dialogue ends every body with one.
std::string WithoutLastLineEnds(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The same of bytes given in hexadecimal.
std::string WithoutLastHexLineEnds(std::string hex) {
    while (hex.size() >= 2 && (hex.ends_with("0a") || hex.ends_with("0d")))
        hex.resize(hex.size() - 2);
    return hex;
}

std::vector<std::string> With(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line.substr(prefix.size()));
    }
    return found;
}

std::string One(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found = With(lines, prefix);
    return found.size() == 1 ? found[0] : "(" + std::to_string(found.size()) + " lines)";
}

// The body of a leaf part as Python decoded it.
std::string Body(const std::vector<std::string>& lines, const std::string& path) {
    return One(lines, "body: " + path + " ");
}

class SmtpToAiosmtpd : public ::testing::Test {
protected:
    void Send(const VMimeMessagePtr& message, const char* charset) {
        VSMTPClient client(u"127.0.0.1", m_peer.Port(), charset);
        client.SetTimeout(10000);
        client.Send(message);
    }
    // What Python makes of the one message stored since the last call.
    std::vector<std::string> Received() {
        std::vector<std::string> files = m_peer.Messages();
        EXPECT_EQ(files.size(), 1u);
        if (files.empty())
            return {};
        m_lastText = SmtpPeerProcess::ReadFile(files[0]);
        std::vector<std::string> lines = SmtpPeerProcess::Parse(files[0]);
        m_peer.RemoveMessages();
        return lines;
    }

    SmtpPeerProcess m_peer;
    std::string m_lastText;
};

VMimeMessagePtr PlainMessage(const char16_t* subject) {
    VMimeMessagePtr message = NewMimeMessage();
    message->SetSubject(subject);
    message->SetFrom(VMailAddress(u"Payroll Office", "payroll@example.com"));
    message->SetReplyTo(VMailAddress(u"", "replies@example.com"));
    message->To().Add(VMailAddress(u"J\u00fcrgen M\u00fcller", "juergen@example.com"));
    message->To().Add(VMailAddress(u"", "ann@example.com"));
    message->CC().Add(VMailAddress(u"Lead, Team", "lead@example.com"));
    message->BCC().Add(VMailAddress(u"Auditor", "audit@example.com"));
    VMimePart& root = message->GetRootPart();
    root.SetCharset("utf-8");
    root.SetBody("Your timesheet for week 42 is due.\r\n.A line that starts with a dot\r\n"
                 "Gr\xC3\xBC\xC3\x9F"
                 "e = 100% \xE2\x82\xAC");
    return message;
}

TEST_F(SmtpToAiosmtpd, APlainMessageArrivesWithItsEnvelopeHeadersAndBytes) {
    for (const char* charset : {"utf-8", ""}) {
        SCOPED_TRACE(std::string("charset ") + charset);
        const char16_t* subject =
            *charset ? u"Zeitnachweis f\u00fcr M\u00e4rz \u2013 \"fertig\"?" : u"Timesheet due";
        VMimeMessagePtr message = PlainMessage(subject);
        Send(message, charset);
        std::vector<std::string> got = Received();

        EXPECT_EQ(With(got, "envelope-from: "), std::vector<std::string>{"payroll@example.com"});
        EXPECT_EQ(With(got, "envelope-to: "),
                  (std::vector<std::string>{"juergen@example.com", "ann@example.com",
                                            "lead@example.com", "audit@example.com"}));
        EXPECT_EQ(With(got, "header: "),
                  (std::vector<std::string>{"Subject", "From", "To", "CC", "Reply-To", "Date",
                                            "Message-ID", "MIME-Version", "Content-Type",
                                            "Content-Transfer-Encoding"}));
        // With a charset the subject and names travel as encoded words; without one the
        // subject stands between double quotes.
        EXPECT_EQ(One(got, "subject: "), *charset ? Utf8(subject) : "\"" + Utf8(subject) + "\"");
        EXPECT_EQ(With(got, "from: "),
                  std::vector<std::string>{"Payroll Office|payroll@example.com"});
        EXPECT_EQ(With(got, "to: "),
                  (std::vector<std::string>{"J\xC3\xBCrgen M\xC3\xBCller|juergen@example.com",
                                            "|ann@example.com"}));
        EXPECT_EQ(With(got, "cc: "), std::vector<std::string>{"Lead, Team|lead@example.com"});
        EXPECT_EQ(With(got, "reply-to: "), std::vector<std::string>{"|replies@example.com"});
        EXPECT_TRUE(With(got, "bcc: ").empty());
        EXPECT_EQ(m_lastText.find("audit@example.com", m_lastText.find("\r\n\r\n")),
                  std::string::npos);
        EXPECT_EQ(m_lastText.find("Auditor"), std::string::npos);
        std::string id = One(got, "message-id: ");
        EXPECT_EQ(id.substr(id.size() - 7), "@0.0.1>") << id;
        EXPECT_EQ(One(got, "part: "), "0 text/plain charset=utf-8 filename=");
        EXPECT_EQ(WithoutLastHexLineEnds(Body(got, "0")),
                  Hex(message->GetRootPart().GetBody().GetText()));
    }
}

TEST_F(SmtpToAiosmtpd, AlternativesAndAttachmentsArriveByteForByte) {
    VMimeMessagePtr message = NewMimeMessage();
    message->SetSubject(u"\u65e5\u672c\u8a9e und \u00c4rger = ?_(,<");
    message->SetFrom(VMailAddress(u"Zeit & Spesen", "time@example.com"));
    message->To().Add(VMailAddress(u"", "ann@example.com"));
    VMimePart& root = message->GetRootPart();
    root.SetContentType("multipart/mixed");
    root.SetEncoding(MimeEncoding::None);
    VMimePart& alternative = root.GetPart(root.AddPart());
    alternative.SetContentType("multipart/alternative");
    alternative.SetEncoding(MimeEncoding::None);
    VMimePart& text = alternative.GetPart(alternative.AddPart());
    text.SetCharset("utf-8");
    text.SetBody("Hours: 7.5\r\n.\r\nTotal: 37.5 \xE2\x82\xAC");
    VMimePart& html = alternative.GetPart(alternative.AddPart());
    html.SetContentType("text/html");
    html.SetCharset("utf-8");
    html.SetBody("<p>Hours: <b>7.5</b></p>\r\n<p>Total: 37.5 &euro;</p>");
    VMimePart& sheet = root.GetPart(root.AddPart());
    sheet.SetContentType("application/octet-stream");
    sheet.SetEncoding(MimeEncoding::Base64);
    sheet.SetFileName(u"\u00dcbersicht M\u00e4rz.bin");
    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>((i * 151 + i / 256) & 255);
    sheet.SetBody(Bytes(bytes));

    Send(message, "utf-8");
    std::vector<std::string> got = Received();
    EXPECT_EQ(One(got, "subject: "), Utf8(message->GetSubject()));
    EXPECT_EQ(With(got, "from: "), std::vector<std::string>{"Zeit & Spesen|time@example.com"});
    EXPECT_EQ(With(got, "part: "), (std::vector<std::string>{
                                       "0 multipart/mixed charset= filename=",
                                       "0.0 multipart/alternative charset= filename=",
                                       "0.0.0 text/plain charset=utf-8 filename=",
                                       "0.0.1 text/html charset=utf-8 filename=",
                                       "0.1 application/octet-stream charset= filename=\xC3\x9C"
                                       "bersicht M\xC3\xA4rz.bin",
                                   }));
    EXPECT_EQ(WithoutLastHexLineEnds(Body(got, "0.0.0")), Hex(text.GetBody().GetText()));
    EXPECT_EQ(WithoutLastHexLineEnds(Body(got, "0.0.1")), Hex(html.GetBody().GetText()));
    EXPECT_EQ(Body(got, "0.1"), Hex(bytes));

    // Our own reader takes the stored text back to the same parts.
    VMimeMessagePtr back = NewMimeMessage();
    back->SetFromText(Bytes(m_lastText));
    EXPECT_EQ(std::string(back->GetFrom().GetAddress().GetText()), "time@example.com");
    ASSERT_EQ(back->GetTo().GetCount(), 1u);
    EXPECT_EQ(std::string(back->GetTo().GetAddress(0).GetAddress().GetText()), "ann@example.com");
    VMimePart& backRoot = back->GetRootPart();
    ASSERT_EQ(backRoot.GetChildCount(), 2u);
    VMimePart& backAlternative = backRoot.GetPart(0);
    ASSERT_EQ(backAlternative.GetChildCount(), 2u);
    EXPECT_EQ(WithoutLastLineEnds(backAlternative.GetPart(0).DecodeBody().GetText()),
              text.GetBody().GetText());
    EXPECT_EQ(std::string(backAlternative.GetPart(1).GetContentType().GetText()), "text/html");
    EXPECT_EQ(WithoutLastLineEnds(backAlternative.GetPart(1).DecodeBody().GetText()),
              html.GetBody().GetText());
    VMimePart& backSheet = backRoot.GetPart(1);
    EXPECT_EQ(Utf8(backSheet.GetFileName()), Utf8(sheet.GetFileName()));
    NarrowString decoded = backSheet.DecodeBody();
    EXPECT_EQ(std::string(decoded.GetText(), decoded.GetLength()), bytes);
}

TEST_F(SmtpToAiosmtpd, EveryMessageGetsItsOwnId) {
    std::set<std::string> ids;
    for (int i = 0; i < 20; ++i) {
        Send(PlainMessage(u"Reminder"), "");
        ids.insert(One(Received(), "message-id: "));
    }
    EXPECT_EQ(ids.size(), 20u);
}

} // namespace
