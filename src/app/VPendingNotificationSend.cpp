/*
 * Passes each entry on through the database's application interface; both variable sets are
 * dereferenced, so every entry must carry them.
 */
#include "app/VPendingNotificationSend.h"

#include "app/VServerDatabaseProxy.h"

void SendPendingNotifications(ISQLDatabase& database, const VPendingNotificationList& pending) {
    IDatabaseApplication* application = database.GetApplication();
    if (!application)
        return;
    for (const VPendingNotification& n : pending)
        application->QueueNotification(n.templateId, n.recipientId, *n.text, *n.html);
}
