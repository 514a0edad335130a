/*
 * Keeps the working state of one company database and reaches its tables through the calling
 * thread's proxy, which must exist before Load runs. Load takes the default language first, then
 * the languages, the theme, the cached ids and the login plug-in. Two of the ids and the plug-in
 * settings come from the preference store, where a write goes to the database before the cache.
 * The cache, ids, countdowns and style path are guarded by separate mutexes; preference queries
 * and style rendering run outside their own locks, while an id loads inside its lock.
 */
#include "app/VSystemContext.h"

#include "app/IApplicationServer.h"
#include "app/VHTMLDatabaseRowSetSource.h"
#include "base/VFile.h"
#include "base/VLogger.h"
#include "base/VOutputStream.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"
#include "data/database/VContextDatabaseProxy.h"
#include "platform/DomainLogon.h"
#include "serverpages/VHTMLEngine.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

using Vantrel::String;
using namespace Vantrel::ServerPages;

namespace {

// A null name becomes the empty text, so a condition built from it looks for an empty name instead
// of reading through a null pointer.
VSQLDatum Text(const char16_t* text) {
    return VSQLChar::VSQLCharFromValue(text ? text : u"");
}

VSQLDatum Id(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id);
}

// The style file as the template engine writes it: texts as UTF-8, single characters as one
// byte each.
class VStyleFileStream : public VOutputStream {
public:
    explicit VStyleFileStream(const String& path) : m_file(path, VFile::modeCreate) {}
    void WriteChar(char16_t c) override {
        const char byte = static_cast<char>(c);
        m_file.Write(&byte, 1);
    }
    void WriteBytes(const void* data, unsigned int count) override { m_file.Write(data, count); }
    void WriteText(const String& text) override {
        const Vantrel::NarrowString bytes = Vantrel::WideToUtf8(text.GetText());
        // The length is that of the converted bytes, not of the text: "é" is one character but two
        // bytes in UTF-8.
        m_file.Write(bytes.GetText(), bytes.GetLength());
    }
    void Flush() override {}
    void Close() { m_file.Close(); }

private:
    VFile m_file;
};

// A plug-in file name the server may load: relative, and not leaving the program directory.
bool IsPluginPathAllowed(const String& name) {
    // The empty test comes first because the others read name[0]. The colon test refuses "C:x.dll"
    // as well as "C:\x.dll", since both name a drive.
    if (name.IsEmpty() || name[0] == u'/' || name[0] == u'\\' ||
        (name.GetLength() > 1 && name[1] == u':'))
        return false;
    unsigned int start = 0;
    // Compares one path segment per round, so "plugins/../x.dll" is refused at its second segment
    // while "a..b.dll" passes. With <= a trailing separator yields one last empty segment, which
    // is harmless, and start then moves past the end and stops the loop.
    while (start <= name.GetLength()) {
        unsigned int end = start;
        while (end < name.GetLength() && name[end] != u'/' && name[end] != u'\\')
            ++end;
        if (name.Mid(start, end - start).EqualsText(u".."))
            return false;
        start = end + 1;
    }
    return true;
}

// Deletes the rows of the condition for an empty value; otherwise, in a transaction, sets the
// value field of the first matching row, or inserts a row whose keys nameRow fills.
template <typename NameRow>
void WriteNamedValue(ISQLDatabase& database, const char16_t* table, const VSQLQuery& condition,
                     const char16_t* valueField, const char16_t* value, NameRow nameRow) {
    VSQLRowSet rows(&database, table);
    // Null and empty both mean removal. DeleteWhere takes every row of the condition, whereas the
    // update below touches just one.
    if (value == nullptr || *value == 0) {
        rows.DeleteWhere(condition);
        return;
    }
    // The look-up and the write that depends on it share the transaction; an exception in between
    // leaves before Commit is reached.
    VSQLTransaction transaction(&database);
    rows.Select(condition, nullptr, 0, 1);
    if (rows.GetRowCount() > 0) {
        rows.GetRow(0).GetField(valueField).SetValue(value);
        rows.Update();
    } else {
        Row& row = *rows.AddRow();
        // The keys filled in here must match the condition. Otherwise the next write would not
        // find this row and would insert a second one.
        nameRow(row);
        row.GetField(valueField).SetValue(value);
        rows.Insert();
    }
    transaction.Commit();
}

} // namespace

