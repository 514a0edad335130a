#include "pages/sheets/VExpenseSheetPage.h"

#include "app/VUserContext.h"
#include "base/VStringArray.h"
#include "base/VTsException.h"
#include "business/base/VBLObjectException.h"
#include "data/ISQLDatabase.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/records/VRecordEditing.h"
#include "pages/sheetform/VExpenseSheetForm.h"
#include "pages/sheetform/VSheetForm.h"
#include "pages/sheets/VSheetPageAnswers.h"
#include "server/http/VFormData.h"
#include "server/http/VFormFieldGroup.h"

using Vantrel::String;

namespace VExpenseSheetPage {

using namespace VSheetForm;
using namespace VExpenseSheetForm;
using VSheetPageAnswers::IsAdministrator;
using VSheetPageAnswers::WriteErrorVariables;

String UpdateExpense(IFormModuleHost& host) {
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

    std::shared_ptr<Vantrel::IErrorResult> requestError;
    if (Same(*function, u"update")) {
        VStringArray keys;
        form.ListKeys(keys, String(u"Expense"), String(u"."), String(digits));
        for (unsigned int i = 0; i < keys.GetCount(); ++i) {
            const String groupPrefix = u"Expense" + *keys.Get(i) + u".";
            String lastField;
            std::shared_ptr<Vantrel::IErrorResult> error;
            try {
                error = SaveExpenseSheetFromForm(lastField, *database, formats, form, actingUserId,
                                                 administrator, groupPrefix);
            } catch (const VBLObjectSoftException& refusal) {
                error = std::make_shared<Vantrel::SimpleFieldError>(
                    ErrorCodeOfRefusal(refusal.GetCode()), lastField);
            }
            if (!error || !error->IsError())
                continue;
            WriteErrorVariables(host, prefix + groupPrefix, *error);
            if (!requestError)
                requestError = error;
        }
    }
    if (requestError)
        return host.ShowErrorResult(*requestError);
    return String();
}

String SelectedExpenseSheets(IFormModuleHost& host) {
    if (host.GetFormValue(u"deleteselected") || host.GetFormValue(u"deleteselected.x")) {
        return VRecordEditing::SelectRecords(host, String(u"records"));
    }
    if (host.GetFormValue(u"resubmitselected")) {
        host.SetVariable(String(u"resubmitlist"), VRecordEditing::CollectSelection(host.GetForm()));
        return String();
    }
    throw VTsRequestException(555,
                              u"VUserStatus::SelectedExpenseSheets: Unknown selection function.");
}

} // namespace VExpenseSheetPage
