// The theme editor, the role editor and the check of the journal's date range.
#include "pages/admin/configuration/VThemeRoleEditors.h"
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/AsciiText.h"
#include "base/VTsException.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLRoleWriter.h"
#include "business/configuration/VBLSystemInformation.h"
#include "business/configuration/VBLTheme.h"
#include "business/configuration/VBLThemeSettings.h"
#include "data/ISQLDatabase.h"
#include "pages/host/VAdminModule.h"
#include "pages/host/VFormValidation.h"
#include "server/http/VFormData.h"

#include <array>
#include <memory>
#include <vector>

using Vantrel::String;
using namespace VAdminModule;

namespace VThemeRoleEditors {

namespace {

using Vantrel::Ascii::StartsWithNoCase;

// Tries the part at each position where it still fits, so it is found behind markers or a table
// name too: "*Role.SecurityOption_7" contains "securityoption". A part longer than the text is
// ruled out first.
bool ContainsNoCase(std::u16string_view text, std::u16string_view part) {
    if (part.size() > text.size())
        return false;
    for (size_t i = 0; i + part.size() <= text.size(); ++i)
        if (StartsWithNoCase(text.substr(i), part))
            return true;
    return false;
}

// The report security options a role may hold. A posted option must be one of them whole:
// a part of one ("ACCESS", "MY") is no option.
String SecurityOption(const String& posted) {
    static constexpr std::array<const char16_t*, 7> options = {
        u"NOACCESS",          u"ALL",           u"MYSELF", u"MYUSERID", u"MYPROJECTID",
        u"MYCLIENTPROJECTID", u"MYDEPARTMENTID"};
    // Empty and unknown are kept apart: an empty option stays empty and UpdateRole leaves it out,
    // while an unknown one such as "MY" becomes NOACCESS, the option that grants least. A match is
    // returned in the letter case it was posted in.
    if (posted.IsEmpty())
        return String();
    for (const char16_t* option : options)
        if (posted.CompareIgnoringCase(String(option)) == 0)
            return posted;
    return String(u"NOACCESS");
}

// The root action's Id of a security option field: between its first and second underscore.
String RootActionOf(std::u16string_view name) {
    // "SecurityOption_12_3" gives "12". With a single underscore the rest of the name is taken, so
    // "SecurityOption_12" gives "12" too; without one the result is empty.
    const size_t first = name.find(u'_');
    if (first == std::u16string_view::npos)
        return String();
    const size_t second = name.find(u'_', first + 1);
    return String(name.substr(first + 1, second == std::u16string_view::npos
                                             ? std::u16string_view::npos
                                             : second - first - 1));
}

} // namespace

String UpdateThemes(IAdminModuleHost& host) {
    // Deleting is settled before the form is echoed or checked, because it needs none of the
    // theme's fields.
    const Function function = ReadFunction(host, u"updatethemes");
    if (function == Function::Delete)
        return host.DeleteRecords(u"Themes");
    host.EchoPostedForm();
    if (!host.CheckRequiredFields())
        return RequiredFieldsMissing(host, host.GetCurrentPage());
    // A setting is a variable of the style sheet and its value one of that variable's kind:
    // the value goes into the style sheet as it is.
    const VFormData& form = host.GetForm();
    const std::u16string_view prefix = u"ThemeSettings.";
    VSystemContext* context = host.GetSystemContext();
    const VBLThemeSettings::List settings =
        context ? context->GetThemeSettingList() : VBLThemeSettings::List();
    // A first pass checks all the settings before a theme object exists, so one bad value refuses
    // the form with nothing changed. The prefix is matched with its exact letter case, and a name
    // that is only the prefix is ignored.
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        const std::u16string_view name = item->GetName().GetView();
        if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
            !VBLThemeSettings::Accepts(settings, name.substr(prefix.size()),
                                       item->GetValue().GetView()))
            return FailWithFieldError(host, item->GetName(), String(u"Invalid entry in field."));
    }
    ISQLDatabase* database = host.GetDatabase();
    // Declared outside the try block because the default theme check after it needs the Id, which
    // for a new theme is read once Save has run.
    VSQLDatum savedId;
    try {
        std::unique_ptr<VBLTheme> theme;
        if (function == Function::Edit) {
            const String* posted = host.GetFormValue(u"Themes.Id");
            // The dereference below relies on Refuse not returning.
            if (!posted)
                Refuse(String(u"Record Id has not been specified."));
            VSQLReference id;
            id.FromText(posted->GetText());
            theme = std::make_unique<VBLTheme>(database, id);
        } else {
            theme = std::make_unique<VBLTheme>(database);
        }
        theme->SetName(PostedText(host, u"*Themes.Name"));
        // The second pass takes the values over, trimmed, under the name behind the prefix:
        // "ThemeSettings.X" sets "X".
        for (unsigned int i = 0; i < form.GetCount(); ++i) {
            const VFormDataItem* item = form.GetItem(i);
            const std::u16string_view name = item->GetName().GetView();
            if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix)
                theme->SetSetting(String(name.substr(prefix.size())),
                                  String(VBLThemeSettings::Trimmed(item->GetValue().GetView())));
        }
        theme->Save();
        savedId = theme->GetId();
    } catch (const VBLObjectSoftException&) {
        // A soft refusal from the theme object is reported as a duplicate, at the name field.
        // Other exceptions are not caught here and pass to the caller.
        return FailWithFieldError(host, String(u"*Themes.Name"), String(u"Record already exists."));
    }
    // The rebuild follows the save and is done for the default theme alone; editing another theme
    // leaves the current style as it is.
    if (VBLSystemInformation::IsDefaultTheme(database, savedId))
        host.RebuildThemeStyle(savedId);
    return SuccessPage(host);
}

