// What a new company database starts with, on both products: every row its system information
// names exists, so that amounts convert into the base currency, the default theme has the style
// sheet's colours, a sheet can be submitted along the default paths, a role can hold the
// approval rights, and a user can be added before anything else is set up.
#include "AppTestSupport.h"

#include <string>

namespace {

// Both tests query the database directly, with no server context or business objects in between,
// so a failure points at the stored rows themselves. GoogleTest builds a new fixture for each test
// and product, and SetUp gives it a NewCompanyDatabase of its own.
class NewCompanyRowsTest : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        // A skip in SetUp keeps GoogleTest from running the test body, so nothing dereferences the
        // database pointer, which is still null at this point.
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        database = std::make_unique<NewCompanyDatabase>(GetParam());
    }
    // Takes the query from the keyword FROM onwards, joins and conditions included. With joins the
    // result is the number of joined rows, so one row matched twice counts as 2.
    long long Count(const std::u16string& from) {
        return database->Exec(u"SELECT COUNT(*) " + from);
    }

    std::unique_ptr<NewCompanyDatabase> database;
};

TEST_P(NewCompanyRowsTest, TheSystemInformationNamesRowsThatExist) {
    // Has to hold before the table below means anything: most checks join from this row. With no
    // row, a check that expects 0 would pass without testing anything; with two rows, the joined
    // counts could double. ASSERT therefore ends the test here.
    ASSERT_EQ(Count(u"FROM SystemInformation"), 1);
    // Each count is exact, so a missing row and a surplus one both fail. The three default paths
    // with one node each give 3; a path without its node would give 2. Where a query lists names,
    // the count is the length of the list, so a name added there raises it too. One action stored
    // twice could hide another that is missing, which the check for equal names rules out. The
    // checks with LEFT JOIN and RoleId IS NULL that expect 1 or 2 prove two things: the action
    // exists, and no role holds it.
    const struct {
        // Printed when the check fails, as the loop gives no other hint of which query it was.
        const char* what;
        const char16_t* from;
        long long count;
    } checks[] = {
        {"the base currency with the symbol the system shows",
         u"FROM SystemInformation s JOIN CurrencyInfo c ON c.Id = s.BaseCurrencyId WHERE "
         u"c.Symbol = s.BaseCurrencySymbol AND c.Disabled = 0",
         1},
        {"the base currency at par from the system's first day to its last",
         u"FROM SystemInformation s JOIN ExchangeRate r ON r.CurrencyId = s.BaseCurrencyId WHERE "
         u"r.EffectiveDate <= '1899-12-31' AND r.EndDate >= '2100-01-01' AND r.ExchangeValue = 1",
         1},
        {"the common non-billable rate: nothing an hour, in the base currency, all along",
         u"FROM SystemInformation s JOIN TaskRate t ON t.Id = s.NonBillableTaskRateId JOIN "
         u"TaskRateEntry e ON e.TaskRateId = t.Id WHERE e.CurrencyId = s.BaseCurrencyId AND "
         u"e.HourlyRate = 0 AND e.EffectiveDate <= '1899-12-31' AND e.EndDate >= '2100-01-01'",
         1},
        {"no unit's own rate is the non-billable one",
         u"FROM SystemInformation s JOIN TimesheetUnitConfig u ON u.TaskRateId = "
         u"s.NonBillableTaskRateId",
         0},
        {"the default theme", u"FROM SystemInformation s JOIN Themes t ON t.Id = s.DefaultThemeId",
         1},
        {"a value for each colour of the style sheet",
         u"FROM SystemInformation s JOIN ThemeSettings t ON t.ThemeId = s.DefaultThemeId WHERE "
         u"t.SettingName LIKE '--%'",
         9},
        {"the employee type a new user gets", u"FROM EmployeeType WHERE Name = 'Employee'", 1},
        {"a default approval path of each kind, of the one node a path without approvers has",
         u"FROM SystemInformation s JOIN ApprovalPath p ON (p.Id = s.DftTSApprPathId AND "
         u"p.Type = 0) OR (p.Id = s.DftExpApprPathId AND p.Type = 1) OR (p.Id = "
         u"s.DftTimeOffReqApprPathId AND p.Type = 2) JOIN ApprovalPathNodes n ON "
         u"n.ApprovalPathId = p.Id JOIN ApproverType t ON t.Id = n.ApproverTypeId WHERE "
         u"p.Disabled = 0 AND n.NodeId = 1 AND n.ToNodeId = 1 AND t.ApproverRole = 0",
         3},
        {"no other node on the default paths", u"FROM ApprovalPathNodes", 3},
        {"the approval rights of the approver types, as actions a role can hold",
         u"FROM Action WHERE Name IN ('ApproverAllowBlankRejectComment', 'ApprovalTaskProgress', "
         u"'ApproveTimesheetTask', 'ApproveTimesheetTimeOff', 'ApproverEditTimesheetTask', "
         u"'ApproverEditTimesheetTimeOff', 'ApproverViewAllTimesheetTask', "
         u"'ApproverViewAllTimesheetTimeOff', 'ApproveExpense', 'ApproverEditExpense', "
         u"'ApproverViewAllExpense', 'ApproveTimeOffRequest')",
         12},
        {"administrators hold them, all but rejecting without a comment",
         u"FROM RolePermission r JOIN Role o ON o.Id = r.RoleId JOIN Action a ON a.Id = "
         u"r.ActionId JOIN ActionType t ON t.Id = a.ActionTypeId WHERE o.Name = 'Administrator' "
         u"AND t.Name = 'Approvals'",
         11},
        {"the rights of users, projects and setup, held by administrators",
         u"FROM RolePermission r JOIN Role o ON o.Id = r.RoleId JOIN Action a ON a.Id = "
         u"r.ActionId WHERE o.Name = 'Administrator' AND a.Name IN ('AddUsers', 'EditUsers', "
         u"'DeleteUsers', 'EditUsersLogin', 'EditUsersAdvancedSettings', 'EditUsersAccessRights', "
         u"'EditUserGroupSettings', 'EditUsersEmailNotifications', 'EditUserHourlyCost', "
         u"'EditUserHourlyPayroll', 'AddProjects', 'EditAllProjectInformation', "
         u"'EditProjectInformation', 'EditAllProjectExpenses', 'EditProjectExpenses', "
         u"'EditAllProjectRoles', 'EditProjectRoles', 'EditAllProjectTasks', 'EditProjectTasks', "
         u"'EditAllProjectAssignments', 'EditProjectAssignments', 'EditAllProjectRates', "
         u"'EditProjectRates', 'DeleteAllProjects', 'DeleteProjects', 'ProjectLeader', "
         u"'EditUserDefinedFields', 'AddExpenseCodes', 'EditExpenseCodes', 'DeleteExpenseCodes')",
         30},
        {"the client's representatives and every integration right, held by nobody yet",
         u"FROM Action a LEFT JOIN RolePermission r ON r.ActionId = a.Id WHERE "
         u"a.Name IN ('Client', 'GeneralImport') AND r.RoleId IS NULL",
         2},
        {"no two actions of one name",
         u"FROM Action a JOIN Action b ON a.Name = b.Name AND a.Id < b.Id", 0},
        {"every action of a type the role page shows",
         u"FROM Action a LEFT JOIN ActionType t ON t.Id = a.ActionTypeId WHERE t.Id IS NULL", 0},
        {"the action of the classic timesheet format, held by nobody yet",
         u"FROM Action a LEFT JOIN RolePermission r ON r.ActionId = a.Id WHERE "
         u"a.Name = 'ClassicTimesheet' AND r.RoleId IS NULL",
         1},
    };
    // EXPECT rather than ASSERT, so one run reports every check that fails.
    for (const auto& check : checks)
        EXPECT_EQ(Count(check.from), check.count) << check.what;
}

