/*
 * Ties a company database's context to the running server: it makes the proxies, limits the
 * connections, queues outgoing mail and keeps this server's row in ServerStatus. That row is the
 * sign of life by which servers share work. RegisterServerStatus renews it and removes rows that
 * have grown too old, and ClaimRowForServer treats a holder without a row as gone. The status Id
 * and heartbeat share one mutex, the mail queue has another.
 */
#include "app/VServerSystemContext.h"

#include "app/IApplicationServer.h"
#include "app/VServerDatabaseProxy.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLException.h"
#include "data/VSQLRowSet.h"
#include "data/database/UnfinishedMark.h"
#include "data/database/VSQLDatabase.h"
#include "data/database/VSQLDatabaseProxy.h"
#include "platform/Random.h"

using Vantrel::String;

namespace {

VSQLDatum Now(std::time_t moment) {
    VSQLDatum now = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
    now.SetFromTimeT(moment);
    return now;
}

} // namespace

VServerSystemContext::VServerSystemContext(const String& key, IApplicationServer* server)
    : VSystemContext(key, server, server->GetThreadSlotCount(), server->IsClustered() == 0),
      m_serverStatusId(SQL_NULLABLE) {}

// A destructor must not let an exception out, or the process ends, so a failing close is
// swallowed.
VServerSystemContext::~VServerSystemContext() {
    try {
        VDatabaseEntry::Close();
    } catch (const Vantrel::Exception&) {
    }
}

ISQLDatabase* VServerSystemContext::CreateProxy(VMutex* readerMutexes, VMutex* databaseLock,
                                                int index, int count) {
    return new VServerDatabaseProxy(GetServer(), this, readerMutexes, databaseLock, index, count);
}

// Leaves two connections of a larger pool outside the semaphore and never returns less than one: 3
// gives 1, 4 gives 2, 10 gives 8.
long VServerSystemContext::ConnectionCountForPool(int poolSize) {
    return poolSize <= 3 ? 1 : poolSize - 2;
}

// Looks for the unfinished mark through a temporary proxy with mutexes of its own. They are
// declared before the probe, so they are destroyed after it.
void VServerSystemContext::CheckBeforeSchema(VSQLDatabase& database) {
    VMutex reader;
    VMutex lock;
    VSQLDatabaseProxy probe(&database, &reader, &lock, 0, 1);
    if (IsMarkedUnfinished(probe))
        throw VSQLHardException(SQL_ERROR_NOT_CONNECTED,
                                u"The company database is the destination of an unfinished "
                                u"migration and is not opened. Run the migration into it again.");
}

int VServerSystemContext::Load(int threadIndex, VLogger* logger) {
    return Initialize(threadIndex, logger);
}

int VServerSystemContext::Initialize(int threadIndex, VLogger* logger) {
    VDataSource* source = GetSQLDatabase()->GetDataSource();
    if (source != nullptr) {
        if (GetServer()->IsDatabaseDebug())
            source->SetTrace(1);
        if (GetServer()->IsProfiling())
            source->EnableWaitIndicator(1);
    }
    // Without a data source the pool counts as one connection, which gives a semaphore of one.
    const long count = ConnectionCountForPool(source != nullptr ? source->GetPoolSize() : 1);
    m_connectionSemaphore = std::make_unique<VSemaphore>(count, count);

    RegisterServerStatus(threadIndex);

    ISQLDatabase& proxy = RequireProxy(threadIndex);
    // Written only while the preference is empty, so later starts keep the first value. The mask
    // keeps 15 bits, a range of 0 to 32767: 0x8005 is stored as "5".
    if (GetSystemPreference(proxy, u"RandomInstallValue").IsEmpty()) {
        uint16_t random = 0;
        if (!Vantrel::Platform::GetRandomBytes(&random, sizeof random))
            random = static_cast<uint16_t>(std::time(nullptr));
        SetSystemPreference(proxy, u"RandomInstallValue", String(random & 0x7FFF, 10).GetText());
    }
    // The base class loads last, when the semaphore and the server's status row already exist.
    return VSystemContext::Load(threadIndex, logger);
}

