// Usage statistics are cleared by date; integration applications are decided by an
// administrator after they registered through the API.
#include "pages/admin/configuration/VUsageEditors.h"

#include "app/VUserContext.h"
#include "base/VErrorCodes.h"
#include "base/VPageErrors.h"
#include "business/configuration/VBLIntegrationApplication.h"
#include "business/configuration/VBLUsageStatistics.h"
#include "data/VSQLDatum.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VFormValidation.h"
#include "server/http/VFormFieldGroup.h"

using Vantrel::String;

namespace VUsageEditors {

String UsageStatistics(IAdminModuleHost& host) {
    const String* function = host.GetFormValue(u"function");
    if (!function)
        return host.ShowErrorResult(
            Vantrel::SimpleFieldError(PageErrorCode::UNDEFINED_PARAMETER, String()));
    const String* before = host.GetFormValue(u"beforedate");
    VUserContext* session = host.GetUserContext();
    if (function->CompareIgnoringCase(String(u"clear")) != 0 || !before || !session)
        return String();
    VSQLDate date;
    if (!VFormValidation::ReadDate(*before, *session, date) || date.IsNull())
        return String();
    VBLUsageStatistics::ClearBefore(*host.GetDatabase(), date.ValueDate());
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
        status = VBLIntegrationApplication::Authorized;
    else if (function.GetValue().CompareIgnoringCase(String(u"deny")) == 0)
        status = VBLIntegrationApplication::Denied;
    else
        return String();
    VBLIntegrationApplication::Decide(*host.GetDatabase(), id, status);
    return String();
}

} // namespace VUsageEditors
