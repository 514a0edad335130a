// The application's notification service for one company database: it composes the
// notification of a template for a user through a VNotificationService with the server's
// template folders, queues each message on the database's outgoing mail (the e-mail service of
// the composition), and makes the outgoing mail due at once.
//
// One notice never stops another: a notice without a recipient, or one whose composition
// fails, is logged (never its variables, which may hold a password or a reset link) and
// dropped.
#pragma once

#include "data/VSQLDatum.h"
#include "notify/VEmailService.h"

class IApplicationServer;
class ISQLDatabase;
class VStringPairSet;

class VEmailNotificationService : public VEmailService {
public:
    // The server and the database (a proxy of the calling thread) outlive the service.
    VEmailNotificationService(IApplicationServer& server, ISQLDatabase& database);

    // Appends the message to the database's outgoing mail; dropped, and logged, when the
    // database has no server context to queue on.
    void Send(const VMimeMessagePtr& message) override;

    // The e-mails of the notification type (the template's Id) for the user and the
    // substitutes who take it, with the two variable sets. 1 when composed, 0 when the notice
    // was dropped.
    int SendNotification(int type, const VSQLDatum& userId, const VStringPairSet& textVariables,
                         const VStringPairSet& htmlVariables);

private:
    IApplicationServer& m_server;
    ISQLDatabase& m_database;
};
