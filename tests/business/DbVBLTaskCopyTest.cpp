// Copies of a task subtree under another task: new parents, paths and ancestor columns, and
// the source tasks' own values and assignments.
#include "business/RefusalCheck.h"
#include "business/TaskDbFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Builds small task trees, copies the tasks below one of them under another with CopyChildren, and
// compares the new rows with the originals. The copies' Ids are not known beforehand, so they are
// looked up by parent and name, one level at a time down from the target. A task count taken
// before the copy shows missing as well as surplus rows. Further cases cover a source with nothing
// below it, a target that has no task yet, and a copy that fails for its depth.
class DbVBLTaskCopy : public TaskDb {
protected:
    uint32_t TaskCount() { return static_cast<uint32_t>(CountRows(u"Task")); }
    // The Id of the task with the name below the parent.
    uint32_t Child(uint32_t parent, const char16_t* name) {
        // Reads over a second connection, so the copy is judged by what others see in the table.
        VSQLRowSet rows(proxies[1].get(), u"Task");
        const VSQLQuery condition =
            WhereAnd(WhereEqual(u"ParentId", Ref(parent)),
                     WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name)));
        rows.Select(condition);
        EXPECT_EQ(1, rows.GetRowCount()) << Narrow(name);
        // A failed EXPECT_EQ does not stop the test, so an empty result yields 0 here instead of
        // reaching for row 0.
        return rows.GetRowCount() ? rows.GetRow(0).GetField(u"Id").Value() : 0;
    }
};

TEST_P(DbVBLTaskCopy, CopiesTakeNewParentsPathsAndLevelsBelowTheTarget) {
    // The source: Old / Design / Walls / Bricks, and Old / Design / Roof.
    const uint32_t old = AddRoot(u"Old");
    const uint32_t design = AddTask(old, u"Design");
    const uint32_t walls = AddTask(design, u"Walls");
    const uint32_t roof = AddTask(design, u"Roof");
    const uint32_t bricks = AddTask(walls, u"Bricks");
    {
        VBLTask task(db, Ref(walls));
        task.SetTaskCode(u"W-1");
        task.SetEstimatedHours(N(12));
        task.SetBillable(1);
        VBLTaskAssignmentSet set(db);
        set.SetUserAssignmentState(VBLUserAssignment(VBLUser(db, Ref(5))), ASSIGNMENT_DENY);
        task.SetUserAssignments(set);
        task.Save();
        // Booked so that the zero hours expected of the copy mean something: the original Walls
        // holds 3.
        task.AddActualHours(N(3));
    }

    // The target has two ancestors: New / Phase / Target.
    const uint32_t otherProject = InsertProject();
    // A root in another project, so that both RootId and ProjectId of the copies have to differ
    // from the source's.
    const uint32_t target0 = AddRoot(u"New", otherProject);
    const uint32_t phase = AddTask(target0, u"Phase");
    const uint32_t target = AddTask(phase, u"Target");
    const uint32_t before = TaskCount();

    VBLTask into(db, Ref(target));
    VBLTask source(db, Ref(old));
    into.CopyChildren(source);
    // Design, Walls, Roof and Bricks make four new rows; Old itself is not copied.
    EXPECT_EQ(before + 4, TaskCount());

    const uint32_t designCopy = Child(target, u"Design");
    const uint32_t wallsCopy = Child(designCopy, u"Walls");
    const uint32_t roofCopy = Child(designCopy, u"Roof");
    const uint32_t bricksCopy = Child(wallsCopy, u"Bricks");
    const std::u16string targetPath = TextColumn(target, u"HierarchyLevel");
    for (auto [copy, original] : std::vector<std::pair<uint32_t, uint32_t>>{
             {designCopy, design}, {wallsCopy, walls}, {roofCopy, roof}, {bricksCopy, bricks}}) {
        const std::u16string path = TextColumn(copy, u"HierarchyLevel");
        // The first six characters of an original's path give way to the target's whole path; the
        // rest must be the same in the copy.
        const std::u16string tail = TextColumn(original, u"HierarchyLevel").substr(6);
        EXPECT_EQ(targetPath + tail, path);
        EXPECT_EQ(target0, Column(copy, u"RootId").Value());
        EXPECT_EQ(otherProject, Column(copy, u"ProjectId").Value());
    }
    // LevelCount counts the ancestors without the task itself: New, Phase, Target, Design and
    // Walls. Level1 holds the topmost of them, Level5 the direct parent.
    EXPECT_EQ(5, Int(bricksCopy, u"LevelCount"));
    const std::vector<uint32_t> levels{target0, phase, target, designCopy, wallsCopy};
    for (int i = 0; i < 5; ++i) {
        const std::u16string column = u"Level" + Decimal(i + 1);
        EXPECT_EQ(levels[i], Column(bricksCopy, column.c_str()).Value()) << i;
    }
    EXPECT_EQ(u"New / Phase / Target / Design / Walls / Bricks",
              TextColumn(bricksCopy, u"HierarchyTaskName"));

    // The source's own values and assignments come along; its hours do not.
    EXPECT_EQ(u"W-1", TextColumn(wallsCopy, u"TaskCode"));
    EXPECT_EQ(12.0, Hours(wallsCopy, u"EstimatedHours"));
    EXPECT_EQ(1, Int(wallsCopy, u"Billable"));
    EXPECT_EQ(0.0, Hours(wallsCopy, u"ActualHours"));
    EXPECT_EQ(0.0, Hours(wallsCopy, u"ActualHours_RU"));
    VBLTask copied(db, Ref(wallsCopy));
    VBLTaskAssignmentSet set(db);
    copied.GetUserAssignments(set);
    ASSERT_EQ(1u, set.GetUserCount());
    EXPECT_EQ(5u, set.GetUserAssignment(0).GetId().Value());
    EXPECT_EQ(ASSIGNMENT_DENY, set.GetUserAssignmentState(0));
}

TEST_P(DbVBLTaskCopy, ASourceWithoutDescendantsCopiesNothing) {
    const uint32_t lone = AddRoot(u"Lone");
    const uint32_t target = AddTask(AddRoot(u"Target"), u"Here");
    const uint32_t before = TaskCount();
    VBLTask into(db, Ref(target));
    VBLTask source(db, Ref(lone));
    into.CopyChildren(source);
    EXPECT_EQ(before, TaskCount());

    VBLTask fresh(db);
    ExpectRefused([&] { fresh.CopyChildren(source); }, 602,
                  u"VBLTask::CopyChildren - Parent object is null.");
}

TEST_P(DbVBLTaskCopy, ACopyThatWouldGoTooDeepLeavesNothingBehind) {
    const uint32_t old = AddRoot(u"Old");
    AddTask(AddTask(old, u"A"), u"B");
    uint32_t target = AddRoot(u"Deep");
    // Deep and nine steps make ten levels, so the copy of A would be on the eleventh and that of B
    // on the twelfth.
    for (int depth = 1; depth <= 9; ++depth)
        target = AddTask(target, u"Step");
    const uint32_t before = TaskCount();
    VBLTask into(db, Ref(target));
    VBLTask source(db, Ref(old));
    EXPECT_ANY_THROW(into.CopyChildren(source));
    // Had a copy of A been written before the failure, it would have to be gone again as well.
    EXPECT_EQ(before, TaskCount());
}

INSTANTIATE_BUSINESS_DB(DbVBLTaskCopy);
