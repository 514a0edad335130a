// The page worker's administration modules: every one runs through the administration
// module table, which checks the user's permission before the module's own work.
#include "app/VUserStatus.h"
#include "pages/VAdminModule.h"
#include "pages/VWorkerHost.h"

using Vantrel::String;

String VUserStatus::AdminModule(String&) {
    VWorkerHost host(*this);
    return VAdminModule::Run(host, GetCurrentModule());
}
