// The text output interface shared by connections, the response stream, string streams and
// the XML writer, so that producers write the same way to a socket, a page or a string.
#pragma once

#include "base/StringT.h"

class VOutputStream {
public:
    virtual ~VOutputStream();

    // One 16-bit character; each sink decides how many bytes it becomes.
    virtual void WriteChar(char16_t c) = 0;
    // count bytes as they are.
    virtual void WriteBytes(const void* data, unsigned int count) = 0;
    // A wide text; each sink decides its encoding.
    virtual void WriteText(const Vantrel::StringT<char16_t>& text) = 0;
    // Passes on whatever the sink still holds.
    virtual void Flush() = 0;

protected:
    VOutputStream() = default;
    VOutputStream(const VOutputStream&) = default;
    VOutputStream& operator=(const VOutputStream&) = default;
};
