#include "email/VMailAddress.h"

using Vantrel::NarrowString;
using Vantrel::String;

VMailAddress::VMailAddress(const String& display, const NarrowString& address)
    : m_display(display), m_address(address) {}

void VMailAddress::Clear() {
    m_display.Clear();
    m_address.Clear();
}

bool VMailAddress::Parse(const NarrowString&) {
    Clear();
    return false;
}

NarrowString VMailAddress::Format(const NarrowString&) const {
    return m_address;
}

VMailAddressList::VMailAddressList(const VMailAddressList& other) : VOwnedRecordArray() {
    *this = other;
}

VMailAddressList& VMailAddressList::operator=(const VMailAddressList& other) {
    if (this == &other)
        return *this;
    RemoveAll();
    for (unsigned int i = 0; i < other.GetCount(); ++i)
        Add(other.GetAddress(i));
    return *this;
}

int VMailAddressList::Add(const VMailAddress& address) {
    VMailAddress* copy = new VMailAddress(address);
    try {
        return static_cast<int>(VOwnedRecordArray::Add(copy));
    } catch (...) {
        delete copy;
        throw;
    }
}

int VMailAddressList::IndexOf(const VMailAddress& address, int start) const {
    return IndexOf(address.GetAddress(), start);
}

int VMailAddressList::IndexOf(const NarrowString& address, int start) const {
    for (unsigned int i = start < 0 ? 0 : static_cast<unsigned int>(start); i < GetCount(); ++i)
        if (Get(i)->GetAddress().Equals(address))
            return static_cast<int>(i);
    return -1;
}

int VMailAddressList::AddOrReplace(const VMailAddress& address) {
    int index = IndexOf(address, 0);
    if (index < 0)
        return Add(address);
    *Get(static_cast<unsigned int>(index)) = address;
    return index;
}

int VMailAddressList::Parse(const NarrowString&) {
    RemoveAll();
    return 0;
}

NarrowString VMailAddressList::Format(const NarrowString& charset) const {
    NarrowString text;
    for (unsigned int i = 0; i < GetCount(); ++i) {
        if (i != 0)
            text.AppendChar(',');
        text.AppendString(Get(i)->Format(charset));
    }
    return text;
}
