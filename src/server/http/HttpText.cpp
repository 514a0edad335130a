#include "server/http/HttpText.h"

#include <array>

namespace Vantrel::Http {

size_t FindNoCaseInLongText(std::string_view text, std::string_view needle, size_t start) {
    const size_t length = needle.size();
    if (start > text.size() || text.size() - start < length)
        return std::string_view::npos;
    if (length == 0)
        return start;
    // How far the window may move when its last byte is a given one: a byte of the needle
    // (in either case) lines up with its last place in the needle before the end.
    std::array<size_t, 256> shift;
    shift.fill(length);
    for (size_t i = 0; i + 1 < length; ++i) {
        const auto c = static_cast<unsigned char>(needle[i]);
        shift[static_cast<unsigned char>(Ascii::ToLower(static_cast<char>(c)))] = length - 1 - i;
        shift[static_cast<unsigned char>(Ascii::ToUpper(static_cast<char>(c)))] = length - 1 - i;
    }
    // The window's last byte is tried first: most windows end in another byte.
    const char lastLower = Ascii::ToLower(needle.back());
    const char lastUpper = Ascii::ToUpper(needle.back());
    const std::string_view head = needle.substr(0, length - 1);
    for (size_t at = start; at + length <= text.size();) {
        const char last = text[at + length - 1];
        if ((last == lastLower || last == lastUpper) &&
            EqualsNoCase(text.substr(at, length - 1), head))
            return at;
        at += shift[static_cast<unsigned char>(last)];
    }
    return std::string_view::npos;
}

} // namespace Vantrel::Http
