// The expense types a project allows, known by Id: the project reads and writes its
// TaskExpenseAllowed rows through them, and a caller that needs more of a type makes the
// expense type object from the Id.
#pragma once

#include "business/projects/VBLIdObjectSet.h"
#include "data/VSQLDatum.h"

class ISQLDatabase;

class VBLProjectExpenseType {
public:
    VBLProjectExpenseType(ISQLDatabase* database, const VSQLDatum& id) : m_database(database) {
        m_id = id;
    }
    VSQLDatum GetId() const { return m_id; }
    ISQLDatabase* GetDatabase() const { return m_database; }

private:
    ISQLDatabase* m_database;
    VSQLReference m_id{SQL_NULLABLE};
};

using VBLProjectExpenseTypeSet = VBLIdObjectSet<VBLProjectExpenseType>;
