/*
 * Passes the calls of editors and reports on to the request worker of the running page. The
 * session's user and the system context are asked from the worker on each call, and several
 * getters fall back to a neutral answer where one is missing. The only result kept here is the
 * next page, which SetFieldError sets for HasNextPage and GetNextPage to report.
 */
#include "app/VModuleContext.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "app/VUserStatus.h"
#include "base/VException.h"
#include "business/language/VLanguage.h"
#include "data/VFormatProvider.h"

using Vantrel::String;

VModuleContext::~VModuleContext() = default;

void VModuleContext::SetFieldError(const String& field, const String& message) {
    // A second error replaces the page kept by the first; an empty page from the worker would
    // leave HasNextPage at 0.
    m_nextPage = m_worker->FailWithFieldError(field, message);
}

void VModuleContext::SetVariable(const String& name, const String& value) {
    m_worker->SetVariable(name, value);
}

const String* VModuleContext::GetVariable(const String& name) const {
    // A derived class made without a worker gets null here, as for an unset variable.
    return m_worker ? m_worker->GetVariable(name) : nullptr;
}

const String* VModuleContext::GetFormValue(const String& name) const {
    return m_worker->GetFormValue(name.GetText());
}

const VFormatProvider& VModuleContext::GetFormatProvider() const {
    // Static because the caller gets a reference, which must stay valid after the return.
    static const VFormatProvider defaults;
    if (VUserContext* user = m_worker->GetUserContext())
        return *user;
    return defaults;
}

VSQLDatum VModuleContext::GetDefaultLanguageId() const {
    if (VSystemContext* context = m_worker->GetSystemContext())
        return context->GetDefaultLanguageId(m_worker->GetWorkerIndex());
    return VSQLDatum();
}

uint32_t VModuleContext::GetUserId() const {
    VUserContext* user = m_worker->GetUserContext();
    return user ? user->GetUserId() : 0;
}

ISQLDatabase* VModuleContext::GetDatabase() const {
    return m_worker->GetDatabase();
}

VUserContext* VModuleContext::GetUserContext() const {
    return m_worker->GetUserContext();
}

const VFormData& VModuleContext::GetForm() const {
    return m_worker->GetFormData();
}

String VModuleContext::GetErrorPage() const {
    return m_worker->GetErrorPage();
}

String VModuleContext::GetLanguageText(const char16_t* key) const {
    String text(key);
    VSystemContext* context = m_worker->GetSystemContext();
    VUserContext* user = m_worker->GetUserContext();
    // Without a system context, user or language registry the text stays the key.
    if (context && user && context->GetLanguageRegistry())
        context->GetLanguageRegistry()->GetLanguageText(text, user->GetLanguageId(), String(key));
    return text;
}

String VModuleContext::DescribeFailure(const Vantrel::Exception& failure) const {
    if (const auto* known = dynamic_cast<const VException*>(&failure))
        return m_worker->FailureText(*known);
    return VRequestWorker::ReferenceText(m_worker->LogFailure(failure, true));
}

void VModuleContext::WriteOutput(std::string_view bytes) {
    m_worker->WriteBeforePage(bytes);
}
