/*
 * Runs a sheet through its approval cycle. Each action works inside RunAction and makes its checks
 * before it records history or changes the status. Submit copies the approval path into the sheet
 * and routes it; Approve records the approver's answers, removes their requests and routes again.
 * The actions that finish a cycle share EndCycle, which drops the requests and the path copy and
 * sets the final status. Requests, history and the line index are cached in members, and the
 * Unload methods empty them.
 */
#include "business/approval/VBLApprovableSheet.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "data/ISQLDatabase.h"

using namespace VBLApprovalAction;

namespace {

[[noreturn]] void Refuse(uint16_t code, const char16_t* method, const char16_t* text) {
    ThrowBLSoft(code, u"VBLApprovableSheet", method, text);
}

[[noreturn]] void RefuseCancelled(const char16_t* method) {
    Refuse(VBLErrorCode::CANCELLED, method, u"Object has been cancelled.");
}

// The system acting: both users without Id.
bool IsRealActor(const VBLApprovalHistoryEntry& entry) {
    return !entry.user.GetActualUserId().IsNull();
}

} // namespace

VBLHistoryUsers::VBLHistoryUsers(const VBLModifyingUser& user)
    : VBLHistoryUsers(user.GetUser().GetDatabase(), user.GetUser().GetId(),
                      user.GetActualUser().GetId()) {}

// Two null Ids match, while a null and a real one do not. The null test must come first because
// Value() is read after it. Only the user is compared, not the actual user.
bool VBLHistoryUsers::IsUser(const VBLUser& user) const {
    if (m_userId.IsNull() || user.IsNull())
        return m_userId.IsNull() && user.IsNull();
    return m_userId.Value() == user.GetIdValue();
}

// The approver type and the line start as null, which makes this an entry about the whole sheet;
// RecordAnswers fills them in for an approver's answer.
VBLApprovalHistoryEntry::VBLApprovalHistoryEntry(const VBLHistoryUsers& user_, int action_,
                                                 const VSQLDatum& date,
                                                 const Vantrel::String& comments_)
    : id(VSQLDatum::VSQLDatumOfType(TYPE_SEQUENCE | SQL_NULLABLE)), action(action_),
      effectiveDate(date), user(user_), comments(comments_),
      approverTypeId(VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE)),
      lineId(VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE)) {}

// Submit entries and answers given under an approver type count. A Reopen recorded through
// RecordAction has no approver type and does not. CountHistoryActions relies on every Submit being
// included.
bool VBLApprovalHistoryEntry::IsUpkeepEntry() const {
    return action == SUBMIT || !approverTypeId.IsNull();
}

bool VBLApprovalHistoryEntry::Names(const VBLApprovableLineType& type, const VSQLDatum& id) const {
    return lineType && lineType->GetValue() == type.GetValue() && !lineId.IsNull() &&
           !id.IsNull() && lineId.Value() == id.Value();
}

VBLApprovableSheet::VBLApprovableSheet(ISQLDatabase* database)
    : m_database(database), m_id(VSQLDatum::VSQLDatumOfType(TYPE_SEQUENCE | SQL_NULLABLE)) {}

VBLApprovableSheet::VBLApprovableSheet(ISQLDatabase* database, const VSQLDatum& id)
    : VBLApprovableSheet(database) {
    m_id = id;
}

VBLApprovableSheet::~VBLApprovableSheet() = default;

// The cached requests, history and line index are dropped, not copied, because they belong to the
// sheet held before. The Modify flag is taken over, so a copy of a sheet that has recorded its
// Modify does not record a second.
void VBLApprovableSheet::Assign(const VBLApprovableSheet& other) {
    m_id = other.m_id;
    m_modifyRecorded = other.m_modifyRecorded;
    UnloadApprovalData();
}

// The index reaches nodes and requests through pointers, so it is emptied before the lists. Such
// pointers must not be kept across this call.
void VBLApprovableSheet::UnloadRequests() {
    m_nodeIndex.clear();
    m_requests.clear();
    m_pathLinks.clear();
    m_pathNodes.clear();
    m_pathApproverTypes.clear();
    m_requestsLoaded = false;
}

void VBLApprovableSheet::UnloadApprovalData() {
    UnloadRequests();
    m_sheetHistory.clear();
    m_lineHistory.clear();
    m_removedLines.clear();
    m_history.clear();
    m_historyLoaded = false;
    m_upkeepHistory.clear();
    m_upkeepOwned.clear();
    m_upkeepLoaded = false;
    m_lineIndex.clear();
}

