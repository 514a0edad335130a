// The project selection, the mass update of projects and the task editor's sort through the
// server program on both products.
#include "pages/E2eCompanyPages.h"

#include <cctype>
#include <cstdio>
#include <regex>

using namespace e2e;

// Tests post form bodies to the server and then read the company database directly, so that a
// page's answer can be held against the rows it left behind. The helpers assume the two projects
// of AddProjects, and AddTask writes to project 12 alone.
class E2eProjectMassEdit : public E2eCompanyPages {
protected:
    // The caller passes the rest of the query from the word FROM on, with its conditions.
    long long Count(const std::string& from) { return Db().Exec(Wide("SELECT COUNT(*) " + from)); }
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }
    // Projects 12 and 15 with their root tasks; project 12 takes time until January 31.
    void AddProjects() {
        AdminConnection db = Db();
        // The rate comes first because both projects take the highest TaskRate Id as their own.
        db.Exec(u"INSERT INTO TaskRate (Description) VALUES ('projects')");
        for (const auto& [id, name, end] : {std::tuple{"12", "Apollo", "2026-01-31"},
                                            std::tuple{"15", "Borealis", "2100-01-01"}}) {
            // MAX without GROUP BY gives one row, so each INSERT ... SELECT adds exactly one
            // project.
            db.Exec(Wide(std::string("INSERT INTO Project (Id, TaskRateId, AllAssignments, "
                                     "ClientBillingAllocationMethod) SELECT ") +
                         id + ", MAX(Id), 1, 0 FROM TaskRate"));
            // The level is '000' plus the id plus a dot, so project 12 gets '00012.'; the five
            // digits come out right for two-digit ids only. ParentId is left out, which lets
            // RootOf find this task by its null parent.
            db.Exec(Wide(std::string("INSERT INTO Task (ProjectId, Name, HierarchyTaskName, "
                                     "HierarchyLevel, TimeEntryAllowed, ActualHours, "
                                     "ActualHours_RU, EntryStartDate, EntryEndDate, "
                                     "ExpenseEntryStartDate, ExpenseEntryEndDate, ClosedCount, "
                                     "AssignmentFlag, Billable, LevelCount, ApprovalRequired) "
                                     "VALUES (") +
                         id + ", '" + name + "', '" + name + "', '000" + id +
                         ".', 1, 0, 0, '1899-12-31', '" + end +
                         "', '1899-12-31', '2100-01-01', 0, 0, 2, 0, 1)"));
        }
    }
    // A "#name#" reference the engine left in the page.
    static bool Unresolved(const Response& page) {
        // The first character after the # must be a letter or underscore. An escaped quote such as
        // &#39; therefore does not match, even when two of them stand close together.
        static const std::regex reference("#[A-Za-z_][A-Za-z0-9_.:]*#");
        return std::regex_search(page.body, reference);
    }
    // Percent-encodes everything but letters and digits, so "[Id]" becomes "%5BId%5D". The loop
    // reads unsigned chars because isalnum is undefined for negative values, and the buffer holds
    // a percent sign, two hex digits and the terminator.
    static std::string Encoded(const std::string& text) {
        std::string out;
        for (unsigned char c : text) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(hex);
        }
        return out;
    }
    // Presses the given button of the project list with both projects ticked. Each box is sent
    // twice, first as 0 and then as 1, and the tests expect such a pair to count as ticked.
    static std::string Ticked(const std::string& button) {
        return "module=selectedlistprojectrecords&" + button +
               "=1&errorpage=admin%2Fprojects&nextpage=admin%2Fdeleteprojects&"
               "select_%28%5BId%5D%3D%2712%27%29=0&select_%28%5BId%5D%3D%2712%27%29=1&"
               "select_%28%5BId%5D%3D%2715%27%29=0&select_%28%5BId%5D%3D%2715%27%29=1";
    }
    // Needs the project to have a single task without a parent, because one number is read from
    // the result.
    std::string RootOf(const std::string& project) {
        return std::to_string(Db().Exec(
            Wide("SELECT Id FROM Task WHERE ParentId IS NULL AND ProjectId = " + project)));
    }
    // The name must belong to one task only and hold no quote, since it goes into the SQL text as
    // it is.
    std::string TaskId(const std::string& name) {
        return std::to_string(Db().Exec(Wide("SELECT Id FROM Task WHERE Name = '" + name + "'")));
    }
    // An empty parent puts the task directly below the root of project 12, so the first one added
    // gets level '00012.00000.'. The name is not encoded here and must already be fit for a form
    // body.
    Response AddTask(const std::string& name, const std::string& parent) {
        return Send("module=updatetask&module%3Afunction=update&module%3ATask.ProjectId=12&"
                    "module%3ATask.ParentId=" +
                    parent + "&module%3ATask.Name=" + name +
                    "&nextpage=admin%2Ftask&errorpage=admin%2Ftask");
    }
};

