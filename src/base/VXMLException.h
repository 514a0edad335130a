// The exception of the XML reader, writer and element iterators and of the variable lists
// they use: one class, codes 800-810.
#pragma once

#include "base/VException.h"

#include <cstdint>

enum : uint16_t {
    XML_ERROR_PARSE = 800,        // malformed text, or a text past the configured limits
    XML_ERROR_INVALID_NODE = 801, // no node, the wrong node, or an empty name
    XML_ERROR_NO_ATTRIBUTE = 802, // no attribute of that name or index
    XML_ERROR_NO_PARENT = 803,    // leaving the top level
    XML_ERROR_CDATA = 805,        // "]]>" in a CDATA text
    XML_ERROR_NODE_TYPE = 806,    // a node type the operation does not take
    XML_ERROR_TEXT = 807,         // a text the node type does not take
    XML_ERROR_ENCODING = 808,     // a declared encoding other than UTF-8
    XML_ERROR_NO_MORE = 809,      // an iterator past its end
    XML_ERROR_NOT_STARTED = 810,  // an iterator read before its first Next
};

class VXMLException : public virtual VException {
public:
    VXMLException(uint16_t code, const char16_t* message) : VException(code, message) {}
    VXMLException(uint16_t code, const Vantrel::String& message)
        : VException(code, message.GetText()) {}
    VXMLException(const VXMLException&) = default;
    ~VXMLException() override;
};
