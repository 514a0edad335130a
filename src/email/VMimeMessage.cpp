#include "email/VMimeMessage.h"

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

bool VMimeMessage::SetFromText(const NarrowString& text) {
    Clear();
    GetRootPart().SetFromText(text);
    return true;
}

VMimeMessagePtr NewMimeMessage() {
    return VMimeMessagePtr(new VMimeMessage());
}
