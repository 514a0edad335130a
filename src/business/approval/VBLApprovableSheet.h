// The approval state machine shared by every sheet that goes through approval (timesheets,
// expense sheets, time-off requests): its status (0 open, 1 waiting, 2 approved, 3 rejected,
// 4 cancelled), a private copy of its owner's approval path, the pending approval requests,
// the approval history, routing along the path copy, and the upkeep of approvals when lines
// change. A sheet kind supplies the owner, the status store, its tables and lines.
//
// Every public action (Submit, Approve, a line change...) runs as one business action: all of
// its rows are written or none is, and when it fails the object forgets what it had loaded
// and takes back its status and modify mark. At the start of the outermost action the kind
// takes its sheet's row (BeginAction), so that two requests acting on one sheet at once act
// one after the other, each on what the other left.
//
// The operations live in four files: VBLApprovableSheet.cpp (the actions),
// VBLApprovalRequests.cpp (path copy and requests), VBLApprovalHistory.cpp (history),
// VBLApprovalRouting.cpp (routing) and VBLApprovalUpkeep.cpp (the upkeep on line changes).
#pragma once

#include "business/approval/VBLApprovalPath.h"
#include "business/approval/VBLApprovalRights.h"
#include "business/approval/VBLApprovalTables.h"
#include "business/base/VBLTransaction.h"
#include "business/people/VBLUser.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

// History action codes.
namespace VBLApprovalAction {
constexpr int FORWARD = -1; // an approval at a node not reached yet, or a credited line
constexpr int MODIFY = 0;
constexpr int SUBMIT = 1;
constexpr int APPROVE = 2;
constexpr int REJECT = 3;
constexpr int REOPEN = 4;
constexpr int UNSUBMIT = 5;
constexpr int ADMIN_APPROVE = 6;
constexpr int ADMIN_REJECT = 7;
constexpr int CANCEL = 8;
} // namespace VBLApprovalAction

// A node of the path copy.
struct VBLRoutingNode {
    VBLKeyedEntry entry;
    int approved = 0;
    int reached = 0;
    int forwardGenerated = 0;
    int GetNodeId() const { return entry.GetKey(); }
    VBLSheetApproverType* GetApproverType() const { return entry.GetObject(); }
};

// A pending approval request.
struct VBLApprovalRequest {
    VSQLDatum id;
    VSQLDatum effectiveDate;
    VBLUser approver;
    VBLRoutingNode* node = nullptr;
    VBLAccessMask mask;
    int forwardGenerated = 0;
    VBLApprovableLine* line = nullptr; // null: a sheet-level request
};

// The two users of a history row (on whose behalf, and who acted), held by Id: a row is
// read and written by Id alone, and a VBLUser is made only when someone asks for one. A null
// Id is the system acting.
class VBLHistoryUsers {
public:
    VBLHistoryUsers(ISQLDatabase* database, const VSQLDatum& userId, const VSQLDatum& actualUserId)
        : m_database(database), m_userId(userId), m_actualUserId(actualUserId) {}
    // The user acts for himself.
    explicit VBLHistoryUsers(const VBLUser& user)
        : VBLHistoryUsers(user.GetDatabase(), user.GetId(), user.GetId()) {}
    VBLHistoryUsers(const VBLModifyingUser& user);

    const VSQLDatum& GetUserId() const { return m_userId; }
    const VSQLDatum& GetActualUserId() const { return m_actualUserId; }
    VBLUser GetUser() const { return VBLUser(m_database, m_userId); }
    VBLUser GetActualUser() const { return VBLUser(m_database, m_actualUserId); }
    // As VBLUser's ==: both without Id, or the same Id.
    bool IsUser(const VBLUser& user) const;

private:
    ISQLDatabase* m_database;
    VSQLDatum m_userId;
    VSQLDatum m_actualUserId;
};

// One row of the history.
struct VBLApprovalHistoryEntry {
    VSQLDatum id;
    int action = 0;
    VSQLDatum effectiveDate;
    VBLHistoryUsers user;
    Vantrel::String comments;
    VSQLDatum approverTypeId;
    VBLAccessMask mask;
    int forwardGenerated = 0;
    int valid = 1;
    std::optional<VBLApprovableLineType> lineType; // none: a sheet-level entry
    VSQLDatum lineId;

