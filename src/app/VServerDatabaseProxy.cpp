/*
 * Forwards the server services of a proxy to the application server, which does the work. The
 * proxy adds itself to a notification call, so the server knows which database proxy to work over.
 */
#include "app/VServerDatabaseProxy.h"

#include "app/IApplicationServer.h"
#include "app/VServerSystemContext.h"

IDatabaseApplication::~IDatabaseApplication() = default;

// The context goes to the base class and is also kept here under its derived type, which
// GetSystemContext returns without a cast.
VServerDatabaseProxy::VServerDatabaseProxy(IApplicationServer* server,
                                           VServerSystemContext* context, VMutex* readerMutexes,
                                           VMutex* databaseLock, int index, int proxyCount)
    : VContextDatabaseProxy(context, readerMutexes, databaseLock, index, proxyCount),
      m_server(server), m_serverContext(context) {}

VServerDatabaseProxy::~VServerDatabaseProxy() = default;

void VServerDatabaseProxy::QueueNotification(int notificationType, const VSQLDatum& userId,
                                             const VStringPairSet& textVariables,
                                             const VStringPairSet& htmlVariables) {
    m_server->QueueNotification(*this, notificationType, userId, textVariables, htmlVariables);
}

Vantrel::String VServerDatabaseProxy::GetHtmlFolder() {
    return m_server->GetHtmlFolder();
}
