#include "business/approval/VBLApproverPermissions.h"

#include "business/approval/VBLApprovableSheet.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

namespace {

using namespace VBLApproverPermissionIds;

const VBLPermissionTableEntry generalTable[] = {
    {ALLOW_BLANK_REJECT_COMMENT, u"AllowBlankRejectComment", u"ApproverAllowBlankRejectComment"},
    {0, nullptr, nullptr},
};

const VBLPermissionTableEntry timesheetTable[] = {
    {VIEW_TASK_PROGRESS, u"ViewTaskProgress", u"ApprovalTaskProgress"},
    {APPROVE_TASK, u"ApproveTask", u"ApproveTimesheetTask"},
    {APPROVE_TIME_OFF, u"ApproveTimeOff", u"ApproveTimesheetTimeOff"},
    {EDIT_TASK, u"EditTask", u"ApproverEditTimesheetTask"},
    {EDIT_TIME_OFF, u"EditTimeOff", u"ApproverEditTimesheetTimeOff"},
    {VIEW_ALL_TASK, u"ViewAllTask", u"ApproverViewAllTimesheetTask"},
    {VIEW_ALL_TIME_OFF, u"ViewAllTimeOff", u"ApproverViewAllTimesheetTimeOff"},
    {0, nullptr, nullptr},
};

const VBLPermissionTableEntry expenseTable[] = {
    {APPROVE_EXPENSE, u"ApproveExpense", u"ApproveExpense"},
    {EDIT_EXPENSE, u"EditExpense", u"ApproverEditExpense"},
    {VIEW_ALL_EXPENSE, u"ViewAllExpense", u"ApproverViewAllExpense"},
    {0, nullptr, nullptr},
};

// Time-off requests know the single id 1.
const VBLPermissionTableEntry timeOffRequestTable[] = {
    {APPROVE_TIME_OFF_REQUEST, u"ApproveTimeOffRequest", u"ApproveTimeOffRequest"},
    {0, nullptr, nullptr},
};

} // namespace

const VBLApprovableLineType g_expenseLineType(0);
const VBLTimesheetRowType g_timesheetTaskRowType(VBLTimesheetRowType::TASK);
const VBLTimesheetRowType g_timesheetTimeOffRowType(VBLTimesheetRowType::TIME_OFF);

// --- VBLPermissionIdSet ---

VBLPermissionIdSet::VBLPermissionIdSet(const VBLPermissionIdSet& other)
    : m_database(other.m_database) {
    // The source reads its stored ids first, as a copy of a set always does.
    auto& source = const_cast<VBLPermissionIdSet&>(other);
    source.m_loaded = true;
    source.Load();
    m_ids = source.m_ids;
    m_loaded = true;
}

VBLPermissionIdSet& VBLPermissionIdSet::operator=(const VBLPermissionIdSet& other) {
    if (this != &other) {
        VBLPermissionIdSet copy(other);
        m_database = copy.m_database;
        m_ids = copy.m_ids;
        m_loaded = true;
    }
    return *this;
}

void VBLPermissionIdSet::EnsureLoaded() {
    if (m_loaded)
        return;
    // Marked first: Load adds through Add.
    m_loaded = true;
    Load();
}

bool VBLPermissionIdSet::HasPermission(const VBLApproverTypePermission& permission) {
    EnsureLoaded();
    return m_ids.Contains(permission);
}

void VBLPermissionIdSet::Add(const VBLApproverTypePermission& permission) {
    EnsureLoaded();
    m_ids.Add(permission);
}

void VBLPermissionIdSet::Clear() {
    m_ids.RemoveAll();
    m_loaded = true;
}

// --- VBLApproverTypePermissionSet ---

VBLApproverTypePermissionSet::VBLApproverTypePermissionSet(const VBLApproverType& approverType)
    : VBLPermissionIdSet(approverType.GetDatabase()), m_approverType(approverType) {}

const VBLPermissionTableEntry* VBLApproverTypePermissionSet::GetPermissionTable() const {
    return generalTable;
}
const VBLPermissionTableEntry* VBLTimesheetApproverTypePermissionSet::GetPermissionTable() const {
    return timesheetTable;
}
const VBLPermissionTableEntry* VBLExpenseApproverTypePermissionSet::GetPermissionTable() const {
    return expenseTable;
}
const VBLPermissionTableEntry*
VBLTimeOffRequestApproverTypePermissionSet::GetPermissionTable() const {
    return timeOffRequestTable;
}

void VBLApproverTypePermissionSet::Load() {
    const Row& row = m_approverType.GetTypeRow();
    for (const VBLPermissionTableEntry* e = GetPermissionTable(); e->column; ++e) {
        const VSQLDatum& value = row.GetField(e->column);
        if (!value.IsNull() && value.ValueBit() != 0)
            Add(VBLApproverTypePermission(e->id));
    }
}

void VBLApproverTypePermissionSet::Save() {
    VSQLFieldList fields;
    for (const VBLPermissionTableEntry* e = GetPermissionTable(); e->column; ++e)
        fields.AddField(e->column);
    VSQLRowSet rows(GetDatabase(), u"ApproverType", fields);
    Row& row = *rows.AddRow();
    for (const VBLPermissionTableEntry* e = GetPermissionTable(); e->column; ++e)
        row.GetField(e->column).SetValue(HasPermission(VBLApproverTypePermission(e->id)) ? 1u : 0u);
    if (GetDatabase()->UpdateWhere(row, WhereEqual(u"Id", m_approverType.GetId())) == 0)
        ThrowBLSoft(VBLErrorCode::RECORD_MISSING, u"VBLApproverTypePermissionSet", u"Save",
                    u"Record does not exist.");
}

VBLPermissionIdSet VBLApproverTypePermissionSet::GetEffectivePermissions(const VBLUser& user) {
    if (m_approverType.GetOverridePermissions())
        return VBLPermissionIdSet(*this);
    VBLPermissionIdSet effective(GetDatabase());
    if (user.IsNull())
        return effective;
    VBLUser holder(user); // reads the user's role actions once
    for (const VBLPermissionTableEntry* e = GetPermissionTable(); e->column; ++e)
        if (holder.HoldsAction(e->rolePermission))
            effective.Add(VBLApproverTypePermission(e->id));
    return effective;
}

// --- VBLApprovableLine ---

VBLApprovableLine::VBLApprovableLine(VBLApprovableSheet* sheet, const VBLApprovableLineType& type)
    : m_id(VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE)), m_sheet(sheet),
      m_type(type) {}

VBLApprovableLine::VBLApprovableLine(VBLApprovableSheet* sheet, const VBLApprovableLineType& type,
                                     const VSQLDatum& id)
    : VBLApprovableLine(sheet, type) {
    m_id = id;
}

void VBLApprovableLine::Modified(const VBLModifyingUser& user, const VSQLDatum& effectiveDate) {
    m_sheet->LineModified(this, user, effectiveDate);
}

ISQLDatabase* VBLApprovableLine::GetDatabase() const {
    return m_sheet->GetDatabase();
}
