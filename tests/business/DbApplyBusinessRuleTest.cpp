// The business rules applied after a timesheet save: the owner's validation rules and the
// payroll rate adjustments of the owner's overtime rules, on a live database. The timesheet is
// a made-up rule input of the period from Wednesday 1 to Wednesday 15 April 2026, whose
// covering weeks run from Sunday 29 March to Saturday 18 April.
#include "business/RefusalCheck.h"
#include "business/RuleTestHelpers.h"
#include "business/UserDbFixture.h"
#include "business/ValidationTestData.h"
#include "business/rules/ApplyBusinessRule.h"
#include "business/rules/TimesheetRuleStore.h"
#include "business/rules/VBLOvertimeRule.h"
#include "business/rules/VBLPayrollRateAdjustment.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// An overtime rule whose result a test writes.
class ScriptedOvertimeRule : public VBLOvertimeRule {
public:
    ScriptedOvertimeRule(ISQLDatabase* database, const VSQLDatum& id, bool enabled,
                         std::function<void(IOvertimeResult&)> script)
        : VBLOvertimeRule(database, id), m_enabled(enabled), m_script(std::move(script)) {}
    bool IsEnabled() override { return m_enabled; }
    void CalculateOvertime(ITimesheetData&, IOvertimeResult& result) override { m_script(result); }

private:
    bool m_enabled;
    std::function<void(IOvertimeResult&)> m_script;
};

// Fifteen days of 8 hours on weekdays from Wednesday 1 April.
ValidationTestData AprilSheet() {
    return ValidationTestData(sql_date(2026, 4, 1), {8, 8, 8, 0, 0, 8, 8, 8, 8, 8, 0, 0, 8, 8, 8});
}

// The covering weeks from Sunday 29 March to Saturday 18 April, with the entries given as
// (day index from 29 March, hours, rate).
std::function<void(IOvertimeResult&)> Weeks(std::vector<std::tuple<int, double, double>> entries) {
    return [entries](IOvertimeResult& result) {
        result.SetStartDate(D(2026, 3, 29));
        result.SetEndDate(D(2026, 4, 18));
        for (const auto& [day, hours, rate] : entries)
            result.AddEntry(hours, rate, 0, day);
    };
}

} // namespace

class DbApplyBusinessRule : public UserDb {
protected:
    void SetUp() override {
        UserDb::SetUp();
        if (IsSkipped())
            return;
        // The server loads the languages with the company's context.
        VLanguageRegistry::LoadLanguages(*udb);
        owner = SavedUser(u"Ward").GetIdValue();
        other = SavedUser(u"Moss").GetIdValue();
    }

    uint32_t ValidationRule(const char16_t* name, bool enabled, const char16_t* range,
                            const char16_t* dayTypes, const char16_t* op, const char16_t* value) {
        return SaveValidationRule(udb, name, enabled, range, dayTypes, op, value).Value();
    }
    // Assigns a rule to a user in the table of the kind ("UserValidationRule",
    // "UserOvertimeRule"); end empty: open.
    void Assign(const char16_t* table, const char16_t* column, uint32_t user, uint32_t rule,
                const char16_t* start, const char16_t* end = u"2100-01-01") {
        Sql(u"INSERT INTO " + std::u16string(table) + u" (UserId, " + column +
            u", EffectiveDate, EndDate) VALUES (" + Decimal(user) + u", " + Decimal(rule) + u", '" +
            start + u"', '" + end + u"')");
    }
    void AssignValidation(uint32_t rule, const char16_t* start, const char16_t* end = u"2100-01-01",
                          uint32_t user = 0) {
        Assign(u"UserValidationRule", u"ValidationRuleId", user ? user : owner, rule, start, end);
    }
    void AssignOvertime(uint32_t rule, const char16_t* start, const char16_t* end = u"2100-01-01") {
        Assign(u"UserOvertimeRule", u"OvertimeRuleId", owner, rule, start, end);
    }

    std::vector<std::string> Validate(ValidationTestData& data, uint32_t userId = 0) {
        VBLUser user(udb, Ref(userId ? userId : owner));
        auto error = ApplyBusinessRule::ApplyValidationRules(udb, user, data);
        std::vector<std::string> messages;
        for (unsigned int i = 0; i < error->GetSubMessages().GetCount(); ++i)
            messages.push_back(Narrow(*error->GetSubMessages().Get(i)));
        EXPECT_EQ(!messages.empty(), error->IsError() != 0);
        return messages;
    }

    // Overtime rules by Id: enabled or not, and what each computes.
    struct Scripted {
        bool enabled;
        std::function<void(IOvertimeResult&)> script;
    };
    void ApplyOvertime(ValidationTestData& data, std::map<uint32_t, Scripted> rules) {
        VBLUser user(udb, Ref(owner));
        ApplyBusinessRule::ApplyOvertimeRules(user, udb, data,
                                              [&](ISQLDatabase* database, const VSQLDatum& id) {
                                                  const Scripted& rule = rules.at(id.Value());
                                                  return std::make_unique<ScriptedOvertimeRule>(
                                                      database, id, rule.enabled, rule.script);
                                              });
    }

