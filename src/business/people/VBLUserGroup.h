// User groups gather users under a name and a code for reporting, filtering and the
// permissions of the API. Every group belongs to a group set, which can be disabled as a
// whole. Membership (UserUserGroup) is edited from the group's side here, or from the user's.
//
// A new group or group set is stored by its first Save even when nothing was set; a stored one
// is written only after a setter. A group's member list is a part of its own: read on first
// use and rewritten as a whole when SetUsers replaced it. Changes made directly on the set
// returned by GetUsers are not saved unless it is passed back through SetUsers.
#pragma once

#include "business/base/VBLObject.h"
#include "business/base/VBLObjectSet.h"
#include "business/people/VBLUserRef.h"

class VBLUserGroupSet : public VBLObject {
public:
    explicit VBLUserGroupSet(ISQLDatabase* database);
    VBLUserGroupSet(ISQLDatabase* database, const VSQLDatum& id);
    VBLUserGroupSet(const VBLUserGroupSet&) = default;
    VBLUserGroupSet& operator=(const VBLUserGroupSet&) = default;

    // 600 "VBLUserGroupSet::LoadUserGroupSet - Record does not exist." for a gone set.
    void LoadUserGroupSet() { Load(); }
    Vantrel::String GetName();
    bool IsDisabled();
    void SetName(const Vantrel::String& name);
    void SetDisabled(bool disabled);
    // A refused key is 601 "VBLUserGroupSetObject::SaveUserGroupSetObject - Record already
    // exists.".
    void Save();
    // A set's name is unique (letter case ignored, as texts compare): 601 "Record already
    // exists." when a second set bears this one's name.
    void RefuseSharedName();

protected:
    void SetDefaults(Row& row) override;
};

class VBLUserGroup : public VBLObject {
public:
    // A stored group (null Id: a new one), nothing read yet.
    VBLUserGroup(ISQLDatabase* database, const VSQLDatum& id);
    // A new group of the set.
    explicit VBLUserGroup(const VBLUserGroupSet& set);
    VBLUserGroup(const VBLUserGroup&) = default;
    VBLUserGroup& operator=(const VBLUserGroup&) = default;

    // 600 "VBLUserGroup::LoadUserGroup - Record does not exist." for a gone group.
    void LoadUserGroup() { Load(); }
    Vantrel::String GetName();
    // Empty when the stored value is null, and stored as null when empty.
    Vantrel::String GetCode();
    Vantrel::String GetDescription();
    bool IsDisabled();
    void SetName(const Vantrel::String& name);
    void SetCode(const Vantrel::String& code);
    void SetDescription(const Vantrel::String& description);
    void SetDisabled(bool disabled);
    // The group's set, not yet read.
    VBLUserGroupSet GetUserGroupSet();

    // The members, read once.
    void LoadUsers();
    // The group's own member set (changes to it are not saved; see SetUsers).
    VBLUserRefSet& GetUsers();
    // Replaces the members; the next Save rewrites the membership rows.
    void SetUsers(const VBLUserRefSet& users);
    // Rewrites the membership rows in ascending user Id when the members were replaced, in
    // the running transaction.
    void SaveUsers();

    // The group's row (601 "VBLUserGroup::SaveUserGroup - Record already exists." for a
    // refused key), then its members, in one action; a new group is written first, so its
    // membership rows carry its new Id.
    void SaveUserGroup() { VBLObject::Save(); }
    void Save();
    // Deletes the group's row (602 "VBLUserGroup::Delete - Cannot delete a null User Group."
    // for a group not stored); the schema deletes its membership rows with it.
    using VBLObject::Delete;
    // A group's name is unique within its set (letter case ignored, as texts compare): 601
    // "Record already exists." when two groups of the set bear the name.
    static void RefuseSharedName(ISQLDatabase* database, const VSQLDatum& setId,
                                 const Vantrel::String& name);

    std::function<void()> CaptureState() override;

protected:
    void SetDefaults(Row& row) override;
    void ReadRow(const Row& row) override;
    void WriteRow(Row& row) override;

private:
    VSQLReference m_setId{SQL_NULLABLE};
    VBLUserRefSet m_users;
    bool m_usersLoaded = false;
    bool m_usersChanged = false;
};

// Groups by Id, in ascending Id order by position.
using VBLUserGroupObjectSet = VBLObjectSet<VBLUserGroup>;
