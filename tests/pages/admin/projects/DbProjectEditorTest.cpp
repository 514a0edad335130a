// The project editor on a new company database of both products: a project created, edited
// and copied from one form, its posted values refused before anything is saved, the business
// refusals reported on the form, the rate entries, the team changes reaching the task rows and
// the change log, one member's assignments changed on a list of tasks, and the delete.
#include "pages/AdminModuleDbFixture.h"

#include "business/projects/VBLProject.h"
#include "business/projects/VBLTask.h"

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

namespace {

// Turns a plain row Id into the reference datum that the business object constructors and
// WhereEqual are given in these tests.
VSQLDatum Ref(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id);
}

// The digits and minus sign of std::to_string are plain ASCII, so widening them one character at a
// time loses nothing. The result serves both as a posted value and as a piece of SQL text.
std::u16string Decimal(long long value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

} // namespace

// The estimate roll-up converts into the new company's base currency (1, at par all along).
class ProjectEditorTest : public AdminModuleDbTest {
protected:
    // Users 5 and 15 are the team members the tests post by Id, so these rows must exist before
    // any project names them.
    void AddRows() override {
        for (const char16_t* user : {u"5, 'Ann', 'Five'", u"15, 'Dee', 'Fifteen'"})
            InsertUser(*database, user);
    }

    // Posts the fields, then looks the editor up by name and runs it on them. The page it answers
    // with is narrowed so that it compares with plain literals; an empty string means it named no
    // page. A hard exception is not caught here and reaches the caller.
    std::string Run(const Fields& fields) {
        admin->Post(fields);
        return FormModuleStandIn::Narrow(
            VAdminModule::Run(*admin, *VAdminModule::FindModule(String(u"updateproject"))));
    }
    // An update of the fields, each posted under "module:".
    std::string Update(const Fields& fields) {
        // The function is posted first, and the names in the condition below go out bare while all
        // others get the prefix: "Project.Name" becomes "module:Project.Name" but "errorpage"
        // stays "errorpage". A test that needs another function has to call Run itself with full
        // names.
        Fields posted{{u"module:function", u"update"}};
        for (const auto& [name, value] : fields)
            posted.emplace_back(name == u"errorpage" || name == u"addmore" || name == u"morepage" ||
                                        name == u"default" || name == u"edit" ||
                                        name == u"OldEffectiveDate"
                                    ? name
                                    : u"module:" + name,
                                value);
        return Run(posted);
    }
    // A new project saved by the editor; its Id.
    uint32_t Create(const char16_t* name, const Fields& more = {}) {
        // The extra fields follow the name, so one call can create a project that already has
        // estimates or team members.
        Fields fields{{u"Project.Name", name}};
        fields.insert(fields.end(), more.begin(), more.end());
        // Expectations are used because an ASSERT macro needs a function returning void. After a
        // refused save the code therefore goes on, and std::stoul throws if the form variable
        // holds no number.
        EXPECT_EQ(Update(fields), "");
        EXPECT_EQ(admin->Var("_error"), "<unset>");
        return static_cast<uint32_t>(std::stoul(admin->Var("module:Project.Id")));
    }
    // Stores a task through the business objects and not through the form, so a test can build the
    // task tree first and then post a project change against it. The parent is set before the
    // save, and the returned Id can serve as the parent of a further level.
    uint32_t AddTask(uint32_t parent, const char16_t* name) {
        VBLTask above(db, Ref(parent));
        VBLTask task(db);
        task.SetParent(above);
        task.SetName(name);
        task.SaveAll();
        return task.GetId().Value();
    }
    // A project saved by the form already has a root task, without any AddTask call. The project
    // is loaded afresh on each call.
    uint32_t Root(uint32_t project) {
        VBLProject stored(db, Ref(project));
        return stored.GetRootTask().GetId().Value();
    }
    void EnableAssignmentNotification() {
        // Clearing Id 20 first lets the insert succeed whether or not the new database already
        // holds that row. The tests that count change log rows call this before they create their
        // project.
        database->Exec(u"DELETE FROM EmailNotifyTmplt WHERE Id = 20");
        database->Exec(u"INSERT INTO EmailNotifyTmplt (Id, NotifyTypeName, Disabled, ReplyTo, "
                       u"NotificationOffset, AttachOfflineTS, ReadOnly) VALUES (20, 'Task "
                       u"assignments', 0, 'pm@example.com', 0, 0, 0)");
    }
};

