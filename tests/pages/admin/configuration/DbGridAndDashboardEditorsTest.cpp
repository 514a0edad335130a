// The grid, dashboard, usage statistics and integration modules on both products: grids that
// save only flagged rows and stop at the first row number not posted, dashboard groups with
// their sub groups, refresh requests and user dashboards, cleared statistics, and integration
// applications authorized and denied.
#include "pages/AdminModuleDbFixture.h"

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

// Three users are seeded beside the rows of the base fixture: 3 and 4 hold an allowance for
// time-off type 7, while 5 deliberately has none. The test bodies rely on exactly this split, and
// their row counts assume that nothing else is added here.
class GridAndDashboardEditorsTest : public AdminModuleDbTest {
protected:
    GridAndDashboardEditorsTest() { reportUnexpected = true; }
    // Users go in before the role and allowance rows that refer to them. Both allowances start at
    // 10 hours with accrual type 2 and 4 accrued hours, values the allowance test later looks for
    // to prove that a save leaves them alone.
    void AddRows() override {
        InsertUser(*database, u"3, 'Eve', 'Employee'");
        InsertUser(*database, u"4, 'Finn', 'Fitter'");
        InsertUser(*database, u"5, 'Gus', 'Gardener'");
        database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2)");
        database->Exec(u"INSERT INTO Timeoff (Id, Name, SystemRequired, Disabled) VALUES "
                       u"(7, 'Vacation', 0, 0)");
        for (const char16_t* user : {u"3", u"4"})
            database->Exec(u"INSERT INTO UserTimeoff (UserId, TimeoffId, ResetDate, "
                           u"TotalHoursAllowed, AccrueFrequencyType, AccrueHours) VALUES (" +
                           std::u16string(user) + u", 7, '1899-12-31', 10, 2, 4)");
    }
    // Stores, for the admin user, the row number at which a grid page begins. The module starts
    // counting posted rows there, so a test has to call this before it runs the grid.
    void FirstRow(const char16_t* preference, const char16_t* row) {
        admin->GetUserContext()->SetPreference(String(preference), String(row));
    }
};

