// Exceptions of the business objects. A broken business rule the user can correct is a
// VBLObjectSoftException, a failure of the system (such as a missing system record) a
// VBLObjectHardException; both can also be caught as VBLObjectException. Messages read
// "<class>::<method> - <text>"; VBLMessage builds that form.
#pragma once

#include "base/VException.h"

#include <cstdint>

class VBLObjectException : public virtual VException {
public:
    ~VBLObjectException() override;

protected:
    VBLObjectException() : VException(virtualBase) {}
    VBLObjectException(const VBLObjectException&) = default;
};

class VBLObjectHardException : public VHardException, public VBLObjectException {
public:
    VBLObjectHardException(uint16_t code, const char16_t* message) : VException(code, message) {}
    VBLObjectHardException(const VBLObjectHardException&) = default;
    ~VBLObjectHardException() override;
};

class VBLObjectSoftException : public VSoftException, public VBLObjectException {
public:
    VBLObjectSoftException(uint16_t code, const char16_t* message) : VException(code, message) {}
    VBLObjectSoftException(const VBLObjectSoftException&) = default;
    ~VBLObjectSoftException() override;
};

// "<className>::<method> - <text>".
Vantrel::String VBLMessage(const char16_t* className, const char16_t* method, const char16_t* text);

// Throws VBLObjectSoftException with the code and the message "<className>::<method> - <text>".
[[noreturn]] void ThrowBLSoft(uint16_t code, const char16_t* className, const char16_t* method,
                              const char16_t* text);