    void Adjust(uint32_t user, int month, int day, double hours, double factor) {
        VBLPayrollRateAdjustment(udb, Ref(user), D(2026, month, day), hours, factor).Save();
    }
    std::vector<std::string> Adjustments(uint32_t user) { return ListAdjustments(udb, user); }

    uint32_t owner = 0;
    uint32_t other = 0;
};

using Strings = std::vector<std::string>;

TEST_P(DbApplyBusinessRule, ValidationGivesOneErrorWithAMessagePerFailedCondition) {
    ValidationTestData data = AprilSheet();
    EXPECT_EQ(Strings{}, Validate(data)) << "no rules assigned";

    // A short day before the day rule's assignment starts is not examined; one after is.
    data.day(1).work = 4;
    data.day(8).work = 7.99;
    const uint32_t weekly = ValidationRule(u"Weekly", true, u"week", u"All", u"<=", u"30");
    const uint32_t daily = ValidationRule(u"Daily", true, u"day", u"WorkDays", u">=", u"8");
    AssignValidation(daily, u"2026-04-08");
    AssignValidation(weekly, u"2026-01-01", u"2026-04-07");
    EXPECT_EQ((Strings{"Each week of the period: the hours must be less than or equal to 30.",
                       "Work days: the hours of each day must be greater than or equal to 8."}),
              Validate(data));
    data.day(8).work = 7.996;
    EXPECT_EQ(Strings{"Each week of the period: the hours must be less than or equal to 30."},
              Validate(data));

    // The page words the error itself, with the one value it carries.
    VBLUser user(udb, Ref(owner));
    auto error = ApplyBusinessRule::ApplyValidationRules(udb, user, data);
    Vantrel::String text;
    context->GetLanguageRegistry()->LookupLanguageText(text, Ref(1), error->GetLanguageKey(),
                                                       error->GetArguments());
    EXPECT_EQ("The timesheet does not meet a validation rule.", Narrow(text));
}

TEST_P(DbApplyBusinessRule, WeekBlocksRunFromThePeriodStartAndSkipLateStarters) {
    // Blocks of the 1st to the 7th, the 8th to the 14th and the 15th alone: 40, 40 and 8 hours.
    ValidationTestData data = AprilSheet();
    const uint32_t full = ValidationRule(u"Full", true, u"week", u"All", u">=", u"40");
    const uint32_t some = ValidationRule(u"Some", true, u"week", u"All", u">=", u"8");
    AssignValidation(some, u"2026-01-01", u"2026-03-31");
    AssignValidation(full, u"2026-04-01");
    EXPECT_EQ(Strings{"Each week of the period: the hours must be greater than or equal to 40."},
              Validate(data));
    Sql(u"UPDATE UserValidationRule SET ValidationRuleId = " + Decimal(some) +
        u" WHERE ValidationRuleId = " + Decimal(full));
    EXPECT_EQ(Strings{}, Validate(data));
    // A user who starts on the 10th, in the period's last six days, is not held to a week.
    Sql(u"UPDATE UserInfo SET StartDate = '2026-04-10' WHERE Id = " + Decimal(other));
    AssignValidation(full, u"2026-01-01", u"2100-01-01", other);
    EXPECT_EQ(Strings{}, Validate(data, other));
    Sql(u"UPDATE UserInfo SET StartDate = '2026-04-09' WHERE Id = " + Decimal(other));
    EXPECT_EQ(Strings{"Each week of the period: the hours must be greater than or equal to 40."},
              Validate(data, other));
}

TEST_P(DbApplyBusinessRule, DisabledRulesAndRulesOutsideThePeriodAddNothing) {
    ValidationTestData data = AprilSheet();
    const uint32_t off = ValidationRule(u"Off", false, u"day", u"All", u">=", u"24");
    const uint32_t later = ValidationRule(u"Later", true, u"day", u"All", u">=", u"24");
    AssignValidation(off, u"2026-01-01", u"2026-04-30");
    AssignValidation(later, u"2026-05-01");
    EXPECT_EQ(Strings{}, Validate(data));
}

