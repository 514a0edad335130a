// The rows a report run may read: the user's pre-filters through the user's roles, the filters
// the report offers and the advanced user-group filter, checked on live rows.
#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "reporting/ReportModelFixture.h"
#include "reporting/VReportDefinition.h"
#include "reporting/run/VReportCondition.h"
#include "reporting/run/VReportPrefilter.h"

#include <set>

using Vantrel::String;

namespace {

// Builds the conditions of a report run and tries them on UserUnit, which holds users 7, 8 and 9,
// so each expectation is simply the set of users let through. Prefiltered applies the pre-filters
// alone; Reported adds the filters the report offers and their settings. Prefilter and Setting
// change the stored rows and values between calls, and the next call builds its condition anew
// from them.
class ReportCondition : public ReportModelDb {
protected:
    static constexpr int kRole = 1;

    void SetUp() override {
        ReportModelDb::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for
        // again before the inserts.
        if (IsSkipped())
            return;
        Sql(u"INSERT INTO Role (Id, Name, Description, Disabled) VALUES (1, 'Employee', '', 0)");
        Sql(u"INSERT INTO UserRole (UserId, RoleId) VALUES (7, 1)");
        for (int user : {7, 8, 9})
            Sql(u"INSERT INTO UserUnit (UserId, UnitId) VALUES (" + Num(user) + u", 1)");
        // User 7 supervises user 8.
        Sql(u"INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES "
            u"(8, 7, '1899-12-31', '2100-01-01')");
    }
    void Prefilter(const char16_t* statement, int role = kRole) {
        // The virtual table's name carries the statement, which keeps the rows of different
        // pre-filters apart. The statement stands between single quotes in the SQL and so must not
        // contain one.
        Sql(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, Physical_Table, "
            u"WhereStmt, Enabled) VALUES (1019, " +
            Num(role) + u", 'V" + statement + u"', 'Rp_V_Utilization', '" + statement + u"', 1)");
    }
    // The users of UserUnit that the condition lets through.
    std::set<int> Seen(const VSQLQuery& condition) {
        VSQLRowSet rows(db, u"UserUnit");
        // An empty condition means no restriction, not "no rows". A rule that lets nobody through
        // must therefore return a condition that matches nothing.
        if (condition.IsEmpty())
            rows.Select();
        else
            rows.Select(condition);
        std::set<int> users;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            users.insert(rows.GetRow(i).GetField(u"UserId").ValueInt());
        return users;
    }
    std::set<int> Prefiltered() {
        return Seen(BuildPrefilterCondition(*context, String(u"R_10001")));
    }
    std::set<int> Reported() {
        // The definition is built on each call, so a setting changed since the last call takes
        // effect.
        const VReportDefinition definition(*session, *db, String(u"R_10001"), String(u"GR"));
        return Seen(BuildReportCondition(*context, definition));
    }
};

using Users = std::set<int>;

TEST_P(ReportCondition, PrefiltersOfTheUsersRolesDecideTheRows) {
    if (IsSkipped())
        return;
    // No pre-filter: nothing.
    EXPECT_EQ(Prefiltered(), Users{});
    Prefilter(u"MYSELF");
    EXPECT_EQ(Prefiltered(), Users{7});
    // A second pre-filter widens the first.
    Prefilter(u"myuserid");
    // MYSELF gives user 7 and myuserid the supervised user 8; the two are joined by OR, and the
    // keyword counts in lower case too.
    EXPECT_EQ(Prefiltered(), Users({7, 8}));
    // A role the user does not hold counts for nothing.
    Prefilter(u"ALL", 2);
    EXPECT_EQ(Prefiltered(), Users({7, 8}));
    // "All" anywhere, in any case, lifts every restriction.
    Prefilter(u"Show all");
    // User 9 is neither the user nor supervised by him, so he appears only once the restriction is
    // lifted.
    EXPECT_EQ(Prefiltered(), Users({7, 8, 9}));
}

TEST_P(ReportCondition, StatementsAreKeywordsNeverSql) {
    if (IsSkipped())
        return;
    // As SQL the first two statements would hold for each row. Only the keywords found in the text
    // count: the first has none and gives nobody, the second has MYSELF and gives user 7.
    const std::pair<const char16_t*, Users> cases[] = {
        {u"UserId = UserId", Users{}},
        {u"1 = 1 OR MYSELF", Users{7}},
        {u"NOACCESS", Users{}},
        {u"MYUSERID", Users{8}},
    };
    for (const auto& [statement, users] : cases)
        EXPECT_EQ(Seen(BuildSecurityCondition(*context, String(statement))), users)
            << Narrow(String(statement));
}

TEST_P(ReportCondition, ProjectRuleFollowsTheProjectPermissions) {
    if (IsSkipped())
        return;
    const String statement(u"MYPROJECTID");
    // No project led, no right to see projects: nothing.
    EXPECT_FALSE(BuildSecurityCondition(*context, statement).IsEmpty());
    // The rights add up from here on: ViewProjects alone still lets no row through, and
    // ViewAllProjects on top removes the condition altogether.
    session->permissions.insert("ViewProjects");
    EXPECT_EQ(Seen(BuildSecurityCondition(*context, statement)), Users{});
    session->permissions.insert("ViewAllProjects");
    EXPECT_TRUE(BuildSecurityCondition(*context, statement).IsEmpty());
}

TEST_P(ReportCondition, APostedUserFilterCannotWidenThePrefilter) {
    if (IsSkipped())
        return;
    Prefilter(u"MYSELF");
    Sql(u"INSERT INTO RpFilters (RootActionId, FilterId, FilterName) VALUES (1019, 1, 'optUser')");
    EXPECT_EQ(Reported(), Users{7});
    // The filter is joined to the pre-filter by AND: user 8 and MYSELF (7) have no row in common,
    // so the result is empty instead of user 8's rows.
    Setting(u"Filter.optUser", u"8");
    EXPECT_EQ(Reported(), Users{});
    Setting(u"Filter.optUser", u"7");
    EXPECT_EQ(Reported(), Users{7});
}

TEST_P(ReportCondition, AdvancedUserGroupsCombineInOrder) {
    if (IsSkipped())
        return;
    // Lifts the pre-filter, so that the group filter alone decides what is seen.
    Prefilter(u"ALL");
    Sql(u"INSERT INTO RpFilters (RootActionId, FilterId, FilterName) VALUES (1019, 1000, "
        u"'AdvancedUserGroup')");
    Sql(u"INSERT INTO RpFilters (RootActionId, FilterId, FilterName) VALUES (1019, 2, "
        u"'optActivity')");
    // Group 5 holds user 7, group 7 holds user 8, and group 9 holds users 8 and 9.
    for (const auto& [user, group] : {std::pair{7, 5}, {8, 7}, {8, 9}, {9, 9}})
        Sql(u"INSERT INTO UserUserGroup (UserId, UserGroupId) VALUES (" + Num(user) + u", " +
            Num(group) + u")");
    // The keys count from 0: "group_0_1_usergroupid" is the second item of the first group. An
    // "andor" key joins its item or group to the one after it.
    const std::u16string p = u"AdvancedFilter.UserGroup.group_";
    // The filter is offered but has no settings yet, and so restricts nothing.
    EXPECT_EQ(Reported(), Users({7, 8, 9}));
    // (5 OR 7) AND 9
    Setting(p + u"count", u"2");
    Setting(p + u"0_count", u"2");
    Setting(p + u"0_0_usergroupid", u"5");
    Setting(p + u"0_0_andor", u"or");
    Setting(p + u"0_1_usergroupid", u"7");
    Setting(p + u"0_andor", u"AND");
    Setting(p + u"1_count", u"1");
    Setting(p + u"1_0_usergroupid", u"9");
    // Groups 5 OR 7 give users 7 and 8; AND with group 9, which has 8 and 9, leaves user 8.
    EXPECT_EQ(Reported(), Users{8});
    // An unknown group operator lets the next group replace what was built.
    Setting(p + u"0_andor", u"XOR");
    // What the first group gave is dropped and group 9 alone remains, which is users 8 and 9.
    EXPECT_EQ(Reported(), Users({8, 9}));
    // An unknown item operator lets the next item replace the group so far.
    Setting(p + u"count", u"1");
    Setting(p + u"0_0_andor", u"");
    // With a count of 1 only the first group is read; its item for group 5 is replaced by the one
    // for group 7, which leaves user 8.
    EXPECT_EQ(Reported(), Users{8});
}

TEST_P(ReportCondition, FilterCheckReportsErrorsAndProgress) {
    if (IsSkipped())
        return;
    // The check receives only the context, so the report's code and type have to be set as
    // variables first.
    variables.Set(String(u"reportcodename"), String(u"R_10001"));
    variables.Set(String(u"reporttype"), String(u"GR"));
    Sql(u"INSERT INTO RpFilters (RootActionId, FilterId, FilterName) VALUES (1019, 1, "
        u"'optDateRange')");
    Setting(u"Filter.optDateRangeOrTimesheetPeriod", u"DateRange");
    Setting(u"Filter.optDateRange.startdate", u"not a date");
    // An empty condition here comes from the failed check and does not mean "no restriction"; the
    // error field tells the two apart.
    EXPECT_TRUE(CheckReportFilterSettings(*context).IsEmpty());
    EXPECT_EQ(Narrow(context->GetReportVariable(String(u"_errorfield"))), "DR_startdate");
    EXPECT_EQ(Pref(u"ProgressMessage"),
              "Error filter settings, please correct then re-generate the report.");
    EXPECT_EQ(Pref(u"DisplayProgress"), "5");

    // Cleared by hand, so that what the second check leaves behind is its own result and not the
    // first one's.
    variables.Set(String(u"_errorfield"), String());
    session->SetPreference(String(u"Temp.ProgressMessage"), String());
    // Empty dates take their defaults, which pass.
    Setting(u"Filter.optDateRange.startdate", u"");
    CheckReportFilterSettings(*context);
    EXPECT_EQ(Narrow(context->GetReportVariable(String(u"_errorfield"))), "");
    EXPECT_EQ(Pref(u"ProgressMessage"), "");
}

INSTANTIATE_REPORT_DB(ReportCondition);

} // namespace
