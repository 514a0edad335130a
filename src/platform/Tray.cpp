#include "platform/Tray.h"

#include "platform/StopSignal.h"
#include "platform/Threads.h"

namespace Vantrel::Platform {

namespace {

// The foreground run: the stop signals stand in for the icon's menu.
class SignalTray final : public Tray {
public:
    bool CreateWindow() override { return InstallStopSignals(); }
    bool AddIcon(const char16_t*) override { return true; }
    bool DeleteIcon() override { return true; }
    int DestroyWindow() override {
        RemoveStopSignals();
        return 1;
    }
    int GetMessage(TrayMessage& message) override {
        if (!AreStopSignalsInstalled() || !WaitForStopSignal(kWaitNoLimit))
            return -1;
        message = TrayMessage{kCommandMessage, kStopCommand, 0};
        return 1;
    }
    void DispatchMessage(const TrayMessage&) override {}
};

} // namespace

Tray::~Tray() = default;

Tray& GetSystemTray() {
    static SignalTray tray;
    return tray;
}

} // namespace Vantrel::Platform
