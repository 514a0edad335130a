// The database proxy a server context makes for each thread slot: the context-bound proxy
// (database operations and the context interface, unchanged) and the server services, through
// which code that holds only a proxy reaches the application server (ISQLDatabase::
// GetApplication).
#pragma once

#include "app/VServerSystemContext.h"
#include "base/StringT.h"
#include "data/database/VContextDatabaseProxy.h"

class IApplicationServer;
class VSQLDatum;
class VStringPairSet;

// The server services of a proxy.
class IDatabaseApplication {
public:
    virtual ~IDatabaseApplication();
    // Composes a notification of the type for the user over this proxy and queues its
    // messages on the context (the application server's notification service).
    virtual void QueueNotification(int notificationType, const VSQLDatum& userId,
                                   const VStringPairSet& textVariables,
                                   const VStringPairSet& htmlVariables) = 0;
    virtual VServerSystemContext* GetSystemContext() = 0;
    // The server's static page folder.
    virtual Vantrel::String GetHtmlFolder() = 0;
};

class VServerDatabaseProxy : public VContextDatabaseProxy, public IDatabaseApplication {
public:
    // The proxy of the thread slot on the context's database; server and context are not
    // owned and outlive the proxy.
    VServerDatabaseProxy(IApplicationServer* server, VServerSystemContext* context,
                         VMutex* readerMutexes, VMutex* databaseLock, int index, int proxyCount);
    ~VServerDatabaseProxy() override;

    IDatabaseApplication* GetApplication() override { return this; }

    void QueueNotification(int notificationType, const VSQLDatum& userId,
                           const VStringPairSet& textVariables,
                           const VStringPairSet& htmlVariables) override;
    VServerSystemContext* GetSystemContext() override { return m_serverContext; }
    Vantrel::String GetHtmlFolder() override;

private:
    IApplicationServer* m_server;
    VServerSystemContext* m_serverContext;
};
