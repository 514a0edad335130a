// Tree items on the unit table (paths and roots) and on the task table (ten ancestor columns).
#include "base/Exception.h"
#include "business/BusinessDbFixture.h"
#include "business/RefusalCheck.h"
#include "business/organisation/VBLHierarchyItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the Id as a nullable reference, the form used here for naming an item and for comparing Id
// columns.
VSQLDatum Ref(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id, SQL_NULLABLE);
}

// Copies the text into a standard string, which the test macros can compare directly with a u""
// literal.
std::u16string Text(const Vantrel::String& text) {
    return std::u16string(text.GetView());
}

uint32_t IdOf(const VBLHierarchyItem& item) {
    return item.GetId().Value();
}

// A tree row as stored.
struct Stored {
    uint32_t root;   // 0 for null
    uint32_t parent; // 0 for null
    std::u16string level;
    // Compares root, parent and path together, so one EXPECT_EQ covers the whole position of an
    // item.
    bool operator==(const Stored&) const = default;
};

// GoogleTest prints a mismatch through this operator. Copying the path character by character into
// a narrow string loses nothing, because paths hold only digits and dots, and the marker for a
// missing row is plain ASCII as well.
std::ostream& operator<<(std::ostream& out, const Stored& row) {
    return out << "{root " << row.root << ", parent " << row.parent << ", "
               << std::string(row.level.begin(), row.level.end()) << "}";
}

// Must agree with the columns Level1 to Level10 of the task table, which Ancestors reads by
// number.
constexpr int TASK_LEVELS = 10;

} // namespace

// Creates items through the classes under test and reads them back with row sets of its own, so
// that expectations are compared with the stored columns and not with an object's memory. Units
// have only root, parent and path; tasks also keep their ancestors in columns, which is why each
// table has its own way of adding an item.
class DbVBLHierarchyItem : public BusinessDb {
protected:
    // The paths of top items are counted from an empty unit table, without the tree roots
    // that a new company database has.
    void SetUp() override {
        // The base set-up has to run first, since the DELETE needs the database it prepares.
        // Without a company there is nothing to empty.
        BusinessDb::SetUp();
        if (company)
            Sql(u"DELETE FROM Unit");
    }
    // A new unit item saved under the parent (null: a top item).
    uint32_t AddUnit(uint32_t parent = 0) {
        VBLHierarchyItem item(db, u"Unit");
        if (parent) {
            VBLHierarchyItem above(db, u"Unit", Ref(parent));
            item.SetParent(above);
        } else {
            item.SetParentId(VSQLReference(SQL_NULLABLE));
        }
        item.Save();
        // A new item has no Id until it is saved.
        return IdOf(item);
    }
    // A new task saved under the parent with its ancestor columns.
    uint32_t AddTask(uint32_t parent = 0) {
        VBLHierarchyItemWithLevel item(db, u"Task", TASK_LEVELS);
        if (parent) {
            VBLHierarchyItemWithLevel above(db, u"Task", TASK_LEVELS, Ref(parent));
            // Tasks need this call and not plain SetParent, because the ancestor columns have to
            // follow the parent as well.
            item.SetParentWithLevels(above);
        } else {
            item.SetParentId(VSQLReference(SQL_NULLABLE));
        }
        item.Save();
        return IdOf(item);
    }
    Stored Read(const char16_t* table, uint32_t id) {
        VSQLRowSet rows(proxies[1].get(), table);
        rows.Select(WhereEqual(u"Id", Ref(id)));
        // A missing row gets a marker that no real path can equal, so tests can check a deletion
        // by comparing and GetRow(0) is never called on an empty result.
        if (rows.GetRowCount() == 0)
            return {0, 0, u"<gone>"};
        const Row& row = rows.GetRow(0);
        // Turns a null reference into 0, which lets a test write a top item as {id, 0, path}.
        const auto id0 = [&](const char16_t* column) {
            const VSQLDatum& field = row.GetField(column);
            return field.IsNull() ? 0u : field.Value();
        };
        return {id0(u"RootId"), id0(u"ParentId"),
                Text(row.GetField(u"HierarchyLevel").ValueString().Trim())};
    }
    Stored Unit(uint32_t id) { return Read(u"Unit", id); }
    // LevelCount and the non-null ancestor columns of a task, as stored.
    std::vector<uint32_t> Ancestors(uint32_t id) {
        VSQLRowSet rows(proxies[1].get(), u"Task");
        // Unlike Read, this expects the row to exist.
        rows.Select(WhereEqual(u"Id", Ref(id)));
        const Row& row = rows.GetRow(0);
        std::vector<uint32_t> levels;
        // LevelCount says how many of the ten columns are filled. With a count of 2, Level1 and
        // Level2 must hold Ids and Level3 to Level10 must be null; a gap or a leftover Id fails
        // the check inside the loop.
        const int count = row.GetField(u"LevelCount").ValueInt();
        for (int k = 1; k <= TASK_LEVELS; ++k) {
            Vantrel::String column;
            // Columns are numbered from 1, while GetLevel and SetLevel count from 0.
            column.Printf(u"Level%d", k);
            const VSQLDatum& field = row.GetField(column.GetText());
            EXPECT_EQ(k > count, field.IsNull()) << "Level" << k << " of task " << id;
            if (!field.IsNull())
                levels.push_back(field.Value());
        }
        return levels;
    }
    // The paths of a table's rows in path order.
    std::vector<std::u16string> Paths(const char16_t* table) {
        VSQLRowSet rows(proxies[1].get(), table);
        const VSQLSortOrder order = VSQLSortOrder::VSQLSortOrderFromFields(
            {VSQLSortField(Vantrel::String(u"HierarchyLevel"))});
        // No condition is given, so the paths of the whole table are returned.
        rows.Select(nullptr, &order);
        std::vector<std::u16string> paths;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            paths.push_back(Text(rows.GetRow(i).GetField(u"HierarchyLevel").ValueString().Trim()));
        return paths;
    }
};

