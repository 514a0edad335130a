#include "server/http/SocketTestSupport.h"

#include "base/MonotonicClock.h"
#include "base/TempFolder.h"
#include "base/VException.h"
#include "base/VLogger.h"
#include "base/VStringArray.h"
#include "server/VDatabaseEntry.h"
#include "server/VMonitorThread.h"
#include "server/VRequestWorker.h"
#include "server/VSession.h"
#include "server/VSessionManager.h"
#include "server/VWebServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>

using namespace Vantrel;

namespace {

VANTREL_EXCEPTION_FAMILY(VTestSession);

// A session whose logout counts its calls and may fail.
class CountingSession : public VSession {
public:
    CountingSession(const String& id, VServer* server, bool failLogout)
        : VSession(id, server), m_failLogout(failLogout) {}
    void Logout(int threadIndex) override {
        ++logouts;
        lastIndex = threadIndex;
        VSession::Logout(threadIndex);
        if (m_failLogout)
            throw VTestSessionHardException(77, u"logout failed");
    }
    int logouts = 0;
    int lastIndex = -1;

private:
    bool m_failLogout;
};

// A server with a log in a test folder, a clock the test moves, and sessions that count
// their logouts.
class SessionServer : public VWebServer {
public:
    explicit SessionServer(const TempFolder& folder, std::string settings = "")
        : VWebServer(0), m_folder(folder), m_log(folder.WidePathOf("server.log"), 0) {
        folder.Write("zqserver.ini", "[SERVICE]\nNAME=zqtest\n[RECEPTION]\nWORKERS=2\n" + settings);
        OpenIniFile();
        EXPECT_EQ(1, LoadConfiguration());
        GetSessionManager()->SetClock([this] { return m_now.load(); });
    }
    String GetIniFileName() override { return u"zqserver.ini"; }
    String GetProgramDirectory() override { return m_folder.WidePath(); }
    VServerLog* GetLog() override { return &m_log; }
    VSession* CreateSession(const String& id, VSessionManager*) override {
        return new CountingSession(id, this, failLogout);
    }

    void Advance(uint32_t seconds) { m_now += seconds; }
    std::string LogText() const { return m_folder.Read("server.log"); }

