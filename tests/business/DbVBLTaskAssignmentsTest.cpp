// Who may work on a task: the assignment sets, the stored rows of a task, merging and
// spreading assignments down the subtree, and the log of changes for the notification.
#include "business/RefusalCheck.h"
#include "business/TaskDbFixture.h"
#include "business/projects/VBLAssignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A stored assignment or change row: type, user, department, state (0 for null).
using Stored = std::tuple<int, uint32_t, uint32_t, int>;

} // namespace

// Stores assignment sets through VBLTask and compares the resulting table rows as sorted tuples.
// Store writes a set, Assignments reads the rows in force and Pending reads the change log. The
// log is only filled while the notification template exists and is enabled, so tests that look at
// Pending call EnableNotification first.
class DbVBLTaskAssignments : public TaskDb {
protected:
    VBLUserAssignment User(uint32_t id) { return VBLUserAssignment(VBLUser(db, Ref(id))); }
    VBLDepartmentAssignment Department(uint32_t id) {
        return VBLDepartmentAssignment(VBLUnit(db, Ref(id)));
    }

    // The rows of the table for the task, sorted.
    std::vector<Stored> Rows(const char16_t* table, uint32_t task) {
        VSQLRowSet rows(proxies[1].get(), table);
        rows.Select(WhereEqual(u"TaskId", Ref(task)));
        std::vector<Stored> out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            // A user row has no department and an everybody row has neither Id, so null is turned
            // into 0 to let each row fit the same tuple.
            const auto id = [&](const char16_t* column) {
                const VSQLDatum& value = row.GetField(column);
                return value.IsNull() ? 0u : value.Value();
            };
            const VSQLDatum& state = row.GetField(u"AllowDeny");
            // The state can arrive as a bit or as an integer. The change log also holds 2, which a
            // bit cannot carry, so the type of the value decides how it is read.
            out.emplace_back(row.GetField(u"Type").ValueInt(), id(u"UserId"), id(u"DepartmentId"),
                             state.GetType() == TYPE_BIT ? state.ValueBit() : state.ValueInt());
        }
        // Sorting makes the result independent of the order the database returns. Type comes first
        // in the tuple: departments (0), then users (1), then everybody (2).
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<Stored> Assignments(uint32_t task) { return Rows(u"TaskUserAssignments", task); }
    std::vector<Stored> Pending(uint32_t task) { return Rows(u"TaskUserAssignmentsChanges", task); }

    // A new company has the template: it is made again with the test's settings.
    void RemoveNotification() { Sql(u"DELETE FROM EmailNotifyTmplt WHERE Id = 20"); }
    void EnableNotification(bool disabled = false) {
        // Removing row 20 first means the insert works whether or not a template is already there.
        RemoveNotification();
        Sql(u"INSERT INTO EmailNotifyTmplt (Id, NotifyTypeName, Disabled, ReplyTo, "
            u"NotificationOffset, AttachOfflineTS, ReadOnly) VALUES (20, 'Task assignments', " +
            Decimal(disabled ? 1 : 0) + u", 'pm@example.com', 0, 0, 0)");
    }

    void Store(uint32_t task, const VBLTaskAssignmentSet& set) {
        VBLTask t(db, Ref(task));
        t.SetUserAssignments(set);
        t.Save();
    }
};

