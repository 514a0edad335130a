#include "base/VErrorCodes.h"

#include <map>

namespace {

const ErrorCodeKey errorCodes[kErrorCodeCount] = {
    {0, u"Error.InvalidEntry"},
    {1, u"Error.UndefinedParameter"},
    {2, u"Error.AccessDenied"},
    {3, u"Error.DataExpired"},
    {4, u"Error.EmptyRequiredParameter"},
    {5, u"Error.AlreadyExists"},
    {6, u"Error.StartGreaterThanEnd"},
    {7, u"Error.Unspecified"},
    {8, u"Error.DuplicateEntry"},
    {9, u"Error.TSModified"},
    {10, u"Error.TS.AccessDenied"},
    {11, u"Error.FieldCannotBeEmpty"},
    {12, u"Error.RecordAlreadyExists"},
    {13, u"Error.NotSubmitted"},
    {14, u"Error.CannotUnsubmit"},
    {15, u"Error.AlreadySubmitted"},
    {16, u"Error.AlreadyApproved"},
    {17, u"Error.NeverSubmitted"},
    {18, u"Error.AlreadyAdminRejected"},
    {19, u"Error.NotWaitingForApprover"},
    {20, u"Error.ACommentIsRequired"},
    {21, u"Error.UnableToSubmitEmptyExps"},
    {22, u"Error.TSTimeRangeNotSpecified"},
    {23, u"Error.TSValidationRuleViolation"},
    {24, u"Error.TSHoursBeyondADay"},
};

// Filled once, on first use, from any thread.
const std::map<int, const char16_t*>& ErrorKeyMap() {
    static const std::map<int, const char16_t*> keys = [] {
        std::map<int, const char16_t*> made;
        for (const ErrorCodeKey& entry : errorCodes)
            made.emplace(entry.code, entry.languageKey);
        return made;
    }();
    return keys;
}

} // namespace

const ErrorCodeKey* GetErrorCodeTable() {
    return errorCodes;
}

Vantrel::String GetErrorLanguageKey(int code) {
    const auto& keys = ErrorKeyMap();
    auto found = keys.find(code);
    return Vantrel::String(found != keys.end() ? found->second : u"Error.Unspecified");
}
