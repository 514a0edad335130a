// Parses the input as a value of every type, first under each type's default format with all
// its retries, then, when the input holds a line break, the rest under the first line as the
// format, and formats what was read under that format. Parsing may fail only with the data
// layer's exceptions.
#include "base/StringT.h"
#include "data/VFormatProvider.h"
#include "data/VSQLDatum.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void ParseAs(int type, const char16_t* text, const char16_t* format) {
    VSQLDatum datum = VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE);
    for (int strict = 0; strict < 2; ++strict) {
        try {
            datum.FromText(text, format, strict);
            datum.Format(format);
            datum.ToString();
        } catch (const VSQLSoftException&) {
        } catch (const VSQLHardException& e) {
            if (e.GetCode() != SQL_ERROR_BAD_DIRECTIVE)
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Vantrel::String input =
        Vantrel::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    Vantrel::String format;
    Vantrel::String text = input;
    unsigned int line;
    if (input.Find(u'\n', line)) {
        format = input.Left(line);
        text = input.MidToEnd(line + 1);
    }
    for (int type = TYPE_SEQUENCE; type <= TYPE_LAST; ++type) {
        ParseAs(type, input.GetText(), nullptr);
        if (!format.IsEmpty())
            ParseAs(type, text.GetText(), format.GetText());
    }
    return 0;
}