TEST_P(E2eProjectMassEdit, CheckedProjectsAreVerifiedWithoutWritingThenUpdated) {
    SignInAsAdministrator();
    AddProjects();
    // The check boxes of projects 12 and 15 lead to the mass edit of both.
    const Response chosen = Send("module=selectedlistprojectrecords&masseditproject=Edit&"
                                 "select_%28%5BId%5D%3D%2712%27%29=1&"
                                 "select_%28%5BId%5D%3D%2715%27%29=1");
    EXPECT_EQ(chosen.status, "HTTP/1.1 200 OK") << chosen;
    EXPECT_TRUE(Has(chosen, "name=\"module\" value=\"massupdateproject\"")) << chosen.body;
    // The ticked ids travel on as one filter text, with its quotes escaped for HTML. The form
    // below posts the same filter percent-encoded.
    EXPECT_TRUE(Has(chosen, "value=\"[Id]in(&#39;12&#39;,&#39;15&#39;)\"")) << chosen.body;

    // The body ends with an open function field, so verify and update are sent with otherwise
    // identical values and any difference in the rows comes from that word.
    const std::string form = "module=massupdateproject&module%3AMassEdit.IdList=%5BId%5Din%28%"
                             "2712%27%2C%2715%27%29&module%3AProject.TimeEntryStartDate=2026-03-"
                             "01&module%3AProject.Description=Moved&module%3AProject."
                             "ApprovalRequired=half_off&nextpage=projects%2Fmassprojectdone&"
                             "module%3Afunction=";
    const Response verified = Send(form + "verify");
    EXPECT_EQ(verified.status, "HTTP/1.1 200 OK") << verified;
    EXPECT_FALSE(Has(verified, "class=\"error\"")) << verified.body;
    EXPECT_EQ(Count("FROM Task WHERE Description = 'Moved'"), 0);
    // The root tasks begin with a start date of 1899-12-31, so a start after 1900-01-01 can only
    // come from the mass edit.
    EXPECT_EQ(Count("FROM Task WHERE EntryStartDate > '1900-01-01'"), 0);

    const Response updated = Send(form + "update");
    EXPECT_EQ(updated.status, "HTTP/1.1 200 OK") << updated;
    // Both descriptions change although one project keeps its dates: a start that does not fit
    // holds back the dates, not the other fields. Project 12 ends on 2026-01-31, before the posted
    // 2026-03-01, while project 15 runs until 2100.
    EXPECT_EQ(Count("FROM Task WHERE Description = 'Moved'"), 2);
    // Project 12 stops taking time before the new start: it keeps its range.
    EXPECT_EQ(Count("FROM Task WHERE EntryStartDate > '1900-01-01' AND ProjectId = 15"), 1);
    EXPECT_EQ(Count("FROM Task WHERE EntryStartDate > '1900-01-01' AND ProjectId = 12"), 0);
}

