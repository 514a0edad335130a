/*
 * Keeps user groups, the sets they belong to and the users in each group. Most fields live in the
 * row held by the base class and are reached through Field and SetField, while a group holds its
 * set's id and its users in members of its own. The users are read on first need. Saving a group
 * writes its row first and then, if they were replaced, its users, all in one business action.
 */
#include "business/people/VBLUserGroup.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

namespace {

const VBLObjectDescription setKind{u"VBLUserGroupSet", u"UserGroupSet", u"Object is null.", true,
                                   u"LoadUserGroupSet"};
const VBLObjectDescription groupKind{
    u"VBLUserGroup",  u"UserGroup",    u"Cannot delete a null User Group.", true,
    u"LoadUserGroup", u"SaveUserGroup"};

// An empty text is stored as null.
void SetTextOrNull(Row& row, const char16_t* column) {
    // Keeps the column's type and only adds the nullable flag. A Code of "" becomes null, "A1"
    // stays, and a field already null is left alone.
    VSQLDatum& field = row.GetField(column);
    if (!field.IsNull() && field.Format().IsEmpty())
        field = VSQLDatum::VSQLDatumOfType(field.GetType() | SQL_NULLABLE);
}

} // namespace

// --- VBLUserGroupSet ---

VBLUserGroupSet::VBLUserGroupSet(ISQLDatabase* database) : VBLObject(setKind, database) {}

VBLUserGroupSet::VBLUserGroupSet(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(setKind, database, id) {}

void VBLUserGroupSet::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
    // Comes after the base class defaults so that it wins over them: a new set starts enabled.
    row.GetField(u"Enabled").SetBit(1);
    MarkDirty(); // a new set is stored by its first save
}

Vantrel::String VBLUserGroupSet::GetName() {
    return Field(u"Name").Format();
}

bool VBLUserGroupSet::IsDisabled() {
    return Field(u"Enabled").ValueBit() == 0;
}

void VBLUserGroupSet::SetName(const Vantrel::String& name) {
    SetField(u"Name", VSQLChar::VSQLCharFromValue(name));
}

void VBLUserGroupSet::SetDisabled(bool disabled) {
    // The column holds the opposite of the argument: disabled true stores 0. IsDisabled turns it
    // round again.
    SetField(u"Enabled", VSQLBit::VSQLBitFromValue(!disabled));
}

void VBLUserGroupSet::Save() {
    try {
        VBLObject::Save();
    } catch (const VBLObjectSoftException& e) {
        // Only the duplicate error is raised anew, under this operation's own names; others pass
        // through unchanged.
        if (e.GetCode() != VBLErrorCode::ALREADY_EXISTS)
            throw;
        ThrowBLSoft(VBLErrorCode::ALREADY_EXISTS, u"VBLUserGroupSetObject",
                    u"SaveUserGroupSetObject", u"Record already exists.");
    }
}

// --- VBLUserGroup ---

VBLUserGroup::VBLUserGroup(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(groupKind, database, id) {}

VBLUserGroup::VBLUserGroup(const VBLUserGroupSet& set) : VBLObject(groupKind, set.GetDatabase()) {
    // Remembers the parent for a group that has no row yet; WriteRow puts it into the row.
    m_setId = set.GetId();
}

void VBLUserGroup::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
    row.GetField(u"Enabled").SetBit(1);
    MarkDirty(); // a new group is stored by its first save
}

void VBLUserGroup::ReadRow(const Row& row) {
    // A group not yet stored keeps the set id its constructor took; the default row must not
    // overwrite it.
    if (!IsNull())
        m_setId = row.GetField(u"UserGroupSetId");
}

void VBLUserGroup::WriteRow(Row& row) {
    row.GetField(u"UserGroupSetId").Assign(m_setId);
    SetTextOrNull(row, u"Code");
    SetTextOrNull(row, u"Description");
}

Vantrel::String VBLUserGroup::GetName() {
    return Field(u"Name").Format();
}

Vantrel::String VBLUserGroup::GetCode() {
    return Field(u"Code").Format();
}

Vantrel::String VBLUserGroup::GetDescription() {
    return Field(u"Description").Format();
}

bool VBLUserGroup::IsDisabled() {
    return Field(u"Enabled").ValueBit() == 0;
}

void VBLUserGroup::SetName(const Vantrel::String& name) {
    SetField(u"Name", VSQLChar::VSQLCharFromValue(name));
}

void VBLUserGroup::SetCode(const Vantrel::String& code) {
    SetField(u"Code", VSQLChar::VSQLCharFromValue(code));
}

