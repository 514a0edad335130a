// Random bytes from the operating system's cryptographically secure generator, for secrets
// that must not be guessed (session identifiers, tokens).
#pragma once

#include <cstddef>

namespace Vantrel::Platform {

// Fills the buffer with size random bytes; false when the generator cannot deliver them.
bool GetRandomBytes(void* buffer, std::size_t size);

} // namespace Vantrel::Platform
