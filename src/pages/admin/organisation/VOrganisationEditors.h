// The organisation modules of the administration menu: departments, clients and employee
// types saved in numbered groups of one form, and user group sets with their groups and
// members.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VOrganisationEditors {

// "updatedepartment", "updateclient", "updateemployeetype": every posted group
// ("Department0.", "Department1.", ...) saved as one record in its own transaction; the first
// refusal is reported, a value that does not parse stops the walk.
Vantrel::String UpdateDepartment(IAdminModuleHost& host);
Vantrel::String UpdateClient(IAdminModuleHost& host);
Vantrel::String UpdateEmployeeType(IAdminModuleHost& host);
// "usergroups": a group set, its deleted, added and changed groups and their members, in one
// transaction (fields under the module prefix).
Vantrel::String UserGroups(IAdminModuleHost& host);

} // namespace VOrganisationEditors