TEST_P(DbVBLHierarchyItem, NewItemsGetPathsAndRoots) {
    const uint32_t first = AddUnit();
    EXPECT_EQ((Stored{first, 0, u"00000."}), Unit(first)) << "the first top item is its own root";
    const uint32_t second = AddUnit();
    EXPECT_EQ((Stored{second, 0, u"00001."}), Unit(second));
    // Each parent numbers its children from 0, and a child's path is the parent's path plus its
    // own number in five digits and a dot.
    const uint32_t child = AddUnit(first);
    EXPECT_EQ((Stored{first, first, u"00000.00000."}), Unit(child));
    const uint32_t sibling = AddUnit(first);
    EXPECT_EQ((Stored{first, first, u"00000.00001."}), Unit(sibling));
    const uint32_t grandchild = AddUnit(sibling);
    // The root stays the top item at any depth, while the parent is the item directly above.
    EXPECT_EQ((Stored{first, sibling, u"00000.00001.00000."}), Unit(grandchild));

    // Loaded again, the item answers the stored values.
    VBLHierarchyItem loaded(db, u"Unit", Ref(grandchild));
    // Building an item from an Id reads nothing; the first getter below loads the row.
    EXPECT_FALSE(loaded.IsLoaded());
    EXPECT_EQ(first, loaded.GetRootId().Value());
    EXPECT_EQ(sibling, loaded.GetParentId().Value());
    EXPECT_EQ(u"00000.00001.00000.", Text(loaded.GetHierarchyLevel()));
    EXPECT_FALSE(loaded.IsTopLevel());
    EXPECT_TRUE(VBLHierarchyItem(db, u"Unit", Ref(first)).IsTopLevel());
    VBLHierarchyItem parent(db, u"Unit", Ref(sibling));
    // The sibling already has the grandchild at number 0, so the next free number is 1. The path
    // is only worked out here; nothing is saved.
    EXPECT_EQ(u"00000.00001.00001.", Text(loaded.GetNextHierarchyLevel(parent)));

    // Sorting by path lists every item after its parent and before the parent's next sibling.
    const std::vector<std::u16string> order{u"00000.", u"00000.00000.", u"00000.00001.",
                                            u"00000.00001.00000.", u"00001."};
    EXPECT_EQ(order, Paths(u"Unit"));
}

