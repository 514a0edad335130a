/*
 * Builds and assigns department and user assignments. Each constructor takes the database from the
 * object it is given and passes a fixed type code to the base, whose assignment runs before the
 * held object is replaced.
 */
#include "business/projects/VBLAssignment.h"

VBLAssignment::~VBLAssignment() = default;

VBLDepartmentAssignment::VBLDepartmentAssignment(const VBLUnit& department)
    : VBLAssignment(department.GetDatabase(), ASSIGN_DEPARTMENT), m_department(department) {}

VBLDepartmentAssignment& VBLDepartmentAssignment::operator=(const VBLDepartmentAssignment& other) {
    VBLAssignment::operator=(other);
    m_department = other.m_department;
    return *this;
}

VBLUserAssignment::VBLUserAssignment(const VBLUser& user)
    : VBLAssignment(user.GetDatabase(), ASSIGN_USER), m_user(user) {}

VBLUserAssignment& VBLUserAssignment::operator=(const VBLUserAssignment& other) {
    VBLAssignment::operator=(other);
    m_user = other.m_user;
    return *this;
}
