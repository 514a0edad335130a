// The path copy and the pending approval requests of an approvable sheet.
#include "business/approval/VBLApprovableSheet.h"

#include "business/base/VBLClock.h"
#include "business/base/VBLObjectException.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatabaseLock.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"

namespace {

VSQLDatum IntDatum(int value) {
    return VSQLInt::VSQLIntFromValue(value);
}

VSQLDatum Bit(int value) {
    return VSQLBit::VSQLBitFromValue(value != 0);
}

} // namespace

// The column is a parameter because each table names its sheet id column itself. The deletes below
// all include this condition, which keeps them within this sheet.
VSQLQuery VBLApprovableSheet::SheetCondition(const char16_t* sheetIdColumn) {
    return WhereEqual(sheetIdColumn, GetSheetId());
}

void VBLApprovableSheet::SelectSheetRows(VSQLRowSet& rows, const char16_t* sheetIdColumn,
                                         const VSQLSortOrder* order) {
    VSQLDatabaseLock lock(m_database);
    rows.Select(SheetCondition(sheetIdColumn), order);
}

// Hands over a row set read ahead if there is one, and otherwise reads the table now. The move
// leaves the ahead pointer null, so a set is used once and the next call reads afresh.
std::unique_ptr<VSQLRowSet> VBLApprovableSheet::SheetRows(std::unique_ptr<VSQLRowSet>& ahead,
                                                          const char16_t* table,
                                                          const char16_t* sheetIdColumn) {
    if (ahead)
        return std::move(ahead);
    auto rows = std::make_unique<VSQLRowSet>(m_database, table);
    SelectSheetRows(*rows, sheetIdColumn);
    return rows;
}

// Reads the path copy, requests and history in one combined select, together with any reads the
// caller passes in. The results are only parked in the m_ahead members; the load methods pick them
// up later.
void VBLApprovableSheet::ReadApprovalDataAlong(
    bool wholeHistory, std::span<const ISQLDatabase::TogetherSelect> alongside) {
    const VBLApprovalPathColumns& path = GetPathTable();
    const VBLApprovalRequestColumns& requests = GetRequestTable();
    const VBLApprovalHistoryColumns& history = GetHistoryTable();
    auto pathRows = std::make_unique<VSQLRowSet>(m_database, path.GetTableName());
    auto requestRows = std::make_unique<VSQLRowSet>(m_database, requests.GetTableName());
    auto historyRows = std::make_unique<VSQLRowSet>(m_database, history.GetTableName());
    const VSQLQuery ofPath = SheetCondition(path.GetSheetIdColumn());
    const VSQLQuery ofRequests = SheetCondition(requests.GetSheetIdColumn());
    VSQLQuery ofHistory;
    VSQLQuery ofApprovers;
    VSQLSortOrder historyOrder;
    // The history condition may come back in two parts. The second is then read into a set of its
    // own and merged into the history rows afterwards.
    const bool split = HistoryQuery(!wholeHistory, ofHistory, historyOrder, &ofApprovers);
    VSQLRowSet approverRows(m_database, history.GetTableName());
    std::vector<ISQLDatabase::TogetherSelect> reads(alongside.begin(), alongside.end());
    // The reads hold addresses of the local queries and row sets, which therefore have to live
    // until SelectTogether has returned.
    reads.push_back({pathRows.get(), &ofPath, nullptr});
    reads.push_back({requestRows.get(), &ofRequests, nullptr});
    reads.push_back({historyRows.get(), &ofHistory, &historyOrder});
    if (split)
        reads.push_back({&approverRows, &ofApprovers, &historyOrder});
    {
        VSQLDatabaseLock lock(m_database);
        m_database->SelectTogether(reads);
    }
    if (split)
        MergeHistoryReads(historyRows, approverRows);
    // The members are set only once reading and merging are done, so an exception before this
    // leaves the earlier ahead sets as they were.
    m_aheadPath = std::move(pathRows);
    m_aheadRequests = std::move(requestRows);
    m_aheadHistory = std::move(historyRows);
    m_aheadHistoryUpkeepOnly = !wholeHistory;
}

void VBLApprovableSheet::DropApprovalDataAhead() {
    m_aheadPath.reset();
    m_aheadRequests.reset();
    m_aheadHistory.reset();
}

