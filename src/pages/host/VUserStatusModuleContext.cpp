/*
 * Passes what the user routines ask for on to the module's host; its own state is the error page
 * and the failure mark, both set by ReportFieldError.
 */
#include "pages/host/VUserStatusModuleContext.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "data/VFormatProvider.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/host/VAdminModule.h"

using Vantrel::String;

const String* VUserStatusModuleContext::GetFormValue(const String& name) const {
    return m_host.GetFormValue(name.GetText());
}

String VUserStatusModuleContext::GetFormText(const String& name) const {
    const String* value = GetFormValue(name);
    return value ? *value : String();
}

void VUserStatusModuleContext::SetVariable(const String& name, const String& value) {
    m_host.SetVariable(name, value);
}

void VUserStatusModuleContext::ReportFieldError(const String& field, const String& message) {
    m_nextPage = VAdminModule::FailWithFieldError(m_host, field, message);
    m_failed = true;
}

const VFormatProvider& VUserStatusModuleContext::FormatsOf(IFormModuleHost& host) {
    // Static because a reference is returned, which must outlive the call. With a session, the
    // user context itself is the format provider.
    static const VFormatProvider defaults;
    if (VUserContext* user = host.GetUserContext())
        return *user;
    return defaults;
}

VSQLDatum VUserStatusModuleContext::GetDefaultLanguageId() const {
    // Without a system context the caller gets a default-constructed datum.
    if (VSystemContext* context = m_host.GetSystemContext())
        return context->GetDefaultLanguageId(m_host.GetThreadIndex());
    return VSQLDatum();
}