TEST_P(DbVBLHierarchyItem, NewChildFollowsTheLargestSiblingNumber) {
    const uint32_t top = AddUnit();
    // Siblings numbered 3.0 and 3.4 (a gap), written as their paths say.
    VBLHierarchyItem parent(db, u"Unit", Ref(top));
    // The path is set by hand, so the top item moves to 3 although it is the only one.
    parent.SetHierarchyLevel(u"00003.");
    parent.Save();
    for (const char16_t* path : {u"00003.00000.", u"00003.00004."}) {
        VBLHierarchyItem child(db, u"Unit");
        child.SetParent(parent);
        // Set after the parent, so that the path given is the one that gets stored and not a
        // computed 00003.00001.
        child.SetHierarchyLevel(path);
        child.Save();
        EXPECT_EQ(path, Unit(IdOf(child)).level) << "a given path is kept";
    }
    VBLHierarchyItem next(db, u"Unit");
    // The next number is the largest one plus one, 4 + 1 = 5. The gap from 1 to 3 is not filled.
    EXPECT_EQ(u"00003.00005.", Text(next.GetNextHierarchyLevel(parent)));
    // A parent with a null Id numbers the top level: only the one top item, moved to 3.
    VBLHierarchyItem none(db, u"Unit");
    EXPECT_EQ(u"00004.", Text(next.GetNextHierarchyLevel(none)));
}

TEST_P(DbVBLHierarchyItem, ItemsCompareByIdAndCopy) {
    const uint32_t a = AddUnit();
    const uint32_t b = AddUnit();
    VBLHierarchyItem newOne(db, u"Unit"), otherNew(db, u"Unit");
    VBLHierarchyItem first(db, u"Unit", Ref(a)), again(db, u"Unit", Ref(a)),
        second(db, u"Unit", Ref(b));
    EXPECT_TRUE(newOne == otherNew) << "two new items";
    EXPECT_TRUE(first == again);
    EXPECT_TRUE(first != second);
    EXPECT_TRUE(first != newOne) << "an item with an Id never equals one without";
    EXPECT_TRUE(newOne != first);

    // Any getter would do; the point is to load the item so that its copy counts as loaded too.
    first.GetRootId();
    VBLHierarchyItem copy(first);
    EXPECT_TRUE(copy.IsLoaded());
    EXPECT_EQ(u"00000.", Text(copy.GetHierarchyLevel()));
    VBLHierarchyItem assigned(db, u"Unit");
    // The comparisons above did not load this item, because they need only the Id. The copy takes
    // over the Id and later reads the row by itself.
    assigned.CopyFrom(second);
    EXPECT_FALSE(assigned.IsLoaded()) << "an unloaded source gives an unloaded copy";
    EXPECT_EQ(u"00001.", Text(assigned.GetHierarchyLevel()));
}

TEST_P(DbVBLHierarchyItem, MovesUnderAnotherParent) {
    const uint32_t a = AddUnit();
    const uint32_t b = AddUnit();
    const uint32_t child = AddUnit(a);

    // Under the parent it has: nothing changes and the item stays clean.
    VBLHierarchyItem item(db, u"Unit", Ref(child));
    VBLHierarchyItem parentA(db, u"Unit", Ref(a));
    // Setting the present parent again must not give the item a new number, as asking for the next
    // free one would.
    item.SetParent(parentA);
    EXPECT_FALSE(item.IsDirty());

    VBLHierarchyItem parentB(db, u"Unit", Ref(b));
    // The move is only prepared here; the new position reaches the row with Save.
    item.SetParent(parentB);
    EXPECT_TRUE(item.IsDirty());
    item.Save();
    EXPECT_EQ((Stored{b, b, u"00001.00000."}), Unit(child));

    // Under no parent: a top item, its own root, the next top path.
    VBLHierarchyItem none(db, u"Unit");
    item.SetParent(none);
    item.Save();
    // The paths 00000. and 00001. are taken by the other two top items, so this one becomes 00002.
    // and its root is its own Id.
    EXPECT_EQ((Stored{child, 0, u"00002."}), Unit(child));
    // A top item moved to the top level again: nothing changes.
    item.SetParent(none);
    EXPECT_FALSE(item.IsDirty());
}

