// The page worker's expense sheet modules: each runs its module of this folder with the worker
// as host.
#include "app/VUserStatus.h"
#include "pages/VExpenseSheetPage.h"
#include "pages/VWorkerHost.h"

using Vantrel::String;

String VUserStatus::UpdateExpense(String&) {
    VWorkerHost host(*this);
    return VExpenseSheetPage::UpdateExpense(host);
}

String VUserStatus::SelectedExpenseSheets(String&) {
    VWorkerHost host(*this);
    return VExpenseSheetPage::SelectedExpenseSheets(host);
}
