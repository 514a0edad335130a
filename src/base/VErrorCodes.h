// The language keys of the page layer's error codes.
#pragma once

#include "base/StringT.h"

// The codes of the registry by name: what a page's error result carries.
namespace PageErrorCode {
constexpr int INVALID_ENTRY = 0;
constexpr int UNDEFINED_PARAMETER = 1;
constexpr int ACCESS_DENIED = 2;
constexpr int DATA_EXPIRED = 3;
constexpr int EMPTY_REQUIRED_PARAMETER = 4;
constexpr int ALREADY_EXISTS = 5;
constexpr int START_GREATER_THAN_END = 6;
constexpr int UNSPECIFIED = 7;
constexpr int DUPLICATE_ENTRY = 8;
constexpr int TS_MODIFIED = 9;
constexpr int TS_ACCESS_DENIED = 10;
constexpr int FIELD_CANNOT_BE_EMPTY = 11;
constexpr int RECORD_ALREADY_EXISTS = 12;
constexpr int NOT_SUBMITTED = 13;
constexpr int CANNOT_UNSUBMIT = 14;
constexpr int ALREADY_SUBMITTED = 15;
constexpr int ALREADY_APPROVED = 16;
constexpr int NEVER_SUBMITTED = 17;
constexpr int ALREADY_ADMIN_REJECTED = 18;
constexpr int NOT_WAITING_FOR_APPROVER = 19;
constexpr int COMMENT_REQUIRED = 20;
constexpr int EMPTY_EXPENSES_SUBMITTED = 21;
constexpr int TS_TIME_RANGE_NOT_SPECIFIED = 22;
constexpr int TS_VALIDATION_RULE_VIOLATION = 23;
constexpr int TS_HOURS_BEYOND_A_DAY = 24;
} // namespace PageErrorCode

struct ErrorCodeKey {
    int code;
    const char16_t* languageKey;
};

// The 25 codes and their keys, in code order.
const ErrorCodeKey* GetErrorCodeTable();
constexpr int kErrorCodeCount = 25;
// The key of the code; "Error.Unspecified" for a code that has none.
Vantrel::String GetErrorLanguageKey(int code);
