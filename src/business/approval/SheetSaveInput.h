// What the sheet saves share in applying the values a caller has read: a value with the field
// it was read from, and the input error that ends a save on that field. A save reports the
// field of the value it was applying, so each use of a value names it as the last field.
#pragma once

#include "base/StringT.h"
#include "base/VErrorCodes.h"

#include <optional>

namespace SheetSaveInput {

// Error codes of the input, the same in every sheet save.
namespace Code {
constexpr int INVALID_ENTRY = PageErrorCode::INVALID_ENTRY;
} // namespace Code

// A value that may be posted, and the field it is read from.
template <class T>
struct Posted {
    std::optional<T> value;
    Vantrel::String field;
    // Posted but unreadable: an error on the field once the save comes to use the value.
    bool unreadable = false;
};

// An error of the input, on its field; it ends the save.
struct InputError {
    int code;
    Vantrel::String field;
};

[[noreturn]] inline void Fail(int code, const Vantrel::String& field) {
    throw InputError{code, field};
}

// The value when posted, with the field it came from as the one being applied (the result's
// lastField).
template <class T, class Result>
const std::optional<T>& Use(const Posted<T>& posted, Result& result) {
    result.lastField = posted.field;
    if (posted.unreadable)
        Fail(Code::INVALID_ENTRY, posted.field);
    return posted.value;
}

} // namespace SheetSaveInput
