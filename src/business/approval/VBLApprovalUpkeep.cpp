// Keeping approvals in step when the lines of a sheet are changed, added or removed.
#include "business/approval/VBLApprovableSheet.h"

using namespace VBLApprovalAction;

namespace {

// A line Modify entry of the modifying user.
VBLApprovalHistoryEntry LineModify(const VBLHistoryUsers& user, const VBLApprovableLineType& type,
                                   const VSQLDatum& lineId, const VSQLDatum& date) {
    VBLApprovalHistoryEntry entry(user, MODIFY, date, Vantrel::String());
    entry.lineType = type;
    entry.lineId = lineId;
    return entry;
}

bool IsLineApprovingRole(int role) {
    return role == VBLApproverType::PROJECT_LEADER || role == VBLApproverType::CLIENT_REP;
}

VBLApprovableLineSet OneLine(VBLApprovableLine* line) {
    VBLApprovableLineSet lines;
    lines.Add(line);
    return lines;
}

} // namespace

void VBLApprovableSheet::RecordLineModifies(VBLApprovableLineSet& lines,
                                            const VBLModifyingUser& user,
                                            const VSQLDatum& effectiveDate, bool index) {
    // The sheet's Modify entry, when it still owes one, goes in first with the lines' entries,
    // in one statement.
    const bool owed = OwesModify();
    const VBLHistoryUsers users(user);
    std::vector<VBLApprovalHistoryEntry> entries;
    entries.reserve(lines.GetCount() + 1);
    if (owed)
        entries.emplace_back(users, MODIFY, effectiveDate, Vantrel::String());
    for (unsigned int i = 0; i < lines.GetCount(); ++i) {
        VBLApprovableLine* line = lines.GetLineAt(i);
        if (index)
            IndexLine(line);
        entries.push_back(LineModify(users, line->GetLineType(), line->GetId(), effectiveDate));
    }
    AddHistoryEntries(entries);
    if (owed)
        ModifyRecorded(user, effectiveDate);
}

void VBLApprovableSheet::LineModified(VBLApprovableLine* line, const VBLModifyingUser& user,
                                      const VSQLDatum& effectiveDate) {
    VBLApprovableLineSet lines = OneLine(line);
    LinesModified(lines, user, effectiveDate);
}

void VBLApprovableSheet::LineAdded(VBLApprovableLine* line, const VBLModifyingUser& user,
                                   const VSQLDatum& effectiveDate) {
    VBLApprovableLineSet lines = OneLine(line);
    LinesAdded(lines, user, effectiveDate);
}

void VBLApprovableSheet::LineRemoved(VBLApprovableLine* line, const VBLModifyingUser& user,
                                     const VSQLDatum& effectiveDate) {
    LineRemoved(line->GetLineType(), line->GetId(), user, effectiveDate);
}

void VBLApprovableSheet::LineRemoved(const VBLApprovableLineType& type, const VSQLDatum& lineId,
                                     const VBLModifyingUser& user, const VSQLDatum& effectiveDate) {
    RunAction([&] {
        RecordLineRemoved(type, lineId, user, effectiveDate);
        ReconcileApproverHistory(effectiveDate);
    });
}

void VBLApprovableSheet::LinesRemoved(VBLApprovableLineSet& lines, const VBLModifyingUser& user,
                                      const VSQLDatum& effectiveDate) {
    if (lines.GetCount() == 0)
        return;
    RunAction([&] {
        for (unsigned int i = 0; i < lines.GetCount(); ++i) {
            VBLApprovableLine* line = lines.GetLineAt(i);
            RecordLineRemoved(line->GetLineType(), line->GetId(), user, effectiveDate);
        }
        ReconcileApproverHistory(effectiveDate);
    });
}

void VBLApprovableSheet::LinesModified(VBLApprovableLineSet& lines, const VBLModifyingUser& user,
                                       const VSQLDatum& effectiveDate) {
    if (lines.GetCount() == 0)
        return;
    RunAction([&] {
        RecordLineModifies(lines, user, effectiveDate, false);
        if (GetStatus() == WAITING) {
            for (unsigned int i = 0; i < lines.GetCount(); ++i) {
                VBLApprovableLine* line = lines.GetLineAt(i);
                RemoveLineRequests(line->GetLineType(), line->GetId());
            }
            RenewLineRequests(lines, effectiveDate);
            WithdrawIdleApprovers();
        }
        RevalidateLineApprovals(lines, effectiveDate);
        ReconcileApproverHistory(effectiveDate);
    });
}