// Rows added after the initial ones get keys of their own on both products.
TEST_P(NewCompanyRowsTest, NewRowsAreNumberedAfterTheInitialOnes) {
    // No insert names an Id, so the database has to number the rows. In PostgreSQL, rows stored
    // with explicit keys do not advance the sequence behind the column; unless it is moved past
    // them, the next insert gets a key already in use.
    database->Exec(u"INSERT INTO CurrencyInfo (Symbol, Name, Disabled) VALUES ('E', 'Euro', 0)");
    database->Exec(u"INSERT INTO Themes (Name) VALUES ('Night')");
    database->Exec(u"INSERT INTO EmployeeType (Name) VALUES ('Contractor')");
    database->Exec(u"INSERT INTO TaskRate (Description) VALUES ('project')");
    EXPECT_EQ(database->Exec(u"SELECT Id FROM CurrencyInfo WHERE Name = 'Euro'"), 2);
    // The expected keys depend on the initial rows: 8 follows keys that run up to 7. An initial
    // theme added or removed changes this number, and the same goes for the other three tables.
    EXPECT_EQ(database->Exec(u"SELECT Id FROM Themes WHERE Name = 'Night'"), 8);
    EXPECT_EQ(database->Exec(u"SELECT Id FROM EmployeeType WHERE Name = 'Contractor'"), 2);
    EXPECT_EQ(database->Exec(u"SELECT Id FROM TaskRate WHERE Description = 'project'"), 4);
}

// Supplies the Product values that GetParam returns; without an instantiation the TEST_P bodies
// above would not run.
INSTANTIATE_PRODUCTS(NewCompanyRowsTest);

} // namespace
