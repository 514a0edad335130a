// The administration modules of themes, roles and the journal's date range. Each is reached
// through VAdminModule::Run, which checks the user's permission first.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VThemeRoleEditors {

// A theme with its posted "ThemeSettings." fields; the default theme's style is rebuilt.
Vantrel::String UpdateThemes(IAdminModuleHost& host);
// A role, its permitted actions and its report security options, in one transaction.
Vantrel::String UpdateRole(IAdminModuleHost& host);
// The task-note journal's date range of the signed-in user: both dates and their order.
Vantrel::String UpdateJournal(IAdminModuleHost& host);

} // namespace VThemeRoleEditors
