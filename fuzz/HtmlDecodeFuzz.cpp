// Decoding of HTML, server-page and XML text, narrow and wide, and the promise that decoding
// what the encoder wrote gives the text back for the kinds that are exact inverses (for XML,
// the text without the characters XML 1.0 cannot hold, which its encoder leaves out).
#include "base/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Vantrel;

namespace {

bool Allowed(unsigned int u) {
    return u >= 0x20 || u == '\t' || u == '\n' || u == '\r';
}

std::string WithoutXmlForbidden(const std::string& text) {
    std::string kept;
    for (char c : text)
        if (Allowed(static_cast<unsigned char>(c)))
            kept += c;
    return kept;
}

std::u16string WithoutXmlForbidden(std::u16string_view text) {
    std::u16string kept;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        const bool paired =
            (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ||
            (low && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF);
        if (Allowed(c) && c != 0xFFFE && c != 0xFFFF && (!(high || low) || paired))
            kept += c;
    }
    return kept;
}

} // namespace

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
        const std::string narrowBack =
            kind == TextKind::Xml ? WithoutXmlForbidden(std::string(text)) : std::string(text);
        const std::u16string wideBack = kind == TextKind::Xml ? WithoutXmlForbidden(wide.GetView())
                                                              : std::u16string(wide.GetView());
        if (!DecodeTextA(EncodeTextA(text, kind, 64), kind, 64).EqualsView(narrowBack.c_str()))
            abort();
        if (!DecodeTextW(EncodeTextW(wide, kind, 64), kind, 64).EqualsView(wideBack))
            abort();
    }
    return 0;
}
