#include "business/organisation/VBLDepartment.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"

VBLDepartment::VBLDepartment(ISQLDatabase* database) : VBLUnit(database, Tree::Department) {}

VBLDepartment::VBLDepartment(ISQLDatabase* database, const VSQLDatum& id)
    : VBLUnit(database, id, Tree::Department) {}

VBLDepartment::VBLDepartment(VBLUnit& unit)
    : VBLUnit(unit.GetDatabase(), unit.GetId(), Tree::Department) {
    if (!unit.IsDepartment())
        ThrowBLSoft(VBLErrorCode::NOT_A_DEPARTMENT, u"VBLDepartment", u"VBLDepartment",
                    u"Unit is not a Department.");
}

VBLDepartment VBLDepartment::GetParent() {
    return ById<VBLDepartment>(GetDatabase(), GetParentId());
}

VBLDepartment VBLDepartment::GetRoot() {
    return ById<VBLDepartment>(GetDatabase(), GetRootId());
}
