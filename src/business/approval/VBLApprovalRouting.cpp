// Routing a submitted sheet along its path copy.
#include "business/approval/VBLApprovableSheet.h"

using namespace VBLApprovalAction;

namespace {

// The system acting: both users without Id.
VBLHistoryUsers SystemUser(ISQLDatabase* database) {
    // A typed null reference, so the entry names neither a user nor an actual user.
    const VSQLDatum none = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    return VBLHistoryUsers(database, none, none);
}

bool IsLineModify(const VBLApprovalHistoryEntry& entry) {
    return entry.action == MODIFY && entry.IsLineEntry();
}

} // namespace

// Runs in a fixed order: drop the old forward requests, advance the path as far as approvals
// allow, generate new forward requests, then either notify the new approvers or finish the cycle.
// A sheet that is not WAITING is left untouched.
void VBLApprovableSheet::Route(const VSQLDatum& effectiveDate) {
    RunAction([&] {
        if (GetStatus() != WAITING)
            return;
        EnsureRequestsLoaded();
        EnsureHistoryLoaded();
        // Goes before the users are collected: someone who had just a forward request must not
        // count as an earlier approver, or no notice would go out once the request becomes due.
        RemoveForwardGeneratedRequests();
        VBLUserIdSet earlier;
        std::vector<VBLRoutingNodeEntry*> first;
        for (auto& [nodeId, entry] : m_nodeIndex) {
            (void)nodeId;
            entry.node->forwardGenerated = 0;
            // Nodes without incoming links are the starting points of both walks below. The
            // pointers refer to entries of m_nodeIndex, which therefore have to stay in place
            // until the second walk ends.
            if (entry.incoming.empty())
                first.push_back(&entry);
            for (auto& [requestId, request] : entry.requests) {
                (void)requestId;
                earlier.Add(request->approver);
            }
        }
        for (VBLRoutingNodeEntry* entry : first)
            ProcessNode(*entry, effectiveDate);
        // Collected after the path has advanced but before forward requests exist, so it holds the
        // users who have a request due now. The same set restricts the forward search below.
        VBLUserIdSet current;
        for (auto& [nodeId, entry] : m_nodeIndex) {
            (void)nodeId;
            for (auto& [requestId, request] : entry.requests) {
                (void)requestId;
                current.Add(request->approver);
            }
        }
        VBLApprovableLineSet all;
        GetApprovableLines(all);
        for (VBLRoutingNodeEntry* entry : first)
            GenerateForwardRequests(*entry, all, all, current, effectiveDate);
        // Stays true for a path without nodes, so such a sheet goes straight to the system's
        // approval and the end of the cycle.
        bool complete = true;
        for (auto& [nodeId, node] : m_pathNodes) {
            (void)nodeId;
            complete = complete && node.approved;
        }
        if (!complete) {
            // Leaves the users who had no request before this run. With earlier {4, 7} and current
            // {7, 9}, user 9 alone is notified.
            current.RemoveAll(earlier);
            for (unsigned int i = 0; i < current.GetCount(); ++i)
                NotifyWaitingApprover(current.GetObjectAt(i), effectiveDate);
            return;
        }
        ApproveRemainingBySystem(effectiveDate);
        EndCycle(APPROVED);
        NotifyApproved(effectiveDate);
    });
}

// Advances one node and, once it is approved, recurses into its successors. A node that was
// approved in an earlier run is walked through as well, which is how routing resumes from the
// starting nodes.
void VBLApprovableSheet::ProcessNode(VBLRoutingNodeEntry& entry, const VSQLDatum& effectiveDate) {
    VBLRoutingNode& node = *entry.node;
    if (!node.approved) {
        if (!node.reached) {
            // One approved predecessor over a link with andOr 0 is enough; otherwise all
            // predecessors must be approved. With A approved and B not, the node is reached if A's
            // link has andOr 0, but has to wait for B if both links are nonzero. Without incoming
            // links reachable stays true, so a starting node is reached at once.
            bool reachable = true;
            bool orReached = false;
            for (auto& [linkId, link] : entry.incoming) {
                (void)linkId;
                const bool fromApproved = NodeEntry(link->from->GetKey()).node->approved != 0;
                if (link->andOr == 0 && fromApproved) {
                    orReached = true;
                    break;
                }
                reachable = reachable && fromApproved;
            }
            if (orReached || reachable) {
                // Set before the requests are generated and kept afterwards, so a later run does
                // not search again for a node already waiting on its approvers.
                node.reached = 1;
                VBLApprovableLineSet all;
                GetApprovableLines(all);
                GenerateRequests(entry, all, all, 1, effectiveDate);
            }
        }
        if (node.reached) {
            // No open request means nobody is left to act: the search found no one, earlier
            // approvals were carried over, the approver type is disabled, or the requests of an
            // earlier run are gone.
            if (entry.requests.empty()) {
                node.approved = 1;
                SetNodeApproved(node, true);
            }
            ApprovePassedBranches(entry, effectiveDate);
        }
    }
    if (node.approved) {
        // The links may be walked again below; take them first.
        std::vector<int> next;
        for (auto& [linkId, link] : entry.outgoing) {
            (void)linkId;
            next.push_back(link->to->GetKey());
        }
        for (int to : next)
            ProcessNode(NodeEntry(to), effectiveDate);
    }
}

