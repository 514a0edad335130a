/*
 * Runs the save of posted expense sheets and the actions on a selection in the expense list.
 * UpdateExpense walks the posted "Expense" groups, has each one saved separately and gathers their
 * errors. A refused sheet does not stop the ones after it, and the first error decides the answer
 * of the whole request. SelectedExpenseSheets picks its action by which button was posted.
 */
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
using namespace VSheetPageAnswers;

String UpdateExpense(IFormModuleHost& host) {
    const std::optional<SheetRequest> request = ReadSheetRequest(host);
    if (!request)
        return String();
    ISQLDatabase& database = *request->database;
    const VFormatProvider& formats = *request->session;
    const VFormFieldGroup form(&formats, host.GetForm(), request->prefix);

    const VSQLDatum actingUserId = ActingUserId(*request->session);
    const bool administrator = IsAdministrator(host);

    std::shared_ptr<Vantrel::IErrorResult> requestError;
    if (Same(*request->function, u"update")) {
        ForEachSheetGroup(form, u"Expense", [&](const String& groupPrefix) {
            // Declared inside the loop body so that each sheet starts with no field. The save
            // fills it as it reads, so after a refusal it names the field to blame.
            String lastField;
            std::shared_ptr<Vantrel::IErrorResult> error;
            try {
                error = SaveExpenseSheetFromForm(lastField, database, formats, form, actingUserId,
                                                 administrator, groupPrefix);
            } catch (const VBLObjectSoftException& refusal) {
                // Turning the refusal into an error result keeps the loop going. Exceptions of
                // other types are not caught here and end the request.
                error = std::make_shared<Vantrel::SimpleFieldError>(
                    ErrorCodeOfRefusal(refusal.GetCode()), lastField);
            }
            // Group names are relative to the module prefix, so it is put back here to match the
            // names used on the page.
            KeepGroupError(host, request->prefix + groupPrefix, error, requestError);
        });
    }
    if (requestError)
        return host.ShowErrorResult(*requestError);
    return String();
}

String SelectedExpenseSheets(IFormModuleHost& host) {
    // Browsers post an image button as name.x and name.y, hence the second name.
    if (host.GetFormValue(u"deleteselected") || host.GetFormValue(u"deleteselected.x")) {
        return VRecordEditing::SelectRecords(host, String(u"records"));
    }
    if (host.GetFormValue(u"resubmitselected")) {
        // Nothing is resubmitted here: the selection is only placed in a page variable.
        host.SetVariable(String(u"resubmitlist"), VRecordEditing::CollectSelection(host.GetForm()));
        return String();
    }
    throw VTsRequestException(555,
                              u"VUserStatus::SelectedExpenseSheets: Unknown selection function.");
}

} // namespace VExpenseSheetPage
