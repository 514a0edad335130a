#include "base/Exception.h"
#include "email/MimeHeaders.h"
#include "email/VMimeMessage.h"
#include "email/VMimeWriter.h"

#include "email/MailTestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace Vantrel;
using Vantrel::Email::DecodeHeaderText;

using mailtest::Bytes;
using mailtest::Narrow;
using mailtest::ScopedTimeZone;
using mailtest::Utf8;

namespace {

// What a mail server stores of a message we send: the written text with the dialogue's dot
// stuffing undone.
NarrowString Transmit(const VMimeMessage& message, const char* charset) {
    VMimeTextSink sink;
    VMimeWriter(sink).WriteMessage(message, charset, "example.com");
    std::string sent = Narrow(sink.GetText());
    std::string stored;
    bool lineStart = true;
    for (char c : sent) {
        if (!(lineStart && c == '.'))
            stored += c;
        lineStart = c == '\n';
    }
    return Bytes(stored);
}

VMimeMessagePtr Receive(const NarrowString& text) {
    VMimeMessagePtr message = NewMimeMessage();
    EXPECT_TRUE(message->SetFromText(text));
    return message;
}

void ExpectSameAddresses(const VMailAddressList& sent, const VMailAddressList& received) {
    ASSERT_EQ(sent.GetCount(), received.GetCount());
    for (unsigned int i = 0; i < sent.GetCount(); ++i) {
        EXPECT_EQ(Narrow(sent.GetAddress(i).GetAddress()),
                  Narrow(received.GetAddress(i).GetAddress()));
        // Display names come back as header text: quoted, or as encoded words.
        String display = received.GetAddress(i).GetDisplay();
        EXPECT_EQ(Utf8(sent.GetAddress(i).GetDisplay()),
                  display.IsEmpty() ? "" : Utf8(DecodeHeaderText(WideToAnsi(display))));
    }
}

// The parts of the two messages, in tree order, with their bodies after transfer decoding.
void ExpectSameParts(const VMimePart& sent, const VMimePart& received) {
    EXPECT_EQ(Narrow(sent.GetContentType()), Narrow(received.GetContentType()));
    // A part written without an encoding has no header, which reads as 7bit.
    int encoding = sent.GetEncoding();
    EXPECT_EQ(encoding == MimeEncoding::None ? MimeEncoding::SevenBit : encoding,
              received.GetEncoding());
    EXPECT_EQ(Utf8(sent.GetFileName()), Utf8(received.GetFileName()));
    std::string body = Narrow(sent.GetBody());
    if (sent.IsAttachment() && sent.GetCharset().EqualsText("utf-8"))
        body = "\xEF\xBB\xBF" + body;
    std::string decoded = Narrow(received.DecodeBody());
    if (encoding == MimeEncoding::SevenBit) {
        // Unencoded bodies keep the line end of their write and the delimiter's.
        ASSERT_GE(decoded.size(), 2u);
        decoded.resize(decoded.size() - (received.GetMessage()->GetPartCount() > 1 ? 4 : 2));
    }
    if (sent.GetChildCount() == 0) {
        EXPECT_EQ(body, decoded);
    }
    ASSERT_EQ(sent.GetChildCount(), received.GetChildCount());
    for (unsigned int i = 0; i < sent.GetChildCount(); ++i)
        ExpectSameParts(sent.GetPart(i), received.GetPart(i));
}

void ExpectRoundTrip(const VMimeMessage& sent, const char* charset) {
    VMimeMessagePtr received = Receive(Transmit(sent, charset));
    EXPECT_EQ(Utf8(sent.GetSubject()), Utf8(DecodeHeaderText(WideToAnsi(received->GetSubject()))));
    EXPECT_EQ(Narrow(sent.GetFrom().GetAddress()), Narrow(received->GetFrom().GetAddress()));
    ExpectSameAddresses(sent.GetTo(), received->GetTo());
    ExpectSameAddresses(sent.GetCC(), received->GetCC());
    EXPECT_EQ(0u, received->GetBCC().GetCount());
    EXPECT_EQ(Narrow(sent.GetReplyTo().GetAddress()), Narrow(received->GetReplyTo().GetAddress()));
    EXPECT_EQ(sent.GetDate(), received->GetDate());
    EXPECT_EQ(sent.GetPartCount(), received->GetPartCount());
    ExpectSameParts(sent.GetRootPart(), received->GetRootPart());
}

void Address(VMimeMessage& message) {
    message.SetFrom(VMailAddress(u"Orvane", "orvane@example.com"));
    message.To().Add(VMailAddress(u"J\u00fcrgen \"Joe\" Smith", "jurgen@example.de"));
    message.To().Add(VMailAddress(u"", "ann@example.org"));
    message.CC().Add(VMailAddress(u"Carl, the boss", "carl@example.com"));
    message.BCC().Add(VMailAddress(u"Hidden", "hidden@example.net"));
    message.SetReplyTo(VMailAddress(u"", "replies@example.com"));
    message.SetDate(sql_datetime(2025, 3, 30, 1, 59, 58));
}

} // namespace

