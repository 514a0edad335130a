/*
 * Resolves permissions by Id or by action name, and loads and rewrites the permission list of a
 * role. A role reads its list on demand and remembers in one flag whether the list was replaced;
 * saving then deletes the role's RolePermission rows and inserts the new ones. The role's own row
 * goes through VBLObject.
 */
#include "business/configuration/VBLPermission.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

namespace {

// The class and method names given here are the ones that appear in the role's error messages,
// such as "VBLPermissionRole::LoadRole".
const VBLObjectDescription roleKind{u"VBLPermissionRole", u"Role",    u"Object is null.", true,
                                    u"LoadRole",          u"SaveRole"};

} // namespace

VBLPermission::VBLPermission(ISQLDatabase* database, const VSQLDatum& id) : m_database(database) {
    m_id = id;
}

VBLPermission::VBLPermission(ISQLDatabase* database, const Vantrel::String& name)
    : m_database(database), m_name(name) {
    VSQLRowSet actions(m_database, u"Action");
    // One row is enough to settle the Id; m_name keeps the caller's spelling, not the stored one.
    actions.Select(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name)), nullptr, 0, 1);
    if (actions.GetRowCount() == 0)
        ThrowBLSoft(VBLErrorCode::RECORD_MISSING, u"VBLPermission", u"VBLPermission",
                    u"Invalid Permission Name.");
    m_id = actions.GetRow(0).GetField(u"Id");
    m_loaded = true;
}

VBLPermissionRole::VBLPermissionRole(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(roleKind, database, id) {}

Vantrel::String VBLPermissionRole::GetName() {
    return Field(u"Name").Format();
}

Vantrel::String VBLPermissionRole::GetDescription() {
    return Field(u"Description").Format();
}

bool VBLPermissionRole::IsDisabled() {
    return Field(u"Disabled").ValueBit() != 0;
}

void VBLPermissionRole::LoadPermissions() {
    if (m_permissionsLoaded)
        return;
    if (!IsNull()) {
        VSQLRowSet rows(GetDatabase(), u"RolePermission");
        rows.Select(WhereEqual(u"RoleId", GetId()));
        for (int i = 0; i < rows.GetRowCount(); ++i)
            m_permissions.Add(VBLPermission(GetDatabase(), rows.GetRow(i).GetField(u"ActionId")));
    }
    // Set for a role without an Id too, so such a role is not read again once it has been stored.
    m_permissionsLoaded = true;
}

VBLPermissionSet VBLPermissionRole::GetPermissionSet() {
    LoadPermissions();
    return m_permissions;
}

void VBLPermissionRole::SetPermissionSet(const VBLPermissionSet& permissions) {
    m_permissions = permissions;
    m_permissionsChanged = true;
}

void VBLPermissionRole::SavePermissions() {
    if (!m_permissionsChanged)
        return;
    // Without the role's Id the rows would belong to no role.
    if (IsNull())
        Fail(VBLErrorCode::NULL_OBJECT, u"SavePermissions", u"Id is null.");
    // Recorded before the flag is cleared below, so that the state captured still says the list is
    // to be written.
    VBLTransaction::Record(*this);
    // The list is replaced as a whole: with 3 and 5 stored and 5 and 9 set, both old rows go and
    // rows for 5 and 9 are inserted. An empty list ends with the delete.
    GetDatabase()->DeleteWhere(u"RolePermission", WhereEqual(u"RoleId", GetId()));
    VSQLRowSet rows(GetDatabase(), u"RolePermission");
    for (unsigned int i = 0; i < m_permissions.GetCount(); ++i) {
        Row& row = *rows.AddRow();
        row.GetField(u"RoleId").Assign(GetId());
        row.GetField(u"ActionId").Assign(m_permissions.GetObjectAt(i).GetId());
    }
    if (rows.GetRowCount() > 0)
        rows.Insert();
    m_permissionsChanged = false;
}

void VBLPermissionRole::Save() {
    RunBusinessAction(GetDatabase(), [this] {
        VBLTransaction::Record(*this);
        // The role's row goes first, because SavePermissions needs the role's Id and fails without
        // one.
        VBLObject::Save();
        SavePermissions();
    });
}

// Adds the changed flag to the state the base captures. The list itself is not captured, so after
// a restore it is still the one the caller set, and the next Save writes it. The function returned
// holds a pointer to this role, which must outlive it.
std::function<void()> VBLPermissionRole::CaptureState() {
    return [this, base = VBLObject::CaptureState(), changed = m_permissionsChanged] {
        base();
        m_permissionsChanged = changed;
    };
}
