// The project editor through the server program on both products: the list and form pages, a
// project created and refused from its form, a copy, a billing rate that overlaps another, and
// a team change that reaches the rows of the project's tasks and the change log; the lists of a
// stored project posted through the names its own form gives them; several clients with their
// allocation, and rates and billing types changed and removed from their own lines.
#include "pages/E2eCompanyPages.h"
#include "pages/E2eFormAsShown.h"

#include <algorithm>
#include <cctype>
#include <map>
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
    // A task under the project's root task, as the task editor would store it.
    void AddTask(const std::string& project, const std::string& projectName,
                 const std::string& name) {
        Db().Exec(Wide("INSERT INTO Task (ProjectId, RootId, ParentId, Name, TimeEntryAllowed, "
                       "ActualHours, ActualHours_RU, EntryStartDate, EntryEndDate, "
                       "ExpenseEntryStartDate, ExpenseEntryEndDate, ClosedCount, AssignmentFlag, "
                       "Billable, ApprovalRequired, HierarchyLevel, LevelCount, "
                       "HierarchyTaskName, EstimatedHours) "
                       "SELECT ProjectId, Id, Id, '" +
                       name +
                       "', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', '2100-01-01', "
                       "0, 0, 2, 1, '00000.00000.', 1, '" +
                       projectName + " / " + name +
                       "', 0 FROM Task WHERE ParentId IS NULL AND ProjectId = " + project));
    }
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }
    // The fields the form around the first occurrence of the marker posts (its inputs and
    // selects, and inputs elsewhere that name it), the values of "changed" replacing the
    // shown ones.
    static std::string PostedBy(const std::string& page, const std::string& marker,
                                const std::map<std::string, std::string>& changed = {}) {
        const size_t at = page.find(marker);
        if (at == std::string::npos)
            return "marker-not-found";
        const size_t start = page.rfind("<form", at);
        const size_t end = page.find("</form>", at);
        const std::string form = page.substr(start, end - start);
        std::smatch id;
        std::string inputs = form;
        if (std::regex_search(form, id, std::regex("^<form id=\"([^\"]+)\""))) {
            const std::regex named("<input[^>]*form=\"" + id.str(1) + "\"[^>]*>");
            for (std::sregex_iterator i(page.begin(), page.end(), named), last; i != last; ++i)
                inputs += i->str();
        }
        std::string body;
        const auto add = [&](const std::string& name, const std::string& value) {
            const auto replaced = changed.find(name);
            body += (body.empty() ? "" : "&") + e2e::FormEncoded(name) + "=" +
                    e2e::FormEncoded(replaced == changed.end() ? value : replaced->second);
        };
        const std::regex input("<input[^>]*name=\"([^\"]+)\"[^>]*value=\"([^\"]*)\"[^>]*>");
        for (std::sregex_iterator i(inputs.begin(), inputs.end(), input), last; i != last; ++i)
            if (i->str().find("type=\"checkbox\"") == std::string::npos ||
                i->str().find(" checked") != std::string::npos)
                add(e2e::HtmlUnescaped(i->str(1)), e2e::HtmlUnescaped(i->str(2)));
        const std::regex select("<select[^>]*name=\"([^\"]+)\"[^>]*>([\\s\\S]*?)</select>");
        for (std::sregex_iterator i(form.begin(), form.end(), select), last; i != last; ++i) {
            const std::string options = i->str(2);
            std::smatch chosen;
            if (!std::regex_search(options, chosen,
                                   std::regex("<option value=\"([^\"]*)\"[^>]* selected")))
                std::regex_search(options, chosen, std::regex("<option value=\"([^\"]*)\""));
            add(e2e::HtmlUnescaped(i->str(1)),
                chosen.empty() ? "" : e2e::HtmlUnescaped(chosen.str(1)));
        }
        return body;
    }
    // Pia (4) and Rolf (5) beside Olga (3), and Sven (6), whose account is disabled.
    void AddUsers() {
        for (const auto& [id, first, last, disabled] :
             {std::tuple{"4", "Pia", "Second", "0"}, std::tuple{"5", "Rolf", "Third", "0"},
              std::tuple{"6", "Sven", "Gone", "1"}})
            Db().Exec(Wide(std::string("INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, "
                                       "Email, ExternalEmail, StartDate, EndDate, ExternalId, "
                                       "LanguageId) VALUES (") +
                           id + ", '" + first + "', '" + last + "', " + disabled +
                           ", '', '', '1899-12-31', '2100-01-01', '', 1)"));
    }
    // Every row of the tables that hold a project and its parts, sorted within each table.
    std::map<std::string, std::vector<std::string>> ProjectRows() {
        std::map<std::string, std::vector<std::string>> rows;
        for (const char* table :
             {"Project", "Task", "TaskRate", "TaskRateEntry", "TaskRateType", "ProjectClient",
              "ProjectRoleMap", "ProjectUserRate", "ProjectUserRateType", "ProjectUnitRate",
              "ProjectUnitRateType", "ProjectAllRateType", "ProjectRoleRate",
              "UserProjectAssignments", "UnitProjectAssignments", "TaskUserAssignments",
              "TaskUserAssignmentsChanges", "TaskExpenseAllowed", "ProjectActivityAllowed"}) {
            std::vector<std::string> found = Db().Rows(Wide(std::string("SELECT * FROM ") + table));
            std::sort(found.begin(), found.end());
            rows[table] = found;
        }
        return rows;
    }
    static std::vector<std::string> OptionValues(const std::string& page, const std::string& id) {
        std::vector<std::string> values;
        const size_t at = page.find("<select id=\"" + id + "\"");
        if (at == std::string::npos)
            return values;
        const std::string options = page.substr(at, page.find("</select>", at) - at);
        const std::regex value("<option value=\"([^\"]*)\"");
        for (std::sregex_iterator i(options.begin(), options.end(), value), last; i != last; ++i)
            values.push_back(i->str(1));
        std::sort(values.begin(), values.end());
        return values;
    }
    // The project form of the project page posted with the changes.
    Response SaveProjectForm(const std::string& project,
                             const std::map<std::string, std::string>& changed = {}) {
        const Response page = Get("nextpage=admin%2Fproject&id=" + project);
        return Send(PostedBy(page.body, "name=\"module:Project.Name\"", changed));
    }
    // The task form of the task page (of the task, or a new one of the project) posted with
    // the changes.
    Response SaveTaskForm(const std::string& query,
                          const std::map<std::string, std::string>& changed = {}) {
        const Response page = Get("nextpage=admin%2Ftask&" + query);
        return Send(PostedBy(page.body, "name=\"module:Task.Name\"", changed));
    }
    std::string TaskNamed(const std::string& name) {
        return std::to_string(Db().Exec(Wide("SELECT Id FROM Task WHERE Name = '" + name + "'")));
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
    AddTask(apollo, "Apollo", "Design");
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
    Db().Exec(u"DELETE FROM EmailNotifyTmplt WHERE Id = 20");
    Db().Exec(u"INSERT INTO EmailNotifyTmplt (Id, NotifyTypeName, Disabled, ReplyTo, "
              u"NotificationOffset, AttachOfflineTS, ReadOnly) VALUES (20, 'Task assignments', 0, "
              u"'pm@example.com', 0, 0, 0)");
    Update("module%3AProject.Name=Apollo");
    const std::string apollo = IdOf("Apollo");
    ASSERT_NE(apollo, "0");
    const std::string rate = "module%3AProject.Id=" + apollo +
                             "&module%3AProject.Billing.DefaultRate0.ratefunction=addrate&"
                             "module%3AProject.Billing.DefaultRate0.EffectiveDate=2026-06-01&"
                             "module%3AProject.Billing.DefaultRate0.Rate=";
    const long long before = Count("FROM TaskRateEntry");
    Response added = Update(rate + "80");
    EXPECT_FALSE(Has(added, "class=\"error\"")) << added.body;
    EXPECT_EQ(Count("FROM TaskRateEntry"), before + 1);
    Response overlap = Update(rate + "90&default=1&id=" + apollo);
    EXPECT_TRUE(Has(overlap, "Rate already exists for this date")) << overlap.body;
    // Beside the new entry's date, which keeps what was typed, as does its amount.
    EXPECT_TRUE(Has(overlap, "<span class=\"error\" id=\"rdate-error\" role=\"alert\">Effective "
                             "from: Rate already exists for this date"))
        << overlap.body;
    EXPECT_TRUE(Has(overlap, "value=\"2026-06-01\" required aria-invalid=\"true\""))
        << overlap.body;
    EXPECT_TRUE(Has(overlap, "id=\"rrate\" name=\"module:Project.Billing.DefaultRate0.Rate\" "
                             "value=\"90\""))
        << overlap.body;
    EXPECT_FALSE(Has(overlap, "(module:")) << overlap.body;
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
    AddTask(apollo, "Apollo", "Sketch");
    const std::string sketch =
        std::to_string(Db().Exec(u"SELECT Id FROM Task WHERE Name = 'Sketch'"));
    const Response stored = Get("nextpage=admin%2Fproject&id=" + apollo);
    EXPECT_TRUE(Has(stored, "nextpage=admin/task&amp;id=" + sketch)) << stored.body;
    EXPECT_TRUE(Has(stored, "nextpage=admin/task&amp;projectid=" + apollo)) << stored.body;
    for (const char* shown : {"Research", "Architect", "Travel", "Design", "75"})
        EXPECT_TRUE(Has(stored, shown)) << shown;
    // A new task goes under the project (the empty value) or under one of its tasks.
    const Response newTask = Get("nextpage=admin%2Ftask&projectid=" + apollo);
    EXPECT_TRUE(Has(newTask, "<option value=\"\">Apollo</option>")) << newTask.body;
    EXPECT_TRUE(Has(newTask, "<option value=\"" + sketch + "\">Apollo / Sketch</option>"))
        << newTask.body;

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

// Several clients with their percentages and allocation method go in through the lines the form
// offers and come back on it; an allocation the save refuses names the allocation field, keeps
// what was typed and stores nothing.
TEST_P(E2eProjectEditor, ClientsAreStoredWithTheirAllocationAndRefusedAllocationsStoreNothing) {
    SignInAsAdministrator();
    for (const char* client : {"(200, 'Globex', 'GX')", "(201, 'Initech', 'IN')"})
        Db().Exec(Wide(std::string("INSERT INTO Unit (Id, Name, Code, RootId, ParentId, "
                                   "UnitAssignmentAllowed, Comments, HierarchyLevel, Billable, "
                                   "Disabled, DisabledSetting) SELECT v.*, 2, 2, 0, '', "
                                   "'00001.00000.', 1, 0, 0 FROM (SELECT ") +
                       std::string(client).substr(1, std::string(client).size() - 2) + ") v"));
    Db().Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
              u"('AllowCostAllocationProjects', '1')");
    Update("module%3AProject.Name=Apollo");
    const std::string apollo = IdOf("Apollo");
    ASSERT_NE(apollo, "0");
    const std::string form = "nextpage=admin%2Fproject&id=" + apollo;
    const Response empty = Get(form);
    EXPECT_FALSE(Has(empty, ">Bucket</option>")) << "bucket projects are not allowed";

    // Two clients at 50 each on the new lines of the form, the third line left empty.
    const Response saved = Send(PostedBy(empty.body, "name=\"module:Project.Name\"",
                                         {{"module:Project.ClientBillingAllocationMethod", "3"},
                                          {"module:Project.Client0.ClientId", "200"},
                                          {"module:Project.Client0.BillingPercentage", "50"},
                                          {"module:Project.Client00.ClientId", "201"},
                                          {"module:Project.Client00.BillingPercentage", "50"}}));
    EXPECT_FALSE(Has(saved, "class=\"error\"")) << saved.body << m_server->Log();
    const std::string clients = "FROM ProjectClient WHERE ProjectId = " + apollo;
    EXPECT_EQ(Count(clients + " AND BillingPercentage = 50"), 2);
    EXPECT_EQ(Count("FROM Project WHERE ClientBillingAllocationMethod = 3 AND Id = " + apollo), 1);

    const Response stored = Get(form);
    const std::regex line("name=\"module:Project.Client([0-9]+)\\.ClientId\"");
    std::string keys;
    for (std::sregex_iterator i(stored.body.begin(), stored.body.end(), line), last; i != last; ++i)
        keys += i->str(1) + " ";
    EXPECT_EQ(keys, "1 2 0 00 000 ") << "two stored lines and three to add";
    EXPECT_TRUE(Has(stored, "<option value=\"200\" selected>Globex"));
    EXPECT_TRUE(Has(stored, "<option value=\"201\" selected>Initech"));
    EXPECT_TRUE(std::regex_search(
        stored.body, std::regex("name=\"module:Project.Client2.BillingPercentage\" value=\"50")))
        << stored.body;
    EXPECT_TRUE(Has(stored, "<option value=\"3\" selected>"));

    // Refusals: two clients on a Single project and a Bucket project the preferences do not
    // allow are the save's (on the allocation field); a client that is no Id is the line's.
    struct Refusal {
        const char* method;
        const char* client;
        const char* error;
        bool onAllocation;
    } refusals[] = {
        {"1", "200", "Error", true},
        {"2", "200", "Error", true},
        {"3", "x", "Invalid entry in field.", false},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.method);
        const Response refused =
            Send(PostedBy(stored.body, "name=\"module:Project.Name\"",
                          {{"module:Project.ClientBillingAllocationMethod", refusal.method},
                           {"module:Project.Client1.ClientId", refusal.client},
                           {"module:Project.Client2.BillingPercentage", "70"}}));
        EXPECT_TRUE(Has(refused, std::string("role=\"alert\">") + refusal.error)) << refused.body;
        EXPECT_EQ(Has(refused, "id=\"pallocation\" name=\"module:Project."
                               "ClientBillingAllocationMethod\" aria-describedby="
                               "\"pallocationhelp\" aria-invalid=\"true\""),
                  refusal.onAllocation)
            << refused.body;
        EXPECT_TRUE(std::regex_search(
            refused.body,
            std::regex("name=\"module:Project.Client2.BillingPercentage\" value=\"70\"")))
            << "the typed percentage is shown again";
        EXPECT_EQ(Count(clients + " AND BillingPercentage = 50"), 2);
        EXPECT_EQ(Count("FROM Project WHERE ClientBillingAllocationMethod = 3 AND Id = " + apollo),
                  1);
    }
}

