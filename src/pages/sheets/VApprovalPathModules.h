// The approval-path editors of the three sheet kinds: a posted flat list of approvers, each
// with a level (its sequence) and an approver type, becomes levels of path nodes with every
// node of a level linked from every node of the level before it, and the path is saved.
#pragma once

#include "base/StringT.h"

#include <set>
#include <vector>

class IFormModuleHost;
class ISQLDatabase;

namespace VApprovalPathModules {

// One posted approver: its level, counted from 1, and its approver type's Id.
struct PostedApprover {
    int sequence = 0;
    int approverTypeId = 0;
};

struct PlannedNode {
    int nodeId;
    int approverTypeId;
    bool operator==(const PlannedNode&) const = default;
};

struct PlannedLink {
    int linkId;
    int fromNodeId;
    int toNodeId;
    bool operator==(const PlannedLink&) const = default;
};

struct PathPlan {
    std::vector<PlannedNode> nodes;
    std::vector<PlannedLink> links;
};

// Levels 1 to the number of approvers: an approver makes a node when its level is in that
// range and its type is known; an empty level is skipped, so the next level is linked from
// the last one that had nodes. Nodes and links are numbered from 1 in the order made.
PathPlan PlanPath(const std::vector<PostedApprover>& approvers, const std::set<int>& knownTypes);

// Root, or a signed-in session whose permission set holds the configuration menu: who
// administers approval paths and their approver types.
bool MayEditPaths(IFormModuleHost& host, ISQLDatabase& database);

// "updatetsapprpath": the timesheet approval path of the posted form. Administrators only
// (root or the configuration menu's action).
Vantrel::String UpdateTimesheetApprovalPath(IFormModuleHost& host);
// "updateexpapprpath" and "updateTimeOffRequestApprovalPath": the same for expense sheets and
// for time-off requests.
Vantrel::String UpdateExpenseApprovalPath(IFormModuleHost& host);
Vantrel::String UpdateTimeOffRequestApprovalPath(IFormModuleHost& host);

} // namespace VApprovalPathModules
