#include "email/VMimeWriter.h"

#include "base/AsciiText.h"
#include "base/Base64.h"
#include "base/LocalTime.h"
#include "base/TextEncoding.h"
#include "base/VMutex.h"
#include "data/sql_date.h"
#include "email/MimeHeaders.h"
#include "email/VMimeMessage.h"

#include <ctime>

using Vantrel::NarrowString;
using namespace Vantrel::Email;

namespace {

// The longest header line without its line end.
constexpr unsigned int kHeaderLineLimit = 998;
// Base64 lines are broken at this width.
constexpr unsigned int kBase64LineLength = 76;

const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsUtf8(const NarrowString& charset) {
    return charset.EqualsText("utf-8");
}

using Vantrel::Ascii::IsWhiteSpace;

// Base64 in lines of kBase64LineLength characters joined by CRLF.
NarrowString Base64Lines(const NarrowString& bytes) {
    VBuffer buffer(bytes.GetLength(), bytes.GetText());
    NarrowString encoded = Vantrel::Base64Encode(buffer);
    unsigned int length = encoded.GetLength();
    if (length <= kBase64LineLength)
        return encoded;
    NarrowString lines;
    lines.SetGrowBy(length + length / kBase64LineLength * 2 + 2);
    for (unsigned int at = 0; at < length; at += kBase64LineLength) {
        if (at != 0)
            lines.Append("\r\n", 2);
        unsigned int count = length - at < kBase64LineLength ? length - at : kBase64LineLength;
        lines.Append(encoded.GetText() + at, count);
    }
    return lines;
}

// CRLF line ends throughout (a lone LF gets its CR, a lone CR goes) and the first "." of a
// line doubled, so that no line of the body ends the message early.
NarrowString MakeDialogueSafe(const NarrowString& text) {
    unsigned int length = text.GetLength();
    unsigned int grow = length / 10;
    grow = grow < 256 ? 256 : (grow > 4096 ? 4096 : grow);
    NarrowString safe;
    safe.SetGrowBy(grow);
    const char* p = text.GetText();
    bool lineStart = true;
    unsigned int run = 0; // start of the bytes not yet copied
    for (unsigned int i = 0; i < length; ++i) {
        char c = p[i];
        if (c == '\n') {
            if (i == 0 || p[i - 1] != '\r') {
                safe.Append(p + run, i - run);
                safe.AppendChar('\r');
                run = i;
            }
            lineStart = true;
        } else if (c == '\r') {
            if (i + 1 >= length || p[i + 1] != '\n') {
                safe.Append(p + run, i - run);
                run = i + 1;
            }
        } else {
            if (lineStart && c == '.') {
                safe.Append(p + run, i - run);
                safe.AppendChar('.');
                run = i;
            }
            lineStart = false;
        }
    }
    safe.Append(p + run, length - run);
    return safe;
}

} // namespace

void VMimeTextSink::WriteLine(const NarrowString& line) {
    m_text.AppendString(line);
    m_text.Append("\r\n", 2);
}

NarrowString VMimeWriter::FoldHeaderLine(const NarrowString& line) {
    unsigned int length = line.GetLength();
    if (length <= kHeaderLineLimit)
        return line;
    NarrowString folded;
    folded.SetGrowBy(length / 300 + 16);
    const char* text = line.GetText();
    // The current line is the text from start on, after an inserted blank when blank is set.
    unsigned int start = 0;
    unsigned int blank = 0;
    auto charAt = [&](unsigned int k) { return blank && k == 0 ? ' ' : text[start + k - blank]; };
    while (blank + length - start > kHeaderLineLimit) {
        // The last white space within the limit, never the line's first character (which
        // begins every continuation line).
        unsigned int at = kHeaderLineLimit;
        while (at > 0 && !IsWhiteSpace(charAt(at)))
            --at;
        unsigned int count = at > 0 ? at - blank : kHeaderLineLimit - blank;
        if (blank)
            folded.AppendChar(' ');
        folded.Append(text + start, count);
        folded.Append("\r\n", 2);
        start += count;
        blank = at > 0 ? 0 : 1;
    }
    if (blank)
        folded.AppendChar(' ');
    folded.Append(text + start, length - start);
    return folded;
}

NarrowString VMimeWriter::EncodeBody(const VMimePart& part) {
    NarrowString content;
    const NarrowString& body = part.GetBody();
    if (part.IsAttachment() && IsUtf8(part.GetCharset())) {
        content.SetGrowBy(body.GetLength());
        content.Append("\xEF\xBB\xBF", 3);
        content.AppendString(body);
    } else {
        content = body;
    }
    switch (part.GetEncoding()) {
    case MimeEncoding::QuotedPrintable:
        content = Vantrel::EncodeTextA(content, Vantrel::TextKind::QuotedPrintable, 1024);
        break;
    case MimeEncoding::Base64:
        content = Base64Lines(content);
        break;
    default:
        break;
    }
    return MakeDialogueSafe(content);
}