// Each rate entry of the project, a role, a user or a department has a line that changes its
// date and amount or removes it; a change onto the date of another entry names that line's
// date field and stores nothing. Each billing type has its removal, and a Role Rate names its
// role.
TEST_P(E2eProjectEditor, RatesAndBillingTypesAreChangedAndRemovedOnTheirLines) {
    SignInAsAdministrator();
    Db().Exec(u"INSERT INTO ProjectRole (Name, Rate, Disabled) VALUES ('Architect', 0, 0)");
    const std::string role = std::to_string(Db().Exec(u"SELECT MAX(Id) FROM ProjectRole"));
    Update("module%3AProject.Name=Apollo");
    const std::string apollo = IdOf("Apollo");
    ASSERT_NE(apollo, "0");
    const std::string project = "module%3AProject.Id=" + apollo;
    for (const std::string& fields :
         {std::string("module%3AProject.Billing.DefaultRate1.ratefunction=addrate&"
                      "module%3AProject.Billing.DefaultRate1.EffectiveDate=2026-06-01&"
                      "module%3AProject.Billing.DefaultRate1.Rate=80"),
          // A user's history from the start, then two later entries.
          std::string("module%3AProject.Billing.Users1.UserId=3&"
                      "module%3AProject.Billing.Users1.Rate1.EffectiveDate=&"
                      "module%3AProject.Billing.Users1.Rate1.Rate=50&"
                      "module%3AProject.Billing.Users1.Rate2.EffectiveDate=2026-03-01&"
                      "module%3AProject.Billing.Users1.Rate2.Rate=60&"
                      "module%3AProject.Billing.Users1.Rate3.EffectiveDate=2026-09-01&"
                      "module%3AProject.Billing.Users1.Rate3.Rate=70"),
          // The user bills at the user rate and at the rate of the Architect, a role of the
          // project.
          "module%3AProject.Roles1.function=add&module%3AProject.Roles1.RoleId=" + role,
          "module%3AProject.Billing.Users1.UserId=3&"
          "module%3AProject.Billing.Users1.BillingType1.function=add&"
          "module%3AProject.Billing.Users1.BillingType1.BillingType=2&"
          "module%3AProject.Billing.Users1.BillingType2.function=add&"
          "module%3AProject.Billing.Users1.BillingType2.BillingType=3&"
          "module%3AProject.Billing.Users1.BillingType2.RoleId=" +
              role}) {
        const Response saved = Update(project + "&" + fields);
        EXPECT_FALSE(Has(saved, "class=\"error\"")) << fields << saved.body;
    }
    const auto entry = [&](const std::string& rate) {
        return std::to_string(
            Db().Exec(Wide("SELECT Id FROM TaskRateEntry WHERE HourlyRate = " + rate)));
    };
    const std::string projectEntry = entry("80"), march = entry("60"), september = entry("70");
    const std::string form = "nextpage=admin%2Fproject&id=" + apollo;
    Response page = Get(form);

    // The project's entry moves to July at 85.
    const std::string defaultDate = "module:Project.Billing.DefaultRate" + projectEntry;
    Response saved = Send(
        PostedBy(page.body, "id=\"rate" + projectEntry + "\"",
                 {{defaultDate + ".EffectiveDate", "2026-07-01"}, {defaultDate + ".Rate", "85"}}));
    EXPECT_FALSE(Has(saved, "class=\"error\"")) << saved.body;
    EXPECT_EQ(Count("FROM TaskRateEntry WHERE HourlyRate = 80"), 0);
    EXPECT_EQ(Count("FROM TaskRateEntry WHERE HourlyRate = 85 AND EffectiveDate = '2026-07-01'"),
              1);

    // The user's March entry onto September's date: refused on that line. (A save writes the
    // changed histories anew, with new entry Ids.)
    page = Get(form);
    const std::string userFirst = entry("50");
    const std::string marchDate = "module:Project.Billing.Users" + march + ".Rate1.EffectiveDate";
    const Response overlap =
        Send(PostedBy(page.body, "id=\"rate" + march + "\"", {{marchDate, "2026-09-01"}}));
    EXPECT_TRUE(Has(overlap, "Rate already exists for this date")) << overlap.body;
    EXPECT_TRUE(Has(overlap, "name=\"" + marchDate + "\" value=\"2026-09-01\" aria-label=\"" +
                                 "Effective from\" aria-invalid=\"true\""))
        << overlap.body;
    EXPECT_EQ(Count("FROM TaskRateEntry WHERE HourlyRate = 60 AND EffectiveDate = '2026-03-01'"),
              1);

    // September's entry is removed; the first entry of the history has no removal.
    saved = Send(PostedBy(page.body, "Remove the rate from September 1, 2026"));
    EXPECT_FALSE(Has(saved, "class=\"error\"")) << saved.body;
    EXPECT_EQ(Count("FROM TaskRateEntry WHERE Id = " + september), 0);
    EXPECT_EQ(Count("FROM TaskRateEntry WHERE HourlyRate = 60"), 1);
    const std::string first = "<form id=\"rate" + userFirst + "\"";
    ASSERT_TRUE(Has(page, first));
    const size_t line = page.body.find(first);
    EXPECT_EQ(page.body.substr(line, page.body.find("</tr>", line) - line).find("\"remove\""),
              std::string::npos)
        << "the first entry of the user's history has no removal";

    // The user rate type is removed; the role rate type stays and names its role.
    page = Get(form);
    EXPECT_TRUE(std::regex_search(page.body, std::regex("Role Rate\\s*\\(Architect\\)")))
        << page.body;
    saved =
        Send(PostedBy(page.body, "name=\"module:Project.Billing.Users1.BillingType1.BillingType\" "
                                 "value=\"2\""));
    EXPECT_FALSE(Has(saved, "class=\"error\"")) << saved.body;
    const std::string types = "FROM ProjectUserRateType WHERE UserId = 3 AND ProjectId = " + apollo;
    EXPECT_EQ(Count(types + " AND RateTypeId = 2"), 0);
    EXPECT_EQ(Count(types + " AND RateTypeId = 3 AND ProjectRoleId = " + role), 1);
}

