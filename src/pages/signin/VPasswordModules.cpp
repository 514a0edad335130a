#include "pages/signin/VPasswordModules.h"

#include "app/VLoginThrottle.h"
#include "app/VUserContext.h"
#include "base/TextEncoding.h"
#include "base/VException.h"
#include "base/VStringPairSet.h"
#include "business/base/VBLClock.h"
#include "business/people/VBLLoginStore.h"
#include "business/people/VBLPassword.h"
#include "business/people/VBLPasswordResetToken.h"
#include "business/people/VBLUserRecordWriter.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLTransaction.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "pages/host/VFormValidation.h"
#include "pages/signin/VSignInModules.h"
#include "server/http/VFormData.h"

using Vantrel::String;

namespace VPasswordModules {

namespace {

// The welcome notification type, and the password-reset link's (after the highest type).
constexpr int WELCOME = 16;
constexpr int PASSWORD_RESET = 31;

// Reset links asked for one login name: after a few, further requests wait, so that nobody
// floods a user's mailbox through the sign-in page. Counted per name alone (no address): it is
// the mailbox that is kept from the flood, from wherever it comes.
VLoginThrottle g_resetRequests;

void SetBoth(VStringPairSet& text, VStringPairSet& html, const char16_t* name,
             const String& value) {
    text.Set(String(name), value);
    html.Set(String(name), Vantrel::EncodeTextW(value, Vantrel::TextKind::Html));
}

// The user's name variables; none when the user has no UserInfo row.
void SetNames(ISQLDatabase& database, const VSQLDatum& userId, VStringPairSet& text,
              VStringPairSet& html) {
    VBLUserContact user;
    if (VBLUserRecordWriter(&database).ReadContact(userId, user) == 0)
        return;
    SetBoth(text, html, u"$FIRSTNAME", user.firstName);
    SetBoth(text, html, u"$LASTNAME", user.lastName);
    SetBoth(text, html, u"$NAME", user.lastName + u", " + user.firstName);
}

// The first posted value of the names that is not empty, else empty.
String FirstPosted(IAdminModuleHost& host, std::initializer_list<const char16_t*> names) {
    for (const char16_t* name : names)
        if (const String* value = host.GetFormValue(name); value && !value->IsEmpty())
            return *value;
    return String();
}

constexpr const char16_t* incorrectCurrentPassword = u"Incorrect current password.";

// The current password that confirms a change of the user's own sign-in data, checked as the
// sign-in checks one, so that a session left open is no way round its limit on guesses: a login
// name that the sign-in throttle holds back is refused unchecked, a wrong password counts there
// as a failed sign-in, a right one as a sign-in. The message for the field, else empty.
String CheckCurrentPassword(IAdminModuleHost& host, const String& stored, const String& loginName,
                            const String& typed, const char16_t* missing) {
    if (typed.IsEmpty())
        return String(missing);
    VLoginThrottle& throttle = host.GetLoginThrottle();
    const std::string client = host.GetClientAddress();
    if (!throttle.MayTry(loginName, client) ||
        VerifyStoredPassword(stored, loginName, typed) == VBLPasswordMatch::Wrong) {
        throttle.Failed(loginName, client);
        return String(incorrectCurrentPassword);
    }
    throttle.Succeeded(loginName, client);
    return String();
}

} // namespace

void EchoWithoutPasswords(IAdminModuleHost& host) {
    host.EchoPostedForm();
    const VFormData& form = host.GetForm();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        std::u16string_view name = form.GetItem(i)->GetName().GetView();
        if (name.find(u'$') == std::u16string_view::npos)
            continue;
        while (!name.empty() && (name.front() == u'*' || name.front() == u'$'))
            name.remove_prefix(1);
        host.SetVariable(String(name), String());
    }
}

bool IsRootUser(IFormModuleHost& host) {
    VUserContext* session = host.GetUserContext();
    ISQLDatabase* database = host.GetDatabase();
    if (!session || !database)
        return false;
    const VSQLDatum root = database->GetContext()->GetRootUserId();
    return !root.IsNull() && root.Value() == session->GetUserId();
}

bool IsRootAccountOfAnother(IFormModuleHost& host, const VSQLDatum& userId) {
    ISQLDatabase* database = host.GetDatabase();
    if (!database || userId.IsNull())
        return false;
    const VSQLDatum root = database->GetContext()->GetRootUserId();
    return !root.IsNull() && root.Value() == userId.Value() && !IsRootUser(host);
}

