#include "platform/ServiceControl.h"

namespace Vantrel::Platform {

namespace {

// No service control manager here: every call fails as not implemented.
class UnavailableServiceManager final : public ServiceManager {
public:
    bool IsAvailable() override { return false; }
    uint32_t GetLastError() override { return kErrorCallNotImplemented; }
    ServiceHandle OpenManager(uint32_t) override { return 0; }
    ServiceHandle OpenService(ServiceHandle, const char16_t*, uint32_t) override { return 0; }
    ServiceHandle CreateService(ServiceHandle, const char16_t*, const char16_t*, uint32_t, uint32_t,
                                uint32_t, uint32_t, const char16_t*) override {
        return 0;
    }
    bool DeleteService(ServiceHandle) override { return false; }
    bool StartService(ServiceHandle) override { return false; }
    bool CloseHandle(ServiceHandle) override { return false; }
    bool StartDispatcher(const char16_t*, ServiceMainRoutine) override { return false; }
    ServiceStatusHandle RegisterControlHandler(const char16_t*, ServiceControlRoutine) override {
        return 0;
    }
    bool SetStatus(ServiceStatusHandle, const ServiceStatus&) override { return false; }
};

} // namespace

ServiceManager::~ServiceManager() = default;

ServiceManager& GetSystemServiceManager() {
    static UnavailableServiceManager manager;
    return manager;
}

void DetachConsole() {}

} // namespace Vantrel::Platform
