/*
 * Holds the steps that sheet modules share around a save: reading the request, walking the posted
 * sheet groups and reporting errors for each group. ReadSheetRequest comes first and gives the
 * prefix under which the form is read. ForEachSheetGroup then calls back once for each group, and
 * KeepGroupError records the outcome.
 */
#include "pages/sheets/VSheetPageAnswers.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/VPageErrors.h"
#include "base/VStringArray.h"
#include "business/language/VLanguage.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "server/http/VFormFieldGroup.h"

using Vantrel::String;

namespace VSheetPageAnswers {

std::optional<SheetRequest> ReadSheetRequest(IFormModuleHost& host) {
    // The prefix has to be known before the function can be looked up, so that pointer starts as
    // null and is filled in next.
    SheetRequest request{host.GetModulePrefix(), nullptr, host.GetDatabase(),
                         host.GetUserContext()};
    request.function = host.GetFormValue((request.prefix + u"function").GetText());
    if (!request.function || !request.database || !request.session ||
        request.session->GetUserId() == 0)
        return std::nullopt;
    return request;
}

void ForEachSheetGroup(const VFormFieldGroup& form, const char16_t* name,
                       const std::function<void(const String& groupPrefix)>& each) {
    VStringArray keys;
    form.ListKeys(keys, String(name), String(u"."), String(u"0123456789"));
    // A key is only the digits between name and dot. For "Expense" and key "3" the callback gets
    // "Expense3.", ready to be put before a field name.
    for (unsigned int i = 0; i < keys.GetCount(); ++i)
        each(name + *keys.Get(i) + u".");
}

bool IsAdministrator(IFormModuleHost& host) {
    return VAdminModule::MayRun(host, u"AdminMenu");
}

void WriteErrorVariables(IFormModuleHost& host, const String& prefix,
                         const Vantrel::IErrorResult& error) {
    const String key = error.GetLanguageKey();
    // The key doubles as the text, so the page still shows something when there is no context or
    // session to translate with.
    String text = key;
    VSystemContext* context = host.GetSystemContext();
    VUserContext* session = host.GetUserContext();
    if (context && session)
        context->GetLanguageRegistry()->LookupLanguageText(text, session->GetLanguageId(), key,
                                                           error.GetArguments());
    host.SetVariable(prefix + u"error", text);
    host.SetVariable(prefix + u"errorfield", error.GetField());
    host.SetVariable(prefix + u"errortype", key);
    const VStringArray& subMessages = error.GetSubMessages();
    // The count goes under the bare name and the messages are numbered from 0: two messages give
    // errorsubmessage = 2, errorsubmessage0 and errorsubmessage1.
    host.SetVariable(prefix + u"errorsubmessage", String(subMessages.GetCount(), 10));
    for (unsigned int i = 0; i < subMessages.GetCount(); ++i)
        host.SetVariable(prefix + u"errorsubmessage" + String(i, 10), *subMessages.Get(i));
    host.SetVariable(prefix + u"error.languageKey", String(u"1"));
}

void KeepGroupError(IFormModuleHost& host, const String& prefix,
                    const std::shared_ptr<Vantrel::IErrorResult>& error,
                    std::shared_ptr<Vantrel::IErrorResult>& requestError) {
    if (!error || !error->IsError())
        return;
    WriteErrorVariables(host, prefix, *error);
    // Each failing group gets its own variables, but only the first error is kept for the request.
    if (!requestError)
        requestError = error;
}

} // namespace VSheetPageAnswers
