// Domain services of a Windows NT system for tests: each logon answers the error code the test
// chose and records what it was given. Put in place for the object's lifetime.
#pragma once

#include "platform/DomainLogon.h"

#include <string>

class FakeDomainServices : public Vantrel::Platform::DomainServices {
public:
    FakeDomainServices() : m_previous(Vantrel::Platform::SetDomainServices(this)) {}
    ~FakeDomainServices() override { Vantrel::Platform::SetDomainServices(m_previous); }
    FakeDomainServices(const FakeDomainServices&) = delete;
    FakeDomainServices& operator=(const FakeDomainServices&) = delete;

    bool IsWindowsNT() override { return windowsNT; }
    uint32_t LogonUser(const char16_t* user, const char16_t* domain,
                       const char16_t* password) override {
        lastUser = user;
        lastDomain = domain;
        lastPassword = password;
        ++logons;
        return logonError;
    }
    std::u16string GetWorkstationDomain() override { return workstationDomain; }

    bool windowsNT = true;
    uint32_t logonError = 0;
    std::u16string workstationDomain = u"WORKGROUP";
    std::u16string lastUser, lastDomain, lastPassword;
    int logons = 0;

private:
    Vantrel::Platform::DomainServices* m_previous;
};
