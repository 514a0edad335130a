// A service control manager in memory for tests: services are entries of a map, handles are
// counted so a test can see that every one was closed, and each call can be made to fail with
// a chosen error code. The dispatcher runs the service's main routine on a thread of its own
// and returns when it has ended, as the real one does.
#pragma once

#include "platform/ServiceControl.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeServiceManager : public Vantrel::Platform::ServiceManager {
public:
    struct Service {
        std::u16string displayName;
        uint32_t access = 0;
        uint32_t serviceType = 0;
        uint32_t startType = 0;
        uint32_t errorControl = 0;
        std::u16string binaryPath;
        int starts = 0;
    };

    // What the test sets up. An error code other than 0 makes that call fail with it.
    bool available = true;
    uint32_t openManagerError = 0;
    uint32_t createError = 0;
    uint32_t deleteError = 0;
    uint32_t startError = 0;
    uint32_t dispatcherError = 0;
    bool registerFails = false;
    std::map<std::u16string, Service> services;

    // What the test reads back.
    std::vector<uint32_t> managerAccess; // of every OpenManager call
    std::u16string dispatchedName;
    bool dispatched = false;

    void Install(const std::u16string& name) { services[name] = Service{}; }
    bool IsInstalled(const std::u16string& name) const { return services.count(name) != 0; }
    size_t OpenHandleCount() const { return m_handles.size(); }
    std::vector<Vantrel::Platform::ServiceStatus> Statuses() {
        std::lock_guard lock(m_mutex);
        return m_statuses;
    }
    std::vector<uint32_t> States() {
        std::vector<uint32_t> states;
        for (const auto& status : Statuses())
            states.push_back(status.currentState);
        return states;
    }
    // A control from the manager, as it comes on the dispatcher's thread.
    void SendControl(uint32_t control) {
        if (m_handler)
            m_handler(control);
    }

    bool IsAvailable() override { return available; }
    uint32_t GetLastError() override { return m_lastError; }

    Vantrel::Platform::ServiceHandle OpenManager(uint32_t access) override {
        managerAccess.push_back(access);
        if (openManagerError)
            return Fail(openManagerError);
        return Add(Handle{true, u"", access});
    }
    Vantrel::Platform::ServiceHandle OpenService(Vantrel::Platform::ServiceHandle manager,
                                                 const char16_t* name, uint32_t access) override {
        if (!IsManager(manager))
            return Fail(6);
        if (!services.count(name))
            return Fail(Vantrel::Platform::kErrorServiceDoesNotExist);
        return Add(Handle{false, name, access});
    }
    Vantrel::Platform::ServiceHandle
    CreateService(Vantrel::Platform::ServiceHandle manager, const char16_t* name,
                  const char16_t* displayName, uint32_t access, uint32_t serviceType,
                  uint32_t startType, uint32_t errorControl, const char16_t* binaryPath) override {
        if (!IsManager(manager))
            return Fail(6);
        if (createError)
            return Fail(createError);
        if (services.count(name))
            return Fail(Vantrel::Platform::kErrorServiceExists);
        services[name] =
            Service{displayName, access, serviceType, startType, errorControl, binaryPath, 0};
        return Add(Handle{false, name, access});
    }
    bool DeleteService(Vantrel::Platform::ServiceHandle service) override {
        const Handle* handle = Find(service);
        if (!handle || handle->manager || !(handle->access & Vantrel::Platform::kServiceDelete))
            return Fail(Vantrel::Platform::kErrorAccessDenied) != 0;
        if (deleteError)
            return Fail(deleteError) != 0;
        services.erase(handle->name);
        return true;
    }
    bool StartService(Vantrel::Platform::ServiceHandle service) override {
        const Handle* handle = Find(service);
        if (!handle || handle->manager || !(handle->access & Vantrel::Platform::kServiceStart))
            return Fail(Vantrel::Platform::kErrorAccessDenied) != 0;
        if (startError)
            return Fail(startError) != 0;
        ++services[handle->name].starts;
        return true;
    }
    bool CloseHandle(Vantrel::Platform::ServiceHandle handle) override {
        return m_handles.erase(handle) != 0 || Fail(6) != 0;
    }

    bool StartDispatcher(const char16_t* serviceName,
                         Vantrel::Platform::ServiceMainRoutine main) override {
        dispatchedName = serviceName;
        if (dispatcherError)
            return Fail(dispatcherError) != 0;
        dispatched = true;
        std::thread service([main] { main(0, nullptr); });
        service.join();
        return true;
    }
    Vantrel::Platform::ServiceStatusHandle
    RegisterControlHandler(const char16_t*,
                           Vantrel::Platform::ServiceControlRoutine handler) override {
        if (registerFails)
            return Fail(Vantrel::Platform::kErrorFailedServiceControllerConnect);
        m_handler = handler;
        return 0x5150;
    }
    bool SetStatus(Vantrel::Platform::ServiceStatusHandle handle,
                   const Vantrel::Platform::ServiceStatus& status) override {
        std::lock_guard lock(m_mutex);
        if (handle != 0x5150)
            return false;
        m_statuses.push_back(status);
        return true;
    }

private:
    struct Handle {
        bool manager;
        std::u16string name;
        uint32_t access;
    };

    uintptr_t Fail(uint32_t error) {
        m_lastError = error;
        return 0;
    }
    uintptr_t Add(Handle handle) {
        uintptr_t id = m_next++;
        m_handles[id] = std::move(handle);
        return id;
    }
    const Handle* Find(uintptr_t id) const {
        auto it = m_handles.find(id);
        return it == m_handles.end() ? nullptr : &it->second;
    }
    bool IsManager(uintptr_t id) const {
        const Handle* handle = Find(id);
        return handle && handle->manager;
    }

    std::atomic<uint32_t> m_lastError{0};
    std::map<uintptr_t, Handle> m_handles;
    uintptr_t m_next = 1;
    std::mutex m_mutex;
    std::vector<Vantrel::Platform::ServiceStatus> m_statuses;
    std::atomic<Vantrel::Platform::ServiceControlRoutine> m_handler{nullptr};
};
