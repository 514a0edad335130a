#include "business/organisation/VBLHierarchyItem.h"

#include "base/Exception.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

using Vantrel::String;

namespace {

const char16_t* const CLASS = u"VBLHierarchyItem";

// One description per tree table, made on first use and kept for the process, so that the
// objects of a table share it.
const VBLObjectDescription& DescriptionOf(const char16_t* table) {
    static std::mutex mutex;
    static std::map<std::u16string, VBLObjectDescription> descriptions;
    std::lock_guard<std::mutex> lock(mutex);
    auto [entry, added] = descriptions.try_emplace(
        std::u16string(table),
        VBLObjectDescription{CLASS, nullptr, u"HierarchyItem is null.", true});
    if (added)
        entry->second.table = entry->first.c_str();
    return entry->second;
}

VSQLDatum NullReference() {
    return VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
}

// The value of an Id as a nullable reference, whatever key type held it.
VSQLDatum Reference(const VSQLDatum& id) {
    if (id.IsNull())
        return NullReference();
    return VSQLReference::VSQLReferenceFromValue(id.Value(), SQL_NULLABLE);
}

bool SameId(const VSQLDatum& a, const VSQLDatum& b) {
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    return a.Value() == b.Value();
}

void WriteId(Row& row, const char16_t* column, const VSQLDatum& id) {
    VSQLDatum& field = row.GetField(column);
    if (id.IsNull())
        field.Null();
    else
        field.SetValue(id.Value());
}

String ReadLevel(const Row& row) {
    const VSQLDatum& field = row.GetField(u"HierarchyLevel");
    return field.IsNull() ? String() : field.ValueString().Trim();
}

void WriteLevel(Row& row, const String& level) {
    VSQLDatum& field = row.GetField(u"HierarchyLevel");
    if (level.IsEmpty())
        field.Null();
    else
        field.SetValue(level);
}

String LevelColumn(int index) {
    String name;
    name.Printf(u"Level%d", index + 1);
    return name;
}

} // namespace

// --- VBLHierarchyItem ---

VBLHierarchyItem::VBLHierarchyItem(ISQLDatabase* database, const char16_t* table)
    : VBLObject(DescriptionOf(table), database), m_rootId(NullReference()),
      m_parentId(NullReference()) {}

VBLHierarchyItem::VBLHierarchyItem(ISQLDatabase* database, const char16_t* table,
                                   const VSQLDatum& id)
    : VBLObject(DescriptionOf(table), database, id), m_rootId(NullReference()),
      m_parentId(NullReference()) {}

VBLHierarchyItem::VBLHierarchyItem(const VBLHierarchyItem& other) = default;
VBLHierarchyItem& VBLHierarchyItem::operator=(const VBLHierarchyItem& other) = default;
VBLHierarchyItem::~VBLHierarchyItem() = default;

VSQLDatum VBLHierarchyItem::GetRootId() {
    Load();
    return m_rootId;
}

VSQLDatum VBLHierarchyItem::GetParentId() {
    Load();
    return m_parentId;
}

String VBLHierarchyItem::GetHierarchyLevel() {
    Load();
    return m_level;
}

void VBLHierarchyItem::SetRootId(const VSQLDatum& id) {
    Load();
    m_rootId = Reference(id);
    MarkDirty();
}

void VBLHierarchyItem::SetParentId(const VSQLDatum& id) {
    Load();
    m_parentId = Reference(id);
    MarkDirty();
}

void VBLHierarchyItem::SetHierarchyLevel(const String& level) {
    Load();
    m_level = level;
    MarkDirty();
}

bool VBLHierarchyItem::IsTopLevel() {
    Load();
    return m_parentId.IsNull();
}

bool VBLHierarchyItem::operator==(const VBLHierarchyItem& other) const {
    return SameId(GetId(), other.GetId());
}

String VBLHierarchyItem::GetNextHierarchyLevel(VBLHierarchyItem& parent) {
    String prefix;
    VSQLQuery siblings;
    if (parent.IsNull()) {
        siblings = WhereIsNull(u"ParentId");
    } else {
        prefix = parent.GetHierarchyLevel();
        siblings = WhereEqual(u"ParentId", Reference(parent.GetId()));
    }
    // The greatest level alone, which an index on the parent and the level answers without
    // reading every sibling: adding an item costs the same however many it has.
    VSQLFieldList last;
    last.Add(VSQLFieldListEntry(String(u"HierarchyLevel"), AGGREGATE_MAX));
    VSQLRowSet rows(GetDatabase(), GetTableName(), last);
    rows.Select(siblings);
    int number = 0;
    if (rows.GetRowCount() > 0 && !rows.GetRow(0).GetField(u"HierarchyLevel").IsNull()) {
        const String last = ReadLevel(rows.GetRow(0));
        number = last.MidToEnd(prefix.GetLength()).ToInt() + 1;
    }
    String level;
    level.Printf(u"%s%05d.", prefix.GetText(), number);
    return level;
}

