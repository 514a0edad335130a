#include "server/VRequestWorker.h"

#include "server/VDatabaseEntry.h"
#include "server/VServer.h"
#include "server/VSession.h"
#include "server/VSessionManager.h"

#include <ctime>

using Vantrel::String;

namespace {
constexpr int priorityNormal = 3;
constexpr unsigned int destructorWait = 3000;

String WorkerName(int index) {
    return String(u"worker") + String(index, 10);
}
} // namespace

VRequestWorker::VRequestWorker(VServer* server, int index)
    : VNamedThread(server, WorkerName(index).GetText()), m_index(index) {}

VRequestWorker::~VRequestWorker() {
    Shutdown(destructorWait);
}

void VRequestWorker::OnSessionBound() {}

VSocketHandle& VRequestWorker::GetConnection() {
    return m_connection;
}

void VRequestWorker::Attach(const VAppSocket& connection) {
    m_connection = connection;
}

void VRequestWorker::BindSession(const VStringArray& candidateIds, int passive) {
    VSessionManager* manager = GetServer()->GetSessionManager();
    VScopedLock lock(manager->GetMutex());
    int created = 0;
    VSession* session = manager->FindOrCreateSession(candidateIds, passive, created);
    m_newSession = created;
    Bind(session);
}

void VRequestWorker::Bind(VSession* session) {
    VSessionManager* manager = GetServer()->GetSessionManager();
    manager->AddUse(session);
    m_session = session;
    if (!session->GetDatabase()) {
        Vantrel::String key;
        GetDatabaseKey(key);
        // A session that gets no database tries again with its next request.
        if (VDatabaseEntry* database = GetServer()->GetDatabase(m_index, key))
            session->BindDatabase(database, m_index);
    }
    OnSessionBound();
}

void VRequestWorker::ReleaseSession() {
    if (!m_session)
        return;
    VSessionManager* manager = GetServer()->GetSessionManager();
    manager->ReleaseUse(m_session, m_touch);
    m_session = nullptr;
}

void VRequestWorker::RenewSession() {
    ReleaseSession();
    VSessionManager* manager = GetServer()->GetSessionManager();
    VScopedLock lock(manager->GetMutex());
    Vantrel::String id;
    VSession* session = manager->CreateSession(id);
    m_newSession = 1;
    Bind(session);
}

void VRequestWorker::Run() {
    VRequestQueue* queue = GetServer()->GetRequestQueue();
    if (!queue)
        return;
    while (!GetStopFlag()) {
        VRequestQueue::Item item;
        if (!queue->Get(item, kQueueWait))
            continue;
        try {
            if (!Serve(item))
                continue; // no request was read: nothing to release
        } catch (const VSocketException&) {
            Detach();
        } catch (const VException& e) {
            Detach();
            Log("* Exception %u [%s][%s]", e.GetCode(), e.GetCodeName(), e.GetMessage());
        } catch (const Vantrel::Exception& e) {
            Detach();
            Log("* Exception %u [%s][%s]", e.GetCode(), e.GetCodeName(), e.GetCodeName());
        }
        // The item's own reference goes before the session: the connection closes here
        // unless it went back into the queue.
        item = VRequestQueue::Item();
        SetPriority(priorityNormal);
        m_newSession = 0;
        ReleaseSession();
    }
}

bool VRequestWorker::Serve(const VRequestQueue::Item& item) {
    VRequestQueue* queue = GetServer()->GetRequestQueue();
    VAppSocket connection(item.connection);
    if (!connection.WaitReadable(0, kDataWait)) {
        // Nothing to read yet: a keep-alive connection between requests, or a client that
        // has not sent its request. It waits in the queue again until it has been idle too
        // long.
        if (std::time(nullptr) - item.time <= kIdleLimit && !queue->Put(item))
            Log("queue full");
        return false;
    }

    m_keepAlive = 0;
    VStringArray candidateIds;
    int passive = 0;
    if (!ReadRequest(connection, candidateIds, passive))
        return false;
    m_touch = passive ? 0 : 1;
    BindSession(candidateIds, passive);

    Attach(connection);
    ProcessRequest();

    try {
        VSocketHandle& answered = GetConnection();
        answered.Flush();
        if (m_keepAlive && !queue->Put(VRequestQueue::Item(answered, std::time(nullptr))))
            Log("queue full");
    } catch (const Vantrel::Exception&) {
        // The answer is out or lost; either way this connection is done with here.
    }
    Detach();
    return true;
}

void VRequestWorker::Detach() {
    try {
        Attach(VAppSocket());
    } catch (const Vantrel::Exception&) {
    }
}
