// Tasks: defaults, places in the tree (paths and ancestor columns), unique names among
// siblings, saves that leave concurrently added hours alone, hierarchy names, deletes.
#include "base/Exception.h"
#include "business/RefusalCheck.h"
#include "business/TaskDbFixture.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks what saving, renaming, booking hours on and deleting tasks leave in the Task table. Each
// test builds a small tree with AddRoot and AddTask, which hand back Ids, changes it through
// VBLTask objects opened on those Ids, and then mostly reads single columns back with Int, Hours,
// TextColumn and Column. Those reads go by Id, so they show what was stored and not what the
// changed object still holds. Refused calls are checked for their code and message, and often for
// what they leave behind.
class DbVBLTask : public TaskDb {};

TEST_P(DbVBLTask, NewTaskSavedWithoutSettersGetsTheNewTaskValues) {
    const uint32_t root = AddRoot(u"Harbour");
    EXPECT_EQ(2, Int(root, u"Billable"));
    EXPECT_EQ(1, Column(root, u"TimeEntryAllowed").ValueBit());
    EXPECT_EQ(1, Column(root, u"ApprovalRequired").ValueBit());
    // A new task's entry windows are stored as the widest possible range, not as nulls.
    EXPECT_EQ(0, CompareDates(VSQLDatum::MinDate(), Column(root, u"EntryStartDate")));
    EXPECT_EQ(0, CompareDates(VSQLDatum::MaxDate(), Column(root, u"EntryEndDate")));
    EXPECT_EQ(0, CompareDates(VSQLDatum::MinDate(), Column(root, u"ExpenseEntryStartDate")));
    EXPECT_EQ(0, CompareDates(VSQLDatum::MaxDate(), Column(root, u"ExpenseEntryEndDate")));
    for (const char16_t* currency :
         {u"EstimatedCostCurrencyId", u"EstimatedExpensesCurrencyId", u"EstimatedCostCurrencyId_RU",
          u"EstimatedExpensesCurrencyId_RU"})
        EXPECT_EQ(dollar->GetId().Value(), Column(root, currency).Value()) << Narrow(currency);
    // A path has one five-digit group and a dot for each level, so a root has a single group.
    // LevelCount counts ancestors, not levels, and is 0 here.
    EXPECT_EQ(u"00000.", TextColumn(root, u"HierarchyLevel"));
    // A root is its own RootId although its ParentId is null, so the two columns cannot be used
    // interchangeably to recognise a root.
    EXPECT_EQ(root, Column(root, u"RootId").Value());
    EXPECT_TRUE(Column(root, u"ParentId").IsNull());
    EXPECT_EQ(0, Int(root, u"LevelCount"));
    EXPECT_EQ(u"Harbour", TextColumn(root, u"HierarchyTaskName"));
    EXPECT_EQ(0.0, Hours(root, u"ActualHours"));
}

TEST_P(DbVBLTask, ChildrenTakeNumberedPathsAndTheirAncestorsInTheLevels) {
    const uint32_t root = AddRoot(u"Harbour");
    const uint32_t first = AddTask(root, u"Design");
    const uint32_t second = AddTask(root, u"Build");
    const uint32_t below = AddTask(second, u"Walls");
    // Siblings are numbered from zero in the order they were added, and a child's path is its
    // parent's path plus its own group. Build is the second child and gets 00000.00001., so Walls
    // under it gets 00000.00001.00000.
    EXPECT_EQ(u"00000.00000.", TextColumn(first, u"HierarchyLevel"));
    EXPECT_EQ(u"00000.00001.", TextColumn(second, u"HierarchyLevel"));
    EXPECT_EQ(u"00000.00001.00000.", TextColumn(below, u"HierarchyLevel"));
    EXPECT_EQ(2, Int(below, u"LevelCount"));
    // The levels run from the root down: Level1 is the root, Level2 the parent of Walls. Levels
    // past LevelCount stay null.
    EXPECT_EQ(root, Column(below, u"Level1").Value());
    EXPECT_EQ(second, Column(below, u"Level2").Value());
    EXPECT_TRUE(Column(below, u"Level3").IsNull());
    EXPECT_EQ(root, Column(below, u"RootId").Value());
    EXPECT_EQ(project, Column(below, u"ProjectId").Value());
}

