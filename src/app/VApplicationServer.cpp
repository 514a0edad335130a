/*
 * Fits the general web server to this product by overriding its start, its configuration, its
 * texts and its factories. Start lets the base class start first and then, on a successful full
 * start, sets up the template cache, file concepts, secret key and notices. ReadConfiguration
 * copies the ini settings into fields under the server mutex, and the getters read them under the
 * same mutex. The factories create this product's workers, database contexts, sessions and
 * background threads, each tied back to this server. Notifications from the contexts end in
 * VEmailNotificationService.
 */
#include "app/VApplicationServer.h"
#include "app/VMidnightWork.h"

#include "app/VDatabaseMonitorThread.h"
#include "app/VEmailNotificationService.h"
#include "app/VEmailWorkerThread.h"
#include "app/VMailerThread.h"
#include "app/VServerDatabaseProxy.h"
#include "app/VServerSystemContext.h"
#include "app/VTimesheetPeriodCreation.h"
#include "app/VUserContext.h"
#include "app/VUserStatus.h"
#include "base/Md5.h"
#include "base/TextEncoding.h"
#include "base/VStringPairSet.h"
#include "business/configuration/VBLSecretBox.h"
#include "data/catalogue/TableCatalogue.h"
#include "notify/ApproverReminders.h"
#include "notify/TaskAssignmentNotices.h"
#include "notify/TimesheetReminders.h"
#include "server/VDatabaseList.h"
#include "server/VRequestQueue.h"
#include "server/VSession.h"
#include "server/VSessionManager.h"
#include "server/http/VResponseStream.h"
#include "serverpages/VHTMLTemplateCache.h"

#include <cstdlib>
#include <ctime>
#include <string>

using Vantrel::NarrowString;
using Vantrel::String;

namespace {
// The shortest wait between two looks for incoming mail, in seconds.
constexpr int minEmailCheckInterval = 10;

// A setting read as a signed number: the ini reader gives 0 for a negative value.
int ReadInt(const VIniFile& ini, const char16_t* section, const char16_t* key, int fallback) {
    return static_cast<int>(ini.GetInt(section, key, static_cast<unsigned int>(fallback)));
}
} // namespace

VApplicationServer::VApplicationServer(int logMode) : VWebServer(logMode) {
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
}

VApplicationServer::~VApplicationServer() = default;

int VApplicationServer::Start(int full) {
    const int result = VWebServer::Start(full);
    // The steps from here on use the folders and the ini file, so they follow the base start. A
    // partial or failed start skips them all, and the base's result is returned unchanged whatever
    // they do.
    if (full && result)
        Vantrel::ServerPages::VHTMLTemplateCache::GetInstance().Configure(
            VWebServer::GetCustomTemplatesFolder(), VWebServer::GetFileTemplatesFolder(),
            GetIniFile());
    if (full && result)
        ConfigureFileConcepts();
    if (full && result)
        RegisterTimesheetPeriodCreation();
    if (full && result)
        InstallSecretKey();
    if (full && result) {
        TimesheetReminders::Register();
        ApproverReminders::Register();
        TaskAssignmentNotices::Register();
    }
    return result;
}

void VApplicationServer::InstallSecretKey() {
    // The key that seals the secrets the server must send on lives beside the ini file, out of
    // the database; the first start makes it. Without it those secrets cannot be stored or
    // read, which the features that need them report; the rest of the server runs on.
    const std::u16string_view ini = GetIniFile()->GetFilePath().GetView();
    // Keeps the path up to and including its last slash: "/srv/zq/zqserver.ini" gives "/srv/zq/".
    // With no slash, rfind gives npos, and adding 1 wraps it to 0, so the folder is empty and the
    // key file's name stands alone as a relative path. ConfigureFileConcepts builds the same path
    // to close the folder that holds the key; change both together.
    const String path = String(ini.substr(0, ini.rfind(u'/') + 1)) + VBLSecretBox::KeyFileName;
    try {
        VBLSecretBox::InstallKeyFile(path);
    } catch (const VException& error) {
        // Only a VException ends here, as a log line; an exception of another type would leave
        // Start.
        LogW(u"secret key file [%s]: %s", path, error.GetMessage());
    }
}

