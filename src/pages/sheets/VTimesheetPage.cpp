#include "pages/sheets/VTimesheetPage.h"

#include "app/VUserContext.h"
#include "base/VStringArray.h"
#include "business/base/VBLObjectException.h"
#include "data/ISQLDatabase.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/sheetform/VSheetForm.h"
#include "pages/sheetform/VTimesheetForm.h"
#include "pages/sheets/VSheetPageAnswers.h"
#include "server/http/VFormFieldGroup.h"

using Vantrel::String;

namespace VTimesheetPage {

using namespace VSheetForm;
using namespace VTimesheetForm;
using VSheetPageAnswers::IsAdministrator;
using VSheetPageAnswers::WriteErrorVariables;

String UpdateTimesheet(IFormModuleHost& host) {
    const String prefix = host.GetModulePrefix();
    const String* function = host.GetFormValue((prefix + u"function").GetText());
    if (!function)
        return String();
    ISQLDatabase* database = host.GetDatabase();
    VUserContext* session = host.GetUserContext();
    if (!database || !session || session->GetUserId() == 0)
        return String();
    const VFormatProvider& formats = *session;
    const VFormFieldGroup form(&formats, host.GetForm(), prefix);

    const VSQLDatum actingUserId = ActingUserId(*session);
    const bool administrator = IsAdministrator(host);
    UserPreferences preferences(*session);

    std::shared_ptr<Vantrel::IErrorResult> requestError;
    if (Same(*function, u"update")) {
        VStringArray keys;
        form.ListKeys(keys, String(u"Timesheet"), String(u"."), String(digits));
        for (unsigned int i = 0; i < keys.GetCount(); ++i) {
            const String groupPrefix = u"Timesheet" + *keys.Get(i) + u".";
            SaveOutcome outcome;
            try {
                SaveTimesheetFromForm(*database, formats, preferences, form, actingUserId,
                                      administrator, outcome, groupPrefix);
            } catch (const VBLObjectSoftException& refusal) {
                const int code = ErrorCodeOfRefusal(refusal.GetCode());
                if (outcome.readingFields)
                    outcome.error =
                        std::make_shared<Vantrel::SimpleFieldError>(code, outcome.lastField);
                else
                    outcome.error = std::make_shared<Vantrel::SimpleError>(code);
            }
            if (!outcome.error || !outcome.error->IsError())
                continue;
            WriteErrorVariables(host, prefix + groupPrefix, *outcome.error);
            if (!requestError)
                requestError = outcome.error;
        }
    }
    if (requestError)
        return host.ShowErrorResult(*requestError);
    return String();
}

} // namespace VTimesheetPage
