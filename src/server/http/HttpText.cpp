#include "server/http/HttpText.h"

#include <array>

namespace Vantrel::Http {

size_t FindNoCaseInLongText(std::string_view text, std::string_view needle, size_t start) {
    const size_t length = needle.size();
    if (start > text.size() || text.size() - start < length)
        return std::string_view::npos;
    // How far the window may move when its last byte is a given one: a byte of the needle
    // (in either case) lines up with its last place in the needle before the end.
    std::array<size_t, 256> shift;
    shift.fill(length);
    for (size_t i = 0; i + 1 < length; ++i) {
        const auto c = static_cast<unsigned char>(needle[i]);
        shift[static_cast<unsigned char>(Ascii::ToLower(static_cast<char>(c)))] = length - 1 - i;
        shift[static_cast<unsigned char>(Ascii::ToUpper(static_cast<char>(c)))] = length - 1 - i;
    }
    for (size_t at = start; at + length <= text.size();) {
        if (EqualsNoCase(text.substr(at, length), needle))
            return at;
        at += shift[static_cast<unsigned char>(text[at + length - 1])];
    }
    return std::string_view::npos;
}

} // namespace Vantrel::Http
