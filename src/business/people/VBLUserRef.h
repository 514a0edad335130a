// A user by Id, as user groups and integration profiles hold their users: they store and
// compare users by Id only, and a caller that needs more of a user makes the user object from
// the Id.
#pragma once

#include "business/base/VBLObjectSet.h"
#include "data/VSQLDatum.h"

class ISQLDatabase;

class VBLUserRef {
public:
    // A null Id stands for no user.
    VBLUserRef(ISQLDatabase* database, const VSQLDatum& id) : m_database(database) { m_id = id; }

    VSQLDatum GetId() const { return m_id; }
    bool IsNull() const { return m_id.IsNull(); }
    ISQLDatabase* GetDatabase() const { return m_database; }

private:
    ISQLDatabase* m_database;
    VSQLReference m_id{SQL_NULLABLE};
};

// Users by Id, in ascending Id order by position.
using VBLUserRefSet = VBLObjectSet<VBLUserRef>;