// Tries the words first, then a number: "2" and "-1" are on, "0" is off, and a text that FromText
// rejects with an exception is off too, so a mistyped preference never stops the caller.
bool PreferenceIsSet(const String& text) {
    const String value = text.Trim();
    if (value.IsEmpty())
        return false;
    if (value.EqualsText(u"true") || value.EqualsText(u"yes"))
        return true;
    VSQLDatum bit = VSQLDatum::VSQLDatumOfType(TYPE_INT);
    try {
        bit.FromText(value.GetText());
    } catch (const Vantrel::Exception&) {
        return false;
    }
    return bit.ValueInt() != 0;
}

// --- Construction and loading ---

VSystemContext::VSystemContext(const String& key, IApplicationServer* server, int threadSlotCount,
                               bool cachePreferences)
    : VDatabaseEntry(key, threadSlotCount), m_cachePreferences(cachePreferences),
      m_rootUserId(SQL_NULLABLE), m_clientRootId(SQL_NULLABLE), m_departmentRootId(SQL_NULLABLE),
      m_server(server), m_defaultLanguageId(SQL_NULLABLE) {}

// An exception that left a destructor would end the program, so one from closing is swallowed
// here.
VSystemContext::~VSystemContext() {
    // The proxies refer to this context: they go before its members do.
    try {
        VDatabaseEntry::Close();
    } catch (const Vantrel::Exception&) {
    }
}

ISQLDatabase* VSystemContext::CreateProxy(VMutex* readerMutexes, VMutex* databaseLock, int index,
                                          int count) {
    return new VContextDatabaseProxy(this, readerMutexes, databaseLock, index, count);
}

// Throws instead of returning null, so callers can use the reference without a test of their own.
ISQLDatabase& VSystemContext::RequireProxy(int threadIndex) {
    ISQLDatabase* proxy = GetProxy(threadIndex);
    if (proxy == nullptr)
        throw VSQLHardException(SQL_ERROR_NOT_CONNECTED,
                                u"VSystemContext: no database proxy for the thread");
    return *proxy;
}

int VSystemContext::Load(int threadIndex, VLogger* logger) {
    ISQLDatabase& proxy = RequireProxy(threadIndex);
    // This stands outside the try below: without a row in SystemInformation the first load throws
    // here and Load fails, while a theme problem further down does not stop it.
    m_languages.SetDefaultLanguageId(GetDefaultLanguageId(threadIndex));
    VLanguageRegistry::LoadLanguages(proxy);
    try {
        VSQLRowSet information(&proxy, u"SystemInformation");
        information.Select();
        ApplyTheme(information.GetRow(0).GetField(u"DefaultThemeId"), threadIndex);
    } catch (const Vantrel::Exception&) {
        // A database without a usable theme runs with the static style sheet.
    }
    // The results are dropped on purpose; the calls fill the cached ids now so that later callers
    // need no query. An id whose preference is empty stays null and is looked up again at each
    // call.
    GetRootUserId(threadIndex);
    GetClientRootId(threadIndex);
    GetDepartmentRootId(threadIndex);
    return ConfigureLoginDll(threadIndex, logger);
}

void VSystemContext::LogLine(VLogger* logger, const char16_t* format, const String& argument) {
    if (logger != nullptr)
        logger->PrintfW(format, argument);
}

// The line goes through "%s" as an argument, so a percent sign in it is printed and not taken for
// a placeholder.
void VSystemContext::LogLine(VLogger* logger, const char16_t* line) {
    if (logger != nullptr)
        logger->PrintfW(u"%s", String(line));
}

// --- System preferences and user settings ---

String& VSystemContext::GetSystemPreference(String& value, ISQLDatabase& database,
                                            const char16_t* name) {
    // The name is copied before value is written, so a name that points into value's own text
    // still works.
    const String key(name ? name : u"");
    if (m_cachePreferences) {
        // The lock covers the look-up only. The query below runs without it, so a slow database
        // does not hold up threads that find their value in the cache; two threads missing the
        // same name may both query.
        VScopedLock lock(m_preferenceMutex);
        if (const String* cached = m_preferenceCache.FindValue(key)) {
            value = *cached;
            return value;
        }
    }
    VSQLRowSet rows(&database, u"SystemPreferences");
    rows.Select(WhereEqual(u"Name", Text(key.GetText())), nullptr, 0, 1);
    if (rows.GetRowCount() > 0)
        rows.GetRow(0).GetField(u"PreferenceValue").ValueString(value);
    else
        value.Clear();
    // The empty text of a missing row is stored as well, which spares a query each time an unset
    // preference is asked for.
    if (m_cachePreferences) {
        VScopedLock lock(m_preferenceMutex);
        m_preferenceCache.Insert(key, value);
    }
    return value;
}

