// The page module "emails": an administrator's broadcast to a unit, a supervisor's people or
// everyone; the mail to the rows of a data table ("remind"); and a user's notification
// switches.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VEmailsModule {

// "emails" with "function" = "broadcast", "remindfromDO" or "editnotifysettings" (letter case
// ignored); 555 when it is missing or another. The two mailings need the administration
// permission; the switches are the signed-in user's own unless the session may administer
// users. A refusal is "Permission denied." on the error page.
Vantrel::String Emails(IAdminModuleHost& host);

// The posted value of the field, else of the required form of it ("*" + name); null when
// neither was posted.
const Vantrel::String* GetStarredFormValue(IAdminModuleHost& host, const Vantrel::String& name);

} // namespace VEmailsModule
