/*
 * Holds named values in two structures over the same pairs: m_set owns them and finds them by
 * name, while m_order keeps plain pointers in insertion order for access by index. Changes must
 * keep both in step. Emptying therefore clears m_order first, so that it does not point at
 * destroyed pairs.
 */
#include "base/VVariableList.h"

#include "base/VXMLException.h"

using Vantrel::String;

namespace {
constexpr uint16_t noSuchAttribute = 802;
}

VVariableList::~VVariableList() {
    m_order.RemoveAll();
    m_set.DeleteAll();
}

void VVariableList::ThrowNoName(const String& name) {
    String message = Vantrel::FormatString(u"There is no attribute named: %s", name);
    throw VXMLException(noSuchAttribute, message.GetText());
}

const VStringPair& VVariableList::PairAt(unsigned int index) const {
    if (index >= m_order.GetCount()) {
        String message = Vantrel::FormatString(u"There is no attribute at index: %i", index);
        throw VXMLException(noSuchAttribute, message.GetText());
    }
    return *m_order.Get(index);
}

String VVariableList::GetValue(const String& name) const {
    return FindValue(name);
}

unsigned int VVariableList::GetCount() const {
    return m_order.GetCount();
}

String VVariableList::GetName(unsigned int index) const {
    return PairAt(index).name;
}

String VVariableList::GetValueAt(unsigned int index) const {
    return PairAt(index).value;
}

bool VVariableList::Contains(const String& name) const {
    return m_set.Find(name) != nullptr;
}

// Returns a reference into the stored pair, which lasts only as long as the entry; GetValue gives
// a copy instead.
const String& VVariableList::FindValue(const String& name) const {
    const VStringPair* pair = m_set.Find(name);
    if (!pair)
        ThrowNoName(name);
    return pair->value;
}

unsigned int VVariableList::IndexOf(const String& name) const {
    for (unsigned int i = 0; i < m_order.GetCount(); ++i) {
        if (m_order.Get(i)->name.Equals(name))
            return i;
    }
    ThrowNoName(name);
}

void VVariableList::SetValue(const String& name, const String& value) {
    // An existing name keeps its place in m_order, since only the value in the shared pair
    // changes.
    if (VStringPair* pair = m_set.Find(name)) {
        // As a new entry would, the stored value takes the case rule of the one
        // given.
        pair->value = value;
        pair->value.SetCaseSensitive(value.IsCaseSensitive() ? 1 : 0);
        return;
    }
    m_set.Insert(name, value);
    // Insert copies the strings into a pair of its own and reports only success, so a lookup is
    // needed to get that pair's address.
    VStringPair* pair = m_set.Find(name);
    try {
        m_order.Append(pair);
    } catch (...) {
        // Without this the name would be found by lookup but missing from the count and from
        // access by index.
        m_set.Delete(name);
        throw;
    }
}

void VVariableList::Clear() {
    m_order.RemoveAll();
    m_set.DeleteAll();
}

// Order does not matter: a=1, b=2 equals b=2, a=1. Names are unique within a set, so with equal
// counts it is enough to find each of this list's pairs in the other.
bool VVariableList::Equals(const VVariableList& other) const {
    if (&other == this)
        return true;
    if (GetCount() != other.GetCount())
        return false;
    for (unsigned int i = 0; i < m_order.GetCount(); ++i) {
        const VStringPair* mine = m_order.Get(i);
        const VStringPair* theirs = other.m_set.Find(mine->name);
        if (!theirs || !theirs->value.Equals(mine->value))
            return false;
    }
    return true;
}
