// The service control manager: installing, removing, starting and querying a service, and
// running the process as one. The operations and numbers are those of the system that has
// such a manager (Windows NT and later); this platform has none, so its manager answers that
// it is not available and fails every call with kErrorCallNotImplemented. Tests put a fake in
// its place to run the service paths.
#pragma once

#include <cstdint>

namespace Vantrel::Platform {

// An open manager or service; 0 is none.
using ServiceHandle = uintptr_t;
// The handle through which a running service reports its status; 0 is none.
using ServiceStatusHandle = uintptr_t;

// Access rights.
enum : uint32_t {
    kScManagerCreateService = 0x0002,
    kScManagerAllAccess = 0xF003F,
    kServiceQueryConfig = 0x0001,
    kServiceStart = 0x0010,
    kServiceDelete = 0x10000, // the standard DELETE right
    kGenericRead = 0x80000000u,
    kGenericWrite = 0x40000000,
    kGenericExecute = 0x20000000,
};

// Service types, start types, error control, states, accepted controls and control codes.
enum : uint32_t {
    kServiceWin32OwnProcess = 16,
    kServiceAutoStart = 2,
    kServiceErrorNormal = 1,

    kServiceStopped = 1,
    kServiceStartPending = 2,
    kServiceStopPending = 3,
    kServiceRunning = 4,

    kServiceAcceptStop = 1,

    kServiceControlStop = 1,
    kServiceControlInterrogate = 4,
};

// Error codes.
enum : uint32_t {
    kErrorAccessDenied = 5,
    kErrorCallNotImplemented = 120,
    kErrorServiceDoesNotExist = 1060,
    kErrorFailedServiceControllerConnect = 1063,
    kErrorServiceExists = 1073,
};

struct ServiceStatus {
    uint32_t serviceType = kServiceWin32OwnProcess;
    uint32_t currentState = kServiceStopped;
    uint32_t controlsAccepted = kServiceAcceptStop;
    uint32_t win32ExitCode = 0;
    uint32_t serviceSpecificExitCode = 0;
    uint32_t checkPoint = 0;
    uint32_t waitHint = 0;
};

// The service's main routine (called by the dispatcher on a thread of its own) and its
// control handler (called on the dispatcher's thread).
using ServiceMainRoutine = void (*)(uint32_t argc, char16_t** argv);
using ServiceControlRoutine = void (*)(uint32_t control);

class ServiceManager {
public:
    virtual ~ServiceManager();

    // True when the system has a service control manager (it counts as Windows NT).
    virtual bool IsAvailable() = 0;
    // The error code of the calling thread's last failed call.
    virtual uint32_t GetLastError() = 0;

    // The manager of the local machine with the given access; 0 on failure.
    virtual ServiceHandle OpenManager(uint32_t access) = 0;
    virtual ServiceHandle OpenService(ServiceHandle manager, const char16_t* name,
                                      uint32_t access) = 0;
    // A new service running the program at binaryPath (taken as it is: no arguments, no
    // quotes), under the local system account, with no group, tag or dependencies.
    virtual ServiceHandle CreateService(ServiceHandle manager, const char16_t* name,
                                        const char16_t* displayName, uint32_t access,
                                        uint32_t serviceType, uint32_t startType,
                                        uint32_t errorControl, const char16_t* binaryPath) = 0;
    virtual bool DeleteService(ServiceHandle service) = 0;
    // Starts the service with no arguments.
    virtual bool StartService(ServiceHandle service) = 0;
    virtual bool CloseHandle(ServiceHandle handle) = 0;

    // Connects the process to the manager as the one service of the process and returns when
    // that service has stopped; main runs on a thread of the dispatcher.
    virtual bool StartDispatcher(const char16_t* serviceName, ServiceMainRoutine main) = 0;
    virtual ServiceStatusHandle RegisterControlHandler(const char16_t* serviceName,
                                                       ServiceControlRoutine handler) = 0;
    virtual bool SetStatus(ServiceStatusHandle handle, const ServiceStatus& status) = 0;
};

// The system's manager; on this platform the one that is not available.
ServiceManager& GetSystemServiceManager();

// Lets go of the console the program was started from. Nothing on this platform: the
// foreground server keeps its terminal, whose Ctrl+C is one of its stop signals.
void DetachConsole();

} // namespace Vantrel::Platform
