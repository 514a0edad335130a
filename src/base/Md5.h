// MD5 digests (RFC 1321) of texts in their 32-digit upper-case hexadecimal form: session
// identifiers, stored password digests and the POP3 digest login.
#pragma once

#include "base/StringT.h"

namespace Vantrel {

// Digest of the text's bytes up to, not including, the terminator; null is the empty text.
StringT<char> ComputeMD5Hex(const char* text);
// Digest of the text's UTF-8 bytes, so an ASCII text has the same digest in both forms; null
// is the empty text.
StringT<char> ComputeMD5HexWide(const char16_t* text);

} // namespace Vantrel
