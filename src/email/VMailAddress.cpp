#include "email/VMailAddress.h"

#include "email/MimeHeaders.h"

using Vantrel::NarrowString;
using Vantrel::String;

VMailAddress::VMailAddress(const String& display, const NarrowString& address)
    : m_display(display), m_address(address) {}

void VMailAddress::Clear() {
    m_display.Clear();
    m_address.Clear();
}

namespace {

// The text of a quoted string without its backslashes: each escapes the character after it.
NarrowString Unescape(const NarrowString& text) {
    NarrowString result;
    unsigned int length = text.GetLength();
    for (unsigned int i = 0; i < length; ++i) {
        if (text[i] == '\\') {
            if (++i == length)
                break;
        }
        result.AppendChar(text[i]);
    }
    return result;
}

// Where the reading of an address list stands. Once a quoted string or an angle bracket finds
// no end, none further on will: the scan remembers it rather than search the rest again.
struct ListScan {
    int position = 0;
    bool quoteUnclosed = false;
    bool angleUnclosed = false;
};

// Reads one element of an address list from the scan's position, which moves past the
// element's comma or semicolon, or becomes -1 at the end of the text. True when the element
// held an address; display and address then hold it.
bool ParseElement(const NarrowString& text, ListScan& scan, String& display,
                  NarrowString& address) {
    int& position = scan.position;
    display.Clear();
    address.Clear();
    unsigned int length = text.GetLength();
    unsigned int start = static_cast<unsigned int>(position);
    // Where the text of a display name or bare address begins: the scan's start, except
    // that a backslash moves only the scan.
    unsigned int from = start;
    bool displayTaken = false;
    bool found = false;
    for (;;) {
        unsigned int at;
        if (!text.FindOneOf("\\\"<@,:;", at, start)) {
            position = -1;
            return found;
        }
        switch (text[at]) {
        case '\\':
            // Outside a quoted string a backslash escapes the character after it.
            start = at + 2;
            break;
        case '"': {
            unsigned int close = at + 1;
            while (!scan.quoteUnclosed && close < length && text[close] != '"')
                close += text[close] == '\\' ? 2 : 1;
            if (scan.quoteUnclosed || close >= length) {
                scan.quoteUnclosed = true;
                start = from = at + 1;
                break;
            }
            display = AnsiToWide(Unescape(text.Mid(at + 1, close - at - 1)));
            displayTaken = true;
            start = from = close + 1;
            break;
        }
        case ',':
        case ';':
            position = static_cast<int>(at + 1);
            return found;
        case ':':
            start = from = at + 1; // a group name
            break;
        case '<': {
            if (!displayTaken)
                display = AnsiToWide(text.Mid(from, at - from)).Trim();
            displayTaken = true;
            unsigned int close;
            if (!scan.angleUnclosed && text.Find('>', close, at + 1)) {
                address = text.Mid(at + 1, close - at - 1);
                found = true;
                start = from = close + 1;
            } else {
                scan.angleUnclosed = true;
                start = from = at + 1;
            }
            break;
        }
        case '@': {
            unsigned int end;
            found = true;
            if (text.FindOneOf(",;", end, at)) {
                address = text.Mid(from, end - from).Trim();
                start = from = end;
            } else {
                address = text.MidToEnd(from).Trim();
                position = -1;
                return found;
            }
            break;
        }
        }
    }
}

} // namespace

bool VMailAddress::Parse(const NarrowString& text) {
    Clear();
    ListScan scan;
    String display;
    NarrowString address;
    while (scan.position != -1) {
        if (ParseElement(text, scan, display, address)) {
            m_display = display;
            m_address = address;
            return true;
        }
    }
    return false;
}

NarrowString VMailAddress::Format(const NarrowString& charset) const {
    if (m_display.IsEmpty())
        return m_address;
    NarrowString text = Vantrel::Email::EncodeHeaderText(m_display, charset);
    if (text.IsEmpty())
        return m_address;
    text.AppendText(" <");
    text.AppendString(m_address);
    text.AppendChar('>');
    return text;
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

int VMailAddressList::Parse(const NarrowString& text) {
    RemoveAll();
    ListScan scan;
    String display;
    NarrowString address;
    while (scan.position != -1)
        if (ParseElement(text, scan, display, address))
            Add(VMailAddress(display, address));
    return static_cast<int>(GetCount());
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
