// The XML API's failure: a status code (VApiStatus) with its named values and, for a command,
// an XML fragment that goes into the command's result element. Readers and command handlers
// throw it; the dispatcher turns it into the command's status.
#pragma once

#include "api/VApiStatus.h"
#include "base/VException.h"
#include "business/base/VBLObjectException.h"
#include "data/VXmlCallbackDocument.h"

namespace Vantrel::Zvn::Api {

class ZQAPIException : public virtual VException {
public:
    explicit ZQAPIException(int code, const char16_t* message = nullptr);
    // Code, message, values, fragment and the fragment's context.
    ZQAPIException(const ZQAPIException& other);
    ~ZQAPIException() override;

    // A value under the name (the first one stays); returns the exception, for chaining.
    ZQAPIException& With(const char16_t* name, const Vantrel::String& value);
    VStringPairSet& GetParameters() { return m_parameters; }
    const VStringPairSet& GetParameters() const { return m_parameters; }
    VXmlCallbackDocument& GetFragment() { return m_fragment; }
    const VXmlCallbackDocument& GetFragment() const { return m_fragment; }
    // The exception's code with copies of its values.
    VApiStatus GetStatus() const;

private:
    VStringPairSet m_parameters;
    VXmlCallbackDocument m_fragment;
};

// A missing element (2005) or a value that cannot be used (2016), naming the element.
[[noreturn]] void ThrowTagError(int code, const Vantrel::String& tagName);
// An attribute whose value cannot be used (2006), naming the element and the attribute.
[[noreturn]] void ThrowAttributeError(const Vantrel::String& tagName,
                                      const Vantrel::String& attributeName);

// Throws the API's status for the business failures it has one for: 208 (a dependent record)
// 2025, 601 and 651 (already exists) 2017, 604 (start after end) 2026, 648 (the client billing
// allocation) 2016 naming ClientBillingAllocationMethod. Returns for every other code, and the
// caller passes the business failure on.
void TranslateObjectException(const VException& failure);

// Runs the action; a business failure with an API status becomes that status, any other passes
// on unchanged.
template <class Action>
void RunTranslated(Action action) {
    try {
        action();
    } catch (const VBLObjectException& e) {
        TranslateObjectException(e);
        throw;
    }
}

} // namespace Vantrel::Zvn::Api