int VApplicationServer::ReadConfiguration() {
    VScopedLock lock(GetMutex());
    // When the base cannot read its part, nothing below runs and the fields keep their earlier
    // values.
    if (!VWebServer::ReadConfiguration())
        return 0;
    String serviceName;
    GetServiceName(serviceName);
    // Hex digits are legal in a cookie name whatever characters the service name holds. The same
    // service name gives the same cookie name after a restart, but renaming the service changes
    // it, so browsers' existing cookies are no longer recognised.
    m_cookieName = Vantrel::ComputeMD5HexWide((serviceName + String(u"VantrelCookie")).GetText());

    const VIniFile& ini = *GetIniFile();
    // Folded to 0 or 1, so PRELOAD=5 counts as 1 and a missing key as on. The other switches keep
    // the number as read.
    m_preload = ReadInt(ini, u"SERVER", u"PRELOAD", 1) != 0 ? 1 : 0;
    m_cluster = ReadInt(ini, u"SERVER", u"CLUSTER", 0);
    m_clusterUpdate = ReadInt(ini, u"SERVER", u"CLUSTERUPDATE", 300);
    m_clusterTimeout = ReadInt(ini, u"SERVER", u"CLUSTERTIMEOUT", 600);
    // Below the shortest interval (a negative value too) the mail server would be asked
    // without pause.
    m_emailCheckInterval = ReadInt(ini, u"SERVER", u"GETEMAILFREQUENCY", 300);
    // So 5 becomes 10, -1 is read as 0 and becomes 10, and a missing key stays at 300.
    if (m_emailCheckInterval < minEmailCheckInterval)
        m_emailCheckInterval = minEmailCheckInterval;
    m_profile = ReadInt(ini, u"SERVER", u"PROFILE", 0);
    m_databaseDebug = ReadInt(ini, u"DATABASE", u"DEBUG", 0);
    m_memoryDebug = ReadInt(ini, u"DEBUG", u"MEMORY", 0);
    return 1;
}

void VApplicationServer::LogConfiguration() {
    VScopedLock lock(GetMutex());
    LogW(u"*   templ.dir. = [%s]", VWebServer::GetFileTemplatesFolder());
    if (!VWebServer::GetCustomTemplatesFolder().IsEmpty())
        LogW(u"*   templ.dir. = [%s]", VWebServer::GetCustomTemplatesFolder());
    LogW(u"*    html.dir. = [%s]", VWebServer::GetHtmlFolder());
    if (!GetCustomHtmlFolder().IsEmpty())
        LogW(u"*    html.dir. = [%s]", GetCustomHtmlFolder());
    if (m_cluster)
        Log("* cluster mode = enabled");
    if (m_profile)
        Log("*    profiling = enabled");
    if (m_databaseDebug)
        Log("*     db debug = enabled");
}

String VApplicationServer::GetProductName() {
    return String(u"Orvane");
}

String VApplicationServer::GetProductVersion() {
    return String(u"6.7.0.8");
}

String VApplicationServer::GetBannerText() {
    return String(u"Vantrel Orvane 3.0\n");
}

// A printf-style format with one %s for the error text: a literal percent sign added to this page
// has to be doubled.
String VApplicationServer::GetErrorPageFormat() {
    return String(u"<head><title>Orvane Error</title></head><body><h1>Orvane Error</h1>"
                  u"<p>Orvane cannot process your request due to the following error:<br>\n"
                  u"<b>%s</b><br>\nmost likely due to misconfiguration.<p>Please contact the "
                  u"administrator to resolve this problem.<p></body>");
}

String VApplicationServer::GetIniFileName() {
    return String(u"zqserver.ini");
}

String VApplicationServer::GetBusyPage() {
    // The reception answers before it has read the request, so the page goes out as a
    // complete HTTP response: status line first, then the page with its own headers (the
    // security headers of every answer among them).
    std::string security;
    AppendSecurityHeaders(security);
    // The security lines run straight into Cache-Control, so they must end with their own line
    // break. The empty line after Content-Type closes the headers; a header added later than that
    // would show up as page text. The Refresh tag makes the browser ask again after 15 seconds.
    return u"HTTP/1.1 503 Service Unavailable\r\n" + Vantrel::AnsiToWide(security.c_str()) +
           String(u"Cache-Control: No-Cache\r\nContent-Type: text/html\r\n\r\n<html>\r\n"
                  u"<head><meta HTTP-EQUIV=\"Refresh\" CONTENT=\"15\">\r\n"
                  u"<title>Server Busy</title>\r\n</head>\r\n\r\n<body>\r\n"
                  u"Orvane is currently busy,<BR>\r\n"
                  u"Please wait while it retries your request.<BR>\r\n"
                  u"This may take several minutes.\r\n</body>\r\n</html>\r\n");
}

NarrowString VApplicationServer::GetCookieName() {
    // ReadConfiguration may replace the name on another thread, so the copy is made while the lock
    // is held.
    VScopedLock lock(GetMutex());
    return m_cookieName;
}

String VApplicationServer::GetCompanyName() {
    return String(u"Vantrel Inc.");
}

const VSQLCatalogRoot* VApplicationServer::GetTableCatalogue() {
    // The leading :: picks the global function; without it the method would call itself without
    // end.
    return ::GetTableCatalogue();
}

VRequestWorker* VApplicationServer::CreateWorker(int index) {
    VScopedLock lock(GetMutex());
    return new VUserStatus(this, index);
}

