#include "server/VSessionManager.h"

#include "base/Exception.h"
#include "base/MonotonicClock.h"
#include "base/VException.h"
#include "base/VStringArray.h"
#include "platform/Random.h"
#include "server/VServer.h"
#include "server/VSession.h"

#include <algorithm>

using Vantrel::String;

namespace {
constexpr unsigned int kIdBytes = 16;
}

VSessionManager::VSessionManager(VServer* server) : m_server(server) {}

VSessionManager::~VSessionManager() {
    VScopedLock lock(m_mutex);
    m_notLoggedIn = List();
    m_loggedIn = List();
    m_anonymous = List();
    m_clientSessions.clear();
    m_tree.DeleteAll();
}

void VSessionManager::SetClock(std::function<uint32_t()> clock) {
    VScopedLock lock(m_mutex);
    m_clock = std::move(clock);
}

uint32_t VSessionManager::Now() {
    return m_clock ? m_clock() : static_cast<uint32_t>(Vantrel::MonotonicSeconds());
}

// 128 bits from the secure generator: an id can be neither guessed nor derived from the time
// or another session's id.
String VSessionManager::NewId() {
    static const char16_t digits[] = u"0123456789ABCDEF";
    unsigned char bytes[kIdBytes];
    if (!Vantrel::Platform::GetRandomBytes(bytes, sizeof bytes))
        throw Vantrel::Exception(Vantrel::ERROR_SYSTEM);
    char16_t text[kIdBytes * 2 + 1];
    for (unsigned int i = 0; i < kIdBytes; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
    text[kIdBytes * 2] = 0;
    return String(text);
}

void VSessionManager::SetAnonymousLimits(unsigned long count, unsigned int idleSeconds) {
    VScopedLock lock(m_mutex);
    m_anonymousLimit = count;
    m_anonymousIdle = idleSeconds;
}

VSession* VSessionManager::CreateSession(String& id) {
    VScopedLock lock(m_mutex);
    while (m_anonymous.count >= m_anonymousLimit && m_anonymous.count > 0) {
        unsigned long before = m_anonymous.count;
        EvictAnonymous();
        if (m_anonymous.count == before)
            break; // every one is in use: they go once released
    }
    do
        id = NewId();
    while (m_tree.FindKey(id));
    VSession* session = m_server->CreateSession(id, this);
    if (!m_tree.Insert(session)) {
        delete session;
        throw Vantrel::Exception(Vantrel::ERROR_ASSERT);
    }
    PlaceSession(session);
    return session;
}

VSession* VSessionManager::FindSession(const String& id) {
    if (id.GetLength() == 0)
        return nullptr;
    VScopedLock lock(m_mutex);
    auto* session = static_cast<VSession*>(m_tree.FindKey(id));
    if (!session || session->IsExpireNow())
        return nullptr;
    return session;
}

VSession* VSessionManager::FindOrCreateSession(const VStringArray& candidateIds, int passive,
                                               int& created, const std::string& client) {
    VScopedLock lock(m_mutex);
    created = 0;
    for (unsigned int i = 0; i < candidateIds.GetCount(); ++i) {
        if (VSession* session = FindSession(*candidateIds.Get(i))) {
            // Brought back: the client keeps it, and no other request replaces it.
            Unclaim(session);
            if (!passive)
                TouchSession(session);
            return session;
        }
    }
    if (!client.empty())
        ReplaceClientSession(client);
    String id;
    VSession* session = CreateSession(id);
    created = 1;
    if (!client.empty()) {
        session->m_client = client;
        m_clientSessions[client] = session;
    }
    return session;
}

void VSessionManager::Unclaim(VSession* session) {
    if (session->m_client.empty())
        return;
    auto found = m_clientSessions.find(session->m_client);
    if (found != m_clientSessions.end() && found->second == session)
        m_clientSessions.erase(found);
    session->m_client.clear();
}

void VSessionManager::ReplaceClientSession(const std::string& client) {
    auto found = m_clientSessions.find(client);
    if (found == m_clientSessions.end())
        return;
    VSession* earlier = found->second;
    Unclaim(earlier);
    // Only a session that is still anonymous goes; one signed in since stays.
    if (earlier->m_list != 3)
        return;
    if (earlier->m_useCount == 0) {
        DestroySession(earlier);
    } else {
        // Goes once its request is done: a client that asks again at once must not pile up
        // sessions until the next pass.
        earlier->m_replaced = true;
        earlier->SetExpireNow();
    }
}

void VSessionManager::EvictAnonymous() {
    for (VSession* session = m_anonymous.head; session; session = session->m_next) {
        if (session->m_useCount == 0) {
            DestroySession(session);
            return;
        }
    }
}

void VSessionManager::PlaceSession(VSession* session) {
    VScopedLock lock(m_mutex);
    int loggedIn = session->IsLoggedIn();
    bool anonymous = !loggedIn && !session->HasSignedIn();
    List& list = loggedIn ? m_loggedIn : anonymous ? m_anonymous : m_notLoggedIn;
    session->m_previous = list.tail;
    session->m_next = nullptr;
    if (list.tail)
        list.tail->m_next = session;
    else
        list.head = session;
    list.tail = session;
    ++list.count;
    session->m_list = loggedIn ? 2 : anonymous ? 3 : 1;
    session->m_lastUse = Now();
}

void VSessionManager::Unlink(VSession* session) {
    if (session->m_list == 0)
        return;
    List& list = session->m_list == 2   ? m_loggedIn
                 : session->m_list == 3 ? m_anonymous
                                        : m_notLoggedIn;
    if (session->m_previous)
        session->m_previous->m_next = session->m_next;
    else
        list.head = session->m_next;
    if (session->m_next)
        session->m_next->m_previous = session->m_previous;
    else
        list.tail = session->m_previous;
    --list.count;
    session->m_previous = session->m_next = nullptr;
    session->m_list = 0;
}

void VSessionManager::TouchSession(VSession* session) {
    VScopedLock lock(m_mutex);
    Unlink(session);
    PlaceSession(session);
}

void VSessionManager::AddUse(VSession* session) {
    VScopedLock lock(m_mutex);
    ++session->m_useCount;
}

void VSessionManager::ReleaseUse(VSession* session, int touch) {
    VScopedLock lock(m_mutex);
    if (session->m_useCount > 0)
        --session->m_useCount;
    if (session->m_useCount == 0 && session->m_replaced && session->m_list == 3) {
        DestroySession(session);
        return;
    }
    if (touch)
        TouchSession(session);
}

void VSessionManager::DestroySession(VSession* session) {
    Unclaim(session);
    Unlink(session);
    m_tree.Remove(&session->GetKey());
    delete session;
}

void VSessionManager::SafeLogout(VSession* session, int threadIndex) {
    try {
        session->Logout(threadIndex);
    } catch (const VException&) {
    } catch (const Vantrel::Exception&) {
    }
}

unsigned long VSessionManager::ExpireSessions(unsigned int passing, unsigned int lingering,
                                              int threadIndex) {
    // Sessions that are not logged in: destroyed once due. The mutex is given up between two
    // sessions so that workers are not held up by a long pass.
    auto expire = [this](List& list, unsigned int idle) {
        for (;;) {
            VScopedLock lock(m_mutex);
            VSession* session = list.head;
            if (!session || session->m_useCount != 0)
                break;
            bool due = session->IsExpireNow() || Now() - session->m_lastUse > idle;
            if (!due)
                break;
            DestroySession(session);
        }
    };
    expire(m_notLoggedIn, passing);
    unsigned int anonymousIdle;
    {
        VScopedLock lock(m_mutex);
        anonymousIdle = std::min(passing, m_anonymousIdle);
    }
    expire(m_anonymous, anonymousIdle);

    // Logged-in sessions: logged out once idle longer than lingering, and moved to the other
    // list with a fresh last use.
    unsigned long count = 0;
    VScopedLock lock(m_mutex);
    for (VSession* session = m_loggedIn.head; session; session = m_loggedIn.head) {
        if (session->m_useCount != 0)
            break;
        bool due = session->IsExpireNow() || Now() - session->m_lastUse > lingering;
        if (!due)
            break;
        SafeLogout(session, threadIndex);
        // A logout that left the flag set would keep the session at the head of this list.
        session->SetLoggedIn(0);
        TouchSession(session);
        ++count;
    }
    return count;
}

void VSessionManager::LogoutAllSessions(int threadIndex) {
    VScopedLock lock(m_mutex);
    while (VSession* session = m_loggedIn.head) {
        SafeLogout(session, threadIndex);
        session->SetLoggedIn(0);
        TouchSession(session);
    }
    while (VSession* session = m_notLoggedIn.head)
        DestroySession(session);
    while (VSession* session = m_anonymous.head)
        DestroySession(session);
}

unsigned long VSessionManager::GetSessionCount() {
    VScopedLock lock(m_mutex);
    return m_notLoggedIn.count + m_loggedIn.count + m_anonymous.count;
}

unsigned long VSessionManager::GetAnonymousCount() {
    VScopedLock lock(m_mutex);
    return m_anonymous.count;
}

unsigned long VSessionManager::GetLoggedInCount() {
    VScopedLock lock(m_mutex);
    return m_loggedIn.count;
}
