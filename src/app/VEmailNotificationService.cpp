#include "app/VEmailNotificationService.h"

#include "app/IApplicationServer.h"
#include "app/VServerDatabaseProxy.h"
#include "base/VLogger.h"
#include "data/ISQLDatabase.h"
#include "notify/VNotificationService.h"

VEmailNotificationService::VEmailNotificationService(IApplicationServer& server,
                                                     ISQLDatabase& database)
    : m_server(server), m_database(database) {}

void VEmailNotificationService::Send(const VMimeMessagePtr& message) {
    IDatabaseApplication* application = m_database.GetApplication();
    if (VServerSystemContext* context = application ? application->GetSystemContext() : nullptr) {
        context->QueueOutgoingMail(message);
        return;
    }
    if (VLogger* log = m_server.GetMainLogger())
        log->PrintfW(u"E-mail '%s' dropped: its database has no outgoing mail",
                     message->GetSubject());
}

int VEmailNotificationService::SendNotification(int type, const VSQLDatum& userId,
                                                const VStringPairSet& textVariables,
                                                const VStringPairSet& htmlVariables) {
    VLogger* log = m_server.GetMainLogger();
    if (userId.IsNull()) {
        if (log)
            log->PrintfW(u"Notification %i not sent: it names no recipient", type);
        return 0;
    }
    int result = 0;
    try {
        VNotificationService service(m_server.GetFileTemplatesFolder(),
                                     m_server.GetCustomTemplatesFolder(), log);
        result =
            service.SendWithService(this, m_database, type, userId, &textVariables, &htmlVariables);
    } catch (const Vantrel::Exception& error) {
        if (log) {
            const auto* described = dynamic_cast<const VException*>(&error);
            log->PrintfW(u"* Exception %u [%s]", error.GetCode(),
                         described ? described->GetMessage()
                                   : Vantrel::String(error.GetCodeName()));
            log->PrintfW(u"Notification %i to user %u not sent", type, userId.Value());
        }
    }
    IDatabaseApplication* application = m_database.GetApplication();
    if (VServerSystemContext* context = application ? application->GetSystemContext() : nullptr)
        context->TriggerOutgoingMail();
    return result;
}