// A team of three: each member's Remove button names that member and takes that member off;
// the Add list holds every enabled user.
TEST_P(E2eProjectEditor, EachTeamMemberIsRemovedByTheButtonThatNamesHim) {
    SignInAsAdministrator();
    AddUsers();
    Update("module%3AProject.Name=Apollo");
    const std::string apollo = IdOf("Apollo");
    ASSERT_NE(apollo, "0");
    for (const char* user : {"3", "4", "5"})
        Update("module%3AProject.Id=" + apollo +
               "&module%3AProject.Team.Users1.function=add&module%3AProject.Team.Users1.UserId=" +
               user);
    ASSERT_EQ(Count("FROM UserProjectAssignments WHERE ProjectId = " + apollo), 3);

    const Response page = Get("nextpage=admin%2Fproject&id=" + apollo);
    const std::regex button("aria-label=\"Remove from the team ");
    EXPECT_EQ(std::distance(std::sregex_iterator(page.body.begin(), page.body.end(), button),
                            std::sregex_iterator()),
              3)
        << page.body;
    for (const auto& [id, name] : {std::pair{"3", "Olga Owner"}, std::pair{"4", "Pia Second"},
                                   std::pair{"5", "Rolf Third"}}) {
        const std::string posted =
            PostedBy(page.body, "aria-label=\"Remove from the team " + std::string(name) + "\"");
        const std::string field = "module%3AProject.Team.Users1.UserId=" + std::string(id);
        const size_t at = posted.find(field);
        EXPECT_TRUE(at != std::string::npos &&
                    (at + field.size() == posted.size() || posted[at + field.size()] == '&'))
            << name << ": " << posted;
    }
    std::vector<std::string> enabled = Db().Rows(u"SELECT Id FROM UserInfo WHERE Disabled = 0");
    std::sort(enabled.begin(), enabled.end());
    EXPECT_EQ(OptionValues(page.body, "tuser"), enabled) << page.body;

    // The second line's button takes Pia off, and only her.
    const Response removed =
        Send(PostedBy(page.body, "aria-label=\"Remove from the team Pia Second\""));
    EXPECT_FALSE(Has(removed, "class=\"error\"")) << removed.body;
    EXPECT_EQ(Db().Rows(Wide("SELECT UserId FROM UserProjectAssignments WHERE ProjectId = " +
                             apollo + " ORDER BY UserId")),
              (std::vector<std::string>{"3", "5"}));
}

