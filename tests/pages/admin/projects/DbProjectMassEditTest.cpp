// The project list's selection, the mass updates of projects and tasks, the mass edit of
// task rates and the task editor, on a new company database of both products.
#include "pages/AdminModuleDbFixture.h"

#include "business/money/VBLRateBase.h"
#include "business/money/VBLRateEntry.h"
#include "business/projects/VBLProject.h"

#include <map>

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

namespace {

// Copies the digits one by one, which is valid because ASCII digits have the same codes in UTF-16.
// The parameter is unsigned: an int passed in, as from the case tables below, must not be negative
// or it would wrap to a large number.
std::u16string U(uint32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}
std::string S(uint32_t value) {
    return std::to_string(value);
}

} // namespace

// Run by root (1). The estimate roll-ups convert into the new company's base currency.
class ProjectMassEditTest : public AdminModuleDbTest {
protected:
    ProjectMassEditTest() { adminUserId = 1; }
    // The tests depend on the id 3: it is written out as project leader, as the user of a role, as
    // U3 in the posted list boxes and in the counts of TaskUserAssignments.
    void AddRows() override { InsertUser(*database, u"3, 'Lea', 'Leader'"); }

    // Saves through the business class instead of inserting a row, because the tests also need
    // what the save creates with the project: the root task that RootOf finds and the rate that
    // Project.TaskRateId points to.
    uint32_t NewProject(const char16_t* name) {
        VBLProject project(db);
        project.SetName(String(name));
        project.Save();
        return project.GetId().Value();
    }
    // The parent is the id of a task, not of a project. For a task at the top of a project pass
    // RootOf(project).
    uint32_t NewTask(uint32_t parent, const char16_t* name) {
        VBLTask parentTask(db, VSQLReference::VSQLReferenceFromValue(parent));
        VBLTask task(db);
        task.SetName(String(name));
        task.SetParent(parentTask);
        task.SaveAll();
        return task.GetId().Value();
    }
    // The root is the project's one task without a parent. It also holds values that the project
    // form edits, such as the description and the entry dates, so tests read those from Task with
    // this id.
    uint32_t RootOf(uint32_t project) {
        return static_cast<uint32_t>(database->Exec(
            u"SELECT Id FROM Task WHERE ParentId IS NULL AND ProjectId = " + U(project)));
    }
    std::string Column(const char16_t* table, uint32_t id, const char16_t* column) {
        VSQLRowSet rows(context->GetProxy(1), table);
        rows.Select(WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(id)));
        if (rows.GetRowCount() != 1)
            return "<none>";
        // The reference points into rows, so the value has to be turned into text before rows goes
        // out of scope.
        const VSQLDatum& value = rows.GetRow(0).GetField(column);
        return value.IsNull() ? "<null>" : FormModuleStandIn::Narrow(value.Format());
    }
    // Every row of the table as text, to show that nothing was written.
    std::string Snapshot(const char16_t* table) {
        VSQLRowSet rows(context->GetProxy(1), table);
        // Two snapshots are compared as whole strings. Without a fixed order the database could
        // return the same rows in another sequence, and an unchanged table would look changed.
        const VSQLSortOrder order = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Id")});
        rows.Select(VSQLQuery(), &order);
        std::string all;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            for (int c = 0; c < rows.GetRow(i).GetFieldCount(); ++c) {
                const VSQLDatum& value = rows.GetRow(i).GetFieldAt(c);
                // A null becomes "-" so that it differs from an empty text, and the bar after each
                // value keeps neighbours apart: "ab" and "c" must not read the same as "a" and
                // "bc".
                all += (value.IsNull() ? std::string("-")
                                       : FormModuleStandIn::Narrow(value.Format())) +
                       "|";
            }
        return all;
    }
    // The value comes from the user's preferences, not from the page's variables. The mass updates
    // leave their Count, Current and Done there, and the list leaves the chosen project's id.
    // These values outlast a run, so a test that expects an empty one has to clear it first.
    std::string Progress(const char16_t* name) {
        return FormModuleStandIn::Narrow(
            admin->GetUserContext()->GetPreferences().GetValue(String(name)));
    }
    // The name of the check box carries the filter of its row: id 7 gives select_([Id]='7'). The
    // list function takes the ids from these names, and the posted value only says whether the box
    // counts.
    static std::u16string Box(uint32_t id) { return u"select_([Id]='" + U(id) + u"')"; }
};

