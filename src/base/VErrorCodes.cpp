#include "base/VErrorCodes.h"

#include <map>

namespace {

const ErrorCodeKey errorCodes[kErrorCodeCount] = {
    {PageErrorCode::INVALID_ENTRY, u"Error.InvalidEntry"},
    {PageErrorCode::UNDEFINED_PARAMETER, u"Error.UndefinedParameter"},
    {PageErrorCode::ACCESS_DENIED, u"Error.AccessDenied"},
    {PageErrorCode::DATA_EXPIRED, u"Error.DataExpired"},
    {PageErrorCode::EMPTY_REQUIRED_PARAMETER, u"Error.EmptyRequiredParameter"},
    {PageErrorCode::ALREADY_EXISTS, u"Error.AlreadyExists"},
    {PageErrorCode::START_GREATER_THAN_END, u"Error.StartGreaterThanEnd"},
    {PageErrorCode::UNSPECIFIED, u"Error.Unspecified"},
    {PageErrorCode::DUPLICATE_ENTRY, u"Error.DuplicateEntry"},
    {PageErrorCode::TS_MODIFIED, u"Error.TSModified"},
    {PageErrorCode::TS_ACCESS_DENIED, u"Error.TS.AccessDenied"},
    {PageErrorCode::FIELD_CANNOT_BE_EMPTY, u"Error.FieldCannotBeEmpty"},
    {PageErrorCode::RECORD_ALREADY_EXISTS, u"Error.RecordAlreadyExists"},
    {PageErrorCode::NOT_SUBMITTED, u"Error.NotSubmitted"},
    {PageErrorCode::CANNOT_UNSUBMIT, u"Error.CannotUnsubmit"},
    {PageErrorCode::ALREADY_SUBMITTED, u"Error.AlreadySubmitted"},
    {PageErrorCode::ALREADY_APPROVED, u"Error.AlreadyApproved"},
    {PageErrorCode::NEVER_SUBMITTED, u"Error.NeverSubmitted"},
    {PageErrorCode::ALREADY_ADMIN_REJECTED, u"Error.AlreadyAdminRejected"},
    {PageErrorCode::NOT_WAITING_FOR_APPROVER, u"Error.NotWaitingForApprover"},
    {PageErrorCode::COMMENT_REQUIRED, u"Error.ACommentIsRequired"},
    {PageErrorCode::EMPTY_EXPENSES_SUBMITTED, u"Error.UnableToSubmitEmptyExps"},
    {PageErrorCode::TS_TIME_RANGE_NOT_SPECIFIED, u"Error.TSTimeRangeNotSpecified"},
    {PageErrorCode::TS_VALIDATION_RULE_VIOLATION, u"Error.TSValidationRuleViolation"},
    {PageErrorCode::TS_HOURS_BEYOND_A_DAY, u"Error.TSHoursBeyondADay"},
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