// Every field of the project and task forms reaches the database, a task is deleted from its
// page, and the new-record forms start at their defaults, never at a template reference.
TEST_P(E2eProjectEditor, TheProjectAndTaskFormsStoreEveryFieldAndStartAtTheirDefaults) {
    SignInAsAdministrator();
    AddUsers();
    const std::regex reference("value=\"[^\"]*#");
    const Response blank = Get("nextpage=admin%2Fproject");
    EXPECT_FALSE(std::regex_search(blank.body, reference)) << blank.body;
    EXPECT_TRUE(Has(blank, "name=\"module:Project.ProjectLeader.UserId\"")) << blank.body;

    const Response created = Send(PostedBy(blank.body, "name=\"module:Project.Name\"",
                                           {{"module:Project.Name", "Apollo"},
                                            {"module:Project.ProjectLeader.UserId", "3"},
                                            {"module:Project.ClientApprover.UserId", "4"},
                                            {"module:Project.EstimatedHours", "40"},
                                            {"module:Project.EstimatedCost", "1500"},
                                            {"module:Project.EstimatedExpense", "250"},
                                            {"module:Project.ExpenseEntryEndDate", "2027-06-30"}}));
    EXPECT_FALSE(Has(created, "class=\"error\"")) << created.body;
    const std::string apollo = IdOf("Apollo");
    ASSERT_NE(apollo, "0");
    EXPECT_EQ(
        Count("FROM Project WHERE ProjectLeaderId = 3 AND ClientUserId = 4 AND Id = " + apollo), 1);
    EXPECT_EQ(Count("FROM Task WHERE ParentId IS NULL AND EstimatedCost = 1500 AND "
                    "EstimatedExpenses = 250 AND EstimatedHours = 40 AND Billable = 2 AND "
                    "ExpenseEntryEndDate = '2027-06-30' AND ClosedCount = 0"),
              1);
    // A stored project chooses its billing option and can be closed.
    SaveProjectForm(apollo, {{"module:Project.Billable", "1"},
                             {"module:Project.ClosedStatus", "1"},
                             {"module:Project.ProjectLeader.UserId", ""}});
    EXPECT_EQ(Count("FROM Task WHERE ParentId IS NULL AND Billable = 1 AND ClosedCount = 1"), 1);
    EXPECT_EQ(Count("FROM Project WHERE ProjectLeaderId IS NULL AND ClientUserId = 4"), 1);
    SaveProjectForm(apollo, {{"module:Project.ClosedStatus", "0"}});

    const Response newTask = Get("nextpage=admin%2Ftask&projectid=" + apollo);
    EXPECT_FALSE(std::regex_search(newTask.body, reference)) << newTask.body;
    EXPECT_FALSE(Has(newTask, "Delete this task")) << newTask.body;
    SaveTaskForm("projectid=" + apollo, {{"module:Task.Name", "Design"}});
    const std::string design = TaskNamed("Design");
    const Response sketch =
        SaveTaskForm("projectid=" + apollo, {{"module:Task.Name", "Sketch"},
                                             {"module:Task.ParentId", design},
                                             {"module:Task.EstimatedHours", "5"},
                                             {"module:Task.EstimatedCost", "120"},
                                             {"module:Task.EntryEndDate", "2026-12-31"},
                                             {"module:Task.Billable", "0"},
                                             {"module:Task.ClosedStatus", "1"}});
    EXPECT_FALSE(Has(sketch, "class=\"error\"")) << sketch.body;
    EXPECT_TRUE(Has(sketch, "Design / Sketch")) << sketch.body;
    const std::string sketchId = TaskNamed("Sketch");
    EXPECT_EQ(Count("FROM Task WHERE Id = " + sketchId + " AND ParentId = " + design +
                    " AND EstimatedHours = 5 AND EstimatedCost = 120 AND Billable = 0 AND "
                    "ClosedCount = 1 AND EntryEndDate = '2026-12-31'"),
              1);
    // Edited: moved under the project itself and opened again.
    const Response moved = SaveTaskForm(
        "id=" + sketchId, {{"module:Task.ParentId", ""}, {"module:Task.ClosedStatus", "0"}});
    EXPECT_FALSE(Has(moved, "class=\"error\"")) << moved.body;
    EXPECT_EQ(Count("FROM Task WHERE Id = " + sketchId + " AND ClosedCount = 0 AND ParentId = " +
                    std::to_string(Db().Exec(Wide(
                        "SELECT Id FROM Task WHERE ParentId IS NULL AND ProjectId = " + apollo)))),
              1);

    // The delete button of the task's page deletes it and shows the project.
    const Response page = Get("nextpage=admin%2Ftask&id=" + sketchId);
    const Response deleted = Send(PostedBy(page.body, "Delete this task"));
    EXPECT_FALSE(Has(deleted, "class=\"error\"")) << deleted.body;
    EXPECT_TRUE(Has(deleted, "name=\"module:Project.Name\" value=\"Apollo\"")) << deleted.body;
    EXPECT_EQ(Count("FROM Task WHERE Id = " + sketchId), 0);
    EXPECT_EQ(Count("FROM Task WHERE Id = " + design), 1);
}

