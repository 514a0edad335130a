#include "base/TempFolder.h"
#include "platform/FakeServiceManager.h"
#include "platform/FakeTray.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/StopSignal.h"
#include "server/VServiceShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Vantrel;
namespace Platform = Vantrel::Platform;
namespace Registry = Vantrel::Platform::Registry;
using Lines = std::vector<std::string>;

namespace {

// The application as the shell sees it: records every call, and names itself the way the
// real one does once its server has read the configuration.
class TestApplication : public VServiceShell {
public:
    TestApplication(Platform::ServiceManager& manager, Platform::Tray& tray)
        : VServiceShell(manager, tray) {}
    TestApplication() = default;
    using VServiceShell::RunInTray;

    int failConfiguration = 0; // Initialize(0) fails
    int failStart = 0;         // Initialize(1) fails
    const char16_t* displayName = u"Vantrel Orvane Server";
    String serviceName = u"zqtest";
    std::function<void(TestApplication&)> onRun;
    std::function<void()> onExit;

    int Initialize(int start) override {
        Record("Initialize(" + std::to_string(start) + ")");
        if (start ? failStart : failConfiguration)
            return 0;
        SetServiceName(serviceName);
        SetProductName(u"Orvane");
        SetProductVersion(u"6.7.0.8");
        return VServiceShell::Initialize(start);
    }
    void Run() override {
        Record("Run");
        if (onRun)
            onRun(*this);
    }
    void Stop() override {
        Record("Stop");
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_condition.notify_all();
    }
    int Exit(int code) override {
        Record("Exit(" + std::to_string(code) + ")");
        if (onExit)
            onExit();
        return VServiceShell::Exit(code);
    }
    const char16_t* GetDisplayName() override { return displayName; }

    bool WaitForStop() {
        std::unique_lock lock(m_mutex);
        return m_condition.wait_for(lock, std::chrono::seconds(10), [this] { return m_stopped; });
    }
    std::string Calls() {
        std::lock_guard lock(m_mutex);
        std::string all;
        for (const auto& call : m_calls)
            all += (all.empty() ? "" : " ") + call;
        return all;
    }

private:
    void Record(std::string call) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }

    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::vector<std::string> m_calls;
    bool m_stopped = false;
};

// Each test runs in a folder of its own, which is where the command log goes.
class ServiceShell : public testing::Test {
protected:
    void SetUp() override {
        char* previous = getcwd(nullptr, 0);
        m_previous = previous;
        free(previous);
        ASSERT_EQ(0, chdir(dir.Path().c_str()));
        Registry::Clear();
    }
    void TearDown() override { EXPECT_EQ(0, chdir(m_previous.c_str())); }

    // Dispatches one argument (null: none) and returns what went to standard output.
    std::string Dispatch(VServiceShell& shell, const char* argument) {
        const char* argv[] = {"/opt/vantrel/zqserver.exe", argument};
        testing::internal::CaptureStdout();
        shell.DispatchCommandLine(argument ? 2 : 1, argv);
        return testing::internal::GetCapturedStdout();
    }

    // The command log's lines without their time stamps.
    Lines LogLines() const {
        Lines lines;
        std::string text = dir.Read("zqserver.log");
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            std::string line = text.substr(start, end - start);
            size_t bar = line.find("| ");
            lines.push_back(bar == std::string::npos ? line : line.substr(bar + 2));
            start = end == std::string::npos ? text.size() : end + 2;
        }
        return lines;
    }

    TempFolder dir;
    FakeServiceManager manager;
    FakeTray tray;

private:
    std::string m_previous;
};

const std::string usageText = "usage: zqserver [-i|-u|-s|-v|-tray]\n"
                              "  -i    .. install\n"
                              "  -u    .. uninstall\n"
                              "  -s    .. start\n"
                              "  -v    .. version\n"
                              "  -tray .. run in the system tray\n";
const std::string notNt = "The service [zqtest] can be installed only on Windows NT.";

} // namespace

