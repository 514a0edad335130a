// The client of the outside login plug-in, against the test plug-ins.
#include "app/VLoginDllClient.h"
#include "base/VDynamicLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

using Vantrel::String;

namespace {

// The test plug-in's own controls, reached through a second load of the same library.
class PluginControl {
public:
    explicit PluginControl(const char* path) : m_library(Vantrel::Utf8ToWide(path).GetText()) {
        Call<void (*)()>(u"TestReset")();
    }
    template <typename F>
    F Call(const char16_t* name) {
        auto function = reinterpret_cast<F>(m_library.GetFunction(name));
        if (function == nullptr)
            throw std::runtime_error("test plug-in export missing");
        return function;
    }
    void SetInit(int32_t result) { Call<void (*)(int32_t)>(u"TestSetInit")(result); }
    void SetLogin(int32_t result, const char16_t* name) {
        Call<void (*)(int32_t, const char16_t*)>(u"TestSetLogin")(result, name);
    }
    void HoldLogin(bool hold) { Call<void (*)(bool)>(u"TestHoldLogin")(hold); }
    void WaitForLogin() { Call<void (*)()>(u"TestWaitForLogin")(); }
    int LoginCalls() { return Call<int (*)()>(u"TestLoginCalls")(); }
    int Shutdowns() { return Call<int (*)()>(u"TestShutdowns")(); }
    std::u16string InitParameter() { return Call<const char16_t* (*)()>(u"TestInitParameter")(); }
    std::u16string LastLogout() { return Call<const char16_t* (*)()>(u"TestLastLogout")(); }

private:
    VDynamicLibrary m_library;
};

String Path(const char* path) {
    return Vantrel::Utf8ToWide(path);
}

class LoginDllClientTest : public testing::Test {
protected:
    LoginDllClientTest() : control(ZQ_TEST_LOGIN_FULL) { client.SetWaitStep(1); }