bool VBLHierarchyItem::IsSelfOrAncestorOf(const VSQLDatum& id) {
    // Walks up from the Id; the set stops a walk through rows that already form a loop.
    std::set<uint32_t> seen;
    VSQLDatum current = Reference(id);
    VSQLRowSet rows(GetDatabase(), GetTableName());
    while (!current.IsNull() && seen.insert(current.Value()).second) {
        if (SameId(current, GetId()))
            return true;
        rows.Select(WhereEqual(u"Id", current));
        if (rows.GetRowCount() == 0)
            return false;
        current = Reference(rows.GetRow(0).GetField(u"ParentId"));
    }
    return false;
}

void VBLHierarchyItem::SetParent(VBLHierarchyItem& parent) {
    Load();
    const VSQLDatum parentId = Reference(parent.GetId());
    if (SameId(m_parentId, parentId))
        return;
    if (!IsNull() && !parentId.IsNull() && IsSelfOrAncestorOf(parentId))
        Fail(VBLErrorCode::OUT_OF_RANGE, u"SetParent", u"The parent is inside the item's subtree.");
    PlaceUnder(parent);
}

void VBLHierarchyItem::PlaceUnder(VBLHierarchyItem& parent) {
    const VSQLDatum parentId = Reference(parent.GetId());
    const VSQLDatum root = parentId.IsNull() ? Reference(GetId()) : parent.GetRootId();
    const String level = GetNextHierarchyLevel(parent);
    m_parentId = parentId;
    m_rootId = Reference(root);
    m_level = level;
    MarkDirty();
}

void VBLHierarchyItem::CopyAsNew(VBLHierarchyItem& source) {
    source.Load();
    auto* to = dynamic_cast<VBLHierarchyItemWithLevel*>(this);
    auto* from = dynamic_cast<VBLHierarchyItemWithLevel*>(&source);
    if (to && from)
        *to = *from;
    else if (this != &source)
        *this = source;
    ForgetId();
    m_level = String();
    m_storedLevel = String();
    if (m_parentId.IsNull())
        m_rootId = NullReference();
    MarkDirty();
}

std::function<void()> VBLHierarchyItem::CaptureState() {
    return [this, base = VBLObject::CaptureState(), root = m_rootId, parent = m_parentId,
            level = m_level, stored = m_storedLevel] {
        base();
        m_rootId = root;
        m_parentId = parent;
        m_level = level;
        m_storedLevel = stored;
        m_inserting = false;
    };
}

void VBLHierarchyItem::ReadRow(const Row& row) {
    m_rootId = Reference(row.GetField(u"RootId"));
    m_parentId = Reference(row.GetField(u"ParentId"));
    m_level = ReadLevel(row);
    m_storedLevel = IsNull() ? String() : m_level;
}

void VBLHierarchyItem::WriteRow(Row& row) {
    WriteId(row, u"RootId", m_rootId);
    WriteId(row, u"ParentId", m_parentId);
    WriteLevel(row, m_level);
}

void VBLHierarchyItem::PrepareInsert(Row& row) {
    // The number is read inside the insert's transaction, next to the write that uses it.
    if (m_level.IsEmpty()) {
        VBLHierarchyItem parent(GetDatabase(), GetTableName());
        if (!m_parentId.IsNull())
            parent = VBLHierarchyItem(GetDatabase(), GetTableName(), m_parentId);
        m_level = GetNextHierarchyLevel(parent);
        WriteLevel(row, m_level);
    }
    m_inserting = true;
}

void VBLHierarchyItem::SaveParts() {
    if (m_inserting) {
        m_inserting = false;
        if (m_rootId.IsNull()) {
            // A new top item is the root of its own tree.
            m_rootId = Reference(GetId());
            WriteId(GetRow(), u"RootId", m_rootId);
            UpdateRow();
        }
    } else if (!m_storedLevel.IsEmpty() && !(m_storedLevel == m_level)) {
        VSQLRowSet rows(GetDatabase(), GetTableName());
        SelectDescendants(rows, m_storedLevel, GetId());
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            Row& row = rows.GetRow(i);
            String level = m_level;
            level += ReadLevel(row).MidToEnd(m_storedLevel.GetLength());
            WriteLevel(row, level);
            WriteId(row, u"RootId", m_rootId);
            MoveDescendant(row, level);
        }
        if (rows.GetRowCount() > 0)
            rows.Update();
    }
    m_storedLevel = m_level;
}

