// Moving a task to another parent, in its project or into another one: the subtree goes with
// it, and the roll-ups, closed counts and hierarchy names of both places follow.
#include "business/RefusalCheck.h"
#include "business/TaskDbFixture.h"

#include <gtest/gtest.h>

#include <vector>

class DbVBLTaskMove : public TaskDb {
protected:
    // The task placed under the new parent and saved, as the task page does it.
    void Move(uint32_t id, uint32_t parent) {
        VBLTask task(db, Ref(id));
        VBLTask above(db, Ref(parent));
        task.SetParent(above);
        task.SaveAll();
    }
    void Book(uint32_t id, double hours) { VBLTask(db, Ref(id)).AddActualHours(N(hours)); }
    void Estimate(uint32_t id, double hours) {
        VBLTask task(db, Ref(id));
        task.SetEstimatedHours(N(hours));
        task.Save();
    }
    void Close(uint32_t id) {
        VBLTask task(db, Ref(id));
        task.SetClosed(true);
        task.Save();
    }

    struct Expected {
        uint32_t task;
        double actual;    // ActualHours_RU
        double estimated; // EstimatedHours_RU
        int closed;       // ClosedCount
    };
    void Check(const std::vector<Expected>& expected) {
        for (const Expected& e : expected) {
            EXPECT_EQ(e.actual, Hours(e.task, u"ActualHours_RU")) << "task " << e.task;
            EXPECT_EQ(e.estimated, Hours(e.task, u"EstimatedHours_RU")) << "task " << e.task;
            EXPECT_EQ(e.closed, Int(e.task, u"ClosedCount")) << "task " << e.task;
        }
    }
};

TEST_P(DbVBLTaskMove, AMovedSubtreeCarriesItsHoursCountsAndNamesWithinAndAcrossProjects) {
    // Harbour: A (A1 (A11)), B (closed). Quay: C.
    const uint32_t harbour = AddRoot(u"Harbour");
    const uint32_t a = AddTask(harbour, u"A");
    const uint32_t a1 = AddTask(a, u"A1");
    const uint32_t a11 = AddTask(a1, u"A11");
    const uint32_t b = AddTask(harbour, u"B");
    const uint32_t other = InsertProject();
    const uint32_t quay = AddRoot(u"Quay", other);
    const uint32_t c = AddTask(quay, u"C");

    Book(a1, 3);
    Book(a11, 2);
    Book(b, 4);
    Book(c, 1);
    Estimate(a1, 5);
    Estimate(a11, 1);
    Estimate(b, 2);
    Estimate(c, 7);
    VBLTask(db, Ref(harbour)).UpdateRollUp();
    VBLTask(db, Ref(quay)).UpdateRollUp();
    Close(b);
    Close(a11);
    Check({{harbour, 9, 8, 0}, {a, 5, 6, 0}, {a1, 5, 6, 0}, {a11, 2, 1, 1}, {b, 4, 2, 1}});

    // Within the project: A1 leaves A for the closed B.
    Move(a1, b);
    Check({{harbour, 9, 8, 0},
           {a, 0, 0, 0},
           {b, 9, 8, 1},
           {a1, 5, 6, 1},
           {a11, 2, 1, 2},
           {quay, 1, 7, 0}});
    EXPECT_EQ(u"Harbour / B / A1", TextColumn(a1, u"HierarchyTaskName"));
    EXPECT_EQ(u"Harbour / B / A1 / A11", TextColumn(a11, u"HierarchyTaskName"));
    EXPECT_EQ(b, Column(a11, u"Level2").Value());

    // Into the other project: the whole subtree goes, the old ancestors give the hours up.
    Move(a1, c);
    Check({{harbour, 4, 2, 0},
           {b, 4, 2, 1},
           {quay, 6, 13, 0},
           {c, 6, 13, 0},
           {a1, 5, 6, 0},
           {a11, 2, 1, 1}});
    for (uint32_t moved : {a1, a11})
        EXPECT_EQ(other, Column(moved, u"ProjectId").Value()) << moved;
    EXPECT_EQ(u"Quay / C / A1", TextColumn(a1, u"HierarchyTaskName"));
    EXPECT_EQ(u"Quay / C / A1 / A11", TextColumn(a11, u"HierarchyTaskName"));
    EXPECT_EQ(quay, Column(a11, u"RootId").Value());

    // A task's own hours stay its own.
    EXPECT_EQ(3.0, Hours(a1, u"ActualHours"));
    EXPECT_EQ(2.0, Hours(a11, u"ActualHours"));
}

// A move refused by the name rule changes nothing anywhere.
TEST_P(DbVBLTaskMove, ARefusedMoveLeavesBothPlacesAsTheyWere) {
    const uint32_t harbour = AddRoot(u"Harbour");
    const uint32_t a = AddTask(harbour, u"A");
    const uint32_t walls = AddTask(a, u"Walls");
    const uint32_t b = AddTask(harbour, u"B");
    AddTask(b, u"Walls");
    Book(walls, 3);
    ExpectRefused([&] { Move(walls, b); }, 601, u"VBLTask::Save - Record already exists.");
    Check({{harbour, 3, 0, 0}, {a, 3, 0, 0}, {b, 0, 0, 0}, {walls, 3, 0, 0}});
    EXPECT_EQ(a, Column(walls, u"ParentId").Value());
    EXPECT_EQ(u"Harbour / A / Walls", TextColumn(walls, u"HierarchyTaskName"));
}

INSTANTIATE_BUSINESS_DB(DbVBLTaskMove);