TEST_P(ProjectEditorTest, OneFormCreatesAndEditsAProjectLeavingWhatItDoesNotPost) {
    const uint32_t project = Create(u"  Apollo  ", {{u"Project.Code", u" AP-1 "},
                                                    {u"Project.Description", u"Moon"},
                                                    {u"Project.EstimatedHours", u"120"},
                                                    {u"Project.EstimatedCost", u"5000"}});
    // Loading a new object checks what reached the database, not what the form still holds.
    VBLProject stored(db, Ref(project));
    // The blanks around the name are cut before it is stored, while those around the code are kept
    // exactly as posted.
    EXPECT_EQ(FormModuleStandIn::Narrow(stored.GetName()), "Apollo");
    EXPECT_EQ(FormModuleStandIn::Narrow(stored.GetCode()), " AP-1 ");
    // The hours were posted as a project field, yet they are read back from the root task, which
    // holds the project's estimate.
    EXPECT_EQ(stored.GetRootTask().GetEstimatedHours().ValueNumeric().Value(), 120.0);

    // Only the name is posted: the rest stays.
    EXPECT_EQ(Update({{u"Project.Id", Decimal(project)}, {u"Project.Name", u"Artemis"}}), "");
    // A second object is needed because the first was loaded before this update.
    VBLProject edited(db, Ref(project));
    EXPECT_EQ(FormModuleStandIn::Narrow(edited.GetName()), "Artemis");
    EXPECT_EQ(FormModuleStandIn::Narrow(edited.GetDescription()), "Moon");
    // The posted Id made this an edit of the existing row; a second row would mean that the editor
    // had inserted instead.
    EXPECT_EQ(Count(u"FROM Project"), 1);

    // addmore: the form is echoed and morepage shown.
    EXPECT_EQ(Update({{u"Project.Id", Decimal(project)},
                      {u"Project.Name", u"Artemis"},
                      {u"addmore", u"1"},
                      {u"morepage", u"admin/project"}}),
              "admin/project");
    EXPECT_EQ(admin->Var("module:Project.Name"), "Artemis");

    // No function, or another one: nothing at all.
    for (const char16_t* function : {u"edit", u""}) {
        // Run is called directly because Update would post the function "update". Both the page
        // and the error stay empty here, so the row count after the loop is what shows that
        // "Other" was not saved as a project.
        EXPECT_EQ(Run({{u"module:function", function}, {u"module:Project.Name", u"Other"}}), "");
        EXPECT_EQ(admin->Var("_error"), "<unset>");
    }
    EXPECT_EQ(Count(u"FROM Project"), 1);
}

