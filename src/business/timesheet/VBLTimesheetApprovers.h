// Timesheets as sheet kind 0 of the approval workflow: the approver type a node of a timesheet
// path holds, with its search for who approves which task and time-off rows, and the
// timesheet approval path.
//
// Who a node finds, by the approver type's role:
//   project leader / client representative: per non-empty task row, the leader (client user)
//     of the row's project when the leader may approve tasks; a project that does not ask
//     for approval (leader only), or without such a person, approves its rows by itself;
//   supervisor: the owner's supervisor on the period's end date, for every non-empty row the
//     supervisor may approve; no supervisor approves everything by itself;
//   named user: the type's user likewise; no user approves everything by itself;
//   system (and anything else): nobody.
// Each user found who may view all task (time-off) rows also sees every other non-empty
// wanted row of that kind.
#pragma once

#include "business/approval/VBLApprovalPath.h"
#include "business/approval/VBLSheetApproverType.h"

class VBLTimesheetApproverType : public VBLSheetApproverType {
public:
    VBLTimesheetApproverType(ISQLDatabase* database, const VSQLDatum& approverTypeId);
    VBLTimesheetApproverType(const VBLTimesheetApproverType& other) = default;

    void FindApprovers(VBLApprovableSheet& sheet, VBLApprovableLineSet& linesSought,
                       VBLApprovableLineSet& linesWanted, VBLUserIdSet* restrictTo,
                       VBLApproverSearchResult& result) override;

    // The user's effective permissions, worked out afresh.
    VBLPermissionIdSet GetPermissionSet(const VBLUser& user);
    static VBLSheetAccessMask GetSheetAccessMask(VBLPermissionIdSet& permissions);
    // Line type 0 (task) or 1 (time off); any other gives an empty mask.
    static VBLLineAccessMask GetLineAccessMask(VBLPermissionIdSet& permissions, int lineType);

    // What automatic approval grants on task rows, and on every row.
    static constexpr uint32_t taskMask = 0x1 | 0x2 | 0x4 | 0x20000 | 0x80000 | 0x200000;
    static constexpr uint32_t fullMask = taskMask | 0x40000 | 0x100000 | 0x400000;

protected:
    std::unique_ptr<VBLApproverTypePermissionSet> MakePermissionSet() override;
};

class VBLTimesheetApprovalPath : public VBLApprovalPath {
public:
    VBLTimesheetApprovalPath(ISQLDatabase* database, const VSQLDatum& pathId);
    // The system's default timesheet path (DftTSApprPathId).
    explicit VBLTimesheetApprovalPath(ISQLDatabase* database);

    // 617 "VBLTimesheetApprovalPath::SetApprovalPathNodeSet - Invalid ApproverType." for a
    // node whose approver type is not of timesheets.
    void SetApprovalPathNodeSet(VBLApprovalPathNodeSet& nodes,
                                VBLApprovalPathLinkSet& links) override;
    std::unique_ptr<VBLSheetApproverType> CreateNodeApproverType(const VSQLDatum& id) override;
};
