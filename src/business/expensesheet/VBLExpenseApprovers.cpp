/*
 * Works out who may approve the entries of an expense sheet at one node of an approval path, and
 * supplies the path class that creates and checks such nodes. FindApprovers switches on the
 * approver type's role, takes candidates from the entries' projects, the sheet's owner or the type
 * itself, and turns their permissions into access masks. The caller's result receives approvers,
 * rights per entry, or entries approved automatically with a reason. Candidates who may approve
 * are also gathered in a map, from which a last pass gives view rights to those who may view all
 * expenses.
 */
#include "business/expensesheet/VBLExpenseApprovers.h"

#include "business/approval/VBLApproverType.h"
#include "business/expensesheet/VBLExpenseSheet.h"
#include "business/projects/VBLProject.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"

#include <map>

namespace Ids = VBLApproverPermissionIds;

namespace {

bool Holds(VBLPermissionIdSet& permissions, int id) {
    return permissions.HasPermission(VBLApproverTypePermission(id));
}

// The cast is unchecked, so the line must come from an expense sheet, whose lines are
// VBLExpenseRow objects.
VBLExpenseRow* EntryOf(VBLApprovableLine* line) {
    return static_cast<VBLExpenseRow*>(line);
}

} // namespace

// --- VBLExpenseApproverType ---

VBLExpenseApproverType::VBLExpenseApproverType(ISQLDatabase* database,
                                               const VSQLDatum& approverTypeId)
    : VBLSheetApproverType(database, approverTypeId, EXPENSE) {}

std::unique_ptr<VBLApproverTypePermissionSet> VBLExpenseApproverType::MakePermissionSet() {
    return std::make_unique<VBLExpenseApproverTypePermissionSet>(GetApproverType());
}

// Built from the entry mask, so the rights on a sheet and on its entries cannot drift apart when
// the rule changes.
VBLSheetAccessMask VBLExpenseApproverType::GetSheetAccessMask(VBLPermissionIdSet& permissions) {
    return VBLSheetAccessMask(GetLineAccessMask(permissions).GetMask());
}

VBLLineAccessMask VBLExpenseApproverType::GetLineAccessMask(VBLPermissionIdSet& permissions) {
    VBLLineAccessMask mask;
    // EditExpense counts only on top of ApproveExpense: a user with both gets view, approve and
    // edit, one with EditExpense alone gets an empty mask.
    if (Holds(permissions, Ids::APPROVE_EXPENSE)) {
        mask.Add(VBLAccessMask::VIEW | VBLAccessMask::APPROVE);
        if (Holds(permissions, Ids::EDIT_EXPENSE))
            mask.Add(VBLAccessMask::EDIT);
    }
    return mask;
}

