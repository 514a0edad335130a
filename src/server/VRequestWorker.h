// The worker thread base: takes connections from the request queue and serves one request
// each time. A keep-alive connection without data goes back into the queue until it has been
// idle too long; a connection that asks for keep-alive after its request goes back as well.
//
// Reading, processing and answering the request, and the session steps, are the business of
// the classes that derive from this one; the loop only calls them in order.
#pragma once

#include "base/VStringArray.h"
#include "server/http/VAppSocket.h"
#include "server/VNamedThread.h"
#include "server/VRequestQueue.h"

class VSession;

class VRequestWorker : public VNamedThread {
public:
    // How long a worker waits for a queued connection before it looks at its stop flag.
    static constexpr unsigned int kQueueWait = 600;
    // How long a queued connection is looked at for a request before it goes back.
    static constexpr int kDataWait = 50;
    // How long after it was last queued a connection without a request is kept.
    static constexpr int kIdleLimit = 15;

    // index: 0 to WORKERS-1; the thread is named "worker" followed by it.
    VRequestWorker(VServer* server, int index);
    ~VRequestWorker() override;

    // Until the stop flag is set.
    void Run() override;

    // After the request's session is found and bound.
    virtual void OnSessionBound();
    // Reads one request from the connection: the candidate session ids and whether the
    // request is passive (does not refresh its session). False drops the connection.
    virtual bool ReadRequest(VAppSocket& connection, VStringArray& candidateIds, int& passive) = 0;
    // Answers the request read last, on the attached connection.
    virtual void ProcessRequest() = 0;
    // The key of the company database the request asks for.
    virtual void GetDatabaseKey(Vantrel::String& key) = 0;
    // The connection the request is answered on; flushed after processing and queued again
    // when the keep-alive flag is set.
    virtual VSocketHandle& GetConnection();
    // The request's connection before processing, and a new unconnected one afterwards, which
    // lets the request's connection go.
    virtual void Attach(const VAppSocket& connection);
    virtual void HandlePageRequest() = 0;
    virtual void HandleApiRequest() = 0;

    int GetWorkerIndex() const { return m_index; }
    VSession* GetSession() const { return m_session; }
    int IsNewSession() const { return m_newSession; }
    int GetKeepAlive() const { return m_keepAlive; }
    void SetKeepAlive(int keepAlive) { m_keepAlive = keepAlive; }
    // After a successful login: releases the current session and binds a new one with a new
    // id, so that the id a client had before signing in is not the one it works with after.
    void RenewSession();

protected:
    // The session steps of the loop, under the session manager's mutex: find or create the
    // session of the candidate ids (setting the new-session flag when one was made), count
    // the worker in it, bind the database of GetDatabaseKey when it has none, then
    // OnSessionBound.
    virtual void BindSession(const VStringArray& candidateIds, int passive);
    // Counts the worker out of its session, refreshing the session when the touch flag is
    // set; the worker then holds no session.
    virtual void ReleaseSession();

    VSession* m_session = nullptr;
    int m_newSession = 0;
    int m_keepAlive = 0;
    int m_touch = 0;

private:
    // Steps 2 to 7 for one queued connection; false when no request was read from it.
    bool Serve(const VRequestQueue::Item& item);
    // Lets go of the request's connection; failures are of no interest any more.
    void Detach();
    // Counts the worker in the session, binds its database when it has none, then
    // OnSessionBound (under the session manager's mutex).
    void Bind(VSession* session);

    int m_index;
    VAppSocket m_connection;
};