// Closes predecessors that the path has overtaken. Say A and B both lead to C and A's approval
// alone reached C: B is still open, but its approval no longer decides anything, so it is approved
// and its requests are removed. If B also leads to a node D not yet reached, B stays open for the
// sake of D.
void VBLApprovableSheet::ApprovePassedBranches(VBLRoutingNodeEntry& entry,
                                               const VSQLDatum& effectiveDate) {
    for (auto& [linkId, link] : entry.incoming) {
        (void)linkId;
        VBLRoutingNodeEntry& from = NodeEntry(link->from->GetKey());
        if (from.node->approved)
            continue;
        bool passed = true;
        for (auto& [outId, out] : from.outgoing) {
            (void)outId;
            const VBLRoutingNode& to = *NodeEntry(out->to->GetKey()).node;
            passed = passed && (to.approved || to.reached);
        }
        if (!passed)
            continue;
        from.node->approved = 1;
        SetNodeApproved(*from.node, true);
        RemoveNodeRequests(*from.node);
        // Closing this node may in turn leave its own predecessors without an open successor, so
        // the check moves on up the path.
        ApprovePassedBranches(from, effectiveDate);
    }
}

// Searches the node's approvers, writes the system's approvals to the history, and then settles
// each approver in one of two ways: an earlier approval that still holds is carried over as a
// history entry, or requests are added for what the approver has to approve.
void VBLApprovableSheet::GenerateRequests(VBLRoutingNodeEntry& entry,
                                          VBLApprovableLineSet& linesSought,
                                          VBLApprovableLineSet& linesWanted, int record,
                                          const VSQLDatum& effectiveDate) {
    VBLSheetApproverType& type = *entry.node->GetApproverType();
    // Returning without requests lets ProcessNode approve the node, so a disabled approver type
    // does not block the path.
    if (type.GetApproverType().GetDisabled())
        return;
    const VSQLDatum typeId = type.GetApproverTypeId();
    VBLApproverSearchResult found;
    type.FindApprovers(*this, linesSought, linesWanted, nullptr, found);
    // Sheet approvers without lines get an empty line record, so the one loop over lineApprovers
    // below handles both kinds. Add keeps a held record, and the test merely saves building a new
    // one.
    for (unsigned int i = 0; i < found.approvers.GetCount(); ++i) {
        const VBLApproverRights& approver = found.approvers.GetObjectAt(i);
        if (!found.lineApprovers.ContainsUser(approver.approver))
            found.lineApprovers.Add(VBLApproverLineRights(approver.approver));
    }
    const VBLHistoryUsers system = SystemUser(m_database);
    // The step's own approval by the system says why nobody acts on it.
    if (found.automaticApproval) {
        VBLApprovalHistoryEntry approval(system, APPROVE, effectiveDate, found.reason);
        approval.approverTypeId = typeId;
        approval.mask = found.automaticRights;
        AddHistoryEntry(approval);
    }
    for (unsigned int i = 0; i < found.automaticLines.GetCount(); ++i) {
        VBLApprovableLine* line = found.automaticLines.GetLineAt(i);
        VBLApprovalHistoryEntry approval(system, APPROVE, effectiveDate, Vantrel::String());
        approval.approverTypeId = typeId;
        approval.lineType = line->GetLineType();
        approval.lineId = line->GetId();
        AddHistoryEntry(approval);
    }
    for (unsigned int i = 0; i < found.lineApprovers.GetCount(); ++i) {
        VBLApproverLineRights& approver = found.lineApprovers.GetObjectAt(i);
        const VBLUser& user = approver.approver;
        const bool sheetLevel = found.approvers.ContainsUser(user);
        const bool isOwner = user == GetUser();
        // Notes what the node already asks of this user, so that no second request is added for
        // the same sheet or line.
        bool hasSheetRequest = false;
        std::set<int> requestedLines;
        for (auto& [requestId, request] : entry.requests) {
            (void)requestId;
            if (request->approver != user)
                continue;
            if (request->line)
                requestedLines.insert(request->line->GetUniqueKey());
            else
                hasSheetRequest = true;
        }
        // The approver's last approval, if no admin rejection came after it.
        const VBLApprovalHistoryEntry* last = nullptr;
        for (auto e = m_sheetHistory.rbegin(); e != m_sheetHistory.rend(); ++e) {
            const VBLApprovalHistoryEntry& h = **e;
            if (h.action == ADMIN_REJECT)
                break;
            // An owner who is also an approver counts as having approved by modifying a line, so
            // the owner's own change need not be approved by the owner again.
            if (h.user.IsUser(user) && (h.action == APPROVE || (isOwner && IsLineModify(h)))) {
                last = &h;
                break;
            }
        }
        bool carried = last != nullptr;
        if (carried) {
            const sql_datetime at = last->effectiveDate.ValueDateTime();
            for (auto& [key, removed] : m_removedLines) {
                (void)key;
                // The removal of a line this user was an approver of, dated after the approval,
                // voids it: what was approved is no longer what the sheet contains.
                if (removed.approvers.count(static_cast<int>(user.GetIdValue())) &&
                    removed.first->effectiveDate.ValueDateTime().Compare(at) > 0)
                    carried = false;
            }
            for (unsigned int l = 0; carried && l < approver.lines.GetCount(); ++l) {
                const VBLLineRights& rights = approver.lines.GetObjectAt(l);
                // Lines on which the user lacks the right to approve have no say in whether the
                // approval still holds.
                if (!rights.rights.Test(VBLAccessMask::APPROVE))
                    continue;
                bool passes = false;
                const auto& history = m_lineHistory[rights.line->GetUniqueKey()];
                // Walks back from the newest entry and passes on meeting one no later than the
                // approval before any later modification. For an approval at 10:00, entries at
                // 9:00 and 11:00 pass if the latter is no modification; a modification at 10:30
                // fails. The time is tested first, so an owner's modification that itself serves
                // as the approval does not void it. A line without history fails, and a request is
                // then made.
                for (auto e = history.rbegin(); e != history.rend(); ++e) {
                    const sql_datetime when = (*e)->effectiveDate.ValueDateTime();
                    if (when.Compare(at) <= 0) {
                        passes = true;
                        break;
                    }
                    if (IsLineModify(**e))
                        break;
                }
                carried = passes;
            }
        }
        if (carried) {
            // Without recording, a carried approver gets neither a history entry nor a request.
            if (!record)
                continue;
            // The approval is in the approver's name, while the actual user is the system's empty
            // one, since the person did not act this time.
            const VBLHistoryUsers approving(m_database, user.GetId(),
                                            SystemUser(m_database).GetActualUserId());
            if (sheetLevel) {
                VBLApprovalHistoryEntry approval(approving, APPROVE, effectiveDate,
                                                 Vantrel::String());
                approval.approverTypeId = typeId;
                approval.mask = found.approvers.GetObject(user).rights;
                AddHistoryEntry(approval);
            }
            for (unsigned int l = 0; l < approver.lines.GetCount(); ++l) {
                const VBLLineRights& rights = approver.lines.GetObjectAt(l);
                VBLApprovalHistoryEntry approval(approving, APPROVE, effectiveDate,
                                                 Vantrel::String());
                approval.approverTypeId = typeId;
                approval.mask = rights.rights;
                approval.lineType = rights.line->GetLineType();
                approval.lineId = rights.line->GetId();
                AddHistoryEntry(approval);
            }
            continue;
        }
        // The sheet-level request carries no line, which is how the scan of existing requests
        // above tells it from a line request. The rights are looked up only under sheetLevel,
        // because GetObject throws for a user who is not in the set.
        if (sheetLevel && !hasSheetRequest)
            AddApprovalRequest(VBLApprovalRequest{VSQLDatum(), effectiveDate, user, entry.node,
                                                  found.approvers.GetObject(user).rights, 0,
                                                  nullptr});
        for (unsigned int l = 0; l < approver.lines.GetCount(); ++l) {
            const VBLLineRights& rights = approver.lines.GetObjectAt(l);
            if (!requestedLines.count(rights.line->GetUniqueKey()))
                AddApprovalRequest(VBLApprovalRequest{VSQLDatum(), effectiveDate, user, entry.node,
                                                      rights.rights, 0, rights.line});
        }
    }
}

