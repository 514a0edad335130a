// The checks of a theme's values (posted by a theme form) and the reading of the style sheet's
// variables: any text is answered, and a value accepted as a colour, a length or font names
// never holds what would end its declaration or open another rule.
#include "base/TextEncoding.h"
#include "business/configuration/VBLThemeSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace VBLThemeSettings;

namespace {

bool Escapes(std::u16string_view value) {
    return value.find_first_of(u";{}<>\\/!@") != std::u16string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string narrow(reinterpret_cast<const char*>(data), size);
    const Vantrel::String wide = Vantrel::Utf8ToWide(narrow.c_str());
    const std::u16string_view value = wide.GetView();

    if ((IsColour(value) || IsLength(value) || IsFontNames(value)) && Escapes(value))
        abort();
    // A quote opens a name that must close.
    if (IsFontNames(value)) {
        size_t quotes = 0;
        for (char16_t c : value)
            quotes += c == u'"' || c == u'\'';
        if (quotes % 2 != 0)
            abort();
    }
    const List list = ReadStyleVariables(value);
    for (const auto& [name, kind] : list) {
        if (name.size() < 3 || name.compare(0, 2, u"--") != 0)
            abort();
        Accepts(list, name, value);
    }
    return 0;
}
