// One TaskNote row: a user's note on a task, keyed by task, user and the moment it was made.
// The caller fills the subject and body (and, for a new note, the task) and saves; the user
// and the moment, the note's key, are set when it starts. A save runs in one transaction
// (joining the caller's, when there is one).
#pragma once

#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"

#include <string_view>

class ISQLDatabase;

class VBLTaskNote {
public:
    explicit VBLTaskNote(ISQLDatabase* database);

    // A new note of the user, made at the moment given.
    void StartNew(const VSQLDatum& userId, const sql_datetime& at);
    // The user's note on the task made at the moment; VTsHardException 555 "Record in table
    // [TaskNote] does not exist." unless there is exactly one (or any key is null).
    void Find(const VSQLDatum& taskId, const VSQLDatum& userId, const VSQLDatum& noteDate);

    // The held note's column for the caller to fill (StartNew or Find first): the subject, the
    // body and a new note's task; VTsHardException 555 for any other.
    VSQLDatum& Column(std::u16string_view name);
    // Inserts a new note, or writes the found one back. A new note made in a second that a
    // note of its user on its task already holds takes the next second that none holds: the
    // key is kept to the second (as every moment is shown and posted back), and a later note
    // still sorts after an earlier one.
    void Save();

private:
    VSQLRowSet m_rows;
    bool m_new = false;
};
