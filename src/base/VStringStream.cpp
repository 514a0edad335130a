#include "base/VStringStream.h"

using namespace Vantrel;

void VNarrowStringStream::WriteChar(char16_t c) {
    if (m_target)
        m_target->AppendChar(static_cast<char>(c & 0xFF));
}

void VNarrowStringStream::WriteBytes(const void* data, unsigned int count) {
    if (m_target && data)
        m_target->Append(static_cast<const char*>(data), count);
}

void VNarrowStringStream::WriteText(const StringT<char16_t>& text) {
    if (m_target)
        m_target->AppendString(WideToAnsi(text));
}

void VUtf8Stream::WriteChar(char16_t c) {
    if (m_inner)
        m_inner->WriteChar(c);
}

void VUtf8Stream::WriteBytes(const void* data, unsigned int count) {
    if (m_inner)
        m_inner->WriteBytes(data, count);
}

void VUtf8Stream::WriteText(const StringT<char16_t>& text) {
    // The ANSI code page is UTF-8 here, so widening the UTF-8 bytes gives back the text and
    // the inner narrow stream narrows it to those same UTF-8 bytes again.
    if (m_inner)
        m_inner->WriteText(AnsiToWide(WideToUtf8(text)));
}

void VUtf8Stream::Flush() {
    if (m_inner)
        m_inner->Flush();
}