bool MustChangePassword(ISQLDatabase& database, uint32_t userId) {
    return VBLLoginStore::MustChangePassword(&database,
                                             VSQLReference::VSQLReferenceFromValue(userId));
}

String CheckOwnPasswordChange(IAdminModuleHost& host, const VSQLDatum& userId, const String& stored,
                              const String& loginName, const String& newPassword) {
    VUserContext* session = host.GetUserContext();
    if (!session || userId.IsNull())
        return String();
    const bool own = userId.Value() == session->GetUserId() ||
                     (session->IsProxy() && userId.Value() == session->GetProxyId());
    if (!own || newPassword.IsEmpty())
        return String();
    VFormValidation::PasswordChange change;
    change.stored = stored;
    change.loginName = loginName;
    change.current = FirstPosted(host, {u"$CurrentPassword", u"$*CurrentPassword"});
    change.newPassword = newPassword;
    change.retyped = FirstPosted(host, {u"$RetypePassword", u"$*RetypePassword"});
    // A session left open is no way round the sign-in's limit on guessing the password.
    VLoginThrottle& throttle = host.GetLoginThrottle();
    const std::string client = host.GetClientAddress();
    String field;
    String message;
    if (!throttle.MayTry(loginName, client)) {
        throttle.Failed(loginName, client);
        field = u"CurrentPassword";
        message = incorrectCurrentPassword;
    } else {
        message = VFormValidation::CheckPasswordChange(change, field);
        if (message == String(incorrectCurrentPassword))
            throttle.Failed(loginName, client);
        else if (field != String(u"CurrentPassword"))
            throttle.Succeeded(loginName, client);
    }
    if (message.IsEmpty())
        return String();
    const String page = VAdminModule::FailWithFieldError(host, field, message);
    // An empty error page would let the chain go on as if the change had been made.
    return page.IsEmpty() ? String(u"password") : page;
}

void QueueWelcomeEmail(IAdminModuleHost& host, const VSQLDatum& userId,
                       const String& passwordText) {
    ISQLDatabase* database = host.GetDatabase();
    VStringPairSet text;
    VStringPairSet html;
    String url;
    database->GetContext()->GetSystemPreference(url, u"OrvaneURL");
    text.Set(String(u"$URL"), url);
    const String encoded = Vantrel::EncodeTextW(url, Vantrel::TextKind::Html);
    html.Set(String(u"$URL"), u"<a href=\"" + encoded + u"\">" + encoded + u"</a>");

    SetNames(*database, userId, text, html);
    VBLLoginStore login(database);
    if (login.SelectByUser(userId) > 0) {
        SetBoth(text, html, u"$LOGIN", login.LoginName());
        // A password told by mail is known to more than its owner: the first sign-in must
        // replace it.
        if (!passwordText.IsEmpty() && !IsDomainPasswordForm(login.StoredPassword()))
            login.RequirePasswordChange();
    }
    SetBoth(text, html, u"$PASSWORD", passwordText);
    host.QueueNotification(WELCOME, userId, text, html);
}

String UpdatePassword(IAdminModuleHost& host) {
    const String* function = host.GetFormValue(u"function");
    if (!function || function->CompareIgnoringCase(String(u"edit")) != 0)
        VAdminModule::Refuse(String(u"Function name not supplied for module 'UpdatePassword'."));
    EchoWithoutPasswords(host);
    if (!host.CheckRequiredFields())
        return VAdminModule::RequiredFieldsMissing(host, host.GetCurrentPage());

    const String idText = VAdminModule::PostedText(host, u"UserLogin.Id");
    if (idText.IsEmpty())
        return String();
    VSQLReference userId;
    try {
        userId.FromText(idText.GetText());
    } catch (const VSoftException&) {
        VAdminModule::Refuse(String(u"Record Id has not been specified."));
    }
    VUserContext* session = host.GetUserContext();
    const bool own = userId.Value() == session->GetUserId() ||
                     (session->IsProxy() && userId.Value() == session->GetProxyId());
    // Another user's password is the administrators' business; root's is root's alone.
    if ((!own && !VAdminModule::MayRun(host, u"AdminMenu")) ||
        IsRootAccountOfAnother(host, userId)) {
        host.SetVariable(String(u"_error"), String(u"Permission denied."));
        return host.GetErrorPage();
    }

    ISQLDatabase* database = host.GetDatabase();
    VBLLoginStore login(database);
    if (login.SelectByUser(userId) != 1)
        VAdminModule::Refuse(String(u"Record Id has not been specified."));
    const String loginName = login.LoginName();
    const String stored = login.StoredPassword();

    // The one value that is checked is the one that is stored.
    const String password = FirstPosted(host, {u"$*UserLogin.Password", u"$UserLogin.Password"});
    if (password.IsEmpty())
        return VAdminModule::FailWithFieldError(
            host, String(u"$UserLogin.Password"),
            String(u"All required fields have not been entered."));
    const String rule = VFormValidation::CheckNewPassword(password, loginName, IsRootUser(host));
    if (!rule.IsEmpty())
        return VAdminModule::FailWithFieldError(host, String(u"$UserLogin.Password"), rule);
    const String page = CheckOwnPasswordChange(host, userId, stored, loginName, password);
    if (!page.IsEmpty())
        return page;

    login.SetPassword(password, own);
    host.SetVariable(String(u"passwordchanged"), String(u"1"));
    return String();
}

