#include "platform/DomainLogon.h"

#include <atomic>

namespace Vantrel::Platform {

namespace {

class NoDomainServices : public DomainServices {
public:
    bool IsWindowsNT() override { return false; }
    uint32_t LogonUser(const char16_t*, const char16_t*, const char16_t*) override {
        return kDomainErrorNotSupported;
    }
    std::u16string GetWorkstationDomain() override { return std::u16string(); }
};

NoDomainServices g_system;
std::atomic<DomainServices*> g_current{nullptr};

} // namespace

DomainServices::~DomainServices() = default;

DomainServices& GetDomainServices() {
    DomainServices* current = g_current.load();
    return current != nullptr ? *current : g_system;
}

DomainServices* SetDomainServices(DomainServices* services) {
    DomainServices* previous = g_current.exchange(services);
    return previous != nullptr ? previous : &g_system;
}

} // namespace Vantrel::Platform