TEST_P(ProjectMassEditTest, TheCheckedProjectsGoToTheEditorOrAMassEdit) {
    if (IsSkipped())
        return;
    const uint32_t a = NewProject(u"Apollo");
    const uint32_t b = NewProject(u"Borealis");
    // The ids stand in the order in which the boxes are posted, so the expected text depends on
    // Apollo's box coming first in the form.
    const std::string list = "in('" + S(a) + "','" + S(b) + "')";

    // Several projects: the mass update of projects, with the Id list and the constants.
    EXPECT_EQ(Run(u"selectedlistprojectrecords", {{u"masseditproject", u"Edit"},
                                                  {Box(a), u"1"},
                                                  {u"select_([Id]='99')", u"0"},
                                                  {Box(b), u"on"}}),
              "projects/massprojectedit");
    // The values 1 and on both count as checked, while the box of id 99 was posted with 0 and is
    // left out.
    EXPECT_EQ(admin->Var("MassEdit.IdList"), "[Id]" + list);
    EXPECT_EQ(admin->Var("MassEdit.ClientTypesCost"), "CostAllocation");
    EXPECT_EQ(admin->Var("MassEdit.ClientType"), "None");
    EXPECT_EQ(admin->Var("edit"), "<unset>");

    // One project: its editor, the Id kept in the session.
    EXPECT_EQ(Run(u"selectedlistprojectrecords", {{u"masseditproject", u""}, {Box(b), u"1"}}),
              "projects/editproject");
    EXPECT_EQ(admin->Var("edit"), "1");
    EXPECT_EQ(Progress(u"Project.ProjectId"), S(b));
    // The id list set by the run before must not show up in the single editor.
    EXPECT_EQ(admin->Var("MassEdit.IdList"), "<unset>");

    // Tasks and teams by project; a box posted twice counts twice; a button's value does not
    // matter, and a delete outranks every edit.
    EXPECT_EQ(Run(u"selectedlistprojectrecords",
                  {{u"massedittask", u""}, {Box(a), u"1"}, {Box(a), u"1"}}),
              "projects/taskselect");
    // Here the key is [ProjectId], because the filter is meant for rows that belong to projects.
    // The project edit above uses [Id] on the projects themselves.
    EXPECT_EQ(admin->Var("MassEdit.ProjectIdList"), "[ProjectId]in('" + S(a) + "','" + S(a) + "')");
    EXPECT_EQ(Run(u"selectedlistprojectrecords", {{u"masseditteam", u""}, {Box(b), u"1"}}),
              "projects/masseditteam");
    EXPECT_EQ(Run(u"selectedlistprojectrecords", {{u"masseditproject", u""},
                                                  {u"deleteselected.x", u"4"},
                                                  {Box(a), u"1"},
                                                  {Box(b), u"1"}}),
              "");
    // The delete takes the filters out of the box names and joins them with a bar, instead of
    // building an in list. The .x in the button's name is what a browser posts for a click on an
    // image button.
    EXPECT_EQ(admin->Var("deletelist"), "(([Id]='" + S(a) + "'))|(([Id]='" + S(b) + "'))");

    // Nothing checked, or no button at all.
    EXPECT_EQ(Run(u"selectedlistprojectrecords", {{u"masseditproject", u""}, {Box(a), u"0"}}),
              "current.vhtml");
    EXPECT_EQ(admin->Var("_error"), "Please select the projects to edit.");
    // An empty selection is an error on the current page, but a post without a known button is
    // refused outright, so its text comes from Refusal and not from the _error variable.
    EXPECT_EQ(Refusal(u"selectedlistprojectrecords", {{Box(a), u"1"}}),
              "Unknown selection function.");
}

TEST_P(ProjectMassEditTest, TheAllocationSummaryNamesTheSharedMethodOrMixed) {
    if (IsSkipped())
        return;
    const uint32_t a = NewProject(u"Apollo");
    const uint32_t b = NewProject(u"Borealis");
    // The order of the two methods matters. 1 then 0 gives Single and 0 then 1 gives None, so 0
    // and 1 do not count as different and the project selected first supplies the name. 0 with 2,
    // or 2 with 1, gives Mixed, and 3 twice gives the shared name.
    const struct {
        int first, second;
        const char* type;
    } cases[] = {{1, 0, "Single"},
                 {0, 1, "None"},
                 {0, 2, "Mixed"},
                 {3, 3, "CostAllocation"},
                 {2, 1, "Mixed"}};
    for (const auto& c : cases) {
        // The method is written straight to the table, so that the cases can use combinations
        // without going through the checks of a project save.
        database->Exec(u"UPDATE Project SET ClientBillingAllocationMethod = " + U(c.first) +
                       u" WHERE Id = " + U(a));
        database->Exec(u"UPDATE Project SET ClientBillingAllocationMethod = " + U(c.second) +
                       u" WHERE Id = " + U(b));
        Run(u"selectedlistprojectrecords",
            {{u"masseditproject", u""}, {Box(a), u"1"}, {Box(b), u"1"}});
        EXPECT_EQ(admin->Var("MassEdit.ClientType"), c.type) << c.first << " " << c.second;
    }
}

