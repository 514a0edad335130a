/*
 * Builds the shared message form and throws soft exceptions with it; the exception destructors are
 * defined here too.
 */
#include "business/base/VBLObjectException.h"

VBLObjectException::~VBLObjectException() = default;
VBLObjectHardException::~VBLObjectHardException() = default;
VBLObjectSoftException::~VBLObjectSoftException() = default;

Vantrel::String VBLMessage(const char16_t* className, const char16_t* method,
                           const char16_t* text) {
    Vantrel::String message(className);
    message += u"::";
    message += method;
    message += u" - ";
    message += text;
    return message;
}

void ThrowBLSoft(uint16_t code, const char16_t* className, const char16_t* method,
                 const char16_t* text) {
    // The built message is a temporary that lives until the exception's constructor has returned,
    // so its text stays valid there.
    throw VBLObjectSoftException(code, VBLMessage(className, method, text).GetText());
}