// Each case joins one unreadable value to a valid new name. If the name in the database is still
// "Apollo" afterwards, the editor has read all of the values before saving any of them.
TEST_P(ProjectEditorTest, AValueThatDoesNotParseIsNamedAndNothingIsSaved) {
    const uint32_t project = Create(u"Apollo");
    // The field is the name expected in _errorfield. Plain project fields are reported by their
    // full name, but client and role entries by the short one: a bad "Project.Client1.ClientId"
    // comes back as "module:ClientId".
    const struct {
        Fields fields;
        const char* field;
    } cases[] = {
        {{{u"Project.EstimatedHours", u""}}, "module:Project.EstimatedHours"},
        {{{u"Project.TimeEntryAllowed", u"maybe"}}, "module:Project.TimeEntryAllowed"},
        {{{u"Project.EntryStartDate", u"not a date"}}, "module:Project.EntryStartDate"},
        {{{u"Project.Client1.ClientId", u"x"}}, "module:ClientId"},
        {{{u"Project.Roles1.function", u"add"}, {u"Project.Roles1.RoleId", u"x"}}, "module:RoleId"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Fields fields{{u"Project.Id", Decimal(project)}, {u"Project.Name", u"Renamed"}};
        fields.insert(fields.end(), c.fields.begin(), c.fields.end());
        // A refused post answers with this page, so the result below tells a refusal from a
        // success, which gives an empty string.
        fields.emplace_back(u"errorpage", u"admin/project");
        EXPECT_EQ(Update(fields), "admin/project");
        EXPECT_EQ(admin->Var("_error"), "Invalid entry in field.");
        EXPECT_EQ(admin->Var("_errorfield"), c.field);
        // The form keeps the posted name so the user can correct the entry, while the project
        // loaded next still has the old one.
        EXPECT_EQ(admin->Var("module:Project.Name"), "Renamed");
        VBLProject stored(db, Ref(project));
        EXPECT_EQ(FormModuleStandIn::Narrow(stored.GetName()), "Apollo");
    }
}

TEST_P(ProjectEditorTest, BusinessRefusalsAreReportedOnTheForm) {
    const uint32_t apollo = Create(u"Apollo");
    // This second project exists only to be collided with: renaming Apollo to "gemini" is refused,
    // so the comparison of names ignores case.
    Create(u"Gemini");
    // These values can all be read, so the refusal comes from the rules of the project itself. The
    // two dates, for example, are valid one by one and wrong only as a pair, and the error is put
    // on the end date.
    const struct {
        Fields fields;
        const char* error;
        const char* field;
    } cases[] = {
        {{{u"Project.Name", u"gemini"}}, "Name cannot be duplicated.", "module:Project.Name"},
        {{{u"Project.Name", u"  "}}, "Field cannot be empty.", "module:Project.Name"},
        {{{u"Project.EntryStartDate", u"2026-05-01"}, {u"Project.EntryEndDate", u"2026-04-01"}},
         "End Date cannot be earlier than Start Date.",
         "module:Project.EntryEndDate"},
        {{{u"Project.EstimatedHours", u"-5"}},
         "Value less than minimum.",
         "module:Project.EstimatedHours"},
        // The client allocation rules refuse the save: no field is named.
        {{{u"Project.Client1.ClientId", u"2"}, {u"Project.ClientBillingAllocationMethod", u"0"}},
         "Error",
         "<unset>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // An errorpage of blanks counts as none, so the answer falls back to "current.vhtml".
        Fields fields{{u"Project.Id", Decimal(apollo)}, {u"errorpage", u"   "}};
        fields.insert(fields.end(), c.fields.begin(), c.fields.end());
        EXPECT_EQ(Update(fields), "current.vhtml");
        EXPECT_EQ(admin->Var("_error"), c.error);
        EXPECT_EQ(admin->Var("_errorfield"), c.field);
        VBLProject stored(db, Ref(apollo));
        EXPECT_EQ(FormModuleStandIn::Narrow(stored.GetName()), "Apollo");
        // The counts are taken after every case, so a client row or a negative estimate left
        // behind by a partly completed save would be caught, even where the project's name is
        // unchanged.
        EXPECT_EQ(Count(u"FROM ProjectClient"), 0);
        EXPECT_EQ(Count(u"FROM Task WHERE EstimatedHours < 0"), 0);
    }
}

TEST_P(ProjectEditorTest, ACopyIsANewProjectWithTheSourcesPartsAndTasks) {
    // The source gets a description, a team member and, below, a task, so that the copy has one
    // part of each kind to bring along.
    const uint32_t source = Create(u"Apollo", {{u"Project.Description", u"Moon"},
                                               {u"Project.Team.Users1.function", u"add"},
                                               {u"Project.Team.Users1.UserId", u"5"}});
    AddTask(Root(source), u"Design");
    // "0" is no copy.
    EXPECT_EQ(Update({{u"Project.Id", Decimal(source)}, {u"Project.Copy.Id", u"0"}}), "");
    // The post carried both Ids, and the "0" left it an ordinary update of the source.
    EXPECT_EQ(Count(u"FROM Project"), 1);

    // No Project.Id is posted: the copy Id says where the parts come from, and the posted name
    // replaces the source's.
    EXPECT_EQ(Update({{u"Project.Copy.Id", Decimal(source)}, {u"Project.Name", u"Apollo 2"}}), "");
    EXPECT_EQ(admin->Var("_error"), "<unset>");
    const uint32_t copy = static_cast<uint32_t>(std::stoul(admin->Var("module:Project.Id")));
    // This stops the test, since with equal Ids the checks below would read the source's own rows
    // and pass without any copy.
    ASSERT_NE(copy, source);
    VBLProject made(db, Ref(copy));
    EXPECT_EQ(FormModuleStandIn::Narrow(made.GetName()), "Apollo 2");
    EXPECT_EQ(FormModuleStandIn::Narrow(made.GetDescription()), "Moon");
    // The source has the same member and a task of the same name, so both counts are narrowed to
    // the copy's Id.
    EXPECT_EQ(
        Count(u"FROM UserProjectAssignments WHERE UserId = 5 AND ProjectId = " + Decimal(copy)), 1);
    EXPECT_EQ(Count(u"FROM Task WHERE Name = 'Design' AND ProjectId = " + Decimal(copy)), 1);
    VBLProject original(db, Ref(source));
    EXPECT_EQ(FormModuleStandIn::Narrow(original.GetName()), "Apollo");
}

TEST_P(ProjectEditorTest, RateEntriesChangeTheHistoryAndAnOverlapIsRefused) {
    const uint32_t project = Create(u"Apollo");
    // Reloads the project and writes its rate history as one string of "date=amount" pieces, so
    // that two snapshots can be compared whole. Amounts are cut to whole numbers, which is enough
    // for the rates posted here: an entry of 80 ends in "=80 ".
    const auto rates = [&] {
        VBLProject stored(db, Ref(project));
        VBLRateHistory history = stored.GetBilling().GetProjectHistoricalRateSet();
        std::string out;
        for (unsigned int i = 0; i < history.GetCount(); ++i)
            out += FormModuleStandIn::Narrow(String(history.GetAt(i).GetEffectiveDate().Format())) +
                   "=" +
                   std::to_string(static_cast<int>(
                       history.GetAt(i).GetRate().GetAmount().ValueNumeric().Value())) +
                   " ";
        return out;
    };
    const std::string first = rates();
    // A new rate from a date.
    EXPECT_EQ(Update({{u"Project.Id", Decimal(project)},
                      {u"Project.Billing.DefaultRate1.ratefunction", u"addrate"},
                      {u"Project.Billing.DefaultRate1.EffectiveDate", u"2026-06-01"},
                      {u"Project.Billing.DefaultRate1.Rate", u"80"}}),
              "");
    EXPECT_EQ(admin->Var("_error"), "<unset>");
    const std::string second = rates();
    // The added entry must change the snapshot as well as show its amount; a search for "=80"
    // alone would not rule out a rate that was there from the start.
    EXPECT_NE(second, first);
    EXPECT_NE(second.find("=80"), std::string::npos) << second;

    // Another on the same date: refused, with the page's own variables kept.
    EXPECT_EQ(Update({{u"Project.Id", Decimal(project)},
                      {u"Project.Billing.DefaultRate1.ratefunction", u"addrate"},
                      {u"Project.Billing.DefaultRate1.EffectiveDate", u"2026-06-01"},
                      {u"Project.Billing.DefaultRate1.Rate", u"90"},
                      {u"default", u"1"},
                      {u"OldEffectiveDate", u"2026-06-01"},
                      {u"errorpage", u"admin/project"}}),
              "admin/project");
    EXPECT_EQ(admin->Var("_error"), "Rate already exists for this date");
    EXPECT_EQ(admin->Var("_errorfield"), "module:Project.Billing.DefaultRate1.EffectiveDate");
    // These two are posted without the "module:" prefix and are read back under the same bare
    // names.
    EXPECT_EQ(admin->Var("default"), "1");
    EXPECT_EQ(admin->Var("OldEffectiveDate"), "2026-06-01");
    // The refused 90 has altered neither a date nor an amount in the stored history.
    EXPECT_EQ(rates(), second);

    // "add" on a held date is the history's own refusal.
    EXPECT_EQ(Update({{u"Project.Id", Decimal(project)},
                      {u"Project.Billing.DefaultRate1.function", u"add"},
                      {u"Project.Billing.DefaultRate1.EffectiveDate", u"2026-06-01"},
                      {u"Project.Billing.DefaultRate1.Rate", u"90"}}),
              "current.vhtml");
    // This post used "function" and not "ratefunction", so the clash is reported by the general
    // message and not by the one about the date. With no errorpage given, the page is the default
    // one.
    EXPECT_EQ(admin->Var("_error"), "Error");
    // An edit that keeps the date takes the posted rate.
    EXPECT_EQ(Update({{u"Project.Id", Decimal(project)},
                      {u"Project.Billing.DefaultRate1.ratefunction", u"editrate"},
                      {u"Project.Billing.DefaultRate1.oldEffectiveDate", u"2026-06-01"},
                      {u"Project.Billing.DefaultRate1.EffectiveDate", u"2026-06-01"},
                      {u"Project.Billing.DefaultRate1.Rate", u"95"}}),
              "");
    // The entry's own date, posted as both old and new, is not taken for a clash with itself.
    EXPECT_NE(rates().find("=95"), std::string::npos) << rates();

    // A department's entry moved onto the date of another is refused on that entry's date
    // field; a rate that does not parse is named by its short name.
    database->Exec(u"INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, Code, "
                   u"Comments, HierarchyLevel, Billable, Disabled, DisabledSetting) VALUES (100, "
                   u"1, 1, 1, 'Research', '', '', '100.', 0, 0, 0)");
    // The numbers in these field names only group the fields of one post. The entries are created
    // as Rate1 to Rate3 and edited later as Rate7; the old effective date picks the stored entry.
    const std::u16string department = u"Project.Billing.Departments4.";
    EXPECT_EQ(Update({{u"Project.Id", Decimal(project)},
                      {department + u"DepartmentId", u"100"},
                      {department + u"Rate1.EffectiveDate", u""},
                      {department + u"Rate1.Rate", u"40"},
                      {department + u"Rate2.EffectiveDate", u"2026-03-01"},
                      {department + u"Rate2.Rate", u"45"},
                      {department + u"Rate3.EffectiveDate", u"2026-09-01"},
                      {department + u"Rate3.Rate", u"50"}}),
              "");
    // One entry without a date and two dated ones. The test stops here if they are not stored,
    // because the cases below edit the March entry and need the September one to clash with.
    ASSERT_EQ(Count(u"FROM TaskRateEntry WHERE TaskRateId IN (SELECT TaskRateId FROM "
                    u"ProjectUnitRate WHERE UnitId = 100)"),
              3);
    // The first case moves the March entry onto 2026-09-01, already held by the rate of 50. The
    // second picks a free date, so that only the unreadable rate can be the cause.
    struct Case {
        const char16_t* date;
        const char16_t* rate;
        const char* error;
        const char* field;
    } cases[] = {
        {u"2026-09-01", u"47", "Rate already exists for this date",
         "module:Project.Billing.Departments4.Rate7.EffectiveDate"},
        {u"2026-10-01", u"x", "Invalid entry in field.", "module:Rate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(Update({{u"Project.Id", Decimal(project)},
                          {department + u"DepartmentId", u"100"},
                          {department + u"Rate7.ratefunction", u"editrate"},
                          {department + u"Rate7.oldEffectiveDate", u"2026-03-01"},
                          {department + u"Rate7.EffectiveDate", c.date},
                          {department + u"Rate7.Rate", c.rate},
                          {u"errorpage", u"admin/project"}}),
                  "admin/project");
        EXPECT_EQ(admin->Var("_error"), c.error);
        EXPECT_EQ(admin->Var("_errorfield"), c.field);
        // Date and rate are matched together, so a refused edit that had stored just one of the
        // two would bring this count to 0.
        EXPECT_EQ(Count(u"FROM TaskRateEntry WHERE HourlyRate = 45 AND EffectiveDate = "
                        u"'2026-03-01'"),
                  1);
    }
}

