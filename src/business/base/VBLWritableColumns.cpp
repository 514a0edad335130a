#include "business/base/VBLWritableColumns.h"

#include "base/AsciiText.h"
#include "base/StringT.h"
#include "base/VTsException.h"

#include <algorithm>

bool IsOneOfColumns(std::u16string_view column, std::initializer_list<std::u16string_view> names) {
    return std::any_of(names.begin(), names.end(), [&](std::u16string_view name) {
        return Vantrel::Ascii::EqualsNoCase(name, column);
    });
}

void RefuseColumn(const char16_t* table, std::u16string_view column) {
    const Vantrel::String message = u"Column [" + Vantrel::String(column) + u"] of table [" +
                                    Vantrel::String(table) + u"] is not written by its caller.";
    throw VTsHardException(555, message.GetText());
}