String VSystemContext::GetSystemPreference(ISQLDatabase& database, const char16_t* name) {
    String value;
    GetSystemPreference(value, database, name);
    return value;
}

// A null value is turned into the empty text, which deletes the row. The cache then holds an empty
// entry, the same answer a look-up of the missing row would give.
void VSystemContext::SetSystemPreference(ISQLDatabase& database, const char16_t* name,
                                         const char16_t* value) {
    if (name == nullptr || *name == 0)
        return;
    const String key(name);
    const String text(value ? value : u"");
    WriteNamedValue(database, u"SystemPreferences", WhereEqual(u"Name", Text(name)),
                    u"PreferenceValue", text.GetText(),
                    [&](Row& row) { row.GetField(u"Name").SetValue(key); });
    // Only what the database holds reaches the cache: a failed write above leaves it as it
    // was.
    if (m_cachePreferences) {
        VScopedLock lock(m_preferenceMutex);
        m_preferenceCache.Set(key, text);
    }
}

String VSystemContext::GetUserSetting(ISQLDatabase& database, uint32_t userId,
                                      const char16_t* name) {
    VSQLRowSet rows(&database, u"UserSettings");
    rows.Select(WhereAnd(WhereEqual(u"Name", Text(name)), WhereEqual(u"UserId", Id(userId))),
                nullptr, 0, 1);
    if (rows.GetRowCount() == 0)
        return String();
    return rows.GetRow(0).GetField(u"SettingValue").ValueString();
}

// The user and the name together identify a setting, so the same name can hold a different value
// for each user. Nothing is cached, and the next GetUserSetting reads what was written here.
void VSystemContext::SetUserSetting(ISQLDatabase& database, uint32_t userId, const char16_t* name,
                                    const char16_t* value) {
    if (name == nullptr || *name == 0)
        return;
    WriteNamedValue(database, u"UserSettings",
                    WhereAnd(WhereEqual(u"UserId", Id(userId)), WhereEqual(u"Name", Text(name))),
                    u"SettingValue", value, [&](Row& row) {
                        row.GetField(u"UserId").SetValue(userId);
                        row.GetField(u"Name").SetValue(name);
                    });
}

void VSystemContext::SetPreferences(
    ISQLDatabase& proxy,
    std::initializer_list<std::pair<const char16_t*, const char16_t*>> values) {
    // SetSystemPreference may open a transaction of its own for each value, inside this one, so
    // VSQLTransaction has to allow nesting. The values are written in the order of the list.
    VSQLTransaction transaction(&proxy);
    for (const auto& [name, value] : values)
        SetSystemPreference(proxy, name, value);
    transaction.Commit();
}

// --- Cached ids ---

template <typename LoadFunction>
VSQLDatum VSystemContext::CachedId(VSQLReference& id, LoadFunction load) {
    // The lock is held during the load, so threads that arrive together wait and then find the id
    // instead of querying again. When load throws, the assignment is not reached, the id stays
    // null and the next call tries again.
    VScopedLock lock(m_idMutex);
    if (id.IsNull())
        id = load();
    return id;
}

// Reads one row without a condition, as the table is expected to hold a single row. With an empty
// table GetRow(0) throws.
VSQLDatum VSystemContext::SystemInformationField(int threadIndex, const char16_t* field) {
    VSQLRowSet rows(&RequireProxy(threadIndex), u"SystemInformation");
    rows.Select(nullptr, nullptr, 0, 1);
    return rows.GetRow(0).GetField(field);
}

// The text is trimmed before the test, so a preference of blanks gives a null id rather than a
// failed conversion; " 42 " gives 42.
VSQLDatum VSystemContext::PreferenceId(int threadIndex, const char16_t* name) {
    const String text = GetSystemPreference(RequireProxy(threadIndex), name).Trim();
    VSQLReference id(SQL_NULLABLE);
    if (!text.IsEmpty())
        id.FromText(text.GetText(), u"%i");
    return id;
}

VSQLDatum VSystemContext::GetRootUserId(int threadIndex) {
    return CachedId(m_rootUserId,
                    [&] { return SystemInformationField(threadIndex, u"RootUserId"); });
}

VSQLDatum VSystemContext::GetDefaultLanguageId(int threadIndex) {
    return CachedId(m_defaultLanguageId,
                    [&] { return SystemInformationField(threadIndex, u"DefaultLanguageId"); });
}

