// The project editor through the server program on both products: the list and form pages, a
// project created and refused from its form, a copy, a billing rate that overlaps another, and
// a team change that reaches the rows of the project's tasks and the change log; the lists of a
// stored project posted through the names its own form gives them.
#include "pages/E2eCompanyPages.h"

#include <regex>

using namespace e2e;

// The estimate roll-up converts into the new company's own base currency (1, at par all along).
class E2eProjectEditor : public E2eCompanyPages {
protected:
    long long Count(const std::string& from) { return Db().Exec(Wide("SELECT COUNT(*) " + from)); }
    // The Id of the project whose root task has the name.
    std::string IdOf(const std::string& name) {
        return std::to_string(Db().Exec(
            Wide("SELECT ProjectId FROM Task WHERE ParentId IS NULL AND Name = '" + name + "'")));
    }
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }
    // An update posted as the project form posts it; the fields after "more", each under
    // "module:".
    Response Update(const std::string& more) {
        return Send("module=updateproject&module%3Afunction=update&nextpage=admin%2Fprojects&"
                    "errorpage=admin%2Fproject&" +
                    more);
    }
};

TEST_P(E2eProjectEditor, ProjectsAreCreatedRefusedAndCopiedFromTheirForms) {
    SignInAsAdministrator();
    const Response menu = Get("nextpage=admin%2Fmenu");
    EXPECT_TRUE(Has(menu, "nextpage=admin/projects")) << menu.body;

    Response created = Update("module%3AProject.Name=Apollo&module%3AProject.Code=AP&"
                              "module%3AProject.EstimatedHours=40");
    EXPECT_EQ(created.status, "HTTP/1.1 200 OK") << created;
    EXPECT_TRUE(Has(created, "Apollo")) << created.body << m_server->Log();
    const std::string apollo = IdOf("Apollo");
    ASSERT_NE(apollo, "0");
    for (const std::string& page :
         std::vector<std::string>{"nextpage=admin%2Fprojects&sort=code", "nextpage=admin%2Fproject",
                                  "nextpage=admin%2Fproject&id=" + apollo}) {
        const Response shown = Get(page);
        EXPECT_EQ(shown.status, "HTTP/1.1 200 OK") << page;
        EXPECT_TRUE(Has(shown, "<h1>")) << page << shown.body;
        EXPECT_FALSE(Has(shown, "Error")) << page << shown.body;
    }
    EXPECT_TRUE(Has(Get("nextpage=admin%2Fproject&id=" + apollo), "value=\"Apollo\""));

    // Empty estimated hours: the field is named and nothing is saved.
    Response refused = Update("module%3AProject.Id=" + apollo + "&id=" + apollo +
                              "&module%3AProject.Name=Renamed&"
                              "module%3AProject.EstimatedHours=");
    EXPECT_TRUE(Has(refused, "Invalid entry in field.")) << refused.body;
    EXPECT_TRUE(Has(refused, "module:Project.EstimatedHours")) << refused.body;
    EXPECT_EQ(Count("FROM Task WHERE Name = 'Renamed'"), 0);

    // A copy with its own name, tasks and all.
    Db().Exec(
        Wide("INSERT INTO Task (ProjectId, RootId, ParentId, Name, TimeEntryAllowed, "
             "ActualHours, ActualHours_RU, EntryStartDate, EntryEndDate, "
             "ExpenseEntryStartDate, ExpenseEntryEndDate, ClosedCount, AssignmentFlag, "
             "Billable, ApprovalRequired, HierarchyLevel, LevelCount, HierarchyTaskName, "
             "EstimatedHours) "
             "SELECT ProjectId, Id, Id, "
             "'Design', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', '2100-01-01', "
             "0, 0, 2, 1, '00000.00000.', 1, 'Apollo / Design', 0 FROM Task WHERE ParentId IS "
             "NULL AND ProjectId = " +
             apollo));
    Response copied = Send("module=updateproject&module%3Afunction=update&nextpage=admin%2F"
                           "projects&errorpage=admin%2Fprojects&module%3AProject.Copy.Id=" +
                           apollo + "&module%3AProject.Name=Apollo+2");
    EXPECT_FALSE(Has(copied, "class=\"error\"")) << copied.body << m_server->Log();
    const std::string copy = IdOf("Apollo 2");
    ASSERT_NE(copy, "0");
    EXPECT_NE(copy, apollo);
    EXPECT_EQ(Count("FROM Task WHERE Name = 'Design' AND ProjectId = " + copy), 1);
    EXPECT_EQ(Count("FROM Task WHERE TaskCode = 'AP' AND ParentId IS NULL"), 2);
}

