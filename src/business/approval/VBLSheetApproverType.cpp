/*
 * Joins an approver type to one sheet kind and answers what a user may do at that node. The
 * derived class supplies the permission set, and the answers worked out from it are kept by user
 * Id.
 */
#include "business/approval/VBLSheetApproverType.h"

VBLSheetApproverType::VBLSheetApproverType(ISQLDatabase* database, const VSQLDatum& approverTypeId,
                                           int kind)
    : m_kind(kind), m_approverType(database, approverTypeId) {}

// The answers already worked out are copied, but m_permissions stays empty, so the copy makes its
// own set when first needed.
VBLSheetApproverType::VBLSheetApproverType(const VBLSheetApproverType& other)
    : m_kind(other.m_kind), m_approverType(other.m_approverType), m_cache(other.m_cache) {}

VBLSheetApproverType::~VBLSheetApproverType() = default;

VBLApproverTypePermissionSet& VBLSheetApproverType::GetPermissionSet() {
    // Made on demand because MakePermissionSet is pure virtual here and cannot be reached while
    // this base is being constructed.
    if (!m_permissions)
        m_permissions = MakePermissionSet();
    return *m_permissions;
}

VBLPermissionIdSet VBLSheetApproverType::GetUserPermissions(const VBLUser& user) {
    const int key = static_cast<int>(user.GetIdValue());
    if (CachedPermissions* held = m_cache.Find(key))
        return held->permissions;
    // Entries are not renewed, so a permission changed later is not seen for this user by this
    // node object.
    m_cache.Add(key, CachedPermissions{user, GetPermissionSet().GetEffectivePermissions(user)});
    return m_cache.Find(key)->permissions;
}
