#include "server/VServer.h"

#include "base/VFile.h"
#include "base/VStringArray.h"
#include "data/ISQLDatabase.h"
#include "server/SocketTimeouts.h"
#include "server/VDatabaseEntry.h"
#include "server/VDatabaseList.h"
#include "server/VRequestQueue.h"
#include "server/VSession.h"
#include "server/VSessionManager.h"

using Vantrel::NarrowString;
using Vantrel::String;

namespace {
// Entries listed for a while; the registry owns them.
class VDatabaseEntryArray : public VPointerArray {
public:
    ~VDatabaseEntryArray() override { RemoveAll(); }
    void DestroyElement(void*) override {}
};

const char16_t* const defaultUnavailablePage = u"../html/english/databaseNotAvailable.html";
} // namespace

VServer::VServer(int logMode)
    : m_logMode(logMode), m_databases(std::make_unique<VDatabaseList>(this)),
      m_sessions(std::make_unique<VSessionManager>(this)) {}

// The sessions go first: they hold entries of the registry.
VServer::~VServer() {
    m_sessions.reset();
    m_listDatabase.reset();
    m_databases.reset();
}

void VServer::GetServiceName(String& name) {
    VScopedLock lock(m_mutex);
    name = m_serviceName;
}

int VServer::ReadConfiguration() {
    return 1;
}

String VServer::GetProgramDirectory() {
    return Vantrel::ProgramDirectory();
}

void VServer::OpenIniFile() {
    VScopedLock lock(m_mutex);
    if (m_iniFile)
        return;
    String name = GetIniFileName();
    String directory = GetProgramDirectory();
    m_iniFile = std::make_unique<VIniFile>(name.GetText(), nullptr, directory.GetText());
}

VIniFile* VServer::GetIniFile() {
    VScopedLock lock(m_mutex);
    return m_iniFile.get();
}

unsigned int VServer::ReadBounded(const char16_t* section, const char16_t* key,
                                  unsigned int defaultValue, unsigned int minimum,
                                  unsigned int maximum) {
    unsigned int value = m_iniFile->GetInt(section, key, defaultValue);
    if (value > maximum)
        value = maximum;
    if (value <= minimum)
        value = minimum;
    return value;
}

int VServer::LoadConfiguration() {
    VScopedLock lock(m_mutex);
    if (!m_iniFile || !m_iniFile->IsUsable())
        return 0;
    const VIniFile& ini = *m_iniFile;

    m_serviceName = ini.GetString(u"SERVICE", u"NAME", u"");
    if (m_serviceName.IsEmpty())
        return 0;

    m_port = static_cast<int>(ini.GetInt(u"RECEPTION", u"PORT", 0));
    m_address = ini.GetString(u"RECEPTION", u"IPADDR", u"");
    m_queueSize = ReadBounded(u"RECEPTION", u"QUEUE", GetDefaultQueueSize(), GetMinQueueSize(),
                              GetMaxQueueSize());
    m_workerCount = ReadBounded(u"RECEPTION", u"WORKERS", GetDefaultWorkerCount(),
                                GetMinWorkerCount(), GetMaxWorkerCount());
    m_batchProcessing = ini.GetInt(u"RECEPTION", u"BATCHPROCESSING", 1) != 0 ? 1 : 0;
    m_databaseNotAvailablePage = Vantrel::WideToAnsi(
        ini.GetString(u"RECEPTION", u"DATABASENOTAVAILABLEPAGE", defaultUnavailablePage));
    m_databaseDisabledPage = Vantrel::WideToAnsi(
        ini.GetString(u"RECEPTION", u"DATABASEDISABLEDPAGE", defaultUnavailablePage));
    m_rootRequestRedirectPage =
        Vantrel::WideToAnsi(ini.GetString(u"RECEPTION", u"ROOTREQUESTREDIRECTPAGE", u""));
    m_passingTime = ReadBounded(u"RECEPTION", u"PASSING", 0, GetMinPassing(), GetMaxPassing());
    m_lingeringTime =
        ReadBounded(u"RECEPTION", u"LINGERING", 0, GetMinLingering(), GetMaxLingering());
    m_databaseLingeringTime = ReadBounded(u"SERVER", u"DATABASELINGERING", 0,
                                          GetMinDatabaseLingering(), GetMaxDatabaseLingering());

    m_databaseDriver = ini.GetString(u"DATABASE", u"DRIVER", u"");
    m_databaseServer = ini.GetString(u"DATABASE", u"SERVER", u"");
    if (m_databaseServer.IsEmpty())
        m_databaseServer = ini.GetString(u"DATABASE", u"DSN", u"");
    m_databaseName = ini.GetString(u"DATABASE", u"DBNAME", u"");
    m_databaseUser = ini.GetString(u"DATABASE", u"UID", u"");
    m_databasePassword = ini.GetString(u"DATABASE", u"PWD", u"");
    m_poolSize = ReadBounded(u"DATABASE", u"POOL", 1, GetMinPoolSize(), GetMaxPoolSize());
    m_descriptorPath = ini.GetPath(u"DATABASE", u"DESCRIPTOR", u"");

    Vantrel::SetSocketTimeouts(static_cast<int>(ini.GetInt(u"SOCKETS", u"SENDTIMEOUT", 0)),
                               static_cast<int>(ini.GetInt(u"SOCKETS", u"RECVTIMEOUT", 0)));

    return ReadConfiguration();
}

