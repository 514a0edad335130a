// Who may work on a task, as the task, project and mass-edit forms post it: two list boxes of
// entries ("allowedlistbox..." and "deniedlistbox..." fields, each value "A" for everybody,
// "D<id>" for a department or "U<id>" for a user) and four option flags. The lists become the
// task's allow and deny assignments; they can also extend the project's team and be merged
// into, or replace, the assignments of every task below.
#pragma once

#include "base/StringT.h"
#include "business/projects/VBLAssignment.h"

class ISQLDatabase;
class VBLTask;
class VFormFieldGroup;

namespace VTaskAssignments {

// Reads every field of the list group, in order, into the three sets with the state (a later
// entry for the same member replaces the state of an earlier one). An entry that names no kind
// is refused with VTsRequestException 555 "Invalid Entry - " and the field's name relative to the
// caller's group (listName followed by the field's name in the list group).
void ReadAssignmentListBox(const VFormFieldGroup& list, const Vantrel::String& listName,
                           ISQLDatabase* database, VBLAllStateSet& everybody,
                           VBLDepartmentStateSet& departments, VBLUserStateSet& users, int state);

// Nothing unless "SetTaskAssignments" is posted true. Otherwise the posted lists become the
// task's assignments (set in the task, written by the caller's save), or, with
// "Task.ApplyChangesToRootTask", are merged into its stored ones at once; descendants and, with
// extendProjectTeam, the project's team are written at once. Every refusal (an option that is
// no boolean, both sub-task options, an entry of no kind) is VTsRequestException 555 raised before
// anything is written.
void SetTaskAssignmentsFromForm(const VFormFieldGroup& form, VBLTask& task, bool extendProjectTeam);

} // namespace VTaskAssignments