TEST_P(ProjectMassEditTest, RatesAreOfferedOnlyForProjectsTheUserMayPrice) {
    if (IsSkipped())
        return;
    const uint32_t a = NewProject(u"Apollo");
    const uint32_t b = NewProject(u"Borealis");
    // Lea leads Borealis only. That is what separates the two projects once she is the user;
    // Apollo stays in the form to show that it is dropped.
    database->Exec(u"UPDATE Project SET ProjectLeaderId = 3 WHERE Id = " + U(b));
    // The same form serves all the runs of this test, so a different result can only come from the
    // user or the permissions.
    const Fields form = {{u"masseditrate", u""}, {Box(a), u"1"}, {Box(b), u"1"}};

    // Root may price every project.
    EXPECT_EQ(Run(u"selectedlistprojectrecords", form), "projects/listrates");
    EXPECT_EQ(admin->Var("MassEdit.ProjectIdList"), "[ProjectId]in('" + S(a) + "','" + S(b) + "')");

    // A leader with the narrower permission: the projects led only; without it, none.
    database->Exec(u"INSERT INTO Role (Name, Description, Disabled) VALUES ('Lead', '', 0)");
    // The role's id is assigned by the database, so this row and the grants below look it up by
    // the role's name.
    database->Exec(u"INSERT INTO UserRole (UserId, RoleId) SELECT 3, Id FROM Role WHERE Name = "
                   u"'Lead'");
    // The action id is passed as text because it is joined into the SQL statement as it stands.
    const auto grant = [this](const char16_t* id) {
        database->Exec(u"INSERT INTO RolePermission (RoleId, ActionId) SELECT Id, " +
                       std::u16string(id) + u" FROM Role WHERE Name = 'Lead'");
    };
    grant(u"1007");
    admin = std::make_unique<AdminModuleStandIn>(context.get(), db, 3);
    EXPECT_EQ(Run(u"selectedlistprojectrecords", form), "current.vhtml");
    EXPECT_EQ(admin->Var("_error"),
              "You do not have permission to edit the rates on any of the selected projects.");
    // A new company's action for the rates of one's own projects.
    grant(u"1012");
    EXPECT_EQ(Run(u"selectedlistprojectrecords", form), "projects/listrates");
    // Apollo is left out without an error. A refusal comes only when no selected project remains.
    EXPECT_EQ(admin->Var("MassEdit.ProjectIdList"), "[ProjectId]in('" + S(b) + "')");
}

TEST_P(ProjectMassEditTest, VerifyFlagsRefusingProjectsAndWritesNothingThenUpdateApplies) {
    if (IsSkipped())
        return;
    uint32_t ids[3];
    const char16_t* names[3] = {u"Apollo", u"Borealis", u"Cygnus"};
    for (int i = 0; i < 3; ++i)
        ids[i] = NewProject(names[i]);
    // Apollo and Cygnus stop taking time at the end of January.
    for (uint32_t id : {ids[0], ids[2]})
        database->Exec(u"UPDATE Task SET EntryEndDate = '2026-01-31' WHERE Id = " + U(RootOf(id)));
    const std::u16string list =
        u"[Id]in('" + U(ids[0]) + u"','" + U(ids[1]) + u"','" + U(ids[2]) + u"')";
    // The function must stay the first entry, because the second half of the test turns verify
    // into update through form[0]. The start of 2026-03-01 lies after the stored end of 2026-01-31
    // on Apollo and Cygnus. The blank end date leaves that stored end in place; if it cleared it,
    // no project would refuse. The values half_off and no likewise mean that a field keeps what it
    // has.
    Fields form = {{u"module:function", u"verify"},
                   {u"module:MassEdit.IdList", list},
                   {u"module:Project.TimeEntryStartDate", u"2026-03-01"},
                   {u"module:Project.TimeEntryEndDate", u""},
                   {u"module:Project.Description", u"Moved"},
                   {u"module:Project.ApprovalRequired", u"half_off"},
                   {u"module:Project.ProjectLeader.UserId", u"no"},
                   {u"module:allowedlistbox", u"U3"}};
    // Both tables are recorded because a project's values are spread over its own row and its root
    // task.
    const std::string tasks = Snapshot(u"Task");
    const std::string projects = Snapshot(u"Project");
    EXPECT_EQ(Run(u"massupdateproject", form), "");
    // The variable's name holds the project's id and a number for the kind of clash: 1 is the date
    // range here, and the task update uses 3 for a shared name.
    EXPECT_EQ(admin->Var("_error_" + S(ids[0]) + "_1"), "1");
    EXPECT_EQ(admin->Var("_error_" + S(ids[1]) + "_1"), "<unset>");
    EXPECT_EQ(admin->Var("_error_" + S(ids[2]) + "_1"), "1");
    // The posted list box comes back as numbered variables, so that the form can be shown again
    // with the choice still in it.
    EXPECT_EQ(admin->Var("allowedlistbox.0"), "U3");
    EXPECT_EQ(Progress(u"MassEdit.Projects.Count"), "3");
    EXPECT_EQ(Progress(u"MassEdit.Projects.Current"), "3");
    // Done is a flag and not a count: three projects were walked and it still reads 1.
    EXPECT_EQ(Progress(u"MassEdit.Projects.Done"), "1");
    EXPECT_EQ(Snapshot(u"Task"), tasks);
    EXPECT_EQ(Snapshot(u"Project"), projects);

    // The update: the refusing projects keep their range silently; every project takes the
    // description; nothing else changes.
    form[0].second = u"update";
    EXPECT_EQ(Run(u"massupdateproject", form), "");
    // The update does not flag a refusing project, so a user learns of the clash only from a
    // verify run beforehand.
    EXPECT_EQ(admin->Var("_error_" + S(ids[0]) + "_1"), "<unset>");
    for (int i = 0; i < 3; ++i) {
        const uint32_t root = RootOf(ids[i]);
        EXPECT_EQ(Column(u"Task", root, u"Description"), "Moved");
        // Only Borealis (index 1) has no stored end date and takes the new start. The other two
        // still show the start date they were created with.
        EXPECT_EQ(Column(u"Task", root, u"EntryStartDate"),
                  i == 1 ? "March 1, 2026" : "December 31, 1899");
        EXPECT_EQ(Column(u"Task", root, u"ApprovalRequired"), "yes");
    }
}

