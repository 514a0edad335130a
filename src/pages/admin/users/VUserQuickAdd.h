// Quick add of users ("userquickadd"): up to ten new users from the rows 0 to 9 of one form.
// Every row that differs from the form as it was built is checked, the rows are checked against
// each other, and then all of them are created in one transaction: every row becomes a user or
// none does. The welcome e-mails go out only after the commit.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

class IAdminModuleHost;
class ISQLDatabase;
class VUserStatusModuleContext;

namespace VUserQuickAdd {

// The module "userquickadd".
Vantrel::String UserQuickAdd(IAdminModuleHost& host);

// The posted value of the field differs (letter case ignored) from the value it had when the
// page was built (the field name followed by ".Init"); a field not posted counts as empty.
bool IsFormFieldChanged(const VUserStatusModuleContext& context, const Vantrel::String& name);
// Some field of the row differs from its value when the page was built.
bool IsQuickAddRowUsed(const VUserStatusModuleContext& context, int row);
// The row's login is a password login (not a Windows domain one): its User.Athentication is
// empty or a false bit value; a text that is no bit value is the parser's exception.
bool IsQuickAddPasswordLogin(const VUserStatusModuleContext& context, int row);
// Builds and saves the user of the row (within the caller's transaction); its Id. A rate
// amount that does not parse is reported through the context (null Id, nothing saved); a
// refusal of the business objects is their soft exception.
VSQLDatum CreateQuickAddUser(VUserStatusModuleContext& context, ISQLDatabase* database, int row);

} // namespace VUserQuickAdd
