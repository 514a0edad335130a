#include "app/VDatabaseMonitorThread.h"

#include "app/IDashboardAnalytics.h"
#include "app/VApplicationServer.h"
#include "app/VServerSystemContext.h"
#include "base/VDirectoryIterator.h"
#include "base/VFile.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "data/VSQLTransaction.h"
#include "serverpages/VHTMLTemplateCache.h"

#include <filesystem>
#include <set>
#include <utility>

using Vantrel::String;
using Vantrel::ServerPages::VHTMLTemplateCache;

namespace {

constexpr const char16_t* templateExtension = u".vhtml";
// Lines of preload.dat longer than this are cut.
constexpr unsigned int maxListLine = 256;
// Sub-folders deeper than this are not preloaded (a link back up the tree must end).
constexpr int maxFolderDepth = VHTMLTemplateCache::maxIncludeDepth;

// The system context of an open database, or null for an entry of another kind.
VServerSystemContext* ContextOf(void* entry) {
    return dynamic_cast<VServerSystemContext*>(static_cast<VDatabaseEntry*>(entry));
}

String Utf8Text(const char* text) {
    return Vantrel::Utf8ToWide(text);
}

bool FolderExists(const String& folder) {
    std::error_code error;
    return std::filesystem::is_directory(Vantrel::WideToUtf8(folder).GetText(), error);
}

// The depth of a relative folder: its number of separators after the leading "./".
int FolderDepth(const String& relativeFolder) {
    int depth = 0;
    for (unsigned int i = 0; i < relativeFolder.GetLength(); ++i)
        if (relativeFolder.GetText()[i] == u'/')
            ++depth;
    return depth;
}

} // namespace

VDatabaseMonitorThread::VDatabaseMonitorThread(VApplicationServer* server, int threadIndex,
                                               IDashboardAnalytics* analytics)
    : VApplicationThread(server, threadIndex, u"dbmonitor"), m_application(server),
      m_analytics(analytics) {}

VDatabaseMonitorThread::~VDatabaseMonitorThread() {
    Shutdown(kPassInterval);
}

void VDatabaseMonitorThread::Run() {
    PrepareDatabases();
    while (!WaitForStop(m_interval))
        RunPass();
}

void VDatabaseMonitorThread::PrepareDatabases() {
    IDashboardAnalytics& analytics = m_analytics ? *m_analytics : GetDashboardAnalytics();
    VDatabaseEntryList databases;
    m_application->GetOpenDatabases(databases);
    for (unsigned int i = 0; i < databases.GetCount() && !GetStopFlag(); ++i) {
        VServerSystemContext* context = ContextOf(databases.GetAt(i));
        ISQLDatabase* proxy = context ? context->GetProxy(GetThreadIndex()) : nullptr;
        if (!proxy)
            continue;
        try {
            analytics.InitializeKestrixObjects(*proxy);
        } catch (const VException& e) {
            LogW(u"Kestrix initialization failed - %s", e.GetMessage());
        } catch (const Vantrel::Exception& e) {
            LogW(u"Kestrix initialization failed - %s", String(e.GetCodeName()));
        }
        try {
            InitializeReportPreFilters(this, *proxy);
        } catch (const VException& e) {
            LogW(u"Report initialization failed - %s", e.GetMessage());
        } catch (const Vantrel::Exception& e) {
            LogW(u"Report initialization failed - %s", String(e.GetCodeName()));
        }
    }
    if (m_application->IsPreloading() && !GetStopFlag()) {
        PreloadTemplates(String(u"./"));
        VHTMLTemplateCache::GetInstance().ClearMacros();
    }
}

void VDatabaseMonitorThread::RunPass() {
    VDatabaseEntryList open;
    m_application->GetOpenDatabases(open);
    for (unsigned int i = 0; i < open.GetCount(); ++i)
        if (VServerSystemContext* context = ContextOf(open.GetAt(i)))
            if (context->IsPreferenceCacheDue(kReload))
                context->ClearPreferenceCache();

    if (!m_application->GetBatchProcessing())
        return;
    IDashboardAnalytics& analytics = m_analytics ? *m_analytics : GetDashboardAnalytics();
    try {
        VDatabaseEntryList databases;
        m_application->GetDatabases(GetThreadIndex(), databases);
        for (unsigned int i = 0; i < databases.GetCount() && !GetStopFlag(); ++i) {
            VServerSystemContext* context = ContextOf(databases.GetAt(i));
            ISQLDatabase* proxy = context ? context->GetProxy(GetThreadIndex()) : nullptr;
            if (!proxy || !context->IsDashboardDue(kReload))
                continue;
            context->DeleteStaleServerStatus(GetThreadIndex());
            VKestrixSchedulerContext scheduler(context->GetServerStatusId(), this);
            if (analytics.RunKestrixScheduler(*proxy, scheduler))
                context->TriggerDashboard();
        }
    } catch (const VException& e) {
        LogW(u"* Exception %u [%s]", static_cast<unsigned int>(e.GetCode()), e.GetMessage());
    } catch (const Vantrel::Exception& e) {
        LogW(u"* Exception %u [%s]", static_cast<unsigned int>(e.GetCode()),
             String(e.GetCodeName()));
    }
}

void VDatabaseMonitorThread::PreloadPage(const String& pageName, const String& extension) {
    VHTMLTemplateCache& cache = VHTMLTemplateCache::GetInstance();
    try {
        cache.GetPage(m_application->GetCustomTemplatesFolder(),
                      m_application->GetFileTemplatesFolder(), pageName, extension, true);
    } catch (const VException& e) {
        LogW(u"%s", e.GetMessage());
    } catch (const Vantrel::Exception& e) {
        LogW(u"%s - %s", pageName, String(e.GetCodeName()));
    }
}