TEST_P(ProjectMassEditTest, AFieldThatDoesNotParseStopsTheUpdateBeforeAnyProject) {
    if (IsSkipped())
        return;
    const uint32_t a = NewProject(u"Apollo");
    const std::u16string list = u"[Id]in('" + U(a) + u"')";
    // The field reported can differ from the field posted: an estimated cost without a currency is
    // reported at the currency. The end of 2026-02-01 lies before the start of 2026-03-01 in the
    // same form, so it stops the whole update, unlike a clash with a date stored on one project.
    // The last case shows that the id list must have the form of an in list and is not taken as a
    // free condition.
    const struct {
        const char16_t* field;
        const char16_t* value;
        const char* errorField;
    } cases[] = {
        {u"module:Project.EstimatedHours", u"many", "module:Project.EstimatedHours"},
        {u"module:Project.TimeEntryEndDate", u"2026-02-01", "module:Project.TimeEntryEndDate"},
        {u"module:Project.Info3", u"x", "<unset>"}, // a field of kind none takes any text
        {u"module:Project.EstimatedCost", u"12", "module:Project.CostCurrencyId"},
        {u"module:MassEdit.IdList", u"[Id]>0 or 1=1", "module:MassEdit.IdList"},
    };
    const std::string tasks = Snapshot(u"Task");
    for (const auto& c : cases) {
        // Empties the count so that the empty value expected further down proves that this run was
        // stopped before the walk over the projects began.
        admin->GetUserContext()->GetPreferences().SetTemporaryValue(
            String(u"MassEdit.Projects.Count"), String());
        // The case's own pair comes last. In the id list case it repeats a name that is already in
        // the form, and the refusal depends on this second value being seen.
        const std::string page =
            Run(u"massupdateproject", {{u"module:function", u"update"},
                                       {u"module:MassEdit.IdList", list},
                                       {u"module:Project.TimeEntryStartDate", u"2026-03-01"},
                                       {c.field, c.value},
                                       {u"errorpage", u"form.vhtml"}});
        if (std::string(c.errorField) == "<unset>")
            continue;
        // A refusal answers with the posted errorpage. Without that field, as in the task editor's
        // tests, the page is current.vhtml.
        EXPECT_EQ(page, "form.vhtml") << c.errorField;
        EXPECT_EQ(admin->Var("_error"), "Invalid entry in field.") << c.errorField;
        EXPECT_EQ(admin->Var("_errorfield"), c.errorField);
        EXPECT_EQ(Progress(u"MassEdit.Projects.Count"), "") << c.errorField;
        EXPECT_EQ(Snapshot(u"Task"), tasks) << c.errorField;
    }
}

TEST_P(ProjectMassEditTest, ClientsAndExpenseTypesMergeByTheirModes) {
    if (IsSkipped())
        return;
    // The test's own two expense types in place of the company's.
    database->Exec(u"DELETE FROM ExpenseType");
    database->Exec(u"INSERT INTO ExpenseType (Name, Disabled) VALUES ('Travel', 0)");
    database->Exec(u"INSERT INTO ExpenseType (Name, Disabled) VALUES ('Meals', 0)");
    const uint32_t travel = database->Exec(u"SELECT Id FROM ExpenseType WHERE Name = 'Travel'");
    const uint32_t meals = database->Exec(u"SELECT Id FROM ExpenseType WHERE Name = 'Meals'");
    const uint32_t a = NewProject(u"Apollo");
    const uint32_t b = NewProject(u"Borealis");
    // With this row gone, the 1 posted for Travel has something to add on Borealis, so the test
    // covers adding a type as well as removing one.
    database->Exec(u"DELETE FROM TaskExpenseAllowed WHERE ProjectId = " + U(b) +
                   u" AND ExpenseTypeId = " + U(travel));
    const uint32_t client = database->Exec(u"SELECT MIN(Id) FROM Unit");
    const std::u16string list = u"[Id]in('" + U(a) + u"','" + U(b) + u"')";
    const auto allowed = [this](uint32_t project) {
        return database->Exec(u"SELECT COUNT(*) FROM TaskExpenseAllowed WHERE ProjectId = " +
                              U(project));
    };

    // The keep value of the clients leaves them; one client row overwrites them.
    EXPECT_EQ(Run(u"massupdateproject", {{u"module:function", u"update"},
                                         {u"module:MassEdit.IdList", list},
                                         {u"module:Project.Client.ReplaceMode", u"no"},
                                         {u"module:Project.Client0.ClientId", u"no"},
                                         {u"module:Project.AllowedExpense." + U(travel), u"1"},
                                         {u"module:Project.AllowedExpense." + U(meals), u"0"}}),
              "");
    EXPECT_EQ(admin->Var("_error"), "<unset>");
    // One row is left on each project, and the next check finds none for Meals, so the row that
    // remains is Travel's.
    EXPECT_EQ(allowed(a), 1);
    EXPECT_EQ(allowed(b), 1);
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM TaskExpenseAllowed WHERE ExpenseTypeId = " +
                             U(meals)),
              0);
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM ProjectClient"), 0);
    // The second half needs a unit to use as the client. In a database without one the test ends
    // here.
    if (client == 0)
        return;
    // The percentage abc is no error with allocation method 1: the client is still written to both
    // projects.
    EXPECT_EQ(Run(u"massupdateproject", {{u"module:function", u"update"},
                                         {u"module:MassEdit.IdList", list},
                                         {u"module:Project.Client.ReplaceMode", u"Overwrite"},
                                         {u"module:Project.Client0.ClientId", U(client)},
                                         {u"module:Project.Client0.BillingPercentage", u"abc"},
                                         {u"module:Project.ClientBillingAllocationMethod", u"1"}}),
              "");
    EXPECT_EQ(admin->Var("_error"), "<unset>");
    // The count is one row for each of the two projects.
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM ProjectClient WHERE UnitId = " + U(client)), 2);
    EXPECT_EQ(Column(u"Project", a, u"ClientBillingAllocationMethod"), "1");
}

