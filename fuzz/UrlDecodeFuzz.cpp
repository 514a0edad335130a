// Decoding of URL and form values (the script-escape kind), narrow and wide, and the promise
// that decoding what the encoder wrote gives the text back.
#include "base/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Vantrel;

namespace {

template <typename CharT>
bool Same(const StringT<CharT>& s, const CharT* text) {
    return s.EqualsView(std::basic_string_view<CharT>(text)) && s.IsCaseSensitive() == false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Values arrive as zero-terminated texts.
    const std::string narrow(reinterpret_cast<const char*>(data), size);
    const char* text = narrow.c_str();

    NarrowString decoded = DecodeTextA(text, 1, 64);
    if (decoded.GetLength() > narrow.size())
        abort();
    if (!Same(DecodeTextA(EncodeTextA(text, 1, 64), 1, 64), text))
        abort();

    String wide = Utf8ToWide(text);
    String wideDecoded = DecodeTextW(wide, 1, 64);
    if (wideDecoded.GetLength() > wide.GetLength())
        abort();
    if (!Same(DecodeTextW(EncodeTextW(wide, 1, 64), 1, 64), wide.GetText()))
        abort();

    // The URL component encoding has no decoder; it only has to cope with any text.
    EncodeTextA(text, 2, 64);
    EncodeTextW(wide, 2, 64);
    return 0;
}
