#include "pages/periphery/VFavouritesModule.h"

#include "app/VUserContext.h"
#include "base/VStringArray.h"
#include "business/base/VBLObjectException.h"
#include "business/timesheet/VBLUserTaskFavorites.h"
#include "data/ISQLDatabase.h"
#include "pages/host/IFormModuleHost.h"
#include "server/http/VFormFieldGroup.h"

#include <set>

using Vantrel::String;

namespace VFavouritesModule {

namespace {

// A field that was not posted, or whose text is no Id: the field named in _errorfield (just
// the prefix for a missing one), the form echoed.
String FieldError(IFormModuleHost& host, const String& fieldName, const char16_t* message) {
    host.SetVariable(String(u"_error"), String(message));
    host.SetVariable(String(u"_errorfield"), fieldName);
    host.EchoPostedForm();
    return host.GetErrorPage();
}

// The field parsed as an Id into id; otherwise the page error, returned through error.
bool ReadId(IFormModuleHost& host, const VFormFieldGroup& form, const String& name, VSQLDatum& id,
            String& error) {
    const VFormField& field = form.FindField(name);
    if (!field.IsPresent()) {
        error = FieldError(host, form.GetPrefix(), u"Undefined Parameter.");
        return false;
    }
    if (!field.GetDatum(id) || id.IsNull()) {
        error = FieldError(host, field.GetFullName(), u"Invalid entry in field.");
        return false;
    }
    return true;
}

} // namespace

String UpdateFavoritesNew(IFormModuleHost& host) {
    const String prefix = host.GetModulePrefix();
    const String* function = host.GetFormValue((prefix + u"function").GetText());
    if (!function || function->CompareIgnoringCase(String(u"update")) != 0)
        return String();
    ISQLDatabase* database = host.GetDatabase();
    VUserContext* session = host.GetUserContext();
    if (!database || !session || session->GetUserId() == 0)
        return String();
    const VFormFieldGroup form(session, host.GetForm(), prefix);

    String lastField = prefix + u"UserId";
    try {
        String error;
        VSQLDatum userId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
        if (!ReadId(host, form, String(u"UserId"), userId, error))
            return error;
        // Only the user whose data the session shows: a form naming someone else changes
        // nothing.
        if (userId.Value() != session->GetUserId())
            return FieldError(host, lastField, u"Permission denied.");

        VStringArray keys;
        form.ListKeys(keys, String(u"Favorites"), String(u"."), String(u"0123456789"));
        VBLUserTaskFavorites favourites(VBLUser(database, userId));
        favourites.RemoveAll();
        std::set<uint32_t> held;
        for (unsigned int i = 0; i < keys.GetCount(); ++i) {
            const String name = u"Favorites" + String(static_cast<int>(i), 10) + u".TaskId";
            lastField = prefix + name;
            VSQLDatum taskId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
            if (!ReadId(host, form, name, taskId, error))
                return error;
            // A task posted twice keeps its first, most recent place.
            if (held.insert(taskId.Value()).second)
                favourites.Append(VBLTask(database, taskId));
        }
        favourites.Save();
    } catch (const VBLObjectSoftException& refusal) {
        const uint16_t code = refusal.GetCode();
        host.SetVariable(String(u"_error"), String(code == 603   ? u"Field cannot be empty."
                                                   : code == 601 ? u"Record already exists."
                                                                 : u"Error"));
        host.SetVariable(String(u"_errorfield"), lastField);
        host.EchoPostedForm();
        return host.GetCurrentPage();
    }
    return String();
}

} // namespace VFavouritesModule