namespace {

// The application's address followed by the page that takes a reset link's token.
String ResetLink(ISQLDatabase& database, const String& token) {
    String base;
    database.GetContext()->GetSystemPreference(base, u"OrvaneURL");
    if (!base.GetView().ends_with(u"zq.exe")) {
        if (!base.IsEmpty() && !base.GetView().ends_with(u"/"))
            base += u"/";
        base += u"zq.exe";
    }
    return base + u"?nextpage=resetpassword&token=" + token;
}

// A reset link for the login named, when it may have one: exactly one login of that name,
// its user not disabled, a password of its own (not a domain sign-in) that its user may
// change, and an e-mail address to send the link to.
void SendResetLink(IAdminModuleHost& host, const String& loginName) {
    ISQLDatabase* database = host.GetDatabase();
    VBLLoginRecord login;
    if (!database || VBLLoginStore::FindForSignIn(*database, loginName, login) != 1 ||
        login.disabled || IsDomainPasswordForm(login.stored))
        return;
    const VSQLDatum userId = VSQLReference::VSQLReferenceFromValue(login.userId);
    VBLLoginStore logins(database);
    if (logins.SelectByUser(userId) != 1 || logins.PasswordChangeDisabled())
        return;
    VBLUserContact user;
    if (VBLUserRecordWriter(database).ReadContact(userId, user) != 1 ||
        (String(user.email).Trim().IsEmpty() && String(user.externalEmail).Trim().IsEmpty()))
        return;
    const String token = VBLPasswordResetToken::Make(login.userId, login.stored,
                                                     VBLClock::Now().ToTimeT() +
                                                         VBLPasswordResetToken::lifetimeSeconds);
    if (token.IsEmpty())
        return;
    const String link = ResetLink(*database, token);
    VStringPairSet text;
    VStringPairSet html;
    text.Set(String(u"$LINK"), link);
    const String encoded = Vantrel::EncodeTextW(link, Vantrel::TextKind::Html);
    html.Set(String(u"$LINK"), u"<a href=\"" + encoded + u"\">" + encoded + u"</a>");
    SetBoth(text, html, u"$LOGIN", login.loginName);
    SetNames(*database, userId, text, html);
    host.QueueNotification(PASSWORD_RESET, userId, text, html);
}

String ResetWithToken(IAdminModuleHost& host, const String& token) {
    auto invalid = [&host] {
        host.SetVariable(String(u"resetlinkinvalid"), String(u"1"));
        return String(u"login");
    };
    auto refuse = [&host](const char16_t* field, const String& message) {
        host.SetVariable(String(u"_error"), message);
        host.SetVariable(String(u"_errorfield"), String(field));
        return String(u"resetpassword");
    };
    ISQLDatabase* database = host.GetDatabase();
    const uint32_t id = VBLPasswordResetToken::ReadUserId(token);
    if (!database || id == 0)
        return invalid();
    const VSQLDatum userId = VSQLReference::VSQLReferenceFromValue(id);
    VBLLoginStore login(database);
    if (login.SelectByUser(userId) != 1)
        return invalid();
    const String loginName = login.LoginName();
    const String stored = login.StoredPassword();
    if (!VBLPasswordResetToken::IsValid(token, stored, VBLClock::Now().ToTimeT()))
        return invalid();
    VBLUserContact user;
    if (VBLUserRecordWriter(database).ReadContact(userId, user) == 1 && user.disabled)
        return invalid();

    const String password = FirstPosted(host, {u"$*UserLogin.Password", u"$UserLogin.Password"});
    if (password.IsEmpty())
        return refuse(u"UserLogin.Password", String(u"All required fields have not been entered."));
    const String rule = VFormValidation::CheckNewPassword(password, loginName, false);
    if (!rule.IsEmpty())
        return refuse(u"UserLogin.Password", rule);
    const String retyped = FirstPosted(host, {u"$*RetypePassword", u"$RetypePassword"});
    if (retyped.IsEmpty())
        return refuse(u"RetypePassword", String(u"Must re-type new password."));
    // Letter case counts.
    if (retyped.GetView() != password.GetView())
        return refuse(u"RetypePassword",
                      String(u"Data typed into the New Password and Re-type Password fields "
                             u"must match."));

    // The new stored form makes the token invalid: it served once.
    login.SetPassword(password, true);
    host.SetVariable(String(u"loginmessage"),
                     String(u"Your password has been reset successfully."));
    host.SetVariable(String(u"loginname"), loginName);
    return String(u"login");
}

} // namespace

