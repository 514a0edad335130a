// Small helpers over the 8-bit texts of requests: views, trimming and comparisons that ignore
// the case of ASCII letters, as HTTP header names and the server's own path words do.
#pragma once

#include "base/AsciiText.h"
#include "base/StringT.h"

#include <cstdint>
#include <string_view>

namespace Vantrel::Http {

// A-Z only, whatever the C library's locale says (header names and path words are ASCII).
inline char LowerAscii(char c) {
    return Ascii::ToLower(c);
}
using Ascii::EqualsNoCase;
using Ascii::StartsWithNoCase;

// FindNoCase in a long text (a request body): Horspool's search, which moves by up to the
// needle's length at a time.
size_t FindNoCaseInLongText(std::string_view text, std::string_view needle, size_t start);

// Position of needle in text from start on, ignoring case; npos when absent.
inline size_t FindNoCase(std::string_view text, std::string_view needle, size_t start = 0) {
    if (needle.empty())
        return start <= text.size() ? start : std::string_view::npos;
    if (needle.size() > text.size())
        return std::string_view::npos;
    if (start < text.size() && text.size() - start > 1024 && needle.size() > 2)
        return FindNoCaseInLongText(text, needle, start);
    const char first = LowerAscii(needle[0]);
    for (size_t i = start; i + needle.size() <= text.size(); ++i)
        if (LowerAscii(text[i]) == first &&
            EqualsNoCase(text.substr(i + 1, needle.size() - 1), needle.substr(1)))
            return i;
    return std::string_view::npos;
}

// Any C white space, vertical tab and form feed included.
inline bool IsBlank(char c) {
    return Ascii::IsWhiteSpace(c);
}

inline std::string_view TrimView(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

inline NarrowString ToNarrow(std::string_view text) {
    return NarrowStringFromChars(static_cast<unsigned int>(text.size()), text.data());
}

inline std::string_view ViewOf(const NarrowString& text) {
    return {text.GetText(), text.GetLength()};
}

// Leading decimal digits; saturates instead of wrapping.
inline uint64_t LeadingNumber(std::string_view text) {
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        unsigned digit = static_cast<unsigned>(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

// A character of a token (RFC 9110): the letters of a method's or a header field's name.
constexpr bool IsTokenChar(char c) {
    if (Ascii::IsLetter(c) || Ascii::IsDigit(c))
        return true;
    for (char mark : std::string_view("!#$%&'*+-.^_`|~"))
        if (c == mark)
            return true;
    return false;
}

inline bool IsToken(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!IsTokenChar(c))
            return false;
    return true;
}

// A header line whose field name is a token that its colon follows at once: not one that
// begins with white space (the folded continuation of the line before), has white space or
// anything else before its colon, or has no colon.
inline bool IsFieldLine(std::string_view line) {
    const size_t colon = line.find(':');
    return colon != std::string_view::npos && IsToken(line.substr(0, colon));
}

// A Content-Length value, blanks around it aside: decimal digits and nothing else (no sign, no
// list of values). A number past 64 bits is read as the largest one, which no limit lets in.
inline bool ParseContentLength(std::string_view value, uint64_t& length) {
    value = TrimView(value);
    if (value.empty())
        return false;
    for (char c : value)
        if (!Ascii::IsDigit(c))
            return false;
    length = LeadingNumber(value);
    return true;
}

} // namespace Vantrel::Http