TEST_P(ProjectMassEditTest, ARefusedSaveStopsTheWalkAtItsProject) {
    if (IsSkipped())
        return;
    const uint32_t a = NewProject(u"Apollo");
    const uint32_t b = NewProject(u"Borealis");
    const uint32_t client = database->Exec(u"SELECT MIN(Id) FROM Unit");
    // Bucket projects are not enabled: the first project's save is refused.
    EXPECT_EQ(Run(u"massupdateproject",
                  {{u"module:function", u"update"},
                   {u"module:MassEdit.IdList", u"[Id]in('" + U(a) + u"','" + U(b) + u"')"},
                   {u"module:Project.Description", u"Moved"},
                   {u"module:Project.Client.ReplaceMode", u"Overwrite"},
                   {u"module:Project.Client0.ClientId", U(client)},
                   {u"module:Project.ClientBillingAllocationMethod", u"2"},
                   {u"errorpage", u"form.vhtml"}}),
              "form.vhtml");
    // Only the presence of an error is checked, not its wording.
    EXPECT_NE(admin->Var("_error"), "<unset>");
    EXPECT_EQ(Progress(u"MassEdit.Projects.Count"), "2");
    // Current stays at 1 of 2, so the second project was never reached. Done is 1 all the same: it
    // says that the walk has ended, not that it succeeded.
    EXPECT_EQ(Progress(u"MassEdit.Projects.Current"), "1");
    EXPECT_EQ(Progress(u"MassEdit.Projects.Done"), "1");
    // The refused project must not keep part of its changes. Its description and its client were
    // valid, but they are stored together with the refused method or not at all.
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM Task WHERE Description = 'Moved'"), 0);
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM ProjectClient"), 0);
}

TEST_P(ProjectMassEditTest, TaskNamesThatSiblingsWouldShareAreRefused) {
    if (IsSkipped())
        return;
    const uint32_t p = NewProject(u"Apollo");
    const uint32_t root = RootOf(p);
    const uint32_t design = NewTask(root, u"Design");
    const uint32_t build = NewTask(root, u"Build");
    // The tree is two levels deep: Design and Build are siblings under the root, Test lies under
    // Design and Review under Build. The name checks below depend on who shares a parent with
    // whom.
    const uint32_t test = NewTask(design, u"Test");
    const uint32_t review = NewTask(build, u"Review");
    // Posts one name and 4 hours for all the listed tasks. The comma is added only when the last
    // character is not the opening bracket, so the ids 5 and 6 become [Id]in('5','6').
    const auto post = [&](const char16_t* function, std::initializer_list<uint32_t> tasks,
                          const char16_t* name) {
        std::u16string list = u"[Id]in(";
        for (uint32_t t : tasks)
            list += (list.back() == u'(' ? u"'" : u",'") + U(t) + u"'";
        return Run(u"massupdatetask", {{u"module:function", function},
                                       {u"module:MassEdit.IdList", list + u")"},
                                       {u"module:Task.Name", name},
                                       {u"module:Task.EstimatedHours", u"4"},
                                       {u"module:Task.TimeEntryAllowed", u"half_off"}});
    };
    // Two siblings, and a task whose sibling already bears the name.
    EXPECT_EQ(post(u"verify", {design, build, test}, u"Build"), "");
    // Design would become a second Build under the root, so both siblings are flagged. Test is the
    // only task under Design, and it may take the name.
    EXPECT_EQ(admin->Var("_error_" + S(design) + "_3"), "1");
    EXPECT_EQ(admin->Var("_error_" + S(build) + "_3"), "1");
    EXPECT_EQ(admin->Var("_error_" + S(test) + "_3"), "<unset>");
    EXPECT_EQ(Progress(u"MassEdit.Tasks.Count"), "3");
    EXPECT_EQ(Column(u"Task", test, u"Name"), "Test");

    // Tasks of different parents may share it; the task's own name is no clash.
    EXPECT_EQ(post(u"update", {test, review, build}, u"Review"), "");
    EXPECT_EQ(admin->Var("_error"), "<unset>");
    // The three tasks have three different parents, so none of them meets another. Build, too, has
    // only Design beside it, which keeps its name.
    EXPECT_EQ(Column(u"Task", test, u"Name"), "Review");
    EXPECT_EQ(Column(u"Task", review, u"Name"), "Review");
    EXPECT_EQ(Column(u"Task", build, u"Name"), "Review");
    // An assignment change reaches every selected task.
    EXPECT_EQ(Run(u"massupdatetask",
                  {{u"module:function", u"update"},
                   {u"module:MassEdit.IdList", u"[Id]in('" + U(test) + u"','" + U(review) + u"')"},
                   {u"module:Task.AssignmentChangeType", u"yes"},
                   {u"module:SetTaskAssignments", u"1"},
                   {u"module:allowedlistbox", u"U3"}}),
              "");
    // One row for each of the two selected tasks.
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM TaskUserAssignments WHERE UserId = 3"), 2);
    // The estimates were stored and rolled up once to the project's root.
    EXPECT_EQ(Column(u"Task", root, u"EstimatedHours_RU").substr(0, 2), "12");
    EXPECT_EQ(Progress(u"MassEdit.Tasks.Done"), "1");
}