TEST_P(DbVBLHierarchyItem, MovedItemTakesItsSubtreeAlong) {
    const uint32_t a = AddUnit();                // 00000.
    const uint32_t b = AddUnit();                // 00001.
    const uint32_t b0 = AddUnit(b);              // 00001.00000.
    const uint32_t moved = AddUnit(a);           // 00000.00000.
    const uint32_t child = AddUnit(moved);       // 00000.00000.00000.
    const uint32_t grandchild = AddUnit(child);  // 00000.00000.00000.00000.
    const uint32_t secondChild = AddUnit(moved); // 00000.00000.00001.

    VBLHierarchyItem item(db, u"Unit", Ref(moved));
    VBLHierarchyItem target(db, u"Unit", Ref(b0));
    item.SetParent(target);
    item.Save();
    // b0 has no children yet, so the moved item becomes its number 0. Below it the old beginning
    // 00000.00000. is replaced by 00001.00000.00000. and the rest of each path stays: the second
    // child keeps its 00001. at the end. The root changes from a to b throughout, while the
    // parents inside the subtree remain.
    EXPECT_EQ((Stored{b, b0, u"00001.00000.00000."}), Unit(moved));
    EXPECT_EQ((Stored{b, moved, u"00001.00000.00000.00000."}), Unit(child));
    EXPECT_EQ((Stored{b, child, u"00001.00000.00000.00000.00000."}), Unit(grandchild));
    EXPECT_EQ((Stored{b, moved, u"00001.00000.00000.00001."}), Unit(secondChild));
    EXPECT_EQ((Stored{a, 0, u"00000."}), Unit(a)) << "the old parent keeps its place";

    // Moved to the top, the subtree takes the item as its root.
    VBLHierarchyItem none(db, u"Unit");
    // The same object is moved a second time, so it must hold its new position after the first
    // Save.
    item.SetParent(none);
    item.Save();
    EXPECT_EQ((Stored{moved, 0, u"00002."}), Unit(moved));
    // The grandchild's path has two numbers below the moved item, and both survive the change of
    // beginning to 00002.
    EXPECT_EQ((Stored{moved, child, u"00002.00000.00000."}), Unit(grandchild));
}

TEST_P(DbVBLHierarchyItem, MoveIntoItsOwnSubtreeIsRefused) {
    const uint32_t top = AddUnit();
    const uint32_t child = AddUnit(top);
    const uint32_t grandchild = AddUnit(child);
    const Stored before = Unit(top);

    VBLHierarchyItem item(db, u"Unit", Ref(top));
    // The item itself counts as part of its subtree, so it is tried along with its child and
    // grandchild. Allowing one of them would close a loop with no way up to a root.
    for (uint32_t target : {top, child, grandchild}) {
        VBLHierarchyItem parent(db, u"Unit", Ref(target));
        ExpectRefused([&] { item.SetParent(parent); }, 616,
                      u"VBLHierarchyItem::SetParent - The parent is inside the item's subtree.");
        // The refusal comes from SetParent, before Save, and must leave no half-made move in the
        // object.
        EXPECT_FALSE(item.IsDirty());
        EXPECT_TRUE(item.IsTopLevel());
    }
    EXPECT_EQ(before, Unit(top));
    // A sibling's subtree is not the item's own.
    const uint32_t other = AddUnit(top);
    VBLHierarchyItem moving(db, u"Unit", Ref(grandchild));
    VBLHierarchyItem parent(db, u"Unit", Ref(other));
    moving.SetParent(parent);
    moving.Save();
    EXPECT_EQ((Stored{top, other, u"00000.00001.00000."}), Unit(grandchild));
}