TEST_F(ServiceShell, DispatchesEachArgument) {
    struct Case {
        const char* argument; // null: none
        bool nt;
        bool installed;
        const char* calls;
        Lines log;
        bool usage;
        bool installedAfter;
        int starts;
    };
    const Case cases[] = {
        // Without a service control manager the server runs in the foreground.
        {nullptr, false, false, "Initialize(1) Run Exit(0)", {}, false, false, 0},
        {"-tray", false, false, "Initialize(1) Run Exit(0)", {}, false, false, 0},
        {"-TRAY", true, true, "Initialize(1) Run Exit(0)", {}, false, true, 0},
        {"-Tray", true, false, "Initialize(1) Run Exit(0)", {}, false, false, 0},
        {"-v",
         false,
         false,
         "Initialize(0) Exit(0)",
         {"Orvane ver.6.7.0.8", "------------------", notNt},
         false,
         false,
         0},
        {"-V",
         true,
         true,
         "Initialize(0) Exit(0)",
         {"Orvane ver.6.7.0.8", "------------------",
          "The service [zqtest] is currently installed."},
         false,
         true,
         0},
        {"-v",
         true,
         false,
         "Initialize(0) Exit(0)",
         {"Orvane ver.6.7.0.8", "------------------", "The service [zqtest] is not installed."},
         false,
         false,
         0},
        {"-i",
         false,
         false,
         "Initialize(0) Exit(0)",
         {"Attempting to install service.", notNt},
         false,
         false,
         0},
        {"-I",
         true,
         true,
         "Initialize(0) Exit(0)",
         {"Attempting to install service.", "The service [zqtest] is already installed."},
         false,
         true,
         0},
        {"-u",
         false,
         false,
         "Initialize(0) Exit(0)",
         {"Attempting to un-install service.", notNt},
         false,
         false,
         0},
        {"-u",
         true,
         true,
         "Initialize(0) Exit(0)",
         {"Attempting to un-install service.", "The service [zqtest] was removed."},
         false,
         false,
         0},
        {"-U",
         true,
         false,
         "Initialize(0) Exit(0)",
         {"Attempting to un-install service.", "The service [zqtest] is not installed."},
         false,
         false,
         0},
        // "-s" without a service control manager is a whole foreground run in this process.
        {"-s",
         false,
         false,
         "Initialize(0) Initialize(1) Run Exit(0) Exit(0)",
         {"Attempting to start service."},
         false,
         false,
         0},
        {"-S",
         true,
         true,
         "Initialize(0) Exit(0)",
         {"Attempting to start service.", "[zqtest] started."},
         false,
         true,
         1},
        {"-s",
         true,
         false,
         "Initialize(0) Exit(0)",
         {"Attempting to start service.", "The service [zqtest] is not installed."},
         false,
         false,
         0},
        {"-x", false, false, "Initialize(0) Exit(0)", {}, true, false, 0},
        {"-i now", true, false, "Initialize(0) Exit(0)", {}, true, false, 0},
        {"-trayx", false, false, "Initialize(0) Exit(0)", {}, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.argument ? c.argument : "(none)") + (c.nt ? " nt" : ""));
        FakeServiceManager scm;
        scm.available = c.nt;
        if (c.installed)
            scm.Install(u"zqtest");
        FakeTray fakeTray;
        std::remove(dir.PathOf("zqserver.log").c_str());
        TestApplication app(scm, fakeTray);

        std::string out = Dispatch(app, c.argument);

        EXPECT_EQ(c.calls, app.Calls());
        EXPECT_EQ(c.log, LogLines());
        EXPECT_EQ(c.usage ? usageText : "", out);
        EXPECT_EQ(c.installedAfter, scm.IsInstalled(u"zqtest"));
        EXPECT_EQ(c.starts, c.installedAfter ? scm.services[u"zqtest"].starts : 0);
        EXPECT_EQ(0u, scm.OpenHandleCount());
        bool trayRun = std::string(c.calls).find("Initialize(1)") != std::string::npos;
        EXPECT_EQ(trayRun ? 1 : 0, app.IsTrayMode());
        EXPECT_EQ(trayRun ? 1 : 0, fakeTray.windowsCreated);
        EXPECT_EQ(fakeTray.windowsCreated, fakeTray.windowsDestroyed);
    }
}

TEST_F(ServiceShell, UsageNamesTheProgramAndFollowsExit) {
    TestApplication app(manager, tray);
    app.onExit = [] {
        std::fputs("(exit)\n", stdout);
        std::fflush(stdout);
    };
    const char* argv[] = {"C:\\Program Files\\Vantrel/bin\\zqserver.1.exe", "-help"};
    testing::internal::CaptureStdout();
    app.DispatchCommandLine(2, argv);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("(exit)\n" + std::string("usage: zqserver.1 [-i|-u|-s|-v|-tray]\n  -i    .. install\n"
                                       "  -u    .. uninstall\n  -s    .. start\n"
                                       "  -v    .. version\n  -tray .. run in the system tray\n"),
              out);

    // Without a display name there is no tray line.
    for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u""}) {
        TestApplication plain(manager, tray);
        plain.displayName = name;
        EXPECT_EQ(usageText.substr(0, usageText.find("  -tray")), Dispatch(plain, "-q"));
    }
}