// A line without an Id is left out, as it has no key yet, so it must be indexed again once it has
// one. The index keeps the bare pointer: the line has to stay alive and in place while it is
// indexed. A second line with the same type and Id replaces the first.
void VBLApprovableSheet::IndexLine(VBLApprovableLine* line) {
    if (line->GetId().IsNull())
        return;
    m_lineIndex[line->GetLineType().GetValue()][static_cast<int>(line->GetId().Value())] = line;
}

// Gives null for a null Id, an unknown type or a line not indexed. Using find rather than the
// bracket operator keeps a failed lookup from adding empty entries.
VBLApprovableLine* VBLApprovableSheet::FindIndexedLine(const VBLApprovableLineType& type,
                                                       const VSQLDatum& id) {
    if (id.IsNull())
        return nullptr;
    auto byType = m_lineIndex.find(type.GetValue());
    if (byType == m_lineIndex.end())
        return nullptr;
    auto found = byType->second.find(static_cast<int>(id.Value()));
    return found == byType->second.end() ? nullptr : found->second;
}

void VBLApprovableSheet::RecordAction(const VBLModifyingUser& user, int action,
                                      const VSQLDatum& date, const Vantrel::String& comments) {
    AddHistoryEntry(VBLApprovalHistoryEntry(VBLHistoryUsers(user), action, date, comments));
}

// Callers record their history entry first. For Reject that order is essential, because
// RecordAnswers walks the requests that are removed here.
void VBLApprovableSheet::EndCycle(int status) {
    RemoveAllRequests();
    DeletePathCopy();
    SetStatus(status);
}

// --- Notification hooks ---

void VBLApprovableSheet::NotifyWaitingApprover(const VBLUser&, const VSQLDatum&) {}
void VBLApprovableSheet::NotifyApproved(const VSQLDatum&) {}
void VBLApprovableSheet::NotifyRejected(const VBLModifyingUser&, const VSQLDatum&,
                                        const Vantrel::String&) {}
void VBLApprovableSheet::NotifyModified(const VBLModifyingUser&, const VSQLDatum&) {}
void VBLApprovableSheet::NotifyCancelled(const VBLUser&, const VSQLDatum&) {}

// --- Actions ---

bool VBLApprovableSheet::OwesModify() {
    // One object records at most one Modify entry.
    if (m_modifyRecorded)
        return false;
    // Reached only while this object has recorded no Modify, so a repeated Modify returns quietly
    // even if the sheet was cancelled in between.
    if (GetStatus() == CANCELLED)
        // The double dash is the message callers know.
        throw VBLObjectSoftException(VBLErrorCode::CANCELLED,
                                     u"VBLApprovableSheet::Modify -- Object has been cancelled.");
    return true;
}

// An owner changing their own sheet causes no notification; the actual user is compared, so
// someone acting in the owner's name does.
void VBLApprovableSheet::ModifyRecorded(const VBLModifyingUser& user,
                                        const VSQLDatum& effectiveDate) {
    if (user.GetActualUser() != GetUser())
        NotifyModified(user, effectiveDate);
    m_modifyRecorded = 1;
}

void VBLApprovableSheet::Modify(const VBLModifyingUser& user, const VSQLDatum& effectiveDate) {
    RunAction([&] {
        if (!OwesModify())
            return;
        RecordAction(user, MODIFY, effectiveDate);
        ModifyRecorded(user, effectiveDate);
    });
}

void VBLApprovableSheet::Submit(const VBLModifyingUser& user, const VSQLDatum& effectiveDate,
                                const Vantrel::String& comments, VBLApprovalPath& path) {
    RunAction([&] {
        const int status = GetStatus();
        if (status == CANCELLED)
            RefuseCancelled(u"Submit");
        if (status == WAITING || status == APPROVED)
            Refuse(VBLErrorCode::ALREADY_SUBMITTED, u"Submit", u"Sheet already submitted.");
        // The path is copied before Route runs. The Submit entry also precedes Route, so an
        // approval recorded while routing falls after it, inside the stretch of history that
        // Unsubmit scans.
        CopyApprovalPath(path);
        SetStatus(WAITING);
        RecordAction(user, SUBMIT, effectiveDate, comments);
        ClearLastSubmit();
        Route(effectiveDate);
    });
}

// Unlike Unsubmit, this also takes back an approved sheet, and approvals already given do not hold
// it.
void VBLApprovableSheet::Reopen(const VBLModifyingUser& user, const VSQLDatum& effectiveDate) {
    RunAction([&] {
        const int status = GetStatus();
        if (status == CANCELLED)
            RefuseCancelled(u"Reopen");
        if (status == OPEN || status == REJECTED)
            Refuse(VBLErrorCode::NOT_SUBMITTED, u"Reopen", u"Sheet not submitted.");
        RecordAction(user, REOPEN, effectiveDate);
        EndCycle(OPEN);
    });
}

