// What every administration module shares: the gate that runs a module only for root or a holder of
// that action, the reading of the operation field "function" and of posted values, and the field
// error answer.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VPageModuleTable.h"

#include <functional>
#include <vector>

namespace VAdminModule {

using Handler = VPageModuleTable::HostHandler;
// An administration module: a gated row of the page-module table (its gate is the page gate's
// line of a page that posts to it).
using Module = VPageModuleTable::Module;

// The administration modules (the gated ones of the page-module table), in table order.
const std::vector<std::reference_wrapper<const Module>>& GetModules();
// The administration module of that name (compared without regard to case), or null.
const Module* FindModule(const Vantrel::String& name);

// Runs the module's handler when the signed-in user may: root, or a session whose permission
// set holds the gate's action. A refused user gets "_error" = "Permission denied." and the error
// page (the posted "errorpage", else the current page, else "main"): the chain stops there.
Vantrel::String Run(IAdminModuleHost& host, const Module& module);
// Whether the signed-in user is root or the session's permission set holds the action.
bool MayRun(IFormModuleHost& host, const char16_t* action);
// The refusal of Run: "_error" = "Permission denied." and the error page, never empty.
Vantrel::String Deny(IFormModuleHost& host);

// --- Conventions of the record editors ---

// A request that no form of the module produces: VTsRequestException 555 with the text (the
// client's fault, answered 400 with the text).
[[noreturn]] void Refuse(const Vantrel::String& message);

enum class Function { Delete, Add, Edit };
// The posted "function" (letter case ignored): "delete", "add" or "edit". Not posted: 555
// "Function name not supplied for module '<literal>'."; another value: 555 "Invalid
// function for module '<invalidLiteral>'." (the literal when null).
Function ReadFunction(IFormModuleHost& host, const char16_t* literal,
                      const char16_t* invalidLiteral = nullptr);
// The column from a posted text in the type's default format; a blank text makes a column that
// may be null null (a missing check box or an empty number is no value, not a parse error).
void SetFromPosted(VSQLDatum& column, const Vantrel::String& text);
// The posted text, empty when not posted.
Vantrel::String PostedText(IFormModuleHost& host, const char16_t* field);
// After a successful write: the posted "morepage" when the flag field is posted, else empty.
Vantrel::String SuccessPage(IFormModuleHost& host, const char16_t* flag = u"addmore");
// The required-field failure: _error set, the page returned.
Vantrel::String RequiredFieldsMissing(IFormModuleHost& host, const Vantrel::String& page);
// _error and _errorfield (the bare name of the field), then the error page.
Vantrel::String FailWithFieldError(IFormModuleHost& host, const Vantrel::String& field,
                                   const Vantrel::String& message);

} // namespace VAdminModule
