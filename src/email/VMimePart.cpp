#include "email/VMimePart.h"

#include "base/Base64.h"
#include "base/TextEncoding.h"
#include "email/MimeHeaders.h"
#include "email/VMimeMessage.h"

#include <cstdlib>

using Vantrel::NarrowString;
using namespace Vantrel::Email;

namespace {

// Parts nested deeper than this are kept as the text of their parent's body: the reader
// recurses once per level, and received text must not decide how deep.
constexpr unsigned int kMaxNesting = 64;

constexpr unsigned int kBoundaryLetters = 20;

// Whether the line at position begins with the header name (case ignored).
bool StartsWith(const NarrowString& text, unsigned int position, const char* name,
                unsigned int length) {
    return text.CompareAt(name, position, length) == 0;
}

// The value of the header line at position whose name is length characters long.
NarrowString HeaderValue(const NarrowString& text, unsigned int position, unsigned int length) {
    return UnfoldHeaderLine(text, position).MidToEnd(length).Trim();
}

// Without a pair of enclosing double quotes; backslashes escape the character after them.
NarrowString UnquoteBoundary(const NarrowString& value) {
    NarrowString text = value;
    unsigned int length = text.GetLength();
    if (length >= 2 && text[0] == '"' && text[length - 1] == '"')
        text = text.Mid(1, length - 2);
    NarrowString result;
    for (unsigned int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == '\\' && ++i == text.GetLength())
            break;
        result.AppendChar(text[i]);
    }
    return result;
}

} // namespace

VMimePart::VMimePart(VMimeMessage* message) : m_message(message), m_contentType("text/plain") {}

void VMimePart::SetContentType(const NarrowString& contentType) {
    if (contentType.Trim().IsEmpty())
        m_contentType = "text/plain";
    else
        m_contentType = contentType;
}

NarrowString VMimePart::DecodeBody() const {
    switch (m_encoding) {
    case MimeEncoding::QuotedPrintable: {
        // The line ends at the end of the text are the delimiter's and the writer's: the
        // content's own line breaks travel escaped.
        unsigned int length = m_body.GetLength();
        while (length > 0 && (m_body[length - 1] == '\n' || m_body[length - 1] == '\r'))
            --length;
        return Vantrel::DecodeTextA(m_body.Left(length), Vantrel::TextKind::QuotedPrintable);
    }
    case MimeEncoding::Base64:
        return Vantrel::NarrowStringFromBuffer(Vantrel::Base64Decode(m_body));
    default:
        return m_body;
    }
}

unsigned int VMimePart::AddPart() {
    unsigned int index = m_message->AddPart();
    return m_children.AppendCopy(index);
}

VMimePart& VMimePart::GetPart(unsigned int i) const {
    return m_message->GetPart(m_children.GetWord(i));
}

NarrowString VMimePart::MakeBoundary() const {
    if (m_children.GetCount() == 0)
        return NarrowString();
    NarrowString boundary;
    do {
        char letters[4 + kBoundaryLetters];
        letters[0] = 'd';
        letters[1] = 'i';
        letters[2] = 'v';
        letters[3] = '-';
        for (unsigned int i = 0; i < kBoundaryLetters; ++i)
            letters[4 + i] = static_cast<char>('a' + std::rand() % 26);
        boundary.SetText(sizeof letters, letters);
    } while (BodyOccursBelow(boundary, 0));
    return boundary;
}

bool VMimePart::BodyOccursBelow(const NarrowString& text, unsigned int depth) const {
    unsigned int position;
    if (m_body.Find(text, position))
        return true;
    // The tree is built through AddPart only, so it has no cycles; the depth is a guard.
    if (depth > m_message->GetPartCount())
        return false;
    for (unsigned int i = 0; i < m_children.GetCount(); ++i)
        if (GetPart(i).BodyOccursBelow(text, depth + 1))
            return true;
    return false;
}

bool VMimePart::SetFromText(const NarrowString& text) {
    ParseText(text, 0);
    return true;
}

void VMimePart::ParseText(const NarrowString& text, unsigned int depth) {
    m_contentType = "text/plain";
    // A received part without a Content-Transfer-Encoding header is 7bit, as the mail
    // standard says: read as quoted-printable, "=" and two letters of its text would turn into
    // a byte (form data sent back in a reply would lose its values).
    m_encoding = MimeEncoding::SevenBit;
    NarrowString boundary;
    unsigned int length = text.GetLength();
    unsigned int position = 0;
    // The header lines, up to the empty line.
    for (;;) {
        if (position >= length)
            return; // no empty line: no body
        if (text[position] == '\n' || (text[position] == '\r' && text[position + 1] == '\n'))
            break;
        if (StartsWith(text, position, "Content-Type:", 13)) {
            NarrowString value = HeaderValue(text, position, 13);
            int at = 0;
            NarrowString item;
            if (NextHeaderParameter(value, at, item))
                SetContentType(item);
            while (NextHeaderParameter(value, at, item))
                if (item.CompareN("boundary=", 9) == 0)
                    boundary = UnquoteBoundary(item.MidToEnd(9).Trim());
        } else if (StartsWith(text, position, "Content-Transfer-Encoding:", 26)) {
            NarrowString value = HeaderValue(text, position, 26);
            int at = 0;
            NarrowString item;
            if (NextHeaderParameter(value, at, item))
                m_encoding = GetEncodingIndex(item);
        } else if (StartsWith(text, position, "Content-Disposition:", 20)) {
            NarrowString value = HeaderValue(text, position, 20);
            int at = 0;
            NarrowString item;
            while (NextHeaderParameter(value, at, item)) {
                if (item.CompareN("filename=", 9) != 0)
                    continue;
                Vantrel::String name = Vantrel::AnsiToWide(item.MidToEnd(9).Trim());
                unsigned int n = name.GetLength();
                if (n >= 2 && name[0] == u'"' && name[n - 1] == u'"')
                    name = name.Mid(1, n - 2);
                m_fileName = name;
            }
        }
        unsigned int end;
        if (!text.Find('\n', end, position))
            return; // the text ends inside the header block
        position = end + 1;
    }
    unsigned int bodyStart = position + (text[position] == '\r' ? 2 : 1);

    unsigned int delimiter = 0;
    NarrowString marker;
    if (!boundary.IsEmpty() && depth < kMaxNesting) {
        marker = "\n--";
        marker.AppendString(boundary);
        // The line end of the empty line may begin the first delimiter: there need not be a
        // preamble.
        if (!text.Find(marker, delimiter, bodyStart - 1))
            marker.Clear();
    }
    if (marker.IsEmpty()) {
        m_body = text.MidToEnd(bodyStart);
        return;
    }
    m_body =
        delimiter + 1 > bodyStart ? text.Mid(bodyStart, delimiter + 1 - bodyStart) : NarrowString();
    for (;;) {
        unsigned int lineEnd;
        if (!text.Find('\n', lineEnd, delimiter + marker.GetLength()))
            break;
        unsigned int partStart = lineEnd + 1;
        unsigned int next;
        // The line end that closes the delimiter line may begin the next one.
        if (!text.Find(marker, next, lineEnd))
            break;
        NarrowString partText = text.Mid(partStart, next + 1 - partStart);
        unsigned int index = m_message->AddPart();
        m_children.AppendCopy(index);
        m_message->GetPart(index).ParseText(partText, depth + 1);
        delimiter = next;
    }
}
