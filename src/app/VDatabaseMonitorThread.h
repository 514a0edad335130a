// The database monitor: the background thread that prepares every open company database when
// the server starts (dashboard objects, the report pre-filter table, the template preload) and
// then wakes once a minute to age the preference caches and, with batch processing, to run
// the dashboard scheduler and drop the heartbeat rows of servers that have gone.
#pragma once

#include "server/VNamedThread.h"

class IDashboardAnalytics;
class ISQLDatabase;
class VApplicationServer;

class VDatabaseMonitorThread : public VApplicationThread {
public:
    // The time between two passes.
    static constexpr unsigned int kPassInterval = 60000;
    // Passes between two clearings of a preference cache, and between two scheduler runs.
    static constexpr unsigned int kReload = 15;

    // analytics null: the process's dashboard analytics.
    VDatabaseMonitorThread(VApplicationServer* server, int threadIndex,
                           IDashboardAnalytics* analytics = nullptr);
    ~VDatabaseMonitorThread() override;

    // Start-up work: each open database prepared, then the templates preloaded when the
    // server preloads.
    void PrepareDatabases();
    // One regular pass.
    void RunPass();
    // The time between passes (tests shorten it).
    void SetPassInterval(unsigned int milliseconds) { m_interval = milliseconds; }

    // Compiles the templates of the relative folder ("./" is the template folder itself, and
    // then the list of preload.dat comes first) and of its sub-folders into the cache.
    void PreloadTemplates(const Vantrel::String& relativeFolder);
    // The templates and folders that the folder's "preload.dat" lists, one a line; a missing
    // file preloads nothing.
    void PreloadFromList(const Vantrel::String& customFolder, const Vantrel::String& folder);

protected:
    void Run() override;

private:
    // Compiles one page through the cache; failures are logged and passed over.
    void PreloadPage(const Vantrel::String& pageName, const Vantrel::String& extension);

    VApplicationServer* m_application;
    IDashboardAnalytics* m_analytics;
    unsigned int m_interval = kPassInterval;
};

// Rebuilds the table of the report pre-filters each root report offers ("ALL", and the
// user and project filters its table allows) in one transaction. thread may be null; when its
// stop flag is set the rebuild ends without committing.
void InitializeReportPreFilters(VNamedThread* thread, ISQLDatabase& proxy);