TEST_P(E2eProjectEditor, AnOverlappingRateIsRefusedAndTeamChangesReachTheTasks) {
    SignInAsAdministrator();
    // The notification of changed task assignments is on, so changes are logged.
    Db().Exec(u"INSERT INTO EmailNotifyTmplt (Id, NotifyTypeName, Disabled, ReplyTo, "
              u"NotificationOffset, AttachOfflineTS, ReadOnly) VALUES (20, 'Task assignments', 0, "
              u"'pm@example.com', 0, 0, 0)");
    Update("module%3AProject.Name=Apollo");
    const std::string apollo = IdOf("Apollo");
    ASSERT_NE(apollo, "0");
    const std::string rate = "module%3AProject.Id=" + apollo +
                             "&module%3AProject.Billing.DefaultRate1.ratefunction=addrate&"
                             "module%3AProject.Billing.DefaultRate1.EffectiveDate=2026-06-01&"
                             "module%3AProject.Billing.DefaultRate1.Rate=";
    const long long before = Count("FROM TaskRateEntry");
    Response added = Update(rate + "80");
    EXPECT_FALSE(Has(added, "class=\"error\"")) << added.body;
    EXPECT_EQ(Count("FROM TaskRateEntry"), before + 1);
    Response overlap = Update(rate + "90&default=1");
    EXPECT_TRUE(Has(overlap, "Rate already exists for this date")) << overlap.body;
    EXPECT_TRUE(Has(overlap, "module:Project.Billing.DefaultRate1.EffectiveDate")) << overlap.body;
    EXPECT_EQ(Count("FROM TaskRateEntry"), before + 1);
    EXPECT_EQ(Count("FROM TaskRateEntry WHERE HourlyRate = 90"), 0);

    // Olga (3) joins the team: every task allows her, and the change is logged.
    Update("module%3AProject.Id=" + apollo +
           "&module%3AProject.Team.Users1.function=add&module%3AProject.Team.Users1.UserId=3");
    const std::string tasks = "(SELECT Id FROM Task WHERE ProjectId = " + apollo + ")";
    EXPECT_EQ(Count("FROM UserProjectAssignments WHERE UserId = 3"), 1);
    EXPECT_EQ(
        Count("FROM TaskUserAssignments WHERE UserId = 3 AND AllowDeny = 1 AND TaskId IN " + tasks),
        Count("FROM Task WHERE ProjectId = " + apollo));
    EXPECT_GE(Count("FROM TaskUserAssignmentsChanges WHERE UserId = 3"), 1);
    // She leaves: her rows go.
    Update("module%3AProject.Id=" + apollo +
           "&module%3AProject.Team.Users1.function=remove&module%3AProject.Team.Users1.UserId=3");
    EXPECT_EQ(Count("FROM TaskUserAssignments WHERE UserId = 3"), 0);
    EXPECT_EQ(Count("FROM UserProjectAssignments WHERE UserId = 3"), 0);
}