TEST_P(ProjectEditorTest, TeamChangesReachEveryTaskAndTheChangeLog) {
    // The notification is switched on before the project exists, so it is in force for every team
    // change that follows.
    EnableAssignmentNotification();
    const uint32_t project = Create(u"Apollo");
    const uint32_t root = Root(project);
    const uint32_t design = AddTask(root, u"Design");
    // A task two levels below the root shows that a team change goes down the whole tree and not
    // just to the root's direct children.
    const uint32_t sketches = AddTask(design, u"Sketches");
    // The same condition fits the assignment table and its change log. User rows are of Type 1
    // here; the department rows read in a later test are of Type 0.
    const auto rows = [&](const char16_t* table, uint32_t task) {
        return Count(std::u16string(u"FROM ") + table + u" WHERE Type = 1 AND UserId = 15 AND " +
                     u"TaskId = " + Decimal(task));
    };

    // User 15 joins: an allow row on every task, logged.
    EXPECT_EQ(Update({{u"Project.Id", Decimal(project)},
                      {u"Project.Team.Users1.function", u"add"},
                      {u"Project.Team.Users1.UserId", u"15"}}),
              "");
    EXPECT_EQ(admin->Var("_error"), "<unset>");
    EXPECT_EQ(Count(u"FROM UserProjectAssignments WHERE UserId = 15"), 1);
    for (uint32_t task : {root, design, sketches}) {
        SCOPED_TRACE(task);
        EXPECT_EQ(rows(u"TaskUserAssignments", task), 1);
        EXPECT_EQ(rows(u"TaskUserAssignmentsChanges", task), 1);
    }
    // Adding a member already on the team changes nothing below.
    database->Exec(u"DELETE FROM TaskUserAssignmentsChanges");
    EXPECT_EQ(Update({{u"Project.Id", Decimal(project)},
                      {u"Project.Team.Users1.function", u"add"},
                      {u"Project.Team.Users1.UserId", u"15"}}),
              "");
    EXPECT_EQ(Count(u"FROM TaskUserAssignmentsChanges"), 0);

    // User 15 leaves: the rows go and the withdrawal is logged.
    EXPECT_EQ(Update({{u"Project.Id", Decimal(project)},
                      {u"Project.Team.Users1.function", u"remove"},
                      {u"Project.Team.Users1.UserId", u"15"}}),
              "");
    EXPECT_EQ(Count(u"FROM UserProjectAssignments WHERE UserId = 15"), 0);
    for (uint32_t task : {root, design, sketches}) {
        SCOPED_TRACE(task);
        EXPECT_EQ(rows(u"TaskUserAssignments", task), 0);
        // The log was emptied after the joining and the repeated add wrote nothing, so this single
        // row is the withdrawal.
        EXPECT_EQ(rows(u"TaskUserAssignmentsChanges", task), 1);
    }

    // A member Id that is no number ends the update silently, unsaved.
    EXPECT_EQ(Update({{u"Project.Id", Decimal(project)},
                      {u"Project.Name", u"Renamed"},
                      {u"Project.Team.Departments1.DepartmentId", u"x"}}),
              "");
    EXPECT_EQ(admin->Var("_error"), "<unset>");
    // The answer looks just like that of a successful save, with no page and no error, so the
    // stored name is the only sign that nothing was written.
    VBLProject stored(db, Ref(project));
    EXPECT_EQ(FormModuleStandIn::Narrow(stored.GetName()), "Apollo");
}