TEST_P(DbVBLHierarchyItem, DeleteTakesTheSubtreeAndRefusesNullAndMissingItems) {
    const uint32_t top = AddUnit();
    const uint32_t child = AddUnit(top);
    const uint32_t grandchild = AddUnit(child);
    const uint32_t other = AddUnit(top);

    VBLHierarchyItem item(db, u"Unit", Ref(child));
    item.Delete();
    EXPECT_TRUE(item.IsNull());
    EXPECT_EQ(u"<gone>", Unit(child).level);
    EXPECT_EQ(u"<gone>", Unit(grandchild).level) << "the catalogue deletes the subtree";
    // The remaining sibling keeps number 1; numbers are not closed up after a deletion.
    EXPECT_EQ(u"00000.00001.", Unit(other).level);

    // The first delete left the object without an Id.
    ExpectRefused([&] { item.Delete(); }, 602,
                  u"VBLHierarchyItem::Delete - HierarchyItem is null.");
    VBLHierarchyItem gone(db, u"Unit", Ref(child));
    // The constructor accepts the Id of a deleted row; the failure appears when the getter tries
    // to load it.
    ExpectRefused([&] { gone.GetRootId(); }, 600,
                  u"VBLHierarchyItem::Load - Record does not exist.");
}

TEST_P(DbVBLHierarchyItem, CopyAsNewInsertsACopy) {
    const uint32_t top = AddUnit();
    const uint32_t child = AddUnit(top);
    VBLHierarchyItem original(db, u"Unit", Ref(child));
    VBLHierarchyItem copy(db, u"Unit");
    copy.CopyAsNew(original);
    EXPECT_TRUE(copy.IsNull());
    EXPECT_TRUE(copy.IsDirty());
    // The path is left empty because the original's is taken. Save then numbers the copy as a new
    // child of the same parent, here 1 after the original's 0.
    EXPECT_EQ(u"", Text(copy.GetHierarchyLevel()));
    copy.Save();
    EXPECT_EQ((Stored{top, top, u"00000.00001."}), Unit(IdOf(copy)));

    // A copy of a top item is a new tree.
    VBLHierarchyItem topItem(db, u"Unit", Ref(top));
    VBLHierarchyItem topCopy(db, u"Unit");
    topCopy.CopyAsNew(topItem);
    topCopy.Save();
    // The root has to be the copy's own Id. Keeping the original's root would put a top item into
    // another item's tree.
    EXPECT_EQ((Stored{IdOf(topCopy), 0, u"00001."}), Unit(IdOf(topCopy)));
}

TEST_P(DbVBLHierarchyItem, LevelsFollowTheParentsUpToTheLimit) {
    // The chain ends up with eleven tasks: chain[0] at the top and ten below it, so that the last
    // one fills all ten columns with chain[0] to chain[9].
    std::vector<uint32_t> chain{AddTask()};
    for (int depth = 1; depth <= TASK_LEVELS; ++depth)
        chain.push_back(AddTask(chain.back()));
    // The deepest task has ten ancestors, top first.
    EXPECT_EQ(std::vector<uint32_t>(chain.begin(), chain.end() - 1), Ancestors(chain.back()));
    EXPECT_EQ(std::vector<uint32_t>{}, Ancestors(chain.front()));
    EXPECT_EQ(std::vector<uint32_t>{chain[0]}, Ancestors(chain[1]));

    VBLHierarchyItemWithLevel deepest(db, u"Task", TASK_LEVELS, Ref(chain.back()));
    EXPECT_EQ(TASK_LEVELS, deepest.GetLevelCount());
    // Index 9 is the column Level10 and holds the direct parent of the deepest task.
    EXPECT_EQ(chain[9], deepest.GetLevel(9).Value());
    VBLHierarchyItemWithLevel child(db, u"Task", TASK_LEVELS);
    // A child of the deepest task would need an eleventh ancestor.
    try {
        child.SetParentWithLevels(deepest);
        FAIL() << "no room below the tenth level";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, e.GetCode());
    }
    EXPECT_FALSE(child.IsDirty()) << "a refused move changes nothing";
    EXPECT_TRUE(child.GetParentId().IsNull());

    // The valid indexes are 0 to 9, so these are the nearest wrong ones on either side.
    for (int index : {-1, TASK_LEVELS}) {
        ExpectRefused([&] { deepest.GetLevel(index); }, 616,
                      u"VBLHierarchyItemWithLevel::SetLevel - Out of range.");
        ExpectRefused([&] { deepest.SetLevel(index, Ref(1)); }, 616,
                      u"VBLHierarchyItemWithLevel::SetLevel - Out of range.");
    }
}

