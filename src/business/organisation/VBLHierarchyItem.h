// Items of the tree tables (units, tasks): every row knows its parent (ParentId, null for a top
// item), the top item of its tree (RootId, a top item's own Id) and its sort path
// (HierarchyLevel): the parent's path followed by the item's five-digit number among its
// siblings and a point, as "00000." for the first top item and "00000.00003." for the fourth
// child of it. Sorting a table by the path as text lists every item after its parent and
// before its parent's next sibling, and the rows whose path begins with an item's path are
// that item's subtree.
//
// VBLHierarchyItem loads and saves the tree columns of one row, numbers a new child after the
// largest sibling number (gaps are not filled), and moves an item under another parent. A move
// refuses a parent inside the item's own subtree, and when the moved item is saved its whole
// subtree follows it (paths, roots and, with levels, the ancestor columns), in the same
// transaction. Deleting an item deletes its subtree through the catalogue's delete rules.
//
// VBLHierarchyItemWithLevel adds LevelCount and the ancestor columns Level1..LevelN (the Id of
// every ancestor, top first; null above LevelCount) and copies whole subtrees under another
// item.
//
// Both follow the business-object convention (VBLObject.h); every refusal is a
// VBLObjectSoftException of class "VBLHierarchyItem" unless noted.
#pragma once

#include "business/base/VBLObject.h"

#include <memory>
#include <vector>

class VBLHierarchyItem : public VBLObject {
public:
    // A new item of the table.
    VBLHierarchyItem(ISQLDatabase* database, const char16_t* table);
    // A stored item, read on first use.
    VBLHierarchyItem(ISQLDatabase* database, const char16_t* table, const VSQLDatum& id);
    VBLHierarchyItem(const VBLHierarchyItem& other);
    VBLHierarchyItem& operator=(const VBLHierarchyItem& other);
    ~VBLHierarchyItem() override;

    // The Id, loaded and changed flags, the row when the other is loaded, and the tree values.
    void CopyFrom(const VBLHierarchyItem& other) { *this = other; }

    const char16_t* GetTableName() const { return GetDescription().table; }

    VSQLDatum GetRootId();
    VSQLDatum GetParentId();
    Vantrel::String GetHierarchyLevel();
    void SetRootId(const VSQLDatum& id);
    void SetParentId(const VSQLDatum& id);
    void SetHierarchyLevel(const Vantrel::String& level);
    bool IsTopLevel();

    // Equal when both Ids are null or both are set and equal.
    bool operator==(const VBLHierarchyItem& other) const;
    bool operator!=(const VBLHierarchyItem& other) const { return !(*this == other); }

    // The path a new child of the parent gets: the parent's path and the number after the
    // largest of its children's (a parent with a null Id: the top level).
    Vantrel::String GetNextHierarchyLevel(VBLHierarchyItem& parent);

    // Moves the item under the parent (a null parent: to the top level, as the root of its own
    // tree). Nothing changes when the parent is the item's parent already. 616
    // "VBLHierarchyItem::SetParent - The parent is inside the item's subtree." when the parent
    // is the item itself or one of its descendants.
    virtual void SetParent(VBLHierarchyItem& parent);

    // This object becomes a copy of the source that a save inserts as a new row: the source's
    // row and values, a null Id, an empty path, and a null RootId for a top item.
    void CopyAsNew(VBLHierarchyItem& source);

    // Reads into the row set (on the item's table) the items below the one with the path and
    // the Id, in path order.
    void SelectDescendants(VSQLRowSet& rows, const Vantrel::String& level, const VSQLDatum& id);

    std::function<void()> CaptureState() override;

protected:
    void ReadRow(const Row& row) override;
    void WriteRow(Row& row) override;
    void PrepareInsert(Row& row) override;
    // Makes a new top item its own root, and moves the subtree of a moved item with it.
    void SaveParts() override;