// Adds requests, marked with forward flag 1, on nodes the path has not reached yet, with the
// search limited by restrictTo. Approved, reached and disabled nodes get none, but the walk still
// continues through them to their successors.
void VBLApprovableSheet::GenerateForwardRequests(VBLRoutingNodeEntry& entry,
                                                 VBLApprovableLineSet& linesSought,
                                                 VBLApprovableLineSet& linesWanted,
                                                 VBLUserIdSet& restrictTo,
                                                 const VSQLDatum& effectiveDate) {
    VBLRoutingNode& node = *entry.node;
    // Stops a node from being handled twice where branches join. If A leads to B and C and both
    // lead to D, D gets its requests on the way through B, and the arrival through C returns here.
    // Route resets the flag at the start of each run.
    if (node.forwardGenerated)
        return;
    VBLSheetApproverType& type = *node.GetApproverType();
    if (!node.approved && !node.reached && !type.GetApproverType().GetDisabled()) {
        VBLApproverSearchResult found;
        type.FindApprovers(*this, linesSought, linesWanted, &restrictTo, found);
        // Just the people found are used; automatic approvals in the result are not recorded, as
        // the node's turn has not come.
        for (unsigned int i = 0; i < found.approvers.GetCount(); ++i) {
            const VBLApproverRights& approver = found.approvers.GetObjectAt(i);
            AddApprovalRequest(VBLApprovalRequest{VSQLDatum(), effectiveDate, approver.approver,
                                                  &node, approver.rights, 1, nullptr});
        }
        for (unsigned int i = 0; i < found.lineApprovers.GetCount(); ++i) {
            VBLApproverLineRights& approver = found.lineApprovers.GetObjectAt(i);
            for (unsigned int l = 0; l < approver.lines.GetCount(); ++l) {
                const VBLLineRights& rights = approver.lines.GetObjectAt(l);
                AddApprovalRequest(VBLApprovalRequest{VSQLDatum(), effectiveDate, approver.approver,
                                                      &node, rights.rights, 1, rights.line});
            }
        }
    }
    node.forwardGenerated = 1;
    std::vector<int> next;
    for (auto& [linkId, link] : entry.outgoing) {
        (void)linkId;
        next.push_back(link->to->GetKey());
    }
    for (int to : next)
        GenerateForwardRequests(NodeEntry(to), linesSought, linesWanted, restrictTo, effectiveDate);
}

