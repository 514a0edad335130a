// A login plug-in for the tests: its answers are set through the Test* exports, which the
// tests reach by loading the same library a second time (the loader shares one copy).
// ZQ_TEST_NO_INIT leaves out Init, ZQ_TEST_NO_LOGIN leaves out Login, ZQ_TEST_NO_VERIFY leaves
// out VerifyUser. Init refuses the parameter "refuse", so that a server in another process can
// be shown a plug-in whose Init fails.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
int32_t g_initResult = 0;
std::u16string g_initParameter;
int32_t g_loginResult = 0;
std::u16string g_loginName;
bool g_holdLogin = false;
bool g_loginEntered = false;
std::u16string g_lastLogout;
std::atomic<int> g_loginCalls{0};
std::atomic<int> g_shutdowns{0};

std::u16string Text(const char16_t* text) {
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

extern "C" {

// --- What the tests set and read ---
__attribute__((visibility("default"))) void TestReset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_initResult = 0;
    g_initParameter.clear();
    g_loginResult = 0;
    g_loginName.clear();
    g_holdLogin = false;
    g_loginEntered = false;
    g_lastLogout.clear();
    g_loginCalls = 0;
    g_shutdowns = 0;
}
__attribute__((visibility("default"))) void TestSetInit(int32_t result) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_initResult = result;
}
__attribute__((visibility("default"))) void TestSetLogin(int32_t result, const char16_t* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_loginResult = result;
    g_loginName = Text(name);
}
// While held, Login waits until it is released.
__attribute__((visibility("default"))) void TestHoldLogin(bool hold) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_holdLogin = hold;
    g_changed.notify_all();
}
__attribute__((visibility("default"))) void TestWaitForLogin() {
    std::unique_lock<std::mutex> lock(g_mutex);
    g_changed.wait(lock, [] { return g_loginEntered; });
}
__attribute__((visibility("default"))) int TestLoginCalls() {
    return g_loginCalls;
}
__attribute__((visibility("default"))) int TestShutdowns() {
    return g_shutdowns;
}
__attribute__((visibility("default"))) const char16_t* TestInitParameter() {
    return g_initParameter.c_str();
}
__attribute__((visibility("default"))) const char16_t* TestLastLogout() {
    return g_lastLogout.c_str();
}

// --- The plug-in ---
#ifndef ZQ_TEST_NO_INIT
__attribute__((visibility("default"))) int32_t Init(const char16_t* parameter) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_initParameter = Text(parameter);
    return g_initParameter == u"refuse" ? 7 : g_initResult;
}
#endif

#ifndef ZQ_TEST_NO_LOGIN
__attribute__((visibility("default"))) int32_t Login(const char16_t*, char16_t* name, int32_t max) {
    ++g_loginCalls;
    std::unique_lock<std::mutex> lock(g_mutex);
    g_loginEntered = true;
    g_changed.notify_all();
    g_changed.wait(lock, [] { return !g_holdLogin; });
    for (int32_t i = 0; i < max && i < static_cast<int32_t>(g_loginName.size()); ++i)
        name[i] = g_loginName[static_cast<size_t>(i)];
    return g_loginResult;
}
#endif

#ifndef ZQ_TEST_NO_VERIFY
__attribute__((visibility("default"))) int32_t VerifyUser(const char16_t* user,
                                                          const char16_t* password) {
    return Text(user) == u"ann" && Text(password) == u"secret" ? 0 : 1;
}
#endif

__attribute__((visibility("default"))) int32_t Logout(const char16_t* key) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lastLogout = Text(key);
    return 0;
}

__attribute__((visibility("default"))) int32_t Shutdown() {
    ++g_shutdowns;
    return 0;
}
}
