#include "pages/sheets/VSheetPageAnswers.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/VPageErrors.h"
#include "base/VStringArray.h"
#include "business/language/VLanguage.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/host/VAdminModule.h"

using Vantrel::String;

namespace VSheetPageAnswers {

bool IsAdministrator(IFormModuleHost& host) {
    return VAdminModule::MayRun(host, u"AdminMenu");
}

void WriteErrorVariables(IFormModuleHost& host, const String& prefix,
                         const Vantrel::IErrorResult& error) {
    const String key = error.GetLanguageKey();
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
    host.SetVariable(prefix + u"errorsubmessage", String(subMessages.GetCount(), 10));
    for (unsigned int i = 0; i < subMessages.GetCount(); ++i)
        host.SetVariable(prefix + u"errorsubmessage" + String(i, 10), *subMessages.Get(i));
    host.SetVariable(prefix + u"error.languageKey", String(u"1"));
}

} // namespace VSheetPageAnswers