TEST_P(ProjectEditorTest, OneMembersAssignmentIsSetOnEachListedTask) {
    const uint32_t project = Create(u"Apollo");
    const uint32_t a = AddTask(Root(project), u"A");
    const uint32_t b = AddTask(Root(project), u"B");
    // Reads the state of department 1 on a task, or -1 when the task has no such row. A stored -1
    // and an absent row therefore look the same to the checks below.
    const auto member = [&](uint32_t task) {
        VSQLRowSet rows(db, u"TaskUserAssignments");
        rows.Select(WhereEqual(u"TaskId", Ref(task)));
        for (int i = 0; i < rows.GetRowCount(); ++i)
            if (rows.GetRow(i).GetField(u"Type").ValueInt() == 0 &&
                rows.GetRow(i).GetField(u"DepartmentId").Value() == 1) {
                // The column may arrive as a bit or as an integer. Both are brought to int, so a
                // true bit compares as 1.
                const VSQLDatum& state = rows.GetRow(i).GetField(u"AllowDeny");
                return state.GetType() == TYPE_BIT ? int(state.ValueBit()) : state.ValueInt();
            }
        return -1;
    };
    // Returns the page on success and the exception's message on a refusal, so both outcomes can
    // be checked as text and the test can go on to the next post. Refusals must carry code 555;
    // other kinds of exception pass through.
    const auto change = [&](const Fields& more) {
        Fields fields{{u"module:function", u"UpdateAssignmentsByTeamMember"}};
        fields.insert(fields.end(), more.begin(), more.end());
        try {
            return Run(fields);
        } catch (const VTsHardException& e) {
            EXPECT_EQ(e.GetCode(), 555);
            return FormModuleStandIn::Narrow(e.GetMessage());
        }
    };
    // The task Id is part of the field name: task 12 would be posted as
    // "module:AssignmentChangeTaskId12.AllowDeny". One post can thus give each task its own state.
    const std::u16string keyA = u"module:AssignmentChangeTaskId" + Decimal(a) + u".AllowDeny";
    const std::u16string keyB = u"module:AssignmentChangeTaskId" + Decimal(b) + u".AllowDeny";
    EXPECT_EQ(change({{u"module:TeamMemberType", u"Dept"},
                      {u"module:TeamMemberId", u"1"},
                      {keyA, u"0"},
                      {keyB, u"1"}}),
              "");
    // "Dept" is accepted here and "D" in the next post, both for the same department row.
    EXPECT_EQ(member(a), 0);
    EXPECT_EQ(member(b), 1);
    EXPECT_EQ(
        change({{u"module:TeamMemberType", u"D"}, {u"module:TeamMemberId", u"1"}, {keyB, u"-1"}}),
        "");
    // Posting "-1" takes back the 1 set just before; the check holds whether the row now stores -1
    // or is gone.
    EXPECT_EQ(member(b), -1);
    // This post has no member Id, while the one after it has an Id but an unknown type. Both are
    // refused with the same message.
    EXPECT_EQ(change({{u"module:TeamMemberType", u"A"}, {keyA, u"1"}}), "Invalid Team Member");
    EXPECT_EQ(
        change({{u"module:TeamMemberType", u"X"}, {u"module:TeamMemberId", u"1"}, {keyA, u"1"}}),
        "Invalid Team Member");
    // Tasks before the bad state stay changed.
    EXPECT_EQ(change({{u"module:TeamMemberType", u"D"},
                      {u"module:TeamMemberId", u"1"},
                      {keyB, u"1"},
                      {keyA, u"2"}}),
              "Invalid Assignment State");
    // B was posted ahead of A, so its change from -1 to 1 was already made when the 2 for A was
    // refused.
    EXPECT_EQ(member(b), 1);
    // A still has the 0 of the first post, so neither the two invalid members nor the invalid
    // state changed it.
    EXPECT_EQ(member(a), 0);
}

