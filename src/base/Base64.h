// Base64 with the standard alphabet (A-Z, a-z, 0-9, + and /) and = as the fill character,
// for the MIME writer and reader and the integration objects.
#pragma once

#include "base/StringT.h"
#include "base/VBuffer.h"

namespace Vantrel {

// Four characters for each three bytes; a final single byte gives two characters and "==",
// a final pair three characters and "=". No line breaks are inserted.
StringT<char> Base64Encode(const VBuffer& bytes);

// Never fails. Decoding stops at the terminator or the first '='; every character outside the
// alphabet (line breaks, spaces, anything invalid) is skipped. A final group of two or three
// characters gives one or two bytes; a single left-over character gives nothing. Null is
// the empty text.
VBuffer Base64Decode(const char* text);
VBuffer Base64Decode(const StringT<char>& text);

} // namespace Vantrel