// True means that history was read ahead and holds no row with the action. False also covers the
// case that nothing was read ahead, so it does not prove that such a row exists. If only the
// upkeep part was read, the answer speaks for that part alone.
bool VBLApprovableSheet::HistoryReadAlongLacks(int action) {
    if (!m_aheadHistory)
        return false;
    const char16_t* column = GetHistoryTable().GetActionColumn();
    for (int i = 0; i < m_aheadHistory->GetRowCount(); ++i)
        if (m_aheadHistory->GetRow(i).GetField(column).ValueInt() == action)
            return false;
    return true;
}

void VBLApprovableSheet::EnsureApprovalDataLoaded(bool wholeHistory) {
    // A whole history also serves a caller who needs just the upkeep part, but not the other way
    // round.
    const bool historyLoaded = m_historyLoaded || (!wholeHistory && m_upkeepLoaded);
    const bool readAlong = m_aheadPath && m_aheadRequests && m_aheadHistory &&
                           m_aheadHistoryUpkeepOnly == !wholeHistory;
    // The combined read is made only when both requests and history are still to be loaded and no
    // matching set is waiting. If one of them is already loaded, the other is read by its own load
    // method.
    if (m_database->ReadsTogether() && !m_requestsLoaded && !historyLoaded && !readAlong)
        ReadApprovalDataAlong(wholeHistory, {});
    // Whatever a load leaves unread is not kept past this call.
    struct Dropped {
        // A destructor does the dropping, so the sets also go when one of the loads below throws.
        VBLApprovableSheet& sheet;
        ~Dropped() { sheet.DropApprovalDataAhead(); }
    } dropped{*this};
    EnsureRequestsLoaded();
    if (wholeHistory)
        EnsureHistoryLoaded();
    else
        EnsureUpkeepHistoryLoaded();
}

// Uses find and not the index operator, which would quietly add an entry with no node for an
// unknown id.
VBLRoutingNodeEntry& VBLApprovableSheet::NodeEntry(int nodeId) {
    auto found = m_nodeIndex.find(nodeId);
    if (found == m_nodeIndex.end())
        ThrowObjectSetOutOfRange(true);
    return found->second;
}

// Replaces the sheet's path copy with the rows of the given path, using the same row form as the
// path's own storage, with each node not yet approved. Delete and insert share a transaction, so a
// failed insert does not leave the sheet without a path.
void VBLApprovableSheet::CopyApprovalPath(VBLApprovalPath& path) {
    const VBLApprovalPathColumns& table = GetPathTable();
    VSQLTransaction transaction(m_database);
    m_database->DeleteWhere(table.GetTableName(), SheetCondition(table.GetSheetIdColumn()));
    VSQLRowSet rows(m_database, table.GetTableName());
    for (const VBLPathRow& p : PathRows(path.GetNodes(), path.GetLinks())) {
        Row& row = *rows.AddRow();
        row.GetField(table.GetSheetIdColumn()).Assign(GetSheetId());
        row.GetField(table.GetNodeColumn()).SetValue(static_cast<uint32_t>(p.nodeId));
        row.GetField(table.GetToNodeColumn()).SetValue(static_cast<uint32_t>(p.toNodeId));
        row.GetField(table.GetAndOrColumn()).SetValue(static_cast<uint32_t>(p.andOr));
        row.GetField(table.GetApproverTypeColumn()).Assign(p.approverTypeId);
        row.GetField(table.GetApprovedColumn()).Assign(Bit(0));
    }
    if (rows.GetRowCount() > 0)
        rows.Insert();
    transaction.Commit();
    // The path copy is new: what was loaded of the old one is gone.
    UnloadRequests();
}

