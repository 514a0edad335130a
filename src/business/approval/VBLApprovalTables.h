// The names of a sheet kind's three approval tables (path copy, requests, history) and how a
// row of the request or history table names its line. One constant descriptor per kind.
#pragma once

#include "business/approval/VBLApproverPermissions.h"

class Row;

class VBLApprovalPathColumns {
public:
    virtual ~VBLApprovalPathColumns() = default;
    virtual const char16_t* GetTableName() const = 0;
    virtual const char16_t* GetSheetIdColumn() const = 0;
    virtual const char16_t* GetNodeColumn() const { return u"NodeId"; }
    virtual const char16_t* GetToNodeColumn() const { return u"ToNodeId"; }
    virtual const char16_t* GetApproverTypeColumn() const { return u"ApproverTypeId"; }
    virtual const char16_t* GetApprovedColumn() const { return u"IsApproved"; }
    virtual const char16_t* GetAndOrColumn() const { return u"AndOr"; }
};

// What the request and history tables share: the sheet and the line of a row.
class VBLApprovalLineColumns {
public:
    virtual ~VBLApprovalLineColumns() = default;
    virtual const char16_t* GetTableName() const = 0;
    virtual const char16_t* GetSheetIdColumn() const = 0;
    // The line Id of a row (a null datum for a sheet-level row).
    virtual VSQLDatum GetLineId(const Row& row) const = 0;
    // The column holding the Id of a line of the type.
    virtual const char16_t* GetLineIdColumn(const VBLApprovableLineType& type) const = 0;
    // The line type of a row, or null for a sheet-level row.
    virtual const VBLApprovableLineType* GetLineType(const Row& row) const = 0;
};

class VBLApprovalRequestColumns : public VBLApprovalLineColumns {
public:
    virtual const char16_t* GetIdColumn() const { return u"Id"; }
    virtual const char16_t* GetNodeColumn() const { return u"NodeId"; }
    virtual const char16_t* GetMaskColumn() const { return u"Permissions"; }
    virtual const char16_t* GetApproverColumn() const { return u"ApproverId"; }
    virtual const char16_t* GetApproverTypeColumn() const { return u"ApproverTypeId"; }
    virtual const char16_t* GetEffectiveDateColumn() const { return u"EffectiveDate"; }
    virtual const char16_t* GetForwardColumn() const { return u"IsForwardGenerated"; }
    virtual const char16_t* GetDueDateColumn() const { return u"DueDate"; }
};

class VBLApprovalHistoryColumns : public VBLApprovalLineColumns {
public:
    virtual const char16_t* GetIdColumn() const { return u"Id"; }
    virtual const char16_t* GetMaskColumn() const { return u"Permissions"; }
    virtual const char16_t* GetApproverTypeColumn() const { return u"ApproverTypeId"; }
    virtual const char16_t* GetEffectiveDateColumn() const { return u"EffectiveDate"; }
    virtual const char16_t* GetUserColumn() const { return u"UserId"; }
    virtual const char16_t* GetActualUserColumn() const { return u"ActualUserId"; }
    virtual const char16_t* GetActionColumn() const { return u"Action"; }
    virtual const char16_t* GetForwardColumn() const { return u"IsForwardGenerated"; }
    virtual const char16_t* GetValidColumn() const { return u"IsValid"; }
    virtual const char16_t* GetLastSubmitColumn() const { return u"IsLastSubmit"; }
    virtual const char16_t* GetCommentsColumn() const { return u"ApprovalComments"; }
    // Whether the table indexes a sheet's entries by action and by approver type, so that the
    // read of the entries the upkeep takes (the Submits, the approvers') finds each kind by its
    // index rather than going through every entry of the sheet.
    virtual bool IndexesUpkeepEntries() const { return false; }
};

// The descriptors of the three sheet kinds.
const VBLApprovalPathColumns& TimesheetPathColumns();
const VBLApprovalRequestColumns& TimesheetRequestColumns();
const VBLApprovalHistoryColumns& TimesheetHistoryColumns();
const VBLApprovalPathColumns& ExpensePathColumns();
const VBLApprovalRequestColumns& ExpenseRequestColumns();
const VBLApprovalHistoryColumns& ExpenseHistoryColumns();
const VBLApprovalPathColumns& TimeOffRequestPathColumns();
const VBLApprovalRequestColumns& TimeOffRequestRequestColumns();
const VBLApprovalHistoryColumns& TimeOffRequestHistoryColumns();
