/*
 * Works out who may approve or see the rows of a timesheet, and which rows the system approves
 * because no person has to. Permissions of a user are turned into a mask for the sheet and a mask
 * per kind of row. FindApprovers picks candidates by the role of the approver type, applies those
 * masks and fills one shared result with approvers, line grants and automatic lines. A last pass
 * there widens the view of the users it came across. The approval path class creates these
 * approver types for its nodes and checks the node kinds before storing them.
 */
#include "business/timesheet/VBLTimesheetApprovers.h"

#include "business/approval/VBLApproverType.h"
#include "business/base/VBLObjectException.h"
#include "business/projects/VBLProject.h"
#include "business/timesheet/VBLTimesheet.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"

#include <map>

namespace Ids = VBLApproverPermissionIds;

namespace {

bool Holds(VBLPermissionIdSet& permissions, int id) {
    return permissions.HasPermission(VBLApproverTypePermission(id));
}

// The cast is unchecked, so it holds only for lines that belong to a timesheet.
VBLTimesheetRow* RowOf(VBLApprovableLine* line) {
    return static_cast<VBLTimesheetRow*>(line);
}

bool IsTaskRow(VBLApprovableLine* line) {
    return line->GetLineType().GetValue() == VBLTimesheetRowType::TASK;
}

} // namespace

// --- VBLTimesheetApproverType ---

VBLTimesheetApproverType::VBLTimesheetApproverType(ISQLDatabase* database,
                                                   const VSQLDatum& approverTypeId)
    : VBLSheetApproverType(database, approverTypeId, TIMESHEET) {}

std::unique_ptr<VBLApproverTypePermissionSet> VBLTimesheetApproverType::MakePermissionSet() {
    return std::make_unique<VBLTimesheetApproverTypePermissionSet>(GetApproverType());
}

// Narrows the approver type's permission set to what applies to this user; the last pass of
// FindApprovers relies on it.
VBLPermissionIdSet VBLTimesheetApproverType::GetPermissionSet(const VBLUser& user) {
    return VBLSheetApproverType::GetPermissionSet().GetEffectivePermissions(user);
}

// Edit rights count only together with the approve right of the same kind: EDIT_TASK without
// APPROVE_TASK adds nothing, and a user with neither approve right gets an empty mask.
VBLSheetAccessMask VBLTimesheetApproverType::GetSheetAccessMask(VBLPermissionIdSet& permissions) {
    VBLSheetAccessMask mask;
    if (Holds(permissions, Ids::APPROVE_TASK)) {
        mask.Add(VBLAccessMask::VIEW | VBLAccessMask::APPROVE | VBLAccessMask::ALL_TASK_LINES |
                 VBLAccessMask::APPROVE_TASK_LINES);
        if (Holds(permissions, Ids::EDIT_TASK))
            mask.Add(VBLAccessMask::EDIT | VBLAccessMask::EDIT_TASK_LINES);
    }
    if (Holds(permissions, Ids::APPROVE_TIME_OFF)) {
        mask.Add(VBLAccessMask::VIEW | VBLAccessMask::APPROVE | VBLAccessMask::ALL_TIME_OFF_LINES |
                 VBLAccessMask::APPROVE_TIME_OFF_LINES);
        if (Holds(permissions, Ids::EDIT_TIME_OFF))
            mask.Add(VBLAccessMask::EDIT | VBLAccessMask::EDIT_TIME_OFF_LINES);
    }
    // The view-all rights matter only to someone who may approve something. A holder of
    // APPROVE_TASK and VIEW_ALL_TIME_OFF gets ALL_TIME_OFF_LINES here, but not
    // APPROVE_TIME_OFF_LINES.
    if (mask.Test(VBLAccessMask::APPROVE)) {
        if (Holds(permissions, Ids::VIEW_ALL_TASK))
            mask.Add(VBLAccessMask::ALL_TASK_LINES);
        if (Holds(permissions, Ids::VIEW_ALL_TIME_OFF))
            mask.Add(VBLAccessMask::ALL_TIME_OFF_LINES);
    }
    return mask;
}

// Judges one kind of row by its own approve right, so a user can pass the sheet mask and still get
// an empty mask for the other kind. A line type that is neither TASK nor TIME_OFF also gives an
// empty mask.
VBLLineAccessMask VBLTimesheetApproverType::GetLineAccessMask(VBLPermissionIdSet& permissions,
                                                              int lineType) {
    VBLLineAccessMask mask;
    if (lineType == VBLTimesheetRowType::TASK && Holds(permissions, Ids::APPROVE_TASK)) {
        mask.Add(VBLAccessMask::VIEW | VBLAccessMask::APPROVE);
        if (Holds(permissions, Ids::EDIT_TASK))
            mask.Add(VBLAccessMask::EDIT);
        if (Holds(permissions, Ids::VIEW_TASK_PROGRESS))
            mask.Add(VBLAccessMask::VIEW_TASK_PROGRESS);
    } else if (lineType == VBLTimesheetRowType::TIME_OFF &&
               Holds(permissions, Ids::APPROVE_TIME_OFF)) {
        mask.Add(VBLAccessMask::VIEW | VBLAccessMask::APPROVE);
        if (Holds(permissions, Ids::EDIT_TIME_OFF))
            mask.Add(VBLAccessMask::EDIT);
    }
    return mask;
}