// Rebuilds nodes and links from the rows in two passes, nodes first, as a link may name a node
// whose row comes later. It expects empty maps: emplace keeps an existing key, so old links under
// the same numbers would stay.
void VBLApprovableSheet::LoadPathCopy() {
    const VBLApprovalPathColumns& table = GetPathTable();
    const std::unique_ptr<VSQLRowSet> read =
        SheetRows(m_aheadPath, table.GetTableName(), table.GetSheetIdColumn());
    VSQLRowSet& rows = *read;
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        const int nodeId = static_cast<int>(row.GetField(table.GetNodeColumn()).Value());
        // A node has one row per outgoing link. The first row supplies its approver type and
        // approved mark, which is why SetNodeApproved writes the mark to all rows of a node.
        if (m_pathNodes.count(nodeId))
            continue;
        m_pathApproverTypes.push_back(NewApproverType(row.GetField(table.GetApproverTypeColumn())));
        VBLRoutingNode node{VBLKeyedEntry(IntDatum(nodeId), m_pathApproverTypes.back().get())};
        const VSQLDatum& approved = row.GetField(table.GetApprovedColumn());
        // A null mark counts as not approved.
        node.approved = !approved.IsNull() && approved.ValueBit() != 0;
        m_pathNodes.emplace(nodeId, node);
    }
    int counter = 1;
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        const int from = static_cast<int>(row.GetField(table.GetNodeColumn()).Value());
        const int to = static_cast<int>(row.GetField(table.GetToNodeColumn()).Value());
        if (from == to)
            continue;
        auto fromNode = m_pathNodes.find(from);
        auto toNode = m_pathNodes.find(to);
        if (fromNode == m_pathNodes.end() || toNode == m_pathNodes.end())
            ThrowObjectSetOutOfRange(true);
        // The link keeps addresses of entries inside m_pathNodes. They stay valid as nodes are
        // added because a std::map does not move its elements.
        m_pathLinks.emplace(counter,
                            MakePathLink(counter, &fromNode->second.entry, &toNode->second.entry,
                                         row.GetField(table.GetAndOrColumn()).ValueInt()));
        ++counter;
    }
}

// Each request keeps a pointer into the given nodes map, so that map must outlive the requests. A
// request at a node the map lacks throws. Keys are the request ids, so walking the map goes from
// the lowest id up.
void VBLApprovableSheet::LoadApprovalRequests(std::map<int, VBLRoutingNode>& nodes,
                                              std::map<int, VBLApprovalRequest>& requests) {
    const VBLApprovalRequestColumns& table = GetRequestTable();
    const std::unique_ptr<VSQLRowSet> read =
        SheetRows(m_aheadRequests, table.GetTableName(), table.GetSheetIdColumn());
    VSQLRowSet& rows = *read;
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        auto node = nodes.find(static_cast<int>(row.GetField(table.GetNodeColumn()).Value()));
        if (node == nodes.end())
            ThrowObjectSetOutOfRange(true);
        VBLApprovalRequest request{row.GetField(table.GetIdColumn()),
                                   row.GetField(table.GetEffectiveDateColumn()),
                                   VBLUser(m_database, row.GetField(table.GetApproverColumn())),
                                   &node->second,
                                   VBLAccessMask(row.GetField(table.GetMaskColumn()).Value()),
                                   row.GetField(table.GetForwardColumn()).ValueBit(),
                                   nullptr};
        // Without a line type the line stays null: the request is then not tied to a single line.
        if (const VBLApprovableLineType* type = table.GetLineType(row))
            request.line = GetApprovableLine(*type, table.GetLineId(row));
        requests.emplace(static_cast<int>(request.id.Value()), request);
    }
}

// Gives the caller request objects of its own, apart from those in m_requests. The sheet is loaded
// first because the requests point into m_pathNodes; they can be used only as long as that loaded
// path copy stays. Requests already in the caller's map under the same id are kept.
void VBLApprovableSheet::GetApprovalRequests(std::map<int, VBLApprovalRequest>& requests) {
    EnsureRequestsLoaded();
    LoadApprovalRequests(m_pathNodes, requests);
}

// Loads path copy and requests once, then builds m_nodeIndex, which ties each node to its links
// and pending requests. The order is fixed: requests need the nodes, and NodeEntry throws for a
// node not yet indexed.
void VBLApprovableSheet::EnsureRequestsLoaded() {
    if (m_requestsLoaded)
        return;
    try {
        LoadPathCopy();
        LoadApprovalRequests(m_pathNodes, m_requests);
        for (auto& [nodeId, node] : m_pathNodes)
            m_nodeIndex[nodeId].node = &node;
        for (auto& [linkId, link] : m_pathLinks) {
            NodeEntry(link.from->GetKey()).outgoing[linkId] = &link;
            NodeEntry(link.to->GetKey()).incoming[linkId] = &link;
        }
        for (auto& [requestId, request] : m_requests)
            NodeEntry(request.node->GetNodeId()).requests[requestId] = &request;
    } catch (...) {
        // A half-built state is cleared, so that the next call starts with empty maps instead of
        // adding to leftovers.
        UnloadRequests();
        throw;
    }
    // A node is reached when its oldest pending request was not made ahead of routing.
    for (auto& [nodeId, entry] : m_nodeIndex) {
        (void)nodeId;
        // The map is ordered by request id, so begin() is the oldest. With request 12 made ahead
        // and request 15 not, request 12 decides and the node is not marked here.
        if (!entry.requests.empty() && !entry.requests.begin()->second->forwardGenerated)
            entry.node->reached = 1;
    }
    m_requestsLoaded = true;
}

