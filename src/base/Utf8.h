// UTF-8 <-> UTF-16 codec used by the string conversions and the printf engine.
//
// Never fails: an ill-formed UTF-8 sequence becomes one U+FFFD per maximal ill-formed
// subpart (the Unicode recommended practice), and a lone surrogate in UTF-16 becomes U+FFFD.
// Characters outside the Basic Multilingual Plane become surrogate pairs.
#pragma once

#include <cstddef>
#include <string_view>

namespace Vantrel::Utf8 {

// Converts `count` bytes of UTF-8. Writes whole characters only, at most `room` units, into
// `out` (null: only counts). Returns the number of units produced.
size_t ToUtf16(const char* text, size_t count, char16_t* out, size_t room);

// Converts `count` UTF-16 units. Writes whole characters only, at most `room` bytes, into
// `out` (null: only counts). Returns the number of bytes produced.
size_t FromUtf16(const char16_t* text, size_t count, char* out, size_t room);

constexpr size_t unlimited = static_cast<size_t>(-1);

// Characters of UTF-16 text as the databases count them: code points, a surrogate pair being
// one (a lone surrogate counts as one).
size_t CodePoints(std::u16string_view text);

} // namespace Vantrel::Utf8