void VBLUserGroup::SetDescription(const Vantrel::String& description) {
    SetField(u"Description", VSQLText::VSQLTextFromValue(description));
}

void VBLUserGroup::SetDisabled(bool disabled) {
    SetField(u"Enabled", VSQLBit::VSQLBitFromValue(!disabled));
}

VBLUserGroupSet VBLUserGroup::GetUserGroupSet() {
    // A group opened by id learns its set only in ReadRow, so it has to be loaded before m_setId
    // is used.
    Load();
    return VBLUserGroupSet(GetDatabase(), m_setId);
}

void VBLUserGroup::LoadUsers() {
    if (m_usersLoaded)
        return;
    // A group without an id has no stored users, so it counts as loaded with an empty set.
    if (!IsNull()) {
        VSQLRowSet rows(GetDatabase(), u"UserUserGroup");
        rows.Select(WhereEqual(u"UserGroupId", GetId()));
        for (int i = 0; i < rows.GetRowCount(); ++i)
            m_users.Add(VBLUserRef(GetDatabase(), rows.GetRow(i).GetField(u"UserId")));
    }
    m_usersLoaded = true;
}

VBLUserRefSet& VBLUserGroup::GetUsers() {
    LoadUsers();
    return m_users;
}

void VBLUserGroup::SetUsers(const VBLUserRefSet& users) {
    // Loading first sets the loaded flag. Otherwise a later GetUsers would add the stored users to
    // the ones given here.
    LoadUsers();
    m_users = users;
    m_usersChanged = true;
}

void VBLUserGroup::SaveUsers() {
    LoadUsers();
    if (!m_usersChanged)
        return;
    VBLTransaction action(GetDatabase());
    // Recorded before the change flag is cleared, while CaptureState still sees its old value.
    VBLTransaction::Record(*this);
    // All memberships are replaced: users no longer in the set lose their row here, and an empty
    // set leaves none.
    GetDatabase()->DeleteWhere(u"UserUserGroup", WhereEqual(u"UserGroupId", GetId()));
    VSQLRowSet rows(GetDatabase(), u"UserUserGroup");
    for (unsigned int i = 0; i < m_users.GetCount(); ++i) {
        Row& row = *rows.AddRow();
        row.GetField(u"UserGroupId").Assign(GetId());
        row.GetField(u"UserId").Assign(m_users.GetObjectAt(i).GetId());
    }
    if (rows.GetRowCount() > 0)
        rows.Insert();
    m_usersChanged = false;
    action.Commit();
}

void VBLUserGroup::Save() {
    RunBusinessAction(GetDatabase(), [this] {
        VBLTransaction::Record(*this);
        if (IsNull()) {
            // Done while the id is still null: the row gets its defaults, and the users count as
            // loaded without a query.
            Load();
            LoadUsers();
        }
        // The group's row goes first, because SaveUsers needs its id for the membership rows.
        SaveUserGroup();
        SaveUsers();
    });
}

std::function<void()> VBLUserGroup::CaptureState() {
    // Returns a function that puts back the base class state and then the change flag, so that
    // users whose save was undone are written by the next one. The user set is not captured, as
    // writing it does not alter it.
    return [this, base = VBLObject::CaptureState(), changed = m_usersChanged] {
        base();
        m_usersChanged = changed;
    };
}

namespace {

// A second row of the table matches: a duplicate name.
void RefuseSecondRow(ISQLDatabase* database, const char16_t* table, const VSQLQuery& sameName) {
    // Two rows are enough to decide. One match is accepted, as it may be the object's own row; a
    // second means the name is shared.
    VSQLRowSet rows(database, table);
    rows.Select(sameName, nullptr, 0, 2);
    if (rows.GetRowCount() > 1)
        throw VBLObjectSoftException(VBLErrorCode::ALREADY_EXISTS, u"Record already exists.");
}

} // namespace

void VBLUserGroupSet::RefuseSharedName() {
    // Set names are compared across the whole table.
    RefuseSecondRow(GetDatabase(), u"UserGroupSet",
                    WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(GetName())));
}

void VBLUserGroup::RefuseSharedName(ISQLDatabase* database, const VSQLDatum& setId,
                                    const Vantrel::String& name) {
    // Group names need only differ within their set: "Sales" may exist once in each of two sets,
    // but not twice in one.
    RefuseSecondRow(database, u"UserGroup",
                    WhereAnd(WhereEqual(u"UserGroupSetId", setId),
                             WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name))));
}