// Takes the id mutex and then, inside GetSystemPreference, the preference mutex. Code that holds
// the preference mutex must therefore not ask for this id or the department's, or two threads
// could wait for each other forever.
VSQLDatum VSystemContext::GetClientRootId(int threadIndex) {
    return CachedId(m_clientRootId, [&] { return PreferenceId(threadIndex, u"ClientRootId"); });
}

VSQLDatum VSystemContext::GetDepartmentRootId(int threadIndex) {
    return CachedId(m_departmentRootId,
                    [&] { return PreferenceId(threadIndex, u"DepartmentRootId"); });
}

// --- Countdowns ---

bool VSystemContext::Countdown::Tick(unsigned int reload, bool moves) {
    // With reload 3 the calls give true, false, false, false, true: the first sets the counter to
    // 3, the next three count it down to 0, and the fifth finds 0 again. With reload 0 every call
    // is true.
    if (counter == 0) {
        counter = reload;
        return true;
    }
    if (moves)
        --counter;
    return false;
}

bool VSystemContext::IsPreferenceCacheDue(unsigned int reload) {
    VScopedLock lock(m_preferenceMutex);
    // An empty cache freezes the countdown at its current value, so the time to the next clearing
    // starts to run only once something is cached. A counter already at 0 still answers true, even
    // with an empty cache.
    return m_preferenceCacheCountdown.Tick(reload, !m_preferenceCache.IsEmpty());
}

bool VSystemContext::IsOutgoingMailDue(unsigned int reload) {
    VScopedLock lock(m_mailMutex);
    return m_outgoingMailCountdown.Tick(reload);
}

bool VSystemContext::IsIncomingMailDue(unsigned int reload) {
    VScopedLock lock(m_mailMutex);
    return m_incomingMailCountdown.Tick(reload);
}

bool VSystemContext::IsIncomingReplyDue(unsigned int reload) {
    VScopedLock lock(m_mailMutex);
    return m_incomingReplyCountdown.Tick(reload);
}

bool VSystemContext::IsDashboardDue(unsigned int reload) {
    VScopedLock lock(m_dashboardMutex);
    return m_dashboardCountdown.Tick(reload);
}

// The countdown is left as it is; only the values go, and the next look-up of each name reads the
// database again.
void VSystemContext::ClearPreferenceCache() {
    VScopedLock lock(m_preferenceMutex);
    m_preferenceCache.DeleteAll();
}

// Uses the mutex that IsOutgoingMailDue takes, so the reset cannot fall in the middle of a tick.
// Several triggers before the next tick still give a single true.
void VSystemContext::TriggerOutgoingMail() {
    VScopedLock lock(m_mailMutex);
    m_outgoingMailCountdown.counter = 0;
}

void VSystemContext::TriggerIncomingReplies() {
    VScopedLock lock(m_mailMutex);
    m_incomingReplyCountdown.counter = 0;
}

void VSystemContext::TriggerDashboard() {
    VScopedLock lock(m_dashboardMutex);
    m_dashboardCountdown.counter = 0;
}

// --- Theme ---

namespace {

// "_System.ThemeValues" of the style being written. A request cannot post a "_System." name,
// and elsewhere the system context answers it empty.
class ThemeValues : public VHTMLValueProvider {
public:
    explicit ThemeValues(String values) : m_values(std::move(values)) {}
    // The values are appended to out, and false for other names leaves them to the other providers
    // of the chain.
    bool GetValue(int, const String& name, String& out, const VFormatProvider&) override {
        if (name.CompareIgnoringCase(String(u"_System.ThemeValues")) != 0)
            return false;
        out += m_values;
        return true;
    }
    bool SetValue(int, const String&, const String&) override { return false; }
    bool CallModule(int, const String&, const VStringArray&, String&) override { return false; }

private:
    String m_values;
};

} // namespace

void VSystemContext::ApplyTheme(const VSQLDatum& themeId, int threadIndex) {
    try {
        const String path = m_server->NextStyleFileName();
        // An installed html folder need not have its styles folder yet; a folder that cannot
        // be made shows as the style file that cannot be written.
        std::error_code ignored;
        std::filesystem::create_directories(
            std::filesystem::path(Vantrel::WideToUtf8(path).GetText()).parent_path(), ignored);
        // The result is not tested: a missing template returns false and the new path is still
        // taken over. An exception skips the assignment, so the earlier style sheet stays in use.
        // The lock is taken after the writing, so GetStyleSheetPath does not wait for the
        // rendering.
        WriteStyleFile(RequireProxy(threadIndex), path, themeId);
        VScopedLock lock(m_themeMutex);
        m_styleSheetPath = path;
    } catch (const Vantrel::Exception&) {
        LogLine(m_server->GetMainLogger(),
                u"Could not write to HTML directory set in configuration.  Themes will be "
                u"disabled.");
    }
}