TEST_F(ServiceShell, FailedConfigurationShowsUsageAndStartsNothing) {
    manager.Install(u"zqtest");
    TestApplication app(manager, tray);
    app.failConfiguration = 1;
    for (const char* argument : {"-v", "-i", "-u", "-s"}) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(usageText, Dispatch(app, argument));
    }
    EXPECT_EQ("Initialize(0) Exit(0) Initialize(0) Exit(0) Initialize(0) Exit(0) "
              "Initialize(0) Exit(0)",
              app.Calls());
    EXPECT_FALSE(dir.Exists("zqserver.log"));
    EXPECT_TRUE(manager.IsInstalled(u"zqtest"));
    EXPECT_EQ(0, manager.services[u"zqtest"].starts);

    // As a service: the dispatcher is not started.
    TestApplication service(manager, tray);
    service.failConfiguration = 1;
    EXPECT_EQ("", Dispatch(service, nullptr));
    EXPECT_EQ("Initialize(0) Exit(0)", service.Calls());
    EXPECT_FALSE(manager.dispatched);
}

TEST_F(ServiceShell, InstallCreatesTheServiceAndItsEventLogSource) {
    // The event-log key exists on a system with a service control manager.
    Registry::Key parent = 0;
    ASSERT_EQ(Registry::kSuccess,
              Registry::CreateKey(Registry::kLocalMachine,
                                  u"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application",
                                  Registry::kKeyRead, &parent, nullptr));
    TestApplication app(manager, tray);
    EXPECT_EQ("", Dispatch(app, "-i"));

    String path = Utf8ToWide(Platform::GetExecutablePath());
    ASSERT_FALSE(path.IsEmpty());
    // The installation's own lines replace the dispatcher's first line.
    EXPECT_EQ((Lines{"Attempting to install the service.",
                     "Attempting to install the service '" + Utf8(path) + "'.",
                     "Attempting to make registry entries.", "Creating subkey.",
                     "Creating EventMessageFile.", "Creating TypesSupported.",
                     "Attempting to close the service creation handle.",
                     "Attempting to close the service control panel.",
                     "Installing the service succeeded..", "The service [zqtest] is installed."}),
              LogLines());

    ASSERT_TRUE(manager.IsInstalled(u"zqtest"));
    const FakeServiceManager::Service& service = manager.services[u"zqtest"];
    EXPECT_EQ(u"zqtest", service.displayName);
    EXPECT_EQ(Platform::kGenericRead | Platform::kGenericWrite | Platform::kGenericExecute,
              service.access);
    EXPECT_EQ(16u, service.serviceType);
    EXPECT_EQ(Platform::kServiceAutoStart, service.startType);
    EXPECT_EQ(Platform::kServiceErrorNormal, service.errorControl);
    EXPECT_EQ(std::u16string(path.GetText()), service.binaryPath);
    // Installation asks only for the right to create services.
    EXPECT_EQ(Platform::kScManagerCreateService, manager.managerAccess.back());
    EXPECT_EQ(0u, manager.OpenHandleCount());

    Registry::Key key = 0;
    ASSERT_EQ(Registry::kSuccess, Registry::OpenKey(parent, u"ZQTEST", Registry::kKeyRead, &key));
    uint32_t type = 0;
    std::vector<uint8_t> data;
    ASSERT_EQ(Registry::kSuccess, Registry::QueryValue(key, u"EventMessageFile", &type, &data));
    EXPECT_EQ(Registry::kTypeString, type);
    ASSERT_EQ((path.GetLength() + 1) * 2, data.size());
    EXPECT_EQ(0, std::memcmp(path.GetText(), data.data(), data.size())); // zero included
    ASSERT_EQ(Registry::kSuccess, Registry::QueryValue(key, u"TypesSupported", &type, &data));
    EXPECT_EQ(Registry::kTypeDword, type);
    EXPECT_EQ((std::vector<uint8_t>{7, 0, 0, 0}), data);
    Registry::CloseKey(key);
    Registry::CloseKey(parent);
}

