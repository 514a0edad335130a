// What the sheet pages answer on the page beside their saves: the request a sheet module runs
// for, each sheet group it posts, whether the session may act as an administrator, and the
// error of one sheet group as its page variables.
#pragma once

#include "base/StringT.h"

#include <functional>
#include <memory>
#include <optional>

class IFormModuleHost;
class ISQLDatabase;
class VFormFieldGroup;
class VUserContext;

namespace Vantrel {
class IErrorResult;
}

namespace VSheetPageAnswers {

// A sheet module's posted function, its form prefix and the signed-in session it runs for.
struct SheetRequest {
    Vantrel::String prefix;
    const Vantrel::String* function;
    ISQLDatabase* database;
    VUserContext* session;
};

// The request when it posts a function for a signed-in session; otherwise none (nothing to do).
std::optional<SheetRequest> ReadSheetRequest(IFormModuleHost& host);

// Each sheet group the form posts ("<name><digits>."), in order, as its prefix.
void ForEachSheetGroup(const VFormFieldGroup& form, const char16_t* name,
                       const std::function<void(const Vantrel::String& groupPrefix)>& each);

// Root, or a session whose permission set holds the administration menu.
bool IsAdministrator(IFormModuleHost& host);

// The error of one sheet as the page variables of its group: "<prefix>error", "errorfield",
// "errortype", "errorsubmessage" (the count, then each) and "error.languageKey".
void WriteErrorVariables(IFormModuleHost& host, const Vantrel::String& prefix,
                         const Vantrel::IErrorResult& error);

// A group's error, when it is one, written to the group's variables and kept as the request's
// when the request has none yet (the page shows the first).
void KeepGroupError(IFormModuleHost& host, const Vantrel::String& prefix,
                    const std::shared_ptr<Vantrel::IErrorResult>& error,
                    std::shared_ptr<Vantrel::IErrorResult>& requestError);

} // namespace VSheetPageAnswers
