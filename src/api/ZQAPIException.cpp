/*
 * Carries an API status code with its named values from the point of failure to whoever builds the
 * status, and maps certain business failure codes to API ones. The throw helpers fill the values
 * in before throwing.
 */
#include "api/ZQAPIException.h"

#include "business/base/VBLStringPairs.h"

using Vantrel::String;

namespace Vantrel::Zvn::Api {

ZQAPIException::ZQAPIException(int code, const char16_t* message)
    : VException(static_cast<uint16_t>(code), message) {}

// VException is a virtual base, so it has to be initialised here by name for the code and message
// to be copied. Throwing a local exception, as the helpers below do, may go through this
// constructor.
ZQAPIException::ZQAPIException(const ZQAPIException& other)
    : VException(other), m_fragment(other.m_fragment) {
    CopyStringPairs(m_parameters, other.m_parameters);
}

ZQAPIException::~ZQAPIException() = default;

ZQAPIException& ZQAPIException::With(const char16_t* name, const String& value) {
    m_parameters.Insert(String(name), value);
    return *this;
}

VApiStatus ZQAPIException::GetStatus() const {
    VApiStatus status(GetCode());
    CopyStringPairs(status.GetParameters(), m_parameters);
    return status;
}

void ThrowTagError(int code, const String& tagName) {
    ZQAPIException failure(code);
    failure.With(u"tagname", tagName);
    throw failure;
}

void ThrowAttributeError(const String& tagName, const String& attributeName) {
    ZQAPIException failure(API_BAD_ATTRIBUTE);
    failure.With(u"tagname", tagName).With(u"attributename", attributeName);
    throw failure;
}

// Returning means there was no match: RunTranslated then rethrows the original exception.
void TranslateObjectException(const VException& failure) {
    switch (failure.GetCode()) {
    case 208:
        throw ZQAPIException(API_DEPENDENT_EXISTS);
    case 601:
    case 651:
        throw ZQAPIException(API_EXISTS);
    case 604:
        throw ZQAPIException(API_START_AFTER_END);
    case 648:
        ThrowTagError(API_BAD_VALUE, String(u"ClientBillingAllocationMethod"));
    default:
        return;
    }
}

} // namespace Vantrel::Zvn::Api