// Fills what the completed path left open, so the cycle ends with an approval for the sheet and
// for the lines GetSystemApprovalLines selects. Writes nothing when both levels are already
// covered.
void VBLApprovableSheet::ApproveRemainingBySystem(const VSQLDatum& effectiveDate) {
    const VBLApproverType systemType = VBLApproverType::GetSystemApproverType(m_database);
    const VBLHistoryUsers system = SystemUser(m_database);
    VBLApprovableLineSet all;
    GetApprovableLines(all);
    EnsureHistoryLoaded();
    // Only the current approval cycle counts: the walks stop at the newest Submit.
    bool sheetApproved = false;
    for (auto e = m_history.rbegin(); e != m_history.rend(); ++e) {
        const VBLApprovalHistoryEntry& h = **e;
        if (h.action == SUBMIT)
            break;
        // A line's approval does not count for the sheet; an admin approval does.
        if (h.action == ADMIN_APPROVE || (h.action == APPROVE && !h.IsLineEntry())) {
            sheetApproved = true;
            break;
        }
    }
    VBLApprovableLineSet unapproved;
    for (unsigned int i = 0; i < all.GetCount(); ++i) {
        VBLApprovableLine* line = all.GetLineAt(i);
        bool approved = false;
        for (auto e = m_history.rbegin(); e != m_history.rend(); ++e) {
            const VBLApprovalHistoryEntry& h = **e;
            // An admin approval covers all lines, so it settles the line without naming it,
            // whereas an ordinary approval must be valid and name this very line. Reaching the
            // Submit, or the end of the history, leaves the line unapproved.
            if (h.action == SUBMIT || h.action == ADMIN_APPROVE) {
                approved = h.action == ADMIN_APPROVE;
                break;
            }
            if (h.action == APPROVE && h.valid && h.Names(line->GetLineType(), line->GetId())) {
                approved = true;
                break;
            }
        }
        if (!approved)
            unapproved.Add(line);
    }
    if (sheetApproved && unapproved.GetCount() == 0)
        return;
    VBLApprovableLineSet lines;
    VBLAccessMask mask;
    GetSystemApprovalLines(!sheetApproved, unapproved, lines, mask);
    // With the sheet already approved and two lines open, this entry is skipped and just the lines
    // handed back in lines are recorded. The reason goes on the sheet's entry; line entries have
    // an empty comment.
    if (!sheetApproved) {
        VBLApprovalHistoryEntry approval(
            system, APPROVE, effectiveDate,
            Vantrel::String(VBLSystemApprovalReason::NO_STEP_APPROVED));
        approval.approverTypeId = systemType.GetId();
        approval.mask = mask;
        AddHistoryEntry(approval);
    }
    for (unsigned int i = 0; i < lines.GetCount(); ++i) {
        VBLApprovableLine* line = lines.GetLineAt(i);
        VBLApprovalHistoryEntry approval(system, APPROVE, effectiveDate, Vantrel::String());
        approval.approverTypeId = systemType.GetId();
        approval.lineType = line->GetLineType();
        approval.lineId = line->GetId();
        AddHistoryEntry(approval);
    }
}