    PluginControl control;
    VLoginDllClient client;
};

TEST_F(LoginDllClientTest, APluginWhoseInitAnswersZeroSignsUsersIn) {
    ASSERT_TRUE(client.Load(Path(ZQ_TEST_LOGIN_FULL), u"realm=test"));
    EXPECT_FALSE(client.IsBlocked());
    EXPECT_EQ(control.InitParameter(), u"realm=test");

    control.SetLogin(0, u"ann");
    EXPECT_EQ(client.Login(u"key-1"), String(u"ann"));
    EXPECT_TRUE(client.VerifyUser(u"ann", u"secret"));
    EXPECT_FALSE(client.VerifyUser(u"ann", u"wrong"));
    client.Logout(u"key-1");
    EXPECT_EQ(control.LastLogout(), u"key-1");
}

TEST_F(LoginDllClientTest, LoginNamesAreTakenWholeUpToFiftyCharactersAndOnlyOnSuccess) {
    ASSERT_TRUE(client.Load(Path(ZQ_TEST_LOGIN_FULL), u""));
    const std::u16string fifty(50, u'n');
    control.SetLogin(0, fifty.c_str());
    EXPECT_EQ(std::u16string(client.Login(u"k").GetText()), fifty);

    const std::u16string longer(80, u'x');
    control.SetLogin(0, longer.c_str());
    EXPECT_EQ(client.Login(u"k").GetLength(), 50u);

    control.SetLogin(1, u"written anyway");
    EXPECT_TRUE(client.Login(u"k").IsEmpty());
}

TEST_F(LoginDllClientTest, APluginWithoutInitIsReadyAtOnce) {
    PluginControl noInit(ZQ_TEST_LOGIN_NOINIT);
    ASSERT_TRUE(client.Load(Path(ZQ_TEST_LOGIN_NOINIT), u""));
    EXPECT_FALSE(client.IsBlocked());
    noInit.SetLogin(0, u"bob");
    EXPECT_EQ(client.Login(u"k"), String(u"bob"));
}

TEST_F(LoginDllClientTest, AnInitThatFailsLeavesTheClientBlockedAndCallsFailWithoutReachingIt) {
    control.SetInit(5);
    EXPECT_FALSE(client.Load(Path(ZQ_TEST_LOGIN_FULL), u""));
    EXPECT_TRUE(client.IsBlocked());
    control.SetLogin(0, u"ann");
    EXPECT_TRUE(client.Login(u"k").IsEmpty());
    EXPECT_FALSE(client.VerifyUser(u"ann", u"secret"));
    EXPECT_EQ(control.LoginCalls(), 0);
}

TEST_F(LoginDllClientTest, MissingExportsOrFilesFailTheLoad) {
    PluginControl noLogin(ZQ_TEST_LOGIN_NOLOGIN);
    EXPECT_FALSE(client.Load(Path(ZQ_TEST_LOGIN_NOLOGIN), u""));
    EXPECT_TRUE(client.IsBlocked());
    EXPECT_FALSE(client.Load(u"/nonexistent/login.so", u""));
    EXPECT_EQ(client.GetFileName(), String(u"/nonexistent/login.so"));
    EXPECT_TRUE(client.Login(u"k").IsEmpty());
}

TEST_F(LoginDllClientTest, ShutdownBlocksAndCallsThePluginEvenWhileACallStillRuns) {
    ASSERT_TRUE(client.Load(Path(ZQ_TEST_LOGIN_FULL), u""));
    control.SetLogin(0, u"ann");
    control.HoldLogin(true);
    String answer;
    std::thread caller([&] { answer = client.Login(u"k"); });
    control.WaitForLogin();
    EXPECT_EQ(client.GetRunningCalls(), 1);

    client.Shutdown(); // waits its bounded time for the running call, then goes on
    EXPECT_EQ(control.Shutdowns(), 1);
    EXPECT_TRUE(client.IsBlocked());

    control.HoldLogin(false);
    caller.join();
    EXPECT_EQ(answer, String(u"ann"));
    EXPECT_EQ(client.GetRunningCalls(), 0);
    EXPECT_TRUE(client.Login(u"k").IsEmpty()); // blocked for good until the next load
}

TEST_F(LoginDllClientTest, UnloadingShutsThePluginDown) {
    {
        VLoginDllClient scoped;
        ASSERT_TRUE(scoped.Load(Path(ZQ_TEST_LOGIN_FULL), u""));
        ASSERT_TRUE(scoped.Load(Path(ZQ_TEST_LOGIN_FULL), u"again")); // the first is shut down
        EXPECT_EQ(control.Shutdowns(), 1);
    }
    EXPECT_EQ(control.Shutdowns(), 2);
}

TEST_F(LoginDllClientTest, APluginInForceIsSwappedOnlyForOneThatLoadedAndAccepted) {
    PluginControl noInit(ZQ_TEST_LOGIN_NOINIT);
    PluginControl noLogin(ZQ_TEST_LOGIN_NOLOGIN);
    ASSERT_TRUE(client.Load(Path(ZQ_TEST_LOGIN_FULL), u"first"));
    control.SetLogin(0, u"ann");
    // Missing exports, a missing file, or (through another file) an Init that refuses: the
    // running plug-in stays in force, untouched.
    EXPECT_FALSE(client.Load(Path(ZQ_TEST_LOGIN_NOLOGIN), u""));
    EXPECT_FALSE(client.Load(u"/nonexistent/login.so", u""));
    EXPECT_FALSE(client.IsBlocked());
    EXPECT_EQ(client.GetFileName(), Path(ZQ_TEST_LOGIN_FULL));
    EXPECT_EQ(client.Login(u"k"), String(u"ann"));
    EXPECT_EQ(control.Shutdowns(), 0);

    // A good one takes over; the old one is shut down after it loaded.
    ASSERT_TRUE(client.Load(Path(ZQ_TEST_LOGIN_NOINIT), u"second"));
    EXPECT_EQ(control.Shutdowns(), 1);
    EXPECT_EQ(client.GetParameter(), String(u"second"));
    noInit.SetLogin(0, u"bob");
    EXPECT_EQ(client.Login(u"k"), String(u"bob"));
}

TEST(LoginDllClient, AClientWithoutAPluginFailsEveryCall) {
    VLoginDllClient client;
    client.SetWaitStep(1);
    EXPECT_TRUE(client.IsBlocked());
    EXPECT_FALSE(client.WaitUntilUnblocked());
    EXPECT_TRUE(client.Login(u"k").IsEmpty());
    EXPECT_FALSE(client.VerifyUser(u"a", u"b"));
    client.Shutdown();
}

} // namespace
