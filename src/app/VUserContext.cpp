/*
 * Keeps what a session knows of its user and gives it to page templates as "_User." values.
 * BindDatabase supplies the languages and a default language, LoadUserInfo fills in rights,
 * preferences and names for the current user id, and EndSession stores the preferences and wipes
 * the person. The simple fields are read and written under m_mutex, and the language texts are
 * dropped whenever the language id is set. Templates come in through GetValue, SetValue and
 * CallModule, which return false for names they do not know.
 */
#include "app/VUserContext.h"

#include "app/IApplicationServer.h"
#include "app/VSystemContext.h"
#include "base/AsciiText.h"
#include "base/TextEncoding.h"
#include "base/TextUtil.h"
#include "base/VException.h"
#include "base/VLogger.h"
#include "base/VStringArray.h"
#include "business/language/VLanguage.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "server/VSessionManager.h"

using Vantrel::String;

namespace {

const char16_t kUserPrefix[] = u"_User.";
const char16_t kPreferencePrefix[] = u"Preference.";
const char16_t kPermissionPrefix[] = u"Permission.";

// Both sides are put in upper case before they are compared, so "loginname" finds LoginName.
bool EqualsNoCase(const String& text, const char16_t* other) {
    return text.ToUpper().Compare(String(other).ToUpper()) == 0;
}

} // namespace

VUserContext::VUserContext(VServer* server, const String& sessionId, VSessionManager* sessionOwner)
    : VSession(sessionId, server), m_sessionOwner(sessionOwner), m_languageId(SQL_NULLABLE) {
    // Null stands for no language chosen yet, and BindDatabase looks for that before it fills in
    // the default.
    m_languageId.Null();
}

VUserContext::~VUserContext() = default;

// Gives null when no database is bound or the bound one is of another kind, so callers have to
// test the result.
VSystemContext* VUserContext::GetSystemContext() {
    return dynamic_cast<VSystemContext*>(GetDatabase());
}

// --- Accessors ---

#define ZQ_LOCKED_ACCESSORS(Type, Getter, Setter, member)                                          \
    Type VUserContext::Getter() {                                                                  \
        VScopedLock lock(m_mutex);                                                                 \
        return member;                                                                             \
    }                                                                                              \
    void VUserContext::Setter(const Type& value) {                                                 \
        VScopedLock lock(m_mutex);                                                                 \
        member = value;                                                                            \
    }

// The same pair for numbers and flags, whose setter takes the value itself instead of a reference.
#define ZQ_LOCKED_FLAG(Type, Getter, Setter, member)                                               \
    Type VUserContext::Getter() {                                                                  \
        VScopedLock lock(m_mutex);                                                                 \
        return member;                                                                             \
    }                                                                                              \
    void VUserContext::Setter(Type value) {                                                        \
        VScopedLock lock(m_mutex);                                                                 \
        member = value;                                                                            \
    }

// Each line makes a getter and a setter that lock for themselves. A getter returns a copy, so the
// caller holds no reference into a field that another thread may change. Two calls in a row are
// two separate locks, and a change can fall between them.
ZQ_LOCKED_ACCESSORS(String, GetCurrentPage, SetCurrentPage, m_currentPage)
ZQ_LOCKED_ACCESSORS(String, GetLoginName, SetLoginName, m_loginName)
ZQ_LOCKED_ACCESSORS(String, GetLastName, SetLastName, m_lastName)
ZQ_LOCKED_ACCESSORS(String, GetFirstName, SetFirstName, m_firstName)
ZQ_LOCKED_ACCESSORS(String, GetPluginLoginKey, SetPluginLoginKey, m_pluginLoginKey)
ZQ_LOCKED_ACCESSORS(String, GetSignedInLoginName, SetSignedInLoginName, m_signedInLoginName)
ZQ_LOCKED_ACCESSORS(String, GetApiApplicationName, SetApiApplicationName, m_apiApplicationName)
ZQ_LOCKED_ACCESSORS(String, GetApiApplicationStatus, SetApiApplicationStatus,
                    m_apiApplicationStatus)
ZQ_LOCKED_ACCESSORS(String, GetApiBanner, SetApiBanner, m_apiBanner)
ZQ_LOCKED_FLAG(int, IsPluginLoggedIn, SetPluginLoggedIn, m_pluginLoggedIn)
ZQ_LOCKED_FLAG(int, GetSavePassword, SetSavePassword, m_savePassword)
ZQ_LOCKED_FLAG(uint32_t, GetUserId, SetUserId, m_userId)
ZQ_LOCKED_FLAG(uint32_t, GetProxyId, SetProxyId, m_proxyId)
ZQ_LOCKED_FLAG(int, IsProxy, SetIsProxy, m_isProxy)
ZQ_LOCKED_FLAG(int, IsTimeKeeper, SetIsTimeKeeper, m_isTimeKeeper)