void VBLExpenseApproverType::FindApprovers(VBLApprovableSheet& sheet,
                                           VBLApprovableLineSet& linesSought,
                                           VBLApprovableLineSet& linesWanted,
                                           VBLUserIdSet* restrictTo,
                                           VBLApproverSearchResult& result) {
    result.Clear();
    std::map<uint32_t, VBLUser> found; // by Id
    // A null user is outside as soon as there is a restriction; without one nobody is.
    auto outside = [&](const VBLUser& user) {
        return restrictTo && (user.IsNull() || !restrictTo->ContainsUser(user));
    };
    auto nobodyNeeded = [&](const char16_t* why) {
        result.ApproveBySystem(fullMask, linesSought, linesWanted, why);
    };
    // The supervisor or the named user, from the restriction on.
    auto sheetApprover = [&](const VBLUser& candidate, const char16_t* mayNotApprove) {
        if (outside(candidate))
            return;
        VBLPermissionIdSet permissions = GetUserPermissions(candidate);
        const VBLSheetAccessMask sheetMask = GetSheetAccessMask(permissions);
        // A candidate who may not approve does not hold the sheet up: the system approves instead,
        // and the candidate is not recorded as an approver.
        if (!sheetMask.Test(VBLAccessMask::APPROVE)) {
            nobodyNeeded(mayNotApprove);
            return;
        }
        const VBLLineAccessMask lineMask = GetLineAccessMask(permissions);
        result.approvers.Add(VBLApproverRights{candidate, sheetMask});
        if (!result.lineApprovers.ContainsUser(candidate))
            result.lineApprovers.Add(VBLApproverLineRights(candidate));
        // Rights go to entries both sought and wanted, but one sought entry is enough to put the
        // candidate in the map. With none sought, the last pass has nobody to look at.
        for (unsigned int i = 0; i < linesSought.GetCount(); ++i) {
            VBLApprovableLine* line = linesSought.GetLineAt(i);
            found.emplace(candidate.GetIdValue(), candidate);
            if (linesWanted.Contains(line) && lineMask.Test(VBLAccessMask::APPROVE))
                result.GrantLine(candidate, line, lineMask, false);
        }
    };

    const int role = GetApproverType().GetApproverRole();
    switch (role) {
    case VBLApproverType::PROJECT_LEADER:
    case VBLApproverType::CLIENT_REP: {
        // Starts at 1, drops to 0 when somebody who may approve turns up, and returns to 1 after
        // the loop if an entry was listed as automatic. For two wanted entries, one with such a
        // leader and one without a project, it goes 1, 0, 1: the leader gets the first entry, the
        // system the second.
        result.automaticApproval = 1;
        for (unsigned int i = 0; i < linesSought.GetCount(); ++i) {
            VBLApprovableLine* line = linesSought.GetLineAt(i);
            const bool wanted = linesWanted.Contains(line);
            const VSQLDatum projectId = EntryOf(line)->GetProjectId();
            if (projectId.IsNull()) {
                if (wanted)
                    result.automaticLines.Add(line);
                continue;
            }
            VBLProject project(GetDatabase(), projectId);
            if (role == VBLApproverType::PROJECT_LEADER && !project.GetApprovalRequired()) {
                if (wanted)
                    result.automaticLines.Add(line);
                continue;
            }
            const VBLUser candidate = role == VBLApproverType::PROJECT_LEADER
                                          ? project.GetProjectLeader()
                                          : project.GetClientUser();
            // Must come before the null test: under a restriction an entry without a leader or
            // client user is skipped, not approved automatically, because null counts as outside.
            if (restrictTo && outside(candidate))
                continue;
            if (candidate.IsNull()) {
                if (wanted)
                    result.automaticLines.Add(line);
                continue;
            }
            VBLPermissionIdSet permissions = GetUserPermissions(candidate);
            const VBLSheetAccessMask sheetMask = GetSheetAccessMask(permissions);
            const VBLLineAccessMask lineMask = GetLineAccessMask(permissions);
            if (!lineMask.Test(VBLAccessMask::APPROVE)) {
                if (wanted)
                    result.automaticLines.Add(line);
                continue;
            }
            result.automaticApproval = 0;
            // Recorded even when the entry is not wanted, so that a leader found through it can
            // still get view rights on the wanted entries below.
            found.emplace(candidate.GetIdValue(), candidate);
            if (wanted) {
                if (!result.approvers.ContainsUser(candidate))
                    result.approvers.Add(VBLApproverRights{candidate, sheetMask});
                result.GrantLine(candidate, line, lineMask, false);
            }
        }
        if (result.automaticLines.GetCount() > 0)
            result.automaticApproval = 1;
        if (result.automaticApproval) {
            result.automaticRights.Add(fullMask);
            result.reason = role == VBLApproverType::PROJECT_LEADER
                                ? VBLSystemApprovalReason::NO_PROJECT_LEADER
                                : VBLSystemApprovalReason::NO_CLIENT_USER;
        }
        break;
    }
    case VBLApproverType::SUPERVISOR: {
        auto& expenseSheet = static_cast<VBLExpenseSheet&>(sheet);
        VBLUser owner = expenseSheet.GetUser();
        const VSQLDatum date = expenseSheet.GetExpenseDate();
        // The supervisor is looked up for a date, so a sheet without one is treated like an owner
        // without a supervisor.
        if (date.IsNull() || owner.IsNull() || !owner.HasSupervisor(date)) {
            nobodyNeeded(VBLSystemApprovalReason::NO_SUPERVISOR);
            break;
        }
        sheetApprover(owner.GetSupervisor(date),
                      VBLSystemApprovalReason::SUPERVISOR_MAY_NOT_APPROVE);
        break;
    }
    case VBLApproverType::NAMED_USER: {
        const VBLUser named = GetApproverType().GetUser();
        if (named.IsNull())
            nobodyNeeded(VBLSystemApprovalReason::NO_NAMED_USER);
        else
            sheetApprover(named, VBLSystemApprovalReason::NAMED_USER_MAY_NOT_APPROVE);
        break;
    }
    default:
        break;
    }

    // Users found here who may view all expenses see every wanted entry.
    for (auto& [id, user] : found) {
        (void)id;
        VBLPermissionIdSet permissions = GetUserPermissions(user);
        if (!Holds(permissions, Ids::VIEW_ALL_EXPENSE))
            continue;
        // Runs over linesWanted, not linesSought, so view rights also reach entries the user was
        // not found for. A user not yet among the approvers is added with their sheet rights.
        for (unsigned int i = 0; i < linesWanted.GetCount(); ++i) {
            if (!result.approvers.ContainsUser(user))
                result.approvers.Add(VBLApproverRights{user, GetSheetAccessMask(permissions)});
            result.GrantLine(user, linesWanted.GetLineAt(i), VBLLineAccessMask(VBLAccessMask::VIEW),
                             true);
        }
    }
}

// --- VBLExpenseApprovalPath ---

VBLExpenseApprovalPath::VBLExpenseApprovalPath(ISQLDatabase* database, const VSQLDatum& pathId)
    : VBLApprovalPath(database, pathId, EXPENSE) {}

VBLExpenseApprovalPath::VBLExpenseApprovalPath(ISQLDatabase* database)
    : VBLExpenseApprovalPath(database, DefaultPathId(database, u"DftExpApprPathId")) {}

void VBLExpenseApprovalPath::SetApprovalPathNodeSet(VBLApprovalPathNodeSet& nodes,
                                                    VBLApprovalPathLinkSet& links) {
    // Checked before the base class takes the nodes, so a refused set leaves the path as it was.
    CheckNodeKinds(nodes, u"VBLExpenseApprovalPath");
    VBLApprovalPath::SetApprovalPathNodeSet(nodes, links);
}

std::unique_ptr<VBLSheetApproverType>
VBLExpenseApprovalPath::CreateNodeApproverType(const VSQLDatum& id) {
    return std::make_unique<VBLExpenseApproverType>(GetDatabase(), id);
}
