/*
 * Decides who must approve a time-off request at a node of its approval path. The path creates the
 * time-off approver type for its nodes, and that type's FindApprovers picks one candidate by role,
 * then applies the user restriction, then the permission test. The result holds one approver, an
 * automatic approval with its reason, or neither.
 */
#include "business/timeoff/VBLTimeOffRequestApprovers.h"

#include "business/approval/VBLApprovableSheet.h"
#include "business/approval/VBLApproverType.h"
#include "business/timeoff/VBLTimeOffRequest.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"

// --- VBLTimeOffRequestApproverType ---

VBLTimeOffRequestApproverType::VBLTimeOffRequestApproverType(ISQLDatabase* database,
                                                             const VSQLDatum& approverTypeId)
    : VBLSheetApproverType(database, approverTypeId, TIME_OFF_REQUEST) {}

std::unique_ptr<VBLApproverTypePermissionSet> VBLTimeOffRequestApproverType::MakePermissionSet() {
    return std::make_unique<VBLTimeOffRequestApproverTypePermissionSet>(GetApproverType());
}

void VBLTimeOffRequestApproverType::FindApprovers(VBLApprovableSheet& sheet, VBLApprovableLineSet&,
                                                  VBLApprovableLineSet&, VBLUserIdSet* restrictTo,
                                                  VBLApproverSearchResult& result) {
    // The result belongs to the caller and is cleared first, because several branches below return
    // without writing to it.
    result.approvers.RemoveAll();
    result.lineApprovers.RemoveAll();
    result.automaticLines.RemoveAll();
    result.automaticApproval = 0;
    result.automaticRights = VBLSheetAccessMask(0);
    result.reason = Vantrel::String();
    const auto nobodyNeeded = [&](const char16_t* why) {
        result.automaticApproval = 1;
        result.automaticRights.Add(VBLAccessMask::APPROVE);
        result.reason = Vantrel::String(why);
    };

    VBLUser candidate(GetDatabase());
    switch (GetApproverType().GetApproverRole()) {
    case VBLApproverType::PROJECT_LEADER:
    case VBLApproverType::CLIENT_REP:
        nobodyNeeded(VBLSystemApprovalReason::NO_PROJECT);
        return;
    case VBLApproverType::SUPERVISOR: {
        // The cast is unchecked, so the sheet passed in must be a VBLTimeOffRequest.
        auto& request = static_cast<VBLTimeOffRequest&>(sheet);
        const VSQLDatum submitted = request.GetSubmittedOn();
        // A request not yet submitted gives a null date; otherwise the submit time is cut to its
        // day, and both supervisor calls below use that same date.
        const VSQLDatum date = submitted.IsNull()
                                   ? VSQLDatum(VSQLDate(SQL_NULLABLE))
                                   : VSQLDate::VSQLDateFromValue(submitted.ValueDateTime());
        VBLUser owner = request.GetUser();
        if (!owner.HasSupervisor(date)) {
            nobodyNeeded(VBLSystemApprovalReason::NO_SUPERVISOR);
            return;
        }
        candidate = owner.GetSupervisor(date);
        break;
    }
    case VBLApproverType::NAMED_USER:
        candidate = GetApproverType().GetUser();
        if (candidate.IsNull()) {
            nobodyNeeded(VBLSystemApprovalReason::NO_NAMED_USER);
            return;
        }
        break;
    // Leaves the cleared result as it is: no approver and no automatic approval.
    default:
        return;
    }

    // This test has to stay ahead of the permission test. In the other order, a search limited to
    // certain users would report an automatic approval because of somebody outside that set. A
    // null set means no limit.
    if (restrictTo && !restrictTo->ContainsUser(candidate))
        return;
    VBLPermissionIdSet permissions = GetUserPermissions(candidate);
    if (!permissions.HasPermission(
            VBLTimeOffRequestPermission(VBLApproverPermissionIds::APPROVE_TIME_OFF_REQUEST))) {
        // Only the supervisor and named user roles get this far, so anything but supervisor means
        // named user.
        nobodyNeeded(GetApproverType().GetApproverRole() == VBLApproverType::SUPERVISOR
                         ? VBLSystemApprovalReason::SUPERVISOR_MAY_NOT_APPROVE
                         : VBLSystemApprovalReason::NAMED_USER_MAY_NOT_APPROVE);
        return;
    }
    result.approvers.Add(VBLApproverRights{candidate, VBLSheetAccessMask(VBLAccessMask::APPROVE)});
}

// --- VBLTimeOffRequestApprovalPath ---

VBLTimeOffRequestApprovalPath::VBLTimeOffRequestApprovalPath(ISQLDatabase* database,
                                                             const VSQLDatum& pathId)
    : VBLApprovalPath(database, pathId, VBLSheetApproverType::TIME_OFF_REQUEST) {}

VBLTimeOffRequestApprovalPath::VBLTimeOffRequestApprovalPath(ISQLDatabase* database)
    : VBLTimeOffRequestApprovalPath(database, DefaultPathId(database, u"DftTimeOffReqApprPathId")) {
}

void VBLTimeOffRequestApprovalPath::SetApprovalPathNodeSet(VBLApprovalPathNodeSet& nodes,
                                                           VBLApprovalPathLinkSet& links) {
    // Runs before the base class receives the nodes, so a refused set is not passed on.
    CheckNodeKinds(nodes, u"VBLTimeOffRequestApprovalPath");
    VBLApprovalPath::SetApprovalPathNodeSet(nodes, links);
}

std::unique_ptr<VBLSheetApproverType>
VBLTimeOffRequestApprovalPath::CreateNodeApproverType(const VSQLDatum& id) {
    return std::make_unique<VBLTimeOffRequestApproverType>(GetDatabase(), id);
}