TEST_P(DbApplyBusinessRule, EachEnabledAssignmentReplacesTheAdjustmentsOfItsRange) {
    for (int day : {2, 9, 12, 16})
        Adjust(owner, 4, day, 3, 1.5);
    Adjust(owner, 3, 20, 3, 1.5);
    Adjust(other, 4, 12, 3, 1.5);
    // A disabled rule until the 4th, nothing from the 5th to the 9th, an enabled rule from
    // the 10th: the adjustments of the 1st to the 9th go, and the enabled rule's entries from
    // the 10th to the end of the covering weeks replace those there. Entries of no hours or of
    // rate 0 are not stored.
    AssignOvertime(1, u"2026-01-01", u"2026-04-04");
    AssignOvertime(2, u"2026-04-10");
    ValidationTestData data = AprilSheet();
    ApplyOvertime(data, {{1, {false, Weeks({{5, 9, 9}})}},
                         {2,
                          {true, Weeks({{5, 1, 1.5},
                                        {12, 2, 1.5},
                                        {15, 1, 1.5},
                                        {15, 1, 2},
                                        {16, 0, 1.5},
                                        {17, 1, 0},
                                        {19, 1, 1.5}})}}});
    EXPECT_EQ((Strings{"03-20 3@1.5", "04-10 2@1.5", "04-13 1@1.5", "04-13 1@2", "04-17 1@1.5"}),
              Adjustments(owner));
    EXPECT_EQ(Strings{"04-12 3@1.5"}, Adjustments(other));
}

TEST_P(DbApplyBusinessRule, DaysWithoutAnEnabledRuleLoseTheirAdjustmentsWithinThePeriod) {
    for (int day : {1, 8, 15, 16})
        Adjust(owner, 4, day, 3, 1.5);
    ValidationTestData data = AprilSheet();
    ApplyOvertime(data, {});
    EXPECT_EQ(Strings{"04-16 3@1.5"}, Adjustments(owner)) << "no rule assigned";

    for (int day : {1, 8, 15})
        Adjust(owner, 4, day, 3, 1.5);
    AssignOvertime(1, u"2026-01-01");
    ApplyOvertime(data, {{1, {false, Weeks({{3, 1, 1.5}})}}});
    EXPECT_EQ(Strings{"04-16 3@1.5"}, Adjustments(owner)) << "a disabled rule over the period";

    // An enabled rule that ends on the 12th: the 13th to the 15th are cleared after it.
    for (int day : {1, 13, 15})
        Adjust(owner, 4, day, 3, 1.5);
    Sql(u"DELETE FROM UserOvertimeRule");
    AssignOvertime(2, u"2026-01-01", u"2026-04-12");
    ApplyOvertime(data, {{2, {true, Weeks({{3, 1, 1.5}, {15, 1, 1.5}})}}});
    EXPECT_EQ((Strings{"04-01 1@1.5", "04-16 3@1.5"}), Adjustments(owner));
}

// A rule replaces the adjustments of the days its result covers within its assignment: the
// period's days before the assignment lose theirs, and the days after the result keep theirs.
TEST_P(DbApplyBusinessRule, ARuleReplacesTheAdjustmentsOfTheDaysItsResultCoversOnly) {
    for (int day : {2, 11, 14})
        Adjust(owner, 4, day, 3, 1.5);
    AssignOvertime(2, u"2026-04-10");
    ValidationTestData data = AprilSheet();
    ApplyOvertime(data, {{2, {true, [](IOvertimeResult& result) {
                                  result.SetStartDate(D(2026, 4, 10));
                                  result.SetEndDate(D(2026, 4, 12));
                                  result.AddEntry(1, 1.5, 0, 2);
                              }}}});
    EXPECT_EQ((Strings{"04-12 1@1.5", "04-14 3@1.5"}), Adjustments(owner));
}

TEST_P(DbApplyBusinessRule, ARuleThatLeavesItsResultOpenIsRefusedAndNothingChanges) {
    for (int day : {1, 10})
        Adjust(owner, 4, day, 3, 1.5);
    AssignOvertime(1, u"2026-01-01", u"2026-04-04");
    AssignOvertime(2, u"2026-04-05");
    ValidationTestData data = AprilSheet();
    auto noStart = [](IOvertimeResult& result) {
        result.SetEndDate(D(2026, 4, 18));
        result.AddEntry(1, 1.5, 0, 0);
    };
    ExpectRefused(
        [&] {
            ApplyOvertime(data, {{1, {true, Weeks({})}}, {2, {true, noStart}}});
        },
        638,
        u"ApplyBusinessRule::ApplyOvertimeRule - The StartDate in the results from the "
        u"rule cannot be the min date.");
    auto noEnd = [](IOvertimeResult& result) { result.SetStartDate(D(2026, 3, 29)); };
    ExpectRefused(
        [&] {
            ApplyOvertime(data, {{1, {true, Weeks({})}}, {2, {true, noEnd}}});
        },
        639,
        u"ApplyBusinessRule::ApplyOvertimeRule - The EndDate in the results from the "
        u"rule cannot be the max date.");
    EXPECT_EQ((Strings{"04-01 3@1.5", "04-10 3@1.5"}), Adjustments(owner));
}

INSTANTIATE_BUSINESS_DB(DbApplyBusinessRule);