// The steps share one database state. History rows grow from 1 to 2 to 3 along the way, so
// inserting or reordering a step shifts the later counts.
TEST_P(GridAndDashboardEditorsTest, TheAllowanceGridSavesFlaggedRowsUntilTheFirstMissingOne) {
    // Leaves before touching the database when the test has been marked as skipped; the other
    // tests open the same way.
    if (IsSkipped())
        return;
    // With 21 as the first row, the module looks at 21, 22 and so on. Row 5 in the post below lies
    // under that start.
    FirstRow(u"VacationByUserTable.FirstRow", u"21");
    // Rows 5 and 23 both name user 4, with 99 and 88 hours, so reading either of them by mistake
    // would show up in that user's allowance. Only row 21, for user 3, may be saved.
    const Fields grid = {{u"timeoffTypeId", u"7"},
                         // Before the page's first row: never read.
                         {u"usersvacation.dirtyrow5", u"1"},
                         {u"usersvacation.userid5", u"4"},
                         {u"usersvacation.hoursallowed5", u"99"},
                         {u"usersvacation.dirtyrow21", u"1"},
                         {u"usersvacation.userid21", u"3"},
                         {u"usersvacation.hoursallowed21", u"40"},
                         {u"usersvacation.asof21", u"2026-01-01"},
                         // Row 22 is missing: row 23 is never reached.
                         {u"usersvacation.dirtyrow23", u"1"},
                         {u"usersvacation.userid23", u"4"},
                         {u"usersvacation.hoursallowed23", u"88"}};
    // An accepted post yields an empty page name; a refused one yields current.vhtml and leaves
    // its message in _error.
    EXPECT_EQ(Run(u"updateusersvacation", grid), "");
    EXPECT_EQ(Var("_error"), "<unset>");
    // The accrual settings stay; one history row records the change.
    EXPECT_EQ(Count(u"FROM UserTimeoff WHERE UserId = 3 AND TotalHoursAllowed = 40 AND "
                    u"ResetDate = '2026-01-01' AND AccrueFrequencyType = 2 AND AccrueHours = 4"),
              1);
    // User 4 still has the seeded 10 hours, neither 99 nor 88.
    EXPECT_EQ(Count(u"FROM UserTimeoff WHERE UserId = 4 AND TotalHoursAllowed = 10"), 1);
    // A change to an existing allowance is logged as action 2, with the new hours and the user who
    // made it. A newly created allowance is logged as action 1 further down.
    EXPECT_EQ(Count(u"FROM UserTimeOffHistory WHERE UserId = 3 AND Action = 2 AND "
                    u"ModifierId = 2 AND TotalHoursAllowed = 40"),
              1);
    EXPECT_EQ(Count(u"FROM UserTimeOffHistory"), 1);

    // A flag posted empty or 0 skips its row; empty values save 0 hours from no date.
    EXPECT_EQ(Run(u"updateusersvacation", {{u"timeoffTypeId", u"7"},
                                           {u"usersvacation.dirtyrow21", u""},
                                           {u"usersvacation.userid21", u"3"},
                                           {u"usersvacation.dirtyrow22", u"0"},
                                           {u"usersvacation.userid22", u"3"},
                                           {u"usersvacation.dirtyrow23", u"1"},
                                           {u"usersvacation.userid23", u"4"},
                                           {u"usersvacation.hoursallowed23", u""},
                                           {u"usersvacation.asof23", u""}}),
              "");
    // Row 21 was posted without hours. Had its empty flag been taken as set, the allowance would
    // now be 0 instead of 40. Its presence still lets the count go on to row 23, unlike a missing
    // row.
    EXPECT_EQ(Count(u"FROM UserTimeoff WHERE UserId = 3 AND TotalHoursAllowed = 40"), 1);
    EXPECT_EQ(Count(u"FROM UserTimeoff WHERE UserId = 4 AND TotalHoursAllowed = 0"), 1);

    // A value that does not parse is named, and nothing is saved.
    EXPECT_EQ(Run(u"updateusersvacation", {{u"timeoffTypeId", u"7"},
                                           {u"usersvacation.dirtyrow21", u"1"},
                                           {u"usersvacation.userid21", u"3"},
                                           {u"usersvacation.hoursallowed21", u"12"},
                                           {u"usersvacation.dirtyrow22", u"1"},
                                           {u"usersvacation.userid22", u"4"},
                                           {u"usersvacation.hoursallowed22", u"lots"}}),
              "current.vhtml");
    EXPECT_EQ(Var("_error"), "Invalid entry in field.");
    // The field name carries the row number, so the user is pointed at row 22 and not at the valid
    // row 21 before it.
    EXPECT_EQ(Var("_errorfield"), "usersvacation.hoursallowed22");
    // Row 21 held a valid 12 and comes first, so its absence shows that one bad row holds back the
    // whole grid.
    EXPECT_EQ(Count(u"FROM UserTimeoff WHERE TotalHoursAllowed = 12"), 0);
    // One row from the first save and one from setting user 4 to 0; the refused post added none.
    EXPECT_EQ(Count(u"FROM UserTimeOffHistory"), 2);

    // The grid saves every row it shows: rows as stored change nothing, a user without an
    // allowance left empty is given none, and one given hours has them from then on.
    EXPECT_EQ(Run(u"updateusersvacation", {{u"timeoffTypeId", u"7"},
                                           {u"usersvacation.dirtyrow21", u"1"},
                                           {u"usersvacation.userid21", u"3"},
                                           {u"usersvacation.hoursallowed21", u"40"},
                                           {u"usersvacation.asof21", u"2026-01-01"},
                                           {u"usersvacation.dirtyrow22", u"1"},
                                           {u"usersvacation.userid22", u"5"},
                                           {u"usersvacation.hoursallowed22", u""},
                                           {u"usersvacation.asof22", u""}}),
              "");
    EXPECT_EQ(Count(u"FROM UserTimeoff WHERE UserId = 5"), 0);
    // Row 21 repeats the stored 40 hours and date, and a save without a difference writes no
    // history.
    EXPECT_EQ(Count(u"FROM UserTimeOffHistory"), 2);
    EXPECT_EQ(Run(u"updateusersvacation", {{u"timeoffTypeId", u"7"},
                                           {u"usersvacation.dirtyrow21", u"1"},
                                           {u"usersvacation.userid21", u"5"},
                                           {u"usersvacation.hoursallowed21", u"12"},
                                           {u"usersvacation.asof21", u"2026-01-01"}}),
              "");
    // An allowance created through the grid has no accrual type, in contrast to the seeded ones,
    // which kept type 2.
    EXPECT_EQ(Count(u"FROM UserTimeoff WHERE UserId = 5 AND TotalHoursAllowed = 12 AND "
                    u"ResetDate = '2026-01-01' AND AccrueFrequencyType IS NULL"),
              1);
    EXPECT_EQ(Count(u"FROM UserTimeOffHistory WHERE UserId = 5 AND Action = 1"), 1);
    EXPECT_EQ(Count(u"FROM UserTimeOffHistory"), 3);

    // Hours from zero up to every hour of a leap year.
    const struct {
        // The text posted as the hours. Accepted values are also pasted into the SQL below, so
        // they have to read as plain numbers there.
        const char16_t* hours;
        // Selects the expected page and error field, and whether the stored hours are checked.
        bool accepted;
    } ranges[] = {{u"-1", false},  {u"0", true},     {u"40", true},
                  {u"8784", true}, {u"8785", false}, {u"99999999999999", false}};
    // The upper limit is 366 * 24 = 8784, so 8785 is the first value refused. The last entry does
    // not fit in 32 bits and must be refused, not wrapped into the range.
    for (const auto& range : ranges) {
        EXPECT_EQ(Run(u"updateusersvacation", {{u"timeoffTypeId", u"7"},
                                               {u"usersvacation.dirtyrow21", u"1"},
                                               {u"usersvacation.userid21", u"3"},
                                               {u"usersvacation.hoursallowed21", range.hours}}),
                  range.accepted ? "" : "current.vhtml")
            << FormModuleStandIn::Narrow(String(range.hours));
        // The refused -1 is followed by the accepted 0, so this also shows that an error field
        // does not linger into the next run.
        EXPECT_EQ(Var("_errorfield"), range.accepted ? "<unset>" : "usersvacation.hoursallowed21");
        if (range.accepted) {
            EXPECT_EQ(Count(u"FROM UserTimeoff WHERE UserId = 3 AND TotalHoursAllowed = " +
                            std::u16string(range.hours)),
                      1);
        }
    }
    // Looks across all users, so a refused value stored under another user would be noticed too.
    EXPECT_EQ(Count(u"FROM UserTimeoff WHERE TotalHoursAllowed < 0 OR TotalHoursAllowed > 8784"),
              0);
}

