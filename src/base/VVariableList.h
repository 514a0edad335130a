// An ordered list of named text values with unique names: the attributes of an
// XML element, the variables of notification templates, the parameters of rule
// conditions. Lookups by name go through a set; the insertion order gives
// access by index. Names compare by the string rule (ignoring case unless a
// side is case-sensitive).
//
// Failures are VXMLException 802, the list's first use being the XML reader's
// attributes.
#pragma once

#include "base/StringT.h"
#include "base/VPointerArray.h"
#include "base/VStringPairSet.h"

class VVariableList {
public:
    VVariableList() = default;
    VVariableList(const VVariableList&) = delete;
    VVariableList& operator=(const VVariableList&) = delete;
    virtual ~VVariableList();

    // A copy of the value; VXMLException 802 when there is no such name.
    virtual Vantrel::String GetValue(const Vantrel::String& name) const;
    virtual unsigned int GetCount() const;
    // The name and the value at the position; VXMLException 802 when index >=
    // count.
    virtual Vantrel::String GetName(unsigned int index) const;
    virtual Vantrel::String GetValueAt(unsigned int index) const;

    bool Contains(const Vantrel::String& name) const;
    // The stored value; VXMLException 802 when there is no such name.
    const Vantrel::String& FindValue(const Vantrel::String& name) const;
    // The position of the name; VXMLException 802 when there is no such name.
    unsigned int IndexOf(const Vantrel::String& name) const;
    // An existing name takes the value and keeps its position; a new one is
    // appended.
    void SetValue(const Vantrel::String& name, const Vantrel::String& value);
    void Clear();

    // Same object; or the same count and every name of this list in the other
    // with an equal value (by the string rule), in any order.
    bool Equals(const VVariableList& other) const;
    bool NotEquals(const VVariableList& other) const { return !Equals(other); }

private:
    // The pairs in insertion order; the set owns them.
    class Order : public VPointerArray {
    public:
        Order() : VPointerArray(32, 32) {}
        ~Order() override { RemoveAll(); }
        void DestroyElement(void*) override {}
        VStringPair* Get(unsigned int index) const {
            return static_cast<VStringPair*>(GetAt(index));
        }
    };

    const VStringPair& PairAt(unsigned int index) const;
    [[noreturn]] static void ThrowNoName(const Vantrel::String& name);

    // Lookups reorganise the splay tree, so a const list still changes it.
    mutable VStringPairSet m_set;
    Order m_order;
};
