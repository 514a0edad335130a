// The sending side of a mail client: SMTP, or a MAPI profile where the platform has one.
#pragma once

#include "base/VCountedPtr.h"

class VMimeMessage;

class VMailSender {
public:
    virtual ~VMailSender() = default;

    // Sends one message; a failure raises the client's own exception.
    virtual void Send(const VLockedCountedPtr<VMimeMessage>& message) = 0;
};
