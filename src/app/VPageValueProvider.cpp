#include "app/VPageValueProvider.h"

#include "app/VUserContext.h"
#include "app/VUserStatus.h"
#include "base/Exception.h"
#include "business/VBLCurrency.h"
#include "platform/ProcessAccount.h"

#include <string_view>

using Vantrel::String;

namespace {

constexpr std::u16string_view systemPrefix = u"_System.";
constexpr std::u16string_view cookiePrefix = u"_Cookie.";
// The longest account name a template is given.
constexpr unsigned int maxAccountName = 255;

bool SameText(std::u16string_view a, std::u16string_view b) {
    return String(a).CompareIgnoringCase(String(b)) == 0;
}

// The rest of the name after the prefix (compared without regard to case), or false.
bool AfterPrefix(const String& name, std::u16string_view prefix, std::u16string_view& rest) {
    const std::u16string_view view = name.GetView();
    if (view.size() < prefix.size() || !SameText(view.substr(0, prefix.size()), prefix))
        return false;
    rest = view.substr(prefix.size());
    return true;
}

// The argument at the index; too few arguments are the list's range error.
const String& Argument(const VStringArray& arguments, unsigned int index) {
    if (index >= arguments.GetCount())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return *arguments.Get(index);
}

} // namespace

bool VPageValueProvider::GetValue(int, const String& name, String& out, const VFormatProvider&) {
    std::u16string_view key;
    if (AfterPrefix(name, systemPrefix, key)) {
        if (SameText(key, u"CgiName")) {
            if (VUserContext* user = m_worker.GetUserContext())
                out += user->GetCgiName();
        } else if (SameText(key, u"Browser")) {
            out += Vantrel::AnsiToWide(m_worker.GetBrowser().GetText());
        } else if (SameText(key, u"BrowserVersion")) {
            out += Vantrel::AnsiToWide(m_worker.GetBrowserVersion().GetText());
        } else if (SameText(key, u"BrowserSystem")) {
            out += Vantrel::AnsiToWide(m_worker.GetPlatform().GetText());
        } else if (SameText(key, u"RequestMethod")) {
            out += Vantrel::AnsiToWide(m_worker.GetMethod().GetText());
        } else if (SameText(key, u"host")) {
            out += Vantrel::AnsiToWide(m_worker.GetHost().GetText());
        } else {
            return false;
        }
        return true;
    }
    if (AfterPrefix(name, cookiePrefix, key)) {
        if (SameText(key, u"LoginName"))
            out += m_worker.GetRememberedLogin();
        // The remembered-login cookie holds a secret: a page never shows it.
        else if (!SameText(key, u"Password"))
            return false;
        return true;
    }
    return false;
}

bool VPageValueProvider::SetValue(int, const String&, const String&) {
    return false;
}

bool VPageValueProvider::CallModule(int owner, const String& name, const VStringArray& arguments,
                                    String& out) {
    if (name.EqualsText(u"getcurrentntuser")) {
        out += Vantrel::Utf8ToWide(Vantrel::Platform::GetProcessAccountName()).Left(maxAccountName);
        return true;
    }
    if (CallMailProfileModule(name, arguments, out))
        return true;
    if (name.EqualsText(u"getbasecurrencyid")) {
        if (ISQLDatabase* database = m_worker.GetDatabase())
            out += VBLCurrency::GetBaseCurrencyId(database).ToString();
        return true;
    }
    if (name.EqualsText(u"CommitUserPreferences")) {
        if (VUserContext* user = m_worker.GetUserContext())
            user->CommitUserPreferences(owner);
        return true;
    }
    if (name.EqualsText(u"IsDefined")) {
        out += m_worker.GetVariable(Argument(arguments, 0)) ? u'1' : u'0';
        return true;
    }
    String nextPage;
    if (!m_worker.DispatchModule(name, nextPage))
        return false;
    out += nextPage;
    return true;
}

bool VPageValueProvider::CallMailProfileModule(const String& name, const VStringArray& arguments,
                                               String& out) {
    if (name.EqualsText(u"ismapiinstalled") || name.EqualsText(u"nummapiprofiles")) {
        out += u'0';
        return true;
    }
    if (name.EqualsText(u"verifymapisettings")) {
        // Exactly six values; with any other number the call is someone else's.
        if (arguments.GetCount() != 6)
            return false;
        out += u'0';
        return true;
    }
    if (name.EqualsText(u"enmapiprofiles")) {
        // No profile to list, so none is selected.
        out += u"<option value=\"\" SELECTED>";
        return true;
    }
    if (name.EqualsText(u"existsinmapiprofiles")) {
        Argument(arguments, 0);
        out += u'0';
        return true;
    }
    return false;
}

bool VPageValueProvider::CallFunction(int owner, const String& name, const VStringArray& arguments,
                                      String& out) {
    return CallModule(owner, name, arguments, out);
}
