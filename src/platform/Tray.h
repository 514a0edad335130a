// The tray: an icon in the desktop's notification area with a one-item menu, "Stop", whose
// command ends the program's message loop. On this platform there is no notification area:
// the program runs in the foreground, and SIGTERM or SIGINT (see StopSignal.h) plays the menu
// command. Tests put a fake in its place.
#pragma once

#include <cstdint>

namespace Vantrel::Platform {

// One message of the tray's message loop.
struct TrayMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class Tray {
public:
    // Where the system has a notification area: the hidden window's class, the icon's callback
    // message and the menu. Clicking the icon with either button shows the menu; its one item
    // posts kCommandMessage with kStopCommand.
    static constexpr const char16_t* kWindowClassName = u"Vantrel Tray";
    static constexpr uint32_t kCallbackMessage = 1024;
    static constexpr uint32_t kCommandMessage = 0x0111;
    static constexpr uintptr_t kStopCommand = 1025;
    static constexpr const char16_t* kStopMenuText = u"Stop";
    // Longest tip the icon shows.
    static constexpr unsigned kMaxTipLength = 63;

    virtual ~Tray();

    // Loads the 16 x 16 icon, registers the window class and creates the hidden window that
    // receives the icon's messages; false when any of them fails (nothing is left behind).
    // Here: starts catching the stop signals.
    virtual bool CreateWindow() = 0;
    // Adds the icon with the tip (at most kMaxTipLength characters). Here: nothing to show.
    virtual bool AddIcon(const char16_t* tip) = 0;
    virtual bool DeleteIcon() = 0;
    // Destroys the window: non-zero on success. Here: puts the earlier signal handlers back.
    virtual int DestroyWindow() = 0;

    // The next message of the calling thread: 1 with a message, 0 when the loop is to end,
    // -1 on failure. Here: waits for a stop signal and returns it as the "Stop" command; -1
    // when the signals are not being caught.
    virtual int GetMessage(TrayMessage& message) = 0;
    // Hands a message to the window it is for.
    virtual void DispatchMessage(const TrayMessage& message) = 0;
};

// The system's tray.
Tray& GetSystemTray();

} // namespace Vantrel::Platform
