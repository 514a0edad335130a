/*
 * Serves two list pages, each with the same first step: when Gathers says so, the ticked rows
 * become one list in a page variable. ListExpenses has a second road, taken when nothing is to be
 * gathered, which checks the stored date range. There ReadDate parses each end and DateError
 * reports the first failure, so one request shows one date message at most.
 */
#include "pages/records/VListModules.h"

#include "app/VUserContext.h"
#include "app/VUserStatus.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "pages/host/VUserStatusModuleContext.h"
#include "pages/records/VRecordEditing.h"

using Vantrel::String;

namespace VListModules {

namespace {

// Whether the request asks to gather the ticked rows.
bool Gathers(IFormModuleHost& host) {
    // Only the presence of the two fields counts, not their values; a posted "function" wins over
    // "assembleselected".
    return !host.GetFormValue(u"function") && host.GetFormValue(u"assembleselected");
}

// The preference as a date in the user's format: false when it is there and does not parse.
bool ReadDate(IFormModuleHost& host, VUserContext& user, const char16_t* name, VSQLDatum& date) {
    // The date starts as null, so a blank preference returns true with a null date, meaning an
    // open end.
    date = VSQLDatum::VSQLDatumOfType(TYPE_DATE | SQL_NULLABLE);
    const String value = user.GetPreference(String(name)).Trim();
    if (value.IsEmpty())
        return true;
    // A text that parses to null is refused as well, which keeps null for blank preferences alone.
    return VUserStatus::ParseFormValue(date, &value, VUserStatusModuleContext::FormatsOf(host)) &&
           !date.IsNull();
}

String DateError(IFormModuleHost& host, VUserContext& user, const char16_t* field,
                 const char16_t* message) {
    // The message goes to two places: the temporary preference and the field error of the page
    // returned here.
    user.GetPreferences().SetTemporaryValue(String(u"listexpenses.DateError"), String(message));
    return VAdminModule::FailWithFieldError(host, String(field), String(message));
}

} // namespace

String ListReportPeriods(IFormModuleHost& host) {
    if (!Gathers(host))
        return String();
    const String list = VRecordEditing::CollectSelection(host.GetForm());
    if (list.IsEmpty()) {
        host.SetVariable(String(u"_error"), String(u"Please select timesheets."));
        return host.GetCurrentPage();
    }
    host.SetVariable(String(u"assembledlist"), list);
    return String();
}

String ListExpenses(IFormModuleHost& host) {
    if (Gathers(host)) {
        const String list = VRecordEditing::CollectSelection(host.GetForm());
        if (list.IsEmpty()) {
            host.SetVariable(String(u"_error"), String(u"Please select expenses."));
            return host.GetErrorPage();
        }
        host.SetVariable(String(u"assembledlist"), list);
        return String();
    }
    VUserContext* user = host.GetUserContext();
    if (!user)
        return String();
    VSQLDatum start;
    VSQLDatum end;
    if (!ReadDate(host, *user, u"listexpenses.StartDate", start))
        return DateError(host, *user, u"listexpenses.StartDate", u"Invalid from date.");
    if (!ReadDate(host, *user, u"listexpenses.EndDate", end))
        return DateError(host, *user, u"listexpenses.EndDate", u"Invalid to date.");
    // Compared only when both ends are given. Equal dates pass: 5 March to 5 March is a range of
    // one day, while 6 March to 5 March fails.
    if (!start.IsNull() && !end.IsNull() && start.Compare(end) > 0)
        return DateError(host, *user, u"listexpenses.EndDate",
                         u"To Date cannot be earlier than From Date.");
    // Reached only when the range has passed, so the message of an earlier failure does not
    // linger.
    user->GetPreferences().SetTemporaryValue(String(u"listexpenses.DateError"), String());
    return String();
}

} // namespace VListModules