TEST_F(ServiceShell, RegistryStepsThatFailDoNotFailTheInstallation) {
    // No event-log key at all.
    TestApplication app(manager, tray);
    EXPECT_EQ("", Dispatch(app, "-i"));
    EXPECT_EQ("The service [zqtest] is installed.", LogLines().back());
    EXPECT_TRUE(manager.IsInstalled(u"zqtest"));

    // A service whose subkey cannot be made leaves the shared parent key alone.
    Registry::Key parent = 0;
    ASSERT_EQ(Registry::kSuccess,
              Registry::CreateKey(Registry::kLocalMachine,
                                  u"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application",
                                  Registry::kKeyRead, &parent, nullptr));
    TestApplication unnamed(manager, tray);
    unnamed.serviceName = u"";
    EXPECT_EQ("", Dispatch(unnamed, "-i"));
    EXPECT_EQ("The service [] is installed.", LogLines().back());
    EXPECT_EQ(Registry::kErrorFileNotFound,
              Registry::QueryValue(parent, u"EventMessageFile", nullptr, nullptr));
    EXPECT_EQ(Registry::kErrorFileNotFound,
              Registry::QueryValue(parent, u"TypesSupported", nullptr, nullptr));
    Registry::CloseKey(parent);
}

TEST_F(ServiceShell, ServiceControlFailuresAreLoggedWithTheErrorCode) {
    struct Case {
        const char* argument;
        bool installed;
        uint32_t FakeServiceManager::*error;
        uint32_t code;
        Lines log;
    };
    const Case cases[] = {
        {"-i",
         false,
         &FakeServiceManager::openManagerError,
         5,
         {"Attempting to install the service.", "Could not open the service control manager!",
          "The service [zqtest] failed to install. Error 5."}},
        {"-i",
         false,
         &FakeServiceManager::createError,
         1072,
         {"Attempting to install the service.", "Attempting to install the service '*'.",
          "Service creation failed!", "The service [zqtest] failed to install. Error 1072."}},
        {"-u",
         true,
         &FakeServiceManager::deleteError,
         1072,
         {"Attempting to un-install service.", "Could not remove [zqtest]. Error 1072."}},
        {"-s",
         true,
         &FakeServiceManager::startError,
         1056,
         {"Attempting to start service.", "Could not start [zqtest]. Error 1056."}},
        // A manager that cannot be opened cannot tell that the service is there.
        {"-s",
         true,
         &FakeServiceManager::openManagerError,
         5,
         {"Attempting to start service.", "The service [zqtest] is not installed."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.argument) + " error " + std::to_string(c.code));
        FakeServiceManager scm;
        if (c.installed)
            scm.Install(u"zqtest");
        scm.*c.error = c.code;
        std::remove(dir.PathOf("zqserver.log").c_str());
        TestApplication app(scm, tray);
        EXPECT_EQ("", Dispatch(app, c.argument));
        Lines log = LogLines();
        ASSERT_EQ(c.log.size(), log.size());
        for (size_t i = 0; i < log.size(); ++i) {
            if (c.log[i].find('*') != std::string::npos)
                EXPECT_EQ(0u, log[i].find("Attempting to install the service '/")) << log[i];
            else
                EXPECT_EQ(c.log[i], log[i]);
        }
        EXPECT_EQ(c.installed, scm.IsInstalled(u"zqtest"));
        EXPECT_EQ(0u, scm.OpenHandleCount());
    }
}

TEST_F(ServiceShell, RunsAsAServiceUntilTheManagerStopsIt) {
    TestApplication app(manager, tray);
    std::thread::id runThread;
    app.onRun = [&](TestApplication& self) {
        runThread = std::this_thread::get_id();
        manager.SendControl(Platform::kServiceControlInterrogate);
        // The stop arrives on the manager's thread while Run is still running.
        std::thread control([&] { manager.SendControl(Platform::kServiceControlStop); });
        EXPECT_TRUE(self.WaitForStop());
        control.join();
    };
    EXPECT_EQ("", Dispatch(app, nullptr));

    EXPECT_TRUE(manager.dispatched);
    EXPECT_EQ(u"zqtest", manager.dispatchedName);
    EXPECT_NE(std::this_thread::get_id(), runThread);
    EXPECT_EQ("Initialize(0) Initialize(1) Run Stop Exit(0) Exit(0)", app.Calls());
    EXPECT_EQ(0, app.IsTrayMode());
    EXPECT_EQ(0, tray.windowsCreated);
    // Start pending, running, the interrogation's answer, stop pending and its answer, stopped.
    EXPECT_EQ((std::vector<uint32_t>{2, 4, 4, 3, 3, 1}), manager.States());
    for (const auto& status : manager.Statuses()) {
        EXPECT_EQ(16u, status.serviceType);
        EXPECT_EQ(1u, status.controlsAccepted);
        EXPECT_EQ(0u, status.win32ExitCode + status.checkPoint + status.waitHint);
    }
}

