// The receiving side of a mail client: a mailbox whose messages are counted, measured, read and
// deleted by number. Numbers count from 0; a deletion takes effect when the session ends.
#pragma once

#include "base/StringT.h"
#include "base/VCountedPtr.h"

class VMimeMessage;

class VMailbox {
public:
    virtual ~VMailbox() = default;

    virtual void Connect(const Vantrel::StringT<>& user, const Vantrel::StringT<>& password) = 0;
    virtual void Quit() = 0;
    // The number of messages; totalSize (when given) receives their size in bytes, or 0 where
    // the server does not say.
    virtual int Count(int* totalSize) = 0;
    virtual VLockedCountedPtr<VMimeMessage> operator[](int index) = 0;
    virtual int MessageLength(int index) = 0;
    virtual void DeleteMessage(int index) = 0;
    virtual VLockedCountedPtr<VMimeMessage> GetMessage(int index) = 0;
    // The message's header alone, its body left on the server; a null handle from a client
    // that cannot read a header by itself.
    virtual VLockedCountedPtr<VMimeMessage> GetMessageHeader(int /*index*/) {
        return VLockedCountedPtr<VMimeMessage>();
    }
    // 0 automatic, 1 plain user and password, 2 challenge (APOP); clients without a choice
    // ignore it.
    virtual void SetAuthMode(int mode) = 0;
};
