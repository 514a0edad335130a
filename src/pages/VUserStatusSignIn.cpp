// The page worker's sign-in, user-switching and setup modules: each runs its module of this
// folder with the worker as host; and the checks of a signed-in session before its request
// runs anything.
#include "app/VUserContext.h"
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

bool VUserStatus::CheckSignedInSession() {
    VWorkerHost host(*this);
    String nextPage;
    switch (VSignInModules::RefreshSession(host)) {
    case VSignInModules::SessionState::Deleted:
        SetVariable(String(u"loginmessage"), String(u"Your user account has been deleted."));
        DispatchModule(String(u"logout"), nextPage);
        RenderPage(nextPage);
        return false;
    case VSignInModules::SessionState::Disabled:
        SetVariable(String(u"loginmessage"),
                    String(u"The login for this account has been disabled"));
        DispatchModule(String(u"logout"), nextPage);
        RenderPage(nextPage);
        return false;
    case VSignInModules::SessionState::SubstitutionEnded:
        // What the request meant to do was meant for the other user: nothing of it runs.
        SetVariable(String(u"_error"),
                    String(u"You have not been assigned to substitute for that user"));
        RenderPage(String(u"main"));
        return false;
    case VSignInModules::SessionState::Valid:
        break;
    }
    // A password that others were told (the welcome e-mail) must be replaced before the
    // signed-in person does anything else.
    VUserContext* user = GetUserContext();
    ISQLDatabase* database = GetDatabase();
    if (!user || !database)
        return true;
    const uint32_t own = user->IsProxy() ? user->GetProxyId() : user->GetUserId();
    if (!VPasswordModules::MustChangePassword(*database, own))
        return true;
    RunHeldRoad(own);
    return false;
}

void VUserStatus::RunHeldRoad(uint32_t ownUserId) {
    // No chain, no "donothing", no "nextpage": one module at most, then the road's own page.
    const String* module = GetFormValue(u"module");
    String nextPage;
    // Those two change data: only from a form of this server with the session's token.
    if (module &&
        (module->CompareIgnoringCase(String(u"logout")) == 0 ||
         module->CompareIgnoringCase(String(u"updatepassword")) == 0) &&
        !MayRunModule(*module)) {
        RefuseForm();
        return;
    }
    if (module && module->CompareIgnoringCase(String(u"logout")) == 0) {
        DispatchModule(String(u"logout"), nextPage);
        if (!m_answered)
            RenderPage(nextPage);
        return;
    }
    if (module && module->CompareIgnoringCase(String(u"updatepassword")) == 0) {
        const String* id = GetFormValue(u"UserLogin.Id");
        if (id && !id->Trim().IsEmpty() && static_cast<uint32_t>(id->Trim().ToInt()) == ownUserId)
            DispatchModule(String(u"updatepassword"), nextPage);
        else
            SetVariable(String(u"_error"), String(u"Permission denied."));
        if (m_answered)
            return;
        ISQLDatabase* database = GetDatabase();
        if (database && !VPasswordModules::MustChangePassword(*database, ownUserId)) {
            RenderPage(String(u"main"));
            return;
        }
    }
    SetVariable(String(u"mustchangepassword"), String(u"1"));
    RenderPage(String(u"password"));
}