TEST_P(DbVBLTaskAssignments, SetsKeepOneElementPerKeyInKeyOrder) {
    VBLUserAssignmentSet users;
    VBLUser first(db, Ref(5));
    VBLUser second(proxies[1].get(), Ref(5));
    EXPECT_TRUE(users.Add(VBLUserAssignment(first)));
    // Both users have Id 5 but come from different proxies. The Id alone is the key, so the second
    // Add is turned down and reports false.
    EXPECT_FALSE(users.Add(VBLUserAssignment(second)));
    users.Add(User(9));
    users.Add(User(2));
    ASSERT_EQ(3u, users.GetCount());
    EXPECT_EQ(2u, users.GetObject(0).GetId().Value());
    EXPECT_EQ(5u, users.GetObject(1).GetId().Value());
    EXPECT_EQ(9u, users.GetObject(2).GetId().Value());
    ExpectRefused([&] { users.GetObject(3); }, 616,
                  u"VBLObjectSet<Object>::GetObject - Out of range.");
    VBLDepartmentAssignmentSet departments;
    // Removing an element that is not in the set just returns false, unlike reading past the end,
    // which is refused with an error.
    EXPECT_FALSE(departments.Remove(Department(4)));
    ExpectRefused([&] { departments.GetObject(0); }, 616,
                  u"VBLObjectSet<Object>::GetObject - Out of range.");

    // Every everybody assignment is the same element, whatever its database.
    VBLAllAssignmentSet all;
    all.Add(VBLAllAssignment(db));
    all.Add(VBLAllAssignment(proxies[1].get()));
    EXPECT_EQ(1u, all.GetCount());

    VBLProjectAssignmentSet project(db);
    project.SetUserAssignmentSet(users);
    project.SetAllAssignmentSet(all);
    VBLProjectAssignmentSet copy(project);
    EXPECT_EQ(3u, copy.GetUserAssignmentSet().GetCount());
    EXPECT_EQ(1u, copy.GetAllAssignmentSet().GetCount());
    EXPECT_EQ(0u, copy.GetDepartmentAssignmentSet().GetCount());
}

TEST_P(DbVBLTaskAssignments, OnlySetStateChangesAStateAlreadyRecorded) {
    VBLUserStateSet users;
    users.AddObject(User(5), ASSIGNMENT_DENY);
    // Adding an element that is already present does not touch its state, so the earlier denial
    // stands until SetState is called.
    users.AddObject(User(5), ASSIGNMENT_ALLOW);
    EXPECT_EQ(ASSIGNMENT_DENY, users.GetState(User(5)));
    users.SetState(User(5), ASSIGNMENT_ALLOW);
    EXPECT_EQ(ASSIGNMENT_ALLOW, users.GetState(User(5)));
    // A removed element takes the state it is added with next.
    users.RemoveObject(User(5));
    users.AddObject(User(5), ASSIGNMENT_DENY);
    EXPECT_EQ(ASSIGNMENT_DENY, users.GetState(User(5)));
    ExpectRefused([&] { users.GetState(User(6)); }, 616,
                  u"VBLStateObjectSet::GetState - Out of range.");

    VBLTaskAssignmentSet set(db);
    set.SetUserAssignmentState(User(8), ASSIGNMENT_ALLOW);
    set.SetUserAssignmentState(User(3), ASSIGNMENT_DENY);
    VBLTaskAssignmentSet copy(set);
    // User 8 was set first, yet user 3 is at index 0 because the set is ordered by Id. The state
    // at an index belongs to the user at the same index.
    EXPECT_EQ(3u, copy.GetUserAssignment(0).GetId().Value());
    EXPECT_EQ(ASSIGNMENT_DENY, copy.GetUserAssignmentState(0));
    EXPECT_EQ(ASSIGNMENT_ALLOW, copy.GetUserAssignmentState(1));
    ExpectRefused([&] { copy.GetUserAssignment(2); }, 616,
                  u"VBLObjectSet<Object>::GetObject - Out of range.");
}

