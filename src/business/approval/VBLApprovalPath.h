// Approval paths: a named, directed graph of approval steps of one sheet kind (0 timesheet,
// 1 expense sheet, 2 time-off request). Each node names an approver type; each link says that
// one node follows another, with an AND/OR value that routing reads (0 OR, else AND). Stored
// as one ApprovalPath row and ApprovalPathNodes rows: a link row per link (carrying its
// from-node's approver type) and a self row for each node that no link leaves.
//
// A kind class says how its nodes' approver types are made (CreateNodeApproverType) and
// refuses nodes of another kind in SetApprovalPathNodeSet (CheckNodeKinds) before the base.
#pragma once

#include "business/approval/VBLSheetApproverType.h"
#include "business/base/VBLObject.h"
#include "business/base/VBLObjectSet.h"

#include <memory>
#include <vector>

// A node: its NodeId and its approver-type object (not owned).
class VBLKeyedEntry {
public:
    VBLKeyedEntry(const VSQLDatum& id, VBLSheetApproverType* object) : m_id(id), m_object(object) {}
    virtual ~VBLKeyedEntry() = default;
    VBLKeyedEntry(const VBLKeyedEntry&) = default;
    VBLKeyedEntry& operator=(const VBLKeyedEntry&) = default;

    const VSQLDatum& GetId() const { return m_id; }
    int GetKey() const { return static_cast<int>(m_id.Value()); }
    VBLSheetApproverType* GetObject() const { return m_object; }

private:
    VSQLDatum m_id;
    VBLSheetApproverType* m_object;
};

// A link between two node entries (not owned).
struct VBLApprovalPathLink {
    VSQLDatum id;
    VBLKeyedEntry* from = nullptr;
    VBLKeyedEntry* to = nullptr;
    int andOr = 1;
    VSQLDatum GetId() const { return id; }
};

class VBLApprovalPathNodeSet : public VBLObjectSet<VBLKeyedEntry> {
public:
    VBLApprovalPathNodeSet() = default;
    explicit VBLApprovalPathNodeSet(ISQLDatabase*) {}
    void AddAll(VBLApprovalPathNodeSet& other);
    // The held entry at the position (ascending NodeId).
    VBLKeyedEntry& GetObject(unsigned int position) { return GetObjectAt(position); }
};

class VBLApprovalPathLinkSet : public VBLObjectSet<VBLApprovalPathLink> {
public:
    VBLApprovalPathLinkSet() = default;
    explicit VBLApprovalPathLinkSet(ISQLDatabase*) {}
    VBLApprovalPathLink& GetObject(unsigned int position) { return GetObjectAt(position); }
};

// A link as the ints of its ends (the form of the stored rows).
VBLApprovalPathLink MakePathLink(int id, VBLKeyedEntry* from, VBLKeyedEntry* to, int andOr);

class VBLApprovalPath : public VBLObject {
public:
    enum Kind : int { TIMESHEET = 0, EXPENSE = 1, TIME_OFF_REQUEST = 2 };

    VBLApprovalPath(ISQLDatabase* database, const VSQLDatum& id, int kind);
    VBLApprovalPath(const VBLApprovalPath&) = delete;
    VBLApprovalPath& operator=(const VBLApprovalPath&) = delete;
    ~VBLApprovalPath() override;

    // Replaces the nodes and links: only the approver types' Ids of the given nodes are taken.
    // 616 for a link whose end is not a given node; 634 "VBLApprovalPath::SetApprovalPathNodeSet
    // - Circular reference." for a set with a cycle; an empty set becomes one node of the system
    // approver type.
    virtual void SetApprovalPathNodeSet(VBLApprovalPathNodeSet& nodes,
                                        VBLApprovalPathLinkSet& links);
    // A new approver-type object of the path's kind (the caller owns it).
    virtual std::unique_ptr<VBLSheetApproverType> CreateNodeApproverType(const VSQLDatum& id) = 0;
    virtual void LoadApprovalPath();
    virtual void LoadApprovalPathNodes();
    virtual void SaveApprovalPath();
    virtual void SaveApprovalPathNodes();

    // The row and then the node rows, in one action.
    void Save();

    int GetType() const { return m_kind; }
    // The default path of a sheet kind: the column of the first SystemInformation row (null
    // when there is none).
    static VSQLDatum DefaultPathId(ISQLDatabase* database, const char16_t* column);
    // Whether a path of the kind other than the one of exceptId (none given: any path of the
    // kind) carries the name.
    static bool NameTaken(ISQLDatabase* database, int kind, const Vantrel::String& name,
                          const VSQLDatum* exceptId);
    Vantrel::String GetName();
    bool GetDisabled();
    void SetName(const Vantrel::String& name);
    void SetDisabled(bool disabled);

    // Read access; each loads the nodes first.
    VBLApprovalPathNodeSet& GetNodes();
    VBLApprovalPathLinkSet& GetLinks();

    std::function<void()> CaptureState() override;

protected:
    void SetDefaults(Row& row) override;
    // 617 "<className>::SetApprovalPathNodeSet - Invalid ApproverType." when a node's approver
    // type is of another kind than the path.
    void CheckNodeKinds(VBLApprovalPathNodeSet& nodes, const char16_t* className);

private:
    // Adds a node of a new approver-type object for the Id; returns its entry.
    VBLKeyedEntry& AddNode(const VSQLDatum& nodeId, const VSQLDatum& approverTypeId);
    void ClearNodes();

    int m_kind;
    bool m_nodesLoaded = false;
    bool m_nodesChanged = false;
    std::vector<std::unique_ptr<VBLSheetApproverType>> m_approverTypes;
    VBLApprovalPathNodeSet m_nodes;
    VBLApprovalPathLinkSet m_links;
};

// The approval path rows of any form (path nodes or a sheet's path copy), built from nodes and
// links: one row per link in link order, then a self row (AndOr 1) per node no link leaves.
struct VBLPathRow {
    int nodeId;
    int toNodeId;
    int andOr;
    VSQLDatum approverTypeId;
};
std::vector<VBLPathRow> PathRows(VBLApprovalPathNodeSet& nodes, VBLApprovalPathLinkSet& links);

// Whether the links between the nodes hold a cycle anywhere (reached from a first node or
// not). 616 for a link whose end is not among the nodes.
bool HasCycle(VBLApprovalPathNodeSet& nodes, VBLApprovalPathLinkSet& links);