    // A sheet-level action entry of the modifying user.
    VBLApprovalHistoryEntry(const VBLHistoryUsers& user, int action, const VSQLDatum& date,
                            const Vantrel::String& comments);
    bool IsLineEntry() const { return lineType.has_value(); }
    // A Submit or an entry of an approver type: what the line upkeep walks.
    bool IsUpkeepEntry() const;
    // The entry names a line of this type and Id.
    bool Names(const VBLApprovableLineType& type, const VSQLDatum& id) const;
};

// Per node of the path copy: the node, its links and its pending requests.
struct VBLRoutingNodeEntry {
    VBLRoutingNode* node = nullptr;
    std::map<int, VBLApprovalPathLink*> incoming;
    std::map<int, VBLApprovalPathLink*> outgoing;
    std::map<int, VBLApprovalRequest*> requests; // by request Id
};

class VBLApprovableSheet {
public:
    enum Status : int { OPEN = 0, WAITING = 1, APPROVED = 2, REJECTED = 3, CANCELLED = 4 };

    explicit VBLApprovableSheet(ISQLDatabase* database);
    VBLApprovableSheet(ISQLDatabase* database, const VSQLDatum& id);
    VBLApprovableSheet(const VBLApprovableSheet&) = delete;
    virtual ~VBLApprovableSheet();

    // Takes the Id and the modify mark; the approval data loads again on next use.
    virtual void Assign(const VBLApprovableSheet& other);

    // --- What the sheet kind supplies ---
    virtual VBLUser GetUser() = 0;
    virtual VSQLDatum GetSheetId() = 0;
    // The due date of new requests (null for none).
    virtual VSQLDatum GetApprovalDueDate() = 0;
    virtual const VBLApprovalPathColumns& GetPathTable() = 0;
    virtual const VBLApprovalRequestColumns& GetRequestTable() = 0;
    virtual const VBLApprovalHistoryColumns& GetHistoryTable() = 0;
    virtual std::unique_ptr<VBLSheetApproverType> NewApproverType(const VSQLDatum& id) = 0;
    virtual VBLApprovableLine* GetApprovableLine(const VBLApprovableLineType& type,
                                                 const VSQLDatum& id) = 0;
    virtual void GetApprovableLines(VBLApprovableLineSet& lines) = 0;
    virtual void SetStatus(int status) = 0;
    virtual int GetStatus() = 0;
    // The lines the system approves at the end of routing, with the sheet-level rights.
    virtual void GetSystemApprovalLines(bool sheetLacksApproval, VBLApprovableLineSet& unapproved,
                                        VBLApprovableLineSet& lines, VBLAccessMask& mask) = 0;

    // --- Path copy and requests ---
    virtual void CopyApprovalPath(VBLApprovalPath& path);
    virtual void GetApprovalRequests(std::map<int, VBLApprovalRequest>& requests);
    virtual bool IsWaitingForApprover(const VBLUser& user);
    void EnsureRequestsLoaded();

    // --- History ---
    virtual void AddHistoryEntry(const VBLApprovalHistoryEntry& entry, VSQLDatum* id = nullptr);
    // Writes the entries in one statement where the database allows, in their order; the Id of
    // the last one into lastId when given.
    void AddHistoryEntries(std::span<const VBLApprovalHistoryEntry> entries,
                           VSQLDatum* lastId = nullptr);
    virtual int CountHistoryActions(int action);
    void EnsureHistoryLoaded();

    // --- Actions ---
    virtual void Route(const VSQLDatum& effectiveDate);
    virtual void Modify(const VBLModifyingUser& user, const VSQLDatum& effectiveDate);
    virtual void Approve(const VBLModifyingUser& user, const VSQLDatum& effectiveDate,
                         const Vantrel::String& comments);
    virtual void Reject(const VBLModifyingUser& user, const VSQLDatum& effectiveDate,
                        const Vantrel::String& comments);
    virtual void Submit(const VBLModifyingUser& user, const VSQLDatum& effectiveDate,
                        const Vantrel::String& comments, VBLApprovalPath& path);
    virtual void Unsubmit(const VBLModifyingUser& user, const VSQLDatum& effectiveDate);
    virtual void Reopen(const VBLModifyingUser& user, const VSQLDatum& effectiveDate);
    virtual void Cancel(const VBLModifyingUser& user, const VSQLDatum& effectiveDate);
    virtual void AdminApprove(const VBLModifyingUser& user, const VSQLDatum& effectiveDate);
    virtual void AdminReject(const VBLModifyingUser& user, const VSQLDatum& effectiveDate);