void VBLApprovableSheet::LinesAdded(VBLApprovableLineSet& lines, const VBLModifyingUser& user,
                                    const VSQLDatum& effectiveDate) {
    if (lines.GetCount() == 0)
        return;
    RunAction([&] {
        RecordLineModifies(lines, user, effectiveDate, true);
        if (GetStatus() == WAITING) {
            RenewLineRequests(lines, effectiveDate);
        }
        RevalidateLineApprovals(lines, effectiveDate);
    });
}

void VBLApprovableSheet::RenewLineRequests(VBLApprovableLineSet& lines,
                                           const VSQLDatum& effectiveDate) {
    EnsureRequestsLoaded();
    EnsureHistoryLoaded();
    VBLApprovableLineSet all;
    GetApprovableLines(all);
    VBLApprovableLineSet others(all);
    others.RemoveAll(lines);
    // At every reached node: the approvers of all lines, asked for the given ones, and the
    // approvers of the given lines, asked for the others. An approval that still carries over
    // is neither asked again nor recorded again.
    for (auto& [nodeId, entry] : m_nodeIndex) {
        (void)nodeId;
        if (!entry.node->reached)
            continue;
        GenerateRequests(entry, all, lines, 0, effectiveDate);
        GenerateRequests(entry, lines, others, 0, effectiveDate);
    }
}

void VBLApprovableSheet::RecordLineRemoved(const VBLApprovableLineType& type,
                                           const VSQLDatum& lineId, const VBLModifyingUser& user,
                                           const VSQLDatum& effectiveDate) {
    Modify(user, effectiveDate);
    AddHistoryEntry(LineModify(VBLHistoryUsers(user), type, lineId, effectiveDate));
    RemoveLineRequests(type, lineId);
    auto byType = m_lineIndex.find(type.GetValue());
    if (byType != m_lineIndex.end() && !lineId.IsNull())
        byType->second.erase(static_cast<int>(lineId.Value()));
    WithdrawIdleApprovers();
    InvalidateLineHistory(type, lineId);
}

void VBLApprovableSheet::WithdrawIdleApprovers() {
    if (GetStatus() != WAITING)
        return;
    EnsureRequestsLoaded();
    for (auto& [nodeId, entry] : m_nodeIndex) {
        (void)nodeId;
        if (!entry.node->reached ||
            !IsLineApprovingRole(
                entry.node->GetApproverType()->GetApproverType().GetApproverRole()))
            continue;
        std::map<int, std::pair<VBLUser, int>> counts;
        for (auto& [requestId, request] : entry.requests) {
            (void)requestId;
            if (!request->line)
                counts.emplace(static_cast<int>(request->approver.GetIdValue()),
                               std::make_pair(request->approver, 0));
        }
        for (auto& [requestId, request] : entry.requests) {
            (void)requestId;
            auto counted = counts.find(static_cast<int>(request->approver.GetIdValue()));
            if (request->line && request->mask.Test(VBLAccessMask::APPROVE) &&
                counted != counts.end())
                ++counted->second.second;
        }
        for (auto& [userId, count] : counts) {
            (void)userId;
            if (count.second == 0)
                RemoveNodeApproverRequests(*entry.node, count.first);
        }
    }
}

void VBLApprovableSheet::ReconcileApproverHistory(const VSQLDatum& effectiveDate) {
    (void)effectiveDate;
    const std::vector<VBLApprovalHistoryEntry*>& history = EnsureUpkeepHistoryLoaded();
    // (approver type, user Id) -> valid line approvals in the current cycle.
    std::map<int, std::map<uint32_t, std::pair<VSQLDatum, int>>> counts;
    for (auto e = history.rbegin(); e != history.rend(); ++e) {
        const VBLApprovalHistoryEntry& h = **e;
        if (h.action == SUBMIT)
            break;
        const VSQLDatum& userId = h.user.GetUserId();
        if (h.approverTypeId.IsNull() || userId.IsNull())
            continue;
        auto& count = counts[static_cast<int>(h.approverTypeId.Value())]
                          .try_emplace(userId.Value(), userId, 0)
                          .first->second;
        if (h.IsLineEntry() && h.valid && h.mask.Test(VBLAccessMask::APPROVE))
            ++count.second;
    }
    for (auto& [typeId, users] : counts) {
        const VSQLDatum id = VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(typeId));
        std::unique_ptr<VBLSheetApproverType> type = NewApproverType(id);
        if (!IsLineApprovingRole(type->GetApproverType().GetApproverRole()))
            continue;
        for (auto& [userKey, count] : users) {
            (void)userKey;
            if (count.second == 0)
                InvalidateApproverHistory(id, count.first);
        }
    }
}

