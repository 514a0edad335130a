// The application server's own settings, its cookie name and its background threads.
#include "AppServerTestSupport.h"

#include "app/VServerSystemContext.h"
#include "app/VUserContext.h"
#include "base/Md5.h"
#include "server/VNamedThread.h"

#include <memory>

using Vantrel::String;

TEST(ApplicationServer, SettingsTakeTheirDefaultsAndLimits) {
    struct Case {
        const char* ini;
        int preload, cluster, update, timeout, email, profile, databaseDebug, memory;
    };
    const Case cases[] = {
        {"", 1, 0, 300, 600, 300, 0, 0, 0},
        {"[SERVER]\nGETEMAILFREQUENCY=5\n", 1, 0, 300, 600, 10, 0, 0, 0},
        {"[SERVER]\nGETEMAILFREQUENCY=10\n", 1, 0, 300, 600, 10, 0, 0, 0},
        {"[SERVER]\nGETEMAILFREQUENCY=11\n", 1, 0, 300, 600, 11, 0, 0, 0},
        // Below zero the mail server would be asked without pause.
        {"[SERVER]\nGETEMAILFREQUENCY=-20\n", 1, 0, 300, 600, 10, 0, 0, 0},
        {"[SERVER]\nPRELOAD=0\nCLUSTER=1\nCLUSTERUPDATE=60\nCLUSTERTIMEOUT=90\nPROFILE=1\n"
         "[DATABASE]\nDEBUG=1\n[DEBUG]\nMEMORY=1\n",
         0, 1, 60, 90, 300, 1, 1, 1},
        {"[SERVER]\nPRELOAD=7\nCLUSTER=2\n", 1, 2, 300, 600, 300, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        TestApplicationServer server(c.ini);
        ASSERT_EQ(server.loaded, 1);
        EXPECT_EQ(server.IsPreloading(), c.preload);
        EXPECT_EQ(server.IsClustered(), c.cluster);
        EXPECT_EQ(server.GetClusterUpdateInterval(), c.update);
        EXPECT_EQ(server.GetClusterTimeout(), static_cast<unsigned int>(c.timeout));
        EXPECT_EQ(server.GetEmailCheckInterval(), c.email);
        EXPECT_EQ(server.IsProfiling(), c.profile);
        EXPECT_EQ(server.IsDatabaseDebug(), c.databaseDebug);
        EXPECT_EQ(server.IsMemoryDebug(), c.memory);
    }
}

TEST(ApplicationServer, FrameworkSettingsKeepTheirBounds) {
    TestApplicationServer low("[RECEPTION]\nQUEUE=1\nWORKERS=0\nLINGERING=5\n[DATABASE]\nPOOL=0\n");
    EXPECT_EQ(low.GetQueueSize(), 4u);
    EXPECT_EQ(low.GetWorkerCount(), 1u);
    EXPECT_EQ(low.GetLingeringTime(), 60u);
    EXPECT_EQ(low.GetPoolSize(), 1u);
    TestApplicationServer high("[RECEPTION]\nQUEUE=70000\nWORKERS=65\n[DATABASE]\nPOOL=51\n");
    EXPECT_EQ(high.GetQueueSize(), 65535u);
    EXPECT_EQ(high.GetWorkerCount(), 64u);
    EXPECT_EQ(high.GetPoolSize(), 50u);
    TestApplicationServer unset("");
    EXPECT_EQ(unset.GetQueueSize(), 64u);
    EXPECT_EQ(unset.GetWorkerCount(), 8u);
    EXPECT_EQ(unset.GetDatabaseLingeringTime(), 300u);
}

TEST(ApplicationServer, CookieNamesAreADigestOfTheServiceName) {
    TestApplicationServer first("", "Orvane One");
    TestApplicationServer second("", "Orvane Two");
    EXPECT_EQ(first.GetCookieName(), Vantrel::ComputeMD5Hex("Orvane OneVantrelCookie").GetText());
    EXPECT_EQ(first.GetCookieName().GetLength(), 32u);
    EXPECT_FALSE(first.GetCookieName() == second.GetCookieName());
    EXPECT_EQ(first.GetSessionCookieName(), first.GetCookieName() + "0A");
    EXPECT_EQ(first.GetDatabaseCookieName(), first.GetCookieName() + "0D");
}

TEST(ApplicationServer, BackgroundThreadsFollowBatchProcessing) {
    struct Case {
        const char* ini;
        int count;
    };
    for (const Case& c : {Case{"", 3}, Case{"[RECEPTION]\nBATCHPROCESSING=0\nWORKERS=4\n", 2}}) {
        SCOPED_TRACE(c.ini);
        TestApplicationServer server(c.ini);
        EXPECT_EQ(server.GetExtraThreadCount(), c.count);
        EXPECT_EQ(server.GetThreadSlotCount(),
                  static_cast<int>(server.GetWorkerCount()) + c.count + 1);
    }
    TestApplicationServer server("");
    const char16_t* names[] = {u"dbmonitor", u"mailer", u"eworker"};
    for (int type = 0; type < 3; ++type) {
        std::unique_ptr<VApplicationThread> thread(server.CreateExtraThread(type, 9 + type));
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(thread->GetName(), String(names[type]));
        EXPECT_EQ(thread->GetThreadIndex(), 9 + type);
    }
    EXPECT_EQ(server.CreateExtraThread(3, 12), nullptr);
    EXPECT_EQ(server.CreateExtraThread(-1, 12), nullptr);
}

TEST(ApplicationServer, FactoriesMakeTheApplicationsContexts) {
    TestApplicationServer server("");
    std::unique_ptr<VSession> session(server.CreateSession(String(u"ABC"), nullptr));
    EXPECT_NE(dynamic_cast<VUserContext*>(session.get()), nullptr);
    EXPECT_EQ(Utf8(session->GetId()), "ABC");
    std::unique_ptr<VDatabaseEntry> database(server.CreateDatabase(String(u"acme")));
    auto* context = dynamic_cast<VServerSystemContext*>(database.get());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetThreadSlotCount(), server.GetThreadSlotCount());
}