TEST_P(ProjectMassEditTest, ARateEntryReplacesTheOneOfItsDateOnProjectRatesOnly) {
    if (IsSkipped())
        return;
    const uint32_t a = NewProject(u"Apollo");
    const uint32_t rate = database->Exec(u"SELECT TaskRateId FROM Project WHERE Id = " + U(a));
    // A rate that no project points to, for the refusal at the end of this test.
    database->Exec(u"INSERT INTO TaskRate (Description) VALUES ('loose')");
    const uint32_t loose = database->Exec(u"SELECT MAX(Id) FROM TaskRate");
    // Builds the rate object anew on each call, so the amounts come from the stored history. They
    // are listed in the order of that history, and the exact comparison of doubles works because
    // the expected amounts are whole numbers.
    const auto amounts = [this](uint32_t id) {
        VBLTaskRate taskRate(db, VSQLReference::VSQLReferenceFromValue(id));
        const VBLRateHistory history = taskRate.GetHistoricalRateSet();
        std::vector<double> all;
        for (unsigned int i = 0; i < history.GetCount(); ++i)
            all.push_back(history.GetAt(i).GetRate().GetAmount().ValueNumeric().Value());
        return all;
    };
    // The steps below change entries by position: 0 is the function, 2 the amount, 3 the rate ids
    // and 4 the switch for the alternative page. A new entry in between would shift them.
    Fields form = {{u"function", u"checkonly"},
                   {u"*MassRateEdit.EffectiveDate", u"2026-05-01"},
                   {u"MassRateEdit.Value", u"80"},
                   {u"MassRateEdit.SelectedTaskRateIds", U(rate)},
                   {u"MassRateEdit.usealtnextpage", u"1"},
                   {u"altnextpage", u"projects/listrates"}};
    EXPECT_EQ(Run(u"masseditprojectrates", form), "");
    // The new project's rate already has one entry of zero, and checkonly adds none.
    EXPECT_EQ(amounts(rate), std::vector<double>{0.0});
    form[0].second = u"write";
    // The alternative page is used only while its switch is set. When the switch is emptied below,
    // the same write answers with no page.
    EXPECT_EQ(Run(u"masseditprojectrates", form), "projects/listrates");
    form[2].second = u"90";
    form[4].second = u"";
    EXPECT_EQ(Run(u"masseditprojectrates", form), "");
    // The date is still 2026-05-01, so 90 takes the place of the 80 written before. An added entry
    // would give 0, 80 and 90.
    EXPECT_EQ(amounts(rate), (std::vector<double>{0.0, 90.0}));

    // A value that does not parse, and a rate of no project.
    form[2].second = u"lots";
    EXPECT_EQ(Run(u"masseditprojectrates", form), "");
    // The run gives no page for a bad amount, so the error field is the only sign of the refusal.
    EXPECT_EQ(admin->Var("_errorfield"), "MassRateEdit.Value");
    // Amounts from zero up to the bound; anything else is refused before a rate is written.
    const struct {
        const char16_t* value;
        bool accepted;
    } amountsPosted[] = {{u"-1", false},
                         {u"0", true},
                         {u"90", true},
                         {u"1000000000", true},
                         {u"1000000000.01", false},
                         {u"99999999999999", false}};
    for (const auto& entry : amountsPosted) {
        form[2].second = entry.value;
        // With checkonly the accepted amounts leave the history alone, so it can still be compared
        // with 90 afterwards.
        form[0].second = u"checkonly";
        EXPECT_EQ(Run(u"masseditprojectrates", form), "");
        EXPECT_EQ(admin->Var("_errorfield"), entry.accepted ? "<unset>" : "MassRateEdit.Value")
            << FormModuleStandIn::Narrow(String(entry.value));
    }
    form[0].second = u"write";
    // Repeats a refused amount with write, to show that the range also guards the run that stores.
    form[2].second = u"-5";
    EXPECT_EQ(Run(u"masseditprojectrates", form), "");
    EXPECT_EQ(admin->Var("_errorfield"), "MassRateEdit.Value");
    EXPECT_EQ(amounts(rate), (std::vector<double>{0.0, 90.0}));
    form[2].second = u"70";
    // The ids are separated by semicolons. One entry that fails refuses the whole post: the
    // project's own rate is valid, yet it keeps 90 and does not get 70.
    form[3].second = U(rate) + u";x" + U(loose);
    EXPECT_EQ(Run(u"masseditprojectrates", form), "current.vhtml");
    EXPECT_EQ(amounts(rate), (std::vector<double>{0.0, 90.0}));
}