// The names a form gives the lists of a project are the names the module reads: a department,
// everybody, a role, an expense type, an activity, a user billing type and a role rate posted
// under them reach the database. Every project page resolves all its references, also after a
// refusal, which shows what the user typed.
TEST_P(E2eProjectEditor, TheListsOfAProjectArePostedUnderTheNamesOfItsForm) {
    SignInAsAdministrator();
    Db().Exec(u"INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, Code, "
              u"Comments, HierarchyLevel, Billable, Disabled, DisabledSetting) VALUES (100, 1, 1, "
              u"1, 'Research', '', '', '100.', 0, 0, 0)");
    Db().Exec(u"INSERT INTO ProjectRole (Name, Rate, Disabled) VALUES ('Architect', 0, 0)");
    Db().Exec(u"INSERT INTO ExpenseType (Name, Disabled) VALUES ('Travel', 0)");
    Db().Exec(u"INSERT INTO Activities (Name, Enabled) VALUES ('Design', 1)");
    Update("module%3AProject.Name=Apollo");
    const std::string apollo = IdOf("Apollo");
    ASSERT_NE(apollo, "0");
    const std::string role = std::to_string(Db().Exec(u"SELECT MAX(Id) FROM ProjectRole"));
    const std::string type = std::to_string(Db().Exec(u"SELECT MAX(Id) FROM ExpenseType"));
    const std::string activity = std::to_string(Db().Exec(u"SELECT MAX(Id) FROM Activities"));

    const Response form = Get("nextpage=admin%2Fproject&id=" + apollo);
    struct Posted {
        std::string field, value;
    };
    const std::vector<Posted> posts[] = {
        {{"Project.Team.Departments1.function", "add"},
         {"Project.Team.Departments1.DepartmentId", "100"}},
        {{"Project.Team.All1.function", "add"}},
        {{"Project.Roles1.function", "add"}, {"Project.Roles1.RoleId", role}},
        {{"Project.ExpenseType1.function", "add"}, {"Project.ExpenseType1.ExpenseTypeId", type}},
        {{"Project.Activity1.function", "add"}, {"Project.Activity1.ActivityId", activity}},
        {{"Project.Billing.Users1.BillingType1.function", "add"},
         {"Project.Billing.Users1.UserId", "3"},
         {"Project.Billing.Users1.BillingType1.BillingType", "2"}},
        // The role joined with its own rate from the start: this one replaces it.
        {{"Project.Billing.RoleRate1.RoleId", role},
         {"Project.Billing.RoleRate1.Rate1.EffectiveDate", ""},
         {"Project.Billing.RoleRate1.Rate1.Rate", "75"}},
    };
    for (const std::vector<Posted>& post : posts) {
        std::string fields = "module%3AProject.Id=" + apollo + "&id=" + apollo;
        for (const Posted& field : post) {
            EXPECT_TRUE(Has(form, "name=\"module:" + field.field + "\"")) << field.field;
            fields += "&module%3A" + field.field + "=" + field.value;
        }
        const Response saved = Update(fields);
        EXPECT_FALSE(Has(saved, "class=\"error\"")) << post[0].field << saved.body;
    }
    const std::string project = " WHERE ProjectId = " + apollo;
    EXPECT_EQ(Count("FROM UnitProjectAssignments" + project + " AND UnitId = 100"), 1);
    EXPECT_EQ(Count("FROM Project WHERE AllAssignments = 1 AND Id = " + apollo), 1);
    EXPECT_EQ(Count("FROM ProjectRoleMap" + project + " AND ProjectRoleId = " + role), 1);
    EXPECT_EQ(Count("FROM TaskExpenseAllowed" + project + " AND ExpenseTypeId = " + type), 1);
    EXPECT_EQ(Count("FROM ProjectActivityAllowed" + project + " AND ActivityId = " + activity), 1);
    EXPECT_EQ(Count("FROM ProjectUserRateType" + project + " AND UserId = 3 AND RateTypeId = 2"),
              1);
    EXPECT_EQ(Count("FROM TaskRateEntry WHERE HourlyRate = 75 AND TaskRateId IN (SELECT "
                    "TaskRateId FROM ProjectRoleRate" +
                    project + ")"),
              1);

    // A refused save of the form shows what was typed, not what is stored.
    const Response refused = Update("module%3AProject.Id=" + apollo + "&id=" + apollo +
                                    "&module%3AProject.Name=Typed+%26+kept&module%3AProject.Code="
                                    "TK&module%3AProject.EstimatedHours=many&"
                                    "module%3AProject.TimeEntryAllowed=0&"
                                    "module%3AProject.ApprovalRequired=0&"
                                    "module%3AProject.ApprovalRequired=1");
    EXPECT_TRUE(Has(refused, "Invalid entry in field.")) << refused.body;
    EXPECT_TRUE(Has(refused, "value=\"Typed &amp; kept\"")) << refused.body;
    EXPECT_TRUE(Has(refused, "value=\"many\"")) << refused.body;
    EXPECT_TRUE(Has(refused,
                    "id=\"papproval\" name=\"module:Project.ApprovalRequired\" value=\"1\" "
                    "checked"))
        << refused.body;
    EXPECT_FALSE(Has(refused, "id=\"ptimeentry\" name=\"module:Project.TimeEntryAllowed\" "
                              "value=\"1\" checked"))
        << refused.body;
    // The form links to the project's tasks.
    Db().Exec(
        Wide("INSERT INTO Task (ProjectId, RootId, ParentId, Name, TimeEntryAllowed, "
             "ActualHours, ActualHours_RU, EntryStartDate, EntryEndDate, "
             "ExpenseEntryStartDate, ExpenseEntryEndDate, ClosedCount, AssignmentFlag, "
             "Billable, ApprovalRequired, HierarchyLevel, LevelCount, HierarchyTaskName, "
             "EstimatedHours) "
             "SELECT ProjectId, Id, Id, "
             "'Sketch', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', '2100-01-01', "
             "0, 0, 2, 1, '00000.00000.', 1, 'Apollo / Sketch', 0 FROM Task WHERE ParentId IS "
             "NULL AND ProjectId = " +
             apollo));
    const std::string sketch =
        std::to_string(Db().Exec(u"SELECT Id FROM Task WHERE Name = 'Sketch'"));
    const Response stored = Get("nextpage=admin%2Fproject&id=" + apollo);
    EXPECT_TRUE(Has(stored, "nextpage=admin/task&amp;id=" + sketch)) << stored.body;
    EXPECT_TRUE(Has(stored, "nextpage=admin/task&amp;projectid=" + apollo)) << stored.body;
    for (const char* shown : {"Research", "Architect", "Travel", "Design", "75"})
        EXPECT_TRUE(Has(stored, shown)) << shown;

    const std::regex unresolved("#[A-Za-z_][A-Za-z0-9_.:']*#");
    for (const Response& page :
         {form, refused, stored, Get("nextpage=admin%2Fproject"), Get("nextpage=admin%2Fprojects"),
          Get("nextpage=admin%2Ftask&projectid=" + apollo),
          Get("nextpage=admin%2Ftask&id=" + sketch)}) {
        EXPECT_EQ(page.status, "HTTP/1.1 200 OK") << page.body;
        std::smatch found;
        EXPECT_FALSE(std::regex_search(page.body, found, unresolved)) << found.str() << "\n"
                                                                      << page.body;
    }
}

INSTANTIATE_TEST_SUITE_P(Products, E2eProjectEditor,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
