#include "app/VLoginDllClient.h"

#include "base/VDynamicLibrary.h"

#include <chrono>
#include <cstdint>
#include <thread>

using Vantrel::String;

namespace {

using InitFunction = int32_t (*)(const char16_t*);
using LoginFunction = int32_t (*)(const char16_t*, char16_t*, int32_t);
using VerifyUserFunction = int32_t (*)(const char16_t*, const char16_t*);
using LogoutFunction = int32_t (*)(const char16_t*);
using ShutdownFunction = int32_t (*)();

// The waits of the client: 31 checks before a call gives up, 30 before Shutdown goes on.
constexpr int callWaits = 31;
constexpr int shutdownWaits = 30;

// Counts one running call for its scope.
class RunningCall {
public:
    explicit RunningCall(std::atomic<int>& count) : m_count(count) { ++m_count; }
    ~RunningCall() { --m_count; }
    RunningCall(const RunningCall&) = delete;
    RunningCall& operator=(const RunningCall&) = delete;

private:
    std::atomic<int>& m_count;
};

} // namespace

VLoginDllClient::VLoginDllClient() = default;

VLoginDllClient::~VLoginDllClient() {
    Unload();
}

void VLoginDllClient::Unload() {
    if (!m_library)
        return;
    Shutdown();
    m_library.reset();
}

void* VLoginDllClient::Export(const char16_t* name) const {
    return m_library ? m_library->GetFunction(name) : nullptr;
}

bool VLoginDllClient::Load(const String& fileName, const String& parameter) {
    // A plug-in in force is replaced only by one that loaded and accepted its parameter, so
    // that a bad choice never leaves the database without its sign-in. The same library again
    // (the loader shares one copy) is shut down before its Init runs anew.
    if (m_library && m_blocked.load() == 0) {
        auto library = std::make_unique<VDynamicLibrary>(fileName.GetText());
        void* login = library->GetFunction(u"Login");
        if (login == nullptr || login != Export(u"Login")) {
            if (!Accepts(*library, parameter))
                return false;
            Unload();
            m_library = std::move(library);
            m_fileName = fileName;
            m_parameter = parameter;
            m_blocked = 0;
            return true;
        }
    }
    Unload();
    m_library = std::make_unique<VDynamicLibrary>(fileName.GetText());
    m_fileName = fileName;
    m_parameter = parameter;
    return Initialize(parameter);
}

bool VLoginDllClient::Accepts(VDynamicLibrary& library, const String& parameter) {
    if (!library.GetFunction(u"Login") || !library.GetFunction(u"Logout") ||
        !library.GetFunction(u"VerifyUser"))
        return false;
    auto init = reinterpret_cast<InitFunction>(library.GetFunction(u"Init"));
    return init == nullptr || init(parameter.GetText()) == 0;
}

bool VLoginDllClient::Initialize(const String& parameter) {
    if (!Export(u"Login") || !Export(u"Logout") || !Export(u"VerifyUser"))
        return false;
    auto init = reinterpret_cast<InitFunction>(Export(u"Init"));
    if (init == nullptr) {
        m_blocked = 0;
        return true;
    }
    const int32_t result = init(parameter.GetText());
    m_blocked = result;
    return result == 0;
}

bool VLoginDllClient::WaitUntilUnblocked() {
    for (int waits = 0; m_blocked.load() != 0; ++waits) {
        if (waits == callWaits)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(m_waitStep));
    }
    return true;
}

String VLoginDllClient::Login(const String& key) {
    if (!WaitUntilUnblocked())
        return String();
    RunningCall running(m_runningCalls);
    auto login = reinterpret_cast<LoginFunction>(Export(u"Login"));
    if (login == nullptr)
        return String();
    char16_t name[maxLoginNameLength + 1] = {};
    if (login(key.GetText(), name, maxLoginNameLength) != 0)
        return String();
    name[maxLoginNameLength] = 0; // a plug-in that filled the whole buffer still ends here
    return String(name);
}

bool VLoginDllClient::VerifyUser(const String& userName, const String& password) {
    if (!WaitUntilUnblocked())
        return false;
    RunningCall running(m_runningCalls);
    auto verify = reinterpret_cast<VerifyUserFunction>(Export(u"VerifyUser"));
    return verify != nullptr && verify(userName.GetText(), password.GetText()) == 0;
}

void VLoginDllClient::Logout(const String& key) {
    if (!WaitUntilUnblocked())
        return;
    RunningCall running(m_runningCalls);
    auto logout = reinterpret_cast<LogoutFunction>(Export(u"Logout"));
    if (logout != nullptr)
        logout(key.GetText());
}

void VLoginDllClient::Shutdown() {
    m_blocked = 1;
    if (!m_library)
        return;
    for (int waits = 0; m_runningCalls.load() > 0 && waits < shutdownWaits; ++waits)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_waitStep));
    auto shutdown = reinterpret_cast<ShutdownFunction>(Export(u"Shutdown"));
    if (shutdown != nullptr)
        shutdown();
}
