#include "email/VMimeMessage.h"

#include "email/MimeHeaders.h"

#include <cstring>

using Vantrel::NarrowString;

VMimeMessage::VMimeMessage() {
    AddPart();
}

bool VMimeMessage::HasDate() const {
    return m_date != sql_datetime();
}

unsigned int VMimeMessage::AddPart() {
    VMimePart* part = new VMimePart(this);
    try {
        return m_parts.Add(part);
    } catch (...) {
        delete part;
        throw;
    }
}

void VMimeMessage::Clear() {
    m_subject.Clear();
    m_from.Clear();
    m_replyTo.Clear();
    m_to.RemoveAll();
    m_cc.RemoveAll();
    m_bcc.RemoveAll();
    m_date = sql_datetime();
    m_parts.RemoveAll();
    AddPart();
}

namespace {

// Whether the line at position begins with the header name (case ignored); its value, when
// it does.
bool ReadHeader(const NarrowString& text, unsigned int position, const char* name,
                NarrowString& value) {
    unsigned int length = static_cast<unsigned int>(std::strlen(name));
    if (text.CompareAt(name, position, length) != 0)
        return false;
    value = Vantrel::Email::UnfoldHeaderLine(text, position).MidToEnd(length).Trim();
    return true;
}

} // namespace

bool VMimeMessage::SetFromText(const NarrowString& text) {
    Clear();
    unsigned int length = text.GetLength();
    unsigned int position = 0;
    while (position < length) {
        char first = text[position];
        if (first == '\n' || (first == '\r' && text[position + 1] == '\n'))
            break; // the empty line that ends the header block
        NarrowString value;
        if (ReadHeader(text, position, "Subject:", value)) {
            m_subject = Vantrel::AnsiToWide(value);
        } else if (ReadHeader(text, position, "From:", value)) {
            m_from.Parse(value);
        } else if (ReadHeader(text, position, "To:", value)) {
            m_to.Parse(value);
        } else if (ReadHeader(text, position, "CC:", value)) {
            m_cc.Parse(value);
        } else if (ReadHeader(text, position, "BCC:", value)) {
            m_bcc.Parse(value);
        } else if (ReadHeader(text, position, "Reply-To:", value)) {
            m_replyTo.Parse(value);
        } else if (ReadHeader(text, position, "Date:", value)) {
            Vantrel::Email::ParseMailDate(value, m_date);
        }
        unsigned int end;
        if (!text.Find('\n', end, position))
            break;
        position = end + 1;
    }
    if (m_parts.GetCount() == 0)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    GetRootPart().SetFromText(text);
    return true;
}

VMimeMessagePtr NewMimeMessage() {
    return VMimeMessagePtr(new VMimeMessage());
}