TEST_P(DbVBLTask, TenAncestorsAtMost) {
    // chain[n] has n ancestors, so the loop ends with eleven tasks, the last of which fills all
    // ten levels.
    std::vector<uint32_t> chain{AddRoot(u"Harbour")};
    for (int depth = 1; depth <= 10; ++depth)
        chain.push_back(AddTask(chain.back(), u"Step"));
    const uint32_t deepest = chain.back();
    EXPECT_EQ(10, Int(deepest, u"LevelCount"));
    for (int i = 0; i < 10; ++i) {
        // Column names count from 1 and the chain from 0: Level1 must hold chain[0], the root, and
        // Level10 chain[9], the direct parent.
        const std::u16string column = u"Level" + Decimal(i + 1);
        EXPECT_EQ(chain[i], Column(deepest, column.c_str()).Value()) << i;
    }
    VBLTask parent(db, Ref(deepest));
    VBLTask tooDeep(db);
    try {
        // The depth limit is enforced as soon as the parent is set, before any save. ADD_FAILURE
        // does not throw, so the handler below cannot swallow it.
        tooDeep.SetParent(parent);
        ADD_FAILURE() << "an eleventh ancestor was accepted";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, e.GetCode());
    }
}

TEST_P(DbVBLTask, NamesAreUniqueAmongSiblingsOnly) {
    const uint32_t root = AddRoot(u"Harbour");
    const uint32_t design = AddTask(root, u"Design");
    const uint32_t build = AddTask(root, u"Build");
    AddTask(build, u"Design"); // another parent: allowed

    struct Case {
        uint32_t parent; // 0: a root task
        const char16_t* name;
    };
    // The second case shows that names differing only in case still clash, and the third that root
    // tasks of one project count as siblings of each other.
    for (const Case& c : std::vector<Case>{{root, u"Design"}, {root, u"DESIGN"}, {0, u"Harbour"}}) {
        VBLTask task(db);
        if (c.parent) {
            VBLTask parent(db, Ref(c.parent));
            task.SetParent(parent);
        } else {
            // A root has no parent to tie it to a project, so the project has to be given
            // directly.
            task.SetProjectId(Ref(project));
        }
        task.SetName(c.name);
        // SetName accepts the taken name; the clash only comes out when the task is saved. The
        // refused task must stay null, that is, without a stored row.
        ExpectRefused([&] { task.SaveAll(); }, 601, u"VBLTask::Save - Record already exists.");
        EXPECT_TRUE(task.IsNull()) << Narrow(c.name);
    }
    // A task given its own name again saves; renaming onto a sibling does not.
    VBLTask same(db, Ref(design));
    same.SetName(u"Design");
    same.Save();
    VBLTask rename(db, Ref(design));
    rename.SetName(u"Build");
    ExpectRefused([&] { rename.Save(); }, 601, u"VBLTask::Save - Record already exists.");
    EXPECT_EQ(u"Design", TextColumn(design, u"Name"));
    // An empty name, unlike a taken one, is refused by the setter itself.
    ExpectRefused([&] { rename.SetName(u""); }, 603, u"VBLTask::SetName - Name cannot be empty.");
}

TEST_P(DbVBLTask, SaveKeepsHoursOtherRequestsAddedMeanwhile) {
    const uint32_t root = AddRoot(u"Harbour");
    const uint32_t task = AddTask(root, u"Design");
    VBLTask editing(db, Ref(task));
    editing.SetDescription(u"First drawings"); // read before the hours come in

    // A second proxy plays the other request. AddActualHours needs no Save: the 5 hours are in the
    // table at once, on the task and rolled up to the root.
    VBLTask booking(proxies[2].get(), Ref(task));
    booking.AddActualHours(N(5));

    // The object being edited was read when the task had 0 actual hours. If its save wrote that
    // figure back, the 5 booked hours would be lost.
    editing.SetEstimatedHours(N(40));
    editing.Save();
    EXPECT_EQ(5.0, Hours(task, u"ActualHours"));
    EXPECT_EQ(5.0, Hours(task, u"ActualHours_RU"));
    EXPECT_EQ(5.0, Hours(root, u"ActualHours_RU"));
    EXPECT_EQ(40.0, Hours(task, u"EstimatedHours"));
    EXPECT_EQ(u"First drawings", TextColumn(task, u"Description"));
}

