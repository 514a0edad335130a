// Usage statistics are cleared by date; integration applications are decided by an
// administrator after they registered through the API.
#include "pages/admin/configuration/VUsageEditors.h"

#include "app/VUserContext.h"
#include "base/VPageErrors.h"
#include "business/base/VBLObjectException.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VFormValidation.h"
#include "server/http/VFormFieldGroup.h"

using Vantrel::String;

namespace VUsageEditors {

namespace {

constexpr int statusAuthorized = 1;
constexpr int statusDenied = 2;

} // namespace

String UsageStatistics(IAdminModuleHost& host) {
    const String* function = host.GetFormValue(u"function");
    if (!function)
        return host.ShowErrorResult(Vantrel::SimpleFieldError(1, String()));
    const String* before = host.GetFormValue(u"beforedate");
    VUserContext* session = host.GetUserContext();
    if (function->CompareIgnoringCase(String(u"clear")) != 0 || !before || !session)
        return String();
    VSQLDate date;
    if (!VFormValidation::ReadDate(*before, *session, date) || date.IsNull())
        return String();
    ISQLDatabase* database = host.GetDatabase();
    database->GetContext()->SetSystemPreference(u"UsageStatisticsSendAttempt", u"");
    database->GetContext()->SetSystemPreference(u"UsageStatisticsSendAttemptCount", u"");
    VSQLRowSet statistics(database, u"UsageStatistics");
    VSQLDateTime start;
    start.SetValue(sql_datetime(date.ValueDate()));
    statistics.DeleteWhere(WhereLess(u"LoginTime", start));
    return String();
}

String IntegrationSetup(IAdminModuleHost& host) {
    VUserContext* session = host.GetUserContext();
    const VFormFieldGroup fields(session, host.GetForm(), host.GetModulePrefix());
    const VFormField& function = fields.FindField(String(u"function"));
    const VFormField& idField = fields.FindField(String(u"integrationapplicationid"));
    if (!function.IsPresent() || !idField.IsPresent())
        return String();
    VSQLReference id(SQL_NULLABLE);
    if (!idField.GetDatum(id) || id.IsNull())
        return String();
    int status = 0;
    if (function.GetValue().CompareIgnoringCase(String(u"authorize")) == 0)
        status = statusAuthorized;
    else if (function.GetValue().CompareIgnoringCase(String(u"deny")) == 0)
        status = statusDenied;
    else
        return String();
    // Only the status is written: the stored password stays as it is, sealed or not, so a
    // decision never needs the secret key.
    VSQLRowSet applications(host.GetDatabase(), u"IntegrationApplication");
    applications.Select(WhereEqual(u"Id", id), nullptr, 0, 1);
    if (applications.GetRowCount() == 0)
        throw VBLObjectSoftException(600, u"VBLIntegrationApplication::Load - Record does not "
                                          u"exist.");
    applications.GetRow(0).GetField(u"Status") = static_cast<int32_t>(status);
    applications.Update();
    return String();
}

} // namespace VUsageEditors