// Stores one request and, if the sheet's requests are loaded, adds it to the memory state as well.
// The request must have a node, as its id and approver type are written. If nothing is loaded yet,
// a later load finds the new row.
void VBLApprovableSheet::AddApprovalRequest(const VBLApprovalRequest& request, VSQLDatum* id) {
    const VBLApprovalRequestColumns& table = GetRequestTable();
    VSQLTransaction transaction(m_database);
    VSQLRowSet rows(m_database, table.GetTableName());
    Row& row = *rows.AddRow();
    row.GetField(table.GetSheetIdColumn()).Assign(GetSheetId());
    row.GetField(table.GetEffectiveDateColumn()).Assign(request.effectiveDate);
    row.GetField(table.GetApproverColumn()).Assign(request.approver.GetId());
    row.GetField(table.GetNodeColumn()).SetValue(static_cast<uint32_t>(request.node->GetNodeId()));
    row.GetField(table.GetApproverTypeColumn())
        .Assign(request.node->GetApproverType()->GetApproverTypeId());
    row.GetField(table.GetMaskColumn()).SetValue(request.mask.GetMask());
    row.GetField(table.GetForwardColumn()).Assign(Bit(request.forwardGenerated));
    if (request.line)
        row.GetField(table.GetLineIdColumn(request.line->GetLineType()))
            .Assign(request.line->GetId());
    const VSQLDatum due = GetApprovalDueDate();
    VSQLDatum& dueColumn = row.GetField(table.GetDueDateColumn());
    // Without a due date a nullable column is left alone, while one that must have a value gets
    // today's date.
    if (!due.IsNull())
        dueColumn.Assign(due);
    else if (!dueColumn.IsNullable())
        dueColumn.SetValue(VBLClock::Today());
    rows.Insert(1);
    // The new id is read from the row after the insert, and handed to the caller only after the
    // commit.
    const VSQLDatum newId = row.GetField(table.GetIdColumn());
    transaction.Commit();
    if (id)
        *id = newId;
    if (m_requestsLoaded) {
        VBLApprovalRequest copy = request;
        copy.id = newId;
        const int key = static_cast<int>(newId.Value());
        // The index has to point at the copy held in m_requests, not at the caller's object, which
        // may go away. Map elements keep their address when more requests are added.
        VBLApprovalRequest& held = m_requests.insert_or_assign(key, copy).first->second;
        NodeEntry(request.node->GetNodeId()).requests[key] = &held;
    }
}

// Looks through the node index and not m_requests, because the Remove methods take requests out of
// the index only. Requests made ahead of routing count too.
bool VBLApprovableSheet::IsWaitingForApprover(const VBLUser& user) {
    EnsureRequestsLoaded();
    for (auto& [nodeId, entry] : m_nodeIndex) {
        (void)nodeId;
        for (auto& [requestId, request] : entry.requests) {
            (void)requestId;
            if (request->approver == user)
                return true;
        }
    }
    return false;
}

// Deletes the stored requests and empties the index entries, while the objects stay in m_requests.
// If the index has not been filled, the loop simply has nothing to do.
void VBLApprovableSheet::RemoveAllRequests() {
    const VBLApprovalRequestColumns& table = GetRequestTable();
    m_database->DeleteWhere(table.GetTableName(), SheetCondition(table.GetSheetIdColumn()));
    for (auto& [nodeId, entry] : m_nodeIndex) {
        (void)nodeId;
        entry.requests.clear();
    }
}

void VBLApprovableSheet::RemoveLineRequests(const VBLApprovableLineType& type,
                                            const VSQLDatum& lineId) {
    const VBLApprovalRequestColumns& table = GetRequestTable();
    m_database->DeleteWhere(table.GetTableName(),
                            WhereAnd(WhereEqual(table.GetLineIdColumn(type), lineId),
                                     SheetCondition(table.GetSheetIdColumn())));
    for (auto& [nodeId, entry] : m_nodeIndex) {
        (void)nodeId;
        std::erase_if(entry.requests, [&](const auto& pair) {
            const VBLApprovableLine* line = pair.second->line;
            return line && line->GetLineType().GetValue() == type.GetValue() &&
                   !line->GetId().IsNull() && line->GetId().Value() == lineId.Value();
        });
    }
}

