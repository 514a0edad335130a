/*
 * Answers the sign-in requests of a session: it checks credentials, sets up or ends the signed-in
 * identity, and switches that identity to another user and back. Login and Proxy fill the user
 * context in the same order: names and ids first, then LoadUserInfo, and only then the logged-in
 * mark. While acting for another, the context carries the acted-for user as its user id and the
 * signed-in person as its proxy id, and a limit on the permissions keeps it within the grant.
 * RefreshSession checks that state against the database again and narrows or undoes it. Modules
 * report through page variables such as "_error" and "jumppage" and return the name of the next
 * page.
 */
#include "pages/signin/VSignInModules.h"

#include "app/VLoginThrottle.h"
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "business/configuration/VBLUsageStatistics.h"
#include "business/people/VBLLoginStore.h"
#include "business/people/VBLPassword.h"
#include "business/people/VBLRememberedLogin.h"
#include "business/people/VBLSubstituteUsers.h"
#include "business/people/VBLUserRecordWriter.h"
#include "pages/host/IPageModuleHost.h"

#include <optional>

using Vantrel::String;

namespace VSignInModules {

namespace {

// One text serves an unknown name, a wrong password and a throttled try, so the answer does not
// tell which of them it was.
constexpr const char16_t* couldNotLogOn =
    u"The system could not log you on. \n\nMake sure your user name is correct, then type your "
    u"password again. \n\nNote: Letters in passwords must be typed using the correct case.";
constexpr const char16_t* loginDisabled = u"The login for this account has been disabled";

// Holding one of these is enough for the normal landing in Login; a user who holds only names from
// the dashboards list is sent to the Kestrix package instead.
const char16_t* const mainMenus[] = {u"ConfigMenu",  u"ApprovalMenu", u"ReportMenu",
                                     u"AdminMenu",   u"JournalMenu",  u"TimesheetMenu",
                                     u"ProjectMenu", u"ExpenseMenu"};
const char16_t* const dashboards[] = {u"ViewDashboards",
                                      u"EditDashboards",
                                      u"KestrixViewUserProductivity",
                                      u"KestrixPreferences",
                                      u"KestrixTimesheetStatus",
                                      u"KestrixRepeatOffenders",
                                      u"KestrixUserVacation",
                                      u"KestrixTimeOffByTypes",
                                      u"KestrixHoursSummary",
                                      u"KestrixCompanyProductivity",
                                      u"KestrixCompanyProject",
                                      u"KestrixCompanyClientKestrixGroupsDepartment",
                                      u"KestrixGroupsProject",
                                      u"KestrixIndividualsProductivity"};
// The session-only preferences that tell the landing page where to go next.
const char16_t* const startPages[] = {u"startpage", u"startpageuserid", u"startpageobjectid"};

// An absent field and an empty one look the same here. Where the difference matters, as with "key"
// in Login, the form value is read directly.
String Posted(IPageModuleHost& host, const char16_t* name) {
    const String* value = host.GetFormValue(name);
    return value ? *value : String();
}

// Without a system context or a database the setting counts as off. A true answer therefore also
// proves that the context exists, which Login relies on.
bool PreferenceOn(IPageModuleHost& host, const char16_t* name) {
    VSystemContext* context = host.GetSystemContext();
    ISQLDatabase* database = host.GetDatabase();
    return context && database && PreferenceIsSet(context->GetSystemPreference(*database, name));
}

// 0 stands for both a missing context and a null root id.
uint32_t RootUserId(IPageModuleHost& host) {
    VSystemContext* context = host.GetSystemContext();
    if (!context)
        return 0;
    const VSQLDatum root = context->GetRootUserId(host.GetThreadIndex());
    return root.IsNull() ? 0 : root.Value();
}

bool HoldsAny(VUserContext& user, const char16_t* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (user.HasPermission(String(names[i])))
            return true;
    return false;
}

// The values follow the order of startPages, and both have three entries. Proxy reads them back
// under the same "Temp." names to carry them over a change of identity.
void StoreStartPages(VUserContext& user, const String (&values)[3]) {
    for (int i = 0; i < 3; ++i)
        user.SetPreference(String(u"Temp.") + startPages[i], values[i]);
}

void WriteUsageRow(IPageModuleHost& host, ISQLDatabase& database, uint32_t userId) {
    VSystemContext* context = host.GetSystemContext();
    // Only the exact value "1" switches the row off; an unset preference, or a missing context,
    // still writes it.
    if (context &&
        context->GetSystemPreference(database, u"sendAnonymousStatisticDisabled") == u"1")
        return;
    VBLUsageStatistics::Record(database, host.GetUserAgent(), userId, sql_datetime::Now());
}

// Signs the session out; the session is ended, so its id opens nothing any more.
void EndSession(IPageModuleHost& host, VUserContext& user) {
    user.EndSession(host.GetThreadIndex());
    user.SetLoggedIn(0);
    user.SetExpireNow();
}

// Back to the signed-in person's own identity after acting for another.
void ReturnToOwnIdentity(IPageModuleHost& host, VUserContext& user) {
    // The preferences are committed first, while the context still carries the acted-for user's
    // id. The permissions are not reloaded here: the caller must run LoadUserInfo afterwards, or
    // the own identity goes on with the other user's set.
    FlushUserPreferences(host);
    user.SetUserId(user.GetProxyId());
    user.SetLoginName(user.GetSignedInLoginName());
    user.SetIsProxy(0);
    user.SetIsTimeKeeper(0);
    // A limit left over from the grant would also cut down the person's own permissions at the
    // next load.
    user.GetPermissions().SetLimit(nullptr);
}

// The acted-for user's actions that the grant leaves the substitute: with full access all of
// them, else only the menus of the work granted (and how timesheets are entered); the set
// drops the rest at once and every later load keeps within it.
void LimitToGrant(VUserContext& user, const VBLSubstituteGrant& grant) {
    if (grant.full) {
        user.GetPermissions().SetLimit(nullptr);
        return;
    }
    // A grant for timesheets and approvals keeps TimesheetMenu, ClassicTimesheet and ApprovalMenu.
    // With nothing granted the empty list is still passed as a limit, unlike the nullptr above,
    // which lifts it.
    std::vector<String> kept;
    if (grant.timesheet) {
        kept.emplace_back(u"TimesheetMenu");
        kept.emplace_back(u"ClassicTimesheet");
    }
    if (grant.expense)
        kept.emplace_back(u"ExpenseMenu");
    if (grant.approvals)
        kept.emplace_back(u"ApprovalMenu");
    user.GetPermissions().SetLimit(&kept);
}

// The user's UserInfo row: false when there is none; disabled from its flag.
bool ReadUser(ISQLDatabase& database, uint32_t userId, bool& disabled) {
    // When no row is found, disabled keeps the value the caller gave it.
    VBLUserContact user;
    if (VBLUserRecordWriter(&database).ReadContact(VSQLSequence::VSQLSequenceFromValue(userId),
                                                   user) == 0)
        return false;
    disabled = user.disabled;
    return true;
}

// Root signs in through this page from this machine whatever the sign-in settings say: no
// setting (a login plug-in that knows nobody, the page switched off) leaves the server
// without a way in.
bool IsRootOnThisMachine(IPageModuleHost& host) {
    ISQLDatabase* database = host.GetDatabase();
    const String name = Posted(host, u"userid");
    VBLLoginRecord login;
    // The cheap tests come first, so a client from elsewhere causes no lookup. A true answer only
    // opens the password form in Login; the password is still checked there.
    return host.IsLoopbackClient() && database && !name.IsEmpty() &&
           VBLLoginStore::FindForSignIn(*database, name, login) == 1 &&
           login.userId == RootUserId(host);
}

} // namespace

String Login(IPageModuleHost& host) {
    ISQLDatabase* database = host.GetDatabase();
    VUserContext* user = host.GetUserContext();
    if (!database || !user)
        return String(u"login");
    // A signed-in session is signed out first; the sign-in below makes a new one.
    if (user->IsLoggedIn())
        Logout(host);
    // Cleared before any check, so a refused sign-in does not leave the root mark behind.
    user->SetRootUser(0);

    const String package = Posted(host, u"package");
    if (!package.IsEmpty())
        host.SetVariable(String(u"package"), package);
    String starts[3];
    // The page variables are set before the credentials are checked, so a refused sign-in still
    // has them for the login page. The session gets the values only after success, through
    // StoreStartPages.
    for (int i = 0; i < 3; ++i) {
        starts[i] = Posted(host, startPages[i]);
        host.SetVariable(String(startPages[i]), starts[i]);
    }

    String loginName;
    String password;
    bool pluginSignIn = false;
    bool savePassword = false;
    const String* key = host.GetFormValue(u"key");
    // The plug-in is asked first. An empty name from it means that it knows nobody for this key,
    // and the password form below is then tried if it is open.
    if (key && !key->IsEmpty() && PreferenceOn(host, u"LoginDllEnabled")) {
        VSystemContext* context = host.GetSystemContext();
        loginName = context->GetLoginDll().Login(*key);
        pluginSignIn = !loginName.IsEmpty();
    }
    if (!pluginSignIn && (PreferenceOn(host, u"LoginPageEnabled") || IsRootOnThisMachine(host))) {
        savePassword = Posted(host, u"SavePass").CompareIgnoringCase(String(u"on")) == 0;
        loginName = Posted(host, u"userid");
        password = Posted(host, u"userpass");
        // A request that came with a key gets the general message, because its sender may never
        // have seen a form to fill in.
        if (loginName.IsEmpty()) {
            host.SetVariable(String(u"_error"), String(key ? u"The system could not log you on"
                                                           : u"Login Name not supplied"));
            return String(u"login");
        }
        if (password.IsEmpty()) {
            host.SetVariable(String(u"_error"), String(u"Password not supplied"));
            return String(u"login");
        }
    }
    // The name is still empty here only when the plug-in named nobody and the password form was
    // not open to this request.
    if (loginName.IsEmpty()) {
        host.SetVariable(String(u"_error"), String(u"The system could not log you on."));
        return String(u"login");
    }

    // The credentials are checked before anything about the sign-in is written.
    VLoginThrottle& throttle = host.GetLoginThrottle();
    const std::string client = host.GetClientAddress();
    // Every refusal of the credentials goes through here, so that a failed password try is counted
    // under the typed name and the client address. Plug-in sign-ins bring no password and are not
    // counted.
    auto refuse = [&](const String& message) {
        if (!pluginSignIn)
            throttle.Failed(loginName, client);
        host.SetVariable(String(u"_error"), message);
        return String(u"login");
    };
    // This comes before the lookup and the password check, so a throttled try costs neither. It is
    // itself reported as a failure.
    if (!pluginSignIn && !throttle.MayTry(loginName, client))
        return refuse(String(couldNotLogOn));
    VBLLoginRecord login;
    if (VBLLoginStore::FindForSignIn(*database, loginName, login) != 1) {
        // As long as a wrong password of a known name takes.
        if (!pluginSignIn)
            VerifyStoredPassword(UnknownLoginStoredPassword(), loginName, password);
        return refuse(String(couldNotLogOn));
    }
    if (!pluginSignIn) {
        // For the domain form the password is checked by LogonDomainUser, which gets the tail of
        // the stored value and supplies the message for a refusal. The other forms are compared
        // with the stored value here.
        if (IsDomainPasswordForm(login.stored)) {
            String message;
            if (!LogonDomainUser(*database, login.loginName, password, login.stored.MidToEnd(2),
                                 message))
                return refuse(message);
        } else {
            const VBLPasswordMatch match =
                VerifyStoredPassword(login.stored, login.loginName, password);
            if (match == VBLPasswordMatch::Wrong)
                return refuse(String(couldNotLogOn));
            // The password is right but stored in an old form. It is rewritten now because the
            // typed password is at hand only during this request.
            if (match == VBLPasswordMatch::RightOldForm)
                VBLLoginStore::RewritePassword(*database, login.userId, password);
        }
        // Reported as soon as the password is right, even if the account turns out to be disabled
        // below.
        throttle.Succeeded(loginName, client);
    }
    const bool root = login.userId == RootUserId(host);
    // Tested after the password, so on the form only someone who knows the password learns that
    // the account is disabled. Root passes whatever its flag says, which keeps a way in.
    if (login.disabled && !root) {
        host.SetVariable(String(u"_error"), String(loginDisabled));
        return String(u"login");
    }

    // A new session id for the signed-in session, and the remembered login name (signed, never
    // the password; unticked, the cookie goes).
    host.RenewSession();
    // The context is fetched again, since the pointer taken before RenewSession need not belong to
    // the renewed session. Everything about the new identity is set after this point.
    user = host.GetUserContext();
    if (!user)
        return String(u"login");
    // A plug-in sign-in leaves the remembered name as it is.
    if (!pluginSignIn)
        host.RememberLogin(savePassword ? VBLRememberedLogin::Make(login.loginName) : String());
    user->SetSavePassword(savePassword ? 1 : 0);
    user->SetPluginLoggedIn(pluginSignIn ? 1 : 0);
    // pluginSignIn becomes true only where key was found present and not empty, so key can be read
    // here without a test.
    if (pluginSignIn)
        user->SetPluginLoginKey(*key);
    // The name comes from the login record, not from what was typed or what the plug-in answered.
    user->SetLoginName(login.loginName);
    user->SetSignedInLoginName(login.loginName);
    user->SetUserId(login.userId);
    user->SetRootUser(root ? 1 : 0);
    // The id must be set before this load, and the permission tests below need what it brings. The
    // session is marked as logged in only once it has succeeded.
    if (!user->LoadUserInfo(host.GetThreadIndex())) {
        EndSession(host, *user);
        return String(u"login");
    }
    user->SetLoggedIn(1);
    user->SetIsProxy(0);
    user->SetIsTimeKeeper(0);

    const bool main = HoldsAny(*user, mainMenus, std::size(mainMenus));
    const bool dashboard = HoldsAny(*user, dashboards, std::size(dashboards));
    if (!main && !dashboard) {
        // Nothing to show: the session is signed out again.
        host.SetVariable(String(u"_error"), String(u"This account has no permissions"));
        EndSession(host, *user);
        return String(u"login");
    }
    // A user with AdminMenu who posts package "X" goes to "packages/X/main"; without a package the
    // landing stays empty and the substitute test below decides. A user with dashboards only goes
    // to "packages/Kestrix/main" whatever was posted.
    const String landing = main ? package : String(u"Kestrix");
    StoreStartPages(*user, starts);
    WriteUsageRow(host, *database, login.userId);

    if (!landing.IsEmpty()) {
        host.SetVariable(String(u"jumppage"), String(u"packages/") + landing + u"/main");
        host.SetVariable(String(u"package"), landing);
        return String(u"jump");
    }
    // Offers the choice of whom to act for, but only when no package was asked for; a landing in a
    // package has already returned above.
    if (IsActiveSubstitute(host, login.userId))
        return String(u"proxy");
    host.SetVariable(String(u"jumppage"), String(u"main"));
    return String(u"jump");
}

String VerifyUser(IPageModuleHost& host) {
    // The answer goes into the page variable "validuser" as "1" or "0", and the session's identity
    // stays as it is. A session signed in through the plug-in has the plug-in check the password,
    // without the throttle; other sessions are checked against the stored login.
    bool valid = false;
    const String name = Posted(host, u"UserId");
    const String password = Posted(host, u"Password");
    VUserContext* user = host.GetUserContext();
    VSystemContext* context = host.GetSystemContext();
    ISQLDatabase* database = host.GetDatabase();
    if (user && context && user->IsPluginLoggedIn()) {
        valid = context->GetLoginDll().VerifyUser(name, password);
    } else if (database && !name.IsEmpty()) {
        VLoginThrottle& throttle = host.GetLoginThrottle();
        const std::string client = host.GetClientAddress();
        VBLLoginRecord login;
        if (throttle.MayTry(name, client)) {
            // An unknown name and an account with a domain password both take the else branch: the
            // check there takes about the time of a real one, its result is dropped, and valid
            // stays false.
            if (VBLLoginStore::FindForSignIn(*database, name, login) == 1 &&
                !IsDomainPasswordForm(login.stored))
                // The digest of an old stored form is made from the login name as stored.
                valid = VerifyStoredPassword(login.stored, login.loginName, password) !=
                        VBLPasswordMatch::Wrong;
            else
                VerifyStoredPassword(UnknownLoginStoredPassword(), name, password);
        }
        if (valid)
            throttle.Succeeded(name, client);
        else
            throttle.Failed(name, client);
    }
    host.SetVariable(String(u"validuser"), String(valid ? u"1" : u"0"));
    return String();
}

String FlushUserPreferences(IPageModuleHost& host) {
    // Commits under whichever identity the context holds at the moment, so callers that switch
    // users must call it before they change the user id.
    if (VUserContext* user = host.GetUserContext())
        user->CommitUserPreferences(host.GetThreadIndex());
    return String();
}

String Logout(IPageModuleHost& host) {
    if (VUserContext* user = host.GetUserContext()) {
        // A session acting for another goes back to its own identity first, which also commits the
        // acted-for user's preferences under the right id. The result of the load does not matter,
        // as the session ends either way.
        if (!user->IsRootUser() && user->IsProxy()) {
            ReturnToOwnIdentity(host, *user);
            user->LoadUserInfo(host.GetThreadIndex());
        }
        host.SetVariable(String(u"logout"), String(u"1"));
        EndSession(host, *user);
    }
    // The posted value only chooses between two fixed pages; anything other than "jumphtml", in
    // any case, leads to the login page.
    return Posted(host, u"nextpage").CompareIgnoringCase(String(u"jumphtml")) == 0
               ? String(u"jumphtml")
               : String(u"login");
}

String Proxy(IPageModuleHost& host) {
    VUserContext* user = host.GetUserContext();
    ISQLDatabase* database = host.GetDatabase();
    if (!user || !database || !user->IsLoggedIn())
        return String(u"login");
    if (user->IsRootUser()) {
        host.SetVariable(String(u"_error"), String(u"Super-user cannot be a substitute user"));
        return String();
    }
    // Read before any switch, as the changes of identity below reload the user; the values are
    // stored again once the new identity stands.
    String starts[3];
    for (int i = 0; i < 3; ++i)
        starts[i] = user->GetPreference(String(u"Temp.") + startPages[i]);
    const String posted = Posted(host, u"UserId").Trim();
    const uint32_t target = posted.IsEmpty() ? 0 : static_cast<uint32_t>(posted.ToInt());

    // Stepping back first makes GetUserId the signed-in person again. If user 7 acts for 12 and
    // asks for 15, the grant is looked up for 7 on behalf of 15, not for 12, so substitutions do
    // not chain.
    if (user->IsProxy()) {
        ReturnToOwnIdentity(host, *user);
        // The own permissions come back at once, so that a switch refused below never leaves
        // the own identity holding the permissions of the user it acted for.
        if (!user->LoadUserInfo(host.GetThreadIndex())) {
            Logout(host);
            return String(u"login");
        }
        // Choosing oneself ends the substitution, and no grant is needed for that.
        if (target == user->GetUserId()) {
            user->SetLoggedIn(1);
            host.SetVariable(String(u"jumppage"), String(u"main"));
            return String(u"jump");
        }
    }

    VBLSubstituteGrant grant;
    // An empty field gives target 0, which is refused here without a lookup.
    if (target == 0 || !VBLSubstituteUsers::FindActive(*database, target, user->GetUserId(),
                                                       sql_date::Today(), grant)) {
        host.SetVariable(String(u"_error"),
                         String(u"You have not been assigned to substitute for that user"));
        return String();
    }

    VBLLoginStore logins(database);
    if (logins.SelectByUser(VSQLReference::VSQLReferenceFromValue(target)) != 1) {
        host.SetVariable(String(u"_error"), String(u"User record has been deleted"));
        return String();
    }
    // The substitution names the user by id, while the sign-in record with the disabled flag is
    // found by login name; hence the two lookups.
    const String targetName = logins.LoginName();
    VBLLoginRecord targetLogin;
    VBLLoginStore::FindForSignIn(*database, targetName, targetLogin);
    if (targetLogin.disabled) {
        host.SetVariable(String(u"_error"), String(loginDisabled));
        return String();
    }
    if (target == RootUserId(host)) {
        host.SetVariable(String(u"_error"), String(u"Super-user cannot have a substitute user"));
        return String();
    }

    // The order matters: preferences are committed under the old id, and the own id and name are
    // saved before they are overwritten. When 7 starts to act for 12, the proxy id becomes 7 and
    // the user id 12; ReturnToOwnIdentity later copies the 7 back.
    FlushUserPreferences(host);
    user->SetProxyId(user->GetUserId());
    user->SetSignedInLoginName(user->GetLoginName());
    user->SetIsProxy(1);
    user->SetIsTimeKeeper(0);
    user->SetLoginName(targetName);
    user->SetUserId(target);
    // The acted-for user's permissions are read within the grant only.
    LimitToGrant(*user, grant);
    // On failure the context is already marked as acting, so Logout takes it back to its own
    // identity before ending the session.
    if (!user->LoadUserInfo(host.GetThreadIndex())) {
        Logout(host);
        return String();
    }
    user->SetLoggedIn(1);
    StoreStartPages(*user, starts);
    host.SetVariable(String(u"jumppage"), String(u"main"));
    return String(u"jump");
}

// One usable account is enough for a yes. Root never counts, in line with Proxy, which refuses
// root as a substitute.
bool IsActiveSubstitute(IPageModuleHost& host, uint32_t userId) {
    ISQLDatabase* database = host.GetDatabase();
    if (!database || userId == RootUserId(host))
        return false;
    // Only for a user whose account is not disabled.
    for (const uint32_t actedFor :
         VBLSubstituteUsers::ActingFor(*database, userId, sql_date::Today())) {
        VBLUserContact user;
        if (VBLUserRecordWriter(database).ReadContact(VSQLSequence::VSQLSequenceFromValue(actedFor),
                                                      user) == 1 &&
            !user.disabled)
            return true;
    }
    return false;
}

SessionState RefreshSession(IPageModuleHost& host) {
    VUserContext* user = host.GetUserContext();
    ISQLDatabase* database = host.GetDatabase();
    if (!user || !database)
        return SessionState::Valid;
    const bool proxy = user->IsProxy() && !user->IsRootUser();
    // With 7 acting for 12, the account checks concern 7, while the permissions are those of 12,
    // the current user id.
    const uint32_t own = proxy ? user->GetProxyId() : user->GetUserId();
    bool disabled = false;
    bool mustChangePassword = false;
    // The roles' actions are read last (root holds every action); where the database takes
    // several reads in one exchange, they go with the account's standing.
    std::optional<VPermissionSet::Read> permissions;
    // alongside holds pointers into permissions, so permissions must stay in place until the read
    // below is done. Its rows are used again at the end of the method.
    std::optional<ISQLDatabase::TogetherSelect> alongside;
    if (database->ReadsTogether() && !user->IsRootUser()) {
        permissions.emplace(*database, user->GetUserId());
        alongside =
            ISQLDatabase::TogetherSelect{&permissions->rows, &permissions->condition, nullptr};
    }
    // An account without a login (none signs in so, but one may lose it) is read alone.
    if (!VBLLoginStore::ReadStanding(database, VSQLReference::VSQLReferenceFromValue(own), disabled,
                                     mustChangePassword, alongside ? &*alongside : nullptr) &&
        !ReadUser(*database, own, disabled))
        return SessionState::Deleted;
    // For anyone but root, a disabled account or an ended substitution outweighs a due password
    // change, because those returns come before this value is used.
    const SessionState standing =
        mustChangePassword ? SessionState::PasswordChangeDue : SessionState::Valid;
    // Root holds every action and is never refused as disabled.
    if (user->IsRootUser())
        return standing;
    if (disabled)
        return SessionState::Disabled;
    if (proxy) {
        const uint32_t target = user->GetUserId();
        VBLSubstituteGrant grant;
        bool targetDisabled = false;
        // All of this is read again on each call, so a grant withdrawn or an account disabled in
        // the middle of a session ends the substitution at the next refresh.
        if (!VBLSubstituteUsers::FindActive(*database, target, own, sql_date::Today(), grant) ||
            !ReadUser(*database, target, targetDisabled) || targetDisabled ||
            target == RootUserId(host)) {
            // Returns before the permissions read in advance are applied: those belong to the
            // acted-for user, while LoadUserInfo brings back the person's own.
            ReturnToOwnIdentity(host, *user);
            if (!user->LoadUserInfo(host.GetThreadIndex()))
                return SessionState::Deleted;
            return SessionState::SubstitutionEnded;
        }
        // The limit is set before the reload, so a grant narrowed since Proxy ran takes effect
        // with this refresh.
        LimitToGrant(*user, grant);
    }
    if (permissions)
        user->ReloadPermissions(permissions->rows);
    else
        user->ReloadPermissions(host.GetThreadIndex());
    return standing;
}

} // namespace VSignInModules