TEST_P(E2eProjectMassEdit, ASortMovesEachChildWithItsSubtree) {
    SignInAsAdministrator();
    AddProjects();
    const Response first = AddTask("First", "");
    EXPECT_FALSE(Has(first, "class=\"error\"")) << first.body;
    // Being the second child, this task takes '00012.00001.'.
    AddTask("Second", "");
    AddTask("Under", TaskId("First"));
    // The level holds one part for each step: project 12, its first child, and that task's first
    // child.
    EXPECT_EQ(Count("FROM Task WHERE Name = 'Under' AND HierarchyLevel = '00012.00000.00000.'"), 1);

    // Each field is named after a child's present level and holds its new place, so 00000 gets 1
    // and 00001 gets 0, which swaps First and Second.
    const Response sorted =
        Send("module=updatetask&module%3Afunction=sort&module%3ATask.Id=" + RootOf("12") +
             "&module%3ATask.ChildLevel.00012.00000.=1&module%3ATask."
             "ChildLevel.00012.00001.=0&nextpage=admin%2Ftask");
    EXPECT_EQ(sorted.status, "HTTP/1.1 200 OK") << sorted;
    EXPECT_EQ(Count("FROM Task WHERE Name = 'First' AND HierarchyLevel = '00012.00001.'"), 1);
    EXPECT_EQ(Count("FROM Task WHERE Name = 'Second' AND HierarchyLevel = '00012.00000.'"), 1);
    // Under was not named in the request; its level follows the new one of First and keeps its own
    // last part.
    EXPECT_EQ(Count("FROM Task WHERE Name = 'Under' AND HierarchyLevel = '00012.00001.00000.'"), 1);

    // Two children at one place are refused; nothing moves.
    const Response refused =
        Send("module=updatetask&module%3Afunction=sort&module%3ATask.Id=" + RootOf("12") +
             "&module%3ATask.ChildLevel.00012.00000.=4&module%3ATask."
             "ChildLevel.00012.00001.=4&nextpage=admin%2Ftask&errorpage=admin%2Ftask");
    EXPECT_TRUE(Has(refused, "class=\"error\"")) << refused.body;
    // After the swap First stands at 00001, and it must still be there once the request for place
    // 4 has been refused.
    EXPECT_EQ(Count("FROM Task WHERE Name = 'First' AND HierarchyLevel = '00012.00001.'"), 1);
}

// Every page the project list's selection leads to renders whole, and the task page's form
// changes the tasks of the ticked projects.
TEST_P(E2eProjectMassEdit, TheSelectionsPagesRenderAndTheTaskFormChangesTheTickedProjectsTasks) {
    SignInAsAdministrator();
    AddProjects();
    const Response list = Get("nextpage=admin%2Fprojects");
    // The name of a check box holds its project's filter with plain quotes, in the form that
    // Ticked sends back encoded.
    EXPECT_TRUE(Has(list, "name=\"select_([Id]='12')\"")) << list.body;
    EXPECT_TRUE(Has(list, "value=\"selectedlistprojectrecords\"")) << list.body;
    EXPECT_FALSE(Unresolved(list)) << list.body;

    // Each row pairs a request with text its page must show. The row that ticks project 15 alone
    // expects the page of that single project instead of the mass edit, and the last row opens the
    // rates page without a selection.
    const struct {
        std::string form;
        std::string shows;
    } pages[] = {
        {Ticked("masseditproject"), "name=\"module\" value=\"massupdateproject\""},
        {Ticked("massedittask"), "name=\"module\" value=\"massupdatetask\""},
        {Ticked("masseditteam"), "Borealis"},
        {Ticked("deleteselected"), "(([Id]=&#39;12&#39;))|(([Id]=&#39;15&#39;))"},
        // Administrators hold the right to edit every project's rates.
        {Ticked("masseditrate"), "name=\"module\" value=\"masseditprojectrates\""},
        {"module=selectedlistprojectrecords&masseditproject=1&"
         "select_%28%5BId%5D%3D%2715%27%29=1",
         "name=\"module:Project.Id\" value=\"15\""},
        {"nextpage=projects%2Flistrates&MassEdit.ProjectIdList=%5BProjectId%5Din%28%2712%27%29",
         "name=\"module\" value=\"masseditprojectrates\""},
    };
    for (const auto& [form, shows] : pages) {
        const Response page = Send(form);
        EXPECT_EQ(page.status, "HTTP/1.1 200 OK") << form << page;
        EXPECT_TRUE(Has(page, shows)) << form << page.body;
        EXPECT_FALSE(Unresolved(page)) << form << page.body;
        // An error can be written into a page that still answers 200, so the status alone would
        // not reveal it.
        EXPECT_FALSE(Has(page, "<i>Error:")) << form << page.body;
    }

    // The task page's form names the tasks of both projects, never a project's own task: a
    // mass edit of tasks leaves the projects as they were.
    AddTask("Design", "");
    // Design is the one task below either root, which makes the exact id list predictable.
    const std::string design = TaskId("Design");
    const Response tasks = Send(Ticked("massedittask"));
    const std::string marker = "name=\"module:MassEdit.IdList\" value=\"";
    const size_t at = tasks.body.find(marker);
    ASSERT_NE(at, std::string::npos) << tasks.body;
    // Takes the text between the marker and the next double quote; the single quotes inside the
    // value do not end it.
    const std::string idList = tasks.body.substr(
        at + marker.size(), tasks.body.find('"', at + marker.size()) - at - marker.size());
    // The list starts with '0' and then names Design alone, so neither root task is in it.
    EXPECT_EQ(idList, "[Id]in('0','" + design + "')");
    EXPECT_FALSE(Has(tasks, "id=" + RootOf("12") + "\"")) << tasks.body;
    EXPECT_FALSE(Has(tasks, "id=" + RootOf("15") + "\"")) << tasks.body;
    // The list read from the page is posted back encoded, so the change reaches what the page
    // itself offered.
    const Response changed = Send(
        "module=massupdatetask&module%3Afunction=update&module%3ATask.Description=Both&"
        "module%3ATask.Name=Drawing&module%3ATask.TimeEntryAllowed=0&module%3AMassEdit.IdList=" +
        Encoded(idList) + "&MassEdit.Walk=tasks&nextpage=projects%2Fmassprojectdone");
    EXPECT_FALSE(Has(changed, "class=\"error\"")) << idList << changed.body;
    EXPECT_EQ(Count("FROM Task WHERE Description = 'Both'"), 1) << idList;
    EXPECT_EQ(Count("FROM Task WHERE Name = 'Drawing' AND Id = " + design), 1);
    // The request posts TimeEntryAllowed as 0. Both roots still holding the 1 from AddProjects
    // shows that they were left out.
    EXPECT_EQ(Count("FROM Task WHERE ParentId IS NULL AND Name IN ('Apollo', 'Borealis') AND "
                    "TimeEntryAllowed = 1"),
              2);
    // The '0' entry matches no task, so the total is one although the list has two ids.
    EXPECT_TRUE(Has(changed, "Tasks done: 1 / 1")) << changed.body;
    EXPECT_FALSE(Unresolved(changed)) << changed.body;
}