#undef ZQ_LOCKED_ACCESSORS
#undef ZQ_LOCKED_FLAG

String VUserContext::GetCgiName() const {
    // The macros above make getters that are not const, so this const one is written out.
    VScopedLock lock(m_mutex);
    return m_cgiName;
}

void VUserContext::SetCgiName(const String& name) {
    VScopedLock lock(m_mutex);
    m_cgiName = name;
}

VSQLDatum VUserContext::GetLanguageId() {
    VScopedLock lock(m_mutex);
    return m_languageId;
}

// A null id is stored as null and means that no language is set.
void VUserContext::SetLanguageId(const VSQLDatum& languageId) {
    {
        // The inner block lets go of the lock before ResetLanguageTexts, which takes it for
        // itself.
        VScopedLock lock(m_mutex);
        if (languageId.IsNull())
            m_languageId.Null();
        else
            m_languageId.SetValue(languageId.Value());
    }
    // The texts belong to the language they were fetched for, so they have to be dropped once the
    // id is set.
    ResetLanguageTexts();
}

// --- Session ---

void VUserContext::BindDatabase(VDatabaseEntry* database, int threadIndex) {
    // Only a system context can supply languages. Any other database goes straight to the base
    // class.
    if (auto* context = dynamic_cast<VSystemContext*>(database)) {
        VScopedLock lock(m_mutex);
        m_languages = context->GetLanguageRegistry();
        // A language the session already has is kept when it is bound again; the default only
        // fills a gap. If the default is null too, the id stays null.
        if (m_languageId.IsNull()) {
            const VSQLDatum language = context->GetDefaultLanguageId(threadIndex);
            if (!language.IsNull())
                m_languageId.SetValue(language.Value());
        }
    }
    // Runs for every kind of database, after the lock has been released.
    VSession::BindDatabase(database, threadIndex);
}

// The database has to be bound and the user id set before this is called. False can also mean that
// the user has no UserInfo row, and by then the permissions and preferences have already been
// loaded.
bool VUserContext::LoadUserInfo(int threadIndex) {
    ISQLDatabase* proxy = GetDatabaseProxy(threadIndex);
    VSystemContext* context = GetSystemContext();
    if (!proxy || !context)
        return false;
    const uint32_t userId = GetUserId();
    m_permissions.Load(*proxy, userId);
    // Emptied first, so that no preference of an earlier load is left among the new ones.
    m_preferences.Clear();
    m_preferences.Load(*proxy, userId);

    VSQLRowSet rows(proxy, u"UserInfo");
    rows.Select(WhereEqual(u"Id", VSQLSequence::VSQLSequenceFromValue(userId)));
    if (rows.GetRowCount() == 0)
        return false;
    const Row& row = rows.GetRow(0);
    SetFirstName(row.GetField(u"FirstName").ValueString());
    SetLastName(row.GetField(u"LastName").ValueString());
    // This replaces the default that BindDatabase may have set, and a null in the row makes the
    // session's language null.
    SetLanguageId(row.GetField(u"LanguageId"));

    // Has to follow the loading of the preferences, as the formats are taken from them.
    VUserPreferenceRules::LoadFormats(m_preferences, *proxy->GetContext(), *this);
    return true;
}

void VUserContext::ReloadPermissions(int threadIndex) {
    // Without a database proxy the permissions stay as they were.
    if (ISQLDatabase* proxy = GetDatabaseProxy(threadIndex))
        m_permissions.Load(*proxy, GetUserId());
}

// Takes the permissions from rows the caller has already read, so this overload needs no database
// proxy.
void VUserContext::ReloadPermissions(VSQLRowSet& read) {
    m_permissions.Take(read);
}

// Does nothing without a database proxy, and the preferences then stay unsaved in memory.
void VUserContext::CommitUserPreferences(int threadIndex) {
    ISQLDatabase* proxy = GetDatabaseProxy(threadIndex);
    if (!proxy)
        return;
    VSystemContext* context = GetSystemContext();
    // The logger is null when there is no system context or no server, and Commit is called with
    // that null.
    VLogger* log =
        context && context->GetServer() ? context->GetServer()->GetMainLogger() : nullptr;
    m_preferences.Commit(*proxy, GetUserId(), log);
}

