#include "business/rules/ValidationRuleError.h"

#include "base/VErrorCodes.h"

ValidationRuleError::ValidationRuleError(const Vantrel::String& text) {
    m_arguments.AddStringCopy(text);
}

ValidationRuleError::~ValidationRuleError() = default;

Vantrel::String ValidationRuleError::GetLanguageKey() const {
    return GetErrorLanguageKey(PageErrorCode::TS_VALIDATION_RULE_VIOLATION);
}
