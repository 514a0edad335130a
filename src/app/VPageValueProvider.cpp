#include "app/VPageValueProvider.h"

#include "app/VUserContext.h"
#include "app/VUserStatus.h"
#include "base/AsciiText.h"
#include "base/Exception.h"
#include "business/money/VBLCurrency.h"
#include "business/people/VBLRememberedLogin.h"
#include "business/projects/VBLActivity.h"
#include "business/projects/VBLProject.h"
#include "platform/ProcessAccount.h"

#include <string_view>

using Vantrel::String;

namespace {

constexpr std::u16string_view systemPrefix = u"_System.";
constexpr std::u16string_view cookiePrefix = u"_Cookie.";
// The longest account name a template is given.
constexpr unsigned int maxAccountName = 255;

using Vantrel::Ascii::EqualsNoCase;

// The rest of the name after the prefix (compared without regard to case), or false.
bool AfterPrefix(const String& name, std::u16string_view prefix, std::u16string_view& rest) {
    const std::u16string_view view = name.GetView();
    if (!Vantrel::Ascii::StartsWithNoCase(view, prefix))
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

// The argument read as a record Id; null when it is not a whole number, so that no record is
// found.
VSQLDatum IdArgument(const String& text) {
    try {
        return VSQLReference::VSQLReferenceFromText(text.Trim().GetText(), nullptr, SQL_NULLABLE);
    } catch (const VSoftException&) {
        return VSQLReference(SQL_NULLABLE);
    }
}

} // namespace

bool VPageValueProvider::GetValue(int, const String& name, String& out, const VFormatProvider&) {
    std::u16string_view key;
    if (AfterPrefix(name, systemPrefix, key)) {
        if (EqualsNoCase(key, u"CgiName")) {
            if (VUserContext* user = m_worker.GetUserContext())
                out += user->GetCgiName();
        } else if (EqualsNoCase(key, u"Browser")) {
            out += Vantrel::AnsiToWide(m_worker.GetBrowser().GetText());
        } else if (EqualsNoCase(key, u"BrowserVersion")) {
            out += Vantrel::AnsiToWide(m_worker.GetBrowserVersion().GetText());
        } else if (EqualsNoCase(key, u"BrowserSystem")) {
            out += Vantrel::AnsiToWide(m_worker.GetPlatform().GetText());
        } else if (EqualsNoCase(key, u"RequestMethod")) {
            out += Vantrel::AnsiToWide(m_worker.GetMethod().GetText());
        } else if (EqualsNoCase(key, u"host")) {
            out += Vantrel::AnsiToWide(m_worker.GetHost().GetText());
        } else if (EqualsNoCase(key, u"FormToken")) {
            if (VSession* session = m_worker.GetSession())
                out += session->GetFormToken();
        } else {
            return false;
        }
        return true;
    }
    if (AfterPrefix(name, cookiePrefix, key)) {
        if (EqualsNoCase(key, u"LoginName"))
            // Only a name this server signed: a forged cookie offers nothing.
            out += VBLRememberedLogin::NameOf(m_worker.GetRememberedLogin());
        // The remembered-login cookie holds a secret: a page never shows it.
        else if (!EqualsNoCase(key, u"Password"))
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
    // A page is the answer to a link as often as to a form: a module that changes data runs
    // from it only for a request that may run one itself.
    if (!m_worker.MayRunModule(name))
        return false;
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
    const bool timesheets = name.EqualsText(u"projecthastimesheets");
    const bool expenses = name.EqualsText(u"projecthasexpenses");
    const bool activity = name.EqualsText(u"activityhasproject");
    if (!timesheets && !expenses && !activity)
        return CallModule(owner, name, arguments, out);
    const VSQLDatum id = IdArgument(Argument(arguments, 0));
    bool answer = false;
    // Without a company database there is nothing to find.
    if (ISQLDatabase* database = m_worker.GetDatabase(); database && !id.IsNull()) {
        if (activity) {
            VBLProjectSet projects;
            VBLActivity(database, id).GetProjects(projects);
            answer = projects.GetCount() > 0;
        } else {
            VBLProject project(database, id);
            answer = timesheets ? project.HasTimesheetEntries() : project.HasExpenseEntries();
        }
    }
    out += answer ? u"true" : u"false";
    return true;
}
