// The application's hourly notification work of a company database: the notification
// service's run for the hour, with the server's template folders, whose messages go to the
// database's outgoing mail.
#pragma once

#include "app/VMidnightWork.h"

class IApplicationServer;

class VNotificationBatch : public IReminderBatch {
public:
    // The server outlives the batch.
    explicit VNotificationBatch(IApplicationServer& server) : m_server(server) {}

    void Run(ISQLDatabase& database, IMailSink& sink, int hour) override;

private:
    IApplicationServer& m_server;
};
