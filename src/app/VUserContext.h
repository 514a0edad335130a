// The application's session: who the user is (Id, login name, names, proxy state), the user's
// preferences with their write-back cache, the user's permissions, the user's language with
// its month and weekday names loaded on first use, the user's date and time formats, and the
// "_User." template variables and the language text functions of the pages.
//
// A session is bound to one company database (its VSystemContext); the context reaches the
// database through the proxy of the calling thread. Every member access takes the context's
// mutex: the requests of one session (a browser's tabs) may run at once. The sign-in password
// is never kept and never shown.
#pragma once

#include "app/IPreferenceAccessor.h"
#include "app/VUserPreferenceCache.h"
#include "base/StringT.h"
#include "base/VMutex.h"
#include "business/language/VLanguageTextCache.h"
#include "data/VSQLDatum.h"
#include "server/VSession.h"
#include "serverpages/VHTMLProviderChain.h"

#include <cstdint>
#include <string>

class VLanguageRegistry;
class VSessionManager;
class VSystemContext;

class VUserContext : public VSession,
                     public Vantrel::ServerPages::VHTMLValueProvider,
                     public IPreferenceAccessor {
public:
    VUserContext(VServer* server, const Vantrel::String& sessionId, VSessionManager* sessionOwner);
    ~VUserContext() override;

    // Fills the context after sign-in for the user Id set before: permissions, preferences,
    // names, language and formats. False (names, language and formats left as they were) when
    // the user has no UserInfo row.
    bool LoadUserInfo(int threadIndex);
    // Reads the user's permissions again (within the set's limit); every signed-in request does
    // so before anything runs, so that a changed role or grant holds from the next request on.
    void ReloadPermissions(int threadIndex);
    // The same from the rows of a VPermissionSet::Read the caller has selected.
    void ReloadPermissions(VSQLRowSet& read);
    // Logs the user out of the login plug-in when it signed him in, commits the preferences
    // (a failure is logged), then logs the session out and forgets who was signed in (names,
    // ids, rights); the session manager then files the session as not logged in.
    void EndSession(int threadIndex);
    void Logout(int threadIndex) override { EndSession(threadIndex); }
    // A session without a language takes the database's default language.
    void BindDatabase(VDatabaseEntry* database, int threadIndex) override;
    // Forgets the language texts, so that the next use reads them in the current language.
    virtual void ResetLanguageTexts();
    // Writes the changed preferences through the thread's proxy.
    void CommitUserPreferences(int threadIndex);

    // --- Identity and state ---
    Vantrel::String GetCgiName() const;
    void SetCgiName(const Vantrel::String& name);
    Vantrel::String GetCurrentPage();
    void SetCurrentPage(const Vantrel::String& page);
    Vantrel::String GetLoginName();
    void SetLoginName(const Vantrel::String& name);
    Vantrel::String GetLastName();
    void SetLastName(const Vantrel::String& name);
    Vantrel::String GetFirstName();
    void SetFirstName(const Vantrel::String& name);
    Vantrel::String GetPluginLoginKey();
    void SetPluginLoginKey(const Vantrel::String& key);
    int IsPluginLoggedIn();
    void SetPluginLoggedIn(int loggedIn);
    int GetSavePassword();
    void SetSavePassword(int save);
    Vantrel::String GetSignedInLoginName();
    void SetSignedInLoginName(const Vantrel::String& name);
    uint32_t GetUserId();
    void SetUserId(uint32_t id);
    uint32_t GetProxyId();
    void SetProxyId(uint32_t id);
    int IsProxy();
    void SetIsProxy(int proxy);
    int IsTimeKeeper();
    void SetIsTimeKeeper(int timeKeeper);
    Vantrel::String GetApiApplicationName();
    void SetApiApplicationName(const Vantrel::String& name);
    Vantrel::String GetApiApplicationStatus();
    void SetApiApplicationStatus(const Vantrel::String& status);
    // The banner the XML API's HelloAction gave the application: its login answer is derived
    // from it.
    Vantrel::String GetApiBanner();
    void SetApiBanner(const Vantrel::String& banner);
    VSQLDatum GetLanguageId();
    void SetLanguageId(const VSQLDatum& languageId);

    VUserPreferenceCache& GetPreferences() { return m_preferences; }
    // The permission of the action for the user (the root user has every one). Every gate
    // reads this set: a substitute's holds only what the grant allows.
    int HasPermission(const Vantrel::String& name);
    VPermissionSet& GetPermissions() { return m_permissions; }

    // --- Preferences ---
    Vantrel::String GetPreference(const Vantrel::String& name) override;
    void SetPreference(const Vantrel::String& name, const Vantrel::String& value) override;

    // --- Language texts of the formats ---
    Vantrel::String GetMonthName(int month) const override;
    Vantrel::String GetMonthAbbreviation(int month) const override;
    int FindMonthAtStart(const char16_t* run, size_t length) const override;
    Vantrel::String GetWeekDayName(int weekday) const override;
    Vantrel::String GetWeekDayAbbreviation(int weekday) const override;
    char16_t GetDecimalCharacter() const override;
    Vantrel::String GetYesNoText(bool value) const override;
    Vantrel::String GetTrueFalseText(bool value) const override;

    // --- Template values: "_User." variables and the text functions ---
    bool GetValue(int owner, const Vantrel::String& name, Vantrel::String& out,
                  const VFormatProvider& formats) override;
    bool SetValue(int owner, const Vantrel::String& name, const Vantrel::String& value) override;
    bool CallModule(int owner, const Vantrel::String& name, const VStringArray& arguments,
                    Vantrel::String& out) override;

private:
    VSystemContext* GetSystemContext();
    Vantrel::String StyleSheetPath();

    VSessionManager* m_sessionOwner;
    // The languages of the bound database.
    VLanguageRegistry* m_languages = nullptr;
    Vantrel::String m_cgiName;
    Vantrel::String m_currentPage;
    Vantrel::String m_loginName;
    Vantrel::String m_lastName;
    Vantrel::String m_firstName;
    Vantrel::String m_pluginLoginKey;
    Vantrel::String m_signedInLoginName;
    Vantrel::String m_apiApplicationName;
    Vantrel::String m_apiApplicationStatus;
    Vantrel::String m_apiBanner;
    uint32_t m_userId = 0;
    uint32_t m_proxyId = 0;
    int m_pluginLoggedIn = 0;
    int m_savePassword = 0;
    int m_isProxy = 0;
    int m_isTimeKeeper = 0;
    VSQLReference m_languageId;
    VUserPreferenceCache m_preferences;
    VPermissionSet m_permissions;
    mutable VLanguageTextCache m_texts;
    mutable VMutex m_mutex;
};