// No submission is needed: an open or rejected sheet is approved directly, and a waiting one loses
// its requests. The notification comes after EndCycle, so the hook finds the sheet approved.
void VBLApprovableSheet::AdminApprove(const VBLModifyingUser& user,
                                      const VSQLDatum& effectiveDate) {
    RunAction([&] {
        const int status = GetStatus();
        if (status == APPROVED)
            Refuse(VBLErrorCode::ALREADY_APPROVED, u"AdminApprove", u"Sheet already approved.");
        if (status == CANCELLED)
            RefuseCancelled(u"AdminApprove");
        RecordAction(user, ADMIN_APPROVE, effectiveDate);
        EndCycle(APPROVED);
        NotifyApproved(effectiveDate);
    });
}

void VBLApprovableSheet::Unsubmit(const VBLModifyingUser& user, const VSQLDatum& effectiveDate) {
    RunAction([&] {
        const int status = GetStatus();
        if (status == APPROVED)
            Refuse(VBLErrorCode::CANNOT_UNSUBMIT, u"Unsubmit", u"Cannot unsubmit.");
        if (status == CANCELLED)
            RefuseCancelled(u"Unsubmit");
        if (status == OPEN || status == REJECTED)
            Refuse(VBLErrorCode::NOT_SUBMITTED, u"Unsubmit", u"Sheet not submitted.");
        // An approval by a real user since the newest Submit holds the sheet; the system's
        // own approvals do not.
        EnsureHistoryLoaded();
        // Walks from the newest entry back and stops at the latest Submit. With Submit, Approve by
        // user 12, Reject, Submit, the old approval is not reached and the sheet can be
        // unsubmitted; with Submit, Approve by user 12, it is refused. A FORWARD entry does not
        // hold the sheet.
        for (auto e = m_history.rbegin(); e != m_history.rend(); ++e) {
            if ((*e)->action == SUBMIT)
                break;
            if ((*e)->action == APPROVE && IsRealActor(**e))
                Refuse(VBLErrorCode::CANNOT_UNSUBMIT, u"Unsubmit", u"Cannot unsubmit.");
        }
        RecordAction(user, UNSUBMIT, effectiveDate);
        EndCycle(OPEN);
    });
}

void VBLApprovableSheet::AdminReject(const VBLModifyingUser& user, const VSQLDatum& effectiveDate) {
    RunAction([&] {
        const int status = GetStatus();
        if (status == CANCELLED)
            RefuseCancelled(u"AdminReject");
        if (status == OPEN || status == REJECTED) {
            EnsureHistoryLoaded();
            bool submitted = false;
            // The newest Submit or admin rejection decides. Submit, Reopen may be admin rejected;
            // Submit, AdminReject is refused as already done; a history with neither is refused as
            // never submitted. Waiting and approved sheets skip this scan.
            for (auto e = m_history.rbegin(); e != m_history.rend(); ++e) {
                if ((*e)->action == SUBMIT) {
                    submitted = true;
                    break;
                }
                if ((*e)->action == ADMIN_REJECT)
                    Refuse(VBLErrorCode::ALREADY_ADMIN_REJECTED, u"AdminReject",
                           u"Sheet has already been admin rejected.");
            }
            if (!submitted)
                Refuse(VBLErrorCode::NEVER_SUBMITTED, u"AdminReject",
                       u"Sheet has never been submitted.");
        }
        RecordAction(user, ADMIN_REJECT, effectiveDate);
        EndCycle(REJECTED);
    });
}

void VBLApprovableSheet::Cancel(const VBLModifyingUser& user, const VSQLDatum& effectiveDate) {
    RunAction([&] {
        if (GetStatus() == CANCELLED)
            Refuse(VBLErrorCode::ALREADY_CANCELLED, u"Cancel",
                   u"Object has already been cancelled.");
        // The approvers are collected before EndCycle removes the requests that name them, and
        // notified only once the sheet is cancelled.
        VBLUserIdSet notify;
        std::map<int, VBLApprovalRequest> requests;
        GetApprovalRequests(requests);
        for (auto& [key, request] : requests) {
            (void)key;
            if (!request.approver.IsNull() && IsWaitingForApprover(request.approver))
                notify.Add(request.approver);
        }
        RecordAction(user, CANCEL, effectiveDate);
        EndCycle(CANCELLED);
        for (unsigned int i = 0; i < notify.GetCount(); ++i)
            NotifyCancelled(notify.GetObjectAt(i), effectiveDate);
    });
}

