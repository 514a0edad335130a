// The e-mail reply codes: a reply whose subject carries "ZVN-" and a three-letter code goes
// to the code's handler (codes compare without regard to case). The table ends with a row
// whose code is null.
#pragma once

#include "base/StringT.h"

// What a handler is given for one incoming reply.
class VEmailReplyCall {
public:
    virtual ~VEmailReplyCall();
    virtual const Vantrel::String& GetReplyCode() const = 0;
};

using EmailReplyHandler = void (*)(VEmailReplyCall& call);

struct EmailReply {
    const char16_t* code;
    int reserved;
    EmailReplyHandler handler;
    int adjustment;
};

const EmailReply* GetEmailReplyTable();
// The handler of the code, or null.
EmailReplyHandler FindEmailReplyHandler(const Vantrel::String& code);
// The code of a subject: the three letters after its first "ZVN-"; empty when there is none.
Vantrel::String GetEmailReplyCode(const Vantrel::String& subject);