void VBLHierarchyItem::MoveDescendant(Row&, const String&) {}

void VBLHierarchyItem::SelectDescendants(VSQLRowSet& rows, const String& level,
                                         const VSQLDatum& id) {
    String pattern = level;
    pattern += u"%";
    const VSQLSortOrder order =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(String(u"HierarchyLevel"))});
    rows.Select(WhereAnd(WhereLike(u"HierarchyLevel", VSQLChar::VSQLCharFromValue(pattern)),
                         WhereNotEqual(u"Id", Reference(id))),
                &order);
}

// --- VBLHierarchyItemWithLevel ---

VBLHierarchyItemWithLevel::VBLHierarchyItemWithLevel(ISQLDatabase* database, const char16_t* table,
                                                     int maxLevels)
    : VBLHierarchyItem(database, table), m_levels(maxLevels, NullReference()) {}

VBLHierarchyItemWithLevel::VBLHierarchyItemWithLevel(ISQLDatabase* database, const char16_t* table,
                                                     int maxLevels, const VSQLDatum& id)
    : VBLHierarchyItem(database, table, id), m_levels(maxLevels, NullReference()) {}

VBLHierarchyItemWithLevel::~VBLHierarchyItemWithLevel() = default;

void VBLHierarchyItemWithLevel::CheckIndex(int index) const {
    if (index < 0 || index >= GetMaxLevels())
        ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, u"VBLHierarchyItemWithLevel", u"SetLevel",
                    u"Out of range.");
}

VSQLDatum VBLHierarchyItemWithLevel::GetLevel(int index) {
    CheckIndex(index);
    Load();
    return m_levels[index];
}

void VBLHierarchyItemWithLevel::SetLevel(int index, const VSQLDatum& id) {
    CheckIndex(index);
    Load();
    m_levels[index] = Reference(id);
    MarkDirty();
}

int VBLHierarchyItemWithLevel::GetLevelCount() {
    Load();
    return m_levelCount;
}

void VBLHierarchyItemWithLevel::SetLevelCount(int count) {
    Load();
    m_levelCount = count;
    MarkDirty();
}

void VBLHierarchyItemWithLevel::SetLevelsFromParent(VBLHierarchyItemWithLevel& parent) {
    Load();
    std::vector<VSQLDatum> levels(m_levels.size(), NullReference());
    int count = 0;
    if (!parent.IsNull()) {
        count = parent.GetLevelCount();
        if (count >= GetMaxLevels())
            throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
        for (int i = 0; i < count && i < parent.GetMaxLevels(); ++i)
            levels[i] = parent.m_levels[i];
        levels[count++] = Reference(parent.GetId());
    }
    m_levels = std::move(levels);
    m_levelCount = count;
    MarkDirty();
}

void VBLHierarchyItemWithLevel::SetParentWithLevels(VBLHierarchyItemWithLevel& parent) {
    if (!parent.IsNull() && parent.GetLevelCount() >= GetMaxLevels())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    SetParent(parent);
    SetLevelsFromParent(parent);
}

void VBLHierarchyItemWithLevel::CopyChildren(VBLHierarchyItemWithLevel& source) {
    if (IsNull())
        ThrowBLSoft(VBLErrorCode::NULL_OBJECT, CLASS, u"CopyChildren", u"Parent object is null.");
    const String sourceLevel = source.GetHierarchyLevel();
    VSQLRowSet rows(GetDatabase(), GetTableName());
    SelectDescendants(rows, sourceLevel, source.GetId());

    const VSQLDatum root = GetRootId();
    const String level = GetHierarchyLevel();
    const int levelCount = GetLevelCount();
    VBLTransaction action(GetDatabase());
    // The copy of each original, and the parent of each copy.
    std::unordered_map<uint32_t, uint32_t> copyOf{{source.GetId().Value(), GetId().Value()}};
    std::unordered_map<uint32_t, uint32_t> parentOf;
    // A row whose parent is outside the copied subtree would break the tree: refused.
    const auto lookup = [](const std::unordered_map<uint32_t, uint32_t>& map, const VSQLDatum& id) {
        auto found = id.IsNull() ? map.end() : map.find(id.Value());
        if (found == map.end())
            throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
        return found->second;
    };
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        const uint32_t originalId = row.GetField(u"Id").Value();
        const uint32_t parentId = lookup(copyOf, row.GetField(u"ParentId"));

        const std::unique_ptr<VBLHierarchyItemWithLevel> made = NewCopyOf(row.GetField(u"Id"));
        VBLHierarchyItemWithLevel& copy = *made;
        String copyLevel = level;
        copyLevel += ReadLevel(row).MidToEnd(sourceLevel.GetLength());
        copy.SetHierarchyLevel(copyLevel);
        copy.SetRootId(root);
        copy.SetParentId(VSQLReference::VSQLReferenceFromValue(parentId, SQL_NULLABLE));

        // The new ancestors below this item, from the copy's parent up.
        std::vector<uint32_t> above;
        for (uint32_t at = parentId; at != GetId().Value();
             at = lookup(parentOf, VSQLReference::VSQLReferenceFromValue(at)))
            above.push_back(at);
        std::vector<VSQLDatum> below;
        for (auto at = above.rbegin(); at != above.rend(); ++at)
            below.push_back(VSQLReference::VSQLReferenceFromValue(*at, SQL_NULLABLE));
        copy.m_levels = LevelsBelow(below);
        copy.m_levelCount = levelCount + 1 + static_cast<int>(below.size());
        copy.MarkDirty();
        SaveCopy(copy);

        const uint32_t copyId = copy.GetId().Value();
        copyOf[originalId] = copyId;
        parentOf[copyId] = parentId;
    }
    action.Commit();
}