    // --- Line changes ---
    virtual void LineModified(VBLApprovableLine* line, const VBLModifyingUser& user,
                              const VSQLDatum& effectiveDate);
    virtual void LinesModified(VBLApprovableLineSet& lines, const VBLModifyingUser& user,
                               const VSQLDatum& effectiveDate);
    virtual void LineAdded(VBLApprovableLine* line, const VBLModifyingUser& user,
                           const VSQLDatum& effectiveDate);
    virtual void LinesAdded(VBLApprovableLineSet& lines, const VBLModifyingUser& user,
                            const VSQLDatum& effectiveDate);
    virtual void LineRemoved(VBLApprovableLine* line, const VBLModifyingUser& user,
                             const VSQLDatum& effectiveDate);
    virtual void LineRemoved(const VBLApprovableLineType& type, const VSQLDatum& lineId,
                             const VBLModifyingUser& user, const VSQLDatum& effectiveDate);
    virtual void LinesRemoved(VBLApprovableLineSet& lines, const VBLModifyingUser& user,
                              const VSQLDatum& effectiveDate);

    // --- Notification hooks (nothing here; the page layer sends mail) ---
    virtual void NotifyWaitingApprover(const VBLUser& user, const VSQLDatum& effectiveDate);
    virtual void NotifyApproved(const VSQLDatum& effectiveDate);
    virtual void NotifyRejected(const VBLModifyingUser& user, const VSQLDatum& effectiveDate,
                                const Vantrel::String& comments);
    virtual void NotifyModified(const VBLModifyingUser& user, const VSQLDatum& effectiveDate);
    virtual void NotifyCancelled(const VBLUser& user, const VSQLDatum& effectiveDate);

    ISQLDatabase* GetDatabase() const { return m_database; }
    // Enters the line into the line index.
    void IndexLine(VBLApprovableLine* line);
    // The next Modify writes an entry again.
    void ClearModifyRecorded() { m_modifyRecorded = 0; }
    // Forgets the loaded requests, path copy and history.
    void UnloadApprovalData();

    // Read access for the pages and tests.
    const std::vector<std::unique_ptr<VBLApprovalHistoryEntry>>& GetHistory() {
        EnsureHistoryLoaded();
        return m_history;
    }
    std::map<int, VBLRoutingNodeEntry>& GetNodeIndex() {
        EnsureRequestsLoaded();
        return m_nodeIndex;
    }

protected:
    // Called at the start of each outermost action, inside its transaction: the kind takes
    // its sheet's row so that concurrent actions on the sheet wait for each other, and reads
    // the status afresh.
    virtual void BeginAction() {}
    // After a failed action: the status the object held before it (without writing it).
    virtual void RestoreStatus(int status) { (void)status; }

    // Runs the work as one action (joining an action of this sheet already running).
    template <class Work>
    void RunAction(Work&& work);

    // Loads what EnsureRequestsLoaded loads, and the whole history as EnsureHistoryLoaded or
    // the upkeep's entries as EnsureUpkeepHistoryLoaded does. Where the database takes several
    // reads in one exchange, what is not loaded yet is read in one.
    void EnsureApprovalDataLoaded(bool wholeHistory);
    // Makes the caller's reads and those EnsureApprovalDataLoaded(wholeHistory) would make, in
    // one exchange where the database takes several reads in one; the next
    // EnsureApprovalDataLoaded takes their rows (the sheet's state held until then is the
    // caller's to vouch for; see DropApprovalDataAhead).
    void ReadApprovalDataAlong(bool wholeHistory,
                               std::span<const ISQLDatabase::TogetherSelect> alongside);
    // Forgets the rows ReadApprovalDataAlong read that no load has taken yet.
    void DropApprovalDataAhead();
    // Whether the history ReadApprovalDataAlong read, not taken by a load yet, holds no entry
    // of the action (false when there is no such read to tell).
    bool HistoryReadAlongLacks(int action);

