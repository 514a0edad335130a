// The page worker's timesheet and approval-path modules: each runs its module of this folder
// with the worker as host.
#include "app/VUserStatus.h"
#include "pages/VApprovalPathModules.h"
#include "pages/VTimesheetPage.h"
#include "pages/VWorkerHost.h"

using Vantrel::String;

String VUserStatus::UpdateTimesheetApprovalPath(String&) {
    VWorkerHost host(*this);
    return VApprovalPathModules::UpdateTimesheetApprovalPath(host);
}

String VUserStatus::UpdateTimesheet(String&) {
    VWorkerHost host(*this);
    return VTimesheetPage::UpdateTimesheet(host);
}
