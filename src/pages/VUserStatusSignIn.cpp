// The page worker's sign-in, user-switching and setup modules: each runs its module of this
// folder with the worker as host.
#include "app/VUserStatus.h"
#include "pages/VPasswordModules.h"
#include "pages/VSetupModule.h"
#include "pages/VSignInModules.h"
#include "pages/VWorkerHost.h"

using Vantrel::String;

String VUserStatus::Login(String&) {
    VWorkerHost host(*this);
    return VSignInModules::Login(host);
}

String VUserStatus::VerifyUser(String&) {
    VWorkerHost host(*this);
    return VSignInModules::VerifyUser(host);
}

String VUserStatus::Logout(String&) {
    VWorkerHost host(*this);
    return VSignInModules::Logout(host);
}

String VUserStatus::Proxy(String&) {
    VWorkerHost host(*this);
    return VSignInModules::Proxy(host);
}

String VUserStatus::Setup(String&) {
    VWorkerHost host(*this);
    return VSetupModule::Setup(host);
}

String VUserStatus::ResetPassword(String&) {
    VWorkerHost host(*this);
    return VPasswordModules::ResetPassword(host);
}