void VBLApprovableSheet::RemoveNodeApproverRequests(VBLRoutingNode& node, const VBLUser& user) {
    const VBLApprovalRequestColumns& table = GetRequestTable();
    m_database->DeleteWhere(
        table.GetTableName(),
        WhereAnd(WhereAnd(SheetCondition(table.GetSheetIdColumn()),
                          WhereEqual(table.GetNodeColumn(), IntDatum(node.GetNodeId()))),
                 WhereEqual(table.GetApproverColumn(), user.GetId())));
    // The check is needed because NodeEntry throws when the index is not filled. The methods that
    // loop over the whole index can do without it.
    if (m_requestsLoaded)
        std::erase_if(NodeEntry(node.GetNodeId()).requests,
                      [&](const auto& pair) { return pair.second->approver == user; });
}

// Clears one node for all approvers, where RemoveNodeApproverRequests takes out a single
// approver's requests and leaves the others waiting.
void VBLApprovableSheet::RemoveNodeRequests(VBLRoutingNode& node) {
    const VBLApprovalRequestColumns& table = GetRequestTable();
    m_database->DeleteWhere(table.GetTableName(),
                            WhereAnd(WhereEqual(table.GetNodeColumn(), IntDatum(node.GetNodeId())),
                                     SheetCondition(table.GetSheetIdColumn())));
    if (m_requestsLoaded)
        NodeEntry(node.GetNodeId()).requests.clear();
}

// Takes the user's requests off every node of the sheet; requests to other approvers at the same
// nodes stay.
void VBLApprovableSheet::RemoveApproverRequests(const VBLUser& user) {
    const VBLApprovalRequestColumns& table = GetRequestTable();
    m_database->DeleteWhere(table.GetTableName(),
                            WhereAnd(SheetCondition(table.GetSheetIdColumn()),
                                     WhereEqual(table.GetApproverColumn(), user.GetId())));
    for (auto& [nodeId, entry] : m_nodeIndex) {
        (void)nodeId;
        std::erase_if(entry.requests,
                      [&](const auto& pair) { return pair.second->approver == user; });
    }
}

// Removes the requests made ahead of routing and keeps the rest. The reached marks of the nodes
// are not changed here.
void VBLApprovableSheet::RemoveForwardGeneratedRequests() {
    const VBLApprovalRequestColumns& table = GetRequestTable();
    m_database->DeleteWhere(table.GetTableName(),
                            WhereAnd(SheetCondition(table.GetSheetIdColumn()),
                                     WhereEqual(table.GetForwardColumn(), Bit(1))));
    for (auto& [nodeId, entry] : m_nodeIndex) {
        (void)nodeId;
        std::erase_if(entry.requests,
                      [](const auto& pair) { return pair.second->forwardGenerated != 0; });
    }
}

// Writes the mark to each stored row of the node: one with links to two others has two rows, and
// both must agree. The node object itself is not touched, and with no matching row nothing is
// updated.
void VBLApprovableSheet::SetNodeApproved(VBLRoutingNode& node, bool approved) {
    const VBLApprovalPathColumns& table = GetPathTable();
    VSQLTransaction transaction(m_database);
    VSQLRowSet rows(m_database, table.GetTableName());
    rows.Select(WhereAnd(SheetCondition(table.GetSheetIdColumn()),
                         WhereEqual(table.GetNodeColumn(), IntDatum(node.GetNodeId()))));
    for (int i = 0; i < rows.GetRowCount(); ++i)
        rows.GetRow(i).GetField(table.GetApprovedColumn()).Assign(Bit(approved));
    if (rows.GetRowCount() > 0)
        rows.Update();
    transaction.Commit();
}

// Deletes the stored rows only. Unlike CopyApprovalPath it does not unload, so nodes and links
// already in memory remain.
void VBLApprovableSheet::DeletePathCopy() {
    const VBLApprovalPathColumns& table = GetPathTable();
    m_database->DeleteWhere(table.GetTableName(), SheetCondition(table.GetSheetIdColumn()));
}