void VServerSystemContext::RegisterServerStatus(int threadIndex) {
    ISQLDatabase& proxy = RequireProxy(threadIndex);
    {
        // Held over the database work too, so two threads cannot both find no Id and insert two
        // rows. GetServerStatusId waits meanwhile.
        VScopedLock lock(m_statusMutex);
        const std::time_t now = std::time(nullptr);
        bool written = false;
        if (!m_serverStatusId.IsNull()) {
            VSQLRowSet rows(&proxy, u"ServerStatus");
            Row& row = *rows.AddRow();
            row.GetField(u"Id") = m_serverStatusId;
            row.GetField(u"LastUpdated") = Now(now);
            try {
                rows.Update();
                written = true;
            } catch (const VException&) {
                // The row is gone (a server thought this one dead): a new one follows.
            }
        }
        // Outside cluster mode this server is the database's only one: a row it finds at its
        // first registration was left by its own earlier run, whose claims (mail being sent,
        // replies being handled, locks) are free at once, not after the cluster time-out.
        if (!written && m_serverStatusId.IsNull() && GetServer()->IsClustered() == 0)
            proxy.DeleteWhere(u"ServerStatus", WhereIsNotNull(u"Id"));
        // Reached on the first registration and after a failed update. In the second case the
        // server gets a new Id, and rows claimed under the old one no longer count as its own.
        if (!written) {
            VSQLRowSet rows(&proxy, u"ServerStatus");
            rows.AddRow()->GetField(u"LastUpdated") = Now(now);
            rows.Insert(1);
            m_serverStatusId = rows.GetRow(0).GetField(u"Id");
        }
        m_lastHeartbeat = now;
    }
    // Runs after this server's own row got the current time, so that the sweep does not take it
    // for a stale one.
    DeleteStaleServerStatus(threadIndex);
}

void VServerSystemContext::DeleteStaleServerStatus(int threadIndex) {
    // With a time-out of 300 at moment 10000, rows last updated before 9700 go; one at exactly
    // 9700 stays.
    const std::time_t limit =
        std::time(nullptr) - static_cast<std::time_t>(GetServer()->GetClusterTimeout());
    RequireProxy(threadIndex).DeleteWhere(u"ServerStatus", WhereLess(u"LastUpdated", Now(limit)));
}

VSQLDatum VServerSystemContext::GetServerStatusId() {
    VScopedLock lock(m_statusMutex);
    return m_serverStatusId;
}

std::time_t VServerSystemContext::GetLastHeartbeat() {
    VScopedLock lock(m_statusMutex);
    return m_lastHeartbeat;
}

void VServerSystemContext::QueueOutgoingMail(const VMimeMessagePtr& message) {
    VScopedLock lock(m_outgoingMailMutex);
    m_outgoingMail.push_back(message);
}

bool VServerSystemContext::TakeQueuedMail(VMimeMessagePtr& message) {
    VScopedLock lock(m_outgoingMailMutex);
    if (m_outgoingMail.empty())
        return false;
    // Oldest first; on an empty queue the caller's message is left unchanged.
    message = m_outgoingMail.front();
    m_outgoingMail.pop_front();
    return true;
}

int VServerSystemContext::QueuedMailCount() {
    VScopedLock lock(m_outgoingMailMutex);
    return static_cast<int>(m_outgoingMail.size());
}

// Claims a row for this server and returns whether it holds it. The row must have the fields Id
// and ServerStatusId.
bool ClaimRowForServer(Row& row, VServerSystemContext& context) {
    const VSQLDatum own = context.GetServerStatusId();
    VSQLDatum& holder = row.GetField(u"ServerStatusId");
    // A row already held succeeds again without a write, so a claim tells servers apart, not
    // threads of one server.
    if (!holder.IsNull() && !own.IsNull() && holder.Value() == own.Value())
        return true;
    ISQLDatabase* database = row.GetRowSet().GetDatabase();
    const VSQLTable* definition = row.GetRowSet().GetTable();
    VSQLFieldList holderOnly;
    holderOnly.AddField(u"ServerStatusId");
    if (!holder.IsNull()) {
        VSQLRowSet servers(database, u"ServerStatus");
        const VSQLQuery alive = WhereEqual(u"Id", holder);
        if (servers.Count(&alive) > 0)
            return false; // a live server holds it
        // The holder is gone: its rows are free again.
        VSQLRowSet released(database, definition, holderOnly);
        released.AddRow()->GetField(u"ServerStatusId").Null();
        // Frees every row of this table that the vanished holder had, not just the one asked for.
        database->UpdateWhere(released.GetRow(0), WhereEqual(u"ServerStatusId", holder));
        holder.Null();
    }
    if (own.IsNull())
        return false;
    VSQLRowSet claim(database, definition, holderOnly);
    claim.AddRow()->GetField(u"ServerStatusId") = own;
    // The null test inside the update settles a race: if two servers try at once, the first
    // changes one row and the second changes none and gets false.
    const int changed =
        database->UpdateWhere(claim.GetRow(0), WhereAnd(WhereEqual(u"Id", row.GetField(u"Id")),
                                                        WhereIsNull(u"ServerStatusId")));
    if (changed == 0)
        return false;
    // Brings the caller's copy in line with the database, without reading the row again.
    holder = own;
    return true;
}