String UpdateRole(IAdminModuleHost& host) {
    ISQLDatabase* database = host.GetDatabase();
    // A forced reload of the form needs both fields and echoes the whole posting. It then ends at
    // the "donothing" test below unless the function is Delete, so nothing is saved.
    if (host.GetFormValue(u"donothing") && host.GetFormValue(u"forcereload"))
        host.EchoPostedForm();
    else
        host.EchoFields(u"._");
    const Function function = ReadFunction(host, u"updaterole", u"updateunit");
    if (function == Function::Delete)
        return host.DeleteRecords(u"Role");
    if (host.GetFormValue(u"donothing") || host.GetFormValue(u"donothing.x"))
        return String();
    if (!host.CheckRequiredFields())
        return RequiredFieldsMissing(host, host.GetCurrentPage());

    VBLRoleWriter writer(database);
    const bool add = function == Function::Add;
    if (add) {
        writer.StartNew();
    } else {
        // An edit has to find its role before the fields are read, since the loop stores values
        // into the writer's columns. A role that someone else deleted meanwhile is refused here.
        const String* posted = host.GetFormValue(u"Role_Id");
        if (!posted)
            Refuse(String(u"Record Id has not been specified."));
        VSQLReference id;
        id.FromText(posted->GetText());
        if (!writer.Find(id))
            Refuse(String(u"Record has been deleted."));
    }
    std::vector<String> actions;
    // (root action, option) of every posted non-empty option, in posting order.
    std::vector<std::pair<String, String>> options;
    const VFormData& form = host.GetForm();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        const std::u16string_view name = item->GetName().GetView();
        // The order of the branches matters: security options are picked out before the test for a
        // point, so an option field whose name has a point is not mistaken for a column.
        if (name == u"Role.BasedOn" || (add && name == u"Role_Id")) {
            host.SetVariable(item->GetName(), String());
        } else if (ContainsNoCase(name, u"securityoption")) {
            const String option = SecurityOption(item->GetValue());
            if (!option.IsEmpty())
                options.emplace_back(RootActionOf(name), option);
        } else if (name.find(u'.') != std::u16string_view::npos) {
            // Only the role's own columns are written from the form.
            std::u16string_view column = name.substr(name.find_last_of(u"$*+.") + 1);
            // For "*Role.Name" the column is what follows the last marker or point, "Name", and
            // the table is what precedes the first point, "*Role", which loses its marker and
            // becomes "Role".
            std::u16string_view table = name.substr(0, name.find(u'.'));
            while (!table.empty() &&
                   (table.front() == u'*' || table.front() == u'$' || table.front() == u'+'))
                table.remove_prefix(1);
            if (table != u"Role" || !VBLRoleWriter::Writes(column))
                continue;
            // A refused value returns before writer.Save is reached, so the role is not saved in
            // part.
            const String page =
                host.StoreFieldValue(writer.Column(column), item->GetName(), &item->GetValue());
            if (!page.IsEmpty())
                return page;
        } else if (StartsWithNoCase(name, u"Action_") &&
                   item->GetValue().CompareIgnoringCase(String(u"on")) == 0) {
            // "Action_" has 7 characters; what follows is the action's Id. Boxes with a value
            // other than "on" are ignored, so the list holds just the ticked actions.
            actions.emplace_back(name.substr(7));
        }
    }
    if (add) {
        // When adding, the page variables of posted fields with an underscore are set to "off".
        // This touches what the page shows; the actions and options were already collected above.
        for (unsigned int i = 0; i < form.GetCount(); ++i) {
            const String& name = form.GetItem(i)->GetName();
            if (name.GetView().find(u'_') != std::u16string_view::npos)
                host.SetVariable(name, String(u"off"));
        }
    }

    // Report security is chosen before the role is saved, so a failure here throws with Save not
    // yet called.
    if (!writer.ChooseReportSecurity(options))
        throw VTsHardException(555, u"Unable to find existing RpTbSecurity records "
                                    u"to copy from (rptbsecurity_temp is 0 length).");
    if (writer.Save(actions) == VBLRoleWriter::Saved::Refused) {
        // A refused save returns to the same page. The name field is marked only when adding.
        host.SetVariable(String(u"_error"), String(u"Record already exists."));
        if (add)
            host.SetVariable(String(u"_errorfield"), String(u"Role.Name"));
        return host.GetCurrentPage();
    }
    return SuccessPage(host, u"add_more");
}

