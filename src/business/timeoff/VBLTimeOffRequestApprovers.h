// Time-off requests as sheet kind 2 of the approval workflow: the approver type a node of a
// time-off path holds, and the time-off approval path.
//
// Who a node finds, by the approver type's role (a request has no lines):
//   project leader / client representative: nobody is needed (a request has no project);
//   supervisor: the owner's supervisor on the request's submit date;
//   named user: the type's user;
//   system (and anything else): nobody.
// A user found approves when his effective permissions at the node hold
// ApproveTimeOffRequest; a supervisor or named user missing, or without that permission,
// lets the node approve by itself. A user outside the given user set is not returned, and
// the node then does not approve by itself either.
#pragma once

#include "business/approval/VBLApprovalPath.h"
#include "business/approval/VBLSheetApproverType.h"

class VBLTimeOffRequestApproverType : public VBLSheetApproverType {
public:
    VBLTimeOffRequestApproverType(ISQLDatabase* database, const VSQLDatum& approverTypeId);
    VBLTimeOffRequestApproverType(const VBLTimeOffRequestApproverType& other) = default;

    void FindApprovers(VBLApprovableSheet& sheet, VBLApprovableLineSet& linesSought,
                       VBLApprovableLineSet& linesWanted, VBLUserIdSet* restrictTo,
                       VBLApproverSearchResult& result) override;

protected:
    std::unique_ptr<VBLApproverTypePermissionSet> MakePermissionSet() override;
};

class VBLTimeOffRequestApprovalPath : public VBLApprovalPath {
public:
    VBLTimeOffRequestApprovalPath(ISQLDatabase* database, const VSQLDatum& pathId);
    // The system's default time-off path (DftTimeOffReqApprPathId).
    explicit VBLTimeOffRequestApprovalPath(ISQLDatabase* database);

    // 617 "VBLTimeOffRequestApprovalPath::SetApprovalPathNodeSet - Invalid ApproverType." for
    // a node whose approver type is not of time-off requests.
    void SetApprovalPathNodeSet(VBLApprovalPathNodeSet& nodes,
                                VBLApprovalPathLinkSet& links) override;
    std::unique_ptr<VBLSheetApproverType> CreateNodeApproverType(const VSQLDatum& id) override;
};
