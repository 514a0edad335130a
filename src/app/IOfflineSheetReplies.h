// The two reply operations for offline sheets that come back by e-mail. They save sheets
// through the page layer's save routines, which sit above the e-mail worker, so the page layer
// installs them at start; until it has, the worker keeps such replies and tries them again.
#pragma once

#include "base/StringT.h"

class ISQLDatabase;
class VFormData;
class VMimeMessage;

class IOfflineSheetReplies {
public:
    virtual ~IOfflineSheetReplies() = default;

    // The log of the thread that handles the reply, one line a call.
    using LogLine = void (*)(void* owner, const Vantrel::String& line);
    struct Log {
        void* owner = nullptr;
        LogLine write = nullptr;
        void operator()(const Vantrel::String& line) const {
            if (write != nullptr)
                write(owner, line);
        }
    };

    // A returned offline timesheet ("OTS") and expense sheet ("OEX"): the received message
    // and its form. Answers by mail; a throw leaves the message for a later pass.
    virtual void HandleTimesheet(ISQLDatabase& database, const VMimeMessage& message,
                                 const VFormData& query, const Log& log) = 0;
    virtual void HandleExpense(ISQLDatabase& database, const VMimeMessage& message,
                               const VFormData& query, const Log& log) = 0;
};

// Installs the replies (not owned; null: none) and returns the ones they replace.
IOfflineSheetReplies* SetOfflineSheetReplies(IOfflineSheetReplies* replies);
IOfflineSheetReplies* GetOfflineSheetReplies();
