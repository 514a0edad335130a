/*
 * Answers formats, preferences and "_User." template names for a user by Id, without a session.
 * The constructor loads the user, then permissions and preferences, and derives the formats from
 * the preferences. Template reads and writes split the name by prefix and end in the user record,
 * the preference cache or the permission set. Changed preferences stay in the cache until the
 * destructor commits them, so the proxy must still be usable then.
 */
#include "app/VOfflineUserContext.h"

#include "base/TextEncoding.h"
#include "base/TextUtil.h"
#include "base/VStringArray.h"
#include "business/language/VLanguage.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"

using Vantrel::String;

namespace {

// The rest of the text after the prefix, compared without regard to case; false without it.
bool TakePrefix(const String& text, const char16_t* prefix, String& rest) {
    // "_user.Preference.X" with the prefix "_User." leaves "Preference.X", in its own case. A text
    // equal to the prefix leaves an empty rest and still counts as a match; without a match, rest
    // is untouched.
    const String head(prefix);
    if (text.GetLength() < head.GetLength() ||
        text.Left(head.GetLength()).CompareIgnoringCase(head) != 0)
        return false;
    rest = text.MidToEnd(head.GetLength());
    return true;
}

bool Is(const String& text, const char16_t* name) {
    return text.CompareIgnoringCase(String(name)) == 0;
}

VSQLReference NoLanguage() {
    VSQLReference none(SQL_NULLABLE);
    none.Null();
    return none;
}

} // namespace

// The format base is built before m_user can be read, so it starts with a null language and gets
// the real one in the body.
VOfflineUserContext::VOfflineUserContext(ISQLDatabase* proxy, const VSQLDatum& userId)
    : VLanguageFormatProvider(proxy->GetContext(), NoLanguage()), m_proxy(proxy),
      m_user(proxy, userId) {
    SetLanguageId(m_user.GetLanguageId());
    m_permissions.Load(*proxy, m_user.GetIdValue());
    m_preferences.Load(*proxy, m_user.GetIdValue());
    // Needs the preferences loaded above, since the formats are taken from them.
    VUserPreferenceRules::LoadFormats(m_preferences, *proxy->GetContext(), *this);
}

VOfflineUserContext::~VOfflineUserContext() {
    try {
        // An exception leaving a destructor would end the process, hence the catch of everything.
        m_preferences.Commit(*m_proxy, m_user.GetIdValue(), nullptr);
    } catch (...) {
        // The mail that used the context has gone out; a preference it could not keep is lost.
    }
}

bool VOfflineUserContext::IsRootUser() {
    const VSQLDatum root = m_proxy->GetContext()->GetRootUserId();
    // With no root Id in the database nobody is root; the null test must come before the value is
    // read.
    return !root.IsNull() && root.Value() == m_user.GetIdValue();
}

// --- Preferences ---

String VOfflineUserContext::GetPreference(const String& name) {
    return m_preferences.GetValue(name);
}

void VOfflineUserContext::SetPreference(const String& name, const String& value) {
    VUserPreferenceRules::SetPreference(m_preferences, *this, name, value);
}

// --- Template values ---

bool VOfflineUserContext::GetValue(int, const String& name, String& out, const VFormatProvider&) {
    // Text is appended to out, never assigned, and an unknown name returns false with out
    // unchanged.
    String key;
    if (!TakePrefix(name, u"_User.", key))
        return false;
    String rest;
    if (TakePrefix(key, u"Preference.", rest)) {
        out += GetPreference(rest);
        return true;
    }
    if (TakePrefix(key, u"Permission.", rest)) {
        // The root user gets "1" for whatever permission is asked, without a look at the
        // permission set.
        out += IsRootUser() || m_permissions.IsPermitted(rest) ? u"1" : u"0";
        return true;
    }
    // The style names of the company, with the names of the shipped styles when none is set.
    auto style = [this](const char16_t* preference, const char16_t* shipped) {
        String value;
        m_proxy->GetContext()->GetSystemPreference(value, preference);
        return value.IsEmpty() ? String(shipped) : value;
    };
    if (Is(key, u"LoginName"))
        out += m_user.GetLoginName();
    else if (Is(key, u"LastName"))
        out += m_user.GetLastName();
    else if (Is(key, u"FirstName"))
        out += m_user.GetFirstName();
    else if (Is(key, u"FullName")) {
        // Gives "Last, First", or the last name alone, without a comma, when the first name is
        // empty.
        const String first = m_user.GetFirstName();
        out += m_user.GetLastName();
        if (!first.IsEmpty())
            out += String(u", ") + first;
    } else if (Is(key, u"Password")) {
        // A user without a session has given no password.
    } else if (Is(key, u"SavePassword") || Is(key, u"IsProxy") || Is(key, u"ProxyId") ||
               Is(key, u"IsTimeKeeper"))
        out += u"0";
    else if (Is(key, u"Id"))
        out += Vantrel::DecimalText(m_user.GetIdValue());
    else if (Is(key, u"IsRootUser"))
        out += IsRootUser() ? u"1" : u"0";
    else if (Is(key, u"DateFormat"))
        out += CopyFormat(TYPE_DATE);
    else if (Is(key, u"LanguageId"))
        out += m_user.GetLanguageId().Format();
    else if (Is(key, u"StyleName"))
        out += style(u"StyleName", u"default");
    else if (Is(key, u"StyleNameKestrix"))
        out += style(u"StyleNameKestrix", u"kestrix");
    else
        return false;
    return true;
}

bool VOfflineUserContext::SetValue(int, const String& name, const String& value) {
    String key;
    if (!TakePrefix(name, u"_User.", key))
        return false;
    String rest;
    if (TakePrefix(key, u"Preference.", rest)) {
        SetPreference(rest, value);
        return true;
    }
    if (!Is(key, u"LanguageId"))
        return false;
    // Stays null when the value is empty, so an empty text clears the user's language.
    VSQLReference language = NoLanguage();
    if (!value.IsEmpty())
        language = VSQLReference::VSQLReferenceFromText(value.GetText());
    m_user.SetLanguageId(language);
    // The language is held twice: text lookups read it from m_user, the formats from the base
    // class. Setting just one would mix two languages in the same mail.
    SetLanguageId(language);
    return true;
}

bool VOfflineUserContext::CallModule(int, const String& name, const VStringArray& arguments,
                                     String& out) {
    // Function names must match in exact case, unlike the variable names above: "GetText" is not
    // answered here.
    const bool script = name.Compare(String(u"getcstringtext")) == 0;
    if (!script && name.Compare(String(u"gettext")) != 0)
        return false;
    const String text = LookupTextOfCall(m_proxy->GetContext()->GetLanguageRegistry(),
                                         m_user.GetLanguageId(), arguments);
    out += script ? Vantrel::EncodeTextW(text, Vantrel::TextKind::ScriptString) : text;
    return true;
}
