// The client of a company database's optional outside login plug-in: a shared library that
// turns a single sign-on key into a login name, verifies a user name and password, and hears
// when a user logs out.
//
// The plug-in's exports are plain C functions, bound by name at every call:
//   int32_t Init(const char16_t* parameter)                      optional; 0 = ready
//   int32_t Login(const char16_t* key, char16_t* name, int32_t max)  0 = name written
//   int32_t VerifyUser(const char16_t* user, const char16_t* password)  0 = valid
//   int32_t Logout(const char16_t* key)
//   int32_t Shutdown(void)
// Texts are zero-terminated UTF-16. Any thread may call at any time: the plug-in must take
// concurrent calls. While the client is blocked (before a successful Initialize, after
// Shutdown) calls wait up to about 3.1 s for it and then fail; calls never throw.
#pragma once

#include "base/StringT.h"

#include <atomic>
#include <memory>

class VDynamicLibrary;

class VLoginDllClient {
public:
    // The longest login name the plug-in may return.
    static constexpr int maxLoginNameLength = 50;

    // Blocked, nothing loaded.
    VLoginDllClient();
    VLoginDllClient(const VLoginDllClient&) = delete;
    VLoginDllClient& operator=(const VLoginDllClient&) = delete;
    // Shuts a loaded plug-in down and unloads it.
    ~VLoginDllClient();

    // Loads the file, remembers the file name and parameter, and returns Initialize
    // (parameter). While a plug-in is in force, another file replaces it only when it has the
    // required exports and its Init accepts the parameter: the old one is then shut down and
    // unloaded; otherwise the old one stays in force and false is returned. Without one in
    // force (or for the same library again) the loaded one is shut down and unloaded first,
    // and a file that cannot be loaded is kept, so that Initialize fails.
    bool Load(const Vantrel::String& fileName, const Vantrel::String& parameter);
    // False when a required export is missing (the blocked state stays as it was). Without an
    // Init export the client is ready; else it is ready exactly when Init answers 0.
    bool Initialize(const Vantrel::String& parameter);

    // The login name for the key; empty when the plug-in knows no user for it, the call could
    // not be made or the client stayed blocked.
    Vantrel::String Login(const Vantrel::String& key);
    bool VerifyUser(const Vantrel::String& userName, const Vantrel::String& password);
    void Logout(const Vantrel::String& key);
    // Blocks the client at once, waits up to about 3 s for running calls, then calls the
    // plug-in's Shutdown (also when calls are still running). Nothing without a library.
    void Shutdown();
    // True at once when not blocked; else checks every 100 ms and gives up after 31 waits.
    bool WaitUntilUnblocked();

    const Vantrel::String& GetFileName() const { return m_fileName; }
    const Vantrel::String& GetParameter() const { return m_parameter; }
    bool IsBlocked() const { return m_blocked.load() != 0; }
    int GetRunningCalls() const { return m_runningCalls.load(); }

    // How long WaitUntilUnblocked and Shutdown sleep between checks (tests shorten it).
    void SetWaitStep(unsigned int milliseconds) { m_waitStep = milliseconds; }

private:
    // The export, or null.
    void* Export(const char16_t* name) const;
    // The library has the required exports and its Init (when it has one) answers 0.
    static bool Accepts(VDynamicLibrary& library, const Vantrel::String& parameter);
    void Unload();

    std::atomic<int> m_blocked{1};
    std::atomic<int> m_runningCalls{0};
    std::unique_ptr<VDynamicLibrary> m_library;
    Vantrel::String m_fileName;
    Vantrel::String m_parameter;
    unsigned int m_waitStep = 100;
};