// The order matters: the plug-in logout needs the login key and the commit needs the user id, so
// both come before the fields are cleared.
void VUserContext::EndSession(int threadIndex) {
    {
        // Held while CommitUserPreferences calls GetUserId, which locks m_mutex again, so the
        // mutex has to be one that its own thread can take twice.
        VScopedLock lock(m_mutex);
        VSystemContext* context = GetSystemContext();
        // A session that nobody is logged in to has no plug-in login to end and no preferences to
        // store, but it is cleared all the same.
        if (context && IsLoggedIn()) {
            if (m_pluginLoggedIn)
                context->GetLoginDll().Logout(m_pluginLoginKey);
            CommitUserPreferences(threadIndex);
        }
        VSession::Logout(threadIndex);
        // Nothing of the person stays with the session: the page it is shown next (the
        // sign-in page after an idle time) has no menu, name or right of theirs.
        m_loginName = String();
        m_signedInLoginName = String();
        m_firstName = String();
        m_lastName = String();
        m_pluginLoginKey = String();
        m_pluginLoggedIn = 0;
        m_userId = 0;
        m_proxyId = 0;
        m_isProxy = 0;
        m_isTimeKeeper = 0;
        m_permissions.SetLimit(nullptr);
        m_permissions.Clear();
        // HasPermission grants everything to a root user, so a flag left standing would give the
        // next user of the session every right.
        SetRootUser(0);
    }
    // Called after the lock is released, so the session manager is not entered with m_mutex held
    // by this method. A session may have no manager.
    if (m_sessionOwner)
        m_sessionOwner->TouchSession(this);
}

// A root user gets 1 for any name, even one that m_permissions does not hold.
int VUserContext::HasPermission(const String& name) {
    if (IsRootUser())
        return 1;
    return m_permissions.IsPermitted(name) ? 1 : 0;
}

// --- Preferences ---

String VUserContext::GetPreference(const String& name) {
    return m_preferences.GetValue(name);
}

// The change goes through the preference rules, which also receive this session, and not straight
// into m_preferences.
void VUserContext::SetPreference(const String& name, const String& value) {
    VUserPreferenceRules::SetPreference(m_preferences, *this, name, value);
}

// --- Language texts ---

void VUserContext::ResetLanguageTexts() {
    VScopedLock lock(m_mutex);
    m_texts.Reset();
}

// Like the text getters after it, this passes the registry and the language id along with the
// request. The lock keeps both, and the texts in m_texts, from changing during the lookup.
String VUserContext::GetMonthName(int month) const {
    VScopedLock lock(m_mutex);
    return m_texts.MonthName(month, m_languages, m_languageId);
}

String VUserContext::GetMonthAbbreviation(int month) const {
    VScopedLock lock(m_mutex);
    return m_texts.MonthAbbreviation(month, m_languages, m_languageId);
}

// Takes the lock as the name getters do, so the search uses the month names of the session's
// current language.
int VUserContext::FindMonthAtStart(const char16_t* run, size_t length) const {
    VScopedLock lock(m_mutex);
    return m_texts.FindMonthAtStart(run, length, m_languages, m_languageId);
}

String VUserContext::GetWeekDayName(int weekday) const {
    VScopedLock lock(m_mutex);
    return m_texts.WeekDayName(weekday, m_languages, m_languageId);
}

String VUserContext::GetWeekDayAbbreviation(int weekday) const {
    VScopedLock lock(m_mutex);
    return m_texts.WeekDayAbbreviation(weekday, m_languages, m_languageId);
}

char16_t VUserContext::GetDecimalCharacter() const {
    VScopedLock lock(m_mutex);
    return m_texts.DecimalCharacter(m_languages, m_languageId);
}

String VUserContext::GetYesNoText(bool value) const {
    VScopedLock lock(m_mutex);
    return m_texts.YesNo(value, m_languages, m_languageId);
}

String VUserContext::GetTrueFalseText(bool value) const {
    VScopedLock lock(m_mutex);
    return m_texts.TrueFalse(value, m_languages, m_languageId);
}

// --- Template values ---

String VUserContext::StyleSheetPath() {
    // Turns the style sheet's file path into one that a page can link to. With the folder
    // "C:\site\html\", the file "C:\site\html\styles\a.css" becomes "../html/styles/a.css".
    VSystemContext* context = GetSystemContext();
    String path = context ? context->GetStyleSheetPath() : String();
    // An absent context leaves the path empty and returns here, so the code below can use context
    // without a test.
    if (path.IsEmpty())
        return u"../html/styles/default.css";
    if (context->GetServer()) {
        const String folder = context->GetServer()->GetHtmlFolder();
        // An empty folder would match the start of any path and put "../html/" before it, so it is
        // ruled out first. A path outside the folder keeps its beginning.
        if (!folder.IsEmpty() && path.Left(folder.GetLength()).Compare(folder) == 0)
            path = String(u"../html/") + path.MidToEnd(folder.GetLength());
    }
    // Runs last, because the folder is compared while the path still has its own separators.
    return path.ReplaceAll(u"\\", u"/");
}