    bool failLogout = false;

private:
    const TempFolder& m_folder;
    VServerLog m_log;
    std::atomic<uint32_t> m_now{1'700'000'000u};
};

CountingSession* NewSession(VSessionManager& manager, String* id = nullptr) {
    String made;
    VSession* session = manager.CreateSession(made);
    if (id)
        *id = made;
    return static_cast<CountingSession*>(session);
}

void LogIn(VSessionManager& manager, VSession* session) {
    session->SetLoggedIn(1);
    manager.TouchSession(session);
}

std::unique_ptr<VStringArray> Candidates(std::initializer_list<String> ids) {
    auto array = std::make_unique<VStringArray>();
    for (const String& id : ids)
        array->AddStringCopy(id);
    return array;
}

} // namespace

TEST(SessionManager, IdsAreThirtyTwoUpperCaseHexDigitsAndDistinct) {
    TempFolder folder;
    SessionServer server(folder);
    VSessionManager& manager = *server.GetSessionManager();
    std::set<std::u16string> ids;
    for (int i = 0; i < 500; ++i) {
        String id;
        VSession* session = manager.CreateSession(id);
        ASSERT_EQ(id, session->GetId());
        ASSERT_EQ(32u, id.GetLength());
        for (unsigned int c = 0; c < id.GetLength(); ++c) {
            char16_t ch = id.GetText()[c];
            ASSERT_TRUE((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F')) << Utf8(id);
        }
        ids.insert(std::u16string(id.GetText(), id.GetLength()));
    }
    EXPECT_EQ(500u, ids.size());
    EXPECT_EQ(500ul, manager.GetSessionCount());
    EXPECT_EQ(0ul, manager.GetLoggedInCount());
}

TEST(SessionManager, FindsLiveSessionsOnly) {
    TempFolder folder;
    SessionServer server(folder);
    VSessionManager& manager = *server.GetSessionManager();
    String id;
    VSession* session = NewSession(manager, &id);
    EXPECT_EQ(session, manager.FindSession(id));
    EXPECT_EQ(session, manager.FindSession(id.ToLower())); // ids compare ignoring case
    EXPECT_EQ(nullptr, manager.FindSession(String()));
    EXPECT_EQ(nullptr, manager.FindSession(u"0123456789ABCDEF0123456789ABCDEF"));
    session->SetExpireNow();
    EXPECT_EQ(nullptr, manager.FindSession(id));
    EXPECT_EQ(1ul, manager.GetSessionCount()); // hidden, not gone
}

TEST(SessionManager, FindOrCreateTakesTheFirstLiveCandidate) {
    TempFolder folder;
    SessionServer server(folder);
    VSessionManager& manager = *server.GetSessionManager();
    String expiredId, liveId;
    NewSession(manager, &expiredId)->SetExpireNow();
    VSession* live = NewSession(manager, &liveId);

    int created = -1;
    EXPECT_EQ(live, manager.FindOrCreateSession(*Candidates({u"", expiredId, liveId}), 0, created));
    EXPECT_EQ(0, created);

    VSession* fresh =
        manager.FindOrCreateSession(*Candidates({expiredId, u"NOSUCHID"}), 0, created);
    EXPECT_EQ(1, created);
    EXPECT_NE(live, fresh);
    EXPECT_NE(expiredId, fresh->GetId());
    EXPECT_EQ(3ul, manager.GetSessionCount());
}

TEST(SessionManager, APassiveRequestDoesNotExtendTheSession) {
    TempFolder folder;
    SessionServer server(folder);
    VSessionManager& manager = *server.GetSessionManager();
    String id;
    VSession* session = NewSession(manager, &id);
    const uint32_t placed = session->GetLastUse();
    server.Advance(5);
    int created = 0;
    manager.FindOrCreateSession(*Candidates({id}), 1, created);
    EXPECT_EQ(placed, session->GetLastUse());
    manager.FindOrCreateSession(*Candidates({id}), 0, created);
    EXPECT_EQ(placed + 5, session->GetLastUse());
}

TEST(SessionManager, UseIsStampedOnTheSteadyClock) {
    // Idle times count on the clock that a change of the time of day does not move: a clock set
    // back a second would otherwise make every session look idle for 136 years at the next pass.
    TempFolder folder;
    SessionServer server(folder);
    VSessionManager& manager = *server.GetSessionManager();
    manager.SetClock(nullptr);
    const auto before = static_cast<uint32_t>(Vantrel::MonotonicSeconds());
    VSession* session = NewSession(manager);
    const auto after = static_cast<uint32_t>(Vantrel::MonotonicSeconds());
    EXPECT_GE(session->GetLastUse(), before);
    EXPECT_LE(session->GetLastUse(), after);
}

TEST(SessionManager, LoginAndLogoutMoveTheSessionBetweenTheLists) {
    TempFolder folder;
    SessionServer server(folder);
    VSessionManager& manager = *server.GetSessionManager();
    VSession* session = NewSession(manager);
    LogIn(manager, session);
    EXPECT_EQ(1ul, manager.GetLoggedInCount());
    session->Logout(0);
    EXPECT_FALSE(session->IsLoggedIn());
    manager.TouchSession(session);
    EXPECT_EQ(0ul, manager.GetLoggedInCount());
    EXPECT_EQ(1ul, manager.GetSessionCount());
}

// Idle times on the manager's clock: a session is due once its idle time exceeds the limit.
TEST(SessionExpiry, NotLoggedInSessionsGoAfterPassing) {
    struct Case {
        unsigned int passing;
        uint32_t idle;
        unsigned long remaining;
    } cases[] = {{0, 0, 1}, {0, 1, 0}, {30, 30, 1}, {30, 31, 0}};
    for (const Case& c : cases) {
        TempFolder folder;
        SessionServer server(folder);
        VSessionManager& manager = *server.GetSessionManager();
        NewSession(manager);
        server.Advance(c.idle);
        EXPECT_EQ(0ul, manager.ExpireSessions(c.passing, 60, 2));
        EXPECT_EQ(c.remaining, manager.GetSessionCount()) << c.passing << "/" << c.idle;
    }
}

TEST(SessionExpiry, LoggedInSessionsAreLoggedOutThenRemoved) {
    TempFolder folder;
    SessionServer server(folder);
    VSessionManager& manager = *server.GetSessionManager();
    String id;
    CountingSession* session = NewSession(manager, &id);
    LogIn(manager, session);

    server.Advance(60);
    EXPECT_EQ(0ul, manager.ExpireSessions(30, 60, 2)); // idle exactly LINGERING: not yet
    server.Advance(1);
    EXPECT_EQ(1ul, manager.ExpireSessions(30, 60, 2));
    EXPECT_EQ(1, session->logouts);
    EXPECT_EQ(2, session->lastIndex);
    EXPECT_FALSE(session->IsLoggedIn());
    EXPECT_EQ(session, manager.FindSession(id)); // still findable, now in the other list
    EXPECT_EQ(0ul, manager.GetLoggedInCount());

    server.Advance(30);
    EXPECT_EQ(0ul, manager.ExpireSessions(30, 60, 2));
    EXPECT_EQ(1ul, manager.GetSessionCount());
    server.Advance(1);
    EXPECT_EQ(0ul, manager.ExpireSessions(30, 60, 2)); // removals are not counted
    EXPECT_EQ(0ul, manager.GetSessionCount());
    EXPECT_EQ(nullptr, manager.FindSession(id));
}

TEST(SessionExpiry, ASessionInUseStopsThePass) {
    TempFolder folder;
    SessionServer server(folder);
    VSessionManager& manager = *server.GetSessionManager();
    VSession* oldest = NewSession(manager);
    NewSession(manager);
    manager.AddUse(oldest);
    server.Advance(100);
    manager.ExpireSessions(10, 60, 0);
    EXPECT_EQ(2ul, manager.GetSessionCount()); // the one behind it waits too

    manager.ReleaseUse(oldest, 0); // passive: its idle time is not refreshed
    manager.ExpireSessions(10, 60, 0);
    EXPECT_EQ(0ul, manager.GetSessionCount());
}

TEST(SessionExpiry, ExpireNowGoesAtTheNextPassOnceUnused) {
    TempFolder folder;
    SessionServer server(folder);
    VSessionManager& manager = *server.GetSessionManager();
    VSession* session = NewSession(manager);
    manager.AddUse(session);
    session->SetExpireNow();
    manager.ExpireSessions(1000, 1000, 0);
    EXPECT_EQ(1ul, manager.GetSessionCount());
    manager.ReleaseUse(session, 1);
    manager.ExpireSessions(1000, 1000, 0);
    EXPECT_EQ(0ul, manager.GetSessionCount());
}

TEST(SessionExpiry, AFailingLogoutDoesNotStopThePass) {
    TempFolder folder;
    SessionServer server(folder);
    server.failLogout = true;
    VSessionManager& manager = *server.GetSessionManager();
    CountingSession* first = NewSession(manager);
    CountingSession* second = NewSession(manager);
    LogIn(manager, first);
    LogIn(manager, second);
    server.Advance(61);
    EXPECT_EQ(2ul, manager.ExpireSessions(0, 60, 1));
    EXPECT_EQ(1, first->logouts);
    EXPECT_EQ(1, second->logouts);
    EXPECT_EQ(0ul, manager.GetLoggedInCount());
}

TEST(SessionExpiry, LogoutAllLogsOutAndRemovesEverySession) {
    TempFolder folder;
    SessionServer server(folder);
    server.failLogout = true;
    VSessionManager& manager = *server.GetSessionManager();
    LogIn(manager, NewSession(manager));
    NewSession(manager);
    manager.AddUse(NewSession(manager)); // the server is stopping: in use or not
    server.LogoutAllSessions(4);
    EXPECT_EQ(0ul, server.GetSessionCount());
}

// Uploaded files belong to the session: they go at logout, and with the session when it is
// removed without a logout.
TEST(SessionFiles, DeletedAtLogoutAndWhenTheSessionGoes) {
    TempFolder folder;
    SessionServer server(folder);
    VSessionManager& manager = *server.GetSessionManager();

    VSession* loggedIn = NewSession(manager);
    folder.Write("upload1", "x");
    loggedIn->AddTemporaryFile(folder.WidePathOf("upload1"));
    LogIn(manager, loggedIn);
    loggedIn->Logout(0);
    manager.TouchSession(loggedIn);
    EXPECT_FALSE(folder.Exists("upload1"));
    EXPECT_EQ(0u, loggedIn->GetTemporaryFileCount());

    VSession* anonymous = NewSession(manager);
    folder.Write("upload2", "y");
    VTemporaryFileList posted;
    posted.Add(folder.WidePathOf("upload2"));
    anonymous->TakeTemporaryFiles(posted);
    EXPECT_TRUE(posted.IsEmpty());
    server.Advance(100);
    manager.ExpireSessions(10, 60, 0);
    EXPECT_EQ(0ul, manager.GetSessionCount());
    EXPECT_FALSE(folder.Exists("upload2"));

    VSession* atStop = NewSession(manager);
    folder.Write("upload3", "z");
    atStop->AddTemporaryFile(folder.WidePathOf("upload3"));
    server.LogoutAllSessions(0);
    EXPECT_FALSE(folder.Exists("upload3"));
}

namespace {
class FastMonitor : public VMonitorThread {
public:
    explicit FastMonitor(VServer* server) : VMonitorThread(server, 0) { SetTickInterval(20); }
    ~FastMonitor() override { Shutdown(3000); }
};
} // namespace

TEST(SessionExpiry, TheMonitorExpiresSessionsAndLogsTheCount) {
    TempFolder folder;
    SessionServer server(folder, "PASSING=30\nLINGERING=60\n");
    VSessionManager& manager = *server.GetSessionManager();
    CountingSession* idle = NewSession(manager);
    LogIn(manager, idle);
    server.Advance(50);
    NewSession(manager); // younger, never logged in
    server.Advance(11);

    FastMonitor monitor(&server);
    ASSERT_TRUE(monitor.Start());
    EXPECT_TRUE(WaitFor([&] {
        return server.LogText().find("monitor   | logged out 1 session(s), remaining 2") !=
               std::string::npos;
    }));
    EXPECT_EQ(2, idle->lastIndex); // the monitor's index follows the two workers
    monitor.SetStopFlag();
    EXPECT_TRUE(monitor.Wait(5000));
    EXPECT_EQ(0ul, server.GetSessionCount()); // logged out and removed at the monitor's end
}

namespace {
// A worker driven by hand: the session steps without a thread or a connection.
class BindingWorker : public VRequestWorker {
public:
    BindingWorker(VWebServer* server, int index) : VRequestWorker(server, index) {}
    bool ReadRequest(VAppSocket&, VStringArray&, int&) override { return false; }
    void ProcessRequest() override {}
    void GetDatabaseKey(String& key) override {
        ++keyRequests;
        key = u"acme";
    }
    void HandlePageRequest() override {}
    void HandleApiRequest() override {}
    void OnSessionBound() override { ++bound; }

    void Bind(const VStringArray& ids, int passive) {
        m_touch = passive ? 0 : 1;
        BindSession(ids, passive);
    }
    void Release() { ReleaseSession(); }

    int keyRequests = 0;
    int bound = 0;
};

class DefaultDatabaseServer : public SessionServer {
public:
    explicit DefaultDatabaseServer(const TempFolder& folder) : SessionServer(folder) {}
    VDatabaseEntry* GetDatabase(int threadIndex, const String& key) override {
        lastKey = key;
        lastIndex = threadIndex;
        return available ? &entry : nullptr;
    }
    VDatabaseEntry entry{u"default", 1};
    bool available = false;
    String lastKey;
    int lastIndex = -1;
};
} // namespace

TEST(SessionBinding, AWorkerFindsBindsAndReleasesItsSession) {
    TempFolder folder;
    DefaultDatabaseServer server(folder);
    VSessionManager& manager = *server.GetSessionManager();
    BindingWorker worker(&server, 1);

    // No database yet: the session is bound anyway and asks again with its next request.
    worker.Bind(*Candidates({u"UNKNOWN"}), 0);
    VSession* session = worker.GetSession();
    ASSERT_NE(nullptr, session);
    EXPECT_EQ(1, worker.IsNewSession());
    EXPECT_EQ(1, session->GetUseCount());
    EXPECT_EQ(nullptr, session->GetDatabase());
    EXPECT_EQ(u"acme", server.lastKey);
    EXPECT_EQ(1, server.lastIndex);
    String id = session->GetId();
    worker.Release();
    EXPECT_EQ(nullptr, worker.GetSession());
    EXPECT_EQ(0, session->GetUseCount());

    server.available = true;
    server.Advance(7);
    worker.Bind(*Candidates({id}), 1); // passive: found, not refreshed
    EXPECT_EQ(session, worker.GetSession());
    EXPECT_EQ(0, worker.IsNewSession());
    EXPECT_EQ(&server.entry, session->GetDatabase());
    uint32_t lastUse = session->GetLastUse();
    worker.Release();
    EXPECT_EQ(lastUse, session->GetLastUse());

    worker.Bind(*Candidates({id}), 0); // the database stays: no new lookup
    EXPECT_EQ(2, worker.keyRequests);
    EXPECT_EQ(3, worker.bound);

    // A login renews the session: the old id is left behind, the new session is bound. The
    // request holds the old one until it ends.
    worker.RenewSession();
    VSession* renewed = worker.GetSession();
    EXPECT_NE(session, renewed);
    EXPECT_NE(id, renewed->GetId());
    EXPECT_EQ(1, worker.IsNewSession());
    EXPECT_EQ(1, session->GetUseCount());
    EXPECT_EQ(1, renewed->GetUseCount());
    EXPECT_EQ(&server.entry, renewed->GetDatabase());
    worker.Release();
    EXPECT_EQ(0, session->GetUseCount());
    EXPECT_EQ(0, renewed->GetUseCount());
    EXPECT_EQ(2ul, manager.GetSessionCount());
}

TEST(SessionBinding, ASessionRenewedAwayIsHeldUntilTheRequestEnds) {
    TempFolder folder;
    DefaultDatabaseServer server(folder);
    VSessionManager& manager = *server.GetSessionManager();
    // Room for one anonymous session, which goes at the first pass.
    manager.SetAnonymousLimits(1, 0);
    BindingWorker worker(&server, 0);
    worker.Bind(*Candidates({}), 0);
    const String id = worker.GetSession()->GetId();

    // The renewal makes room for its new session, and the monitor passes, while the request
    // still runs: neither may take the session the request came with.
    worker.RenewSession();
    server.Advance(5);
    manager.ExpireSessions(0, 60, 1);
    EXPECT_NE(nullptr, manager.FindSession(id));
    EXPECT_EQ(2, worker.bound);

    worker.Release();
    server.Advance(5);
    manager.ExpireSessions(0, 60, 1);
    EXPECT_EQ(nullptr, manager.FindSession(id));
}

namespace {

// A request without a live session id from the client; the session it gets.
VSession* Anonymous(VSessionManager& manager, const std::string& client,
                    std::initializer_list<String> ids = {}) {
    int created = 0;
    auto candidates = Candidates(ids);
    return manager.FindOrCreateSession(*candidates, 0, created, client);
}

} // namespace

TEST(AnonymousSessions, OnePerClientUntilItIsBroughtBack) {
    TempFolder folder;
    SessionServer server(folder);
    VSessionManager& manager = *server.GetSessionManager();

    // A client that never brings its session back holds one at a time.
    for (int i = 0; i < 5; ++i)
        Anonymous(manager, "10.0.0.1");
    EXPECT_EQ(1ul, manager.GetSessionCount());
    // Other clients, and requests that name no client (a relay's), each make their own.
    Anonymous(manager, "10.0.0.2");
    Anonymous(manager, "");
    Anonymous(manager, "");
    EXPECT_EQ(4ul, manager.GetSessionCount());

    // Once brought back, the session stays with its client whatever else comes from there.
    VSession* kept = Anonymous(manager, "10.0.0.1");
    String keptId = kept->GetId();
    EXPECT_EQ(kept, Anonymous(manager, "10.0.0.1", {keptId}));
    VSession* other = Anonymous(manager, "10.0.0.1");
    EXPECT_NE(kept, other);
    EXPECT_EQ(kept, manager.FindSession(keptId));

    // A session that is serving a request is hidden at once and goes once it is done.
    String otherId = other->GetId();
    manager.AddUse(other);
    Anonymous(manager, "10.0.0.1");
    EXPECT_EQ(nullptr, manager.FindSession(otherId));
    // It goes with its last use, not at the next pass: a client asking again at once would
    // otherwise pile them up.
    manager.AddUse(other);
    const unsigned long withIt = manager.GetSessionCount();
    manager.ReleaseUse(other, 0);
    EXPECT_EQ(withIt, manager.GetSessionCount());
    manager.ReleaseUse(other, 1);
    EXPECT_EQ(withIt - 1, manager.GetSessionCount());

    // One that has signed in meanwhile is never replaced.
    VSession* signedIn = Anonymous(manager, "10.0.0.3");
    LogIn(manager, signedIn);
    Anonymous(manager, "10.0.0.3");
    EXPECT_EQ(signedIn, manager.FindSession(signedIn->GetId()));
}

TEST(AnonymousSessions, BoundedInNumberOldestFirstNeverSignedInOnes) {
    TempFolder folder;
    SessionServer server(folder);
    VSessionManager& manager = *server.GetSessionManager();
    manager.SetAnonymousLimits(3, 300);

    VSession* signedIn = NewSession(manager);
    LogIn(manager, signedIn);
    VSession* busy = NewSession(manager); // oldest, but serving a request
    manager.AddUse(busy);
    std::vector<String> ids;
    for (int i = 0; i < 4; ++i) {
        server.Advance(1);
        ids.push_back(NewSession(manager)->GetId());
    }
    // Room for each new one was made by the least recently used anonymous session not in use.
    EXPECT_EQ(3ul, manager.GetAnonymousCount());
    EXPECT_EQ(busy, manager.FindSession(busy->GetId()));
    EXPECT_EQ(nullptr, manager.FindSession(ids[0]));
    EXPECT_EQ(nullptr, manager.FindSession(ids[1]));
    EXPECT_NE(nullptr, manager.FindSession(ids[3]));
    EXPECT_EQ(signedIn, manager.FindSession(signedIn->GetId()));
    EXPECT_EQ(1ul, manager.GetLoggedInCount());
    manager.ReleaseUse(busy, 0);
}

TEST(AnonymousSessions, ExpireAfterTheirShortIdleTimeLoggedOutOnesAfterPassing) {
    TempFolder folder;
    SessionServer server(folder);
    VSessionManager& manager = *server.GetSessionManager();
    manager.SetAnonymousLimits(100, 120);

    VSession* loggedOut = NewSession(manager);
    LogIn(manager, loggedOut);
    loggedOut->SetLoggedIn(0);
    manager.TouchSession(loggedOut); // signed in once: no longer anonymous
    NewSession(manager);
    EXPECT_EQ(1ul, manager.GetAnonymousCount());

    server.Advance(121);
    manager.ExpireSessions(3600, 7200, 2);
    EXPECT_EQ(0ul, manager.GetAnonymousCount());
    EXPECT_EQ(loggedOut, manager.FindSession(loggedOut->GetId()));
    server.Advance(3600);
    manager.ExpireSessions(3600, 7200, 2);
    EXPECT_EQ(0ul, manager.GetSessionCount());
}
