/*
 * Keeps a graph of approval nodes and links in memory and stores it as flat rows, one per link
 * plus a self row for a node that no link leaves. Nodes are read on first need and then stay
 * loaded. SetApprovalPathNodeSet swaps the whole graph and refuses cycles, and Save writes the
 * path row and then, if the nodes changed, deletes and reinserts the node rows. Links point at
 * entries in m_nodes, and those point at objects in m_approverTypes, so the three containers are
 * filled and emptied in a fixed order.
 */
#include "business/approval/VBLApprovalPath.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/sources/VDSException.h"

#include <map>
#include <set>

namespace {

const VBLObjectDescription pathKind{u"VBLApprovalPath",  u"ApprovalPath",
                                    u"Object is null.",  true,
                                    u"LoadApprovalPath", u"SaveApprovalPath"};

VSQLDatum IntId(int value) {
    return VSQLInt::VSQLIntFromValue(value);
}

} // namespace

VBLApprovalPathLink MakePathLink(int id, VBLKeyedEntry* from, VBLKeyedEntry* to, int andOr) {
    VBLApprovalPathLink link;
    link.id = IntId(id);
    link.from = from;
    link.to = to;
    link.andOr = andOr;
    return link;
}

// The entries carry only a pointer to their approver type, so whatever owns those objects for the
// other set must outlive this one too.
void VBLApprovalPathNodeSet::AddAll(VBLApprovalPathNodeSet& other) {
    for (unsigned int i = 0; i < other.GetCount(); ++i)
        Add(other.GetObjectAt(i));
}

// Nodes 1, 2 and 3 with the single link 1 to 2 give the rows (1,2), (2,2) and (3,3). The self rows
// matter because loading finds nodes by the NodeId column alone, so a node that appeared only as a
// link's target would be lost.
std::vector<VBLPathRow> PathRows(VBLApprovalPathNodeSet& nodes, VBLApprovalPathLinkSet& links) {
    std::vector<VBLPathRow> rows;
    std::set<int> linked;
    for (unsigned int i = 0; i < links.GetCount(); ++i) {
        VBLApprovalPathLink& link = links.GetObjectAt(i);
        rows.push_back({link.from->GetKey(), link.to->GetKey(), link.andOr,
                        link.from->GetObject()->GetApproverTypeId()});
        linked.insert(link.from->GetKey());
    }
    for (unsigned int i = 0; i < nodes.GetCount(); ++i) {
        VBLKeyedEntry& node = nodes.GetObjectAt(i);
        if (!linked.count(node.GetKey()))
            rows.push_back(
                {node.GetKey(), node.GetKey(), 1, node.GetObject()->GetApproverTypeId()});
    }
    return rows;
}

bool HasCycle(VBLApprovalPathNodeSet& nodes, VBLApprovalPathLinkSet& links) {
    // Depth-first colouring over every node, so that a cycle no first node reaches is found
    // as well as one that a first node reaches.
    std::map<int, std::vector<int>> next;
    // Indexing creates an empty list for each node, which lets the check below tell a known node
    // without links from an unknown one.
    for (unsigned int i = 0; i < nodes.GetCount(); ++i)
        next[nodes.GetKeyAt(i)];
    for (unsigned int i = 0; i < links.GetCount(); ++i) {
        VBLApprovalPathLink& link = links.GetObjectAt(i);
        if (!next.count(link.from->GetKey()) || !next.count(link.to->GetKey()))
            ThrowObjectSetOutOfRange(true);
        next[link.from->GetKey()].push_back(link.to->GetKey());
    }
    enum { WHITE, GREY, BLACK };
    std::map<int, int> colour;
    // WHITE is 0, the value a missing map entry starts with, so a node not visited yet reads as
    // WHITE without being set up first.
    for (const auto& [node, unused] : next) {
        (void)unused;
        if (colour[node] != WHITE)
            continue;
        // Each stack item is a node and the index of its next outgoing link to follow. The GREY
        // nodes are exactly those on the stack, that is, the current route.
        std::vector<std::pair<int, size_t>> stack{{node, 0}};
        colour[node] = GREY;
        while (!stack.empty()) {
            auto& [current, index] = stack.back();
            const std::vector<int>& out = next[current];
            if (index == out.size()) {
                colour[current] = BLACK;
                stack.pop_back();
                continue;
            }
            // The index moves on before anything is pushed, because emplace_back may move the
            // stack's storage and leave current and index dangling.
            const int to = out[index++];
            // With links 1 to 2, 2 to 3 and 3 to 2, node 2 is still GREY when node 3 points back
            // at it, so there is a cycle. In a diamond (1 to 2, 1 to 3, 2 to 4, 3 to 4) node 4 is
            // already BLACK when node 3 reaches it, which is a mere join and is allowed.
            if (colour[to] == GREY)
                return true;
            if (colour[to] == WHITE) {
                colour[to] = GREY;
                stack.emplace_back(to, 0);
            }
        }
    }
    return false;
}