    // Puts the item under the parent without loading it (for items that place themselves
    // while they load): ParentId, RootId and the next path under the parent.
    void PlaceUnder(VBLHierarchyItem& parent);

    // Rewrites one descendant row of a moved item: the new path is given; the root and, with
    // levels, the ancestor columns are the item's to set.
    virtual void MoveDescendant(Row& row, const Vantrel::String& level);

private:
    // Whether the item is the given Id or an ancestor of it, by walking up the parents.
    bool IsSelfOrAncestorOf(const VSQLDatum& id);

    VSQLDatum m_rootId;
    VSQLDatum m_parentId;
    Vantrel::String m_level;
    // The path as stored, to find the subtree of a moved item.
    Vantrel::String m_storedLevel;
    bool m_inserting = false;
};

class VBLHierarchyItemWithLevel : public VBLHierarchyItem {
public:
    // A new item with maxLevels null ancestor columns and LevelCount 0.
    VBLHierarchyItemWithLevel(ISQLDatabase* database, const char16_t* table, int maxLevels);
    VBLHierarchyItemWithLevel(ISQLDatabase* database, const char16_t* table, int maxLevels,
                              const VSQLDatum& id);
    VBLHierarchyItemWithLevel(const VBLHierarchyItemWithLevel& other) = default;
    VBLHierarchyItemWithLevel& operator=(const VBLHierarchyItemWithLevel& other) = default;
    ~VBLHierarchyItemWithLevel() override;

    int GetMaxLevels() const { return static_cast<int>(m_levels.size()); }
    // 616 "VBLHierarchyItemWithLevel::SetLevel - Out of range." for an index outside
    // 0..maxLevels-1 (both operations).
    VSQLDatum GetLevel(int index);
    void SetLevel(int index, const VSQLDatum& id);
    int GetLevelCount();
    void SetLevelCount(int count);

    // The ancestors of a child of the parent: the parent's ancestors and the parent. A parent
    // at the deepest level has no room for a child: Vantrel::Exception ERROR_OUTOFRANGE, and
    // nothing changes. A null parent gives no ancestors.
    void SetLevelsFromParent(VBLHierarchyItemWithLevel& parent);
    // SetParent and SetLevelsFromParent, refused as a whole when the parent has no room.
    virtual void SetParentWithLevels(VBLHierarchyItemWithLevel& parent);

    // Saves the item; classes with parts of their own save them too.
    virtual void SaveAll() { Save(); }

    // Copies the subtree below the source (not the source) under this item, keeping its order:
    // each copy's path is this item's path followed by the tail of the original's path below
    // the source. All or nothing, in one transaction. 602 "VBLHierarchyItem::CopyChildren -
    // Parent object is null." when this item has no Id.
    void CopyChildren(VBLHierarchyItemWithLevel& source);

    std::function<void()> CaptureState() override;

protected:
    void ReadRow(const Row& row) override;
    void WriteRow(Row& row) override;
    void SaveParts() override;
    void MoveDescendant(Row& row, const Vantrel::String& level) override;

    // For CopyChildren: a new, unsaved copy of the stored item with the Id (made by
    // CopyAsNew), and the save of a copy once its place in the tree is set. Items with parts
    // of their own copy and save those too.
    virtual std::unique_ptr<VBLHierarchyItemWithLevel> NewCopyOf(const VSQLDatum& originalId);
    virtual void SaveCopy(VBLHierarchyItemWithLevel& copy);

private:
    void CheckIndex(int index) const;
    // The ancestor columns of an item below this one: this item's ancestors, this item, then
    // the given ancestors below it, top first; ERROR_OUTOFRANGE past the maximum.
    std::vector<VSQLDatum> LevelsBelow(const std::vector<VSQLDatum>& below) const;

    int m_levelCount = 0;
    std::vector<VSQLDatum> m_levels;
    // The ancestors as stored, to rewrite the subtree of a moved item.
    int m_storedLevelCount = 0;
};