TEST(MimeMessage, ANewMessageHasItsRootPart) {
    VMimeMessagePtr message = NewMimeMessage();
    ASSERT_EQ(1u, message->GetPartCount());
    VMimePart& root = message->GetRootPart();
    EXPECT_EQ(message.Get(), root.GetMessage());
    EXPECT_EQ("text/plain", Narrow(root.GetContentType()));
    EXPECT_EQ(MimeEncoding::QuotedPrintable, root.GetEncoding());
    EXPECT_FALSE(root.IsAttachment());
    EXPECT_FALSE(message->HasDate());

    root.SetContentType("  ");
    EXPECT_EQ("text/plain", Narrow(root.GetContentType()));
    root.SetContentType(" text/html ");
    EXPECT_EQ(" text/html ", Narrow(root.GetContentType()));

    // Parts are added to the table; a child is reached through its parent.
    EXPECT_EQ(1u, message->AddPart()); // linked to nothing
    EXPECT_EQ(0u, root.AddPart());
    EXPECT_EQ(2u, root.GetChildIndex(0));
    EXPECT_EQ(&message->GetPart(2), &root.GetPart(0));
    try {
        root.GetPart(1);
        FAIL();
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(ERROR_OUTOFRANGE, e.GetCode());
    }
    EXPECT_THROW(message->GetPart(3), Vantrel::Exception);

    message->SetSubject(u"s");
    message->SetFrom(VMailAddress(u"a", "a@x"));
    message->To().Add(VMailAddress(u"", "b@x"));
    message->SetDate(sql_datetime(2025, 1, 1, 0, 0, 0));
    message->Clear();
    EXPECT_EQ(1u, message->GetPartCount());
    EXPECT_TRUE(message->GetSubject().IsEmpty());
    EXPECT_TRUE(message->GetFrom().GetAddress().IsEmpty());
    EXPECT_EQ(0u, message->GetTo().GetCount());
    EXPECT_FALSE(message->HasDate());
    EXPECT_EQ(0u, message->GetRootPart().GetChildCount());

    // Handles share the message; the last one deletes it.
    VMimeMessagePtr copy = message;
    EXPECT_EQ(message.Get(), copy.Get());
}

TEST(MimeRoundTrip, PlainText) {
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    for (const char* charset : {"utf-8", ""}) {
        VMimeMessage message;
        Address(message);
        message.SetSubject(*charset ? u"Zeitblatt f\u00fcr M\u00e4rz (Woche 13) = ?_ done"
                                    : u"Weekly \"sheet\" reminder");
        VMimePart& root = message.GetRootPart();
        root.SetCharset("utf-8");
        root.SetBody("Dear J\xC3\xBCrgen,\n.\n..dots\r\nlone\rCR =3D and = signs\n");
        ExpectRoundTrip(message, charset);
    }
}

TEST(MimeRoundTrip, HtmlAlternativeAndAttachments) {
    ScopedTimeZone zone("UTC0");
    VMimeMessage message;
    Address(message);
    message.SetSubject(u"\u65e5\u672c\u8a9e subject");
    VMimePart& root = message.GetRootPart();
    root.SetContentType("multipart/mixed");
    root.SetEncoding(MimeEncoding::None);
    VMimePart& alternative = root.GetPart(root.AddPart());
    alternative.SetContentType("multipart/alternative");
    alternative.SetEncoding(MimeEncoding::SevenBit);
    VMimePart& text = alternative.GetPart(alternative.AddPart());
    text.SetCharset("utf-8");
    text.SetBody("Line one\n.\nLine three");
    VMimePart& html = alternative.GetPart(alternative.AddPart());
    html.SetContentType("text/html");
    html.SetCharset("utf-8");
    html.SetBody("<p>Line one</p>\n<p>--div-not-a-boundary</p>");
    VMimePart& sheet = root.GetPart(root.AddPart());
    sheet.SetContentType("text/html");
    sheet.SetCharset("utf-8");
    sheet.SetFileName(u"Stundenzettel J\u00fcrgen M\u00e4rz.html");
    sheet.SetBody("<form>\xC3\xA4\xC3\xB6</form>");
    VMimePart& binary = root.GetPart(root.AddPart());
    binary.SetContentType("application/octet-stream");
    binary.SetEncoding(MimeEncoding::Base64);
    binary.SetFileName(u"data.bin");
    std::string bytes;
    for (int i = 0; i < 600; ++i)
        bytes += static_cast<char>((i * 7) & 255);
    binary.SetBody(Bytes(bytes));
    VMimePart& plain = root.GetPart(root.AddPart());
    plain.SetEncoding(MimeEncoding::SevenBit);
    plain.SetBody(".starts with a dot\r\nand ends plain");
    ExpectRoundTrip(message, "utf-8");
}