void VBLApprovableSheet::RevalidateLineApprovals(VBLApprovableLineSet& lines,
                                                 const VSQLDatum& effectiveDate) {
    if (lines.GetCount() == 0)
        return;
    const std::vector<VBLApprovalHistoryEntry*>& history = EnsureUpkeepHistoryLoaded();
    // Earlier approvals of the current cycle, per approver type and user: the changed lines
    // they approved, with the mask and the loaded entries of each.
    struct LineRecord {
        VBLApprovableLine* line;
        VBLAccessMask mask;
        std::vector<VBLApprovalHistoryEntry*> entries;
    };
    struct Record {
        VSQLDatum userId;
        std::map<int, LineRecord> lines; // by line key
    };
    std::map<int, std::map<int, Record>> records;
    for (auto e = history.rbegin(); e != history.rend(); ++e) {
        VBLApprovalHistoryEntry& h = **e;
        if (h.action == SUBMIT)
            break;
        const VSQLDatum& userId = h.user.GetUserId();
        if (h.approverTypeId.IsNull() || !h.valid || userId.IsNull())
            continue;
        Record& record = records[static_cast<int>(h.approverTypeId.Value())]
                             .try_emplace(static_cast<int>(userId.Value()), Record{userId, {}})
                             .first->second;
        if (!h.IsLineEntry())
            continue;
        for (unsigned int i = 0; i < lines.GetCount(); ++i) {
            VBLApprovableLine* line = lines.GetLineAt(i);
            if (!h.Names(line->GetLineType(), line->GetId()))
                continue;
            LineRecord& lineRecord =
                record.lines.try_emplace(line->GetUniqueKey(), LineRecord{line, h.mask, {}})
                    .first->second;
            lineRecord.entries.push_back(&h);
        }
    }
    auto invalidate = [&](const VSQLDatum& typeId, const VSQLDatum& userId,
                          LineRecord& lineRecord) {
        InvalidateApproverLineHistory(typeId, userId, lineRecord.line);
        for (VBLApprovalHistoryEntry* entry : lineRecord.entries)
            entry->valid = 0;
    };
    VBLApprovableLineSet all;
    GetApprovableLines(all);
    for (auto& [typeKey, users] : records) {
        const VSQLDatum typeId =
            VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(typeKey));
        std::unique_ptr<VBLSheetApproverType> type = NewApproverType(typeId);
        VBLApproverSearchResult found;
        type->FindApprovers(*this, all, lines, nullptr, found);
        for (unsigned int i = 0; i < found.lineApprovers.GetCount(); ++i) {
            VBLApproverLineRights& approver = found.lineApprovers.GetObjectAt(i);
            const int userKey = static_cast<int>(approver.approver.GetIdValue());
            std::set<int> newLines;
            for (unsigned int l = 0; l < approver.lines.GetCount(); ++l)
                newLines.insert(approver.lines.GetKeyAt(l));
            auto held = users.find(userKey);
            if (held != users.end()) {
                for (auto it = held->second.lines.begin(); it != held->second.lines.end();) {
                    VBLLineRights* now = approver.lines.Find(it->first);
                    if (now && now->rights == it->second.mask) {
                        newLines.erase(it->first);
                        it = held->second.lines.erase(it);
                    } else {
                        ++it;
                    }
                }
                for (auto& [lineKey, lineRecord] : held->second.lines) {
                    (void)lineKey;
                    invalidate(typeId, held->second.userId, lineRecord);
                }
                users.erase(held);
            }
            for (int lineKey : newLines) {
                const VBLLineRights& rights = *approver.lines.Find(lineKey);
                VBLApprovalHistoryEntry credit(VBLHistoryUsers(approver.approver), FORWARD,
                                               effectiveDate, Vantrel::String());
                credit.approverTypeId = typeId;
                credit.mask = rights.rights;
                credit.lineType = rights.line->GetLineType();
                credit.lineId = rights.line->GetId();
                AddHistoryEntry(credit);
            }
        }
        for (auto& [userKey, record] : users) {
            (void)userKey;
            for (auto& [lineKey, lineRecord] : record.lines) {
                (void)lineKey;
                invalidate(typeId, record.userId, lineRecord);
            }
        }
    }
}
