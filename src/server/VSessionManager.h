// The server's sessions: created with unpredictable ids, found again for each request, kept in
// lists ordered by last use (logged in; logged out; anonymous, never logged in) and expired by
// the monitor after the configured idle times.
//
// Anonymous sessions are what any client can make without signing in, so they are bounded: at
// most a set number (the least recently used anonymous session goes to make room for a new
// one; signed-in sessions never do), a short idle time, and one per client that does not
// bring its session back (a request without a live session id replaces the session its
// client's previous such request made, unless a request has brought that one back since).
//
// Every operation takes the manager's mutex (recursive, so a caller may hold it already).
// Lock order: manager before session.
#pragma once

#include "base/StringT.h"
#include "base/VMutex.h"
#include "server/VKeyedObject.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

class VServer;
class VSession;
class VStringArray;

class VSessionManager {
public:
    explicit VSessionManager(VServer* server);
    VSessionManager(const VSessionManager&) = delete;
    VSessionManager& operator=(const VSessionManager&) = delete;
    // Destroys every session left.
    ~VSessionManager();

    // A new session with a new id (32 upper-case hexadecimal digits from the system's secure
    // random generator), made through the server's CreateSession and placed in the
    // not-logged-in list. ERROR_SYSTEM when no random bytes can be had.
    VSession* CreateSession(Vantrel::String& id);
    // The session with the id; null for an empty id, an unknown one, and a session marked to
    // expire now.
    VSession* FindSession(const Vantrel::String& id);
    // The first candidate that FindSession finds (touched unless passive), or a new session,
    // in which case created is set to 1. client names the client (its address) for the
    // one-per-client rule; empty when the request does not show who sent it (a relay).
    VSession* FindOrCreateSession(const VStringArray& candidateIds, int passive, int& created,
                                  const std::string& client = std::string());
    // Appends the session to the list of its logged-in state, last use = now.
    void PlaceSession(VSession* session);
    // Moves the session to the end of the list of its logged-in state, last use = now (how a
    // login or logout changes lists).
    void TouchSession(VSession* session);

    // A worker serving a request of the session: the use count keeps the expiry pass away.
    void AddUse(VSession* session);
    // Ends a worker's use; touches the session unless the request was passive. A session that
    // its client's next anonymous session replaced meanwhile goes with its last use.
    void ReleaseUse(VSession* session, int touch);

    // The expiry pass: destroys sessions that have not logged in and were idle longer than
    // passing seconds (or are marked to expire now), then logs out logged-in sessions idle
    // longer than lingering seconds. Each list stops at the first session that is not due or
    // is in use. Returns the number logged out.
    unsigned long ExpireSessions(unsigned int passing, unsigned int lingering, int threadIndex);
    // Logs out every logged-in session and destroys every session (at the monitor's end).
    void LogoutAllSessions(int threadIndex);

    unsigned long GetSessionCount();
    unsigned long GetLoggedInCount();
    unsigned long GetAnonymousCount();

    // The most anonymous sessions kept, and their idle time in seconds (the shorter of it and
    // the expiry pass's passing time applies).
    static constexpr unsigned long kDefaultAnonymousLimit = 10000;
    static constexpr unsigned int kDefaultAnonymousIdle = 300;
    void SetAnonymousLimits(unsigned long count, unsigned int idleSeconds);

    VMutex& GetMutex() { return m_mutex; }
    // The clock of last use and expiry, in seconds: the steady clock (Vantrel::MonotonicSeconds),
    // which a change of the time of day does not move, unless replaced.
    void SetClock(std::function<uint32_t()> clock);

private:
    struct List {
        VSession* head = nullptr;
        VSession* tail = nullptr;
        unsigned long count = 0;
    };

    uint32_t Now();
    void Unlink(VSession* session);
    // Takes the session out of the lists and the tree and destroys it.
    void DestroySession(VSession* session);
    // Makes room for one more anonymous session: the least recently used one not in use goes.
    void EvictAnonymous();
    // Ends the client's earlier anonymous session that no request has brought back.
    void ReplaceClientSession(const std::string& client);
    // The session is no longer its client's unclaimed one.
    void Unclaim(VSession* session);
    // Calls the session's Logout; the system's exceptions are ignored.
    static void SafeLogout(VSession* session, int threadIndex);
    Vantrel::String NewId();

    VServer* m_server;
    VKeyedObjectTree m_tree;
    List m_notLoggedIn; // logged out
    List m_loggedIn;
    List m_anonymous;
    std::unordered_map<std::string, VSession*> m_clientSessions;
    unsigned long m_anonymousLimit = kDefaultAnonymousLimit;
    unsigned int m_anonymousIdle = kDefaultAnonymousIdle;
    std::function<uint32_t()> m_clock;
    VMutex m_mutex;
};
