/*
 * Sends real SIGTERM and SIGINT to the test process and checks that they become a stop state which
 * waits can see. The state and the handlers belong to the whole process, so a test goes through
 * install, stop, wait and remove, and the fixture removes the handlers again afterwards. The tray
 * test takes the same signal through GetMessage, and the last test checks that service calls are
 * refused here.
 */
#include "platform/StopSignal.h"
#include "platform/ServiceControl.h"
#include "platform/Threads.h"
#include "platform/Tray.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

using namespace Vantrel::Platform;

namespace {

class StopSignals : public testing::Test {
protected:
    // Runs even when an ASSERT leaves the test early, so no handler stays in place for the next
    // test. After a test that cleaned up itself, this is a second removal.
    void TearDown() override { RemoveStopSignals(); }
};

} // namespace

TEST_F(StopSignals, TermAndIntEachEndTheWait) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ASSERT_TRUE(InstallStopSignals());
        EXPECT_FALSE(IsStopSignalled());
        EXPECT_FALSE(WaitForStopSignal(0));
        EXPECT_FALSE(WaitForStopSignal(20));

        // The delay makes it likely that the wait below is already blocking when the signal comes.
        // kill addresses the process, so the handler need not run on the waiting thread.
        std::thread sender([signal] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::kill(::getpid(), signal);
        });
        EXPECT_TRUE(WaitForStopSignal(kWaitNoLimit));
        sender.join();
        EXPECT_TRUE(IsStopSignalled());
        EXPECT_TRUE(WaitForStopSignal(0)); // it stays signalled
        RemoveStopSignals();
    }
}

TEST_F(StopSignals, InstallStartsCleanAndRemoveRestores) {
    // With a null new action sigaction only reads the current one, so taking before and after
    // changes nothing.
    struct sigaction before;
    ::sigaction(SIGTERM, nullptr, &before);

    ASSERT_TRUE(InstallStopSignals());
    RaiseStopSignal();
    EXPECT_TRUE(IsStopSignalled());
    RemoveStopSignals();
    EXPECT_FALSE(AreStopSignalsInstalled());

    struct sigaction after;
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);

    // A new run does not see the old request.
    ASSERT_TRUE(InstallStopSignals());
    EXPECT_TRUE(InstallStopSignals()); // once is enough
    EXPECT_FALSE(IsStopSignalled());
    EXPECT_FALSE(WaitForStopSignal(10));
    // One removal undoes two installs: they are not counted, and the second must not have saved
    // the stop handler as the one to restore.
    RemoveStopSignals();
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);
}

TEST_F(StopSignals, SystemTrayTurnsTheSignalIntoTheStopCommand) {
    Tray& tray = GetSystemTray();
    TrayMessage message;
    EXPECT_EQ(-1, tray.GetMessage(message)); // no window: nothing to wait for

    // Nothing here calls InstallStopSignals, yet handlers must be in place when the sender fires,
    // or SIGTERM would end the test process.
    ASSERT_TRUE(tray.CreateWindow());
    EXPECT_TRUE(tray.AddIcon(u"Vantrel Orvane Server"));
    std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(::getpid(), SIGTERM);
    });
    ASSERT_EQ(1, tray.GetMessage(message));
    sender.join();
    EXPECT_EQ(Tray::kCommandMessage, message.message);
    EXPECT_EQ(Tray::kStopCommand, message.wParam);
    EXPECT_TRUE(tray.DeleteIcon());
    EXPECT_NE(0, tray.DestroyWindow());
    EXPECT_FALSE(AreStopSignalsInstalled());
}

TEST(SystemServiceManager, IsNotAvailableHere) {
    ServiceManager& manager = GetSystemServiceManager();
    EXPECT_FALSE(manager.IsAvailable());
    EXPECT_EQ(0u, manager.OpenManager(kScManagerAllAccess));
    EXPECT_EQ(kErrorCallNotImplemented, manager.GetLastError());
    EXPECT_FALSE(manager.StartDispatcher(u"zqserver", [](uint32_t, char16_t**) {}));
    EXPECT_EQ(0u, manager.RegisterControlHandler(u"zqserver", [](uint32_t) {}));
}
