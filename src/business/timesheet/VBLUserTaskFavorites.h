// A user's favourite tasks: the tasks most recently picked for a timesheet, most recent
// first, at most as many as the user's "NumberOfTasks" preference asks for (none without
// it). Read from UserTaskFavorites when built; Save writes the whole list back.
#pragma once

#include "business/base/VBLObjectSequence.h"
#include "business/people/VBLUser.h"
#include "business/projects/VBLTask.h"

class VBLUserTaskFavorites : public VBLObjectSequence<VBLTask> {
public:
    // Loads the user's favourites and limit.
    explicit VBLUserTaskFavorites(const VBLUser& user);

    // Makes the task the most recent favourite (moving it when held), then cuts the list to
    // the limit. A task without Id is refused (269) and the list stays as it was.
    void AddTask(const VBLTask& task);
    // Replaces the user's stored favourites with the list, the most recent with the latest
    // time stamp; all or nothing.
    void Save();

    int GetLimit() const { return m_limit; }

private:
    VBLUser m_user;
    int m_limit = 0;
};
