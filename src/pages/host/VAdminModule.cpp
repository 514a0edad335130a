/*
 * Gates the administration modules and gives their handlers shared helpers for posted fields and
 * error answers. Run asks MayRun first and either calls the module's handler or answers with Deny.
 * The helpers keep no state: they read the form from the host, set page variables on it and mostly
 * return the name of the next page. Requests that make no sense leave through the exception of
 * Refuse instead.
 */
#include "pages/host/VAdminModule.h"

#include "app/VUserContext.h"
#include "base/VTsException.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"

using Vantrel::String;

namespace VAdminModule {

namespace {

// Makes a literal a String, so that the + in the messages below joins text; two raw literals
// cannot be added.
String Narrow(const char16_t* text) {
    return String(text);
}

} // namespace

const std::vector<std::reference_wrapper<const Module>>& GetModules() {
    // Built once, on the first call. It holds references to the rows of the page-module table, so
    // those rows must stay in place afterwards.
    static const std::vector<std::reference_wrapper<const Module>> gated = [] {
        std::vector<std::reference_wrapper<const Module>> modules;
        for (const Module& module : VPageModuleTable::GetModules())
            if (module.gate)
                modules.push_back(std::cref(module));
        return modules;
    }();
    return gated;
}

const Module* FindModule(const String& name) {
    for (const Module& module : GetModules())
        if (name.CompareIgnoringCase(String(module.name)) == 0)
            return &module;
    return nullptr;
}

// The order matters: a missing session or database or the user id 0 is refused before anything
// else, even when no action is named. Root then passes without a permission lookup, and a null
// action admits every other signed-in user.
bool MayRun(IFormModuleHost& host, const char16_t* action) {
    VUserContext* session = host.GetUserContext();
    ISQLDatabase* database = host.GetDatabase();
    if (!session || !database || session->GetUserId() == 0)
        return false;
    const VSQLDatum root = database->GetContext()->GetRootUserId();
    if (!root.IsNull() && root.Value() == session->GetUserId())
        return true;
    if (!action)
        return true;
    // The session's set, read again for every request: a substitute's holds only what the
    // grant allows.
    return session->HasPermission(String(action)) != 0;
}

String Run(IAdminModuleHost& host, const Module& module) {
    if (!MayRun(host, module.Action()))
        return Deny(host);
    return module.handler(host);
}

String Deny(IFormModuleHost& host) {
    host.SetVariable(String(u"_error"), String(u"Permission denied."));
    host.AnswerForbidden();
    const String page = host.GetErrorPage();
    // The chain must stop here, so that no later module runs for this user either.
    return page.IsEmpty() ? String(u"main") : page;
}

void Refuse(const String& message) {
    throw VTsRequestException(555, message.GetText());
}

Function ReadFunction(IFormModuleHost& host, const char16_t* literal,
                      const char16_t* invalidLiteral) {
    const String* function = host.GetFormValue(u"function");
    if (!function)
        Refuse(u"Function name not supplied for module '" + Narrow(literal) + u"'.");
    // Refuse does not return, so function is not null from here on. A field posted empty matches
    // no name and ends in the second refusal.
    if (function->CompareIgnoringCase(String(u"delete")) == 0)
        return Function::Delete;
    if (function->CompareIgnoringCase(String(u"add")) == 0)
        return Function::Add;
    if (function->CompareIgnoringCase(String(u"edit")) == 0)
        return Function::Edit;
    Refuse(u"Invalid function for module '" + Narrow(invalidLiteral ? invalidLiteral : literal) +
           u"'.");
}

// Trimming serves the blank test only: FromText gets the text as posted. A blank for a column that
// may not be null goes to FromText too.
void SetFromPosted(VSQLDatum& column, const String& text) {
    if (column.IsNullable() && text.Trim().IsEmpty())
        column.Null();
    else
        column.FromText(text.GetText());
}

// An absent field and one posted empty look the same here; call GetFormValue where the difference
// counts, as SuccessPage does for its flag.
String PostedText(IFormModuleHost& host, const char16_t* field) {
    const String* posted = host.GetFormValue(field);
    return posted ? *posted : String();
}

String SuccessPage(IFormModuleHost& host, const char16_t* flag) {
    if (!host.GetFormValue(flag))
        return String();
    return PostedText(host, u"morepage");
}

String RequiredFieldsMissing(IFormModuleHost& host, const String& page) {
    host.SetVariable(String(u"_error"), String(u"All required fields have not been entered."));
    return page;
}

String FailWithFieldError(IFormModuleHost& host, const String& field, const String& message) {
    // Leading markers go in any order and number: "*$Amount" becomes "Amount". The same characters
    // further inside the name stay.
    std::u16string_view bare = field.GetView();
    while (!bare.empty() && (bare.front() == u'*' || bare.front() == u'$' || bare.front() == u'+'))
        bare.remove_prefix(1);
    host.SetVariable(String(u"_error"), message);
    host.SetVariable(String(u"_errorfield"), String(bare));
    return host.GetErrorPage();
}

} // namespace VAdminModule