// A project with a leader, estimates, a billing option, a rate, two levels of tasks and a team
// of three: its form and each task's form saved without a change leave every row as it was.
TEST_P(E2eProjectEditor, AFormSavedWithoutAChangeChangesNoRow) {
    SignInAsAdministrator();
    AddUsers();
    Update("module%3AProject.Name=Apollo&module%3AProject.Code=AP&module%3AProject."
           "EstimatedHours=40&module%3AProject.EstimatedCost=1500&module%3AProject."
           "ProjectLeader.UserId=3&module%3AProject.EntryEndDate=2027-01-31");
    const std::string apollo = IdOf("Apollo");
    ASSERT_NE(apollo, "0");
    Update("module%3AProject.Id=" + apollo + "&module%3AProject.Billable=1");
    Update("module%3AProject.Id=" + apollo +
           "&module%3AProject.Billing.DefaultRate1.ratefunction=addrate&"
           "module%3AProject.Billing.DefaultRate1.EffectiveDate=2026-06-01&"
           "module%3AProject.Billing.DefaultRate1.Rate=80");
    for (const char* user : {"3", "4", "5"})
        Update("module%3AProject.Id=" + apollo +
               "&module%3AProject.Team.Users1.function=add&module%3AProject.Team.Users1.UserId=" +
               user);
    SaveTaskForm("projectid=" + apollo,
                 {{"module:Task.Name", "Design"}, {"module:Task.EstimatedHours", "12.5"}});
    SaveTaskForm("projectid=" + apollo, {{"module:Task.Name", "Sketch"},
                                         {"module:Task.ParentId", TaskNamed("Design")},
                                         {"module:Task.Billable", "0"},
                                         {"module:Task.ClosedStatus", "1"},
                                         {"module:Task.EntryStartDate", "2026-02-01"}});
    ASSERT_EQ(Count("FROM Task WHERE ProjectId = " + apollo), 3);
    ASSERT_EQ(Count("FROM Project WHERE ProjectLeaderId = 3"), 1);
    ASSERT_EQ(Count("FROM TaskRateEntry WHERE HourlyRate = 80"), 1);

    const auto before = ProjectRows();
    const Response project = SaveProjectForm(apollo);
    EXPECT_FALSE(Has(project, "class=\"error\"")) << project.body;
    EXPECT_EQ(ProjectRows(), before) << "the project form";
    for (const std::string name : {"Design", "Sketch"}) {
        const Response task = SaveTaskForm("id=" + TaskNamed(name));
        EXPECT_FALSE(Has(task, "class=\"error\"")) << task.body;
        EXPECT_EQ(ProjectRows(), before) << name;
    }
    // Design cannot move under itself or under Sketch, its own; Sketch can move under Design.
    auto parents = [this](const std::string& task) {
        const std::string body = Get("nextpage=admin%2Ftask&id=" + TaskNamed(task)).body;
        const size_t at = body.find("id=\"taskparent\"");
        return at == std::string::npos ? body : body.substr(at, body.find("</select>", at) - at);
    };
    const std::string design = parents("Design");
    EXPECT_EQ(design.find("<option value=\"" + TaskNamed("Sketch") + "\""), std::string::npos)
        << design;
    EXPECT_EQ(design.find("<option value=\"" + TaskNamed("Design") + "\""), std::string::npos)
        << design;
    const std::string sketch = parents("Sketch");
    EXPECT_NE(sketch.find("<option value=\"" + TaskNamed("Design") + "\" selected>"),
              std::string::npos)
        << sketch;
}

TEST_P(E2eProjectEditor, ProjectsAndTasksShowAndKeepTheirInformationFields) {
    SignInAsAdministrator();
    // Task fields 1 (text) and 10 (a drop-down list); the project's are its root task's.
    const std::string define = "module=infoconfig&nextpage=admin%2Fmenu&module%3Afunction=update&"
                               "module%3Ainfotable=Task&module%3Ainfo.enabled=1&"
                               "module%3Ainfo.required=0&";
    Send(define + "module%3Ainfoindex=1&module%3Ainfo.name=Ticket&module%3Ainfo.type=Text");
    std::string options;
    for (const std::string i : {"0", "1"}) {
        const std::string prefix = "&module%3Ainfo.option" + i + ".";
        options += prefix + "name=" + (i == "0" ? "Low" : "High") + prefix +
                   "originalname=" + prefix + "added=1" + prefix + "updated=0" + prefix +
                   "disabled=0" + prefix + "deleted=0";
    }
    Send(define + "module%3Ainfoindex=10&module%3Ainfo.name=Priority&module%3Ainfo.type=" +
         "Drop-down" + options);
    Update("module%3AProject.Name=Apollo&module%3AProject.Info1=AP-1&module%3AProject.Info10=High");
    const std::string apollo = IdOf("Apollo");
    ASSERT_NE(apollo, "0");
    EXPECT_EQ(Count("FROM Task WHERE ParentId IS NULL AND Info1 = 'AP-1' AND Info10 = 'High'"), 1);
    SaveTaskForm("projectid=" + apollo, {{"module:Task.Name", "Design"},
                                         {"module:Task.Info1", "T-9"},
                                         {"module:Task.Info10", "Low"}});
    const std::string design = TaskNamed("Design");
    EXPECT_EQ(Count("FROM Task WHERE Id = " + design + " AND Info1 = 'T-9' AND Info10 = 'Low'"), 1);

    const Response project = Get("nextpage=admin%2Fproject&id=" + apollo);
    EXPECT_TRUE(Has(project, "<label for=\"info1\">Ticket</label>")) << project.body;
    EXPECT_TRUE(Has(project, "name=\"module:Project.Info1\" value=\"AP-1\"")) << project.body;
    EXPECT_TRUE(Has(project, "<option value=\"High\" selected>High</option>")) << project.body;
    const Response task = Get("nextpage=admin%2Ftask&id=" + design);
    EXPECT_TRUE(Has(task, "name=\"module:Task.Info1\" value=\"T-9\"")) << task.body;
    EXPECT_TRUE(Has(task, "<option value=\"Low\" selected>Low</option>")) << task.body;
    const Response blank = Get("nextpage=admin%2Ftask&projectid=" + apollo);
    EXPECT_TRUE(Has(blank, "name=\"module:Task.Info1\" value=\"\"")) << blank.body;

    // Saved without a change, the rows stay as they are; a refused save shows what was posted.
    const auto before = ProjectRows();
    EXPECT_FALSE(Has(SaveProjectForm(apollo), "class=\"error\""));
    EXPECT_FALSE(Has(SaveTaskForm("id=" + design), "class=\"error\""));
    EXPECT_EQ(ProjectRows(), before);
    const Response refused =
        SaveTaskForm("id=" + design, {{"module:Task.Info1", "T-10"}, {"module:Task.Name", ""}});
    EXPECT_TRUE(Has(refused, "class=\"error\"")) << refused.body;
    EXPECT_TRUE(Has(refused, "name=\"module:Task.Info1\" value=\"T-10\"")) << refused.body;
}