std::unique_ptr<VBLHierarchyItemWithLevel>
VBLHierarchyItemWithLevel::NewCopyOf(const VSQLDatum& originalId) {
    VBLHierarchyItemWithLevel original(GetDatabase(), GetTableName(), GetMaxLevels(), originalId);
    auto copy =
        std::make_unique<VBLHierarchyItemWithLevel>(GetDatabase(), GetTableName(), GetMaxLevels());
    copy->CopyAsNew(original);
    return copy;
}

void VBLHierarchyItemWithLevel::SaveCopy(VBLHierarchyItemWithLevel& copy) {
    copy.Save();
}

std::function<void()> VBLHierarchyItemWithLevel::CaptureState() {
    return [this, base = VBLHierarchyItem::CaptureState(), count = m_levelCount, levels = m_levels,
            stored = m_storedLevelCount] {
        base();
        m_levelCount = count;
        m_levels = levels;
        m_storedLevelCount = stored;
    };
}

void VBLHierarchyItemWithLevel::ReadRow(const Row& row) {
    VBLHierarchyItem::ReadRow(row);
    const VSQLDatum& count = row.GetField(u"LevelCount");
    m_levelCount = count.IsNull() ? 0 : count.ValueInt();
    for (int i = 0; i < GetMaxLevels(); ++i)
        m_levels[i] = Reference(row.GetField(LevelColumn(i).GetText()));
    m_storedLevelCount = m_levelCount;
}

void VBLHierarchyItemWithLevel::WriteRow(Row& row) {
    row.GetField(u"LevelCount").SetValue(static_cast<int32_t>(m_levelCount));
    for (int i = 0; i < GetMaxLevels(); ++i)
        WriteId(row, LevelColumn(i).GetText(), m_levels[i]);
    VBLHierarchyItem::WriteRow(row);
}

void VBLHierarchyItemWithLevel::SaveParts() {
    VBLHierarchyItem::SaveParts();
    m_storedLevelCount = m_levelCount;
}

std::vector<VSQLDatum>
VBLHierarchyItemWithLevel::LevelsBelow(const std::vector<VSQLDatum>& below) const {
    const int count = m_levelCount + 1 + static_cast<int>(below.size());
    if (count > GetMaxLevels())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    std::vector<VSQLDatum> levels(m_levels.size(), NullReference());
    for (int k = 0; k < m_levelCount; ++k)
        levels[k] = m_levels[k];
    levels[m_levelCount] = Reference(GetId());
    for (size_t k = 0; k < below.size(); ++k)
        levels[m_levelCount + 1 + k] = below[k];
    return levels;
}

void VBLHierarchyItemWithLevel::MoveDescendant(Row& row, const String&) {
    // The descendant keeps its ancestors below this item.
    const int oldCount = row.GetField(u"LevelCount").ValueInt();
    std::vector<VSQLDatum> below;
    for (int k = m_storedLevelCount + 1; k < oldCount; ++k)
        below.push_back(Reference(row.GetField(LevelColumn(k).GetText())));
    const std::vector<VSQLDatum> levels = LevelsBelow(below);
    for (int i = 0; i < GetMaxLevels(); ++i)
        WriteId(row, LevelColumn(i).GetText(), levels[i]);
    row.GetField(u"LevelCount").SetValue(static_cast<int32_t>(m_levelCount + 1 + below.size()));
}