// The lines sought decide which candidates are considered; grants and automatic lines are limited
// to the lines wanted. With restrictTo set, candidates outside that set are passed over.
void VBLTimesheetApproverType::FindApprovers(VBLApprovableSheet& sheet,
                                             VBLApprovableLineSet& linesSought,
                                             VBLApprovableLineSet& linesWanted,
                                             VBLUserIdSet* restrictTo,
                                             VBLApproverSearchResult& result) {
    result.Clear();
    // Keyed by Id, so a user who leads several projects on the sheet goes through the last pass
    // once.
    std::map<uint32_t, VBLUser> found; // by Id
    // Without a restriction nobody is outside, not even a null user, so the branches below check
    // for a missing candidate themselves.
    auto outside = [&](const VBLUser& user) {
        return restrictTo && (user.IsNull() || !restrictTo->ContainsUser(user));
    };
    auto nobodyNeeded = [&](const char16_t* why) {
        result.ApproveBySystem(fullMask, linesSought, linesWanted, why);
    };
    // The named user or the supervisor, from the rights check on.
    auto sheetApprover = [&](const VBLUser& candidate, const char16_t* mayNotApprove) {
        VBLPermissionIdSet permissions = GetUserPermissions(candidate);
        const VBLSheetAccessMask sheetMask = GetSheetAccessMask(permissions);
        // A candidate without any approve right does not block the sheet: it goes to the system
        // with the reason given by the caller.
        if (!sheetMask.Test(VBLAccessMask::APPROVE)) {
            nobodyNeeded(mayNotApprove);
            return;
        }
        const VBLLineAccessMask taskMask =
            GetLineAccessMask(permissions, VBLTimesheetRowType::TASK);
        const VBLLineAccessMask timeOffMask =
            GetLineAccessMask(permissions, VBLTimesheetRowType::TIME_OFF);
        result.approvers.Add(VBLApproverRights{candidate, sheetMask});
        if (!result.lineApprovers.ContainsUser(candidate))
            result.lineApprovers.Add(VBLApproverLineRights(candidate));
        // The sheet check passes with one approve right. Someone with just APPROVE_TIME_OFF has an
        // empty taskMask and is granted the wanted time-off rows, but no task rows.
        for (unsigned int i = 0; i < linesSought.GetCount(); ++i) {
            VBLApprovableLine* line = linesSought.GetLineAt(i);
            if (RowOf(line)->IsEmpty())
                continue;
            const VBLLineAccessMask& mask = IsTaskRow(line) ? taskMask : timeOffMask;
            // Noted before the test for wanted lines, so a row that is sought but not wanted still
            // brings the candidate into the last pass.
            found.emplace(candidate.GetIdValue(), candidate);
            if (linesWanted.Contains(line) && mask.Test(VBLAccessMask::APPROVE))
                result.GrantLine(candidate, line, mask, false);
        }
    };

    const int role = GetApproverType().GetApproverRole();
    switch (role) {
    case VBLApproverType::PROJECT_LEADER:
    case VBLApproverType::CLIENT_REP: {
        // Starts as automatic and is cleared by the first row whose candidate may approve it. A
        // sheet without non-empty task rows therefore stays automatic for these roles, as time-off
        // rows have no project to ask.
        result.automaticApproval = 1;
        for (unsigned int i = 0; i < linesSought.GetCount(); ++i) {
            VBLApprovableLine* line = linesSought.GetLineAt(i);
            if (!IsTaskRow(line) || RowOf(line)->IsEmpty())
                continue;
            const bool wanted = linesWanted.Contains(line);
            // Safe to cast only after the IsTaskRow test above.
            auto* row = static_cast<VBLTimesheetTaskRow*>(line);
            VBLTask task = row->GetTaskRowDefinition().GetTask();
            VBLProject project = task.GetProject();
            if (role == VBLApproverType::PROJECT_LEADER && !project.GetApprovalRequired()) {
                if (wanted)
                    result.automaticLines.Add(line);
                continue;
            }
            const VBLUser candidate = role == VBLApproverType::PROJECT_LEADER
                                          ? project.GetProjectLeader()
                                          : project.GetClientUser();
            if (restrictTo && outside(candidate))
                continue;
            if (candidate.IsNull()) {
                if (wanted)
                    result.automaticLines.Add(line);
                continue;
            }
            VBLPermissionIdSet permissions = GetUserPermissions(candidate);
            const VBLSheetAccessMask sheetMask = GetSheetAccessMask(permissions);
            const VBLLineAccessMask lineMask =
                GetLineAccessMask(permissions, VBLTimesheetRowType::TASK);
            if (!lineMask.Test(VBLAccessMask::APPROVE)) {
                if (wanted)
                    result.automaticLines.Add(line);
                continue;
            }
            // One row with an able approver is enough, wanted or not; only the grant below depends
            // on the row being wanted.
            result.automaticApproval = 0;
            found.emplace(candidate.GetIdValue(), candidate);
            if (wanted) {
                if (!result.approvers.ContainsUser(candidate))
                    result.approvers.Add(VBLApproverRights{candidate, sheetMask});
                result.GrantLine(candidate, line, lineMask, false);
            }
        }
        // Automatic lines set the flag again even if other rows have an approver. With two wanted
        // rows, one granted to its leader and one on a project needing no approval, the flag goes
        // 1, 0, 1 and automaticLines holds the second row.
        if (result.automaticLines.GetCount() > 0 || result.automaticApproval) {
            result.automaticApproval = 1;
            result.automaticRights.Add(taskMask);
            result.reason = role == VBLApproverType::PROJECT_LEADER
                                ? VBLSystemApprovalReason::NO_PROJECT_LEADER
                                : VBLSystemApprovalReason::NO_CLIENT_USER;
        }
        break;
    }
    case VBLApproverType::SUPERVISOR: {
        auto& timesheet = static_cast<VBLTimesheet&>(sheet);
        VBLUser owner = timesheet.GetUser();
        // The supervisor is the one in force at the end of the period, so a change within the
        // period counts for the whole sheet.
        const VSQLDatum end = timesheet.GetPeriod().GetDateRange().GetEndDate();
        if (!owner.HasSupervisor(end)) {
            nobodyNeeded(VBLSystemApprovalReason::NO_SUPERVISOR);
            break;
        }
        const VBLUser supervisor = owner.GetSupervisor(end);
        if (!outside(supervisor))
            sheetApprover(supervisor, VBLSystemApprovalReason::SUPERVISOR_MAY_NOT_APPROVE);
        break;
    }
    case VBLApproverType::NAMED_USER: {
        const VBLUser named = GetApproverType().GetUser();
        if (named.IsNull())
            nobodyNeeded(VBLSystemApprovalReason::NO_NAMED_USER);
        else if (!outside(named))
            sheetApprover(named, VBLSystemApprovalReason::NAMED_USER_MAY_NOT_APPROVE);
        break;
    }
    // Other roles name no candidate here; found stays empty and the last pass does nothing.
    default:
        break;
    }

    // Users found here who may view all rows of a kind see the other rows of that kind.
    for (auto& [id, user] : found) {
        VBLPermissionIdSet permissions = GetPermissionSet(user);
        const bool allTasks = Holds(permissions, Ids::VIEW_ALL_TASK);
        const bool allTimeOff = Holds(permissions, Ids::VIEW_ALL_TIME_OFF);
        VBLLineAccessMask taskView(VBLAccessMask::VIEW);
        if (Holds(permissions, Ids::VIEW_TASK_PROGRESS))
            taskView.Add(VBLAccessMask::VIEW_TASK_PROGRESS);
        const VBLLineAccessMask timeOffView(VBLAccessMask::VIEW);
        // Rows already granted above are not left out, so GrantLine can run twice for the same
        // user and row; the last argument is true for these view grants and false for approval
        // grants.
        for (unsigned int i = 0; i < linesWanted.GetCount(); ++i) {
            VBLApprovableLine* line = linesWanted.GetLineAt(i);
            if (RowOf(line)->IsEmpty())
                continue;
            const bool task = IsTaskRow(line);
            if (task ? !allTasks : !allTimeOff)
                continue;
            // Needed for a user found only through a row that was not wanted, who is not among the
            // approvers yet.
            if (!result.approvers.ContainsUser(user))
                result.approvers.Add(VBLApproverRights{user, GetSheetAccessMask(permissions)});
            result.GrantLine(user, line, task ? taskView : timeOffView, true);
        }
    }
}

