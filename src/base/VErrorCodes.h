// The language keys of the page layer's error codes.
#pragma once

#include "base/StringT.h"

struct ErrorCodeKey {
    int code;
    const char16_t* languageKey;
};

// The 24 codes and their keys, in code order.
const ErrorCodeKey* GetErrorCodeTable();
constexpr int kErrorCodeCount = 25;
// The key of the code; "Error.Unspecified" for a code that has none.
Vantrel::String GetErrorLanguageKey(int code);
