// Permissions and roles. A permission is the right to perform one named action of the system
// (a row of Action, which the server never writes); it is found by name and carried by Id. A
// role is a named list of permissions (a row of Role and its rows of RolePermission); the
// server writes a role's permission list, never the role's own row.
#pragma once

#include "business/base/VBLObject.h"
#include "business/base/VBLObjectSet.h"

class VBLPermission {
public:
    // The action with the Id; its name stays empty and is never read.
    VBLPermission(ISQLDatabase* database, const VSQLDatum& id);
    // The action of that name (compared ignoring case); 600 "VBLPermission::VBLPermission -
    // Invalid Permission Name." when there is none.
    VBLPermission(ISQLDatabase* database, const Vantrel::String& name);

    VSQLDatum GetId() const { return m_id; }
    // The name the permission was found by (empty for one made from an Id).
    const Vantrel::String& GetName() const { return m_name; }
    bool IsLoaded() const { return m_loaded; }

private:
    ISQLDatabase* m_database;
    bool m_loaded = false;
    VSQLReference m_id{SQL_NULLABLE};
    Vantrel::String m_name;
};

// Permissions by action Id, in ascending Id order by position.
using VBLPermissionSet = VBLObjectSet<VBLPermission>;

class VBLPermissionRole : public VBLObject {
public:
    // A stored role (null Id: one not yet stored); nothing is read until used.
    VBLPermissionRole(ISQLDatabase* database, const VSQLDatum& id);
    VBLPermissionRole(const VBLPermissionRole&) = default;
    VBLPermissionRole& operator=(const VBLPermissionRole&) = default;

    // 600 "VBLPermissionRole::LoadRole - Record does not exist." for a gone role.
    void LoadRole() { Load(); }
    Vantrel::String GetName();
    Vantrel::String GetDescription();
    bool IsDisabled();

    // Reads the stored permissions once (none for a role not yet stored).
    void LoadPermissions();
    // A copy of the permissions.
    VBLPermissionSet GetPermissionSet();
    // Replaces the permissions; the next Save rewrites the role's list. Load first: stored
    // permissions read later join the given ones.
    void SetPermissionSet(const VBLPermissionSet& permissions);
    // Rewrites the role's RolePermission rows in ascending action Id, when the list changed,
    // in the running transaction. 602 "VBLPermissionRole::SavePermissions - Id is null." for
    // a role not yet stored.
    void SavePermissions();
    // The role's row and then its permission list, in one action.
    void Save();

    std::function<void()> CaptureState() override;

private:
    VBLPermissionSet m_permissions;
    bool m_permissionsLoaded = false;
    bool m_permissionsChanged = false;
};
