// The context of one company database: what the server keeps per database rather than per
// user.
//
// It is the database's entry (connection, catalogue, one proxy per thread slot) and adds the
// SystemPreferences store with its cache, the UserSettings store, a few ids of table
// SystemInformation loaded once, the database's default language, the theme's style file,
// the login plug-in, the countdowns that pace the background threads, and Windows domain
// logins. Everything that reads or writes goes through the calling thread's proxy, given as a
// proxy or a thread index; the proxies it makes are bound to it (VContextDatabaseProxy), so
// code that holds only a proxy reaches the context through ISQLDatabase::GetContext.
//
// Locks: preference mutex (cache and its countdown), mail mutex (three mail countdowns),
// dashboard mutex, id mutex (the cached ids; it is held while they load, and the two that
// read preferences take the preference mutex inside it), theme mutex (the style path).
#pragma once

#include "app/VLoginDllClient.h"
#include "base/StringT.h"
#include "base/VMutex.h"
#include "base/VStringPairSet.h"
#include "business/configuration/VBLThemeSettings.h"
#include "business/language/VLanguage.h"
#include "data/IDatabaseContext.h"
#include "data/VSQLDatum.h"
#include "server/VDatabaseEntry.h"
#include "serverpages/VHTMLProviderChain.h"

class IApplicationServer;
class VLogger;

