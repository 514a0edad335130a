// The project editor: one posted form carries a whole project (the fields of its root task,
// leader and client approver, clients, billing rates and billing types, team, roles, expense
// types, activities and the root task's assignments), which is saved in one transaction;
// besides it copies projects, deletes them and changes one team member's assignments on a
// list of tasks.
#pragma once

#include "base/StringT.h"
#include "business/money/VBLRateEntry.h"

class IAdminModuleHost;
class VFormFieldGroup;

namespace VProjectEditor {

// The module "updateproject"; "function" (under the module's prefix) is "update",
// "UpdateAssignmentsByTeamMember", "delete" or "donothing"; any other value, or none, does
// nothing.
Vantrel::String UpdateProject(IAdminModuleHost& host);

// Applies one posted rate entry (the fields of its group) to the history: the empty text when
// applied or skipped, "dateoverlap" when its date collides with another entry, else the short
// name of the field that did not parse.
Vantrel::String ApplyPostedRateEntry(VBLRateHistory& history, const VFormFieldGroup& entry);

} // namespace VProjectEditor
