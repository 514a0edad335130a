// What the sheet pages answer on the page beside their saves: whether the session may act as
// an administrator, and the error of one sheet group as its page variables.
#pragma once

#include "base/StringT.h"

class IFormModuleHost;

namespace Vantrel {
class IErrorResult;
}

namespace VSheetPageAnswers {

// Root, or a session whose permission set holds the administration menu.
bool IsAdministrator(IFormModuleHost& host);

// The error of one sheet as the page variables of its group: "<prefix>error", "errorfield",
// "errortype", "errorsubmessage" (the count, then each) and "error.languageKey".
void WriteErrorVariables(IFormModuleHost& host, const Vantrel::String& prefix,
                         const Vantrel::IErrorResult& error);

} // namespace VSheetPageAnswers