TEST_P(DbVBLTaskAssignments, SavedAssignmentsLoadBack) {
    const uint32_t task = AddTask(AddRoot(u"Harbour"), u"Design");
    VBLTaskAssignmentSet set(db);
    set.SetUserAssignmentState(User(5), ASSIGNMENT_ALLOW);
    set.SetUserAssignmentState(User(3), ASSIGNMENT_DENY);
    set.SetDepartmentAssignmentState(Department(7), ASSIGNMENT_ALLOW);
    set.SetAllAssignmentState(VBLAllAssignment(db), ASSIGNMENT_DENY);
    Store(task, set);
    // State 1 is allow and 0 is deny: department 7 is allowed, user 3 denied, user 5 allowed and
    // everybody denied.
    EXPECT_EQ((std::vector<Stored>{{0, 0, 7, 1}, {1, 3, 0, 0}, {1, 5, 0, 1}, {2, 0, 0, 0}}),
              Assignments(task));

    VBLTask loaded(db, Ref(task));
    VBLTaskAssignmentSet read(db);
    loaded.GetUserAssignments(read);
    ASSERT_EQ(2u, read.GetUserCount());
    EXPECT_EQ(3u, read.GetUserAssignment(0).GetId().Value());
    EXPECT_EQ(ASSIGNMENT_DENY, read.GetUserAssignmentState(0));
    EXPECT_EQ(ASSIGNMENT_ALLOW, read.GetUserAssignmentState(1));
    EXPECT_EQ(7u, read.GetDepartmentAssignment(0).GetId().Value());
    EXPECT_EQ(ASSIGNMENT_DENY, read.GetAllAssignmentState(0));

    // The stored set again, in another order of setting: its rows stay as they are, Ids and
    // all, while a set that differs in one state replaces them.
    const auto ids = [&] {
        // Rows that are deleted and inserted again get new Ids, so comparing the Ids shows whether
        // a save rewrote the rows, even when their content is the same.
        VSQLRowSet rows(proxies[1].get(), u"TaskUserAssignments");
        rows.Select(WhereEqual(u"TaskId", Ref(task)));
        std::vector<uint32_t> out;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            out.push_back(rows.GetRow(i).GetField(u"Id").Value());
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<uint32_t> stored = ids();
    VBLTaskAssignmentSet same(db);
    same.SetAllAssignmentState(VBLAllAssignment(db), ASSIGNMENT_DENY);
    same.SetDepartmentAssignmentState(Department(7), ASSIGNMENT_ALLOW);
    same.SetUserAssignmentState(User(3), ASSIGNMENT_DENY);
    same.SetUserAssignmentState(User(5), ASSIGNMENT_ALLOW);
    Store(task, same);
    EXPECT_EQ(stored, ids());
    VBLTaskAssignmentSet switched(same);
    switched.SetUserAssignmentState(User(5), ASSIGNMENT_DENY);
    Store(task, switched);
    EXPECT_NE(stored, ids());
    EXPECT_EQ((std::vector<Stored>{{0, 0, 7, 1}, {1, 3, 0, 0}, {1, 5, 0, 0}, {2, 0, 0, 0}}),
              Assignments(task));

    // A new set replaces the stored rows as a whole.
    VBLTaskAssignmentSet fewer(db);
    fewer.SetUserAssignmentState(User(3), ASSIGNMENT_ALLOW);
    Store(task, fewer);
    // The department and everybody rows are gone too, because a kind of assignment absent from the
    // new set is removed and not kept.
    EXPECT_EQ((std::vector<Stored>{{1, 3, 0, 1}}), Assignments(task));
}

TEST_P(DbVBLTaskAssignments, ThreeHundredRowsLoadInPages) {
    const uint32_t task = AddTask(AddRoot(u"Harbour"), u"Design");
    // The rows are inserted directly, without VBLTask, so this test depends only on the loading
    // side.
    VSQLRowSet rows(db, u"TaskUserAssignments");
    for (uint32_t user = 1; user <= 300; ++user) {
        Row& row = *rows.AddRow();
        row.GetField(u"TaskId").SetValue(task);
        row.GetField(u"UserId").SetValue(user);
        row.GetField(u"Type").SetValue(1u);
        // Odd users are allowed and even ones denied. User 300, the last at index 299, must
        // therefore read back as 0.
        row.GetField(u"AllowDeny").SetBit(user % 2);
    }
    rows.Insert();
    VBLTask loaded(db, Ref(task));
    VBLTaskAssignmentSet read(db);
    loaded.GetUserAssignments(read);
    ASSERT_EQ(300u, read.GetUserCount());
    EXPECT_EQ(300u, read.GetUserAssignment(299).GetId().Value());
    EXPECT_EQ(0, read.GetUserAssignmentState(299));
}

TEST_P(DbVBLTaskAssignments, MergingChangesOnlyTheNamedAssignments) {
    EnableNotification();
    const uint32_t task = AddTask(AddRoot(u"Harbour"), u"Design");
    VBLTaskAssignmentSet stored(db);
    stored.SetUserAssignmentState(User(5), ASSIGNMENT_DENY);
    stored.SetDepartmentAssignmentState(Department(7), ASSIGNMENT_ALLOW);
    Store(task, stored);
    // Storing the first set logged its additions. Emptying the log here leaves only what the merge
    // itself records.
    Sql(u"DELETE FROM TaskUserAssignmentsChanges");

    VBLTaskAssignmentSet merge(db);
    merge.SetUserAssignmentState(User(5), ASSIGNMENT_ALLOW);
    VBLTask(db, Ref(task)).MergeUserAssignments(merge);
    EXPECT_EQ((std::vector<Stored>{{0, 0, 7, 1}, {1, 5, 0, 1}}), Assignments(task));
    // The log keeps the state from before the change. User 5 went from deny to allow, so the entry
    // holds 0, while the untouched department has no entry.
    EXPECT_EQ((std::vector<Stored>{{1, 5, 0, 0}}), Pending(task));
}

TEST_P(DbVBLTaskAssignments, PropagatingWithoutMergeAppliesTheDifferencesBelow) {
    const uint32_t root = AddRoot(u"Harbour");
    const uint32_t top = AddTask(root, u"Build");
    const uint32_t child = AddTask(top, u"Walls");
    const uint32_t grandchild = AddTask(child, u"Bricks");
    VBLTaskAssignmentSet own(db); // the top task allows A (1) and B (2)
    own.SetUserAssignmentState(User(1), ASSIGNMENT_ALLOW);
    own.SetUserAssignmentState(User(2), ASSIGNMENT_ALLOW);
    Store(top, own);
    VBLTaskAssignmentSet below(db); // the descendants allow B and department 9
    below.SetUserAssignmentState(User(2), ASSIGNMENT_ALLOW);
    below.SetDepartmentAssignmentState(Department(9), ASSIGNMENT_ALLOW);
    Store(child, below);
    Store(grandchild, below);

    VBLTaskAssignmentSet target(db); // allows A, denies C (3)
    target.SetUserAssignmentState(User(1), ASSIGNMENT_ALLOW);
    target.SetUserAssignmentState(User(3), ASSIGNMENT_DENY);
    // The target is compared with the top task's own set. User 1 is in both, so nothing about it
    // is passed down and the descendants do not gain it. User 2 is missing from the target and is
    // removed below, user 3 is new and is added as denied. Department 9 is in neither set and
    // stays.
    VBLTask(db, Ref(top)).PropagateUserAssignments(target, false, false);
    for (uint32_t task : {child, grandchild})
        EXPECT_EQ((std::vector<Stored>{{0, 0, 9, 1}, {1, 3, 0, 0}}), Assignments(task)) << task;
    // With both flags false the top task keeps its own rows, and only the descendants change.
    EXPECT_EQ((std::vector<Stored>{{1, 1, 0, 1}, {1, 2, 0, 1}}), Assignments(top));

    // With merge the set is written into the task and every descendant.
    VBLTaskAssignmentSet everybody(db);
    everybody.SetAllAssignmentState(VBLAllAssignment(db), ASSIGNMENT_ALLOW);
    everybody.SetUserAssignmentState(User(3), ASSIGNMENT_ALLOW);
    VBLTask(db, Ref(top)).PropagateUserAssignments(everybody, true, true);
    // Merging adds or overwrites but removes nothing: users 1 and 2 remain here, and below,
    // department 9 remains while user 3 turns from denied to allowed.
    EXPECT_EQ((std::vector<Stored>{{1, 1, 0, 1}, {1, 2, 0, 1}, {1, 3, 0, 1}, {2, 0, 0, 1}}),
              Assignments(top));
    for (uint32_t task : {child, grandchild})
        EXPECT_EQ((std::vector<Stored>{{0, 0, 9, 1}, {1, 3, 0, 1}, {2, 0, 0, 1}}),
                  Assignments(task));

    // Replacing gives every task of the subtree the same set.
    VBLTaskAssignmentSet only(db);
    only.SetDepartmentAssignmentState(Department(4), ASSIGNMENT_DENY);
    VBLTask replacing(db, Ref(top));
    replacing.ReplaceSubtreeAssignments(only, true);
    replacing.Save();
    for (uint32_t task : {top, child, grandchild})
        EXPECT_EQ((std::vector<Stored>{{0, 0, 4, 0}}), Assignments(task)) << task;
}

TEST_P(DbVBLTaskAssignments, ChangesAreLoggedUntilUndone) {
    EnableNotification();
    const uint32_t task = AddTask(AddRoot(u"Harbour"), u"Design");
    // Each call stores the complete set of the task, so an empty list removes all its assignments.
    const auto save = [&](std::vector<std::pair<uint32_t, int>> users) {
        VBLTaskAssignmentSet set(db);
        for (auto [user, state] : users)
            set.SetUserAssignmentState(User(user), state);
        Store(task, set);
    };
    // State 2 in the log means the user had no assignment before. Removing the user again returns
    // to that state, so the entry is dropped.
    save({{5, ASSIGNMENT_ALLOW}}); // added: "not assigned" before
    EXPECT_EQ((std::vector<Stored>{{1, 5, 0, 2}}), Pending(task));
    save({}); // removed again
    EXPECT_TRUE(Pending(task).empty());

    save({{6, ASSIGNMENT_DENY}});
    Sql(u"DELETE FROM TaskUserAssignmentsChanges"); // reported
    // The log was emptied while user 6 was denied, so the entry records 0 as the starting state.
    // Later saves keep that start, and going back to deny cancels the entry.
    save({{6, ASSIGNMENT_ALLOW}});
    EXPECT_EQ((std::vector<Stored>{{1, 6, 0, 0}}), Pending(task));
    save({{6, ASSIGNMENT_ALLOW}}); // unchanged: nothing new
    EXPECT_EQ((std::vector<Stored>{{1, 6, 0, 0}}), Pending(task));
    save({{6, ASSIGNMENT_DENY}});
    EXPECT_TRUE(Pending(task).empty());

    VSQLRowSet names(proxies[1].get(), u"TaskUserAssignmentsChanges");
    // User 6 is already denied at this point, so only user 7 is a change and the log gets a single
    // row. Its task name is the path from the root.
    save({{7, ASSIGNMENT_ALLOW}, {6, ASSIGNMENT_DENY}});
    names.Select();
    ASSERT_EQ(1, names.GetRowCount());
    EXPECT_EQ(u"Harbour / Design", Text(names.GetRow(0).GetField(u"TaskName").ValueString()));
}

TEST_P(DbVBLTaskAssignments, NothingIsLoggedWhileTheNotificationIsOff) {
    RemoveNotification();
    // The first pass runs with no template and the second with a disabled one. The order matters,
    // since the second pass creates the template.
    for (bool present : {false, true}) {
        if (present)
            EnableNotification(true);
        const uint32_t task = AddTask(AddRoot(present ? u"Disabled" : u"Missing"), u"Design");
        VBLTaskAssignmentSet set(db);
        set.SetUserAssignmentState(User(5), ASSIGNMENT_ALLOW);
        Store(task, set);
        // Deleting the task removes an assignment, which would also be logged if the notification
        // were on.
        VBLTask(db, Ref(task)).Delete();
        EXPECT_EQ(0, CountRows(u"TaskUserAssignmentsChanges"));
    }
}

TEST_P(DbVBLTaskAssignments, DeletingATaskLogsTheRemovalOfItsSubtreesAssignments) {
    EnableNotification();
    const uint32_t root = AddRoot(u"Harbour");
    const uint32_t top = AddTask(root, u"Build");
    const uint32_t child = AddTask(top, u"Walls");
    VBLTaskAssignmentSet set(db);
    set.SetUserAssignmentState(User(5), ASSIGNMENT_DENY);
    set.SetUserAssignmentState(User(6), ASSIGNMENT_ALLOW);
    Store(top, set);
    Store(child, set);
    // This leaves the log as if user 5 had been reported already, while user 6 still has its entry
    // as newly added.
    Sql(u"DELETE FROM TaskUserAssignmentsChanges WHERE UserId = 5");
    // User 6 was added since the last report; user 5 was there before.
    VBLTask(db, Ref(top)).Delete();
    // User 5 is logged with its former denial, 0. User 6 ends as it began, without an assignment,
    // so its entry disappears. The log rows can still be found by the Id of the deleted task.
    EXPECT_EQ((std::vector<Stored>{{1, 5, 0, 0}}), Pending(top));
    EXPECT_EQ((std::vector<Stored>{{1, 5, 0, 0}}), Pending(child));
}

INSTANTIATE_BUSINESS_DB(DbVBLTaskAssignments);
