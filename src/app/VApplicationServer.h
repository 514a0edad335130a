// The time-and-expense server: the product's strings and pages, its own configuration keys,
// the banner lines, and the factories through which the server framework makes the page
// workers, the system context of each company database, the sessions and the background
// threads (the database monitor, the mailer and, with batch processing, the e-mail worker).
// It is also what the company-database contexts ask for settings, folders and notifications.
#pragma once

#include "app/IApplicationServer.h"
#include "base/VPointerArray.h"
#include "server/VWebServer.h"

class IReminderBatch;
class ITimeOffAccrual;

// Database entries listed for a while; the server's registry owns them.
class VDatabaseEntryList : public VPointerArray {
public:
    ~VDatabaseEntryList() override { RemoveAll(); }
    void DestroyElement(void*) override {}
};

class VApplicationServer : public VWebServer, public IApplicationServer {
public:
    // The background threads by type; their thread indexes follow the workers'.
    enum : int { THREAD_DBMONITOR = 0, THREAD_MAILER = 1, THREAD_EMAILWORKER = 2 };

    // Every setting at its default; seeds the C library's random generator.
    explicit VApplicationServer(int logMode);
    ~VApplicationServer() override;

    // The framework's start; a full start then hands the template folders and the ini file
    // to the template cache.
    int Start(int full) override;

    // The web server's keys, the cookie name, then SERVER/PRELOAD, CLUSTER, CLUSTERUPDATE,
    // CLUSTERTIMEOUT, GETEMAILFREQUENCY (at least 10), PROFILE, DATABASE/DEBUG and
    // DEBUG/MEMORY. Under the server mutex.
    int ReadConfiguration() override;
    // The template and static page folders, then the cluster, profiling and database debug
    // lines when they are on.
    void LogConfiguration() override;

    Vantrel::String GetProductName() override;
    Vantrel::String GetProductVersion() override;
    Vantrel::String GetBannerText() override;
    Vantrel::String GetErrorPageFormat() override;
    Vantrel::String GetIniFileName() override;
    Vantrel::String GetBusyPage() override;
    // The MD5 digest (32 upper-case hex digits) of the service name followed by
    // "VantrelCookie": servers of different names never share a cookie.
    Vantrel::NarrowString GetCookieName() override;
    Vantrel::String GetCompanyName();
    const VSQLCatalogRoot* GetTableCatalogue() override;

    // Factories, each under the server mutex.
    VRequestWorker* CreateWorker(int index) override;
    VDatabaseEntry* CreateDatabase(const Vantrel::String& name) override;
    VSession* CreateSession(const Vantrel::String& id, VSessionManager* manager) override;
    // 3 with batch processing (the e-mail worker too), else 2.
    int GetExtraThreadCount() override;
    // The thread of the type (THREAD_...); null for any other type.
    VApplicationThread* CreateExtraThread(int type, int threadIndex) override;

    // The databases open now, under the server mutex.
    void GetOpenDatabases(VPointerArray& entries);

    // The settings, as read.
    int IsPreloading();
    int GetClusterUpdateInterval();
    int GetEmailCheckInterval();
    int IsMemoryDebug();

    // --- What the contexts ask of the server ---
    int GetThreadSlotCount() override { return VServer::GetThreadSlotCount(); }
    int IsClustered() override;
    unsigned int GetClusterTimeout() override;
    int IsDatabaseDebug() override;
    int IsProfiling() override;
    Vantrel::String GetProgramDirectory() override { return VServer::GetProgramDirectory(); }
    Vantrel::String GetFileTemplatesFolder() override;
    Vantrel::String GetCustomTemplatesFolder() override;
    Vantrel::String GetHtmlFolder() override;
    Vantrel::String NextStyleFileName() override { return VWebServer::NextStyleFileName(); }
    VLogger* GetMainLogger() override;
    // The application's send-notification operation: the e-mails of the template for the
    // user (and the substitutes who take it) composed with the two variable sets and queued on
    // the database's outgoing mail, which is then due at once. 1 when composed; 0, logged,
    // when the notice names no user or its composition failed.
    int SendNotification(ISQLDatabase& database, int templateId, const VSQLDatum& userId,
                         const VStringPairSet& textVariables, const VStringPairSet& htmlVariables);
    // SendNotification, for the contexts' proxies.
    void QueueNotification(ISQLDatabase& proxy, int notificationType, const VSQLDatum& userId,
                           const VStringPairSet& textVariables,
                           const VStringPairSet& htmlVariables) override;
    unsigned long CountSessions(bool loggedInOnly) override;
    unsigned int CountQueuedRequests() override;

    // --- Interval and midnight work (VMidnightWork) ---
    // The database of the key; its day's work when it has a proxy for the thread.
    void DoIntervalWork(int threadIndex, const Vantrel::String& databaseKey, int hour) override;
    void DoMidnightWork(int threadIndex, VDatabaseEntry& database, int hour);
    // The accrual and the notification batch the hourly work runs; an unset accrual is
    // skipped, an unset batch is the server's own (VNotificationBatch). Not owned.
    void SetTimeOffAccrual(ITimeOffAccrual* accrual) { m_accrual = accrual; }
    void SetReminderBatch(IReminderBatch* reminders) { m_reminders = reminders; }
    // Opens the template, static page and log folders to the file concepts and gives the
    // UserLogin concept the password function.
    void ConfigureFileConcepts();
    // Installs the key of sealed secrets from its file beside the ini file, making it at first.
    void InstallSecretKey();

private:
    int m_preload = 1;
    int m_cluster = 0;
    int m_clusterUpdate = 300;
    int m_clusterTimeout = 600;
    int m_emailCheckInterval = 300;
    int m_profile = 0;
    int m_databaseDebug = 0;
    int m_memoryDebug = 0;
    Vantrel::NarrowString m_cookieName;
    std::unique_ptr<VThreadLogger> m_logger;
    ITimeOffAccrual* m_accrual = nullptr;
    IReminderBatch* m_reminders = nullptr;
    std::unique_ptr<IReminderBatch> m_notificationBatch;
};
