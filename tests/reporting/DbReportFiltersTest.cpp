// Report filters: the defaults each option gives (date rules A to D with the clock fixed at
// Monday 16 March 2026), the condition each option yields, and the validation before a run.
#include "base/VTsException.h"
#include "data/VSQLQuery.h"
#include "reporting/ReportModelFixture.h"
#include "reporting/VReportDefinition.h"
#include "reporting/VReportFilters.h"

using Vantrel::String;

namespace {

// A condition written out in infix form, bound values marked with "?".
std::string Render(const VSQLQuery& q, unsigned int& i) {
    // Tokens lie in prefix order, the operator before its operands. The index is passed by
    // reference, so each nested call goes on where the last one stopped: EQUAL, Year, 2026 reads
    // as "(Year = ?2026)" and leaves the index at 3.
    const VSQLQueryToken& t = q.GetToken(i++);
    const auto narrow = [](const String& s) {
        return std::string(Vantrel::WideToUtf8(s).GetText());
    };
    switch (t.GetKind()) {
    case QUERY_FIELD:
        return narrow(t.GetName());
    case QUERY_VALUE:
        // Text values are quoted and dates are written year first, so the expected strings show
        // the type of a value as well as its content: 'A-1' is text, 12 a number.
        return (t.IsBound() ? "?" : "") +
               (t.GetValue().GetType() == TYPE_CHAR
                    ? "'" + narrow(t.GetValue().ToString()) + "'"
                    : narrow(t.GetValue().GetType() == TYPE_DATE ? t.GetValue().Format(u"%Y-%m-%d")
                                                                 : t.GetValue().ToString()));
    case QUERY_IS_NULL:
        // The null tests take a single operand, which is the next token in the list.
        return Render(q, i) + " IS NULL";
    case QUERY_IS_NOT_NULL:
        return Render(q, i) + " IS NOT NULL";
    default: {
        // A kind missing from this table makes ops.at throw std::out_of_range, so a new operator
        // has to be added here before a test can render it.
        static const std::map<int, const char*> ops = {
            {QUERY_EQUAL, "="},       {QUERY_NOT_EQUAL, "<>"},     {QUERY_LESS, "<"},
            {QUERY_LESS_EQUAL, "<="}, {QUERY_GREATER_EQUAL, ">="}, {QUERY_AND, "AND"},
            {QUERY_OR, "OR"}};
        // Left and right are read in separate statements because both move the index. Inside one
        // expression C++ doesn't fix which call runs first, and the operands could swap places.
        const std::string left = Render(q, i);
        const std::string right = Render(q, i);
        return "(" + left + " " + ops.at(t.GetKind()) + " " + right + ")";
    }
    }
}

// An empty query has no first token to read, so it is rendered as an empty string. The tests use
// that for an option that puts no limit on the rows.
std::string Render(const VSQLQuery& q) {
    if (q.IsEmpty())
        return "";
    unsigned int i = 0;
    return Render(q, i);
}

class ReportFilters : public ReportModelDb {
protected:
    // Writes one filter setting of the report. The key gets the prefix "Filter." here, and Value
    // reads it back under "R_10001.Filter.", so tests name just the last part.
    void Filter(const std::u16string& key, const std::u16string& value) {
        Setting(u"Filter." + key, value);
    }
    std::string Value(const std::u16string& key) {
        return Narrow(session->GetPreference(String((u"R_10001.Filter." + key).c_str())));
    }
    // Runs the defaults for one option. The result is nothing but changed preferences, so a test
    // calls Value afterwards to see it.
    void Defaults(const char16_t* filter) {
        SetReportFilterDefaults(*context, String(u"R_10001"), String(filter));
    }
    std::string Condition(const char16_t* filter) {
        return Render(GetReportFilterCondition(*context, String(u"R_10001"), String(filter)));
    }
    // Adds a period for user 7, with approval status 0, not paid, and the end date also used as
    // due date. Dates are given as year-month-day, unlike the "DMY:" form of the filter settings.
    void Period(const char16_t* start, const char16_t* end) {
        Sql(std::u16string(u"INSERT INTO ReportPeriod (UserId, StartDate, EndDate, "
                           u"ApprovalStatus, DueDate, Paid) VALUES (7, '") +
            start + u"', '" + end + u"', 0, '" + end + u"', 0)");
    }
    // Attaches a filter to the report by a row under root action 1019. Validate completes and
    // checks the filters listed this way; Defaults and Condition take the name directly and need
    // no row.
    void AddFilter(int id, const char16_t* name) {
        Sql(u"INSERT INTO RpFilters (RootActionId, FilterId, FilterName) VALUES (1019, " + Num(id) +
            u", '" + name + u"')");
    }
    std::pair<std::string, std::string> Validate() {
        // The field starts as "x" so that a pass also proves the validation empties it: the
        // expected text is then "pass " with nothing after the blank, where an untouched field
        // would give "pass x".
        String field(u"x");
        String message;
        const VReportDefinition definition(*session, *db, String(u"R_10001"), String(u"GR"));
        const bool passed = ValidateReportFilters(*context, definition, field, message);
        return {(passed ? "pass " : "fail ") + Narrow(field), Narrow(message)};
    }
};

TEST_P(ReportFilters, ChoiceAndFlagOptionsGetTheirDefaultsOnlyWhenEmpty) {
    // A skipped run has to leave before the body touches the session or the database; the other
    // tests begin the same way.
    if (IsSkipped())
        return;
    // These three are stored first, to show that a value already present stays, even one such as
    // "not an id" that names no user. Defaults don't judge values.
    Filter(u"optSupervisor", u"17");
    Filter(u"optApprover", u"not an id");
    Filter(u"optTimeoffCode", u"None");
    for (const char16_t* filter :
         {u"optRateType", u"OPTSUPERVISOR", u"optApprover", u"optRawTimeoffCode", u"optDepartment",
          u"optCalendar", u"optClientProject", u"optUserGroup", u"cbxApprovalStatus",
          u"cbxPaidStatus", u"AdvancedUserGroup", u"cbxIncludeAllTasks"})
        Defaults(filter);
    // The keys differ from the option names in places: optClientProject fills optClient and
    // optProject, and optUserGroup also fills optUserGroupSet. The last two entries stay empty:
    // optYear hasn't been asked for yet, and the cbxIncludeAllTasks option keeps its flag under
    // includealltasks.
    const std::pair<const char16_t*, const char*> expected[] = {
        {u"optRateType", "_ALL_"},
        {u"optSupervisor", "17"},
        {u"optApprover", "not an id"},
        {u"optTimeoffCode", "None"},
        {u"optDepartment", "_ALL_"},
        {u"optCalendar", "None"},
        {u"optClient", "_ALL_"},
        {u"optProject", "_ALL_"},
        {u"optUserGroupSet", "_ALL_"},
        {u"optUserGroup", "_ALL_"},
        {u"approvalstatus_open", "0"},
        {u"approvalstatus_rejected", "0"},
        {u"includealltasks", "0"},
        {u"paidstatus_unpaid", "0"},
        {u"optYear", ""},
        {u"cbxIncludeAllTasks", ""},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Value(key), value) << Narrow(String(key));
    // The department and calendar of the user, the year and month of today.
    Sql(u"INSERT INTO UserUnit (UserId, UnitId) VALUES (7, 12)");
    Sql(u"INSERT INTO UserCalendar (UserId, CalendarId) VALUES (7, 3)");
    // The first round left "_ALL_" and "None" here. Both count as values, so they must be emptied
    // before the user's own department and calendar can be taken.
    Filter(u"optDepartment", u"");
    Filter(u"optCalendar", u"");
    for (const char16_t* filter : {u"optDepartment", u"optCalendar", u"optYear", u"optMonth"})
        Defaults(filter);
    EXPECT_EQ(Value(u"optDepartment"), "12");
    EXPECT_EQ(Value(u"optCalendar"), "3");
    const sql_date today = VBLSystemClock().GetNow();
    EXPECT_EQ(Value(u"optYear"), std::to_string(today.year));
    EXPECT_EQ(Value(u"optMonth"), std::to_string(today.month));
}

TEST_P(ReportFilters, RuleATakesTheCurrentPeriodOrTodayAndRewritesStoredDates) {
    if (IsSkipped())
        return;
    // Just the end is stored. With the start empty and no period in the table, both dates become
    // today, so the stored 1 January is overwritten.
    Filter(u"optDateRange.enddate", u"DMY:01/01/2026");
    Defaults(u"optDateRange");
    EXPECT_EQ(Value(u"optDateRange.startdate"), "DMY:16/03/2026");
    EXPECT_EQ(Value(u"optDateRange.enddate"), "DMY:16/03/2026");
    // The latest period stands in when none holds the database's today.
    Period(u"2026-03-08", u"2026-03-14");
    Period(u"2026-03-15", u"2026-03-21");
    // The call before stored 16/03 as start. It has to be emptied again, or the period from 15 to
    // 21 March would not be taken.
    Filter(u"optDateRange.startdate", u"");
    Defaults(u"optDateRange");
    EXPECT_EQ(Value(u"optDateRange.startdate"), "DMY:15/03/2026");
    EXPECT_EQ(Value(u"optDateRange.enddate"), "DMY:21/03/2026");
    // A start that is present is kept and rewritten without its blanks. The empty end then becomes
    // today, 16 March, and not the 21 March on which the current period ends.
    Filter(u"optDateRange.startdate", u" DMY:02/03/2026 ");
    Filter(u"optDateRange.enddate", u"");
    Defaults(u"optDateRange");
    EXPECT_EQ(Value(u"optDateRange.startdate"), "DMY:02/03/2026");
    EXPECT_EQ(Value(u"optDateRange.enddate"), "DMY:16/03/2026");
    // A date that does not parse is left for the validation to report.
    Filter(u"optDateRange.startdate", u"Monday");
    EXPECT_NO_THROW(Defaults(u"optDateRange"));
    EXPECT_EQ(Value(u"optDateRange.startdate"), "Monday");
}

TEST_P(ReportFilters, RuleBAlignsAChosenRangeToWholePeriods) {
    if (IsSkipped())
        return;
    // No period: today, in mode DateRange.
    Defaults(u"optGeneralDateRange");
    EXPECT_EQ(Value(u"optDateRangeOrTimesheetPeriod"), "DateRange");
    EXPECT_EQ(Value(u"optReportPeriod.enddate"), "DMY:16/03/2026");
    Period(u"2026-03-08", u"2026-03-14");
    Period(u"2026-03-15", u"2026-03-21");
    // The mode is still DateRange from the first call. 10 March falls in the period 8 to 14, so
    // the start moves back to 8; 20 March falls in 15 to 21, so the end moves on to 21.
    Filter(u"optDateRange.startdate", u"DMY:10/03/2026");
    Filter(u"optDateRange.enddate", u"DMY:20/03/2026");
    Defaults(u"optGeneralDateRange");
    EXPECT_EQ(Value(u"optDateRange.startdate"), "DMY:08/03/2026");
    EXPECT_EQ(Value(u"optDateRange.enddate"), "DMY:21/03/2026");
    // No period touches this range: the dates stay.
    Filter(u"optDateRange.startdate", u"DMY:01/04/2026");
    Filter(u"optDateRange.enddate", u"DMY:02/04/2026");
    Defaults(u"optGeneralDateRange");
    EXPECT_EQ(Value(u"optDateRange.startdate"), "DMY:01/04/2026");
    EXPECT_EQ(Value(u"optDateRange.enddate"), "DMY:02/04/2026");
    // An empty mode takes the current period.
    Filter(u"optDateRangeOrTimesheetPeriod", u"");
    Defaults(u"optGeneralDateRange");
    EXPECT_EQ(Value(u"optDateRangeOrTimesheetPeriod"), "TimesheetPeriod");
    EXPECT_EQ(Value(u"optReportPeriod.startdate"), "DMY:15/03/2026");
    EXPECT_EQ(Value(u"optDateRange.enddate"), "DMY:21/03/2026");
}

TEST_P(ReportFilters, RuleCTakesTheCurrentPeriodForAnEmptyReportPeriod) {
    if (IsSkipped())
        return;
    // The mode asks for a period while the table has none, and of the dates just the end of the
    // range is stored.
    Filter(u"optDateRangeOrTimesheetPeriod", u"TimesheetPeriod");
    Filter(u"optDateRange.enddate", u"DMY:12/03/2026");
    Defaults(u"optGeneralDateRange_entrydate");
    // Without a period: the mode falls back, the period runs from the minimum date.
    EXPECT_EQ(Value(u"optDateRangeOrTimesheetPeriod"), "DateRange");
    // The end of the report period is taken from the stored end of the date range, 12 March. The
    // empty start of the range gets today, 16 March, although that is later than its end; defaults
    // don't put the dates in order.
    EXPECT_EQ(Value(u"optReportPeriod.startdate"), "DMY:31/12/1899");
    EXPECT_EQ(Value(u"optReportPeriod.enddate"), "DMY:12/03/2026");
    EXPECT_EQ(Value(u"optDateRange.startdate"), "DMY:16/03/2026");
    Period(u"2026-03-15", u"2026-03-21");
    // The mode must be set again because the first call stored DateRange. The report period still
    // holds 31/12/1899 to 12/03/2026 from that call and is replaced all the same.
    Filter(u"optDateRangeOrTimesheetPeriod", u"TimesheetPeriod");
    Defaults(u"optGeneralDateRange_savedon");
    EXPECT_EQ(Value(u"optDateRangeOrTimesheetPeriod"), "TimesheetPeriod");
    EXPECT_EQ(Value(u"optReportPeriod.startdate"), "DMY:15/03/2026");
    EXPECT_EQ(Value(u"optReportPeriod.enddate"), "DMY:21/03/2026");
}

TEST_P(ReportFilters, RuleDRewritesTheDatesBetweenTheModeAndTheFlag) {
    if (IsSkipped())
        return;
    // One call on empty settings fills the mode, both pairs of dates and the flag.
    Defaults(u"optEntireProjectOrDateRangeOrTimesheetPeriod");
    EXPECT_EQ(Value(u"optEntireProjectOrPartialProject"), "EntireProject");
    EXPECT_EQ(Value(u"optDateRange.startdate"), "DMY:16/03/2026");
    EXPECT_EQ(Value(u"optReportPeriod.enddate"), "DMY:16/03/2026");
    EXPECT_EQ(Value(u"includealltasks"), "0");
    Defaults(u"optActiveSubstituteUsersOrDateRange");
    EXPECT_EQ(Value(u"optActiveSubstituteUsersOrDateRange"), "ActSubUser");
}

// Each case stores some settings, asks one option for its condition and compares the rendered
// text. The "?" in the expected text matters: it shows that the value is bound and not written
// into the SQL.
TEST_P(ReportFilters, EachOptionYieldsItsConditionWithItsValuesBound) {
    if (IsSkipped())
        return;
    // An initializer_list doesn't own its elements when copied. The arrays live as long as cases,
    // so the loop below should go on using references into it.
    const struct {
        // Settings present before the call; whatever isn't listed is empty. Numbers are read
        // leniently: " 12x" gives 12.
        std::initializer_list<std::pair<const char16_t*, const char16_t*>> values;
        // The option asked, which may read several settings: cbxApprovalStatus combines four
        // status flags with includealltasks, which lets in rows without a status.
        const char16_t* filter;
        // No limit appears either as "" or as "(?1 = ?1)", and no ticked status as "(?0 = ?1)",
        // which matches no row. An end date usually becomes "less than the next day", 31 March
        // giving < 2026-04-01, so times on the last day still count.
        const char* condition;
    } cases[] = {
        {{{u"optYear", u"2026"}}, u"optYear", "(Year = ?2026)"},
        {{{u"optMonth", u"_ALL_"}}, u"optMonth", ""},
        {{{u"optDepartment", u" 12x"}, {u"includealltasks", u"1"}},
         u"optDepartment",
         "((DepartmentId = ?12) OR approvalstatus IS NULL)"},
        {{{u"optRateType", u"_BILLABLE_"}}, u"optRateType", "(ratetypeid <> ?0)"},
        {{{u"optTaskCode", u"A-1"}}, u"optTaskCode", "(TaskCode = ?'A-1')"},
        {{{u"optExpenseApprover", u"12"}}, u"optExpenseApprover", "(ApproverId = ?12)"},
        {{{u"optTimeoffCode", u"7"}},
         u"optRawTimeoffCode",
         "((TaskTimeoffId = ?7) AND ProjectId IS NULL)"},
        {{{u"optTimeoffCode", u"None"}}, u"optRawTimeoffCode", "ProjectId IS NOT NULL"},
        {{{u"optModule", u"None"}}, u"optModule", "(ModuleId = ?0)"},
        {{{u"optClient", u"_ALL_"}}, u"optClient", "(?1 = ?1)"},
        {{{u"optProject", u"_ALL_"}}, u"optProject", ""},
        {{{u"optActivity", u"None"}}, u"optActivity", "ActivityId IS NULL"},
        {{{u"optClient", u"None"}, {u"optProject", u"4"}},
         u"optClientProject",
         "(ClientId IS NULL AND (ProjectId = ?4))"},
        {{{u"optClient", u"_ALL_"}, {u"optProject", u"4"}},
         u"optMyClientProject",
         "(ProjectId = ?4)"},
        {{{u"optUserGroupSet", u"_ALL_"}, {u"optUserGroup", u"None"}},
         u"optUserGroup",
         "UserGroupId IS NULL"},
        {{{u"optDateRange.startdate", u"DMY:01/03/2026"},
          {u"optDateRange.enddate", u"DMY:31/03/2026"}},
         u"optDateRange",
         "((entrydate >= ?2026-03-01) AND (entrydate < ?2026-04-01))"},
        {{{u"optDateRangeOrTimesheetPeriod", u"TimesheetPeriod"},
          {u"optReportPeriod.startdate", u"DMY:08/03/2026"},
          {u"optReportPeriod.enddate", u"DMY:14/03/2026"}},
         u"optGeneralDateRange",
         "((startdate >= ?2026-03-08) AND (enddate < ?2026-03-15))"},
        {{{u"optDateRangeOrTimesheetPeriod", u"DateRange"},
          {u"optDateRange.startdate", u"DMY:01/03/2026"},
          {u"optDateRange.enddate", u"DMY:31/03/2026"}},
         u"optGeneralDateRange_intersect",
         "(((StartDate >= ?2026-03-01) AND (StartDate <= ?2026-03-31)) OR ((EndDate >= "
         "?2026-03-01) AND (EndDate <= ?2026-03-31)))"},
        {{{u"approvalstatus_waiting", u"1"}, {u"approvalstatus_rejected", u"1"}},
         u"cbxApprovalStatus",
         "((approvalstatus = ?1) OR (approvalstatus = ?3))"},
        {{{u"includealltasks", u"1"}},
         u"cbxApprovalStatus",
         "((?0 = ?1) OR approvalstatus IS NULL)"},
        {{{u"approvalstatus_open", u"1"},
          {u"approvalstatus_waiting", u"1"},
          {u"approvalstatus_approved", u"1"},
          {u"approvalstatus_rejected", u"1"}},
         u"cbxApprovalStatus",
         "approvalstatus IS NOT NULL"},
        {{{u"projectstatus_closed", u"1"}}, u"cbxProjectStatus", "(projectstatus <> ?0)"},
        {{}, u"cbxPaidStatus", "(?0 = ?1)"},
        {{{u"enabled", u"1"}, {u"disabled", u"1"}}, u"cbxEnableDisableStatus", ""},
        {{{u"disabled", u"1"}}, u"cbxEnableDisableStatus", "(active = ?'No')"},
        {{{u"optEntireProjectOrPartialProject", u"EntireProject"}},
         u"optEntireProjectOrPartialProject_DateRange",
         ""},
        {{{u"optEntireProjectOrPartialProject", u"TimesheetPeriod"},
          {u"optReportPeriod.startdate", u"DMY:08/03/2026"},
          {u"optReportPeriod.enddate", u"DMY:14/03/2026"}},
         u"optEntireProjectOrDateRangeOrTimesheetPeriod",
         "((entrydate >= ?2026-03-08) AND (entrydate < ?2026-03-15))"},
        {{{u"optActiveSubstituteUsersOrDateRange", u"DateRange"},
          {u"optDateRange.startdate", u"DMY:01/03/2026"},
          {u"optDateRange.enddate", u"DMY:31/03/2026"}},
         u"optActiveSubstituteUsersOrDateRange",
         "((StartDate <= ?2026-03-31) AND (EndDate >= ?2026-03-01))"},
        {{}, u"AdvancedUserGroup", ""},
    };
    for (const auto& c : cases) {
        // Settings of the case before would change the result; a leftover includealltasks, for
        // example, adds "OR approvalstatus IS NULL".
        session->preferences.Clear();
        for (const auto& [key, value] : c.values)
            Filter(key, value);
        EXPECT_EQ(Condition(c.filter), c.condition) << Narrow(String(c.filter));
    }
    // Building a condition throws on a date that doesn't parse, whereas the defaults leave such a
    // date alone.
    Filter(u"optDateRange.startdate", u"Monday");
    EXPECT_ANY_THROW(Condition(u"optDateRange"));
}

TEST_P(ReportFilters, ConditionsSelectTheRowsTheySay) {
    if (IsSkipped())
        return;
    // ReportPeriod has the columns of the user, approval status and intersect conditions.
    Period(u"2026-02-15", u"2026-04-15");
    // The two periods differ in what they match: the first begins before March and ends after it,
    // the second lies inside March and alone gets status 2 below.
    Period(u"2026-03-08", u"2026-03-14");
    Sql(u"UPDATE ReportPeriod SET ApprovalStatus = 2 WHERE StartDate = '2026-03-08'");
    Filter(u"optUser", u"7");
    Filter(u"approvalstatus_approved", u"1");
    Filter(u"optDateRangeOrTimesheetPeriod", u"DateRange");
    Filter(u"optDateRange.startdate", u"DMY:01/03/2026");
    Filter(u"optDateRange.enddate", u"DMY:31/03/2026");
    const auto count = [&](std::initializer_list<const char16_t*> filters) {
        VSQLQuery condition;
        for (const char16_t* filter : filters) {
            const VSQLQuery one =
                GetReportFilterCondition(*context, String(u"R_10001"), String(filter));
            // The first condition is taken as it is, so WhereAnd is not handed the empty starting
            // query.
            condition = condition.IsEmpty() ? one : WhereAnd(condition, one);
        }
        VSQLRowSet rows(db, u"ReportPeriod");
        return rows.Count(&condition);
    };
    EXPECT_EQ(count({u"optUser"}), 2);
    EXPECT_EQ(count({u"optUser", u"cbxApprovalStatus"}), 1);
    // The intersect condition wants the start or the end of a period within 1 to 31 March. 15
    // February and 15 April are both outside, so just the period from 8 to 14 March counts.
    EXPECT_EQ(count({u"optGeneralDateRange_intersect"}), 1);
    // No paid flag is stored, so the condition is 0 = 1 and no row passes.
    EXPECT_EQ(count({u"cbxPaidStatus"}), 0);
    EXPECT_EQ(count({u"optClient"}), 2);
}

TEST_P(ReportFilters, ValidationCompletesTheFiltersAndChecksTheDateRange) {
    if (IsSkipped())
        return;
    // With no filter attached there is nothing to check.
    EXPECT_EQ(Validate(), std::make_pair(std::string("pass "), std::string("NOERROR")));
    AddFilter(1, u"optYear");
    AddFilter(2, u"optDateRange");
    AddFilter(3, u"optGeneralDateRange");
    EXPECT_EQ(Validate(), std::make_pair(std::string("pass "), std::string("NOERROR")));
    // Validation runs the defaults first, so filters that were empty a moment ago now hold values.
    EXPECT_FALSE(Value(u"optYear").empty());
    EXPECT_EQ(Value(u"optDateRangeOrTimesheetPeriod"), "DateRange");
    // Equal dates pass; the start fails only when it is later than the end. No period is in the
    // table, so the alignment to whole periods leaves these dates as given.
    const struct {
        const char16_t* start;
        const char16_t* end;
        const char* field;
        const char* message;
    } cases[] = {
        {u"DMY:01/03/2026", u"DMY:01/03/2026", "pass ", "NOERROR"},
        {u"DMY:10/03/2026", u"DMY:01/03/2026", "fail DR_startdate",
         "[Error.ReportFilter.StartDateGreater]"},
        {u"Monday", u"DMY:01/03/2026", "fail DR_startdate",
         "[Error.ReportFilter.InvalidStartDate]"},
        {u"DMY:01/03/2026", u"DMY:45/03/2026", "fail DR_enddate",
         "[Error.ReportFilter.InvalidEndDate]"},
    };
    for (const auto& c : cases) {
        Filter(u"optDateRange.startdate", c.start);
        Filter(u"optDateRange.enddate", c.end);
        EXPECT_EQ(Validate(), std::make_pair(std::string(c.field), std::string(c.message)))
            << Narrow(String(c.start));
    }
}

TEST_P(ReportFilters, ADateRangeOutOfUsePassesWhateverItHolds) {
    if (IsSkipped())
        return;
    AddFilter(1, u"optEntireProjectOrPartialProject_DateRange");
    // The start is later than the end on purpose. No mode is stored yet, and the range passes
    // because it isn't in use.
    Filter(u"optDateRange.startdate", u"DMY:10/03/2026");
    Filter(u"optDateRange.enddate", u"DMY:01/03/2026");
    EXPECT_EQ(Validate().first, "pass ");
    // The same dates now fail, since this mode brings the range into use.
    Filter(u"optEntireProjectOrPartialProject", u"PartialProject");
    EXPECT_EQ(Validate().first, "fail DR_startdate");
}

TEST_P(ReportFilters, AdvancedUserGroupEntriesMustNameExistingGroups) {
    if (IsSkipped())
        return;
    AddFilter(1, u"AdvancedUserGroup");
    // The keys nest by number: group_count is the number of groups, group_0_count the number of
    // entries in group 0, and group_0_0_usergroupid the id in its first entry.
    const auto group = [&](const std::u16string& name, const std::u16string& value) {
        Setting(u"AdvancedFilter.UserGroup.group_" + name, value);
    };
    group(u"count", u"1");
    group(u"0_count", u"1");
    group(u"0_name", u"first");
    group(u"0_0_usergroupsetid", u"1");
    group(u"0_0_usergroupid", u"1");
    // Without any user group set the settings go and the filter passes.
    EXPECT_EQ(Validate(), std::make_pair(std::string("pass "), std::string("NOERROR")));
    EXPECT_EQ(Pref(u"R_10001.AdvancedFilter.UserGroup.group_0_name"), "");
    EXPECT_EQ(Pref(u"R_10001.AdvancedFilter.UserGroup.group_0_0_usergroupid"), "");
    EXPECT_EQ(Pref(u"R_10001.AdvancedFilter.UserGroup.group_count"), "");

    Sql(u"INSERT INTO UserGroupSet (Name, Enabled) VALUES ('Region', 1)");
    const long long set = Sql(u"SELECT MAX(Id) FROM UserGroupSet");
    Sql(u"INSERT INTO UserGroup (UserGroupSetId, Name, Enabled) VALUES (" + Num(int(set)) +
        u", 'North', 1)");
    const long long north = Sql(u"SELECT MAX(Id) FROM UserGroup");
    // The validation above removed these settings, so they are written again, now with ids that
    // exist.
    group(u"count", u"1");
    group(u"0_count", u"1");
    group(u"0_0_usergroupsetid", Num(int(set)));
    group(u"0_0_usergroupid", Num(int(north)));
    EXPECT_EQ(Validate(), std::make_pair(std::string("pass "), std::string("NOERROR")));
    // One above the highest id, so no group has it. The failure names no field, hence "fail " with
    // nothing after it.
    group(u"0_0_usergroupid", Num(int(north) + 1));
    EXPECT_EQ(Validate(),
              std::make_pair(std::string("fail "), std::string("UserGroupSet-UserGroupError")));
    // The bad id is still stored under group 0, but with a count of 0 its entries are not looked
    // at.
    group(u"count", u"0");
    EXPECT_EQ(Validate().first, "pass ");
}

} // namespace

// Tests written with TEST_P run only once their suite is instantiated with parameters.
INSTANTIATE_REPORT_DB(ReportFilters);
