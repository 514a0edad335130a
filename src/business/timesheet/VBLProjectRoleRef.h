// A project role (table ProjectRole) as timesheet rows name it: known by its Id, its name read
// on first use. Two roles are the same when both have no Id or both have the same Id.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

class ISQLDatabase;

class VBLProjectRoleRef {
public:
    // No role.
    explicit VBLProjectRoleRef(ISQLDatabase* database);
    VBLProjectRoleRef(ISQLDatabase* database, const VSQLDatum& id);

    ISQLDatabase* GetDatabase() const { return m_database; }
    const VSQLDatum& GetId() const { return m_id; }
    bool IsNull() const { return m_id.IsNull(); }
    // The role's name; 600 "VBLProjectRoleRef::GetName - Record does not exist." when the
    // row is gone, empty for no role.
    Vantrel::String GetName() const;

    bool operator==(const VBLProjectRoleRef& other) const;
    bool operator!=(const VBLProjectRoleRef& other) const { return !(*this == other); }

private:
    ISQLDatabase* m_database;
    VSQLDatum m_id;
};

// Both Ids null, or both set and equal: how the timesheet compares the objects its rows name.
bool SameId(const VSQLDatum& a, const VSQLDatum& b);
