// A user's overtime-rule and timesheet-validation-rule periods changed from the user form, on
// both products and for both kinds: the stored period rows under each rule option, the field
// errors that leave the periods as they were, and the refused function.
#include "pages/UserPeriodsFixture.h"
#include "pages/admin/users/VUserRulePeriods.h"

#include "base/VTsException.h"

#include <tuple>

using Vantrel::String;
using VUserRulePeriods::RuleKind;

namespace {

// A period: rule Id, first and last day (empty: open).
using Period = std::tuple<int, const char*, const char*>;

} // namespace

class UserRulePeriodsTest : public UserPeriodsTest {
protected:
    VSQLDatum Parse(const char* iso, bool end) {
        if (!*iso)
            return end ? VSQLDatum::MaxDate() : VSQLDatum::MinDate();
        int y = 0, m = 0, d = 0;
        std::sscanf(iso, "%d-%d-%d", &y, &m, &d);
        return Date(y, m, d);
    }
    void Store(RuleKind kind, const std::vector<Period>& periods) {
        VBLUser user = User();
        VBLUserAssignmentHistory history(db);
        for (const auto& [rule, start, end] : periods) {
            VBLDateRange range;
            range.AssignDates(Parse(start, false), Parse(end, true));
            history.AddHistoricalObject(VBLUserDatedAssignment(
                db, VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(rule)), range));
        }
        if (kind == RuleKind::Overtime)
            user.SetOvertimeRuleSet(history);
        else
            user.SetTimesheetRuleSet(history);
        user.Save();
    }
    Rows Stored(RuleKind kind) {
        return kind == RuleKind::Overtime ? OvertimeRows() : ValidationRows();
    }
    // Posts the fields, "R." standing for the kind's prefix, runs the kind's routine with today
    // as the reference date and saves the user unless an error was reported.
    std::string Post(RuleKind kind, const Fields& fields) {
        const std::u16string prefix =
            kind == RuleKind::Overtime ? u"OvertimeRule." : u"TimesheetValidationRule.";
        Fields posted;
        for (const auto& [name, value] : fields)
            posted.push_back({name.rfind(u"R.", 0) == 0 ? prefix + name.substr(2) : name, value});
        admin->Post(posted);
        VUserStatusModuleContext context(*admin);
        VBLUser user = User();
        const VSQLDatum today = Date(2024, 5, 10);
        if (kind == RuleKind::Overtime)
            VUserRulePeriods::UpdateUserOvertimeRules(db, context, user, today);
        else
            VUserRulePeriods::UpdateUserTimesheetRules(db, context, user, today);
        if (context.HasNextPage())
            return "error";
        user.Save();
        return "saved";
    }
    static std::string Prefixed(RuleKind kind, const char* name) {
        return (kind == RuleKind::Overtime ? "OvertimeRule." : "TimesheetValidationRule.") +
               std::string(name);
    }
};

TEST_P(UserRulePeriodsTest, RuleOptionsShapeTheStoredPeriods) {
    if (IsSkipped())
        return;
    struct Case {
        const char* name;
        std::vector<Period> before;
        Fields fields;
        Rows after;
    };
    const Case cases[] = {
        {"option 0: the rows replace every period",
         {{3, "", ""}},
         {{u"R.RuleOption", u"0"},
          {u"R.RuleId0", u"1"},
          {u"R.EffectiveDate0", u"2024-01-01"},
          {u"R.EndDate0", u"2024-06-30"},
          {u"R.RuleId1", u"2"},
          {u"R.EffectiveDate1", u"2024-07-01"},
          {u"R.EndDate1", u""}},
         {"2024-01-01..2024-06-30 #1", "2024-07-01..2100-01-01 #2"}},
        {"option 0: a row without a rule ends the period of the row before",
         {},
         {{u"R.RuleOption", u"0"},
          {u"R.RuleId0", u"1"},
          {u"R.RuleId1", u""},
          {u"R.EffectiveDate1", u"2025-01-01"}},
         {"1899-12-31..2024-12-31 #1"}},
        {"option 0: a one-day period",
         {},
         {{u"R.RuleOption", u"0"},
          {u"R.RuleId0", u"2"},
          {u"R.EffectiveDate0", u"2024-06-30"},
          {u"R.EndDate0", u"2024-06-30"}},
         {"2024-06-30..2024-06-30 #2"}},
        {"option 1: the period around today gets the rule, keeping its dates",
         {{1, "2024-01-01", "2024-12-31"}, {3, "2025-01-01", ""}},
         {{u"R.RuleOption", u"1"}, {u"R.RuleId", u"2"}},
         {"2024-01-01..2024-12-31 #2", "2025-01-01..2100-01-01 #3"}},
        {"option 1 (also when not posted): from today to the day before the next period",
         {{1, "2024-01-01", "2024-04-30"}, {3, "2024-06-20", ""}},
         {{u"R.RuleId", u"2"}},
         {"2024-01-01..2024-04-30 #1", "2024-05-10..2024-06-19 #2", "2024-06-20..2100-01-01 #3"}},
        {"option 2: the period in effect ends the day before, later ones go",
         {{1, "2024-01-01", "2025-05-31"}, {3, "2025-06-01", ""}},
         {{u"R.RuleOption", u"2"}, {u"R.RuleId", u"2"}, {u"R.EffectiveDate", u"2025-03-01"}},
         {"2024-01-01..2025-02-28 #1", "2025-03-01..2100-01-01 #2"}},
        {"option 2: a period starting on the posted start goes",
         {{1, "2024-01-01", "2025-02-28"}, {3, "2025-03-01", ""}},
         {{u"R.RuleOption", u"2"},
          {u"R.RuleId", u"2"},
          {u"R.EffectiveDate", u"2025-03-01"},
          {u"R.EndDate", u"2025-12-31"}},
         {"2024-01-01..2025-02-28 #1", "2025-03-01..2025-12-31 #2"}},
        {"option 2 without dates replaces all time",
         {{1, "2024-01-01", "2025-02-28"}, {3, "2025-03-01", ""}},
         {{u"R.RuleOption", u"2"}, {u"R.RuleId", u"2"}},
         {"1899-12-31..2100-01-01 #2"}},
        {"option 2 without a rule only ends the periods",
         {{1, "2024-01-01", ""}},
         {{u"R.RuleOption", u"2"}, {u"R.RuleId", u""}, {u"R.EffectiveDate", u"2024-03-01"}},
         {"2024-01-01..2024-02-29 #1"}},
        {"a new user's rule covers all time, whatever dates are posted",
         {},
         {{u"function", u"ADD"},
          {u"R.RuleOption", u"2"},
          {u"R.RuleId", u"1"},
          {u"R.EffectiveDate", u"2024-03-01"}},
         {"1899-12-31..2100-01-01 #1"}},
    };
    for (RuleKind kind : {RuleKind::Overtime, RuleKind::Timesheet}) {
        for (const Case& c : cases) {
            Store(kind, c.before);
            Fields fields = {{u"function", u"edit"}};
            fields.insert(fields.end(), c.fields.begin(), c.fields.end());
            EXPECT_EQ(Post(kind, fields), "saved") << c.name;
            EXPECT_EQ(Stored(kind), c.after) << c.name;
        }
    }
}