    // --- Path copy and requests (VBLApprovalRequests.cpp) ---
    void LoadPathCopy();
    void LoadApprovalRequests(std::map<int, VBLRoutingNode>& nodes,
                              std::map<int, VBLApprovalRequest>& requests);
    void SetNodeApproved(VBLRoutingNode& node, bool approved);
    void DeletePathCopy();
    void RemoveAllRequests();
    void RemoveLineRequests(const VBLApprovableLineType& type, const VSQLDatum& lineId);
    void RemoveNodeApproverRequests(VBLRoutingNode& node, const VBLUser& user);
    void RemoveNodeRequests(VBLRoutingNode& node);
    void RemoveApproverRequests(const VBLUser& user);
    void RemoveForwardGeneratedRequests();
    void AddApprovalRequest(const VBLApprovalRequest& request, VSQLDatum* id = nullptr);

    // --- History (VBLApprovalHistory.cpp) ---
    virtual void LoadHistory(std::vector<std::unique_ptr<VBLApprovalHistoryEntry>>& history);
    // Reads the sheet's history rows in order (only the upkeep entries when asked).
    void ReadHistory(std::vector<std::unique_ptr<VBLApprovalHistoryEntry>>& history,
                     bool upkeepOnly);
    virtual void WriteHistoryLine(Row& row, const VBLApprovalHistoryEntry& entry);
    // Runs `writeLines`, which fills the rows of a batch of history entries (WriteHistoryLine
    // for each); the sheet does not change meanwhile, so what every line repeats is read once.
    virtual void WithHistoryLines(const std::function<void()>& writeLines) { writeLines(); }
    void ClearLastSubmit();
    void InvalidateLineHistory(const VBLApprovableLineType& type, const VSQLDatum& lineId);
    void InvalidateApproverLineHistory(const VSQLDatum& approverTypeId, const VSQLDatum& userId,
                                       VBLApprovableLine* line);
    void InvalidateApproverHistory(const VSQLDatum& approverTypeId, const VSQLDatum& userId);
    // The upkeep entries (see IsUpkeepEntry) in history order: taken from the whole history
    // when it is loaded, else read on their own, which spares a save of an open sheet the
    // reading of every earlier save's entries.
    const std::vector<VBLApprovalHistoryEntry*>& EnsureUpkeepHistoryLoaded();

    // --- Routing (VBLApprovalRouting.cpp) ---
    void ProcessNode(VBLRoutingNodeEntry& entry, const VSQLDatum& effectiveDate);
    void GenerateRequests(VBLRoutingNodeEntry& entry, VBLApprovableLineSet& linesSought,
                          VBLApprovableLineSet& linesWanted, int record,
                          const VSQLDatum& effectiveDate);
    void GenerateForwardRequests(VBLRoutingNodeEntry& entry, VBLApprovableLineSet& linesSought,
                                 VBLApprovableLineSet& linesWanted, VBLUserIdSet& restrictTo,
                                 const VSQLDatum& effectiveDate);
    void ApprovePassedBranches(VBLRoutingNodeEntry& entry, const VSQLDatum& effectiveDate);
    void ApproveRemainingBySystem(const VSQLDatum& effectiveDate);
    // --- Upkeep on line changes (VBLApprovalUpkeep.cpp) ---
    void RenewLineRequests(VBLApprovableLineSet& lines, const VSQLDatum& effectiveDate);
    void RecordLineRemoved(const VBLApprovableLineType& type, const VSQLDatum& lineId,
                           const VBLModifyingUser& user, const VSQLDatum& effectiveDate);
    void WithdrawIdleApprovers();
    void ReconcileApproverHistory(const VSQLDatum& effectiveDate);
    void RevalidateLineApprovals(VBLApprovableLineSet& lines, const VSQLDatum& effectiveDate);

