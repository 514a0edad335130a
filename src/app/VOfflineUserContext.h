// The context of a user who has no session: what mail sent to a user (notices, the offline
// timesheet) needs to speak to that user. Built on a database proxy and the user's Id, it reads
// the user through VBLUser and gives the user's language to its formats (month and weekday
// names, decimal character), the user's date and time formats, the user's preferences and
// permissions, and the "_User." template values and text functions of the mail templates.
// Preferences changed through it are written back when it goes.
//
// It belongs to the thread that made it, as the proxy does.
#pragma once

#include "app/IPreferenceAccessor.h"
#include "app/VUserPreferenceCache.h"
#include "business/language/VLanguageFormatProvider.h"
#include "business/people/VBLUser.h"
#include "serverpages/VHTMLProviderChain.h"

class ISQLDatabase;

class VOfflineUserContext : public VLanguageFormatProvider,
                            public Vantrel::ServerPages::VHTMLValueProvider,
                            public IPreferenceAccessor {
public:
    // The proxy (not owned) outlives the context. Reads the user's language, preferences,
    // permissions and formats.
    VOfflineUserContext(ISQLDatabase* proxy, const VSQLDatum& userId);
    // Writes the changed preferences; a failure is ignored (nothing throws from here).
    ~VOfflineUserContext() override;
    VOfflineUserContext(const VOfflineUserContext&) = delete;
    VOfflineUserContext& operator=(const VOfflineUserContext&) = delete;

    VBLUser& GetUser() { return m_user; }

    // --- Preferences ---
    Vantrel::String GetPreference(const Vantrel::String& name) override;
    void SetPreference(const Vantrel::String& name, const Vantrel::String& value) override;

    // --- Template values: "_User." variables, gettext and getcstringtext ---
    // The names of a session's context, answered for the user: no password (empty), no proxy
    // or time-keeper state ("0"), the root user by the database's root Id, and the style names
    // of the system preferences ("_User.StyleName", "_User.StyleNameKestrix").
    bool GetValue(int owner, const Vantrel::String& name, Vantrel::String& out,
                  const VFormatProvider& formats) override;
    // "_User.Preference.<name>" as SetPreference; "_User.LanguageId" changes the user's
    // language (and that of the formats).
    bool SetValue(int owner, const Vantrel::String& name, const Vantrel::String& value) override;
    // gettext (key, arguments...): the text in the user's language, else the default one, as it
    // is; getcstringtext: the same made fit for a script string.
    bool CallModule(int owner, const Vantrel::String& name, const VStringArray& arguments,
                    Vantrel::String& out) override;

private:
    bool IsRootUser();

    ISQLDatabase* m_proxy;
    VBLUser m_user;
    VUserPreferenceCache m_preferences;
    VPermissionSet m_permissions;
};
