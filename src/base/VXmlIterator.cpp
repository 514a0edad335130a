#include "base/VXmlIterator.h"

#include "base/VXMLException.h"

using Vantrel::String;

namespace {

[[noreturn]] void ThrowEmpty() {
    throw VXMLException(XML_ERROR_INVALID_NODE,
                        u"The empty iterator never references a valid element");
}

} // namespace

VXmlIterator::~VXmlIterator() = default;

void VXmlIterator::RequirePositioned(bool started, bool finished) {
    if (!started)
        throw VXMLException(
            XML_ERROR_NOT_STARTED,
            u"Ensure that Next() has been called at least once before attempting to access the "
            u"Iterator");
    if (finished)
        throw VXMLException(XML_ERROR_NO_MORE,
                            u"There are no more elements available in this iterator");
}

// --- VXmlElement ---

VXmlElement::VXmlElement(const char16_t* name, VXmlIteratorOwner* owner)
    : m_name(name), m_owner(owner) {}

VXmlElement::~VXmlElement() = default;

void VXmlElement::CheckState() const {
    RequirePositioned(m_state != 1, m_state == -1);
}

bool VXmlElement::Next() {
    switch (m_state) {
    case 1:
        m_state = 0;
        return true;
    case 0:
        m_state = -1;
        return false;
    default:
        CheckState();
        return false;
    }
}

VCountedPtr<VXmlIterator> VXmlElement::GetChildren() {
    CheckState();
    if (m_owner)
        return m_owner->GetChildIterator(*this);
    return VCountedPtr<VXmlIterator>(new VXmlEmptyIterator);
}

String VXmlElement::GetName() {
    CheckState();
    return m_name;
}

String VXmlElement::GetText() {
    CheckState();
    return String();
}

String VXmlElement::GetAttribute(const char16_t* name) {
    CheckState();
    return m_attributes.GetValue(String(name));
}

int VXmlElement::GetAttributeCount() {
    CheckState();
    return static_cast<int>(m_attributes.GetCount());
}

String VXmlElement::GetAttributeName(int index) {
    CheckState();
    return m_attributes.GetName(static_cast<unsigned int>(index));
}

String VXmlElement::GetAttributeValue(int index) {
    CheckState();
    return m_attributes.GetValueAt(static_cast<unsigned int>(index));
}

void VXmlElement::SetAttribute(const char16_t* name, const char16_t* value) {
    m_attributes.SetValue(String(name), String(value));
}

// --- VXmlEmptyIterator ---

VXmlEmptyIterator::~VXmlEmptyIterator() = default;

VCountedPtr<VXmlIterator> VXmlEmptyIterator::GetChildren() {
    ThrowEmpty();
}
String VXmlEmptyIterator::GetName() {
    ThrowEmpty();
}
String VXmlEmptyIterator::GetText() {
    ThrowEmpty();
}
String VXmlEmptyIterator::GetAttribute(const char16_t*) {
    ThrowEmpty();
}
int VXmlEmptyIterator::GetAttributeCount() {
    ThrowEmpty();
}
String VXmlEmptyIterator::GetAttributeName(int) {
    ThrowEmpty();
}
String VXmlEmptyIterator::GetAttributeValue(int) {
    ThrowEmpty();
}
