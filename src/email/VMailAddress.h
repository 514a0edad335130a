// Mail addresses: one mailbox (a display name and the bare address) and an ordered list of
// them, with the reader of address-list header text and the writer of header text.
#pragma once

#include "base/StringT.h"
#include "base/VPointerArray.h"

class VMailAddress {
public:
    VMailAddress() = default;
    VMailAddress(const Vantrel::String& display, const Vantrel::NarrowString& address);
    VMailAddress(const VMailAddress& other) = default;
    VMailAddress& operator=(const VMailAddress& other) = default;
    virtual ~VMailAddress() = default;

    Vantrel::String GetDisplay() const { return m_display; }
    Vantrel::NarrowString GetAddress() const { return m_address; }
    void SetDisplay(const Vantrel::String& display) { m_display = display; }
    void SetAddress(const Vantrel::NarrowString& address) { m_address = address; }
    // Display and address empty.
    void Clear();

    // Takes the first address of an address list (such as a From header's value) after
    // clearing this one; false when the text holds no address.
    bool Parse(const Vantrel::NarrowString& text);
    // Header text: the bare address without a display name, otherwise the display name
    // (quoted, or an encoded word in the charset when one is given) and the address in angle
    // brackets.
    Vantrel::NarrowString Format(const Vantrel::NarrowString& charset) const;

private:
    Vantrel::String m_display;
    Vantrel::NarrowString m_address;
};

// The addresses in insertion order; the list owns copies of what is added.
class VMailAddressList : public VOwnedRecordArray<VMailAddress> {
public:
    VMailAddressList() = default;
    VMailAddressList(const VMailAddressList& other);
    VMailAddressList& operator=(const VMailAddressList& other);

    // The address at index; ERROR_OUTOFRANGE when index >= count.
    const VMailAddress& GetAddress(unsigned int index) const { return *Get(index); }

    // Appends a copy; returns its index.
    int Add(const VMailAddress& address);
    // The first element at or after start whose address equals the given one, case ignored;
    // -1 when there is none.
    int IndexOf(const VMailAddress& address, int start = 0) const;
    int IndexOf(const Vantrel::NarrowString& address, int start = 0) const;
    // Overwrites the element with the same address, or appends; returns its index. Composing
    // code adds recipients this way so that nobody gets a message twice.
    int AddOrReplace(const VMailAddress& address);

    // Empties the list and appends every address of the header text; returns the new count.
    int Parse(const Vantrel::NarrowString& text);
    // Every element's header text, joined by "," without a space.
    Vantrel::NarrowString Format(const Vantrel::NarrowString& charset) const;
};
