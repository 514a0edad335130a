#include "business/VBLUnit.h"

#include "business/VBLObjectException.h"
#include "business/VBLTransaction.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

namespace {

VSQLDatum NullReference() {
    return VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
}

String TextOf(const Row& row, const char16_t* column) {
    const VSQLDatum& field = row.GetField(column);
    return field.IsNull() ? String() : field.ValueString();
}

bool BitOf(const Row& row, const char16_t* column) {
    const VSQLDatum& field = row.GetField(column);
    return !field.IsNull() && field.ValueBit() != 0;
}

} // namespace

VBLUnit::VBLUnit(ISQLDatabase* database)
    : VBLHierarchyItem(database, u"Unit"), m_unitHeadId(NullReference()) {}

VBLUnit::VBLUnit(ISQLDatabase* database, const VSQLDatum& id)
    : VBLHierarchyItem(database, u"Unit", id), m_unitHeadId(NullReference()) {}

VBLUnit::~VBLUnit() = default;

String VBLUnit::GetName() {
    Load();
    return m_name;
}

String VBLUnit::GetCode() {
    Load();
    return m_code;
}

String VBLUnit::GetComments() {
    Load();
    return m_comments;
}

void VBLUnit::SetName(const String& name) {
    Load();
    m_name = name;
    MarkDirty();
}

void VBLUnit::SetCode(const String& code) {
    Load();
    m_code = code;
    MarkDirty();
}

void VBLUnit::SetComments(const String& comments) {
    Load();
    m_comments = comments;
    MarkDirty();
}

VSQLDatum VBLUnit::GetUnitHeadId() {
    Load();
    return m_unitHeadId;
}

void VBLUnit::SetUnitHeadId(const VSQLDatum& userId) {
    Load();
    if (userId.IsNull())
        m_unitHeadId = NullReference();
    else
        m_unitHeadId = VSQLReference::VSQLReferenceFromValue(userId.Value(), SQL_NULLABLE);
    MarkDirty();
}

bool VBLUnit::GetUnitAssignmentAllowed() {
    Load();
    return m_unitAssignmentAllowed;
}

bool VBLUnit::GetBillable() {
    Load();
    return m_billable;
}

bool VBLUnit::GetDisabledSetting() {
    Load();
    return m_disabledSetting;
}

bool VBLUnit::GetDisabled() {
    Load();
    return m_disabled;
}

void VBLUnit::SetDisabledSetting(bool disabled) {
    Load();
    if (disabled == m_disabledSetting)
        return;
    const bool effective = disabled || GetParent().GetDisabled();
    m_disabledSetting = disabled;
    m_disabled = effective;
    m_disabledChangePending = true;
    MarkDirty();
}

void VBLUnit::SetParent(VBLHierarchyItem& parent) {
    VBLHierarchyItem::SetParent(parent);
    if (m_disabledSetting)
        return;
    const bool inherited = GetParent().GetDisabled();
    if (inherited != m_disabled) {
        m_disabled = inherited;
        m_disabledChangePending = true;
        MarkDirty();
    }
}

VBLUnit VBLUnit::GetParent() {
    const VSQLDatum parent = GetParentId();
    return parent.IsNull() ? VBLUnit(GetDatabase()) : VBLUnit(GetDatabase(), parent);
}

VBLUnit VBLUnit::GetRoot() {
    const VSQLDatum root = GetRootId();
    return root.IsNull() ? VBLUnit(GetDatabase()) : VBLUnit(GetDatabase(), root);
}

bool VBLUnit::IsDepartment() {
    return IsNull() || GetRoot().GetUnitAssignmentAllowed();
}

bool VBLUnit::IsClient() {
    return IsNull() || GetRoot().GetBillable();
}

void VBLUnit::Validate() {
    Load();
    if (m_name.IsEmpty())
        ThrowBLSoft(622, u"VBLUnit", u"Validate", u"Name is not defined.");
    RunBusinessAction(GetDatabase(), [&] { Save(); });
}

std::function<void()> VBLUnit::CaptureState() {
    return [this, base = VBLHierarchyItem::CaptureState(), pending = m_disabledChangePending] {
        base();
        m_disabledChangePending = pending;
    };
}

void VBLUnit::SetDefaults(Row& row) {
    VBLHierarchyItem::SetDefaults(row);
    row.GetField(u"UnitAssignmentAllowed").SetBit(1);
    row.GetField(u"Billable").SetBit(0);
    row.GetField(u"Comments").SetValue(u"");
    row.GetField(u"DisabledSetting").SetBit(0);
    row.GetField(u"Disabled").SetBit(0);
}

void VBLUnit::ReadRow(const Row& row) {
    VBLHierarchyItem::ReadRow(row);
    m_name = TextOf(row, u"Name");
    m_code = TextOf(row, u"Code");
    m_comments = TextOf(row, u"Comments");
    const VSQLDatum& head = row.GetField(u"UnitHeadId");
    m_unitHeadId = head.IsNull()
                       ? NullReference()
                       : VSQLReference::VSQLReferenceFromValue(head.Value(), SQL_NULLABLE);
    m_unitAssignmentAllowed = BitOf(row, u"UnitAssignmentAllowed");
    m_billable = BitOf(row, u"Billable");
    m_disabled = BitOf(row, u"Disabled");
    m_disabledSetting = BitOf(row, u"DisabledSetting");
}

void VBLUnit::WriteRow(Row& row) {
    row.GetField(u"Name").SetValue(m_name);
    row.GetField(u"Code").SetValue(m_code);
    row.GetField(u"Comments").SetValue(m_comments);
    VSQLDatum& head = row.GetField(u"UnitHeadId");
    if (m_unitHeadId.IsNull())
        head.Null();
    else
        head.SetValue(m_unitHeadId.Value());
    row.GetField(u"UnitAssignmentAllowed").SetBit(m_unitAssignmentAllowed);
    row.GetField(u"Billable").SetBit(m_billable);
    row.GetField(u"DisabledSetting").SetBit(m_disabledSetting);
    row.GetField(u"Disabled").SetBit(m_disabled);
    VBLHierarchyItem::WriteRow(row);
}

void VBLUnit::SaveParts() {
    VBLHierarchyItem::SaveParts();
    if (m_disabledChangePending) {
        UpdateChildrenDisabled();
        m_disabledChangePending = false;
    }
}

void VBLUnit::UpdateChildrenDisabled() {
    VSQLRowSet children(GetDatabase(), u"Unit");
    children.Select(WhereEqual(u"ParentId", GetId()));
    for (int i = 0; i < children.GetRowCount(); ++i) {
        VBLUnit child(GetDatabase(), children.GetRow(i).GetField(u"Id"));
        child.Load();
        child.m_disabled = child.m_disabledSetting || m_disabled;
        child.MarkDirty();
        child.VBLUnit::Validate();
        child.UpdateChildrenDisabled();
    }
}
