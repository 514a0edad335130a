// A user's supervisors over time (rows of UserHierarchy): the supervisor change of the user
// editor, which reshapes the history around an effective date or today, and the modules that
// add or edit one period and replace a user's whole history.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VSupervisorModules {

// From the posted UserId, SupervisorId, EffectiveDate and UseDate.
Vantrel::String SaveUserSupervisor(IAdminModuleHost& host);
// The modules "updatesupervisor" and "updatesupervisorhistory".
Vantrel::String UpdateSupervisor(IAdminModuleHost& host);
Vantrel::String UpdateSupervisorHistory(IAdminModuleHost& host);

} // namespace VSupervisorModules