TEST_F(ServiceShell, ServiceFailuresStillEndStopped) {
    // Registration refused: the service routine returns at once.
    {
        FakeServiceManager scm;
        scm.registerFails = true;
        TestApplication app(scm, tray);
        Dispatch(app, nullptr);
        EXPECT_EQ("Initialize(0) Exit(0)", app.Calls());
        EXPECT_TRUE(scm.States().empty());
    }
    // A failed full start skips Run; an exception out of Run is swallowed.
    for (bool failStart : {true, false}) {
        FakeServiceManager scm;
        TestApplication app(scm, tray);
        app.failStart = failStart;
        app.onRun = [](TestApplication&) { throw std::runtime_error("lost"); };
        Dispatch(app, nullptr);
        EXPECT_EQ(failStart ? "Initialize(0) Initialize(1) Exit(0) Exit(0)"
                            : "Initialize(0) Initialize(1) Run Exit(0) Exit(0)",
                  app.Calls());
        const std::vector<uint32_t> states =
            failStart ? std::vector<uint32_t>{2, 1} : std::vector<uint32_t>{2, 4, 1};
        EXPECT_EQ(states, scm.States());
    }
    // A dispatcher that cannot connect: Exit gets its error code.
    {
        FakeServiceManager scm;
        scm.dispatcherError = Platform::kErrorFailedServiceControllerConnect;
        TestApplication app(scm, tray);
        Dispatch(app, nullptr);
        EXPECT_EQ("Initialize(0) Exit(1063)", app.Calls());
    }
}

TEST_F(ServiceShell, TrayShowsTheDisplayNameAndGoesAwayAtExit) {
    TestApplication app(manager, tray);
    app.displayName = u"An unusually long display name for a server that runs in the tray, "
                      u"cut at 63";
    tray.destroyResult = 7;
    int exitResult = -1;
    app.onRun = [&](TestApplication&) {
        EXPECT_EQ(1u, tray.iconsAdded.size());
        EXPECT_EQ(0, tray.windowsDestroyed);
    };
    app.onExit = [&] { exitResult = tray.windowsDestroyed; };
    Dispatch(app, "-tray");
    EXPECT_EQ("Initialize(1) Run Exit(0)", app.Calls());
    ASSERT_EQ(1u, tray.iconsAdded.size());
    EXPECT_EQ(u"An unusually long display name for a server that runs in the tr",
              tray.iconsAdded[0]);
    EXPECT_EQ(1, tray.iconsDeleted);
    EXPECT_EQ(1, tray.windowsDestroyed);
    EXPECT_EQ(0, exitResult); // the window was still there when Exit was called

    // Exit reports the window's destruction, once; without a window it returns 0.
    EXPECT_EQ(0, app.Exit(0));
    EXPECT_EQ(1, tray.windowsDestroyed);
    app.onRun = nullptr;
    EXPECT_EQ(7, app.RunInTray());
    EXPECT_EQ(2, tray.windowsDestroyed);
}

TEST_F(ServiceShell, TrayRunFailsWithoutDisplayNameOrWindow) {
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        FakeTray fake;
        TestApplication app(manager, fake);
        if (variant == 0)
            app.displayName = nullptr;
        else if (variant == 1)
            app.displayName = u"";
        else
            fake.createFails = true;
        Dispatch(app, "-tray");
        EXPECT_EQ("Initialize(1) Exit(0)", app.Calls());
        EXPECT_EQ(0, fake.windowsCreated);
        EXPECT_TRUE(fake.iconsAdded.empty());
        EXPECT_EQ(0, fake.windowsDestroyed);
        EXPECT_EQ(0, fake.iconsDeleted);
    }
}

TEST_F(ServiceShell, ExceptionOutOfTheTrayRunIsSwallowed) {
    TestApplication app(manager, tray);
    app.onRun = [](TestApplication&) { throw 42; };
    Dispatch(app, "-tray");
    EXPECT_EQ("Initialize(1) Run Exit(0)", app.Calls());
    EXPECT_EQ(1, tray.windowsDestroyed);
}