TEST_P(ProjectMassEditTest, TheTaskEditorAddsEditsAndRefusesDuplicates) {
    if (IsSkipped())
        return;
    const uint32_t p = NewProject(u"Apollo");
    const uint32_t root = RootOf(p);
    // There is no Task.Id, which makes this an add. The blanks around the name are cut off, the
    // empty parent puts the task under the project's root, and the empty estimate is stored as 0.
    const Fields add = {
        {u"module:function", u"update"},      {u"module:Task.ProjectId", U(p)},
        {u"module:Task.ParentId", u""},       {u"module:Task.Name", u" Design "},
        {u"module:Task.EstimatedHours", u""}, {u"module:Task.EntryEndDate", u"2026-12-31"}};
    EXPECT_EQ(Run(u"updatetask", add), "");
    const uint32_t design =
        database->Exec(u"SELECT Id FROM Task WHERE Name = 'Design' AND ParentId = " + U(root));
    // The rest of the test edits this task, so it stops here if the task was not found.
    ASSERT_NE(design, 0u);
    EXPECT_EQ(Column(u"Task", design, u"EntryEndDate"), "December 31, 2026");
    EXPECT_EQ(Column(u"Task", design, u"EstimatedHours").substr(0, 1), "0");

    // The same post again is a second add and not an edit, so it meets the Design stored a moment
    // ago.
    EXPECT_EQ(Run(u"updatetask", add), "current.vhtml");
    EXPECT_EQ(admin->Var("_error"), "Name cannot be duplicated.");
    EXPECT_EQ(admin->Var("_errorfield"), "module:Task.Name");

    // In the date case the start of 2027-01-01 is compared with the end of 2026-12-31 that the
    // loop posts, and the error is reported at the end date although the start was varied. A name
    // of blanks counts as empty once it is trimmed.
    const struct {
        const char16_t* field;
        const char16_t* value;
        const char* error;
        const char* errorField;
    } cases[] = {
        {u"module:Task.EstimatedHours", u"many", "Invalid entry in field.",
         "module:Task.EstimatedHours"},
        {u"module:Task.EntryStartDate", u"2027-01-01",
         "End Date cannot be earlier than Start Date.", "module:Task.EntryEndDate"},
        {u"module:Task.Name", u"  ", "Field cannot be empty.", "module:Task.Name"},
    };
    for (const auto& c : cases) {
        // The posted Task.Id turns the same function into an edit.
        EXPECT_EQ(Run(u"updatetask", {{u"module:function", u"update"},
                                      {u"module:Task.Id", U(design)},
                                      {u"module:Task.EntryEndDate", u"2026-12-31"},
                                      {c.field, c.value}}),
                  "current.vhtml");
        EXPECT_EQ(admin->Var("_error"), c.error);
        EXPECT_EQ(admin->Var("_errorfield"), c.errorField);
    }
    EXPECT_EQ(Column(u"Task", design, u"Name"), "Design");

    // The posted lists become the task's assignments in the same save.
    EXPECT_EQ(Run(u"updatetask", {{u"module:function", u"update"},
                                  {u"module:Task.Id", U(design)},
                                  {u"module:SetTaskAssignments", u"1"},
                                  {u"module:allowedlistbox", u"U3"},
                                  {u"module:deniedlistbox", u"A"}}),
              "");
    // The two rows are one from the allowed list and one from the denied list.
    EXPECT_EQ(
        database->Exec(u"SELECT COUNT(*) FROM TaskUserAssignments WHERE TaskId = " + U(design)), 2);
    // A missing or unknown operation does nothing.
    EXPECT_EQ(Run(u"updatetask", {{u"module:Task.Id", U(design)}}), "");
    EXPECT_EQ(Run(u"updatetask", {{u"module:function", u"edit"}}), "");
}

// The task form of a project whose tasks offer no parent (its select posts nothing) still
// puts a new task under the project; a post that names no project stores nothing and names
// the field.
TEST_P(ProjectMassEditTest, ANewTaskGoesUnderItsProjectOrIsRefused) {
    if (IsSkipped())
        return;
    const uint32_t p = NewProject(u"Harbour Bridge Survey");
    const uint32_t root = RootOf(p);
    EXPECT_EQ(Run(u"updatetask", {{u"module:function", u"update"},
                                  {u"module:Task.ProjectId", U(p)},
                                  {u"module:Task.Name", u"Orphan check"}}),
              "");
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM Task WHERE Name = 'Orphan check' AND "
                             u"ParentId = " +
                             U(root) + u" AND ProjectId = " + U(p)),
              1);

    // The two forms leave out the project's field and post it empty. Both must end in the same
    // error at that field.
    const Fields refused[] = {
        {{u"module:function", u"update"}, {u"module:Task.Name", u"Nowhere"}},
        {{u"module:function", u"update"},
         {u"module:Task.ProjectId", u""},
         {u"module:Task.ParentId", u""},
         {u"module:Task.Name", u"Nowhere"}},
    };
    for (const Fields& form : refused) {
        EXPECT_EQ(Run(u"updatetask", form), "current.vhtml");
        EXPECT_EQ(admin->Var("_error"), "Field cannot be empty.");
        EXPECT_EQ(admin->Var("_errorfield"), "module:Task.ProjectId");
    }
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM Task WHERE Name = 'Nowhere'"), 0);
    // Looks for any task without a project, whatever its name, so that a half-stored row is found
    // as well.
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM Task WHERE ProjectId IS NULL"), 0);
}

