// A task's assignments taken from the posted allowed and denied lists, on a new company
// database of both products: the lists and the options as the forms post them, the project's
// team extended by the allowed members, the sub-tasks merged or replaced, and every refusal
// raised before anything is written.
#include "app/AppTestSupport.h"
#include "base/VTsException.h"
#include "business/projects/VBLProject.h"
#include "business/projects/VBLTask.h"
#include "server/http/VFormData.h"
#include "server/http/VFormFieldGroup.h"

#include "pages/FormModuleStandIn.h"
#include "pages/admin/projects/VTaskAssignments.h"

#include <algorithm>
#include <tuple>

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;
// A stored assignment: type (0 department, 1 user, 2 everybody), member Id, 1 allow / 0 deny.
using Assignment = std::tuple<int, uint32_t, int>;
using Assignments = std::vector<Assignment>;

namespace {

VSQLDatum Ref(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id);
}

} // namespace

class TaskAssignmentsTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        for (const char16_t* user : {u"5, 'Ann', 'Five'", u"6, 'Ben', 'Six'", u"7, 'Cy', 'Seven'",
                                     u"15, 'Dee', 'Fifteen'"})
            InsertUser(*database, user);
        Start();
        VBLProject made(db);
        made.SetName(u"Apollo");
        made.Save();
        project = made.GetId().Value();
        root = made.GetRootTask().GetId().Value();
        child = AddTask(root, u"Design");
        grandchild = AddTask(child, u"Sketches");
    }

    uint32_t AddTask(uint32_t parent, const char16_t* name) {
        VBLTask above(db, Ref(parent));
        VBLTask task(db);
        task.SetParent(above);
        task.SetName(name);
        task.SaveAll();
        return task.GetId().Value();
    }

    // The fields posted under "module:", read as the project and task editors read them.
    void Apply(uint32_t task, const Fields& fields, bool extendTeam = true) {
        VFormData form;
        for (const auto& [name, value] : fields)
            form.Add(new VFormDataItem(String((u"module:" + name).c_str()), String(value.c_str())));
        const VFormFieldGroup group(form, String(u"module:"));
        VBLTask loaded(db, Ref(task));
        VTaskAssignments::SetTaskAssignmentsFromForm(group, loaded, extendTeam);
        loaded.SaveAll();
    }
    // The 555 text of a refused form; "<none>" when it is taken.
    std::string Refusal(uint32_t task, const Fields& fields) {
        try {
            Apply(task, fields);
        } catch (const VTsHardException& e) {
            EXPECT_EQ(e.GetCode(), 555);
            return FormModuleStandIn::Narrow(e.GetMessage());
        }
        return "<none>";
    }

    void Store(uint32_t task, const Assignments& assignments) {
        VBLTaskAssignmentSet set(db);
        for (const auto& [type, id, state] : assignments) {
            if (type == ASSIGN_USER)
                set.SetUserAssignmentState(VBLUserAssignment(VBLUser(db, Ref(id))), state);
            else if (type == ASSIGN_DEPARTMENT)
                set.SetDepartmentAssignmentState(VBLDepartmentAssignment(VBLUnit(db, Ref(id))),
                                                 state);
            else
                set.SetAllAssignmentState(VBLAllAssignment(db), state);
        }
        VBLTask t(db, Ref(task));
        t.SetUserAssignments(set);
        t.SaveAll();
    }
    Assignments Stored(uint32_t task) {
        VSQLRowSet rows(db, u"TaskUserAssignments");
        rows.Select(WhereEqual(u"TaskId", Ref(task)));
        Assignments out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            const int type = row.GetField(u"Type").ValueInt();
            const VSQLDatum& member = row.GetField(type == 0 ? u"DepartmentId" : u"UserId");
            const VSQLDatum& state = row.GetField(u"AllowDeny");
            out.emplace_back(type, type == 2 ? 1u : member.Value(),
                             state.GetType() == TYPE_BIT ? state.ValueBit() : state.ValueInt());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    long long Count(const std::u16string& where) {
        return database->Exec(u"SELECT COUNT(*) " + where);
    }
    int Flag(uint32_t task) {
        VSQLRowSet rows(db, u"Task");
        rows.Select(WhereEqual(u"Id", Ref(task)));
        return rows.GetRow(0).GetField(u"AssignmentFlag").ValueInt();
    }
    // The team as "D<id>", "U<id>" and "A" in that order.
    std::string Team() {
        std::string out;
        for (const auto& [table, column, mark] :
             {std::tuple{u"UnitProjectAssignments", u"UnitId", "D"},
              std::tuple{u"UserProjectAssignments", u"UserId", "U"}}) {
            VSQLRowSet rows(db, table);
            rows.Select(WhereEqual(u"ProjectId", Ref(project)));
            for (int i = 0; i < rows.GetRowCount(); ++i)
                out += std::string(mark) + std::to_string(rows.GetRow(i).GetField(column).Value()) +
                       " ";
        }
        VSQLRowSet row(db, u"Project");
        row.Select(WhereEqual(u"Id", Ref(project)));
        if (row.GetRow(0).GetField(u"AllAssignments").ValueInt())
            out += "A";
        return out;
    }

    uint32_t project = 0, root = 0, child = 0, grandchild = 0;
};

