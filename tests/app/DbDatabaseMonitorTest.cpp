// The database monitor on a company database: the report pre-filters, the start-up
// preparation, the regular passes and the thread's waking and stopping.
#include "AppServerTestSupport.h"
#include "AppTestSupport.h"

#include "app/IDashboardAnalytics.h"
#include "app/VDatabaseMonitorThread.h"
#include "app/VMailerThread.h"
#include "base/VException.h"
#include "server/VDatabaseList.h"
#include "serverpages/VHTMLTemplateCache.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>

using Vantrel::String;
using Vantrel::ServerPages::VHTMLTemplateCache;

namespace {

VANTREL_EXCEPTION_FAMILY(VMonitorTest);

// Records what the monitor asks of the dashboard analytics.
class RecordingAnalytics : public IDashboardAnalytics {
public:
    void InitializeKestrixObjects(ISQLDatabase& proxy) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        initialized.push_back(proxy.GetIndex());
        m_changed.notify_all();
        if (failInitialization)
            throw VMonitorTestSoftException(77, u"no dashboards");
    }
    bool RunKestrixScheduler(ISQLDatabase& proxy, VKestrixSchedulerContext& context) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++schedulerRuns;
        schedulerIndex = proxy.GetIndex();
        statusId = context.GetStatusId().IsNull() ? 0 : context.GetStatusId().Value();
        m_changed.notify_all();
        if (failScheduler)
            throw VMonitorTestSoftException(78, u"scheduler failed");
        return again;
    }
    bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), done);
    }

    std::vector<int> initialized;
    int schedulerRuns = 0;
    int schedulerIndex = -1;
    uint32_t statusId = 0;
    bool again = false;
    bool failInitialization = false;
    bool failScheduler = false;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

class DatabaseMonitorTest : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        database = std::make_unique<NewCompanyDatabase>(GetParam());
        database->AddSystemInformation();
    }
    void TearDown() override {
        monitor.reset();
        server.reset();
    }

    // An application server with the settings, its default database the test's, and a
    // monitor with the thread index that follows the workers.
    void MakeServer(const std::string& sections = std::string()) {
        server = std::make_unique<TestApplicationServer>(
            sections + "[FOLDERS]\nFILETEMPLATES=" + templates.Path() + "\n");
        ASSERT_EQ(server->loaded, 1);
        auto made = std::make_unique<VServerSystemContext>(u"company", server.get());
        made->ConnectWithString(u"", database->ConnectionString().GetText(), 4);
        made->SetTableCatalogue(GetTableCatalogue());
        ASSERT_EQ(made->Load(0, nullptr), 1);
        context = made.get();
        server->GetDatabaseList()->SetDefaultDatabase(made.release());
        index = static_cast<int>(server->GetWorkerCount()) + 1;
        monitor = std::make_unique<VDatabaseMonitorThread>(server.get(), index, &analytics);
    }
    ISQLDatabase& Proxy() { return *context->GetProxy(index); }

    // The rows of RpAvailPrefilters as "action:name", sorted.
    std::vector<std::string> PreFilters() {
        VSQLRowSet rows(context->GetProxy(0), u"RpAvailPrefilters");
        rows.Select();
        std::vector<std::string> found;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            found.push_back(std::to_string(rows.GetRow(i).GetField(u"RootActionId").Value()) + ":" +
                            Utf8(rows.GetRow(i).GetField(u"PreFilterName").ValueString()));
        std::sort(found.begin(), found.end());
        return found;
    }
    void AddReports() {
        // Only the test's own reports: a new company's system reports are taken out.
        database->Exec(u"DELETE FROM RpTbSecurity");
        database->Exec(u"DELETE FROM Action_RpExtension");
        database->Exec(u"INSERT INTO Action_RpExtension (ActionId, RootActionId) VALUES "
                       u"(100, 100), (101, 100), (200, NULL), (300, 300), (400, 400)");
        database->Exec(
            u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, Physical_Table) "
            u"VALUES (100, 0, 'v1', 'UserProjectAssignments'), (100, 0, 'v2', 'UserPreferences'), "
            u"(200, 0, 'v', 'NoSuchTable'), (300, 5, 'v', 'UserPreferences'), "
            u"(400, 0, 'dummy', 'UserPreferences')");
        database->Exec(
            u"INSERT INTO RpAvailPrefilters (RootActionId, PreFilterName) VALUES (999, 'OLD')");
    }

    TempFolder templates;
    RecordingAnalytics analytics;
    std::unique_ptr<NewCompanyDatabase> database;
    std::unique_ptr<TestApplicationServer> server;
    std::unique_ptr<VDatabaseMonitorThread> monitor;
    VServerSystemContext* context = nullptr;
    int index = 0;
};

const std::vector<std::string> kExpectedFilters = {
    "100:ALL", "100:MYCLIENTPROJECTID", "100:MYPROJECTID", "100:MYSELF", "100:MYUSERID", "200:ALL"};