void VDatabaseMonitorThread::PreloadTemplates(const String& relativeFolder) {
    const String folder = m_application->GetFileTemplatesFolder();
    if (relativeFolder == String(u"./"))
        PreloadFromList(m_application->GetCustomTemplatesFolder(), folder);

    const String path = folder + relativeFolder;
    if (!FolderExists(path)) {
        LogW(u"Couldn't preload templates - %s",
             String(Vantrel::Exception(Vantrel::ERROR_SYSTEM).GetCodeName()));
        return;
    }
    // The page name is relative to the template folder, without a leading "./".
    String prefix = relativeFolder;
    if (prefix.GetLength() >= 2 && prefix.GetText()[0] == u'.' && prefix.GetText()[1] == u'/')
        prefix = prefix.MidToEnd(2);

    VDirectoryIterator listing;
    VFile entry;
    listing.Open(path.GetText(), u"*.vhtml");
    std::vector<String> pages;
    for (bool more = listing.First(entry); more; more = listing.Next(entry))
        if (!entry.IsDirectory())
            pages.push_back(entry.GetPath());
    listing.Close();
    const unsigned int extensionLength = String(templateExtension).GetLength();
    for (const String& name : pages) {
        if (GetStopFlag())
            return;
        PreloadPage(prefix + name.Left(name.GetLength() - extensionLength),
                    String(templateExtension));
    }

    if (FolderDepth(prefix) >= maxFolderDepth)
        return;
    std::vector<String> folders;
    listing.Open(path.GetText(), u"*");
    for (bool more = listing.First(entry); more; more = listing.Next(entry)) {
        const String& name = entry.GetPath();
        if (entry.IsDirectory() && name != String(u".") && name != String(u".."))
            folders.push_back(name);
    }
    listing.Close();
    for (const String& name : folders) {
        if (GetStopFlag())
            return;
        PreloadTemplates(relativeFolder + name + String(u"/"));
    }
}

void VDatabaseMonitorThread::PreloadFromList(const String& customFolder, const String& folder) {
    (void)customFolder; // the cache looks in the custom folder itself
    VFile list;
    try {
        list.Open(folder + String(u"preload.dat"), VFile::modeRead);
    } catch (const Vantrel::Exception&) {
        return;
    }
    char line[maxListLine + 1];
    for (;;) {
        if (GetStopFlag())
            return;
        unsigned int count = list.ReadLine(line, maxListLine);
        if (count == 0)
            break;
        line[count < maxListLine ? count : maxListLine] = '\0';
        String entry = Utf8Text(line).Trim();
        if (entry.IsEmpty())
            continue;
        unsigned int at = 0;
        if (entry.FindLast(u'.', at, entry.GetLength())) {
            PreloadPage(entry.Left(at), entry.MidToEnd(at));
        } else {
            const char16_t last = entry.GetText()[entry.GetLength() - 1];
            if (last != u'/' && last != u'\\')
                entry += String(u"/");
            PreloadTemplates(entry);
        }
    }
}

void InitializeReportPreFilters(VNamedThread* thread, ISQLDatabase& proxy) {
    auto stopped = [thread] { return thread != nullptr && thread->GetStopFlag() != 0; };
    proxy.DeleteWhere(u"RpAvailPrefilters", WhereFieldsEqual(u"RootActionId", u"RootActionId"));
    if (stopped())
        return;

    VSQLRowSet reports(&proxy, u"Rp_V_RpTbSecurity");
    reports.Select(
        WhereAnd(WhereEqual(u"IsRootReport", VSQLInt::VSQLIntFromValue(1)),
                 WhereAnd(WhereEqual(u"RoleId", VSQLReference::VSQLReferenceFromValue(0)),
                          WhereNotEqual(u"Virtual_Table", VSQLChar::VSQLCharFromValue(u"dummy")))));

    VSQLTransaction transaction(&proxy);
    VSQLRowSet filters(&proxy, u"RpAvailPrefilters");
    // One root action may secure several tables; each of its filters is added once.
    std::set<std::pair<uint32_t, std::u16string>> added;
    auto add = [&](const VSQLDatum& actionId, const char16_t* name) {
        if (!added.insert({actionId.IsNull() ? 0u : actionId.Value(), name}).second)
            return;
        Row& row = *filters.AddRow();
        row.GetField(u"RootActionId") = actionId;
        row.GetField(u"PreFilterName").SetValue(String(name));
    };
    ISQLCatalog* catalogue = proxy.GetCatalog();
    for (int i = 0; i < reports.GetRowCount(); ++i) {
        const Row& report = reports.GetRow(i);
        const VSQLDatum& actionId = report.GetField(u"ActionId");
        add(actionId, u"ALL");
        const String table = report.GetField(u"Physical_Table").ValueString().Trim();
        const int index = table.IsEmpty() || catalogue == nullptr
                              ? -1
                              : catalogue->FindTableIfAny(table.GetText());
        if (index >= 0) {
            const VSQLTable* definition = catalogue->GetTable(index);
            String field;
            for (int f = 0; f < definition->GetFieldCount(); ++f) {
                definition->GetFieldName(field, f);
                if (field == u"userid") {
                    add(actionId, u"MYSELF");
                    add(actionId, u"MYUSERID");
                } else if (field == u"projectid") {
                    add(actionId, u"MYPROJECTID");
                    add(actionId, u"MYCLIENTPROJECTID");
                }
            }
        }
        if (stopped())
            return;
    }
    if (filters.GetRowCount() > 0)
        filters.Insert();
    transaction.Commit();
}
