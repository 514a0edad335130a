#include "email/VMimePart.h"

#include "email/VMimeMessage.h"

using Vantrel::NarrowString;

VMimePart::VMimePart(VMimeMessage* message) : m_message(message), m_contentType("text/plain") {}

void VMimePart::SetContentType(const NarrowString& contentType) {
    if (contentType.Trim().IsEmpty())
        m_contentType = "text/plain";
    else
        m_contentType = contentType;
}

NarrowString VMimePart::DecodeBody() const {
    return m_body;
}

unsigned int VMimePart::AddPart() {
    unsigned int index = m_message->AddPart();
    return m_children.AppendCopy(index);
}

VMimePart& VMimePart::GetPart(unsigned int i) const {
    return m_message->GetPart(m_children.GetWord(i));
}

NarrowString VMimePart::MakeBoundary() const {
    return NarrowString();
}

bool VMimePart::BodyOccursBelow(const NarrowString&, unsigned int) const {
    return false;
}

bool VMimePart::SetFromText(const NarrowString& text) {
    ParseText(text, 0);
    return true;
}

void VMimePart::ParseText(const NarrowString& text, unsigned int) {
    m_body = text;
}