TEST_P(DbVBLTask, SavingATaskWhoseRowIsGoneIsRefused) {
    const uint32_t task = AddTask(AddRoot(u"Harbour"), u"Design");
    VBLTask editing(db, Ref(task));
    editing.SetDescription(u"Drawings");
    // The row goes away behind the object's back, after a change is already pending in it. The
    // save must report that, not pass silently or insert the task again.
    Sql(u"DELETE FROM Task WHERE Id = " + Decimal(task));
    ExpectRefused([&] { editing.Save(); }, 602, u"VBLTask::DoUpdate - Task does not exist.");
}

TEST_P(DbVBLTask, HierarchyNamesRunFromTheRootAndFollowARename) {
    const uint32_t a = AddRoot(u"A");
    const uint32_t b = AddTask(a, u"B");
    const uint32_t c = AddTask(b, u"C");
    const uint32_t d = AddTask(c, u"D");
    EXPECT_EQ(u"A", Text(VBLTask(db, Ref(a)).GetHierarchyTaskName()));
    EXPECT_EQ(u"A / B / C", Text(VBLTask(db, Ref(c)).GetHierarchyTaskName()));
    EXPECT_EQ(u"A / B / C", TextColumn(c, u"HierarchyTaskName"));
    const Vantrel::String prefix(u"P");
    // A given prefix takes the place of all the ancestors: the result is P / C, not P / A / B / C.
    EXPECT_EQ(u"P / C", Text(VBLTask(db, Ref(c)).GetHierarchyTaskName(&prefix)));

    VBLTask rename(db, Ref(b));
    // The full name is stored in each row, so saving this rename has to rewrite the rows below B
    // as well. D, two levels down, shows that the change does not stop at the direct children.
    rename.SetName(u"B2", true);
    rename.Save();
    EXPECT_EQ(u"A / B2", TextColumn(b, u"HierarchyTaskName"));
    EXPECT_EQ(u"A / B2 / C", TextColumn(c, u"HierarchyTaskName"));
    EXPECT_EQ(u"A / B2 / C / D", TextColumn(d, u"HierarchyTaskName"));
}

TEST_P(DbVBLTask, UserDefinedFieldIndexesStopAtNine) {
    VBLTask task(db, Ref(AddRoot(u"Harbour")));
    ExpectRefused([&] { task.GetUserDefinedFieldValue(10); }, 616,
                  u"VBLTask::GetUserDefinedFieldValue - Invalid index.");
    VBLUserDefinedFieldValueNone none;
    ExpectRefused([&] { task.SetUserDefinedFieldValue(10, none); }, 616,
                  u"VBLTask::SetUserDefinedFieldValue - Invalid index.");
    // A refused set must not mark the task as changed.
    EXPECT_FALSE(task.IsDirty());
}

TEST_P(DbVBLTask, DeletingATaskTakesItsRolledUpHoursOffItsAncestors) {
    const uint32_t root = AddRoot(u"Harbour");
    const uint32_t parent = AddTask(root, u"Build");
    const uint32_t doomed = AddTask(parent, u"Walls");
    const uint32_t below = AddTask(doomed, u"Bricks");
    const uint32_t kept = AddTask(parent, u"Roof");
    // Build's rolled-up hours are 4 from Walls, 8 from Bricks below it and 8 from Roof, 20
    // together.
    VBLTask(db, Ref(doomed)).AddActualHours(N(4));
    VBLTask(db, Ref(below)).AddActualHours(N(8));
    VBLTask(db, Ref(kept)).AddActualHours(N(8));
    EXPECT_EQ(20.0, Hours(parent, u"ActualHours_RU"));

    VBLTask task(db, Ref(doomed));
    // Deleting Walls takes its whole branch along. Its rolled-up 12 hours, not just its own 4,
    // come off each ancestor, which leaves the 8 of Roof.
    task.Delete();
    EXPECT_TRUE(task.IsNull());
    EXPECT_EQ(8.0, Hours(parent, u"ActualHours_RU"));
    EXPECT_EQ(8.0, Hours(root, u"ActualHours_RU"));
    const VSQLQuery gone = WhereOr(WhereEqual(u"Id", Ref(doomed)), WhereEqual(u"Id", Ref(below)));
    EXPECT_EQ(0, CountRows(u"Task", &gone));
    VBLTask fresh(db);
    fresh.Delete(); // a new task: nothing
}

// The TEST_P bodies above run only once their suite is instantiated, so the suite name here must
// match the fixture class.
INSTANTIATE_BUSINESS_DB(DbVBLTask);