String UpdateJournal(IAdminModuleHost& host) {
    host.EchoPostedForm();
    if (!host.CheckRequiredFields())
        return RequiredFieldsMissing(host, host.GetCurrentPage());
    VUserContext* session = host.GetUserContext();
    const char16_t* fields[] = {u"_User.Preference.Temp.TaskNotes.DateFrom",
                                u"_User.Preference.Temp.TaskNotes.DateTo"};
    // The range is the signed-in user's own, kept for the session only, also when it fails.
    for (const char16_t* field : fields)
        if (const String* posted = host.GetFormValue(field); posted && session)
            session->SetPreference(String(field).MidToEnd(17), *posted);
    // Without a session the dates are read in the default formats; the reference keeps to
    // whichever object applies, so defaults must live as long as it does.
    VFormatProvider defaults;
    const VFormatProvider& formats =
        session ? static_cast<const VFormatProvider&>(*session) : defaults;
    VSQLDate dates[2];
    bool parsed[2] = {false, false};
    bool bad[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        const String text = PostedText(host, fields[i]);
        // An empty date is neither parsed nor bad, so the range may stay open at one end or both.
        if (text.IsEmpty())
            continue;
        if (VFormValidation::ReadDate(text, formats, dates[i]))
            parsed[i] = !dates[i].IsNull();
        else
            bad[i] = true;
    }
    // The two dates are compared only when both could be read. Equal dates pass, which allows a
    // range of one day.
    if (parsed[0] && parsed[1] && dates[1].Compare(dates[0]) < 0)
        return FailWithFieldError(host, String(fields[1]),
                                  String(u"End Date cannot be earlier than Start Date."));
    // The start date is looked at first, so when both entries are unreadable the message points to
    // it.
    for (int i = 0; i < 2; ++i)
        if (bad[i])
            return FailWithFieldError(host, String(fields[i]), String(u"Invalid entry in field."));
    return String();
}

} // namespace VThemeRoleEditors
