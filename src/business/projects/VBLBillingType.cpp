/*
 * Builds the billing types, the sets bound to one user or department, and the member rates. A
 * billing type is settled at construction by its kind and, for a role rate, a role Id; GetKey
 * turns the two into the one integer a set files it under.
 */
#include "business/projects/VBLBillingType.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"

VBLBillingType::VBLBillingType(ISQLDatabase* database, int kind, const VSQLDatum& projectRoleId)
    : m_database(database), m_kind(kind) {
    // The Id's value is read only when there is one; otherwise the field keeps its null default.
    if (!projectRoleId.IsNull())
        m_projectRoleId =
            VSQLReference::VSQLReferenceFromValue(projectRoleId.Value(), SQL_NULLABLE);
}

VBLBillingType::~VBLBillingType() = default;

int VBLBillingType::GetKey() const {
    // A role's Id is its own key, so a set can hold one role rate per role: roles 12 and 15 give
    // keys 12 and 15.
    if (m_kind == PROJECT_RATE)
        return -1;
    if (m_kind == USER_RATE)
        return -2;
    return static_cast<int>(m_projectRoleId.Value());
}

VBLBillingTypeProjectRate::VBLBillingTypeProjectRate(ISQLDatabase* database)
    : VBLBillingType(database, PROJECT_RATE, VSQLReference(SQL_NULLABLE)) {}

VBLBillingTypeUserRate::VBLBillingTypeUserRate(ISQLDatabase* database)
    : VBLBillingType(database, USER_RATE, VSQLReference(SQL_NULLABLE)) {}

VBLBillingTypeRoleRate::VBLBillingTypeRoleRate(const VBLRole& role)
    : VBLBillingType(role.GetDatabase(), ROLE_RATE, role.GetId()) {}

VBLBillingTypeRoleRate::VBLBillingTypeRoleRate(const VBLBillingType& type) : VBLBillingType(type) {
    if (type.GetKind() != ROLE_RATE)
        throw VBLObjectSoftException(
            VBLErrorCode::WRONG_TYPE,
            u"VBLBillingType::VBLBillingTypeRoleRate - Billing Type is not ROLE_RATE.");
}

VBLRole VBLBillingTypeRoleRate::GetRole() const {
    return VBLRole(GetDatabase(), GetProjectRoleId());
}

// Role rates share no common key to look up, so the kinds are compared one by one; an empty set
// gives false.
bool VBLBillingTypeSet::ContainsKind(int kind) {
    for (unsigned int i = 0; i < GetCount(); ++i)
        if (GetObjectAt(i).GetKind() == kind)
            return true;
    return false;
}

VBLUserBillingTypeSet::VBLUserBillingTypeSet(const VBLUser& user)
    : VBLBillingTypeSet(user.GetDatabase()), m_user(user) {}

VBLDepartmentBillingTypeSet::VBLDepartmentBillingTypeSet(const VBLDepartment& department)
    : VBLBillingTypeSet(department.GetDatabase()), m_department(department) {}

// The key is taken by value, so the member must already have an Id.
VBLMemberRate::VBLMemberRate(ISQLDatabase* database, const VSQLDatum& key)
    : m_database(database), m_key(VSQLReference::VSQLReferenceFromValue(key.Value())),
      m_rate(database) {}

VBLMemberRate::VBLMemberRate(ISQLDatabase* database, const VSQLDatum& key, const VBLTaskRate& rate)
    : m_database(database), m_key(VSQLReference::VSQLReferenceFromValue(key.Value())),
      m_rate(rate) {}

VBLMemberRate::~VBLMemberRate() = default;
