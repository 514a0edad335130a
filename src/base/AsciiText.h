// The small ASCII helpers that the text code of every library shares: character codes, case
// folding, digits, letters, the two kinds of blank, comparisons without regard to case, bounded
// lengths and the longest text a string holds. Header-only and free of locale: characters
// outside ASCII are never folded and never belong to a class here (see TextUtil.h's IsLetter
// for the wider letter test of the parsers).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace Vantrel::Ascii {

// The longest text, in characters, that a string holds; longer results raise
// ERROR_OUTOFRANGE.
inline constexpr unsigned int maxTextLength = 0xFFFFFFFEu;

// The character's code without sign extension: a narrow byte above 127 gives 128-255.
template <typename CharT>
constexpr unsigned int Code(CharT c) {
    return static_cast<std::make_unsigned_t<CharT>>(c);
}

// A-Z folded to a-z, every other code unchanged.
template <typename CharT>
constexpr unsigned int FoldedCode(CharT c) {
    const unsigned int u = Code(c);
    return u - 'A' < 26u ? u + 32 : u;
}
template <typename CharT>
constexpr CharT ToLower(CharT c) {
    return static_cast<CharT>(FoldedCode(c));
}
template <typename CharT>
constexpr CharT ToUpper(CharT c) {
    const unsigned int u = Code(c);
    return u - 'a' < 26u ? static_cast<CharT>(u - 32) : c;
}

template <typename CharT>
constexpr bool IsDigit(CharT c) {
    return Code(c) - '0' < 10u;
}
template <typename CharT>
constexpr bool IsHexDigit(CharT c) {
    const unsigned int u = Code(c);
    return u - '0' < 10u || u - 'a' < 6u || u - 'A' < 6u;
}
template <typename CharT>
constexpr bool IsLetter(CharT c) {
    return FoldedCode(c) - 'a' < 26u;
}
template <typename CharT>
constexpr bool IsLetterOrDigit(CharT c) {
    return IsLetter(c) || IsDigit(c);
}

// Two kinds of blank, kept apart because callers differ in what they accept:
// IsBlank is tab, line feed, carriage return and space (the template and script grammars);
// IsWhiteSpace adds vertical tab and form feed, as the C library's isspace does (trimming,
// ini files, numeric texts).
template <typename CharT>
constexpr bool IsBlank(CharT c) {
    const unsigned int u = Code(c);
    return u == ' ' || u == '\t' || u == '\n' || u == '\r';
}
template <typename CharT>
constexpr bool IsWhiteSpace(CharT c) {
    const unsigned int u = Code(c);
    return u == ' ' || u - 9 < 5u;
}

// The characters of an eight-byte word (four UTF-16 units or eight bytes, in memory order)
// with A-Z folded to a-z, as FoldedCode folds each: a lane's high bit is set aside so that the
// two range tests can add to every lane at once without a carry into the next.
template <typename CharT>
constexpr uint64_t FoldedWord(uint64_t word) {
    constexpr unsigned int bits = 8 * sizeof(CharT);
    static_assert(bits == 8 || bits == 16);
    constexpr uint64_t ones = bits == 8 ? 0x0101010101010101ull : 0x0001000100010001ull;
    constexpr uint64_t high = ones << (bits - 1);
    const uint64_t low = word & ~high;
    const uint64_t fromA = low + ones * ((uint64_t{1} << (bits - 1)) - 'A');
    const uint64_t pastZ = low + ones * ((uint64_t{1} << (bits - 1)) - 'Z' - 1);
    const uint64_t letters = fromA & ~pastZ & ~word & high;
    return word | (letters >> (bits - 6)); // the high bit moved to 0x20
}

// Equal, or starting with prefix, comparing A-Z and a-z alike.
template <typename CharT>
constexpr bool EqualsNoCaseT(std::basic_string_view<CharT> a, std::basic_string_view<CharT> b) {
    if (a.size() != b.size())
        return false;
    size_t i = 0;
    if (!std::is_constant_evaluated()) {
        // Names compared so are mostly spelt alike: eight bytes that match go by in one
        // comparison, and only a block that differs is folded character by character.
        constexpr size_t perWord = sizeof(uint64_t) / sizeof(CharT);
        for (; i + perWord <= a.size(); i += perWord) {
            uint64_t x;
            uint64_t y;
            std::memcpy(&x, a.data() + i, sizeof x);
            std::memcpy(&y, b.data() + i, sizeof y);
            if (x == y)
                continue;
            for (size_t k = i; k < i + perWord; ++k)
                if (FoldedCode(a[k]) != FoldedCode(b[k]))
                    return false;
        }
    }
    for (; i < a.size(); ++i)
        if (FoldedCode(a[i]) != FoldedCode(b[i]))
            return false;
    return true;
}
constexpr bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    return EqualsNoCaseT(a, b);
}
constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
    return EqualsNoCaseT(a, b);
}
constexpr bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCaseT(text.substr(0, prefix.size()), prefix);
}
constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCaseT(text.substr(0, prefix.size()), prefix);
}

// A hash that is alike for texts EqualsNoCase finds equal: for tables of names compared without
// regard to case. FNV-1a over the folded codes taken four at a time (one multiplication for
// four characters), with a last mix that carries the high bits, where the multiplications leave
// a character's mark, down to the low bits that a table's slot is taken from.
constexpr size_t HashNoCase(std::u16string_view text) {
    constexpr uint64_t prime = 1099511628211ull;
    uint64_t hash = 14695981039346656037ull;
    size_t i = 0;
    if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
        // The same four codes, read and folded as one word.
        for (; i + 4 <= text.size(); i += 4) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            hash = (hash ^ FoldedWord<char16_t>(word)) * prime;
        }
    }
    for (; i + 4 <= text.size(); i += 4)
        hash = (hash ^ (uint64_t{FoldedCode(text[i])} | uint64_t{FoldedCode(text[i + 1])} << 16 |
                        uint64_t{FoldedCode(text[i + 2])} << 32 |
                        uint64_t{FoldedCode(text[i + 3])} << 48)) *
               prime;
    for (; i < text.size(); ++i)
        hash = (hash ^ FoldedCode(text[i])) * prime;
    hash ^= hash >> 32;
    hash *= 0xD6E8FEB86659FD93ull;
    hash ^= hash >> 32;
    return static_cast<size_t>(hash);
}

// The length of a zero-terminated text, reading no more than limit characters; 0 for null.
template <typename CharT, typename SizeT>
constexpr SizeT BoundedLength(const CharT* text, SizeT limit) {
    SizeT n = 0;
    if (text)
        while (n < limit && text[n])
            ++n;
    return n;
}

} // namespace Vantrel::Ascii