// A check comes back to the mass-edit page, which names each project that would refuse a
// change, keeps the posted values, and still posts the selection.
TEST_P(E2eProjectMassEdit, TheMassEditPageShowsTheProjectsThatWouldRefuse) {
    SignInAsAdministrator();
    AddProjects();
    const std::string list = "%5BId%5Din%28%2712%27%2C%2715%27%29";
    // The filter is posted with and without the module prefix, and both page fields name the edit
    // page, so the answer lands there whether or not the check finds refusals.
    const Response checked =
        Send("module=massupdateproject&module%3Afunction=verify&module%3AMassEdit.IdList=" + list +
             "&MassEdit.IdList=" + list +
             "&MassEdit.ClientType=None&module%3AProject.TimeEntryStartDate=2026-03-01&"
             "nextpage=projects%2Fmassprojectedit&errorpage=projects%2Fmassprojectedit");
    EXPECT_EQ(checked.status, "HTTP/1.1 200 OK") << checked;
    EXPECT_FALSE(Unresolved(checked)) << checked.body;
    // Only Apollo stops taking time before the new start.
    const size_t apollo = checked.body.find("<td>Apollo</td>");
    const size_t borealis = checked.body.find("<td>Borealis</td>");
    ASSERT_NE(apollo, std::string::npos) << checked.body;
    ASSERT_NE(borealis, std::string::npos) << checked.body;
    const size_t refusal = checked.body.find("the new time entry dates");
    // The text must stand between the two names, which places it with Apollo. If it is missing,
    // find gives npos, which is not below Borealis, and the check fails.
    EXPECT_TRUE(refusal > apollo && refusal < borealis) << checked.body;
    EXPECT_EQ(checked.body.find("the new time entry dates", refusal + 1), std::string::npos);
    EXPECT_TRUE(Has(checked, "value=\"2026-03-01\"")) << checked.body;
    // The selection must survive in the form, or the next post would not know which projects to
    // change.
    EXPECT_TRUE(
        Has(checked, "name=\"module:MassEdit.IdList\" value=\"[Id]in(&#39;12&#39;,&#39;15&#39;)\""))
        << checked.body;
    EXPECT_EQ(Count("FROM Task WHERE EntryStartDate > '1900-01-01'"), 0);
}

// Runs each test once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Products, E2eProjectMassEdit,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
