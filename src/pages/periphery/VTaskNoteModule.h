// Task notes: a user's dated note on a task, added or edited through "updatetasknote". A user
// writes notes of their own; a note of another user needs the administration permission.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VTaskNoteModule {

// "updatetasknote": "function" = "add" (exactly) makes a new note of the task
// *TaskNote.TaskID by the user TaskNote.UserID (the signed-in user when not posted) dated
// now; any other function edits the note of the task, "UserID" and "NoteDate" (in the
// user's formats), which must exist (555 "Record in table [TaskNote] does not exist.").
// Subject and Body come from *TaskNote.Subject and *TaskNote.Body. Empty page after the write.
Vantrel::String UpdateTaskNote(IAdminModuleHost& host);

} // namespace VTaskNoteModule
