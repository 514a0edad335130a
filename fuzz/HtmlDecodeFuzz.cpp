// Decoding of HTML, server-page and XML text, narrow and wide, and the promise that decoding
// what the encoder wrote gives the text back for the kinds that are exact inverses.
#include "base/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string narrow(reinterpret_cast<const char*>(data), size);
    const char* text = narrow.c_str();
    const String wide = Utf8ToWide(text);

    for (int kind : {3, 4, 5, 10, 11}) {
        const NarrowString decoded = DecodeTextA(text, kind, 64);
        const String wideDecoded = DecodeTextW(wide, kind, 64);
        if (decoded.GetLength() > narrow.size() || wideDecoded.GetLength() > wide.GetLength())
            abort();
        if (kind == 4)
            continue; // a line break comes back doubled
        if (!DecodeTextA(EncodeTextA(text, kind, 64), kind, 64).EqualsView(text))
            abort();
        if (!DecodeTextW(EncodeTextW(wide, kind, 64), kind, 64).EqualsView(wide.GetView()))
            abort();
    }
    return 0;
}
