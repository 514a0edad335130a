// The session and application commands of the XML API: an application says hello and gets a
// banner, is registered, is authorised once by a user who may set up integrations, and then
// logs users in with an application password made from the banner (the lower-case MD5 of the
// banner followed by the application's password).
//
// Every sign-in goes through the one password check and the sign-in throttle (per login name
// and client address); a refused one is logged. The session keeps no password; a login gives
// the session a new id. A HelloAction that names another application ends the session's
// login, so that a login never outlives the application it was made for.
#include "api/ApiElementReaders.h"
#include "api/ApiQueryOptions.h"
#include "api/ApiReferenceReaders.h"
#include "api/ApiText.h"
#include "api/ApiVersions.h"
#include "api/VApiHandler.h"
#include "api/ZQAPIException.h"
#include "app/VLoginThrottle.h"
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/Md5.h"
#include "base/VLogger.h"
#include "business/base/VBLClock.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLIntegrationApplication.h"
#include "business/people/VBLLoginStore.h"
#include "business/people/VBLPassword.h"
#include "business/people/VBLUser.h"
#include "data/FormatApiValue.h"
#include "data/VSQLRowSet.h"
#include "data/VXmlOutput.h"

#include <sodium.h>

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

using ApiText::Named;

const char16_t* StatusText(VBLIntegrationApplication& application) {
    if (application.IsNull())
        return u"Unrecognized";
    switch (application.GetStatus()) {
    case VBLIntegrationApplication::Pending:
        return u"Pending";
    case VBLIntegrationApplication::Authorized:
        return u"Authorized";
    case VBLIntegrationApplication::Denied:
        return u"Denied";
    default:
        return u"Unrecognized";
    }
}

// The applications' own guesses at their passwords, per application name and address.
VLoginThrottle& ApplicationThrottle() {
    static VLoginThrottle throttle;
    return throttle;
}

// Registrations from sessions that are not signed in, per client address: each counts as a
// failed try, so that a flood of them is held back as a password guesser is.
VLoginThrottle& RegistrationThrottle() {
    static VLoginThrottle throttle;
    return throttle;
}

// Whether the two texts are equal ignoring ASCII case, in a time that depends on their lengths
// only.
bool EqualDigests(const Vantrel::NarrowString& a, const Vantrel::NarrowString& b) {
    if (a.GetLength() != b.GetLength())
        return false;
    Vantrel::NarrowString lowerA = a.ToLower();
    Vantrel::NarrowString lowerB = b.ToLower();
    return sodium_memcmp(lowerA.GetText(), lowerB.GetText(), a.GetLength()) == 0;
}

void LogRefusal(VLogger* log, const char16_t* what, const String& name, const std::string& client) {
    if (log != nullptr)
        log->PrintfW(u"XML API: %s of \"%s\" from %s refused", what, name,
                     String(Vantrel::AnsiToWide(client.c_str())));
}

} // namespace

// --- Shared ---

void VApiHandler::EndLogin() {
    VUserContext* session = m_request.session;
    if (session->IsLoggedIn())
        session->EndSession(m_request.threadIndex);
    session->SetLoggedIn(0);
    session->SetRootUser(0);
    session->SetUserId(0);
    session->SetLoginName(String());
    session->SetSignedInLoginName(String());
    session->SetProxyId(0);
    session->SetIsProxy(0);
    session->SetIsTimeKeeper(0);
    session->GetPermissions().Clear();
}

String VApiHandler::GetSessionApplicationName() {
    const String name = m_request.session->GetApiApplicationName().Trim();
    if (name.IsEmpty())
        throw ZQAPIException(API_APPLICATION_UNKNOWN);
    return name;
}

VBLIntegrationApplication VApiHandler::LoadSessionApplication() {
    VBLIntegrationApplication application(m_request.database, GetSessionApplicationName());
    if (application.IsNull())
        throw ZQAPIException(API_APPLICATION_UNKNOWN);
    return application;
}

void VApiHandler::RefuseSubstitute(VXmlCallbackDocument& command) {
    command.ResetCurrent();
    if (command.FindNextElement(u"SubstituteUserRef"))
        throw Vantrel::Exception(Vantrel::ERROR_NOTIMPLEMENTED);
}

