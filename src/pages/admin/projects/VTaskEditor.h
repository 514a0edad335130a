// The task editor ("updatetask"): adds a task under a parent (or under the project's root
// task), edits every attribute of one task with its information fields and assignments,
// deletes tasks, and gives the children of a task new positions, each child's subtree moving
// with it. A missing or unknown operation does nothing.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VTaskEditor {

Vantrel::String UpdateTask(IAdminModuleHost& host);

} // namespace VTaskEditor