TEST(MimeParser, ReadsTheHeadersOfAReceivedMessage) {
    ScopedTimeZone zone("UTC0");
    VMimeMessagePtr message = Receive("Return-Path: <x@example.com>\n"
                                      "SUBJECT: Re: =?utf-8?Q?Caf=C3=A9?= (was: old)\n"
                                      "  continued\n"
                                      "from: \"Ann\" <ann@example.org>, other@example.org\n"
                                      "To: Team: a@example.com, B <b@example.com>;\n"
                                      "Cc: c@example.com\n"
                                      "Bcc: d@example.com\n"
                                      "Reply-To: replies@example.org\n"
                                      "Date: Mon, 30 Jun 2025 23:15:00 -0500 (EST)\n"
                                      "\n"
                                      "Body line\n");
    EXPECT_EQ("Re: =?utf-8?Q?Caf=C3=A9?=   continued", Utf8(message->GetSubject()));
    EXPECT_EQ("Ann", Utf8(message->GetFrom().GetDisplay()));
    EXPECT_EQ("ann@example.org", Narrow(message->GetFrom().GetAddress()));
    ASSERT_EQ(2u, message->GetTo().GetCount());
    EXPECT_EQ("b@example.com", Narrow(message->GetTo().GetAddress(1).GetAddress()));
    EXPECT_EQ(1u, message->GetCC().GetCount());
    EXPECT_EQ(1u, message->GetBCC().GetCount());
    EXPECT_EQ("replies@example.org", Narrow(message->GetReplyTo().GetAddress()));
    EXPECT_EQ(sql_datetime(2025, 7, 1, 4, 15, 0), message->GetDate());
    EXPECT_EQ("Body line\n", Narrow(message->GetRootPart().GetBody()));

    // Reading again starts from nothing; a date that does not parse stays unset.
    message->SetFromText("Date: yesterday at noon, roughly\r\nSubject: x\r\n\r\n");
    EXPECT_FALSE(message->HasDate());
    EXPECT_EQ(0u, message->GetTo().GetCount());
    EXPECT_EQ("x", Utf8(message->GetSubject()));
    EXPECT_EQ("", Narrow(message->GetRootPart().GetBody()));
}