TEST_P(GridAndDashboardEditorsTest, TheUtilizationGridReplacesTheYearOfEachSavedUser) {
    if (IsSkipped())
        return;
    // A month outside the posted year, there to show that replacing 2026 leaves 2025 untouched.
    database->Exec(u"INSERT INTO UserMonthlyUtilization (UserId, UtilizationDate, MonthlyHours) "
                   u"VALUES (3, '2025-12-01', 150)");
    // Builds the five fields of one flagged row. Their order matters, because later steps change
    // the grid by index: 0 is the year, 1 to 5 are row 1, so 3 is its year total and 4 its
    // January.
    auto row = [](const char16_t* n, const char16_t* user, const char16_t* january) -> Fields {
        const std::u16string number(n);
        return {{u"userutilization.dirtyrow" + number, u"1"},
                {u"userutilization.userid" + number, user},
                {u"userutilization.yeartotal" + number, u""},
                {u"userutilization.jan" + number, january},
                {u"userutilization.feb" + number, u"160"}};
    };
    Fields grid = {{u"year", u"2026"}};
    for (const Fields& more : {row(u"1", u"3", u"1,200"), row(u"2", u"4", u"")})
        grid.insert(grid.end(), more.begin(), more.end());
    EXPECT_EQ(Run(u"updateuserutilization", grid), "");
    // The posted 1,200 is read with its thousands separator and stored as 1200.
    EXPECT_EQ(Count(u"FROM UserMonthlyUtilization WHERE UserId = 3 AND UtilizationDate = "
                    u"'2026-01-01' AND MonthlyHours = 1200"),
              1);
    // User 4 posted an empty January and nothing after February, yet gets a row for each of the
    // twelve months.
    EXPECT_EQ(Count(u"FROM UserMonthlyUtilization WHERE UserId = 4 AND UtilizationDate >= "
                    u"'2026-01-01'"),
              12);
    // Saved again: the year's twelve rows are replaced, the other year's row stays.
    grid[4].second = u"90";
    EXPECT_EQ(Run(u"updateuserutilization", grid), "");
    // Twelve months of 2026 plus December 2025 make 13. Adding without deleting first would give
    // 25.
    EXPECT_EQ(Count(u"FROM UserMonthlyUtilization WHERE UserId = 3"), 13);
    EXPECT_EQ(Count(u"FROM UserMonthlyUtilization WHERE UserId = 3 AND MonthlyHours = 90"), 1);
    // A total of letters is refused although it is never stored; nothing changes.
    grid[3].second = u"all";
    grid[4].second = u"70";
    EXPECT_EQ(Run(u"updateuserutilization", grid), "current.vhtml");
    EXPECT_EQ(Var("_error"), "Invalid entry in field.");
    EXPECT_EQ(Var("_errorfield"), "userutilization.yeartotal1");
    // January's 70 was valid by itself; it is missing because the bad total in the same row
    // stopped the save.
    EXPECT_EQ(Count(u"FROM UserMonthlyUtilization WHERE MonthlyHours = 70"), 0);
    EXPECT_EQ(Refusal(u"updateuserutilization", {}), "Year has not been specified.");
}

