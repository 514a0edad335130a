// Decoding of mail bodies: quoted-printable and base64, and both round trips.
#include "base/Base64.h"
#include "base/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string narrow(reinterpret_cast<const char*>(data), size);
    // The text calls below stop at the first NUL, so the round trip is compared with this pointer
    // and not with the whole input.
    const char* text = narrow.c_str();

    const NarrowString decoded = DecodeTextA(text, 12, 1024);
    if (decoded.GetLength() > narrow.size())
        abort();
    const NarrowString encoded = EncodeTextA(text, 12, 1024);
    if (!DecodeTextA(encoded, 12, 1024).EqualsView(text))
        abort();
    DecodeTextW(Utf8ToWide(text), 12, 1024);

    const VBuffer bytes = Base64Decode(text);
    // Four characters carry three bytes: 8 characters give at most 6 bytes, and 7 give at most 5
    // as the division rounds down.
    if (bytes.GetSize() > narrow.size() * 3 / 4)
        abort();
    // Any bytes, NULs included, survive base64.
    const VBuffer raw(static_cast<unsigned int>(size), data);
    const VBuffer back = Base64Decode(Base64Encode(raw));
    // The size is tested first, so an empty input never reaches memcmp.
    if (back.GetSize() != size || (size && std::memcmp(back.GetData(), data, size) != 0))
        abort();
    return 0;
}