TEST_P(DatabaseMonitorTest, ReportPreFiltersFollowTheTablesOfRootReports) {
    MakeServer();
    AddReports();
    // Root report 100 secures two tables, one with a user and a project column and one with
    // a user column: each filter once. 200's table is not in the catalogue: "ALL" alone. 101
    // is not a root report, 300 is for another role and 400's table is the placeholder.
    InitializeReportPreFilters(nullptr, Proxy());
    EXPECT_EQ(PreFilters(), kExpectedFilters);
    // Rebuilt, not added to.
    InitializeReportPreFilters(nullptr, Proxy());
    EXPECT_EQ(PreFilters(), kExpectedFilters);

    // A stop request ends the rebuild before anything new is written.
    VMailerThread stopping(server.get(), index);
    stopping.SetStopFlag();
    InitializeReportPreFilters(&stopping, Proxy());
    EXPECT_EQ(PreFilters(), std::vector<std::string>());
}

TEST_P(DatabaseMonitorTest, StartUpPreparesEachDatabaseAndPreloadsWhenAsked) {
    templates.Write("first.vhtml", "one");
    std::filesystem::create_directories(templates.PathOf("admin"));
    templates.Write("admin/second.vhtml", "two");
    templates.Write("admin/notes.txt", "not a template");
    struct Case {
        const char* settings;
        unsigned int compiled;
    };
    for (const Case& c : {Case{"[SERVER]\nPRELOAD=0\n", 0}, Case{"", 2}}) {
        SCOPED_TRACE(c.settings);
        MakeServer(c.settings);
        AddReports();
        analytics.initialized.clear();
        analytics.failInitialization = true;
        const unsigned int before = VHTMLTemplateCache::GetInstance().GetPageCount();
        monitor->PrepareDatabases();
        EXPECT_EQ(VHTMLTemplateCache::GetInstance().GetPageCount() - before, c.compiled);
        EXPECT_EQ(analytics.initialized, std::vector<int>{index});
        // A failed dashboard start is logged and the report filters are still rebuilt.
        EXPECT_NE(server->LogText().find("dbmonitor | Kestrix initialization failed - no "
                                         "dashboards"),
                  std::string::npos)
            << server->LogText();
        EXPECT_EQ(PreFilters(), kExpectedFilters);
        TearDown();
        database->Exec(u"DELETE FROM RpTbSecurity");
        database->Exec(u"DELETE FROM Action_RpExtension");
    }
}

TEST_P(DatabaseMonitorTest, PassesAgePreferenceCachesAndPaceTheScheduler) {
    for (bool batch : {true, false}) {
        SCOPED_TRACE(batch ? "batch processing" : "no batch processing");
        MakeServer(batch ? "" : "[RECEPTION]\nBATCHPROCESSING=0\n");
        analytics.schedulerRuns = 0;
        analytics.again = true;

        // A preference changed behind the cache's back is seen once the pass drops the cache.
        EXPECT_EQ(Utf8(context->GetSystemPreference(Proxy(), u"Colour")), "");
        database->Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                       u"('Colour', 'blue')");
        EXPECT_EQ(Utf8(context->GetSystemPreference(Proxy(), u"Colour")), "");
        monitor->RunPass();
        EXPECT_EQ(Utf8(context->GetSystemPreference(Proxy(), u"Colour")), "blue");

        // The scheduler runs on the first pass and again while it asks to; then it waits for
        // its countdown.
        monitor->RunPass();
        analytics.again = false;
        monitor->RunPass();
        monitor->RunPass();
        EXPECT_EQ(analytics.schedulerRuns, batch ? 3 : 0);
        if (batch) {
            EXPECT_EQ(analytics.schedulerIndex, index);
            EXPECT_EQ(analytics.statusId, context->GetServerStatusId().Value());
        }
        TearDown();
        database->Exec(u"DELETE FROM SystemPreferences WHERE Name = 'Colour'");
    }

    // A failing scheduler is logged and the next pass goes on.
    MakeServer();
    analytics.failScheduler = true;
    monitor->RunPass();
    EXPECT_NE(server->LogText().find("dbmonitor | * Exception 78 [scheduler failed]"),
              std::string::npos)
        << server->LogText();
}

TEST_P(DatabaseMonitorTest, TheThreadWakesEachIntervalAndStopsWithinTheStopWindow) {
    MakeServer("[SERVER]\nPRELOAD=0\n");
    // The minute's wait ends as soon as the stop is asked for, well within the 6 s that the
    // server gives its background threads.
    ASSERT_TRUE(monitor->Start());
    ASSERT_TRUE(analytics.WaitFor([&] { return !analytics.initialized.empty(); }));
    monitor->SetStopFlag();
    EXPECT_TRUE(monitor->Wait(6000));

    monitor = std::make_unique<VDatabaseMonitorThread>(server.get(), index, &analytics);
    monitor->SetPassInterval(5);
    analytics.again = true;
    ASSERT_TRUE(monitor->Start());
    EXPECT_TRUE(analytics.WaitFor([&] { return analytics.schedulerRuns >= 3; }));
    monitor->SetStopFlag();
    EXPECT_TRUE(monitor->Wait(6000));
}

INSTANTIATE_PRODUCTS(DatabaseMonitorTest);

} // namespace