static constexpr int U = ASSIGN_USER, D = ASSIGN_DEPARTMENT, A = ASSIGN_ALL;

TEST_P(TaskAssignmentsTest, TheListsBecomeTheTasksAssignmentsAndExtendTheTeamByTheAllowed) {
    // A new project has everybody on its team; without it the team's growth shows.
    {
        VBLProject stored(db, Ref(project));
        stored.SetAssignmentSet(VBLProjectAssignmentSet(db));
        stored.Save();
    }
    ASSERT_EQ(Team(), "");
    Store(child, {{U, 6, 1}});
    Apply(child, {{u"SetTaskAssignments", u"1"},
                  {u"allowedlistbox", u" U15 "},
                  {u"allowedlistbox2", u"D1"},
                  {u"allowedlistbox", u"u5x"},
                  {u"deniedlistbox", u"u15"},
                  {u"deniedlistbox", u"a"},
                  {u"Task.ApplyChangesToSubTasks", u"0"}});
    // User 15 is in both boxes: the denied box is read second. Stored user 6 is gone.
    EXPECT_EQ(Stored(child), (Assignments{{D, 1, 1}, {U, 5, 1}, {U, 15, 0}, {A, 1, 0}}));
    // Only the allowed members join the team.
    EXPECT_EQ(Team(), "D1 U5 ");
    EXPECT_EQ(Stored(grandchild), Assignments{});

    // Without the extension (the mass edit's choice) the team stays.
    Apply(child, {{u"SetTaskAssignments", u"true"}, {u"allowedlistbox", u"U7"}}, false);
    EXPECT_EQ(Stored(child), (Assignments{{U, 7, 1}}));
    EXPECT_EQ(Team(), "D1 U5 ");

    // Both boxes empty: the task loses every assignment.
    Apply(child, {{u"SetTaskAssignments", u"1"}});
    EXPECT_EQ(Stored(child), Assignments{});
}