// --- VBLTimesheetApprovalPath ---

VBLTimesheetApprovalPath::VBLTimesheetApprovalPath(ISQLDatabase* database, const VSQLDatum& pathId)
    : VBLApprovalPath(database, pathId, TIMESHEET) {}

// Uses the path whose Id is looked up under the given setting name, then builds it like any other
// path.
VBLTimesheetApprovalPath::VBLTimesheetApprovalPath(ISQLDatabase* database)
    : VBLTimesheetApprovalPath(database, DefaultPathId(database, u"DftTSApprPathId")) {}

void VBLTimesheetApprovalPath::SetApprovalPathNodeSet(VBLApprovalPathNodeSet& nodes,
                                                      VBLApprovalPathLinkSet& links) {
    // Has to come before the base class call, so that the kinds are checked before the nodes are
    // handed on.
    CheckNodeKinds(nodes, u"VBLTimesheetApprovalPath");
    VBLApprovalPath::SetApprovalPathNodeSet(nodes, links);
}

// Gives each node an approver type with the timesheet rules above; the caller owns it.
std::unique_ptr<VBLSheetApproverType>
VBLTimesheetApprovalPath::CreateNodeApproverType(const VSQLDatum& id) {
    return std::make_unique<VBLTimesheetApproverType>(GetDatabase(), id);
}
