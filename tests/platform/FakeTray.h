// A tray for tests: counts windows and icons, and hands out the messages a test queued; an
// empty queue ends the message loop (GetMessage returns 0).
#pragma once

#include "platform/Tray.h"

#include <deque>
#include <string>
#include <vector>

class FakeTray : public Vantrel::Platform::Tray {
public:
    // What the test sets up.
    bool createFails = false;
    int destroyResult = 1;
    // GetMessage results in order: the return value and the message.
    std::deque<std::pair<int, Vantrel::Platform::TrayMessage>> messages;

    // What the test reads back.
    int windowsCreated = 0;
    int windowsDestroyed = 0;
    std::vector<std::u16string> iconsAdded; // their tips
    int iconsDeleted = 0;
    int getMessageCalls = 0;
    std::vector<Vantrel::Platform::TrayMessage> dispatched;

    void Queue(uint32_t message, uintptr_t wParam, int result = 1) {
        messages.push_back({result, Vantrel::Platform::TrayMessage{message, wParam, 0}});
    }

    bool CreateWindow() override {
        if (createFails)
            return false;
        ++windowsCreated;
        return true;
    }
    bool AddIcon(const char16_t* tip) override {
        iconsAdded.push_back(tip);
        return true;
    }
    bool DeleteIcon() override {
        ++iconsDeleted;
        return true;
    }
    int DestroyWindow() override {
        ++windowsDestroyed;
        return destroyResult;
    }
    int GetMessage(Vantrel::Platform::TrayMessage& message) override {
        ++getMessageCalls;
        if (messages.empty())
            return 0;
        int result = messages.front().first;
        message = messages.front().second;
        messages.pop_front();
        return result;
    }
    void DispatchMessage(const Vantrel::Platform::TrayMessage& message) override {
        dispatched.push_back(message);
    }
};
