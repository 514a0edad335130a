// The e-mail reply codes: a stored reply whose subject begins "ZVN-" and a code, before its
// first colon, goes to the e-mail worker's operation for that code (codes compare without
// regard to case). The table ends with an entry whose code is null.
#pragma once

#include "base/StringT.h"

class ISQLDatabase;
class VEmailWorkerThread;

struct EmailReplyHandler {
    using Operation = void (VEmailWorkerThread::*)(ISQLDatabase& database);

    const char16_t* code;
    // Reads the worker's current message and its query; reports failure only by throwing.
    Operation handler;
};

// The codes this server takes: "OTS" (offline timesheet) and "OEX" (offline expense sheet).
const EmailReplyHandler* GetEmailReplyTable();
// The entry of the table whose whole code equals code, or null.
const EmailReplyHandler* FindEmailReplyHandler(const EmailReplyHandler* table,
                                               const Vantrel::String& code);
// Whether the subject names a reply: with white space trimmed, the text before its first
// colon (an apostrophe at its very start left out, then trimmed) begins with "ZVN-" in any
// case. code is then the rest of that text (it may be empty); otherwise it is left alone.
bool GetEmailReplyCode(const Vantrel::String& subject, Vantrel::String& code);