// Appends the value to out. The prefix and the names after it are matched without regard to case.
bool VUserContext::GetValue(int, const String& name, String& out, const VFormatProvider&) {
    if (!Vantrel::Ascii::StartsWithNoCase(name.GetView(), kUserPrefix))
        return false;
    const String key = name.MidToEnd(String(kUserPrefix).GetLength());
    if (Vantrel::Ascii::StartsWithNoCase(key.GetView(), kPreferencePrefix)) {
        // The answer is true whatever GetPreference returns, so a preference without a value does
        // not count as an unknown name.
        out += GetPreference(key.MidToEnd(String(kPreferencePrefix).GetLength()));
        return true;
    }
    if (Vantrel::Ascii::StartsWithNoCase(key.GetView(), kPermissionPrefix)) {
        // "_User.Permission.X" writes 1 or 0 for the permission X, and a root user gets 1 each
        // time.
        out += HasPermission(key.MidToEnd(String(kPermissionPrefix).GetLength())) ? u"1" : u"0";
        return true;
    }
    if (EqualsNoCase(key, u"LoginName"))
        out += GetLoginName();
    else if (EqualsNoCase(key, u"LastName"))
        out += GetLastName();
    else if (EqualsNoCase(key, u"FirstName"))
        out += GetFirstName();
    else if (EqualsNoCase(key, u"FullName")) {
        // Written as last name, comma, first name. Without a first name the comma is left out too.
        const String first = GetFirstName();
        out += GetLastName();
        if (!first.IsEmpty())
            out += String(u", ") + first;
    } else if (EqualsNoCase(key, u"Password")) {
        // No password or stored form is ever written into a page.
    } else if (EqualsNoCase(key, u"SavePassword"))
        out += Vantrel::DecimalText(GetSavePassword());
    else if (EqualsNoCase(key, u"Id"))
        out += Vantrel::DecimalText(GetUserId());
    else if (EqualsNoCase(key, u"IsRootUser"))
        out += Vantrel::DecimalText(IsRootUser());
    else if (EqualsNoCase(key, u"IsProxy"))
        out += Vantrel::DecimalText(IsProxy());
    else if (EqualsNoCase(key, u"ProxyId"))
        out += Vantrel::DecimalText(GetProxyId());
    else if (EqualsNoCase(key, u"IsTimeKeeper"))
        out += Vantrel::DecimalText(IsTimeKeeper());
    else if (EqualsNoCase(key, u"DateFormat"))
        out += CopyFormat(TYPE_DATE);
    else if (EqualsNoCase(key, u"LanguageId"))
        out += GetLanguageId().Format();
    else if (EqualsNoCase(key, u"StyleSheetPath"))
        out += StyleSheetPath();
    else
        return false;
    return true;
}

// Templates can set only preferences and the language. Other names, such as "_User.Id", give false
// and change nothing.
bool VUserContext::SetValue(int, const String& name, const String& value) {
    if (!Vantrel::Ascii::StartsWithNoCase(name.GetView(), kUserPrefix))
        return false;
    const String key = name.MidToEnd(String(kUserPrefix).GetLength());
    if (Vantrel::Ascii::StartsWithNoCase(key.GetView(), kPreferencePrefix)) {
        SetPreference(key.MidToEnd(String(kPreferencePrefix).GetLength()), value);
        return true;
    }
    if (EqualsNoCase(key, u"LanguageId")) {
        // Empty text takes the language away: a null id is passed on, and SetLanguageId drops the
        // texts in either case.
        if (value.IsEmpty()) {
            VSQLReference none(SQL_NULLABLE);
            none.Null();
            SetLanguageId(none);
        } else {
            SetLanguageId(VSQLReference::VSQLReferenceFromText(value.GetText()));
        }
        return true;
    }
    return false;
}

// The three names look up the same text and differ only in its encoding: none for getliteraltext,
// HTML with line breaks for gettext, and a script string for getcstringtext. Another name is
// refused before any lookup.
bool VUserContext::CallModule(int, const String& name, const VStringArray& arguments, String& out) {
    int kind;
    if (name.Compare(String(u"getliteraltext")) == 0)
        kind = Vantrel::TextKind::None;
    else if (name.Compare(String(u"gettext")) == 0)
        kind = Vantrel::TextKind::HtmlLineBreaks;
    else if (name.Compare(String(u"getcstringtext")) == 0)
        kind = Vantrel::TextKind::ScriptString;
    else
        return false;
    const String text = LookupTextOfCall(m_languages, GetLanguageId(), arguments);
    // Text of kind None goes out just as it is stored, so any markup in it reaches the page as
    // markup.
    out += kind == Vantrel::TextKind::None ? text : Vantrel::EncodeTextW(text, kind);
    return true;
}
