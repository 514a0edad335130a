// Windows domain services: telling Windows NT, logging a domain user on, and the workstation's
// domain. This platform has none of them: it is not Windows NT, every logon fails with
// kDomainErrorNotSupported, and the workstation belongs to no domain. Tests put a fake in its
// place to run the branches of a system that has them.
#pragma once

#include <cstdint>
#include <string>

namespace Vantrel::Platform {

// Error codes of a failed logon.
enum : uint32_t {
    kDomainErrorAccessDenied = 5,
    kDomainErrorNotSupported = 50,
    kDomainErrorPrivilegeNotHeld = 1314,
    kDomainErrorLogonFailure = 1326,
};

class DomainServices {
public:
    virtual ~DomainServices();

    virtual bool IsWindowsNT() = 0;
    // Checks the user's password with the domain (a network logon); 0 when valid, else the
    // error code.
    virtual uint32_t LogonUser(const char16_t* user, const char16_t* domain,
                               const char16_t* password) = 0;
    // The domain or workgroup of this machine; empty when there is none or it cannot be read.
    virtual std::u16string GetWorkstationDomain() = 0;
};

// The services in use: this platform's, unless a test has put others in place.
DomainServices& GetDomainServices();
// Puts services in place (null: this platform's again); returns the previous ones' address.
DomainServices* SetDomainServices(DomainServices* services);

} // namespace Vantrel::Platform
