// The mass updates' shared steps on both products: the selected tasks and projects that still
// exist in the order of their Ids, the sibling-name rule, and the walk that keeps each change
// in its own transaction and ends at the first refusal.
#include "base/TextUtil.h"
#include "business/TaskDbFixture.h"
#include "business/base/VBLObjectException.h"
#include "business/projects/VBLMassUpdate.h"

#include <gtest/gtest.h>

#include <vector>

class DbVBLMassUpdate : public TaskDb {
protected:
    std::vector<uint32_t> Values(const std::vector<VSQLDatum>& ids) {
        std::vector<uint32_t> values;
        for (const VSQLDatum& id : ids)
            values.push_back(id.Value());
        return values;
    }
};

TEST_P(DbVBLMassUpdate, OnlyExistingRowsAreSelectedInTheOrderOfTheirIds) {
    const uint32_t root = AddRoot(u"Root");
    const uint32_t a = AddTask(root, u"A");
    const uint32_t b = AddTask(root, u"B");
    const uint32_t below = AddTask(a, u"Below");

    const std::vector<VBLMassUpdate::SelectedTask> tasks =
        VBLMassUpdate::ExistingTasks(db, {below, 999999, b, root, a});
    ASSERT_EQ(4u, tasks.size()) << "an Id of no task is dropped";
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {root, 0}, {a, root}, {b, root}, {below, a}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first, tasks[i].id.Value()) << i;
        EXPECT_EQ(expected[i].second, tasks[i].parentId) << "a root task has parent 0";
    }
    EXPECT_TRUE(VBLMassUpdate::ExistingTasks(db, {}).empty());

    const uint32_t second = InsertProject();
    EXPECT_EQ((std::vector<uint32_t>{project, second}),
              Values(VBLMassUpdate::ExistingProjects(db, {second, 999999, project})));
    EXPECT_TRUE(VBLMassUpdate::ExistingProjects(db, {}).empty());
}

TEST_P(DbVBLMassUpdate, ANameIsRefusedWhereSiblingsWouldShareIt) {
    const uint32_t root = AddRoot(u"Root");
    const uint32_t a = AddTask(root, u"A");
    const uint32_t b = AddTask(root, u"B");
    const uint32_t c = AddTask(a, u"C");
    const uint32_t d = AddTask(b, u"Taken");
    const uint32_t e = AddTask(b, u"E");

    // Two selected siblings (a, b) may not both take the name; c is alone under a.
    const VBLMassUpdate::VBLSiblingNames twice(db, u"New",
                                               VBLMassUpdate::ExistingTasks(db, {a, b, c}));
    EXPECT_TRUE(twice.Refused(root, a));
    EXPECT_TRUE(twice.Refused(root, b));
    EXPECT_FALSE(twice.Refused(a, c));

    // A sibling that bears the name already refuses it; the task bearing it keeps it.
    const VBLMassUpdate::VBLSiblingNames taken(db, u"Taken",
                                               VBLMassUpdate::ExistingTasks(db, {d, e}));
    EXPECT_TRUE(taken.Refused(b, d)) << "d and e are both selected under b";
    const VBLMassUpdate::VBLSiblingNames alone(db, u"Taken", VBLMassUpdate::ExistingTasks(db, {e}));
    EXPECT_TRUE(alone.Refused(b, e));
    const VBLMassUpdate::VBLSiblingNames own(db, u"Taken", VBLMassUpdate::ExistingTasks(db, {d}));
    EXPECT_FALSE(own.Refused(b, d));
}

TEST_P(DbVBLMassUpdate, TheWalkCommitsEachObjectAndEndsAtTheFirstRefusal) {
    const uint32_t root = AddRoot(u"Root");
    const std::vector<uint32_t> tasks = {AddTask(root, u"A"), AddTask(root, u"B"),
                                         AddTask(root, u"C")};
    std::vector<VSQLDatum> ids;
    for (uint32_t id : tasks)
        ids.push_back(Ref(id));
    const auto load = [this](const VSQLDatum& id) { return VBLTask(db, id); };

    // The second task is renamed, then refused: its rename is rolled back with it, the first
    // stays, the third is never reached.
    std::vector<size_t> reached;
    bool stopped = true;
    Vantrel::String error = VBLMassUpdate::Walk(
        db, ids, load,
        [&](size_t k, VBLTask& task) {
            reached.push_back(k);
            task.SetName(u"Renamed" + Vantrel::DecimalText(k), true);
            task.SaveAll();
            if (k == 1)
                throw VBLObjectSoftException(601, u"Record already exists.");
            return true;
        },
        stopped);
    EXPECT_EQ(u"Record already exists.", Text(error));
    EXPECT_FALSE(stopped);
    EXPECT_EQ((std::vector<size_t>{0, 1}), reached);
    EXPECT_EQ(u"Renamed0", TextColumn(tasks[0], u"Name"));
    EXPECT_EQ(u"B", TextColumn(tasks[1], u"Name"));
    EXPECT_EQ(u"C", TextColumn(tasks[2], u"Name"));

    // A step that stops the walk leaves its own change unwritten.
    error = VBLMassUpdate::Walk(
        db, ids, load,
        [&](size_t k, VBLTask& task) {
            task.SetName(u"Stopped" + Vantrel::DecimalText(k), true);
            task.SaveAll();
            return k == 0;
        },
        stopped);
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_TRUE(stopped);
    EXPECT_EQ(u"Stopped0", TextColumn(tasks[0], u"Name"));
    EXPECT_EQ(u"B", TextColumn(tasks[1], u"Name"));
}

INSTANTIATE_BUSINESS_DB(DbVBLMassUpdate);