// A negative rate or estimate, typed into the form of a new client, user, project or task, is
// refused on its field with what was typed kept, and no record is stored.
TEST_P(E2eProjectEditor, NegativeAmountsAreRefusedOnTheirFieldAndNothingIsStored) {
    SignInAsAdministrator();
    SaveProjectForm("", {{"module:Project.Name", "Mercury"}});
    const std::string mercury = IdOf("Mercury");
    ASSERT_NE(mercury, "0");
    const std::string rate = "The rate can not be less than 0.";
    const std::string minimum = "Value less than minimum.";
    const struct {
        const char* page;
        const char* marker;
        std::map<std::string, std::string> fields;
        const char* typed;
        std::string error;
        std::string stored; // what a save would have stored
    } cases[] = {
        {"admin%2Fclient",
         "value=\"updateclient\"",
         {{"*Client0.Name", "Globex"}, {"Client0.DefaultBillingRate.Rate", "-5"}},
         "-5",
         rate,
         "FROM Unit WHERE Name = 'Globex'"},
        {"admin%2Fuser",
         "value=\"updateuser\"",
         {{"*UserLogin.LastName", "New"},
          {"*UserLogin.LoginName", "nora"},
          {"$UserLogin.Password", "Initial-1"},
          {"HourlyCostRate.Value", "-10"}},
         "-10",
         rate,
         "FROM Login WHERE LoginName = 'nora'"},
        {"admin%2Fproject",
         "name=\"module:Project.Name\"",
         {{"module:Project.Name", "Apollo"}, {"module:Project.EstimatedHours", "-5"}},
         "-5",
         minimum,
         "FROM Task WHERE Name = 'Apollo'"},
        {"admin%2Ftask&projectid=",
         "name=\"module:Task.Name\"",
         {{"module:Task.Name", "Design"}, {"module:Task.EstimatedHours", "-0.5"}},
         "-0.5",
         minimum,
         "FROM Task WHERE Name = 'Design' OR EstimatedHours < 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        std::string query = std::string("nextpage=") + c.page;
        if (query.back() == '=')
            query += mercury;
        const Response form = Get(query);
        // The project forms carry inputs outside the form element; the others are posted as
        // the browser shows them, with the typed fields filled in.
        std::string body = std::string(c.marker).find("module:") != std::string::npos
                               ? PostedBy(form.body, c.marker, c.fields)
                               : e2e::FormAsShown(form.body, c.marker);
        for (const auto& [field, value] : c.fields) {
            const std::string name = e2e::FormEncoded(field) + "=";
            size_t at = body.rfind("&" + name);
            at = body.rfind(name, 0) == 0 ? 0 : at == std::string::npos ? at : at + 1;
            if (at == std::string::npos) {
                body += "&" + name + e2e::FormEncoded(value);
                continue;
            }
            const size_t end = std::min(body.find('&', at), body.size());
            body.replace(at + name.size(), end - at - name.size(), e2e::FormEncoded(value));
        }
        const Response answer = Send(body);
        EXPECT_TRUE(Has(answer, c.error)) << answer.body;
        // The input still holds what was typed and is the one marked.
        const std::string typed = std::string("value=\"") + c.typed + "\"";
        const size_t at = answer.body.find(typed);
        ASSERT_NE(at, std::string::npos) << answer.body;
        const size_t open = answer.body.rfind('<', at);
        const std::string tag = answer.body.substr(open, answer.body.find('>', at) - open);
        EXPECT_NE(tag.find("aria-invalid=\"true\""), std::string::npos) << tag;
        EXPECT_EQ(Count(c.stored), 0) << answer.body;
    }
}

// A refusal keeps what was typed and names the field by its label, beside its input or, for a
// list's line, in the message above the form; no field reference is ever shown.
TEST_P(E2eProjectEditor, ARefusalNamesItsFieldByItsLabelAndKeepsWhatWasTyped) {
    SignInAsAdministrator();
    // The projects' and tasks' first information field: a number of at most 10.
    for (const char* entity : {"Project", "Task"})
        Send(std::string("module=infoconfig&nextpage=admin%2Fmenu&module%3Afunction=update&"
                         "module%3Ainfotable=") +
             entity +
             "&module%3Ainfo.enabled=1&module%3Ainfo.required=0&module%3Ainfoindex=1&"
             "module%3Ainfo.name=Phase&module%3Ainfo.type=Number&module%3Ainfo.minimum=0&"
             "module%3Ainfo.maximum=10&module%3Ainfo.decimalplaces=0");
    const struct {
        const char* what;
        std::map<std::string, std::string> fields;
        std::string message; // as the page shows it
        std::string kept;    // an input that holds what was typed
    } cases[] = {
        {"end before start",
         {{"module:Project.Name", "Apollo"},
          {"module:Project.EntryStartDate", "2026-05-01"},
          {"module:Project.EntryEndDate", "2026-04-30"}},
         "<span class=\"error\" id=\"pend-error\" role=\"alert\">Time entry until: End Date "
         "cannot be earlier than Start Date.</span>",
         "name=\"module:Project.EntryEndDate\" value=\"2026-04-30\" aria-invalid=\"true\""},
        {"expense end before start",
         {{"module:Project.Name", "Apollo"},
          {"module:Project.ExpenseEntryStartDate", "2026-05-01"},
          {"module:Project.ExpenseEntryEndDate", "2026-04-30"}},
         "End Date cannot be earlier than Start Date.",
         "name=\"module:Project.ExpenseEntryEndDate\" value=\"2026-04-30\" aria-invalid=\"true\""},
        {"a client line's client",
         {{"module:Project.Name", "Apollo"},
          {"module:Project.Client1.ClientId", "abc"},
          {"module:Project.Client1.BillingPercentage", "100"}},
         "Invalid entry in field. (Client)</p>",
         "name=\"module:Project.Name\" value=\"Apollo\""},
        {"an information field above its maximum",
         {{"module:Project.Name", "Apollo"}, {"module:Project.Info1", "11"}},
         "<span class=\"error\" id=\"info1-error\" role=\"alert\">Phase: Value greater than "
         "maximum.</span>",
         "name=\"module:Project.Info1\" value=\"11\" inputmode=\"decimal\" aria-invalid=\"true\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The new project's form as shown, with the typed fields; a line the form does not
        // show yet is added as its line posts it.
        std::string body = PostedBy(Get("nextpage=admin%2Fproject").body,
                                    "name=\"module:Project.Name\"", c.fields);
        for (const auto& [field, value] : c.fields)
            if (body.find("&" + e2e::FormEncoded(field) + "=") == std::string::npos)
                body += "&" + e2e::FormEncoded(field) + "=" + e2e::FormEncoded(value);
        const Response answer = Send(body);
        EXPECT_TRUE(Has(answer, c.message)) << answer.body;
        EXPECT_TRUE(Has(answer, c.kept)) << answer.body;
        EXPECT_FALSE(Has(answer, "(module:")) << answer.body;
        EXPECT_FALSE(Has(answer, "(Project.")) << answer.body;
        EXPECT_EQ(Count("FROM Task WHERE Name = 'Apollo'"), 0);
    }

    // The same on a task's page.
    SaveProjectForm("", {{"module:Project.Name", "Mercury"}});
    const std::string mercury = IdOf("Mercury");
    const struct {
        const char* what;
        std::map<std::string, std::string> fields;
        std::string message;
        std::string kept;
    } taskCases[] = {
        {"end before start",
         {{"module:Task.Name", "Design"},
          {"module:Task.EntryStartDate", "2026-05-01"},
          {"module:Task.EntryEndDate", "2026-04-30"}},
         "<span class=\"error\" id=\"taskend-error\" role=\"alert\">Time entry until: End "
         "Date cannot be earlier than Start Date.</span>",
         "name=\"module:Task.EntryEndDate\" value=\"2026-04-30\" aria-invalid=\"true\""},
        {"an information field above its maximum",
         {{"module:Task.Name", "Design"}, {"module:Task.Info1", "12"}},
         "<span class=\"error\" id=\"info1-error\" role=\"alert\">Phase: Value greater than "
         "maximum.</span>",
         "name=\"module:Task.Info1\" value=\"12\" inputmode=\"decimal\" aria-invalid=\"true\""},
    };
    for (const auto& c : taskCases) {
        SCOPED_TRACE(std::string("task: ") + c.what);
        const Response answer = SaveTaskForm("projectid=" + mercury, c.fields);
        EXPECT_TRUE(Has(answer, c.message)) << answer.body;
        EXPECT_TRUE(Has(answer, c.kept)) << answer.body;
        EXPECT_FALSE(Has(answer, "(module:")) << answer.body;
        EXPECT_EQ(Count("FROM Task WHERE Name = 'Design'"), 0);
    }
}

// Who may enter time on a task is chosen on the task's page: users and everybody allowed or
// denied, an allowed user joining the project's team; the page shows the stored choice, saved as
// shown it changes no row, and after a refusal it shows the boxes as posted.
TEST_P(E2eProjectEditor, ATasksAssignmentsAreChosenOnItsPage) {
    SignInAsAdministrator();
    SaveProjectForm("", {{"module:Project.Name", "Apollo"}});
    const std::string apollo = IdOf("Apollo");
    SaveTaskForm("projectid=" + apollo, {{"module:Task.Name", "Design"}});
    const std::string design = TaskNamed("Design");
    ASSERT_NE(design, "0");
    const std::string query = "id=" + design;
    auto ticked = [&](const std::map<std::string, std::string>& changed,
                      const std::vector<std::string>& boxes) {
        // The boxes ticked are those given, whatever the page showed ticked.
        const std::string shown = PostedBy(Get("nextpage=admin%2Ftask&" + query).body,
                                           "name=\"module:Task.Name\"", changed);
        std::string body;
        for (size_t at = 0; at <= shown.size();) {
            const size_t end = std::min(shown.find('&', at), shown.size());
            const std::string field = shown.substr(at, end - at);
            if (field.find("listbox.") == std::string::npos)
                body += (body.empty() ? "" : "&") + field;
            at = end + 1;
        }
        for (const std::string& box : boxes) {
            const std::string kind = box[0] == '+' ? "allowed" : "denied";
            body += "&" + e2e::FormEncoded("module:" + kind + "listbox." + box.substr(1)) + "=" +
                    box.substr(1);
        }
        return Send(body);
    };
    auto assignments = [&] {
        return Db().Rows(Wide("SELECT Type, UserId, DepartmentId, AllowDeny FROM "
                              "TaskUserAssignments WHERE TaskId = " +
                              design + " ORDER BY Type, UserId"));
    };
    const Response page = Get("nextpage=admin%2Ftask&" + query);
    EXPECT_TRUE(Has(page, "<th scope=\"row\" id=\"whoU3\">Owner, Olga</th>")) << page.body;
    EXPECT_TRUE(Has(page, "name=\"module:deniedlistbox.A\" value=\"A\"")) << page.body;
    EXPECT_TRUE(Has(page, "name=\"module:SetTaskAssignments\" value=\"1\"")) << page.body;

    // Olga allowed, the administrator denied; Olga joins the team.
    const Response chosen = ticked({}, {"+U3", "-U2"});
    EXPECT_FALSE(Has(chosen, "class=\"error\"")) << chosen.body;
    EXPECT_EQ(assignments(), (std::vector<std::string>{"1\t2\t\\N\t0", "1\t3\t\\N\t1"}));
    EXPECT_EQ(Count("FROM UserProjectAssignments WHERE ProjectId = " + apollo + " AND UserId = 3"),
              1);
    const Response shown = Get("nextpage=admin%2Ftask&" + query);
    EXPECT_TRUE(Has(shown,
                    "name=\"module:allowedlistbox.U3\" value=\"U3\" aria-labelledby=\"allowed "
                    "whoU3\" checked"))
        << shown.body;
    EXPECT_TRUE(Has(shown, "name=\"module:deniedlistbox.U2\" value=\"U2\" aria-labelledby=\"denied "
                           "whoU2\" checked"))
        << shown.body;

    // Saved as shown: not one row changes.
    const auto before = ProjectRows();
    const Response same = Send(PostedBy(shown.body, "name=\"module:Task.Name\""));
    EXPECT_FALSE(Has(same, "class=\"error\"")) << same.body;
    EXPECT_EQ(ProjectRows(), before);

    // Refused for its empty name: the boxes come back as posted, nothing is stored.
    const Response refused = ticked({{"module:Task.Name", ""}}, {"+U1", "-A"});
    EXPECT_TRUE(Has(refused, "class=\"error\"")) << refused.body;
    EXPECT_TRUE(Has(refused, "name=\"module:allowedlistbox.U1\" value=\"U1\" aria-labelledby="
                             "\"allowed whoU1\" checked"))
        << refused.body;
    EXPECT_FALSE(Has(refused, "name=\"module:allowedlistbox.U3\" value=\"U3\" aria-labelledby="
                              "\"allowed whoU3\" checked"))
        << refused.body;
    EXPECT_EQ(ProjectRows(), before);

    // Nobody listed any more: the task has no assignments.
    EXPECT_FALSE(Has(ticked({}, {}), "class=\"error\""));
    EXPECT_TRUE(assignments().empty()) << testing::PrintToString(assignments());
}

// A project as older companies hold it, its root task without code, description and the
// currencies of its estimates and roll-ups (which read as the base currency), saved as shown:
// not one row changes. (The estimated hours are given as the data layer writes a number.)
TEST_P(E2eProjectEditor, AnOlderProjectSavedAsShownChangesNoRow) {
    SignInAsAdministrator();
    AdminConnection db = Db();
    db.Exec(u"INSERT INTO TaskRate (Id, Description) VALUES (50, 'project')");
    db.Exec(u"INSERT INTO TaskRateEntry (TaskRateId, EffectiveDate, EndDate, CurrencyId, "
            u"HourlyRate, Description) VALUES (50, '1899-12-31', '2100-01-01', 1, 0, '')");
    db.Exec(u"INSERT INTO Project (Id, TaskRateId, AllAssignments, "
            u"ClientBillingAllocationMethod) VALUES (60, 50, 0, 0)");
    db.Exec(u"INSERT INTO Task (Id, ProjectId, RootId, ParentId, Name, TimeEntryAllowed, "
            u"ApprovalRequired, Billable, ActualHours, ActualHours_RU, EstimatedHours, "
            u"EstimatedHours_RU, EstimatedCost, EstimatedExpenses, EstimatedCost_RU, "
            u"EstimatedExpenses_RU, EntryStartDate, EntryEndDate, ExpenseEntryStartDate, "
            u"ExpenseEntryEndDate, ClosedCount, AssignmentFlag, HierarchyLevel, LevelCount, "
            u"HierarchyTaskName) VALUES (101, 60, 101, NULL, 'Legacy', 1, 1, 2, 0, 0, "
            u"0.00000000, 0, 0, 0, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', '2100-01-01', "
            u"0, 0, '00000.', 0, 'Legacy')");
    const auto before = ProjectRows();
    const Response saved = SaveProjectForm("60");
    EXPECT_FALSE(Has(saved, "class=\"error\"")) << saved.body;
    const auto after = ProjectRows();
    for (const auto& [table, rows] : before)
        EXPECT_EQ(after.at(table), rows) << table;
}

INSTANTIATE_TEST_SUITE_P(Products, E2eProjectEditor,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);

// The project and task pages show the estimates, the hours entered and their roll-ups, and a
// chart of planned against actual hours that the page's reader may see.
TEST_P(E2eProjectEditor, ProjectAndTaskPagesShowHoursAndCost) {
    SignInAsAdministrator();
    Update("module%3AProject.Name=Apollo&module%3AProject.EstimatedHours=40&"
           "module%3AProject.EstimatedCost=1000&module%3AProject.EstimatedExpense=50");
    const std::string apollo = IdOf("Apollo");
    ASSERT_NE(apollo, "0");
    for (const auto& [name, hours, cost] :
         {std::tuple{"Design", "10", "300"}, std::tuple{"Build", "20.5", "200"}}) {
        const Response saved =
            SaveTaskForm("projectid=" + apollo, {{"module:Task.Name", name},
                                                 {"module:Task.EstimatedHours", hours},
                                                 {"module:Task.EstimatedCost", cost}});
        EXPECT_FALSE(Has(saved, "class=\"error\"")) << saved.body;
    }
    // Hours as saved timesheets add them: to the task and to each task above it.
    Db().Exec(u"UPDATE Task SET ActualHours = 7.5, ActualHours_RU = 7.5 WHERE Name = 'Design'");
    Db().Exec(u"UPDATE Task SET ActualHours = 4.25, ActualHours_RU = 4.25 WHERE Name = 'Build'");
    Db().Exec(Wide("UPDATE Task SET ActualHours_RU = 11.75 WHERE ParentId IS NULL AND "
                   "ProjectId = " +
                   apollo));

    const auto cell = [](const Response& page, const std::string& id) {
        std::smatch found;
        return std::regex_search(page.body, found, std::regex("<td id=\"" + id + "\">([^<]*)</td>"))
                   ? found.str(1)
                   : std::string("missing");
    };
    const Response project = Get("nextpage=admin%2Fproject&id=" + apollo);
    EXPECT_TRUE(Has(project, "Hours and cost")) << project.body;
    const std::map<std::string, std::string> shown = {
        {"figplannedhours", "40.00"},      {"figplannedhoursall", "70.50"},
        {"figactualhours", "0.00"},        {"figactualhoursall", "11.75"},
        {"figplannedcost", "$ 1000.00"},   {"figplannedcostall", "$ 1500.00"},
        {"figplannedexpenses", "$ 50.00"}, {"figplannedexpensesall", "$ 50.00"}};
    for (const auto& [id, text] : shown)
        EXPECT_EQ(cell(project, id), text) << id;
    // The task list: each task's estimate with its hours beside it.
    EXPECT_TRUE(std::regex_search(
        project.body, std::regex("Apollo / Design</a></td><td>10.00</td><td>7.50</td>")))
        << project.body;
    EXPECT_TRUE(std::regex_search(
        project.body, std::regex("Apollo / Build</a></td><td>20.50</td><td>4.25</td>")));
    EXPECT_FALSE(std::regex_search(project.body, std::regex("#[A-Za-z_][A-Za-z0-9_.:]*#")))
        << "no raw reference";

    // The chart of the project's hours, with the figures in its text alternative.
    std::smatch image;
    ASSERT_TRUE(std::regex_search(project.body, image,
                                  std::regex("<img src=\"[^\"?]*\\?([^\"]*)\" alt=\"([^\"]*)\"")))
        << project.body;
    EXPECT_EQ(image.str(2), "Planned hours 70.50, Actual hours 11.75");
    const std::string query = HtmlUnescaped(image.str(1));
    EXPECT_NE(query.find("Value1=70.50"), std::string::npos) << query;
    EXPECT_NE(query.find("Value2=11.75"), std::string::npos) << query;
    const Response chart = Get(query);
    EXPECT_EQ(chart.Header("Content-type").value_or("").rfind("image/gif", 0), 0u) << chart.status;

    // The task page shows the task's own figures.
    const Response task = Get("nextpage=admin%2Ftask&id=" + TaskNamed("Design"));
    EXPECT_EQ(cell(task, "figplannedhours"), "10.00");
    EXPECT_EQ(cell(task, "figactualhours"), "7.50");
    EXPECT_EQ(cell(task, "figplannedcost"), "$ 300.00");
    EXPECT_EQ(cell(task, "figplannedcostall"), "$ 300.00");
    EXPECT_TRUE(Has(task, "alt=\"Planned hours 10.00, Actual hours 7.50\"")) << task.body;

    // An employee who may not read the projects sees none of it.
    SignIn("olga", "Secret-3");
    const Response refused = Get("nextpage=admin%2Fproject&id=" + apollo);
    EXPECT_FALSE(Has(refused, "figactualhours")) << refused.body;
    EXPECT_FALSE(Has(refused, "11.75"));
}