// A worker gets here while it holds the database list's lock, then takes the server's mutex. Code
// that holds the server's mutex must therefore not go on to take the list's lock.
VDatabaseEntry* VApplicationServer::CreateDatabase(const String& name) {
    VScopedLock lock(GetMutex());
    return new VServerSystemContext(name, this);
}

VSession* VApplicationServer::CreateSession(const String& id, VSessionManager* manager) {
    VScopedLock lock(GetMutex());
    return new VUserContext(this, id, manager);
}

// The counts follow the THREAD_ values: 2 covers the monitor (0) and the mailer (1), 3 adds the
// e-mail worker (2). A new thread type needs a higher count here as well as a case in
// CreateExtraThread.
int VApplicationServer::GetExtraThreadCount() {
    return GetBatchProcessing() ? 3 : 2;
}

VApplicationThread* VApplicationServer::CreateExtraThread(int type, int threadIndex) {
    VScopedLock lock(GetMutex());
    switch (type) {
    case THREAD_DBMONITOR:
        return new VDatabaseMonitorThread(this, threadIndex);
    case THREAD_MAILER:
        return new VMailerThread(this, threadIndex);
    case THREAD_EMAILWORKER:
        return new VEmailWorkerThread(this, threadIndex);
    default:
        return nullptr;
    }
}

void VApplicationServer::GetOpenDatabases(VPointerArray& entries) {
    // The list guards itself and lives as long as the server. Holding the server's mutex
    // around it took the two locks in the order opposite to a worker that makes a company's
    // entry (list, then server): the database monitor and that worker could deadlock.
    GetDatabaseList()->GetOpenDatabases(entries);
}

// Defines a getter that reads one field under the server mutex and casts it to the getter's type,
// as the timeout is stored as int but returned unsigned. Each call locks for itself, so two
// settings read in turn may come from either side of a new ReadConfiguration.
#define LOCKED_SETTING(Type, Name, field)                                                          \
    Type VApplicationServer::Name() {                                                              \
        VScopedLock lock(GetMutex());                                                              \
        return static_cast<Type>(field);                                                           \
    }

LOCKED_SETTING(int, IsPreloading, m_preload)
LOCKED_SETTING(int, GetClusterUpdateInterval, m_clusterUpdate)
LOCKED_SETTING(int, GetEmailCheckInterval, m_emailCheckInterval)
LOCKED_SETTING(int, IsMemoryDebug, m_memoryDebug)
LOCKED_SETTING(int, IsClustered, m_cluster)
LOCKED_SETTING(unsigned int, GetClusterTimeout, m_clusterTimeout)
LOCKED_SETTING(int, IsDatabaseDebug, m_databaseDebug)
LOCKED_SETTING(int, IsProfiling, m_profile)

#undef LOCKED_SETTING

String VApplicationServer::GetFileTemplatesFolder() {
    // The base class must be named here: a plain call would find this override again and recurse.
    // The same holds for the two getters below.
    return VWebServer::GetFileTemplatesFolder();
}

String VApplicationServer::GetCustomTemplatesFolder() {
    return VWebServer::GetCustomTemplatesFolder();
}

String VApplicationServer::GetHtmlFolder() {
    return VWebServer::GetHtmlFolder();
}

// Made on first use and kept by the server, so callers must not delete it. While there is no log
// yet the result is null, and a later call tries again. The lock keeps two threads from each
// making a logger.
VLogger* VApplicationServer::GetMainLogger() {
    VScopedLock lock(GetMutex());
    if (!m_logger && GetLog())
        m_logger = std::make_unique<VThreadLogger>(GetLog(), u"main");
    return m_logger.get();
}

int VApplicationServer::SendNotification(ISQLDatabase& database, int templateId,
                                         const VSQLDatum& userId, const VStringPairSet& text,
                                         const VStringPairSet& html) {
    return VEmailNotificationService(*this, database)
        .SendNotification(templateId, userId, text, html);
}

// Despite its name it composes the e-mails at once, on the caller's thread, and drops the result:
// a caller learns of a failure only from the log.
void VApplicationServer::QueueNotification(ISQLDatabase& proxy, int notificationType,
                                           const VSQLDatum& userId, const VStringPairSet& text,
                                           const VStringPairSet& html) {
    SendNotification(proxy, notificationType, userId, text, html);
}

unsigned long VApplicationServer::CountSessions(bool loggedInOnly) {
    // Used without a check, so the session manager must exist before this is called.
    VSessionManager* sessions = GetSessionManager();
    return loggedInOnly ? sessions->GetLoggedInCount() : sessions->GetSessionCount();
}

unsigned int VApplicationServer::CountQueuedRequests() {
    VRequestQueue* queue = GetRequestQueue();
    // With no queue there is nothing waiting, so the count is 0.
    return queue ? queue->GetCount() : 0;
}