VBLThemeSettings::List VSystemContext::GetThemeSettingList() {
    if (!m_server)
        return {};
    // The file is read anew at each call, so a changed site.css counts from the next theme on. Its
    // bytes are read unaltered and converted as one piece, which keeps multi-byte characters
    // whole.
    std::ifstream in(Vantrel::WideToUtf8(m_server->GetHtmlFolder() + u"site.css").GetText(),
                     std::ios::binary);
    if (!in)
        return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const String text = Vantrel::Utf8ToWide(std::string_view(bytes.str()));
    return VBLThemeSettings::ReadStyleVariables(text.GetView());
}

String VSystemContext::GetStyleSheetPath() {
    // The lock covers making the returned string, because ApplyTheme on another thread may be
    // replacing the path.
    VScopedLock lock(m_themeMutex);
    return m_styleSheetPath;
}

bool VSystemContext::WriteStyleFile(ISQLDatabase& proxy, const String& path,
                                    const VSQLDatum& themeId) {
    // Opening creates the file before the template is looked for, so the path exists even when no
    // template is found.
    VStyleFileStream stream(path);
    // Only what the setting list accepts reaches the style sheet, however it was stored.
    const VBLThemeSettings::List list = GetThemeSettingList();
    VSQLRowSet settings(&proxy, u"ThemeSettings");
    settings.Select(WhereEqual(u"ThemeId", themeId));
    // The map keeps one value per name and sorts by name: rows b=2 and a=1 give the lines "a: 1;"
    // and "b: 2;". When a name occurs twice, the row read later wins.
    std::map<std::u16string, std::u16string> accepted;
    for (int i = 0; i < settings.GetRowCount(); ++i) {
        const String name = settings.GetRow(i).GetField(u"SettingName").Format();
        const String value = settings.GetRow(i).GetField(u"SettingValue").Format();
        // A setting that is accepted but blank is dropped without a log line, so the style sheet's
        // own default applies instead of an empty declaration.
        if (!VBLThemeSettings::Accepts(list, name.GetView(), value.GetView()))
            LogLine(m_server->GetMainLogger(),
                    u"Theme setting [%s] left out of the style: not a setting of the style sheet "
                    u"or not a value of its kind",
                    name);
        else if (!VBLThemeSettings::Trimmed(value.GetView()).empty())
            accepted[std::u16string(name.GetView())] = VBLThemeSettings::Trimmed(value.GetView());
    }
    String values;
    for (const auto& [name, value] : accepted)
        values += String(u"    ") + String(name) + u": " + String(value) + u";\n";
    ThemeValues theme(values);
    // The theme's values live in this local provider and not in the context, so styles rendered at
    // the same time on different threads do not mix their values.
    VHTMLProviderChain chain(proxy.GetIndex());
    chain.AddProvider(this);
    chain.AddProvider(&theme);
    VHTMLDatabaseRowSetSource source(&proxy);
    VHTMLEngine engine(chain, &source);
    engine.SetVariable(u"ThemeId", themeId.ToString());
    bool written = false;
    if (engine.Open(m_server->GetCustomTemplatesFolder(), m_server->GetFileTemplatesFolder(),
                    u"style", u".vhtml")) {
        engine.Run(stream);
        written = true;
    } else {
        LogLine(m_server->GetMainLogger(),
                u"Couldn't load style information, 'style.vhtml' not present");
    }
    stream.Close();
    return written;
}

// --- Login plug-in ---