TEST_P(TaskAssignmentsTest, NothingChangesUnlessAskedAndRefusalsComeBeforeAnyWrite) {
    Store(root, {{U, 5, 1}});
    Store(child, {{U, 6, 1}});
    const std::string team = Team();
    const struct {
        Fields fields;
        const char* refusal;
    } cases[] = {
        {{{u"allowedlistbox", u"U7"}}, "<none>"},
        {{{u"SetTaskAssignments", u"0"}, {u"allowedlistbox", u"U7"}}, "<none>"},
        {{{u"SetTaskAssignments", u"maybe"}, {u"allowedlistbox", u"U7"}}, "<none>"},
        {{{u"SetTaskAssignments", u"1"}, {u"allowedlistbox", u"U7"}, {u"deniedlistbox3", u"X7"}},
         "Invalid Entry - deniedlistbox3"},
        {{{u"SetTaskAssignments", u"1"}, {u"allowedlistbox", u""}},
         "Invalid Entry - allowedlistbox"},
        {{{u"SetTaskAssignments", u"1"},
          {u"allowedlistbox", u"U7"},
          {u"Task.ApplyChangesToRootTask", u"maybe"}},
         "Invalid Entry - Task.ApplyChangesToRootTask"},
        {{{u"SetTaskAssignments", u"1"},
          {u"allowedlistbox", u"U7"},
          {u"Task.ApplyChangesToSubTasks", u"1"},
          {u"Task.ReplaceSubTaskAssignments", u"1"}},
         "Invalid Entry - Task.ReplaceSubTaskAssignments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        EXPECT_EQ(Refusal(root, c.fields), c.refusal);
        EXPECT_EQ(Stored(root), (Assignments{{U, 5, 1}}));
        EXPECT_EQ(Stored(child), (Assignments{{U, 6, 1}}));
        EXPECT_EQ(Team(), team);
        EXPECT_EQ(Flag(root), 0);
    }
}

TEST_P(TaskAssignmentsTest, SubTasksTakeTheDifferencesTheMergeOrTheWholeLists) {
    const struct {
        const char* name;
        Fields options;
        Assignments task;
        Assignments below;
        int flag;
    } cases[] = {
        // The lists are the task's new assignments: below, user 6 goes, user 7 comes and the
        // sub-tasks' own entries stay.
        {"differences",
         {{u"Task.ApplyChangesToSubTasks", u"1"}},
         {{U, 5, 1}, {U, 7, 1}},
         {{D, 1, 0}, {U, 5, 1}, {U, 7, 1}},
         1},
        // The lists are changes: merged into the task and every sub-task.
        {"merge",
         {{u"Task.ApplyChangesToSubTasks", u"1"}, {u"Task.ApplyChangesToRootTask", u"1"}},
         {{U, 5, 1}, {U, 6, 1}, {U, 7, 1}},
         {{D, 1, 0}, {U, 5, 1}, {U, 6, 1}, {U, 7, 1}},
         1},
        {"replace",
         {{u"Task.ReplaceSubTaskAssignments", u"1"}},
         {{U, 5, 1}, {U, 7, 1}},
         {{U, 5, 1}, {U, 7, 1}},
         2},
        // The options act but the stored ones, those of the case before, stay.
        {"differences, options not kept",
         {{u"Task.ApplyChangesToSubTasks", u"1"}, {u"Task.NoSaveApplyReplaceState", u"1"}},
         {{U, 5, 1}, {U, 7, 1}},
         {{D, 1, 0}, {U, 5, 1}, {U, 7, 1}},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store(root, {{U, 5, 1}, {U, 6, 1}});
        for (uint32_t below : {child, grandchild})
            Store(below, {{U, 5, 1}, {U, 6, 1}, {D, 1, 0}});
        Fields fields{
            {u"SetTaskAssignments", u"1"}, {u"allowedlistbox", u"U5"}, {u"allowedlistbox", u"U7"}};
        fields.insert(fields.end(), c.options.begin(), c.options.end());
        Apply(root, fields);
        EXPECT_EQ(Stored(root), c.task);
        EXPECT_EQ(Stored(child), c.below);
        EXPECT_EQ(Stored(grandchild), c.below);
        EXPECT_EQ(Flag(root), c.flag);
    }
}

TEST_P(TaskAssignmentsTest, EmptyListsReplaceButDoNotSpreadChanges) {
    Store(root, {{U, 5, 1}});
    Store(child, {{U, 6, 1}});
    // Merged changes of nothing touch neither the task nor the sub-tasks.
    Apply(root, {{u"SetTaskAssignments", u"1"},
                 {u"Task.ApplyChangesToSubTasks", u"1"},
                 {u"Task.ApplyChangesToRootTask", u"1"}});
    EXPECT_EQ(Stored(root), (Assignments{{U, 5, 1}}));
    EXPECT_EQ(Stored(child), (Assignments{{U, 6, 1}}));
    // Replacing with nothing empties every sub-task.
    Apply(root, {{u"SetTaskAssignments", u"1"},
                 {u"Task.ApplyChangesToRootTask", u"1"},
                 {u"Task.ReplaceSubTaskAssignments", u"1"}});
    EXPECT_EQ(Stored(root), (Assignments{{U, 5, 1}}));
    EXPECT_EQ(Stored(child), Assignments{});
}

INSTANTIATE_PRODUCTS(TaskAssignmentsTest);

TEST_P(TaskAssignmentsTest, ChangesForATaskNotYetStoredBecomeItsAssignments) {
    // Merging into a new task has nothing to merge into: its assignments are the lists, written
    // with the task (and never as rows without a task).
    VFormData form;
    for (const auto& [name, value] : Fields{{u"SetTaskAssignments", u"1"},
                                            {u"Task.ApplyChangesToRootTask", u"1"},
                                            {u"Task.ApplyChangesToSubTasks", u"1"},
                                            {u"allowedlistbox", u"U5"}})
        form.Add(new VFormDataItem(String(name.c_str()), String(value.c_str())));
    const VFormFieldGroup group(form, String(u""));
    VBLTask above(db, Ref(root));
    VBLTask task(db);
    task.SetParent(above);
    task.SetName(u"Review");
    VTaskAssignments::SetTaskAssignmentsFromForm(group, task, true);
    task.SaveAll();
    EXPECT_EQ(Stored(task.GetId().Value()), (Assignments{{U, 5, 1}}));
    EXPECT_EQ(Count(u"FROM TaskUserAssignments WHERE TaskId IS NULL"), 0);
    EXPECT_EQ(Flag(task.GetId().Value()), 1);
}
