#include "base/VPageErrors.h"

#include "base/VErrorCodes.h"

namespace Vantrel {

namespace {
// Made on first use from any thread; never changed.
const VStringArray& EmptyList() {
    static const VStringArray empty;
    return empty;
}
} // namespace

IErrorResult::~IErrorResult() = default;

String SimpleError::GetLanguageKey() const {
    return GetErrorLanguageKey(m_code);
}

const VStringArray& SimpleError::GetSubMessages() const {
    return EmptyList();
}

const VStringArray& NoError::GetArguments() const {
    return EmptyList();
}

const VStringArray& NoError::GetSubMessages() const {
    return EmptyList();
}

} // namespace Vantrel
