// Expense sheets as sheet kind 1 of the approval workflow: the approver type a node of an
// expense path holds, with its search for who approves which entries, and the expense
// approval path.
//
// Who a node finds, by the approver type's role:
//   project leader / client representative: per entry, the leader (client user) of the
//     entry's project when that user may approve expenses; an entry without project, of a
//     project that does not ask for approval (leader only) or without such a user approves
//     itself;
//   supervisor: the owner's supervisor on the sheet's date, for every entry; named user: the
//     type's user likewise; either approves everything by itself when there is nobody who
//     may approve expenses;
//   system (and anything else): nobody.
// Each user found who may view all expenses also sees every wanted entry.
#pragma once

#include "business/approval/VBLApprovalPath.h"
#include "business/approval/VBLSheetApproverType.h"

class VBLExpenseApproverType : public VBLSheetApproverType {
public:
    VBLExpenseApproverType(ISQLDatabase* database, const VSQLDatum& approverTypeId);
    VBLExpenseApproverType(const VBLExpenseApproverType& other) = default;

    void FindApprovers(VBLApprovableSheet& sheet, VBLApprovableLineSet& linesSought,
                       VBLApprovableLineSet& linesWanted, VBLUserIdSet* restrictTo,
                       VBLApproverSearchResult& result) override;

    // View and approve with ApproveExpense, edit as well with EditExpense; nothing without
    // ApproveExpense. The same rule for the sheet and for an entry.
    static VBLSheetAccessMask GetSheetAccessMask(VBLPermissionIdSet& permissions);
    static VBLLineAccessMask GetLineAccessMask(VBLPermissionIdSet& permissions);

    // What automatic approval grants.
    static constexpr uint32_t fullMask = 0x1 | 0x2 | 0x4;

protected:
    std::unique_ptr<VBLApproverTypePermissionSet> MakePermissionSet() override;
};

class VBLExpenseApprovalPath : public VBLApprovalPath {
public:
    VBLExpenseApprovalPath(ISQLDatabase* database, const VSQLDatum& pathId);
    // The system's default expense path (DftExpApprPathId).
    explicit VBLExpenseApprovalPath(ISQLDatabase* database);

    // 617 "VBLExpenseApprovalPath::SetApprovalPathNodeSet - Invalid ApproverType." for a node
    // whose approver type is not of expense sheets.
    void SetApprovalPathNodeSet(VBLApprovalPathNodeSet& nodes,
                                VBLApprovalPathLinkSet& links) override;
    std::unique_ptr<VBLSheetApproverType> CreateNodeApproverType(const VSQLDatum& id) override;
};