TEST_F(ServiceShell, MessageLoopEndsAtTheStopCommand) {
    TestApplication app(manager, tray);
    // Outside tray mode the caller waits for its threads instead.
    EXPECT_EQ(0, app.PumpTrayMessages());
    EXPECT_EQ(0, tray.getMessageCalls);

    struct Case {
        std::vector<std::pair<int, Platform::TrayMessage>> queue;
        size_t dispatched;
        size_t left;
    };
    const Platform::TrayMessage paint{15, 0, 0}, timer{0x113, 1025, 0}, click{1024, 0, 514};
    const Platform::TrayMessage stop{Platform::Tray::kCommandMessage, 1025, 0};
    const Case cases[] = {
        {{{1, paint}, {1, click}, {1, stop}, {1, paint}}, 2, 1},
        // Any message carrying the command's number ends the loop, not only the command.
        {{{1, paint}, {1, timer}, {1, paint}}, 1, 1},
        {{{1, paint}, {0, paint}, {1, paint}}, 1, 1},  // the quit message
        {{{1, paint}, {-1, paint}, {1, paint}}, 1, 1}, // a failure
    };
    app.onRun = [](TestApplication& self) { EXPECT_EQ(1, self.PumpTrayMessages()); };
    for (const Case& c : cases) {
        tray.messages.assign(c.queue.begin(), c.queue.end());
        tray.dispatched.clear();
        Dispatch(app, "-tray");
        EXPECT_EQ(c.dispatched, tray.dispatched.size());
        EXPECT_EQ(c.left, tray.messages.size());
    }
}

// Without a service control manager (this system), no argument runs the server in the
// foreground until SIGTERM or SIGINT, which play the tray's "Stop".
TEST_F(ServiceShell, ForegroundRunStopsOnSigtermAndSigint) {
    struct sigaction before[2];
    sigaction(SIGTERM, nullptr, &before[0]);
    sigaction(SIGINT, nullptr, &before[1]);

    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TestApplication app; // the system's manager and tray
        ASSERT_FALSE(Platform::GetSystemServiceManager().IsAvailable());
        int pumped = -1;
        app.onRun = [&](TestApplication& self) {
            // Another thread sends the signal once the loop waits, as a terminal would.
            std::thread sender([signal] {
                while (!Platform::AreStopSignalsInstalled())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                kill(getpid(), signal);
            });
            pumped = self.PumpTrayMessages();
            sender.join();
        };
        EXPECT_EQ("", Dispatch(app, nullptr));
        EXPECT_EQ("Initialize(1) Run Exit(0)", app.Calls());
        EXPECT_EQ(1, pumped);
        EXPECT_FALSE(Platform::AreStopSignalsInstalled());
    }

    // "-s" here runs the server in this process, and a signal that came before the loop
    // began is not lost.
    TestApplication app;
    app.onRun = [](TestApplication& self) {
        kill(getpid(), SIGTERM);
        EXPECT_EQ(1, self.PumpTrayMessages());
    };
    EXPECT_EQ("", Dispatch(app, "-s"));
    EXPECT_EQ("Initialize(0) Initialize(1) Run Exit(0) Exit(0)", app.Calls());
    EXPECT_EQ((Lines{"Attempting to start service."}), LogLines());

    // The earlier handlers are back.
    struct sigaction after[2];
    sigaction(SIGTERM, nullptr, &after[0]);
    sigaction(SIGINT, nullptr, &after[1]);
    EXPECT_EQ(before[0].sa_handler, after[0].sa_handler);
    EXPECT_EQ(before[1].sa_handler, after[1].sa_handler);
}

TEST_F(ServiceShell, CommandLogReplacesTheOldOneOnlyWhenACommandWrites) {
    // A run that writes no command line leaves the file alone: started from the program's
    // folder, it is the server's own log.
    dir.Write("zqserver.log", "earlier run\r\n");
    manager.available = false;
    TestApplication app(manager, tray);
    Dispatch(app, nullptr);
    Dispatch(app, "-tray");
    Dispatch(app, "-nonsense");
    EXPECT_EQ("earlier run\r\n", dir.Read("zqserver.log"));

    Dispatch(app, "-v");
    EXPECT_EQ((Lines{"Orvane ver.6.7.0.8", "------------------", notNt}), LogLines());
}
