// The approver type editor: adds an approver type or edits one, with its permission flags.
#pragma once

#include "base/StringT.h"

class IFormModuleHost;

namespace VApproverTypeModule {

// "approvertypes": the type of the posted form, its fields read under the module's prefix.
// Only those who administer approval paths may run it ("Permission denied." otherwise). A type
// still used by a path node cannot be disabled. Name, description, disabled mark, role (0 to
// 4; the named user only for role 4) and the override mark are taken when posted and valid;
// with the override set the four permission sets are written from the posted flags. The type
// and its flags are saved in one transaction. Answers "morepage" when "addmore" is posted, the
// error page after an error, else the empty page.
Vantrel::String ApproverTypes(IFormModuleHost& host);

} // namespace VApproverTypeModule