int VSystemContext::ConfigureLoginDll(int threadIndex, VLogger* logger) {
    ISQLDatabase& proxy = RequireProxy(threadIndex);
    // An absent preference reads as empty and so counts as off. The login page is then switched on
    // again at every load, whatever was stored before.
    if (!PreferenceIsSet(GetSystemPreference(proxy, u"LoginDllEnabled"))) {
        SetSystemPreference(proxy, u"LoginPageEnabled", u"1");
        return 1;
    }
    String fileName = GetSystemPreference(proxy, u"LoginDllFilename");
    if (fileName.IsEmpty()) {
        LogLine(logger, u"Login dll not specified - SystemPreferences::LoginDllFilename");
        // Both settings change together, so that the login page is on whenever the plug-in is
        // turned off. The next load then leaves through the first branch.
        SetPreferences(proxy, {{u"LoginDllEnabled", u"0"}, {u"LoginPageEnabled", u"1"}});
        return 1;
    }
    // Whoever may change a preference must not be able to make the server run any library:
    // only files under the program directory are loaded.
    bool loaded = false;
    if (IsPluginPathAllowed(fileName)) {
        // Nothing is put between the two parts, so the program directory must end with a
        // separator. From here on fileName is the full path, which is what the log lines below
        // show.
        fileName = m_server->GetProgramDirectory() + fileName;
        loaded = m_loginDll.Load(fileName, GetSystemPreference(proxy, u"LoginDllParam"));
    } else {
        LogLine(logger, u"Login dll refused, it must be a file under the program directory - %s",
                fileName);
    }
    if (loaded) {
        LogLine(logger, u"Using login dll - %s", fileName);
    } else {
        LogLine(logger, u"Login dll failed to load - %s", fileName);
        // A refused name arrives here as well, so the log gets two lines for it: the refusal and
        // the failed load.
        SetPreferences(proxy, {{u"LoginPageEnabled", u"1"}, {u"LoginDllEnabled", u"0"}});
    }
    return 1;
}

// --- Domain logins ---

bool LogonDomainUser(ISQLDatabase& proxy, const String& loginName, const String& password,
                     const String& domain, String& message) {
    String enabled;
    proxy.GetContext()->GetSystemPreference(enabled, u"EnableNTLogins");
    // Checked before the platform is asked, so no password is passed on while the preference is
    // off. On success message is left as the caller gave it.
    if (!PreferenceIsSet(enabled)) {
        message = u"Windows NT Domain login integration has been disabled.  Please contact your "
                  u"administrator.";
        return false;
    }
    Vantrel::Platform::DomainServices& services = Vantrel::Platform::GetDomainServices();
    if (!services.IsWindowsNT()) {
        message = u"Windows NT Domain login integration is only supported when running on "
                  u"Windows NT 4.0 or higher.";
        return false;
    }
    String bareDomain = domain;
    // A domain may be given as "\\OFFICE"; the two leading backslashes are cut and LogonUser gets
    // "OFFICE".
    if (bareDomain.CompareN(u"\\\\", 2) == 0)
        bareDomain = bareDomain.MidToEnd(2);
    const uint32_t error =
        services.LogonUser(loginName.GetText(), bareDomain.GetText(), password.GetText());
    if (error == 0)
        return true;
    ISystemContext* context = proxy.GetContext()->GetSystemContext();
    // The cast gives null for a context of another kind, and then nothing is logged; the user's
    // message does not depend on the log.
    auto* system = dynamic_cast<VSystemContext*>(context);
    VLogger* log = system != nullptr ? system->GetServer()->GetMainLogger() : nullptr;
    auto logLine = [&](const char16_t* line) {
        if (log != nullptr)
            log->PrintfW(u"%s", String(line));
    };
    // The user gets a general text, and the technical cause goes to the log. A wrong name or
    // password is an everyday event and is the one case without a log line.
    switch (error) {
    case Vantrel::Platform::kDomainErrorAccessDenied:
        logLine(u"Access denied when attempting to do a domain login");
        message = u"The system could not log you on.";
        break;
    case Vantrel::Platform::kDomainErrorPrivilegeNotHeld:
        logLine(u"Error 'Privilege Not Held' occured while attempting to do a domain login. The "
                u"application must be running as an NT service to perform domain logins.");
        message = u"The system could not log you on.";
        break;
    case Vantrel::Platform::kDomainErrorLogonFailure:
        message = u"Invalid user name or password.";
        break;
    // An unforeseen code is logged with its number, since the message shown to the user does not
    // tell it apart from the first two cases.
    default:
        if (log != nullptr)
            log->PrintfW(u"LogonUser failed with error number %d", static_cast<int>(error));
        message = u"The system could not log you on.";
        break;
    }
    return false;
}

// Asks the platform at each call and keeps nothing, so a change of domain shows at the next call.
String VNetApiLibrary::GetWorkstationDomain() {
    const std::u16string domain = Vantrel::Platform::GetDomainServices().GetWorkstationDomain();
    return String(domain.c_str());
}

bool VNetApiLibrary::IsWindowsNT() {
    return Vantrel::Platform::GetDomainServices().IsWindowsNT();
}