VBLApprovalPath::VBLApprovalPath(ISQLDatabase* database, const VSQLDatum& id, int kind)
    : VBLObject(pathKind, database, id), m_kind(kind) {}

VBLApprovalPath::~VBLApprovalPath() = default;

void VBLApprovalPath::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
    row.GetField(u"Name").SetValue(u"");
    row.GetField(u"Type").SetValue(static_cast<uint32_t>(m_kind));
    MarkDirty();
}

void VBLApprovalPath::LoadApprovalPath() {
    Load();
}

Vantrel::String VBLApprovalPath::GetName() {
    return Field(u"Name").ValueString();
}

bool VBLApprovalPath::GetDisabled() {
    return Field(u"Disabled").ValueBit() != 0;
}

void VBLApprovalPath::SetName(const Vantrel::String& name) {
    SetField(u"Name", VSQLChar::VSQLCharFromValue(name));
}

void VBLApprovalPath::SetDisabled(bool disabled) {
    SetField(u"Disabled", VSQLBit::VSQLBitFromValue(disabled));
}

// Goes from the pointing side to the pointed-at side: links refer to node entries, and entries
// refer to the approver-type objects freed last.
void VBLApprovalPath::ClearNodes() {
    m_links.RemoveAll();
    m_nodes.RemoveAll();
    m_approverTypes.clear();
}

// The path owns the new approver type through m_approverTypes. Growth of that vector moves the
// unique_ptr but not the object, so the raw pointer in the entry stays good. The result is looked
// up in the set because the local entry ends with this call.
VBLKeyedEntry& VBLApprovalPath::AddNode(const VSQLDatum& nodeId, const VSQLDatum& approverTypeId) {
    m_approverTypes.push_back(CreateNodeApproverType(approverTypeId));
    const VBLKeyedEntry entry(IntId(static_cast<int>(nodeId.Value())),
                              m_approverTypes.back().get());
    m_nodes.Add(entry);
    return *m_nodes.Find(entry.GetKey());
}

void VBLApprovalPath::LoadApprovalPathNodes() {
    if (m_nodesLoaded)
        return;
    if (IsNull()) {
        // A new path's nodes are always written on save.
        m_nodesChanged = true;
        m_nodesLoaded = true;
        return;
    }
    VSQLRowSet rows(GetDatabase(), u"ApprovalPathNodes");
    rows.Select(WhereEqual(u"ApprovalPathId", GetId()));
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        const VSQLDatum& nodeId = row.GetField(u"NodeId");
        // A node with two outgoing links has two rows, for example (1,2) and (1,3), but becomes
        // one node. The approver type is taken from its first row.
        if (!m_nodes.Contains(static_cast<int>(nodeId.Value())))
            AddNode(nodeId, row.GetField(u"ApproverTypeId"));
    }
    // Links need a second pass, since a row may name a target whose own row comes later. Link ids
    // are not stored: they are numbered from 1 in row order, and self rows use up no number.
    int counter = 1;
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        const int from = static_cast<int>(row.GetField(u"NodeId").Value());
        const int to = static_cast<int>(row.GetField(u"ToNodeId").Value());
        if (from == to)
            continue;
        VBLKeyedEntry* fromNode = m_nodes.Find(from);
        VBLKeyedEntry* toNode = m_nodes.Find(to);
        if (!fromNode || !toNode)
            ThrowObjectSetOutOfRange(true);
        m_links.Add(MakePathLink(counter++, fromNode, toNode, row.GetField(u"AndOr").ValueInt()));
    }
    m_nodesLoaded = true;
}

VBLApprovalPathNodeSet& VBLApprovalPath::GetNodes() {
    LoadApprovalPathNodes();
    return m_nodes;
}

VBLApprovalPathLinkSet& VBLApprovalPath::GetLinks() {
    LoadApprovalPathNodes();
    return m_links;
}

void VBLApprovalPath::SaveApprovalPath() {
    Load();
    // The kind given at construction overrides whatever Type the loaded row holds.
    GetRow().GetField(u"Type").SetValue(static_cast<uint32_t>(m_kind));
    VBLObject::Save();
}

