// The grids of the administration menu: one row per user, saved only where the row's dirty
// flag is set, the walk stopping at the first row number that the page did not post.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VGridEditors {

// "updateusersvacation": each flagged user's allowance of the posted time-off type, with a
// history row per change, all in one transaction.
Vantrel::String UpdateUsersVacation(IAdminModuleHost& host);
// "updateuserutilization": each flagged user's planned hours for the twelve months of the
// posted year, replacing that year's rows, all in one transaction.
Vantrel::String UpdateUserUtilization(IAdminModuleHost& host);

} // namespace VGridEditors
