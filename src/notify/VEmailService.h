// Where the notification service hands each message it composes. The application's service
// queues it on the company database's outgoing mail; the service never stores mail itself.
#pragma once

#include "email/VMimeMessage.h"

class VEmailService {
public:
    virtual ~VEmailService() = default;
    virtual void Send(const VMimeMessagePtr& message) = 0;
};