TEST_P(DbVBLHierarchyItem, MovedTaskRewritesTheAncestorsOfItsSubtree) {
    const uint32_t p = AddTask();
    const uint32_t q = AddTask();
    const uint32_t q1 = AddTask(q);
    const uint32_t moved = AddTask(p);
    const uint32_t child = AddTask(moved);
    const uint32_t grandchild = AddTask(child);

    VBLHierarchyItemWithLevel item(db, u"Task", TASK_LEVELS, Ref(moved));
    VBLHierarchyItemWithLevel target(db, u"Task", TASK_LEVELS, Ref(q1));
    item.SetParentWithLevels(target);
    item.Save();
    // The ancestors above the moved task change from p to q and q1. Those inside the subtree stay
    // and shift along: the child had p, moved and now has q, q1, moved.
    EXPECT_EQ((std::vector<uint32_t>{q, q1}), Ancestors(moved));
    EXPECT_EQ((std::vector<uint32_t>{q, q1, moved}), Ancestors(child));
    EXPECT_EQ((std::vector<uint32_t>{q, q1, moved, child}), Ancestors(grandchild));
    // Five numbers for five tasks from q down to the grandchild, so the path and the ancestor
    // columns tell the same story.
    EXPECT_EQ((Stored{q, child, u"00001.00000.00000.00000.00000."}), Read(u"Task", grandchild));

    // A move that would push the subtree past the tenth level is undone as a whole.
    std::vector<uint32_t> chain{AddTask()};
    // The loop adds eight tasks, depth 1 to 8, to the top one. Placed under the last of them the
    // item would have nine ancestors, its child ten and its grandchild eleven, which is one more
    // than the columns hold.
    for (int depth = 1; depth < TASK_LEVELS - 1; ++depth)
        chain.push_back(AddTask(chain.back())); // the last one has 8 ancestors
    VBLHierarchyItemWithLevel deep(db, u"Task", TASK_LEVELS, Ref(chain.back()));
    item.SetParentWithLevels(deep); // the item fits at level 10, its children do not
    // Read after the parent was set but before Save, so it still shows the position under q1 that
    // the failed save must keep.
    const Stored before = Read(u"Task", moved);
    EXPECT_THROW(item.Save(), Vantrel::Exception);
    // The item still carries the unsaved move after the failure.
    EXPECT_TRUE(item.IsDirty());
    EXPECT_EQ(before, Read(u"Task", moved));
    EXPECT_EQ((std::vector<uint32_t>{q, q1, moved, child}), Ancestors(grandchild));
}