void VBLApprovalPath::SaveApprovalPathNodes() {
    LoadApprovalPathNodes();
    if (!m_nodesChanged)
        return;
    VBLTransaction action(GetDatabase());
    VBLTransaction::Record(*this);
    try {
        // The rows are replaced as a whole rather than compared one by one. Delete and insert
        // share one action, so the path is not left without its nodes if the insert fails.
        GetDatabase()->DeleteWhere(u"ApprovalPathNodes", WhereEqual(u"ApprovalPathId", GetId()));
        VSQLRowSet rows(GetDatabase(), u"ApprovalPathNodes");
        for (const VBLPathRow& p : PathRows(m_nodes, m_links)) {
            Row& row = *rows.AddRow();
            row.GetField(u"ApprovalPathId").Assign(GetId());
            row.GetField(u"NodeId").SetValue(static_cast<uint32_t>(p.nodeId));
            row.GetField(u"ToNodeId").SetValue(static_cast<uint32_t>(p.toNodeId));
            row.GetField(u"AndOr").SetValue(static_cast<uint32_t>(p.andOr));
            row.GetField(u"ApproverTypeId").Assign(p.approverTypeId);
        }
        if (rows.GetRowCount() > 0)
            rows.Insert();
    } catch (const Vantrel::Database::VDSSoftException& e) {
        // An integrity error alone is turned into the business error; other database errors pass
        // on unchanged.
        if (e.GetCode() != Vantrel::Database::DS_INTEGRITY)
            throw;
        Fail(VBLErrorCode::ALREADY_EXISTS, u"SaveApprovalPathNodes", u"Record already exists.");
    }
    m_nodesChanged = false;
    action.Commit();
}

void VBLApprovalPath::Save() {
    // The path row goes first because the node rows store the path's Id.
    RunBusinessAction(GetDatabase(), [this] {
        SaveApprovalPath();
        SaveApprovalPathNodes();
    });
}

std::function<void()> VBLApprovalPath::CaptureState() {
    // The returned function puts back the base state and then the changed flag as it was at
    // capture. It does not restore the nodes or links, and it holds this, so it must not be called
    // after the path is gone.
    return [this, base = VBLObject::CaptureState(), changed = m_nodesChanged] {
        base();
        m_nodesChanged = changed;
    };
}

void VBLApprovalPath::CheckNodeKinds(VBLApprovalPathNodeSet& nodes, const char16_t* className) {
    for (unsigned int i = 0; i < nodes.GetCount(); ++i)
        if (nodes.GetObjectAt(i).GetObject()->GetKind() != m_kind)
            ThrowBLSoft(VBLErrorCode::WRONG_APPROVER_TYPE, className, u"SetApprovalPathNodeSet",
                        u"Invalid ApproverType.");
}

void VBLApprovalPath::SetApprovalPathNodeSet(VBLApprovalPathNodeSet& nodes,
                                             VBLApprovalPathLinkSet& links) {
    // Loading first sets m_nodesLoaded. Otherwise a later GetNodes would read the stored rows into
    // the newly set graph.
    LoadApprovalPathNodes();
    ClearNodes();
    for (unsigned int i = 0; i < nodes.GetCount(); ++i) {
        VBLKeyedEntry& given = nodes.GetObjectAt(i);
        AddNode(given.GetId(), given.GetObject()->GetApproverTypeId());
    }
    for (unsigned int i = 0; i < links.GetCount(); ++i) {
        VBLApprovalPathLink& given = links.GetObjectAt(i);
        // The ends are looked up again by key, so that the new links point at this path's own
        // entries and not at the caller's. Unlike on loading, the given link ids are kept.
        VBLKeyedEntry* from = m_nodes.Find(given.from->GetKey());
        VBLKeyedEntry* to = m_nodes.Find(given.to->GetKey());
        if (!from || !to)
            ThrowObjectSetOutOfRange(true);
        m_links.Add(MakePathLink(static_cast<int>(given.id.Value()), from, to, given.andOr));
    }
    m_nodesChanged = true;
    // A link from a node to itself is also refused here: the node is GREY when its own link is
    // followed. This matters for storage, where equal ends mean a node without outgoing links.
    if (HasCycle(m_nodes, m_links))
        Fail(VBLErrorCode::CIRCULAR_PATH, u"SetApprovalPathNodeSet", u"Circular reference.");
    // The approver type's Id is all that is taken from the local object, as AddNode makes one that
    // the path owns.
    if (m_nodes.GetCount() == 0) {
        const VBLApproverType system = VBLApproverType::GetSystemApproverType(GetDatabase());
        AddNode(IntId(1), system.GetId());
    }
}

bool VBLApprovalPath::NameTaken(ISQLDatabase* database, int kind, const Vantrel::String& name,
                                const VSQLDatum* exceptId) {
    VSQLDatum type = VSQLDatum::VSQLDatumOfType(TYPE_INT);
    type = static_cast<uint32_t>(kind);
    const VSQLQuery named =
        WhereAnd(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name.GetText())),
                 WhereEqual(u"Type", type));
    VSQLRowSet rows(database, u"ApprovalPath");
    // With exceptId, a path that keeps its own name does not count as a clash with itself.
    rows.Select(exceptId ? WhereAnd(named, WhereNotEqual(u"Id", *exceptId)) : named, nullptr, 0, 1);
    return rows.GetRowCount() > 0;
}

VSQLDatum VBLApprovalPath::DefaultPathId(ISQLDatabase* database, const char16_t* column) {
    VSQLRowSet rows(database, u"SystemInformation");
    rows.Select(nullptr, nullptr, 0, 1);
    return rows.GetRowCount() == 0 ? VSQLDatum() : rows.GetRow(0).GetField(column);
}
