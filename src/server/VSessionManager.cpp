#include "server/VSessionManager.h"

#include "base/Exception.h"
#include "base/VException.h"
#include "base/VStringArray.h"
#include "platform/Random.h"
#include "server/VServer.h"
#include "server/VSession.h"

#include <ctime>

using Vantrel::String;

namespace {
constexpr unsigned int kIdBytes = 16;
}

VSessionManager::VSessionManager(VServer* server) : m_server(server) {}

VSessionManager::~VSessionManager() {
    VScopedLock lock(m_mutex);
    m_notLoggedIn = List();
    m_loggedIn = List();
    m_tree.DeleteAll();
}

void VSessionManager::SetClock(std::function<uint32_t()> clock) {
    VScopedLock lock(m_mutex);
    m_clock = std::move(clock);
}

uint32_t VSessionManager::Now() {
    return m_clock ? m_clock() : static_cast<uint32_t>(std::time(nullptr));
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

VSession* VSessionManager::CreateSession(String& id) {
    VScopedLock lock(m_mutex);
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
                                               int& created) {
    VScopedLock lock(m_mutex);
    created = 0;
    for (unsigned int i = 0; i < candidateIds.GetCount(); ++i) {
        if (VSession* session = FindSession(*candidateIds.Get(i))) {
            if (!passive)
                TouchSession(session);
            return session;
        }
    }
    String id;
    VSession* session = CreateSession(id);
    created = 1;
    return session;
}

void VSessionManager::PlaceSession(VSession* session) {
    VScopedLock lock(m_mutex);
    int loggedIn = session->IsLoggedIn();
    List& list = loggedIn ? m_loggedIn : m_notLoggedIn;
    session->m_previous = list.tail;
    session->m_next = nullptr;
    if (list.tail)
        list.tail->m_next = session;
    else
        list.head = session;
    list.tail = session;
    ++list.count;
    session->m_list = loggedIn ? 2 : 1;
    session->m_lastUse = Now();
}

void VSessionManager::Unlink(VSession* session) {
    if (session->m_list == 0)
        return;
    List& list = session->m_list == 2 ? m_loggedIn : m_notLoggedIn;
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
    if (touch)
        TouchSession(session);
}

void VSessionManager::DestroySession(VSession* session) {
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
    // Sessions that never logged in (or were logged out): destroyed once due. The mutex is
    // given up between two sessions so that workers are not held up by a long pass.
    for (;;) {
        VScopedLock lock(m_mutex);
        VSession* session = m_notLoggedIn.head;
        if (!session || session->m_useCount != 0)
            break;
        uint32_t now = Now();
        bool due = session->IsExpireNow() || now - session->m_lastUse > passing;
        if (!due)
            break;
        DestroySession(session);
    }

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
}

unsigned long VSessionManager::GetSessionCount() {
    VScopedLock lock(m_mutex);
    return m_notLoggedIn.count + m_loggedIn.count;
}

unsigned long VSessionManager::GetLoggedInCount() {
    VScopedLock lock(m_mutex);
    return m_loggedIn.count;
}
