/*
 * Reads and changes one ApproverType row through the field access inherited from VBLObject, and
 * answers questions about stored types with queries of its own. Getters go through Field and
 * setters through SetField; a change reaches the database when SaveApproverType calls Save. The
 * static lookups and the path check each build a separate VSQLRowSet, so they do not use the row
 * this object holds.
 */
#include "business/approval/VBLApproverType.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

namespace {

// The names here also serve error texts: a refused save is reported as
// "VBLApproverType::SaveApproverType", so the last one must stay in step with the method's name.
const VBLObjectDescription approverTypeKind{
    u"VBLApproverType", u"ApproverType", u"Object is null.", true, u"Load", u"SaveApproverType"};

} // namespace

VBLApproverType::VBLApproverType(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(approverTypeKind, database, id) {}

VBLApproverType::VBLApproverType(const VBLApproverType& other) = default;

VBLApproverType& VBLApproverType::operator=(const VBLApproverType& other) = default;

void VBLApproverType::SetDefaults(Row& row) {
    // Every bit column 0: a new type grants no permission of its own.
    VBLObject::SetDefaults(row);
    // The base defaults have run by now, so these values stand whatever the base put in the same
    // columns.
    row.GetField(u"Name").SetValue(u"");
    row.GetField(u"Description").SetValue(u"");
    row.GetField(u"OverridePermissions").SetValue(0u);
    // The values above went straight into the row and not through SetField, so the change is
    // marked here; saving writes a row only when it changed.
    MarkDirty();
}

void VBLApproverType::SaveApproverType() {
    Save();
}

Vantrel::String VBLApproverType::GetName() {
    return Field(u"Name").ValueString();
}

Vantrel::String VBLApproverType::GetDescription() {
    return Field(u"Description").ValueString();
}

int VBLApproverType::GetApproverRole() {
    // The stored number is passed on without a check that it is one of the Role values.
    return Field(u"ApproverRole").ValueInt();
}

bool VBLApproverType::GetDisabled() {
    return Field(u"Disabled").ValueBit() != 0;
}

bool VBLApproverType::GetOverridePermissions() {
    const VSQLDatum& value = Field(u"OverridePermissions");
    // A null column counts as no override. The null test must come first, so that ValueBit is not
    // asked of a null datum.
    return !value.IsNull() && value.ValueBit() != 0;
}

VBLUser VBLApproverType::GetUser() {
    // UserId is handed over as it stands, null included, and the role is not looked at.
    return VBLUser(GetDatabase(), Field(u"UserId"));
}

void VBLApproverType::SetName(const Vantrel::String& name) {
    SetField(u"Name", VSQLChar::VSQLCharFromValue(name));
}

void VBLApproverType::SetDescription(const Vantrel::String& description) {
    SetField(u"Description", VSQLChar::VSQLCharFromValue(description));
}

void VBLApproverType::SetApproverRole(int role) {
    SetField(u"ApproverRole", VSQLInt::VSQLIntFromValue(role));
}

void VBLApproverType::SetDisabled(bool disabled) {
    SetField(u"Disabled", VSQLBit::VSQLBitFromValue(disabled));
}

void VBLApproverType::SetOverridePermissions(bool overridePermissions) {
    SetField(u"OverridePermissions", VSQLBit::VSQLBitFromValue(overridePermissions));
}

void VBLApproverType::SetUser(const VBLUser& user) {
    // Stores the Id alone and leaves ApproverRole as it is; a type that is to stand for this user
    // also needs SetApproverRole with NAMED_USER.
    SetField(u"UserId", user.GetId());
}

VBLApproverType VBLApproverType::GetSystemApproverType(ISQLDatabase* database) {
    VSQLRowSet rows(database, u"ApproverType");
    rows.Select(WhereEqual(u"ApproverRole", VSQLInt::VSQLIntFromValue(SYSTEM)), nullptr, 0, 1);
    // An empty result throws instead of giving an object without Id, so callers need not test what
    // they get back.
    if (rows.GetRowCount() == 0)
        throw VBLObjectHardException(VBLErrorCode::RECORD_MISSING,
                                     VBLMessage(u"VBLApproverType", u"GetSystemApproverType",
                                                u"System approver type does not exist.")
                                         .GetText());
    return VBLApproverType(database, rows.GetRow(0).GetField(u"Id"));
}

std::vector<VSQLDatum> VBLApproverType::AllIds(ISQLDatabase* database) {
    VSQLRowSet rows(database, u"ApproverType");
    // No condition is set, so a caller that wants just the enabled types has to ask GetDisabled of
    // each one.
    rows.Select();
    std::vector<VSQLDatum> ids;
    ids.reserve(rows.GetRowCount());
    for (int i = 0; i < rows.GetRowCount(); ++i)
        ids.push_back(rows.GetRow(i).GetField(u"Id"));
    return ids;
}

bool VBLApproverType::IsNamedByAPath() {
    // A new type has no Id that a node could hold, so the answer is known without a query.
    if (IsNull())
        return false;
    VSQLRowSet nodes(GetDatabase(), u"ApprovalPathNodes");
    nodes.Select(WhereEqual(u"ApproverTypeId", GetId()), nullptr, 0, 1);
    // One matching node is enough for true; how many there are does not matter.
    return nodes.GetRowCount() > 0;
}