String ResetPassword(IAdminModuleHost& host) {
    if (const String* token = host.GetFormValue(u"token"))
        return ResetWithToken(host, *token);
    const String loginName = VAdminModule::PostedText(host, u"userId");
    if (loginName.IsEmpty()) {
        host.SetVariable(String(u"_error"), String(u"Login Name not supplied"));
        return String(u"login");
    }
    // The same answer whether the name is known or not.
    host.SetVariable(String(u"loginname"), loginName);
    host.SetVariable(String(u"passwordresetsent"), String(u"1"));
    if (!g_resetRequests.MayTry(loginName, std::string()))
        return String(u"login");
    g_resetRequests.Failed(loginName, std::string());
    SendResetLink(host, loginName);
    return String(u"login");
}

String UpdateUserEmail(IAdminModuleHost& host) {
    EchoWithoutPasswords(host);
    for (const char16_t* field : {u"UserLogin.Email", u"UserLogin.ExternalEmail"}) {
        const String message = VFormValidation::CheckEmailAddress(host.GetFormValue(field));
        if (!message.IsEmpty())
            return VAdminModule::FailWithFieldError(host, String(field), message);
    }
    ISQLDatabase* database = host.GetDatabase();
    VSQLReference userId;
    try {
        userId.FromText(VAdminModule::PostedText(host, u"UserLogin.Id").GetText());
    } catch (const VSoftException&) {
    }
    if (userId.IsNull())
        VAdminModule::Refuse(String(u"Record Id has not been specified."));
    const String email = VAdminModule::PostedText(host, u"UserLogin.Email");
    const String externalEmail = VAdminModule::PostedText(host, u"UserLogin.ExternalEmail");
    try {
        VUserContext* session = host.GetUserContext();
        const bool own = userId.Value() == session->GetUserId();
        // A reset link goes to root's address: it is root's alone to change.
        if ((!own && !VAdminModule::MayRun(host, u"AdminMenu")) ||
            IsRootAccountOfAnother(host, userId)) {
            host.SetVariable(String(u"_error"), String(u"Permission denied."));
            return host.GetErrorPage();
        }
        // Reset links go to these addresses: whoever holds a session of the user must also
        // know the password to change them. (An administrator's right covers the others'.)
        if (own) {
            VBLLoginStore login(database);
            VBLUserContact stored;
            if (login.SelectByUser(userId) != 1 ||
                VBLUserRecordWriter(database).ReadContact(userId, stored) != 1)
                VAdminModule::Refuse(String(u"Record Id has not been specified."));
            if (email.GetView() != stored.email.GetView() ||
                externalEmail.GetView() != stored.externalEmail.GetView()) {
                const String message = CheckCurrentPassword(
                    host, login.StoredPassword(), login.LoginName(),
                    FirstPosted(host, {u"$CurrentPassword", u"$*CurrentPassword"}),
                    u"Must type current password to change an e-mail address.");
                if (!message.IsEmpty())
                    return VAdminModule::FailWithFieldError(host, String(u"CurrentPassword"),
                                                            message);
            }
        }
        VSQLTransaction transaction(database);
        VBLUserRecordWriter(database).UpdateEmail(userId, email, externalEmail);
        transaction.Commit();
    } catch (const VSoftException&) {
        host.SetVariable(String(u"_error"), String(u"Record already exists."));
        return host.GetCurrentPage();
    }
    host.SetVariable(String(u"emailchanged"), String(u"1"));
    return VAdminModule::SuccessPage(host);
}

} // namespace VPasswordModules