TEST_P(ProjectMassEditTest, ASortMovesEachChildWithItsSubtree) {
    if (IsSkipped())
        return;
    const uint32_t p = NewProject(u"Apollo");
    const uint32_t root = RootOf(p);
    const uint32_t first = NewTask(root, u"First");
    const uint32_t second = NewTask(root, u"Second");
    const uint32_t under = NewTask(first, u"Under first");
    const uint32_t deeper = NewTask(under, u"Deeper");
    // A level is text made of the parent's level plus five digits and a dot for the task's own
    // place. All levels are read before the sort, because the form names the children by their
    // current levels.
    const std::string level = Column(u"Task", root, u"HierarchyLevel");
    const std::string a = Column(u"Task", first, u"HierarchyLevel");
    const std::string b = Column(u"Task", second, u"HierarchyLevel");
    // The level of a task starts with that of its ancestor, so cutting off First's length leaves
    // the part below First. If First ends in 00001. and Under first continues with 00003., the
    // rest is 00003.
    const std::string underRest = Column(u"Task", under, u"HierarchyLevel").substr(a.size());
    const std::string deeperRest = Column(u"Task", deeper, u"HierarchyLevel").substr(a.size());
    // An empty value for First leaves its field out of the form altogether, which is how the
    // missing value is produced.
    const auto sort = [&](const std::u16string& forFirst, const std::u16string& forSecond) {
        Fields form = {{u"module:function", u"sort"}, {u"module:Task.Id", U(root)}};
        if (!forFirst.empty())
            form.emplace_back(u"module:Task.ChildLevel." + std::u16string(a.begin(), a.end()),
                              forFirst);
        form.emplace_back(u"module:Task.ChildLevel." + std::u16string(b.begin(), b.end()),
                          forSecond);
        return Run(u"updatetask", form);
    };
    // A refused sort must not move the other child either, even when that child's value is valid,
    // so the whole table is compared.
    const std::string before = Snapshot(u"Task");
    // Refused: a missing value, two children at one place, a place past five digits.
    for (const auto& [x, y] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"", u"1"}, {u"3", u"3"}, {u"100000", u"1"}, {u"-1", u"1"}}) {
        EXPECT_EQ(sort(x, y), "current.vhtml");
        EXPECT_NE(admin->Var("_error"), "<unset>");
        EXPECT_EQ(Snapshot(u"Task"), before);
    }
    // Posts the missing value once more to check the exact message, which names the child and its
    // current level.
    EXPECT_EQ(sort(u"", u"1"), "current.vhtml");
    EXPECT_EQ(admin->Var("_error"), "Missing sort value for \"First\" (" + a + ")");

    // First goes to place 2 and Second to place 1, the reverse of the order in which they were
    // created.
    EXPECT_EQ(sort(u"2", u"1"), "");
    EXPECT_EQ(Column(u"Task", first, u"HierarchyLevel"), level + "00002.");
    EXPECT_EQ(Column(u"Task", second, u"HierarchyLevel"), level + "00001.");
    // The rows below a child keep their own numbers under its new one.
    EXPECT_EQ(Column(u"Task", under, u"HierarchyLevel"), level + "00002." + underRest);
    EXPECT_EQ(Column(u"Task", deeper, u"HierarchyLevel"), level + "00002." + deeperRest);
}

TEST_P(ProjectMassEditTest, TheTaskDeleteTakesTheListedTasksOneByOne) {
    if (IsSkipped())
        return;
    const uint32_t p = NewProject(u"Apollo");
    const uint32_t root = RootOf(p);
    const uint32_t a = NewTask(root, u"A");
    const uint32_t b = NewTask(root, u"B");
    const uint32_t c = NewTask(root, u"C");
    // The list is plain ids separated by commas. B is left out of it to show that a sibling
    // between two deleted tasks stays.
    EXPECT_EQ(
        Run(u"updatetask", {{u"module:function", u"delete"}, {u"deletelist", U(a) + u"," + U(c)}}),
        "");
    EXPECT_EQ(Column(u"Task", a, u"Name"), "<none>");
    EXPECT_EQ(Column(u"Task", b, u"Name"), "B");
    EXPECT_EQ(Column(u"Task", c, u"Name"), "<none>");
    // The word none is accepted as a list with nothing to delete, while a missing list is refused.
    EXPECT_EQ(Run(u"updatetask", {{u"module:function", u"delete"}, {u"deletelist", u"none"}}), "");
    EXPECT_EQ(Refusal(u"updatetask", {{u"module:function", u"delete"}}),
              "List of records to delete not specified.");
    // A project's root task goes only with its project.
    EXPECT_NE(Refusal(u"updatetask", {{u"module:function", u"delete"}, {u"deletelist", U(root)}}),
              "<none>");
    // The root task bears the project's name, so reading Apollo here shows that the refused delete
    // left it in place.
    EXPECT_EQ(Column(u"Task", root, u"Name"), "Apollo");
}

// The tests above are parameterised, and without this line googletest would have no parameter to
// run them with.
INSTANTIATE_PRODUCTS(ProjectMassEditTest);