#define LOCKED_GETTER(Type, Name, field)                                                           \
    Type VServer::Name() {                                                                         \
        VScopedLock lock(m_mutex);                                                                 \
        return field;                                                                              \
    }

LOCKED_GETTER(int, GetPort, m_port)
LOCKED_GETTER(String, GetAddress, m_address)
LOCKED_GETTER(unsigned int, GetQueueSize, m_queueSize)
LOCKED_GETTER(unsigned int, GetWorkerCount, m_workerCount)
LOCKED_GETTER(int, GetBatchProcessing, m_batchProcessing)
LOCKED_GETTER(NarrowString, GetDatabaseNotAvailablePage, m_databaseNotAvailablePage)
LOCKED_GETTER(NarrowString, GetDatabaseDisabledPage, m_databaseDisabledPage)
LOCKED_GETTER(NarrowString, GetRootRequestRedirectPage, m_rootRequestRedirectPage)
LOCKED_GETTER(unsigned int, GetPassingTime, m_passingTime)
LOCKED_GETTER(unsigned int, GetLingeringTime, m_lingeringTime)
LOCKED_GETTER(unsigned int, GetDatabaseLingeringTime, m_databaseLingeringTime)
LOCKED_GETTER(String, GetDatabaseDriver, m_databaseDriver)
LOCKED_GETTER(String, GetDatabaseServer, m_databaseServer)
LOCKED_GETTER(String, GetDatabaseName, m_databaseName)
LOCKED_GETTER(String, GetDatabaseUser, m_databaseUser)
LOCKED_GETTER(String, GetDatabasePassword, m_databasePassword)
LOCKED_GETTER(unsigned int, GetPoolSize, m_poolSize)
LOCKED_GETTER(String, GetDescriptorPath, m_descriptorPath)

#undef LOCKED_GETTER

VServerLog* VServer::GetLog() {
    return nullptr;
}

String VServer::GetBusyPage() {
    return String();
}

void VServer::DoIntervalWork(int, const String&, int) {}

void VServer::GetIntervalDatabaseKeys(int threadIndex, VStringArray& keys) {
    VDatabaseEntryArray entries;
    GetDatabases(threadIndex, entries);
    for (unsigned int i = 0; i < entries.GetCount(); ++i)
        keys.AddStringCopy(static_cast<VDatabaseEntry*>(entries.GetAt(i))->GetKey());
}

unsigned long VServer::ExpireSessions(unsigned int passing, unsigned int lingering,
                                      int threadIndex) {
    return m_sessions->ExpireSessions(passing, lingering, threadIndex);
}

unsigned long VServer::GetSessionCount() {
    return m_sessions->GetSessionCount();
}

void VServer::LogoutAllSessions(int threadIndex) {
    m_sessions->LogoutAllSessions(threadIndex);
}

VDatabaseEntry* VServer::CreateDatabase(const String& name) {
    VScopedLock lock(m_mutex);
    return new VDatabaseEntry(name, GetThreadSlotCount());
}

VSession* VServer::CreateSession(const String& id, VSessionManager*) {
    VScopedLock lock(m_mutex);
    return new VSession(id, this);
}

int VServer::GetThreadSlotCount() {
    VScopedLock lock(m_mutex);
    return static_cast<int>(m_workerCount) + GetExtraThreadSlotCount() + 1;
}

const VSQLCatalogRoot* VServer::GetTableCatalogue() {
    return nullptr;
}

const VSQLCatalogList& VServer::GetTableDefinitions() {
    VScopedLock lock(m_mutex);
    if (!m_tablesLoaded) {
        m_tablesLoaded = 1;
        if (const VSQLCatalogRoot* root = GetTableCatalogue()) {
            for (const VSQLCatalogEntry* entry = root->entries; entry && entry->id != -1; ++entry)
                m_tableDefinitions.AppendCopy(entry);
        }
    }
    return m_tableDefinitions;
}

VSessionManager* VServer::GetSessionManager() {
    return m_sessions.get();
}

VDatabaseList* VServer::GetDatabaseList() {
    return m_databases.get();
}

VDatabaseEntry* VServer::GetListDatabase() {
    VScopedLock lock(m_mutex);
    return m_listDatabase.get();
}

void VServer::SetListDatabase(VDatabaseEntry* entry) {
    VScopedLock lock(m_mutex);
    m_listDatabase.reset(entry);
}

VDatabaseEntry* VServer::GetDatabase(int threadIndex, const String& key) {
    VDatabaseEntry* list = GetListDatabase();
    if (!list)
        return m_databases->GetDefaultDatabase();
    int created = 0;
    return m_databases->GetCompanyDatabase(list->GetProxy(threadIndex), key, created);
}

void VServer::GetDatabases(int threadIndex, VPointerArray& entries) {
    VDatabaseEntry* list = GetListDatabase();
    if (!list) {
        if (VDatabaseEntry* entry = m_databases->GetDefaultDatabase())
            entries.Append(entry);
        return;
    }
    ISQLDatabase* proxy = list->GetProxy(threadIndex);
    VStringArray keys;
    m_databases->ListEnabledCompanyKeys(proxy, keys);
    for (unsigned int i = 0; i < keys.GetCount(); ++i) {
        int created = 0;
        if (VDatabaseEntry* entry = m_databases->GetCompanyDatabase(proxy, *keys.Get(i), created))
            entries.Append(entry);
    }
}

void VServer::CreateRequestQueue() {
    m_requestQueue = std::make_unique<VRequestQueue>(GetQueueSize());
}

void VServer::DestroyRequestQueue() {
    m_requestQueue.reset();
}