TEST(MimeParser, ReadsTransferEncodingsAndBodies) {
    const struct {
        const char* text;
        int encoding;
        const char* body;
    } cases[] = {
        {"Content-Transfer-Encoding: BASE64\r\n\r\naGk=\r\n", 2, "aGk=\r\n"},
        {"Content-Transfer-Encoding: 7bit (plain)\r\n\r\nx", 3, "x"},
        {"Content-Transfer-Encoding: x-uuencode\r\n\r\nx", 0, "x"},
        {"Content-Transfer-Encoding: 8bit\r\n\r\nx", 0, "x"},
        // Without the header a part is 7bit.
        {"Content-Type: text/html\r\n\r\nx", 3, "x"},
        // Without an empty line after the headers there is no body.
        {"Content-Type: text/html\r\nX-A: b\r\n", 3, ""},
        {"Content-Type: text/html", 3, ""},
        {"", 3, ""},
        {"\r\nonly a body", 3, "only a body"},
        {"\nonly a body", 3, "only a body"},
    };
    for (const auto& c : cases) {
        VMimeMessagePtr message = Receive(c.text);
        EXPECT_EQ(c.encoding, message->GetRootPart().GetEncoding()) << c.text;
        EXPECT_EQ(c.body, Narrow(message->GetRootPart().GetBody())) << c.text;
    }
    VMimeMessagePtr message = Receive("Content-Transfer-Encoding: base64\r\n\r\naGVs\r\nbG8=\r\n");
    EXPECT_EQ("hello", Narrow(message->GetRootPart().DecodeBody()));
    message = Receive("Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                      "soft=\r\nbreak=3D=C3=A9\r\n\r\n");
    EXPECT_EQ("softbreak=\xC3\xA9", Narrow(message->GetRootPart().DecodeBody()));
    // Form data in a part without the header keeps its "=" and what follows.
    message = Receive("\r\ncomment=Cafe&hours=8\r\n");
    EXPECT_EQ("comment=Cafe&hours=8\r\n", Narrow(message->GetRootPart().DecodeBody()));
}

TEST(MimeParser, ReadsPartsOfForeignWriters) {
    // No preamble: the first delimiter follows the empty line at once; a quoted boundary
    // with an escape; LF line ends; a file name with a path of quotes; an epilogue.
    VMimeMessagePtr message = Receive("Content-Type: multipart/mixed;\n"
                                      " boundary=\"==\\\"b\\\\1\"\n"
                                      "\n"
                                      "--==\"b\\1\n"
                                      "Content-Type: text/plain; charset=\"utf-8\"\n"
                                      "\n"
                                      "first\n"
                                      "--==\"b\\1\n"
                                      "Content-Type: application/pdf; name=\"r.pdf\"\n"
                                      "Content-Disposition: attachment;\n"
                                      "\tfilename=\"R\xC3\xA9sum\xC3\xA9 2025.pdf\"\n"
                                      "Content-Transfer-Encoding: base64\n"
                                      "\n"
                                      "JVBERg==\n"
                                      "--==\"b\\1--\n"
                                      "epilogue\n");
    VMimePart& root = message->GetRootPart();
    EXPECT_EQ("multipart/mixed", Narrow(root.GetContentType()));
    EXPECT_EQ("", Narrow(root.GetBody()));
    ASSERT_EQ(2u, root.GetChildCount());
    EXPECT_EQ("text/plain", Narrow(root.GetPart(0).GetContentType()));
    EXPECT_EQ("first\n", Narrow(root.GetPart(0).GetBody()));
    EXPECT_EQ("application/pdf", Narrow(root.GetPart(1).GetContentType()));
    EXPECT_EQ("R\xC3\xA9sum\xC3\xA9 2025.pdf", Utf8(root.GetPart(1).GetFileName()));
    EXPECT_TRUE(root.GetPart(1).IsAttachment());
    EXPECT_EQ("%PDF", Narrow(root.GetPart(1).DecodeBody()));
    EXPECT_EQ(3u, message->GetPartCount());

    // A boundary that never occurs leaves the whole text as the body; a delimiter without a
    // line end after it ends the reading.
    message = Receive("Content-Type: multipart/mixed; boundary=zz\r\n\r\npre\r\n--zz");
    EXPECT_EQ(0u, message->GetRootPart().GetChildCount());
    EXPECT_EQ("pre\r\n", Narrow(message->GetRootPart().GetBody()));
    message = Receive("Content-Type: multipart/mixed; boundary=zz\r\n\r\n--z\r\n");
    EXPECT_EQ("--z\r\n", Narrow(message->GetRootPart().GetBody()));
    // Two delimiters in a row give an empty part.
    message = Receive("Content-Type: multipart/mixed; boundary=zz\r\n\r\n\r\n--zz\r\n--zz\r\n"
                      "\r\nx\r\n--zz--\r\n");
    ASSERT_EQ(2u, message->GetRootPart().GetChildCount());
    EXPECT_EQ("", Narrow(message->GetRootPart().GetPart(0).GetBody()));
    EXPECT_EQ("x\r\n", Narrow(message->GetRootPart().GetPart(1).GetBody()));
}

TEST(MimeParser, StopsNestingAtADepthLimit) {
    // Each level opens a multipart part inside the previous one.
    std::string text, closing;
    for (int level = 0; level < 300; ++level) {
        std::string b = "b" + std::to_string(level) + "x";
        text += "Content-Type: multipart/mixed; boundary=" + b + "\r\n\r\n\r\n--" + b + "\r\n";
        closing = "\r\n--" + b + "--\r\n" + closing;
    }
    VMimeMessagePtr message = Receive(Bytes(text + "\r\nleaf\r\n" + closing));
    unsigned int depth = 0;
    const VMimePart* part = &message->GetRootPart();
    while (part->GetChildCount() != 0) {
        part = &part->GetPart(0);
        ++depth;
    }
    EXPECT_EQ(64u, depth);
    EXPECT_EQ(65u, message->GetPartCount());
    EXPECT_NE(std::string::npos, Narrow(part->GetBody()).find("leaf"));
}