TEST_P(UserRulePeriodsTest, FieldErrorsLeaveThePeriodsAsTheyWere) {
    if (IsSkipped())
        return;
    struct Case {
        Fields fields;
        const char* error;
        const char* field; // after the kind's prefix
    };
    const Case cases[] = {
        {{{u"R.RuleOption", u"0"},
          {u"R.RuleId0", u"1"},
          {u"R.EffectiveDate0", u"2024-01-01"},
          {u"R.EndDate0", u"2024-06-30"},
          {u"R.RuleId1", u"2"},
          {u"R.EffectiveDate1", u"2024-06-30"}},
         nullptr,
         "EffectiveDate1"},
        {{{u"R.RuleOption", u"2"}, {u"R.RuleId", u"one"}}, "Invalid Rule Id.", "RuleId"},
        {{{u"R.RuleOption", u"2"}, {u"R.RuleId", u"1"}, {u"R.EffectiveDate", u"spring"}},
         "Invalid Effective Date.",
         "EffectiveDate"},
        {{{u"R.RuleOption", u"0"}, {u"R.RuleId0", u"1"}, {u"R.EndDate0", u"never"}},
         "Invalid End Date.",
         "EndDate0"},
        {{{u"R.RuleOption", u"2"},
          {u"R.RuleId", u"1"},
          {u"R.EffectiveDate", u"2024-03-01"},
          {u"R.EndDate", u"2024-02-29"}},
         "End Date cannot be earlier than Start Date.",
         "EndDate"},
    };
    for (RuleKind kind : {RuleKind::Overtime, RuleKind::Timesheet}) {
        Store(kind, {{3, "2020-01-01", ""}});
        const std::string overlap = kind == RuleKind::Overtime
                                        ? "Overtime rules cannot have overlapping date ranges."
                                        : "Timesheet rules cannot have overlapping date ranges.";
        for (const Case& c : cases) {
            Fields fields = {{u"function", u"massedit"}};
            fields.insert(fields.end(), c.fields.begin(), c.fields.end());
            const std::string error = c.error ? c.error : overlap;
            EXPECT_EQ(Post(kind, fields), "error") << error;
            EXPECT_EQ(admin->Var("_error"), error);
            EXPECT_EQ(admin->Var("_errorfield"), Prefixed(kind, c.field)) << error;
            EXPECT_EQ(Stored(kind), (Rows{"2020-01-01..2100-01-01 #3"})) << error;
        }
    }
}

TEST_P(UserRulePeriodsTest, OnlyTheUserEditorsFunctionsAreAccepted) {
    if (IsSkipped())
        return;
    for (RuleKind kind : {RuleKind::Overtime, RuleKind::Timesheet}) {
        try {
            Post(kind, {{u"function", u"update"}, {u"R.RuleOption", u"not read"}});
            ADD_FAILURE() << "function update was accepted";
        } catch (const VTsSoftException& e) {
            EXPECT_EQ(Vantrel::WideToUtf8(e.GetMessage().GetText()).GetText(),
                      kind == RuleKind::Overtime
                          ? std::string("Invalid function for update user set overtime rule")
                          : std::string("Invalid function for update user set timesheet rule"));
        }
    }
}

INSTANTIATE_PRODUCTS(UserRulePeriodsTest);
