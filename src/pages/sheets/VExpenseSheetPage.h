// The expense sheet page's modules: every expense sheet of the posted form (its header, lines,
// approval action and project order) becomes changes of the stored sheet, each sheet saved or
// rolled back by itself, with its notifications sent after its commit; and the expense list's
// selection of sheets for deletion or resubmission.
//
// Who acts comes from the session: the acting user is the session's user (or the user it
// works for through a proxy), and the posted modifying user must be that user. A posted access
// mode is a request the session must qualify for: owner only for the sheet's owner (a new
// sheet's posted owner included), administrator only for root or a holder of the
// administration menu; approver mode is judged by the sheet's workflow. Marking a sheet paid
// or unpaid is an administrator's action.
#pragma once

#include "base/StringT.h"

class IFormModuleHost;

namespace VExpenseSheetPage {

// The module "updateexpense".
Vantrel::String UpdateExpense(IFormModuleHost& host);

// The module "selectedExpenseSheets".
Vantrel::String SelectedExpenseSheets(IFormModuleHost& host);

} // namespace VExpenseSheetPage