class VSystemContext : public VDatabaseEntry,
                       public ISystemContext,
                       public Vantrel::ServerPages::VHTMLValueProvider {
public:
    // The entry of database key with that many proxy slots; preferences are cached when
    // cachePreferences is set (a server that shares its databases with no other).
    VSystemContext(const Vantrel::String& key, IApplicationServer* server, int threadSlotCount,
                   bool cachePreferences);
    ~VSystemContext() override;

    // Loads the per-database state through the thread's proxy: the default language and the
    // languages, the default theme (its failures ignored), the cached ids, and the login
    // plug-in. Returns ConfigureLoginDll's result (1).
    int Load(int threadIndex, VLogger* logger) override;
    // A proxy bound to this context.
    ISQLDatabase* CreateProxy(VMutex* readerMutexes, VMutex* databaseLock, int index,
                              int count) override;

    // --- System preferences and user settings ---
    // The preference's value, empty when there is no row. With caching, a value (also an
    // empty one) is read from the database once until the cache is cleared.
    Vantrel::String& GetSystemPreference(Vantrel::String& value, ISQLDatabase& database,
                                         const char16_t* name) override;
    Vantrel::String GetSystemPreference(ISQLDatabase& database, const char16_t* name);
    // An empty name does nothing; an empty value deletes the row; otherwise the row is
    // updated or inserted in a transaction. The cache takes the value once the database has.
    void SetSystemPreference(ISQLDatabase& database, const char16_t* name,
                             const char16_t* value) override;
    // Uncached: the SettingValue of the user's setting, empty when there is none.
    Vantrel::String GetUserSetting(ISQLDatabase& database, uint32_t userId, const char16_t* name);
    void SetUserSetting(ISQLDatabase& database, uint32_t userId, const char16_t* name,
                        const char16_t* value);

    // --- Ids loaded once through the thread's proxy and kept (null until loaded; a failed
    // load leaves them null) ---
    // RootUserId and DefaultLanguageId of SystemInformation's first row (ERROR_OUTOFRANGE
    // without one).
    VSQLDatum GetRootUserId(int threadIndex) override;
    VSQLDatum GetDefaultLanguageId(int threadIndex) override;
    // The preferences ClientRootId and DepartmentRootId as numbers; null when empty.
    VSQLDatum GetClientRootId(int threadIndex) override;
    VSQLDatum GetDepartmentRootId(int threadIndex);

    VSQLDatabase* GetSQLDatabase() override { return VDatabaseEntry::GetSQLDatabase(); }
    VLanguageRegistry* GetLanguageRegistry() override { return &m_languages; }

    // --- Countdowns of the background threads: true on the first tick and then on every
    // (reload + 1)-th; a trigger makes the next tick true. The preference cache's countdown
    // moves only while the cache holds a value. ---
    bool IsPreferenceCacheDue(unsigned int reload);
    bool IsOutgoingMailDue(unsigned int reload);
    bool IsIncomingMailDue(unsigned int reload);
    bool IsIncomingReplyDue(unsigned int reload);
    bool IsDashboardDue(unsigned int reload);
    void ClearPreferenceCache();
    void TriggerOutgoingMail();
    void TriggerIncomingReplies();
    void TriggerDashboard();
    bool IsCachingPreferences() const { return m_cachePreferences; }

    // --- Theme ---
    // Renders the theme's style file into a new path of the static page folder, which then
    // becomes the style sheet path (also when the template is missing). A file or template
    // failure is logged and leaves the path as it was.
    void ApplyTheme(const VSQLDatum& themeId, int threadIndex);
    Vantrel::String GetStyleSheetPath();
    // Runs the template "style" with the page variable ThemeId into the file; false (and a log
    // line) when the template is missing. "_System.ThemeValues" holds the theme's settings
    // that the setting list accepts, one "name: value;" line each; the others are logged and
    // left out.
    bool WriteStyleFile(ISQLDatabase& proxy, const Vantrel::String& path, const VSQLDatum& themeId);
    // The settings a theme may hold: the variables of the static page folder's site.css
    // (none when it cannot be read).
    VBLThemeSettings::List GetThemeSettingList();

    // --- Login plug-in ---
    // Loads the plug-in the preferences name (LoginDllEnabled, LoginDllFilename,
    // LoginDllParam), or turns the plug-in settings off when it is not given, not under the
    // program directory, or fails to load. Always 1.
    int ConfigureLoginDll(int threadIndex, VLogger* logger);
    VLoginDllClient& GetLoginDll() { return m_loginDll; }

    IApplicationServer* GetServer() const { return m_server; }

    // --- Template values (the "_System." names, compared without regard to case) ---
    // Server and database facts and "_System.Preference.<name>"; other names are left to the
    // next provider.
    bool GetValue(int owner, const Vantrel::String& name, Vantrel::String& out,
                  const VFormatProvider& formats) override;
    // "_System.Preference.<name>" only: the preference is written.
    bool SetValue(int owner, const Vantrel::String& name, const Vantrel::String& value) override;
    // jsfile, cssfile and cssfiletojs (path): the contents of static page folder + path +
    // ".js" or ".css", the last made fit for a single-quoted script string. A path that is
    // empty, absolute, has a drive letter or climbs with ".." is not answered, and neither is
    // a file that cannot be read.
    bool CallModule(int owner, const Vantrel::String& name, const VStringArray& arguments,
                    Vantrel::String& out) override;

    // The proxy of the thread index (VSQLHardException 253 when there is none).
    ISQLDatabase& RequireProxy(int threadIndex);

protected:
    // The server log line, when there is a log.
    void LogLine(VLogger* logger, const char16_t* format, const Vantrel::String& argument);
    void LogLine(VLogger* logger, const char16_t* line);

private:
    struct Countdown {
        unsigned int counter = 0;
        bool Tick(unsigned int reload, bool moves = true);
    };
    // One of the ids: loads it under the id mutex when it is null.
    template <typename LoadFunction>
    VSQLDatum CachedId(VSQLReference& id, LoadFunction load);
    VSQLDatum SystemInformationField(int threadIndex, const char16_t* field);
    VSQLDatum PreferenceId(int threadIndex, const char16_t* name);
    // Sets the preferences in one committed transaction.
    void SetPreferences(ISQLDatabase& proxy,
                        std::initializer_list<std::pair<const char16_t*, const char16_t*>> values);

    bool m_cachePreferences;
    VLoginDllClient m_loginDll;
    VStringPairSet m_preferenceCache;
    Countdown m_preferenceCacheCountdown;
    VMutex m_preferenceMutex;
    VMutex m_mailMutex;
    Countdown m_outgoingMailCountdown;
    Countdown m_incomingMailCountdown;
    Countdown m_incomingReplyCountdown;
    VMutex m_dashboardMutex;
    Countdown m_dashboardCountdown;
    VSQLReference m_rootUserId;
    VSQLReference m_clientRootId;
    VSQLReference m_departmentRootId;
    VMutex m_idMutex;
    IApplicationServer* m_server;
    VSQLReference m_defaultLanguageId;
    VLanguageRegistry m_languages;
    VMutex m_themeMutex;
    Vantrel::String m_styleSheetPath;
};

// Checks a domain user's password when the preference EnableNTLogins allows it; the message
// says why not otherwise. Never throws for a failed logon.
bool LogonDomainUser(ISQLDatabase& proxy, const Vantrel::String& loginName,
                     const Vantrel::String& password, const Vantrel::String& domain,
                     Vantrel::String& message);

namespace VNetApiLibrary {
// The workstation's domain or workgroup; empty when there is none.
Vantrel::String GetWorkstationDomain();
bool IsWindowsNT();
} // namespace VNetApiLibrary

// Whether a preference text means "on": "1", "true" or "yes" in any case, or a nonzero
// number; the empty text is off.
bool PreferenceIsSet(const Vantrel::String& text);
