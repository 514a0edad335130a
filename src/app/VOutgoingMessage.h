// A message waiting to be sent. The mail code derives its messages from it; the server context
// queues them as counted references until the mailer takes them.
#pragma once

#include "base/VCountedPtr.h"

class VOutgoingMessage {
public:
    virtual ~VOutgoingMessage();
};

using VOutgoingMessagePtr = VLockedCountedPtr<VOutgoingMessage>;