TEST_P(ProjectEditorTest, DeleteLogsTheWithdrawnAssignmentsAndDeletesOnlyProjects) {
    EnableAssignmentNotification();
    const uint32_t project = Create(u"Apollo", {{u"Project.Team.Users1.function", u"add"},
                                                {u"Project.Team.Users1.UserId", u"15"}});
    // A second project that is not in the delete list, to show that the list limits what is
    // deleted.
    const uint32_t keep = Create(u"Gemini");
    database->Exec(u"DELETE FROM TaskUserAssignmentsChanges");
    // The assignments are counted before the delete, as they are the measure for the log
    // afterwards. Only the root task's rows are counted.
    const long long assigned =
        Count(u"FROM TaskUserAssignments WHERE TaskId = " + Decimal(Root(project)));
    // With no assignments at all, the "at least" check on the log would hold even if nothing had
    // been logged.
    ASSERT_GT(assigned, 0);
    // The posted table is not the one deleted from.
    EXPECT_EQ(Run({{u"module:function", u"delete"},
                   {u"function", u"delete"},
                   {u"table", u"UserInfo"},
                   {u"deletelist", u"([Id]='" + Decimal(project) + u"')"}}),
              "");
    EXPECT_EQ(Count(u"FROM Project WHERE Id = " + Decimal(project)), 0);
    EXPECT_EQ(Count(u"FROM Project WHERE Id = " + Decimal(keep)), 1);
    // The post named UserInfo as its table, and a user with the same Id as the project exists.
    // That row would have matched the delete list, so its survival shows that the posted table was
    // ignored.
    EXPECT_EQ(Count(u"FROM UserInfo WHERE Id = " + Decimal(project)), 1);
    // A lower bound is enough, because the log may also hold rows beyond those counted on the root
    // task.
    EXPECT_GE(Count(u"FROM TaskUserAssignmentsChanges"), assigned);
    // With the notification on, the list is required.
    try {
        Run({{u"module:function", u"delete"}, {u"function", u"delete"}});
        // Reached only when Run returns normally; without this line a delete accepted without its
        // list would pass unnoticed.
        ADD_FAILURE() << "no refusal";
    } catch (const VTsHardException& e) {
        EXPECT_EQ(FormModuleStandIn::Narrow(e.GetMessage()),
                  "List of records to delete not specified.");
    }
}

// TEST_P only defines the tests; they run once the suite is instantiated with its parameters,
// which this macro does for the products.
INSTANTIATE_PRODUCTS(ProjectEditorTest);