NarrowString VMimeWriter::FormatMailDate(const sql_datetime& date) {
    std::time_t moment = date.ToTimeT();
    long difference;
    {
        VScopedLock lock(GetTimeMutex());
        std::tm local{}, utc{};
        localtime_r(&moment, &local);
        gmtime_r(&moment, &utc);
        utc.tm_isdst = local.tm_isdst;
        difference = static_cast<long>(std::mktime(&utc) - std::mktime(&local));
    }
    char sign = difference < 1 ? '+' : '-';
    long magnitude = difference < 0 ? -difference : difference;
    int weekday = date.DayOfWeek();
    int month = date.Month();
    return Vantrel::FormatNarrowString(
        "%s, %02d %s %04d %02d:%02d:%02d %c%02d%02d", kWeekdays[weekday],
        static_cast<int>(date.Day()), month >= 1 && month <= 12 ? kMonths[month - 1] : "Jan",
        static_cast<int>(date.Year()), static_cast<int>(date.Hour()),
        static_cast<int>(date.Minute()), static_cast<int>(date.Second()), sign,
        static_cast<int>(magnitude / 3600), static_cast<int>((magnitude / 60) % 60));
}

void VMimeWriter::WriteHeader(const NarrowString& line) {
    m_sink.WriteLine(FoldHeaderLine(line));
}

void VMimeWriter::WriteMessageHeaders(const VMimeMessage& message, const NarrowString& charset,
                                      const NarrowString& messageIdDomain) {
    if (!message.GetSubject().IsEmpty()) {
        NarrowString line("Subject: ");
        NarrowString text = EncodeHeaderText(message.GetSubject(), charset);
        if (charset.IsEmpty()) {
            for (unsigned int i = 0; i < text.GetLength(); ++i)
                if (static_cast<unsigned char>(text[i]) < 32)
                    text.SetAt(i, ' ');
            line.AppendString(text);
            m_sink.WriteLine(FoldHeaderLine(line).Left(kHeaderLineLimit));
        } else {
            // Encoded words, one a line: every line stays short, and a reader joins the words
            // again without the folding white space between them.
            line.AppendString(text.ReplaceAll(" ", "\r\n "));
            m_sink.WriteLine(line);
        }
    }
    WriteHeader(NarrowString("From: ") + message.GetFrom().Format(charset));
    WriteHeader(NarrowString("To: ") + message.To().Format(charset));
    if (message.CC().GetCount() != 0)
        WriteHeader(NarrowString("CC: ") + message.CC().Format(charset));
    NarrowString replyTo = message.GetReplyTo().Format(charset);
    if (!replyTo.Trim().IsEmpty())
        WriteHeader(NarrowString("Reply-To: ") + replyTo);
    sql_datetime date = message.HasDate() ? message.GetDate() : sql_datetime::Now();
    WriteHeader(NarrowString("Date: ") + FormatMailDate(date));
    sql_datetime now = sql_datetime::Now();
    WriteHeader(Vantrel::FormatNarrowString(
        "Message-ID: <%04d%02d%02d%02d%02d%02d%ld@%s>", static_cast<int>(now.Year()),
        static_cast<int>(now.Month()), static_cast<int>(now.Day()), static_cast<int>(now.Hour()),
        static_cast<int>(now.Minute()), static_cast<int>(now.Second()),
        static_cast<long>(std::clock()), messageIdDomain.GetText()));
    WriteHeader(NarrowString("MIME-Version: 1.0"));
}

void VMimeWriter::WritePart(const VMimePart& part) {
    NarrowString boundary = part.MakeBoundary();
    NarrowString fileName = Vantrel::WideToAnsi(part.GetFileName());
    NarrowString charset = part.GetCharset();

    NarrowString line("Content-Type: ");
    line.AppendString(part.GetContentType());
    if (!charset.IsEmpty() && !(IsUtf8(charset) && part.IsAttachment())) {
        line.AppendText("; charset=");
        line.AppendString(charset);
    }
    if (!boundary.IsEmpty()) {
        line.AppendText("; boundary=\"");
        line.AppendString(boundary);
        line.AppendChar('"');
    }
    if (part.IsAttachment()) {
        line.AppendText("; name=\"");
        line.AppendString(fileName);
        line.AppendChar('"');
    }
    WriteHeader(line);
    // A multipart part carries no transfer encoding of its own (only its leaves are encoded),
    // whatever its composer set; its preamble goes as it is.
    const bool multipart = part.GetContentType().Left(10).EqualsText("multipart/");
    if (!multipart && part.GetEncoding() != MimeEncoding::None)
        WriteHeader(NarrowString("Content-Transfer-Encoding: ") +
                    GetEncodingName(part.GetEncoding()));
    if (part.IsAttachment())
        WriteHeader(NarrowString("Content-Disposition: attachment; filename=\"") + fileName + "\"");
    m_sink.WriteLine(NarrowString());
    m_sink.WriteLine(multipart ? MakeDialogueSafe(part.GetBody()) : EncodeBody(part));
    if (part.GetChildCount() == 0)
        return;
    NarrowString delimiter("\r\n--");
    delimiter.AppendString(boundary);
    for (unsigned int i = 0; i < part.GetChildCount(); ++i) {
        m_sink.WriteLine(delimiter);
        WritePart(part.GetPart(i));
    }
    m_sink.WriteLine(delimiter + "--");
}

void VMimeWriter::WriteMessage(const VMimeMessage& message, const NarrowString& charset,
                               const NarrowString& messageIdDomain) {
    if (message.GetPartCount() == 0)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    WriteMessageHeaders(message, charset, messageIdDomain);
    WritePart(message.GetPart(0));
}
