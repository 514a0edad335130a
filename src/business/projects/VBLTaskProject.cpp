/*
 * Converts between a task's project Id and a VBLProject; a null Id gives one built without an Id.
 */
#include "business/projects/VBLProject.h"
#include "business/projects/VBLTask.h"

VBLProject VBLTask::GetProject() {
    const VSQLDatum id = GetProjectId();
    return id.IsNull() ? VBLProject(GetDatabase()) : VBLProject(GetDatabase(), id);
}

void VBLTask::SetProject(VBLProject& project) {
    SetProjectId(project.GetId());
}
