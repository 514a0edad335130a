// What the company-database contexts and their proxies ask of the application server: its
// settings, folders, log and notification service. The application server implements it;
// tests give a small stand-in.
#pragma once

#include "base/StringT.h"

class ISQLDatabase;
class VLogger;
class VSQLDatum;
class VStringPairSet;

class IApplicationServer {
public:
    virtual ~IApplicationServer();

    // The proxies each database keeps: workers + application threads + 1.
    virtual int GetThreadSlotCount() = 0;
    // SERVER/CLUSTER is nonzero: other servers share the databases.
    virtual int IsClustered() = 0;
    // SERVER/CLUSTERTIMEOUT: seconds after which a server's heartbeat row counts as stale.
    virtual unsigned int GetClusterTimeout() = 0;
    // DATABASE/DEBUG and SERVER/PROFILE are nonzero.
    virtual int IsDatabaseDebug() = 0;
    virtual int IsProfiling() = 0;

    // The folder of the program, ending with a separator.
    virtual Vantrel::String GetProgramDirectory() = 0;
    // The template folders and the static page folder, each ending with a separator (the
    // custom one may be empty).
    virtual Vantrel::String GetFileTemplatesFolder() = 0;
    virtual Vantrel::String GetCustomTemplatesFolder() = 0;
    virtual Vantrel::String GetHtmlFolder() = 0;
    // A new style file path in the static page folder ("styles/style%03d.css").
    virtual Vantrel::String NextStyleFileName() = 0;
    // The server log under the thread name "main"; null when there is none.
    virtual VLogger* GetMainLogger() = 0;

    // Composes a notification of the type for the user through the proxy, queues its
    // messages on the proxy's context and triggers the outgoing mail.
    virtual void QueueNotification(ISQLDatabase& proxy, int notificationType,
                                   const VSQLDatum& userId, const VStringPairSet& textVariables,
                                   const VStringPairSet& htmlVariables) = 0;

    // What the "_System." template values report of the server: its sessions (all, or the
    // logged-in ones) and the requests waiting in its queue. None without a server.
    virtual unsigned long CountSessions(bool loggedInOnly);
    virtual unsigned int CountQueuedRequests();
};