TEST_P(GridAndDashboardEditorsTest, DashboardGroupsKeepTheirSubGroups) {
    if (IsSkipped())
        return;
    EXPECT_EQ(Run(u"updateKestrixgroup", {{u"function", u"add"}, {u"*DO_Group.Name", u"Sales"}}),
              "");
    // The Id is read back because the database assigns it; the following posts need it as text.
    const long long group = database->Exec(u"SELECT Id FROM DO_Group WHERE Name = 'Sales'");
    const std::u16string groupId = Vantrel::Utf8ToWide(std::to_string(group).c_str()).GetText();
    // This post carries addsubgroup and the parent's Id, and creates a sub group. The later ones
    // carry subgroupId instead and address an existing one.
    Fields sub = {{u"function", u"edit"}, {u"addmoresub", u"1"},     {u"apply", u"y"},
                  {u"addsubgroup", u"1"}, {u"DO_Group.Id", groupId}, {u"SubName", u"East"},
                  {u"SubCode", u""},      {u"SubComments", u""}};
    EXPECT_EQ(Run(u"updateKestrixgroup", sub), "");
    // The empty code is found as a blank, so it was not stored as NULL, which would never match
    // this comparison.
    EXPECT_EQ(Count(u"FROM DO_Group WHERE Name = 'East' AND Code = ' ' AND ParentId = " + groupId),
              1);
    const long long east = database->Exec(u"SELECT Id FROM DO_Group WHERE Name = 'East'");
    const std::u16string eastId = Vantrel::Utf8ToWide(std::to_string(east).c_str()).GetText();
    // A code alone changes the selected sub group and keeps its name; a code and comments
    // without a name are refused.
    EXPECT_EQ(Run(u"updateKestrixgroup", {{u"function", u"edit"},
                                          {u"addmoresub", u"1"},
                                          {u"apply", u"y"},
                                          {u"subgroupId", eastId},
                                          {u"SubName", u""},
                                          {u"SubCode", u"E"}}),
              "");
    EXPECT_EQ(Count(u"FROM DO_Group WHERE Name = 'East' AND Code = 'E'"), 1);
    EXPECT_EQ(Run(u"updateKestrixgroup", {{u"function", u"edit"},
                                          {u"addmoresub", u"1"},
                                          {u"apply", u"y"},
                                          {u"subgroupId", eastId},
                                          {u"SubCode", u"E"},
                                          {u"SubComments", u"none"}}),
              "current.vhtml");
    EXPECT_EQ(Var("_error"), "Name of sub group has not been entered.");
    // Deleting the group takes its sub groups along; the list may only name Ids.
    EXPECT_EQ(Refusal(u"updateKestrixgroup",
                      {{u"function", u"delete"}, {u"deletelist", u"([Name]='Sales')"}}),
              "Invalid list of records to delete.");
    // The list has the form of a condition on Id. Only the parent is named in it.
    EXPECT_EQ(Run(u"updateKestrixgroup",
                  {{u"function", u"delete"}, {u"deletelist", u"([Id]='" + groupId + u"')"}}),
              "");
    // Counts the whole table, so East, which was not in the list, must be gone as well.
    EXPECT_EQ(Count(u"FROM DO_Group"), 0);
}

