// A unit of the department tree, whose root allows unit assignments (users are assigned to
// departments). A new department places itself under the tree's root when it first loads
// (600 "VBLDepartment::LoadHierarchyItem - Root department does not exist." without one);
// moving it deeper is the caller's SetParent. A department keeps twelve user-defined fields
// (indexes 0 to 11, columns Info1 to Info12 of its row).
#pragma once

#include "business/organisation/VBLUnit.h"

class VBLDepartment : public VBLUnit {
public:
    explicit VBLDepartment(ISQLDatabase* database);
    VBLDepartment(ISQLDatabase* database, const VSQLDatum& id);
    // The department with the unit's Id; 612 "VBLDepartment::VBLDepartment - Unit is not a
    // Department." for a unit of the client tree.
    explicit VBLDepartment(VBLUnit& unit);

    // The twelve user-defined fields (VBLUnit.h), written by Validate.
    using VBLUnit::GetUserDefinedFieldValue;
    using VBLUnit::SetUserDefinedFieldValue;

    VBLDepartment GetParent();
    VBLDepartment GetRoot();
};