TEST_P(DbVBLHierarchyItem, CopyChildrenCopiesTheSubtreeInOrder) {
    const uint32_t source = AddTask();                    // 00000.
    const uint32_t s0 = AddTask(source);                  // 00000.00000.
    const uint32_t s00 = AddTask(s0);                     // 00000.00000.00000.
    const uint32_t s1 = AddTask(source);                  // 00000.00001.
    const uint32_t destinationTop = AddTask();            // 00001.
    const uint32_t destination = AddTask(destinationTop); // 00001.00000.
    (void)s00;
    (void)s1;

    VBLHierarchyItemWithLevel to(db, u"Task", TASK_LEVELS, Ref(destination));
    VBLHierarchyItemWithLevel from(db, u"Task", TASK_LEVELS, Ref(source));
    // Writes the copies at once; no Save follows. The source itself is not copied, only what lies
    // below it, so its children become children of the destination.
    to.CopyChildren(from);
    const std::vector<std::u16string> paths{u"00000.",
                                            u"00000.00000.",
                                            u"00000.00000.00000.",
                                            u"00000.00001.",
                                            u"00001.",
                                            u"00001.00000.",
                                            u"00001.00000.00000.",
                                            u"00001.00000.00000.00000.",
                                            u"00001.00000.00001."};
    EXPECT_EQ(paths, Paths(u"Task"));

    // The copies hang under the destination with its root and their new ancestors.
    VSQLRowSet copies(proxies[1].get(), u"Task");
    // The pattern asks for a further number after 00001.00000., which leaves out the destination
    // itself and matches the copies of s0, s00 and s1.
    copies.Select(WhereLike(u"HierarchyLevel", VSQLChar::VSQLCharFromValue(u"00001.00000.0%")),
                  nullptr);
    ASSERT_EQ(3, copies.GetRowCount());
    for (int i = 0; i < copies.GetRowCount(); ++i) {
        const uint32_t id = copies.GetRow(i).GetField(u"Id").Value();
        const Stored copy = Read(u"Task", id);
        EXPECT_EQ(destinationTop, copy.root);
        // Every copy has these two ancestors in this order; only the copy of s00 has one more, the
        // copy of its own parent and not s0 itself.
        std::vector<uint32_t> expected{destinationTop, destination};
        if (copy.level == u"00001.00000.00000.00000.") {
            const uint32_t copyOfS0 =
                copy.parent; // the copy of s0 is the parent of the copy of s00
            EXPECT_EQ(u"00001.00000.00000.", Read(u"Task", copyOfS0).level);
            expected.push_back(copyOfS0);
        } else {
            EXPECT_EQ(destination, copy.parent);
        }
        EXPECT_EQ(expected, Ancestors(id));
    }

    // A source without children copies nothing; a destination without Id is refused.
    const int rows = CountRows(u"Task");
    VBLHierarchyItemWithLevel leaf(db, u"Task", TASK_LEVELS, Ref(s1));
    to.CopyChildren(leaf);
    EXPECT_EQ(rows, CountRows(u"Task"));
    // Copies need a stored parent to refer to, and this item has no Id.
    VBLHierarchyItemWithLevel none(db, u"Task", TASK_LEVELS);
    ExpectRefused([&] { none.CopyChildren(from); }, 602,
                  u"VBLHierarchyItem::CopyChildren - Parent object is null.");
}

TEST_P(DbVBLHierarchyItem, FailedCopyLeavesNoCopy) {
    // The source's subtree is two deep; the destination has room for one more level only.
    const uint32_t source = AddTask();
    const uint32_t s0 = AddTask(source);
    AddTask(s0);
    std::vector<uint32_t> chain{AddTask()};
    // Nine tasks are added below the top one. The copy of s0 would have ten ancestors and still
    // fit, while the copy of its child would need eleven.
    for (int depth = 1; depth < TASK_LEVELS; ++depth)
        chain.push_back(AddTask(chain.back())); // the last one has 9 ancestors
    const int rows = CountRows(u"Task");

    VBLHierarchyItemWithLevel to(db, u"Task", TASK_LEVELS, Ref(chain.back()));
    VBLHierarchyItemWithLevel from(db, u"Task", TASK_LEVELS, Ref(source));
    EXPECT_THROW(to.CopyChildren(from), Vantrel::Exception);
    // The copy of s0 fits on its own, so an unchanged count shows that the subtree is copied as a
    // whole or not at all.
    EXPECT_EQ(rows, CountRows(u"Task"));
}

// GoogleTest runs TEST_P cases only for parameters supplied by an instantiation, so the suite
// needs this line to run.
INSTANTIATE_BUSINESS_DB(DbVBLHierarchyItem);