VSQLDatum VApiHandler::AuthenticateUser(VXmlCallbackDocument& command) {
    RequireChildElement(command, u"UserRef");
    const String password = ReadChildText(command, u"Password", false);
    const std::string& client = m_request.clientAddress;
    VLoginThrottle& throttle = VLoginThrottle::ForSignIn();
    // A name that is not known is refused as a wrong password is, after as long: the answer
    // tells nobody which names exist.
    auto refuseUnknown = [&]() {
        String named;
        try {
            command.ResetCurrent();
            if (command.FindNextElement(u"UserRef") && command.FindChildElement(u"LoginName"))
                named = command.GetChildText();
        } catch (const Vantrel::Exception&) {
            // No name: the attempt counts under the empty one.
        }
        if (throttle.MayTry(named, client))
            VerifyStoredPassword(UnknownLoginStoredPassword(), named, password);
        throttle.Failed(named, client);
        LogRefusal(m_request.GetLog(), u"the login", named, client);
        throw ZQAPIException(API_AUTHENTICATION);
    };
    VSQLDatum userId;
    try {
        RequireChildElement(command, u"UserRef");
        ReadUserRef(GetContextRef(), userId, command, false);
    } catch (const ZQAPIException& e) {
        if (e.GetCode() != API_NOT_FOUND)
            throw;
        refuseUnknown();
    }

    VBLLoginStore logins(m_request.database);
    if (logins.SelectByUser(userId) != 1)
        refuseUnknown();
    const String loginName = logins.LoginName();
    const String stored = logins.StoredPassword();
    if (!throttle.MayTry(loginName, client)) {
        LogRefusal(m_request.GetLog(), u"the held-back login", loginName, client);
        throw ZQAPIException(API_AUTHENTICATION);
    }
    bool valid = false;
    if (IsDomainPasswordForm(stored)) {
        String message;
        valid =
            LogonDomainUser(*m_request.database, loginName, password, stored.MidToEnd(2), message);
    } else {
        const VBLPasswordMatch match = VerifyStoredPassword(stored, loginName, password);
        valid = match != VBLPasswordMatch::Wrong;
        if (match == VBLPasswordMatch::RightOldForm)
            VBLLoginStore::RewritePassword(*m_request.database, userId.Value(), password);
    }
    if (!valid) {
        throttle.Failed(loginName, client);
        LogRefusal(m_request.GetLog(), u"the login", loginName, client);
        throw ZQAPIException(API_AUTHENTICATION);
    }
    throttle.Succeeded(loginName, client);
    return userId;
}

// --- HelloAction ---

void VApiHandler::HelloAction(VXmlCallbackDocument& command) {
    command.EnterElement();
    const String name = ReadChildText(command, u"ApplicationName", false);
    VBLIntegrationApplication application(m_request.database, name);
    const char16_t* status = StatusText(application);

    VSQLDatum now = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
    now.SetValue(VBLClock::Now());
    const String banner = m_request.productName + u" (" + FormatApiValue(now) + u")";
    VUserContext* session = m_request.session;
    if (session->IsLoggedIn() && session->GetApiApplicationName().CompareIgnoringCase(name) != 0)
        EndLogin();
    session->SetApiApplicationName(name);
    session->SetApiApplicationStatus(String(status));
    session->SetApiBanner(banner);

    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    m_output->StartElement(u"Banner", banner.GetText());
    m_output->StartElement(u"ApplicationStatus", status);
}

// --- LoginAction and LogoutAction ---