TEST_P(GridAndDashboardEditorsTest, ARefreshMarksTheObjectForTheNextSchedulerPass) {
    if (IsSkipped())
        return;
    // Gives object 4 values that differ from both expected results, so the check at the end cannot
    // pass by accident.
    database->Exec(u"UPDATE DashboardObject SET Status = 'Done', OccursEvery = 7 WHERE Id = 4");
    // A function must be posted, but its value is not examined: the next call gets through with x.
    EXPECT_EQ(Refusal(u"refreshKestrixobject", {{u"DashboardObject.Id", u"4"}}),
              "Function name not supplied for module 'updaterecords'.");
    EXPECT_EQ(Run(u"refreshKestrixobject", {{u"function", u"x"}, {u"DashboardObject.Id", u"4"}}),
              "");
    EXPECT_EQ(Var("_error"), "<unset>");
    // A refresh is requested by setting the status to Failed and the interval to 1. The count is
    // not limited to Id 4, so it also shows that no other object ended up in that state.
    EXPECT_EQ(Count(u"FROM DashboardObject WHERE Status = 'Failed' AND OccursEvery = 1"), 1);
}

TEST_P(GridAndDashboardEditorsTest, AUserDashboardKeepsThePostedOrder) {
    if (IsSkipped())
        return;
    // A second session on the same database, acting as user 3, to compare with what the admin may
    // do.
    AdminModuleStandIn eve(context.get(), db, 3);
    // The sequence is the field's position in the whole post, counted from 0. Object 6 is at
    // position 2 and object 4 at position 4; the unrelated field between them uses up 3, so gaps
    // are normal.
    const Fields own = {{u"function", u"Edit"},
                        {u"UserDashboardObject.UserId", u"3"},
                        {u"+UserDashboardObject.DashboardObjectId", u"6"},
                        {u"other", u"x"},
                        {u"+UserDashboardObject.DashboardObjectId", u"4"}};
    EXPECT_EQ(Run(eve, u"updateuserdashboard", own), "");
    EXPECT_EQ(Count(u"FROM UserDashboardObject WHERE UserId = 3 AND ((DashboardObjectId = 6 "
                    u"AND Sequence = 2) OR (DashboardObjectId = 4 AND Sequence = 4))"),
              2);
    // Another user's dashboard needs the administration menu.
    Fields other = own;
    // Index 1 is the UserId field; everything else stays as in the post that was accepted.
    other[1].second = u"4";
    EXPECT_EQ(Run(eve, u"updateuserdashboard", other), "current.vhtml");
    EXPECT_EQ(eve.Var("_error"), "Permission denied.");
    EXPECT_EQ(Run(u"updateuserdashboard", other), "");
    // Two rows for each of users 3 and 4: saving the second dashboard did not replace the first.
    EXPECT_EQ(Count(u"FROM UserDashboardObject"), 4);
    // The function add is answered as if none had been posted.
    EXPECT_EQ(Refusal(u"updateuserdashboard", {{u"function", u"add"}}),
              "Function name not supplied for module 'updatuserdashboard'.");
}