    // The line of the index with this type and Id, or null.
    VBLApprovableLine* FindIndexedLine(const VBLApprovableLineType& type, const VSQLDatum& id);
    VBLRoutingNodeEntry& NodeEntry(int nodeId);

private:
    // Whether a Modify would record its entry now (it refuses a cancelled sheet); once the
    // entry is written, ModifyRecorded tells who needs to hear of it and marks it recorded.
    bool OwesModify();
    void ModifyRecorded(const VBLModifyingUser& user, const VSQLDatum& effectiveDate);
    // The Modify entry a line change owes and a line Modify entry for each line (entered into
    // the line index first when `index`), written together.
    void RecordLineModifies(VBLApprovableLineSet& lines, const VBLModifyingUser& user,
                            const VSQLDatum& effectiveDate, bool index);
    // Records a sheet-level action entry of the modifying user.
    void RecordAction(const VBLModifyingUser& user, int action, const VSQLDatum& date,
                      const Vantrel::String& comments = Vantrel::String());
    // Ends the approval cycle: no requests, no path copy, the new status.
    void EndCycle(int status);
    // Approve and Reject: an entry per pending request of the user.
    void RecordAnswers(const VBLModifyingUser& user, int action, const VSQLDatum& date,
                       const Vantrel::String& comments);
    // The sheet condition "sheet Id = Id" of a table.
    VSQLQuery SheetCondition(const char16_t* sheetIdColumn);
    // Selects the sheet's rows of the row set's table under the database's lock, or takes
    // them from `ahead` when EnsureApprovalDataLoaded read them there.
    void SelectSheetRows(VSQLRowSet& rows, const char16_t* sheetIdColumn,
                         const VSQLSortOrder* order = nullptr);
    std::unique_ptr<VSQLRowSet> SheetRows(std::unique_ptr<VSQLRowSet>& ahead, const char16_t* table,
                                          const char16_t* sheetIdColumn);
    // What ReadHistory selects. Given `approvers`, the upkeep's entries of a table that indexes
    // them by kind are two reads (true): the Submits by `condition`, the approvers' entries by
    // `approvers`, each in `order`; MergeHistoryReads makes them one.
    bool HistoryQuery(bool upkeepOnly, VSQLQuery& condition, VSQLSortOrder& order,
                      VSQLQuery* approvers = nullptr);
    // Replaces `rows` by its rows and those of `more`, in the history's order, each entry once.
    void MergeHistoryReads(std::unique_ptr<VSQLRowSet>& rows, const VSQLRowSet& more);
    void UnloadRequests();

    ISQLDatabase* m_database;
    VSQLDatum m_id;
    int m_modifyRecorded = 0;
    int m_actionDepth = 0;

    // Loaded by EnsureRequestsLoaded.
    bool m_requestsLoaded = false;
    std::vector<std::unique_ptr<VBLSheetApproverType>> m_pathApproverTypes;
    std::map<int, VBLRoutingNode> m_pathNodes;
    std::map<int, VBLApprovalPathLink> m_pathLinks;
    std::map<int, VBLApprovalRequest> m_requests;
    std::map<int, VBLRoutingNodeEntry> m_nodeIndex;

    // Loaded by EnsureHistoryLoaded.
    struct RemovedLine {
        VBLApprovalHistoryEntry* first = nullptr;
        std::set<int> approvers; // user Ids
    };
    bool m_historyLoaded = false;
    std::vector<std::unique_ptr<VBLApprovalHistoryEntry>> m_history;
    std::vector<VBLApprovalHistoryEntry*> m_sheetHistory;
    std::map<int, std::vector<VBLApprovalHistoryEntry*>> m_lineHistory; // by line key
    std::map<std::pair<int, int>, RemovedLine> m_removedLines;          // by (type, line Id)
    // Loaded by EnsureUpkeepHistoryLoaded (or with the whole history, then pointing into it).
    bool m_upkeepLoaded = false;
    std::vector<VBLApprovalHistoryEntry*> m_upkeepHistory;
    std::vector<std::unique_ptr<VBLApprovalHistoryEntry>> m_upkeepOwned;

    // Rows EnsureApprovalDataLoaded read for the loads it runs next, each taken by its load.
    std::unique_ptr<VSQLRowSet> m_aheadPath;
    std::unique_ptr<VSQLRowSet> m_aheadRequests;
    std::unique_ptr<VSQLRowSet> m_aheadHistory;
    bool m_aheadHistoryUpkeepOnly = false;

    // The approvable lines seen so far, by line type and line Id.
    std::map<int, std::map<int, VBLApprovableLine*>> m_lineIndex;

    friend class VBLApprovableSheetAccess;
};

template <class Work>
void VBLApprovableSheet::RunAction(Work&& work) {
    if (m_actionDepth > 0) {
        work();
        return;
    }
    const int modifyRecorded = m_modifyRecorded;
    const int status = GetStatus();
    ++m_actionDepth;
    try {
        VBLTransaction action(m_database);
        BeginAction();
        // What another request did to the sheet before this action took it counts.
        UnloadApprovalData();
        work();
        action.Commit();
    } catch (...) {
        --m_actionDepth;
        UnloadApprovalData();
        m_modifyRecorded = modifyRecorded;
        RestoreStatus(status);
        throw;
    }
    --m_actionDepth;
}
