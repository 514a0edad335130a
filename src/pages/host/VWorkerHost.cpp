/*
 * Carries out the host interface of the page modules by passing calls to the page worker. Session,
 * user, system context and database are looked up afresh at each call, so a module sees a session
 * renewed halfway through its run. Without a session these lookups give null, which callers have
 * to expect.
 */
#include "pages/host/VWorkerHost.h"

#include "app/VLoginThrottle.h"
#include "app/VModuleContext.h"
#include "app/VServerDatabaseProxy.h"
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "app/VUserStatus.h"
#include "base/TextEncoding.h"
#include "pages/records/VRecordEditing.h"
#include "server/VSession.h"

using Vantrel::String;

const String* VWorkerHost::GetFormValue(const char16_t* name) {
    return m_worker.GetFormData().GetValue(String(name));
}

void VWorkerHost::SetVariable(const String& name, const String& value) {
    m_worker.SetVariable(name, value);
}

VUserContext* VWorkerHost::GetUserContext() {
    // A cast of a null session gives null, so no separate test is needed. A session that is not a
    // user context gives null too.
    return dynamic_cast<VUserContext*>(m_worker.GetSession());
}

VSystemContext* VWorkerHost::GetSystemContext() {
    VSession* session = m_worker.GetSession();
    return session ? dynamic_cast<VSystemContext*>(session->GetDatabase()) : nullptr;
}

ISQLDatabase* VWorkerHost::GetDatabase() {
    VSession* session = m_worker.GetSession();
    // The proxy is chosen by the worker's index.
    return session ? session->GetDatabaseProxy(m_worker.GetWorkerIndex()) : nullptr;
}

int VWorkerHost::GetThreadIndex() {
    return m_worker.GetWorkerIndex();
}

void VWorkerHost::RenewSession() {
    // The renewal comes first, so that the cookie is set for the session it leaves behind.
    m_worker.RenewSession();
    m_worker.SetSessionCookie();
}

void VWorkerHost::RememberLogin(const String& loginName) {
    m_worker.RememberLogin(&loginName, nullptr);
}

String VWorkerHost::GetUserAgent() {
    return Vantrel::Utf8ToWide(m_worker.GetUserAgent());
}

VLoginThrottle& VWorkerHost::GetLoginThrottle() {
    return VLoginThrottle::ForSignIn();
}

bool VWorkerHost::IsLoopbackClient() {
    return m_worker.IsLoopbackClient();
}

std::string VWorkerHost::GetClientAddress() {
    return m_worker.GetClientAddress();
}

String VWorkerHost::GetApplicationAddress() {
    // A key "main" and a program name "ts" give the origin followed by "/main/ts"; without a key
    // it is followed by "/ts". The key is encoded because it may hold characters that mean
    // something else in a URL.
    const std::string origin = m_worker.GetRequestOrigin();
    if (origin.empty())
        return String();
    String address = Vantrel::AnsiToWide(origin.c_str());
    if (!m_worker.GetPathDatabaseKey().IsEmpty())
        address +=
            u"/" + Vantrel::EncodeTextW(m_worker.GetPathDatabaseKey(), Vantrel::TextKind::Url);
    return address + u"/" + Vantrel::AnsiToWide(m_worker.GetCgiName().GetText());
}

const VFormData& VWorkerHost::GetForm() {
    return m_worker.GetFormData();
}

String VWorkerHost::GetModulePrefix() {
    return m_worker.GetCurrentModuleField();
}

void VWorkerHost::EchoPostedForm() {
    m_worker.EchoPostedForm();
}

int VWorkerHost::CheckRequiredFields() {
    return m_worker.CheckRequiredFields();
}

String VWorkerHost::GetErrorPage() {
    return m_worker.GetErrorPage();
}

String VWorkerHost::GetCurrentPage() {
    return m_worker.GetCurrentPage();
}

String VWorkerHost::ShowErrorResult(const Vantrel::IErrorResult& error) {
    return m_worker.WriteErrorResult(error);
}

void VWorkerHost::AnswerForbidden() {
    m_worker.SetPageStatus("403 Forbidden");
}

String VWorkerHost::FailureText(const VException& failure) {
    return m_worker.FailureText(failure);
}

String VWorkerHost::DeleteRecords(const char16_t* table) {
    return VRecordEditing::DeleteRecords(*this, table);
}

void VWorkerHost::RebuildThemeStyle(const VSQLDatum& themeId) {
    if (VSystemContext* context = GetSystemContext())
        context->ApplyTheme(themeId, m_worker.GetWorkerIndex());
}

void VWorkerHost::EchoFields(const char16_t* characters) {
    m_worker.EchoFields(characters);
    // A posted "addmore" is set even when it is empty; one that was not posted leaves the variable
    // alone.
    if (const String* addMore = m_worker.GetFormValue(u"addmore"))
        m_worker.SetVariable(String(u"addmore"), *addMore);
}

String VWorkerHost::StoreFieldValue(VSQLDatum& field, const String& name, const String* value) {
    return m_worker.StoreFieldValue(field, name, value);
}

void VWorkerHost::QueueNotification(int type, const VSQLDatum& userId, const VStringPairSet& text,
                                    const VStringPairSet& html) {
    ISQLDatabase* database = GetDatabase();
    // Without a database or its application the notification is dropped silently.
    if (IDatabaseApplication* application = database ? database->GetApplication() : nullptr)
        application->QueueNotification(type, userId, text, html);
}

VModuleContext* VWorkerHost::GetModuleContext() {
    // Made at the first request and kept, so repeated calls share one context. The host owns it:
    // the pointer ends with the host.
    if (!m_moduleContext)
        m_moduleContext = std::make_unique<VModuleContext>(m_worker);
    return m_moduleContext.get();
}
