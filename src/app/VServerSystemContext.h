// The system context the server makes for each company database. Beside VSystemContext it
// starts the database (data-source switches, the report semaphore, the heartbeat row, the
// installation's random value), keeps this server's heartbeat row in ServerStatus so that
// servers sharing the database see each other, lets one server claim a shared row (outgoing
// and incoming mail), queues outgoing mail for the mailer, and makes proxies that also reach
// the application server (VServerDatabaseProxy).
#pragma once

#include "app/VSystemContext.h"
#include "base/VSemaphore.h"
#include "email/VMimeMessage.h"

#include <ctime>
#include <deque>
#include <memory>

class Row;

class VServerSystemContext : public VSystemContext {
public:
    // The server's proxy slots; preferences cached unless the server is clustered.
    VServerSystemContext(const Vantrel::String& key, IApplicationServer* server);
    ~VServerSystemContext() override;

    // Starts the database and loads it (VSystemContext::Load, whose result it returns).
    virtual int Initialize(int threadIndex, VLogger* logger);
    int Load(int threadIndex, VLogger* logger) override;
    ISQLDatabase* CreateProxy(VMutex* readerMutexes, VMutex* databaseLock, int index,
                              int count) override;
    // Refuses a database that a migration is still filling, or left unfinished: its schema
    // and rows are partial.
    void CheckBeforeSchema(VSQLDatabase& database) override;
    // The "_System." values of the base, then "_System.IsClustered" and
    // "_System.IsProfiling" (the server's SERVER/CLUSTER and SERVER/PROFILE).
    bool GetValue(int owner, const Vantrel::String& name, Vantrel::String& out,
                  const VFormatProvider& formats) override;

    // Refreshes this server's ServerStatus row (inserting a new one when it has none or it is
    // gone), then deletes the stale rows of every server.
    void RegisterServerStatus(int threadIndex);
    // Deletes the ServerStatus rows older than the cluster time-out.
    void DeleteStaleServerStatus(int threadIndex);
    VSQLDatum GetServerStatusId();
    std::time_t GetLastHeartbeat();

    // Report generation waits on it; null before Initialize. Its count is the pool size less
    // 2, at least 1.
    VSemaphore* GetConnectionSemaphore() { return m_connectionSemaphore.get(); }
    static long ConnectionCountForPool(int poolSize);

    // The outgoing mail queue, first in, first out; the mailer sends it. Whoever queues
    // then calls TriggerOutgoingMail so that the mailer's next pass sends at once.
    void QueueOutgoingMail(const VMimeMessagePtr& message);
    int QueuedMailCount();
    // Removes the first message into message; false, leaving message as it was, when the
    // queue is empty.
    bool TakeQueuedMail(VMimeMessagePtr& message);

private:
    VSQLReference m_serverStatusId;
    VMutex m_statusMutex;
    std::time_t m_lastHeartbeat = 0;
    std::unique_ptr<VSemaphore> m_connectionSemaphore;
    std::deque<VMimeMessagePtr> m_outgoingMail;
    VMutex m_outgoingMailMutex;
};

// Claims a row of a table with the columns Id and ServerStatusId (outgoing and incoming mail)
// for this server: true when the row is this server's already or the claim succeeded; false
// when a live server holds it or another server claimed it first. A row held by a server
// without a heartbeat row is released, with every other row of that server, and claimed.
bool ClaimRowForServer(Row& row, VServerSystemContext& context);