void VApiHandler::LoginAction(VXmlCallbackDocument& command) {
    if (Named(m_commandName, u"LogoutAction")) {
        EndLogin();
        WriteCommandResult(VApiStatus());
        return;
    }
    if (!Named(m_commandName, u"LoginAction"))
        Vantrel::ThrowNeverHere();

    command.EnterElement();
    EndLogin();
    VBLIntegrationApplication application = LoadSessionApplication();
    if (application.GetStatus() != VBLIntegrationApplication::Authorized)
        throw ZQAPIException(API_APPLICATION_UNAUTHORIZED);
    const String answer = ReadChildText(command, u"ApplicationPassword", false);
    VUserContext* session = m_request.session;
    const Vantrel::NarrowString expected =
        Vantrel::ComputeMD5HexWide((session->GetApiBanner() + application.GetPassword()).GetText());
    const String applicationName = application.GetName();
    VLoginThrottle& guesses = ApplicationThrottle();
    if (!guesses.MayTry(applicationName, m_request.clientAddress) ||
        !EqualDigests(Vantrel::WideToUtf8(answer), expected)) {
        guesses.Failed(applicationName, m_request.clientAddress);
        LogRefusal(m_request.GetLog(), u"the application password", applicationName,
                   m_request.clientAddress);
        throw ZQAPIException(API_APPLICATION_UNAUTHENTICATED);
    }
    guesses.Succeeded(applicationName, m_request.clientAddress);

    const VSQLDatum userId = AuthenticateUser(command);
    VBLUser user(m_request.database, userId);
    const bool root = !GetRootUserId().IsNull() && userId.Value() == GetRootUserId().Value();
    if (!root && user.IsDisabled())
        throw ZQAPIException(API_ACCOUNT_DISABLED);
    // A password that must be replaced is replaced on the pages first: the API does not let a
    // sign-in past that demand.
    if (VBLLoginStore::MustChangePassword(m_request.database, userId)) {
        LogRefusal(m_request.GetLog(), u"the login whose password must be changed first",
                   user.GetLoginName(), m_request.clientAddress);
        throw ZQAPIException(API_AUTHENTICATION);
    }
    RefuseSubstitute(command);

    // A signed-in session gets a new id, with the application's conversation in it.
    if (m_request.renewSession) {
        VUserContext* renewed = m_request.renewSession();
        if (renewed != nullptr && renewed != session) {
            renewed->SetApiApplicationName(session->GetApiApplicationName());
            renewed->SetApiApplicationStatus(session->GetApiApplicationStatus());
            renewed->SetApiBanner(session->GetApiBanner());
            m_request.session = renewed;
            session = renewed;
        }
    }
    session->SetUserId(userId.Value());
    session->SetLoginName(user.GetLoginName());
    session->SetSignedInLoginName(user.GetLoginName());
    session->SetRootUser(root ? 1 : 0);
    if (!session->LoadUserInfo(m_request.threadIndex))
        throw ZQAPIException(API_AUTHENTICATION);
    session->SetLoggedIn(1);
    // This login was checked for a demand to change the password itself.
    m_request.passwordChangeDue = false;
    session->SetIsProxy(0);
    session->SetIsTimeKeeper(0);

    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    m_output->WriteElement(u"UserId", userId);
}

// --- RegisterApplicationAction and AuthorizeApplicationAction ---

void VApiHandler::RegisterApplicationAction(VXmlCallbackDocument& command) {
    command.EnterElement();
    if (Named(m_commandName, u"RegisterApplicationAction")) {
        const String name = GetSessionApplicationName();
        const String password = ReadChildText(command, u"Password", false);
        if (!m_request.session->IsLoggedIn()) {
            VLoginThrottle& registrations = RegistrationThrottle();
            const String any(u"RegisterApplicationAction");
            if (!registrations.MayTry(any, m_request.clientAddress)) {
                LogRefusal(m_request.GetLog(), u"an application registration", name,
                           m_request.clientAddress);
                throw ZQAPIException(API_NO_PRIVILEGE);
            }
            registrations.Failed(any, m_request.clientAddress);
        }
        VBLIntegrationApplication existing(m_request.database, name);
        if (!existing.IsNull())
            throw ZQAPIException(API_EXISTS);
        VBLIntegrationApplication application(m_request.database);
        try {
            application.SetName(name);
            application.SetPassword(password);
            application.SetStatus(VBLIntegrationApplication::Pending);
            application.Save();
        } catch (const VBLObjectException& e) {
            TranslateObjectException(e);
            throw;
        }
        m_request.session->SetApiApplicationStatus(String(u"Pending"));
        WriteCommandResult(VApiStatus());
        return;
    }
    if (!Named(m_commandName, u"AuthorizeApplicationAction"))
        Vantrel::ThrowNeverHere();

    VBLIntegrationApplication application = LoadSessionApplication();
    const VSQLDatum userId = AuthenticateUser(command);
    VBLUser user(m_request.database, userId);
    const bool root = !GetRootUserId().IsNull() && userId.Value() == GetRootUserId().Value();
    // A disabled account authorises nothing, as it signs in to nothing.
    if (!root && user.IsDisabled())
        throw ZQAPIException(API_ACCOUNT_DISABLED);
    if (!root && !user.HoldsAction(String(u"IntegrationSetup")))
        throw ZQAPIException(API_NO_PRIVILEGE);
    RefuseSubstitute(command);
    try {
        application.SetStatus(VBLIntegrationApplication::Authorized);
        application.Save();
    } catch (const VBLObjectException& e) {
        TranslateObjectException(e);
        throw;
    }
    m_request.session->SetApiApplicationStatus(String(u"Authorized"));
    WriteCommandResult(VApiStatus());
}