TEST_P(GridAndDashboardEditorsTest, StatisticsAreClearedBeforeADate) {
    if (IsSkipped())
        return;
    // One login falls an hour before the cut-off date begins and one on the date itself.
    for (const char16_t* time : {u"2026-02-28 23:00:00", u"2026-03-01 08:00:00"})
        database->Exec(u"INSERT INTO UsageStatistics (AgentString, UserId, LoginTime, HourOfDay, "
                       u"DayOfWeek) VALUES ('browser', 2, '" +
                       std::u16string(time) + u"', 8, 1)");
    database->Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                   u"('UsageStatisticsSendAttempt', '2026-02-01')");
    database->Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                   u"('UsageStatisticsSendAttemptCount', '3')");
    // A missing date and one that does not parse both end without an error page and clear nothing,
    // so the rows and the attempt count must survive these two calls.
    EXPECT_EQ(Run(u"usageststastics", {{u"function", u"clear"}}), "");
    EXPECT_EQ(Run(u"usageststastics", {{u"function", u"clear"}, {u"beforedate", u"soon"}}), "");
    EXPECT_EQ(Count(u"FROM UsageStatistics"), 2);
    EXPECT_EQ(StoredPreference(u"UsageStatisticsSendAttemptCount"), "3");
    // The function name is matched regardless of case. The date is exclusive: the login on 1 March
    // stays.
    EXPECT_EQ(Run(u"usageststastics", {{u"function", u"CLEAR"}, {u"beforedate", u"2026-03-01"}}),
              "");
    EXPECT_EQ(Count(u"FROM UsageStatistics WHERE LoginTime >= '2026-03-01'"), 1);
    EXPECT_EQ(Count(u"FROM UsageStatistics"), 1);
    for (const char16_t* name : {u"UsageStatisticsSendAttempt", u"UsageStatisticsSendAttemptCount"})
        EXPECT_TRUE(StoredPreference(name) == "<none>" || StoredPreference(name).empty());
    // A date without a function is refused. Only the presence of a message is checked, not its
    // wording.
    EXPECT_EQ(Run(u"usageststastics", {{u"beforedate", u"2026-03-01"}}), "current.vhtml");
    EXPECT_NE(Var("_error"), "<unset>");
}

TEST_P(GridAndDashboardEditorsTest, IntegrationApplicationsAreAuthorizedAndDenied) {
    if (IsSkipped())
        return;
    database->Exec(
        u"INSERT INTO IntegrationApplication (Name, Password, Status) VALUES ('Sync', '', 0)");
    const long long id = database->Exec(u"SELECT Id FROM IntegrationApplication");
    const std::u16string appId = Vantrel::Utf8ToWide(std::to_string(id).c_str()).GetText();
    // The steps build on each other, and case does not matter. The word approve is not a known
    // function: after deny it must leave the status at 2, where authorize would have set 1. The
    // last step ends at 1, which the checks after the loop depend on.
    const struct {
        const char16_t* function;
        long long status;
    } steps[] = {{u"Authorize", 1}, {u"deny", 2}, {u"approve", 2}, {u"authorize", 1}};
    for (const auto& step : steps) {
        EXPECT_EQ(Run(u"integrationsetup", {{u"module:function", step.function},
                                            {u"module:integrationapplicationid", appId}}),
                  "");
        EXPECT_EQ(database->Exec(u"SELECT Status FROM IntegrationApplication"), step.status)
            << FormModuleStandIn::Narrow(String(step.function));
    }
    // Unprefixed fields or an Id that is not a number do nothing.
    EXPECT_EQ(
        Run(u"integrationsetup", {{u"function", u"deny"}, {u"integrationapplicationid", appId}}),
        "");
    EXPECT_EQ(Run(u"integrationsetup",
                  {{u"module:function", u"deny"}, {u"module:integrationapplicationid", u"x"}}),
              "");
    // Either post would have turned 1 into 2 if it had been acted on.
    EXPECT_EQ(database->Exec(u"SELECT Status FROM IntegrationApplication"), 1);
    // A decision leaves the stored password alone; an unknown application is refused.
    EXPECT_EQ(Count(u"FROM IntegrationApplication WHERE Password = ''"), 1);
    // Posted and run directly, since an exception is expected here instead of a result page.
    admin->Post({{u"module:function", u"deny"}, {u"module:integrationapplicationid", u"999"}});
    EXPECT_THROW(VAdminModule::Run(*admin, *VAdminModule::FindModule(String(u"integrationsetup"))),
                 VSoftException);
}

// Creates the instances of the parameterized tests; without it none of the cases above would run.
INSTANTIATE_PRODUCTS(GridAndDashboardEditorsTest);
