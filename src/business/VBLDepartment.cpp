#include "business/VBLDepartment.h"

#include "business/VBLObjectException.h"

VBLDepartment::VBLDepartment(ISQLDatabase* database) : VBLUnit(database, Tree::Department) {}

VBLDepartment::VBLDepartment(ISQLDatabase* database, const VSQLDatum& id)
    : VBLUnit(database, id, Tree::Department) {}

VBLDepartment::VBLDepartment(VBLUnit& unit)
    : VBLUnit(unit.GetDatabase(), unit.GetId(), Tree::Department) {
    if (!unit.IsDepartment())
        ThrowBLSoft(612, u"VBLDepartment", u"VBLDepartment", u"Unit is not a Department.");
}

VBLUserDefinedFieldValue& VBLDepartment::GetUserDefinedFieldValue(unsigned int index) {
    return UserDefinedFieldValue(index);
}

void VBLDepartment::SetUserDefinedFieldValue(unsigned int index,
                                             const VBLUserDefinedFieldValue& value) {
    SetUserDefinedValue(index, value);
}

void VBLDepartment::Validate() {
    WriteUserDefinedFieldValues();
    VBLUnit::Validate();
}

VBLDepartment VBLDepartment::GetParent() {
    const VSQLDatum parent = GetParentId();
    return parent.IsNull() ? VBLDepartment(GetDatabase()) : VBLDepartment(GetDatabase(), parent);
}

VBLDepartment VBLDepartment::GetRoot() {
    const VSQLDatum root = GetRootId();
    return root.IsNull() ? VBLDepartment(GetDatabase()) : VBLDepartment(GetDatabase(), root);
}