void VBLApprovableSheet::RecordAnswers(const VBLModifyingUser& user, int action,
                                       const VSQLDatum& date, const Vantrel::String& comments) {
    const VBLUser answering = user.GetUser();
    const VBLHistoryUsers users(user);
    // Writes one entry for each request the user holds, on whichever node. A user approving with
    // "ok", who holds a sheet request on a reached node and a line request on a node not yet
    // reached, gets APPROVE with "ok" and FORWARD with no comment. The requests must be loaded
    // before the call.
    for (auto& [nodeId, entry] : m_nodeIndex) {
        (void)nodeId;
        for (auto& [requestId, request] : entry.requests) {
            (void)requestId;
            if (request->approver != answering)
                continue;
            VBLApprovalHistoryEntry answer(users, entry.node->reached ? action : FORWARD, date,
                                           request->line ? Vantrel::String() : comments);
            answer.approverTypeId = entry.node->GetApproverType()->GetApproverTypeId();
            // Copied from the request because the callers remove it right after the answers are
            // recorded.
            answer.mask = request->mask;
            answer.forwardGenerated = request->forwardGenerated;
            if (request->line) {
                answer.lineType = request->line->GetLineType();
                answer.lineId = request->line->GetId();
            }
            AddHistoryEntry(answer);
        }
    }
}

void VBLApprovableSheet::Approve(const VBLModifyingUser& user, const VSQLDatum& effectiveDate,
                                 const Vantrel::String& comments) {
    RunAction([&] {
        if (GetStatus() == CANCELLED)
            RefuseCancelled(u"Approve");
        const VBLUser approving = user.GetUser();
        if (!IsWaitingForApprover(approving))
            Refuse(VBLErrorCode::NOT_WAITING_FOR_APPROVER, u"Approve",
                   u"Not waiting for approver.");
        EnsureRequestsLoaded();
        // The answers are read from the approver's requests, so they are recorded before those are
        // removed. Route then runs on the requests that are left.
        RecordAnswers(user, APPROVE, effectiveDate, comments);
        RemoveApproverRequests(approving);
        Route(effectiveDate);
    });
}

void VBLApprovableSheet::Reject(const VBLModifyingUser& user, const VSQLDatum& effectiveDate,
                                const Vantrel::String& comments) {
    RunAction([&] {
        // The loop below walks m_nodeIndex directly, so the requests must be loaded by then.
        EnsureRequestsLoaded();
        if (GetStatus() == CANCELLED)
            RefuseCancelled(u"Reject");
        const bool blank = comments.Trim().IsEmpty();
        const VBLUser rejecting = user.GetUser();
        bool found = false;
        bool commentRequired = false;
        for (auto& [nodeId, entry] : m_nodeIndex) {
            (void)nodeId;
            bool holds = false;
            for (auto& [requestId, request] : entry.requests) {
                (void)requestId;
                holds = holds || request->approver == rejecting;
            }
            if (!holds)
                continue;
            // Holding a request on any node is enough to reject, reached or not.
            found = true;
            VBLApproverTypePermissionSet general(entry.node->GetApproverType()->GetApproverType());
            VBLPermissionIdSet effective = general.GetEffectivePermissions(rejecting);
            if (!effective.HasPermission(VBLApproverTypePermission(
                    VBLApproverPermissionIds::ALLOW_BLANK_REJECT_COMMENT)))
                commentRequired = true;
            // With a comment given, the first node found settles the matter. With a blank one the
            // search goes on until some approver type forbids it: if the first allows blank
            // comments and the second does not, the rejection is refused. A comment of spaces
            // counts as blank.
            if (!blank || commentRequired)
                break;
        }
        if (!found)
            throw VBLObjectSoftException(VBLErrorCode::NOT_WAITING_FOR_APPROVER,
                                         u"VBLApprovableSheet::Reject- Not waiting for approver.");
        if (commentRequired && blank)
            Refuse(VBLErrorCode::COMMENT_REQUIRED, u"Reject", u"Comment required.");
        RecordAnswers(user, REJECT, effectiveDate, comments);
        // One rejection ends the cycle for everybody: the requests of the other approvers go as
        // well.
        EndCycle(REJECTED);
        NotifyRejected(user, effectiveDate, comments);
    });
}

int VBLApprovableSheet::CountHistoryActions(int action) {
    // The upkeep history holds each Submit entry, so this count does not need the full history.
    // Other actions, such as Unsubmit, are not kept there and take the path below; so does Submit
    // once the full history is loaded.
    if (action == SUBMIT && !m_historyLoaded) {
        int count = 0;
        for (const VBLApprovalHistoryEntry* entry : EnsureUpkeepHistoryLoaded())
            count += entry->action == SUBMIT;
        return count;
    }
    EnsureHistoryLoaded();
    int count = 0;
    // Each match adds 1: Submit, Unsubmit, Submit gives 2 for SUBMIT and 1 for UNSUBMIT.
    for (const auto& entry : m_history)
        count += entry->action == action;
    return count;
}
