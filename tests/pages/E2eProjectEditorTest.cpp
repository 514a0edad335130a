// The project editor through the server program on both products: the list and form pages, a
// project created and refused from its form, a copy, a billing rate that overlaps another, and
// a team change that reaches the rows of the project's tasks and the change log.
#include "pages/E2eCompanyPages.h"

using namespace e2e;

class E2eProjectEditor : public E2eCompanyPages {
protected:
    void SetUp() override {
        E2eCompanyPages::SetUp();
        if (IsSkipped())
            return;
        // The base currency (1), at par all along: the estimate roll-up converts into it.
        Db().Exec(u"INSERT INTO CurrencyInfo (Symbol, Name, Disabled) VALUES ('$', 'Dollar', 0)");
        Db().Exec(u"INSERT INTO ExchangeRate (CurrencyId, EffectiveDate, EndDate, ExchangeValue) "
                  u"VALUES (1, '1899-12-31', '2100-01-01', 1)");
    }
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

INSTANTIATE_TEST_SUITE_P(Products, E2eProjectEditor,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
