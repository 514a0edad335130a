// The page worker's time-off request module: runs the module of this folder with the worker as
// host.
#include "app/VUserStatus.h"
#include "pages/VTimeOffRequestPage.h"
#include "pages/VWorkerHost.h"

using Vantrel::String;

String VUserStatus::SubmitTimeOffRequest(String&) {
    VWorkerHost host(*this);
    return VTimeOffRequestPage::SubmitTimeOffRequest(host);
}