// --- HostQuery and SessionQuery ---

void VApiHandler::HostQuery(VXmlCallbackDocument&) {
    // "6.7.0.8": the text before the first dot, between the first and second, between the
    // second and third, and after the third; a part whose dots are missing is "0".
    const String version = m_request.productVersion;
    unsigned int dots[3] = {0, 0, 0};
    int found = 0;
    for (unsigned int start = 0; found < 3 && version.Find(u'.', dots[found], start); ++found)
        start = dots[found] + 1;
    const String zero(u"0");
    const String parts[4] = {
        found >= 1 ? version.Left(dots[0]) : zero,
        found >= 2 ? version.Mid(dots[0] + 1, dots[1] - dots[0] - 1) : zero,
        found >= 3 ? version.Mid(dots[1] + 1, dots[2] - dots[1] - 1) : zero,
        found >= 3 ? version.MidToEnd(dots[2] + 1) : zero,
    };
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    m_output->StartElement(u"Host");
    m_output->OpenChildren();
    m_output->StartElement(u"CompanyName", m_request.companyName.GetText());
    m_output->StartElement(u"ProductName", m_request.productName.GetText());
    m_output->StartElement(u"MajorVersion", parts[0].GetText());
    m_output->StartElement(u"MinorVersion", parts[1].GetText());
    m_output->StartElement(u"RevisionVersion", parts[2].GetText());
    m_output->StartElement(u"BuildVersion", parts[3].GetText());
    const String unique = m_request.systemContext != nullptr
                              ? m_request.systemContext->GetSystemPreference(*m_request.database,
                                                                             u"RandomInstallValue")
                              : String();
    m_output->StartElement(u"UniqueId", unique.GetText());
    for (int v = ApiVersions::firstAccepted; v <= ApiVersions::last; ++v)
        m_output->StartElement(u"SupportedZQAPIVersion",
                               ApiVersions::GetApiVersionText(v).GetText());
    m_output->EndElement();
}

void VApiHandler::SessionQuery(VXmlCallbackDocument& command) {
    const bool detailed = IsDetailedInformation(command);
    VUserContext* session = m_request.session;
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    m_output->StartElement(u"Session");
    m_output->OpenChildren();
    m_output->WriteElement(u"UserId", GetUserId());
    if (detailed) {
        if (session->IsProxy())
            m_output->WriteElement(u"ActualUserId",
                                   VSQLReference::VSQLReferenceFromValue(session->GetProxyId()));
        std::vector<String> names;
        if (session->IsRootUser()) {
            // The root user holds every action.
            VSQLRowSet actions(m_request.database, u"Action");
            actions.Select();
            for (int i = 0; i < actions.GetRowCount(); ++i)
                names.push_back(actions.GetRow(i).GetField(u"Name").ValueString());
        } else {
            names = session->GetPermissions().GetNames();
        }
        for (const String& name : names)
            m_output->StartElement(u"AccessRightName", name.GetText());
    }
    m_output->EndElement();
}
