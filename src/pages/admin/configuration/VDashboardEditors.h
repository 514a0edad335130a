// The dashboard modules: groups of dashboard objects with their sub groups, a refresh of one
// dashboard object, and the dashboard objects a user shows.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VDashboardEditors {

// "updateKestrixgroup": the group record, then the selected sub group added, changed or
// deleted; deleting groups deletes their sub groups.
Vantrel::String UpdateKestrixGroup(IAdminModuleHost& host);
// "refreshKestrixobject": marks the object for an immediate refresh by the database monitor.
Vantrel::String RefreshKestrixObject(IAdminModuleHost& host);
// "updateuserdashboard": replaces a user's dashboard objects in the posted order; a user other
// than the signed-in one needs the administration menu.
Vantrel::String UpdateUserDashboard(IAdminModuleHost& host);

} // namespace VDashboardEditors
