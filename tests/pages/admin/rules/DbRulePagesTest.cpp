// The overtime rule, validation rule and notification template pages on a new company database
// of both products: every template's parameters stored, coded field errors with nothing of the
// failed record saved, records of earlier keys kept, refused deletions listing their users, and
// notification templates with their language versions.
#include "pages/AdminModuleDbFixture.h"

#include "base/TextUtil.h"
#include "business/rules/OvertimeRuleTemplateParameters.h"
#include "business/rules/VBLTimesheetRule.h"

#include <functional>

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;
using namespace Vantrel;

// Runs the admin modules directly against a company database. A test posts fields through Run,
// looks at the page it returns and at the error variables left on admin, and then checks the
// tables.
class RulePagesTest : public AdminModuleDbTest {
protected:
    // Every form names the page its errors go to.
    std::string Run(const char16_t* module, Fields fields) {
        // With this field in place a refused form returns "admin/form", while a plain success
        // returns an empty text; the tests tell the two apart by that. The parameter is taken by
        // value, so the caller's list can be posted again unchanged.
        fields.insert(fields.begin(), {u"errorpage", u"admin/form"});
        admin->Post(fields);
        return FormModuleStandIn::Narrow(
            VAdminModule::Run(*admin, *VAdminModule::FindModule(String(module))));
    }
    // Joins the error's type and field into one text, such as "Error.InvalidEntry on
    // 'Overtime.Id'". The quotes stay empty when the error belongs to no single field, and a
    // variable that was not set reads "<unset>".
    std::string Error() {
        return admin->Var("_errortype") + " on '" + admin->Var("_errorfield") + "'";
    }
    // Looks up the id the database gave the rule. The name must exist once in the table and hold
    // no quote.
    VSQLDatum RuleId(const std::u16string& table, const std::u16string& name) {
        return VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(
            database->Exec(u"SELECT Id FROM " + table + u" WHERE Name = '" + name + u"'")));
    }
    // Reads a rule's parameters back through the factory instead of from the settings rows. The
    // cast gives null when the factory built another class for that type, so callers check the
    // pointer before using it.
    template <class Parameters>
    std::shared_ptr<Parameters> Stored(const std::u16string& name, int type) {
        auto loaded = OvertimeRuleTemplateParametersFactory(db).GetOvertimeRuleTemplateParameters(
            RuleId(u"OvertimeRule", name), type);
        return std::dynamic_pointer_cast<Parameters>(loaded);
    }
    // A new overtime rule of the type named after the key, with its template's fields.
    static Fields NewRule(const std::u16string& key, const std::u16string& type, Fields more) {
        // The key only tells the rules of one form apart, while the type chooses the template. Key
        // 5 gives the field "Overtime5.Name" with the value "Rule 5", the name by which tests find
        // the rule later.
        Fields fields = {{u"function", u"update"},
                         {u"Overtime" + key + u".Type", type},
                         {u"Overtime" + key + u".Name", u"Rule " + key}};
        // Template fields are passed without their prefix: "Daily.DayCount" under key 6 becomes
        // "Overtime6.Daily.DayCount".
        for (auto& [name, value] : more)
            fields.emplace_back(u"Overtime" + key + u"." + name, value);
        return fields;
    }
};

TEST_P(RulePagesTest, EveryTemplatesParametersAreReadAndStored) {
    if (IsSkipped())
        return;
    // Each row posts one template type and brings its own check, because the types load into
    // different parameter classes.
    const struct {
        const char16_t* type;
        Fields fields;
        std::function<void(const std::u16string& name)> check;
    } templates[] = {
        {u"1",
         {{u"California.DailyOvertimeBetweenEnabled", u"1"},
          {u"California.DailyOvertimeBetweenStart", u"8"},
          {u"California.DailyOvertimeBetweenEnd", u"12"},
          {u"California.DailyOvertimeBetweenRate", u"1.5"},
          {u"California.WeeklyOvertimeGreaterEnabled", u"1"},
          {u"California.WeeklyOvertimeGreaterStart", u"40"},
          {u"California.WeeklyOvertimeGreaterRate", u"1.5"},
          {u"California.StraightHourThreshold", u"6"},
          {u"California.7thConsecutiveOvertimeGreaterEnabled", u"1"},
          {u"California.7thConsecutiveOvertimeGreaterStart", u"8"},
          {u"California.7thConsecutiveOvertimeGreaterRate", u"2"}},
         [&](const std::u16string& name) {
             auto p = Stored<CaliforniaOvertimeRuleTemplateParameters>(name, 1);
             // A failed assertion here leaves only this check; the loop goes on with the next
             // template.
             ASSERT_TRUE(p);
             EXPECT_TRUE(p->GetDailyOvertimeBetweenEnabled());
             EXPECT_EQ(p->GetDailyOvertimeBetweenEnd(), 12);
             EXPECT_EQ(p->GetDailyOvertimeBetweenRate(), 1.5);
             // The parts that were not posted read back as switched off, here and for the seventh
             // day's range below.
             EXPECT_FALSE(p->GetDailyOvertimeGreaterEnabled());
             EXPECT_EQ(p->GetWeeklyOvertimeGreaterStart(), 40);
             EXPECT_EQ(p->GetCaliforniaStraightHourThreshold(), 6);
             EXPECT_FALSE(p->GetSeventhConsecutiveOvertimeBetweenEnabled());
             EXPECT_EQ(p->GetSeventhConsecutiveOvertimeGreaterRate(), 2);
         }},
        {u"2",
         {{u"SingleCondition.PeriodType", u"1"},
          {u"SingleCondition.DayTypes.WorkDays", u"1"},
          {u"SingleCondition.DayTypes.Holidays", u"1"},
          {u"SingleCondition.Hours", u"40"},
          {u"SingleCondition.Rate", u"1.25"}},
         [&](const std::u16string& name) {
             auto p = Stored<SingleConditionOvertimeRuleTemplateParameters>(name, 2);
             ASSERT_TRUE(p);
             EXPECT_EQ(p->GetPeriodType(), 1);
             // Work days and holidays were the two kinds posted; the others, "all days" included,
             // read back as false.
             EXPECT_FALSE(p->GetAllDays());
             EXPECT_TRUE(p->GetWorkDays());
             EXPECT_FALSE(p->GetWeeklyDaysOff());
             EXPECT_TRUE(p->GetHolidays());
             EXPECT_EQ(p->GetHours(), 40);
             EXPECT_EQ(p->GetRate(), 1.25);
         }},
        {u"3",
         {{u"BiConditionalOr.DailyOvertimeGreaterEnabled", u"1"},
          {u"BiConditionalOr.DailyOvertimeGreaterStart", u"8"},
          {u"BiConditionalOr.DailyOvertimeGreaterRate", u"1.5"},
          {u"BiConditionalOr.WeeklyOvertimeGreaterEnabled", u"1"},
          {u"BiConditionalOr.WeeklyOvertimeGreaterStart", u"40"},
          {u"BiConditionalOr.WeeklyOvertimeGreaterRate", u"2"},
          {u"BiConditionalOr.StraightHourThreshold", u"7"}},
         [&](const std::u16string& name) {
             // Types 3 and 4 share this class, so the type number passed along decides how the
             // stored rule is read.
             auto p = Stored<BiConditionalOvertimeRuleTemplateParameters>(name, 3);
             ASSERT_TRUE(p);
             EXPECT_EQ(p->GetDailyOvertimeGreaterStart(), 8);
             EXPECT_EQ(p->GetWeeklyOvertimeGreaterRate(), 2);
             EXPECT_EQ(p->GetStraightHourThreshold(), 7);
         }},
        {u"4",
         {{u"BiConditionalOr.WeeklyOvertimeGreaterEnabled", u"1"},
          {u"BiConditionalOr.WeeklyOvertimeGreaterStart", u"38"},
          {u"BiConditionalOr.WeeklyOvertimeGreaterRate", u"1.5"},
          {u"BiConditionalOr.StraightHourThreshold", u"7"}},
         [&](const std::u16string& name) {
             auto p = Stored<BiConditionalOvertimeRuleTemplateParameters>(name, 4);
             ASSERT_TRUE(p);
             EXPECT_FALSE(p->GetDailyOvertimeGreaterEnabled());
             EXPECT_EQ(p->GetWeeklyOvertimeGreaterStart(), 38);
             // The form posted 7 for this field, yet 8 comes back: for type 4 the posted value has
             // no effect.
             EXPECT_EQ(p->GetStraightHourThreshold(), 8) << "type 4 has no threshold";
         }},
        {u"5",
         {{u"BiConditionalAnd.DailyOvertimeGreaterStart", u"9"},
          {u"BiConditionalAnd.OvertimeGreaterRate", u"1.75"},
          {u"BiConditionalAnd.WeeklyOvertimeGreaterStart", u"45"}},
         [&](const std::u16string& name) {
             auto p = Stored<BiConditionalAndOvertimeRuleTemplateParameters>(name, 5);
             ASSERT_TRUE(p);
             EXPECT_EQ(p->GetDailyOvertimeGreaterStart(), 9);
             // This template has a single rate beside its two starting hours and takes no switches
             // in the form.
             EXPECT_EQ(p->GetOvertimeGreaterRate(), 1.75);
             EXPECT_EQ(p->GetWeeklyOvertimeGreaterStart(), 45);
         }},
        {u"6",
         {{u"Daily.DayCount", u" 2"},
          {u"Daily.Day0.Day", u"Work Days"},
          {u"Daily.Day0.ThresholdCount", u"2"},
          {u"Daily.Day0.Threshold0.Operator", u"greater than"},
          {u"Daily.Day0.Threshold0.StartHours", u"8"},
          {u"Daily.Day0.Threshold0.Rate", u"1.5"},
          {u"Daily.Day0.Threshold1.Operator", u"Greater Than"},
          {u"Daily.Day0.Threshold1.StartHours", u"10"},
          {u"Daily.Day0.Threshold1.Rate", u"2"},
          {u"Daily.Day1.Day", u"Sunday"},
          // The same hours in another day are no duplicate.
          {u"Daily.Day1.ThresholdCount", u"1"},
          {u"Daily.Day1.Threshold0.Operator", u"Greater Than"},
          {u"Daily.Day1.Threshold0.StartHours", u"8"},
          {u"Daily.Day1.Threshold0.Rate", u"3"}},
         [&](const std::u16string& name) {
             auto p = Stored<DailyOvertimeRuleTemplateParameters>(name, 6);
             ASSERT_TRUE(p);
             // The count was posted as " 2", so a leading blank is accepted in a number. The
             // operator was likewise posted in two spellings, "greater than" and "Greater Than".
             ASSERT_EQ(p->GetDayCount(), 2);
             EXPECT_EQ(p->GetDayRule(0).GetDay(), String(u"Work Days"));
             ASSERT_EQ(p->GetDayRule(0).GetThresholdCount(), 2);
             // Thresholds keep the index they were posted with: number 1 starts at 10 hours with
             // rate 2.
             EXPECT_EQ(p->GetDayRule(0).GetThreshold(1).GetStartHours(), 10);
             EXPECT_EQ(p->GetDayRule(0).GetThreshold(1).GetRate(), 2);
             EXPECT_EQ(p->GetDayRule(1).GetDay(), String(u"Sunday"));
             ASSERT_EQ(p->GetDayRule(1).GetThresholdCount(), 1);
             EXPECT_EQ(p->GetDayRule(1).GetThreshold(0).GetRate(), 3);
         }},
    };
    for (const auto& entry : templates) {
        const std::u16string key(entry.type);
        // The type serves as the key too, so the rules are named "Rule 1" to "Rule 6" and do not
        // collide.
        EXPECT_EQ(Run(u"updateovertime", NewRule(key, key, entry.fields)), "");
        EXPECT_EQ(admin->Var("_errortype"), "<unset>") << Error();
        entry.check(u"Rule " + key);
    }
    // One rule is left for each of the six types.
    EXPECT_EQ(Count(u"FROM OvertimeRule"), 6);

    // A stored rule posted without its type keeps its template and parameters; a field not
    // posted keeps its value, and a trimmed name is stored.
    const std::u16string id = std::u16string(
        Vantrel::Utf8ToWide(std::to_string(RuleId(u"OvertimeRule", u"Rule 5").Value()).c_str())
            .GetText());
    // An Id field makes this an edit of the stored rule. No type is posted, and the key is empty,
    // so the fields begin with plain "Overtime.".
    EXPECT_EQ(Run(u"updateovertime", {{u"function", u"update"},
                                      {u"Overtime.Id", id},
                                      {u"Overtime.Name", u"  Both  "},
                                      {u"Overtime.Enabled", u"0"},
                                      {u"Overtime.BiConditionalAnd.OvertimeGreaterRate", u"2"}}),
              "");
    // The blanks around the posted name are gone and the template type is still 5.
    EXPECT_EQ(Count(u"FROM OvertimeRule WHERE Name = 'Both' AND TemplateType = 5 AND Enabled = 0"),
              1);
    auto both = Stored<BiConditionalAndOvertimeRuleTemplateParameters>(u"Both", 5);
    // The rate went from 1.75 to the posted 2, while the weekly start still holds the 45 of the
    // first save.
    EXPECT_EQ(both->GetOvertimeGreaterRate(), 2);
    EXPECT_EQ(both->GetWeeklyOvertimeGreaterStart(), 45);
}

TEST_P(RulePagesTest, AFailedRuleIsReportedOnItsFieldAndNothingOfItIsSaved) {
    if (IsSkipped())
        return;
    // Each row gives the template fields and the error expected from them. Hours are compared as
    // numbers, so thresholds at "8" and "8.0" on the same day count as duplicates, and the later
    // one is named.
    const struct {
        const char16_t* type;
        Fields fields;
        std::string error;
    } cases[] = {
        // Every part of a California rule switched off.
        {u"1",
         {{u"California.DailyOvertimeBetweenEnabled", u"0"},
          {u"California.DailyOvertimeGreaterEnabled", u"0"},
          {u"California.WeeklyOvertimeGreaterEnabled", u"0"},
          {u"California.7thConsecutiveOvertimeBetweenEnabled", u"0"},
          {u"California.7thConsecutiveOvertimeGreaterEnabled", u"0"}},
         "Error.EmptyRequiredParameter on ''"},
        {u"1",
         {{u"California.DailyOvertimeBetweenEnabled", u"1"},
          {u"California.DailyOvertimeBetweenStart", u"10"},
          {u"California.DailyOvertimeBetweenEnd", u"8"}},
         "Error.StartGreaterThanEnd on 'Overtime1.California.DailyOvertimeBetweenStart'"},
        // Hours below zero are out of range before start and end are compared.
        {u"1",
         {{u"California.7thConsecutiveOvertimeBetweenEnabled", u"1"},
          {u"California.7thConsecutiveOvertimeBetweenEnd", u"-1"}},
         "Error.InvalidEntry on 'Overtime1.California.7thConsecutiveOvertimeBetweenEnd'"},
        {u"1",
         {{u"California.DailyOvertimeGreaterEnabled", u"x"}},
         "Error.InvalidEntry on 'Overtime1.California.DailyOvertimeGreaterEnabled'"},
        {u"1",
         {{u"California.DailyOvertimeGreaterEnabled", u"1"},
          {u"California.DailyOvertimeGreaterStart", u""}},
         "Error.InvalidEntry on 'Overtime1.California.DailyOvertimeGreaterStart'"},
        {u"2",
         {{u"SingleCondition.PeriodType", u"x"}},
         "Error.InvalidEntry on 'Overtime2.SingleCondition.PeriodType'"},
        {u"3", {}, "Error.EmptyRequiredParameter on ''"},
        {u"4",
         {{u"BiConditionalOr.DailyOvertimeGreaterEnabled", u"0"}},
         "Error.EmptyRequiredParameter on ''"},
        {u"6", {}, "Error.InvalidEntry on ''"},
        {u"6", {{u"Daily.DayCount", u"0"}}, "Error.InvalidEntry on 'Overtime6.Daily.DayCount'"},
        {u"6", {{u"Daily.DayCount", u"-2"}}, "Error.InvalidEntry on 'Overtime6.Daily.DayCount'"},
        {u"6",
         {{u"Daily.DayCount", u"1"}, {u"Daily.Day0.ThresholdCount", u"-1"}},
         "Error.InvalidEntry on 'Overtime6.Daily.Day0.ThresholdCount'"},
        // An operator the template does not know is a wrong entry, not a program error.
        {u"6",
         {{u"Daily.DayCount", u"1"},
          {u"Daily.Day0.ThresholdCount", u"1"},
          {u"Daily.Day0.Threshold0.Operator", u"Less Than"}},
         "Error.InvalidEntry on 'Overtime6.Daily.Day0.Threshold0.Operator'"},
        {u"6",
         {{u"Daily.DayCount", u"1"},
          {u"Daily.Day0.ThresholdCount", u"1"},
          {u"Daily.Day0.Threshold0.Operator", u"Greater Than"},
          {u"Daily.Day0.Threshold0.Rate", u"2"}},
         "Error.EmptyRequiredParameter on ''"},
        {u"6",
         {{u"Daily.DayCount", u"1"},
          {u"Daily.Day0.ThresholdCount", u"1"},
          {u"Daily.Day0.Threshold0.Operator", u"Greater Than"},
          {u"Daily.Day0.Threshold0.StartHours", u"8"},
          {u"Daily.Day0.Threshold0.Rate", u"x"}},
         "Error.EmptyRequiredParameter on 'Overtime6.Daily.Day0.Threshold0.Rate'"},
        {u"6",
         {{u"Daily.DayCount", u"1"},
          {u"Daily.Day0.ThresholdCount", u"2"},
          {u"Daily.Day0.Threshold0.Operator", u"Greater Than"},
          {u"Daily.Day0.Threshold0.StartHours", u"8"},
          {u"Daily.Day0.Threshold0.Rate", u"1.5"},
          {u"Daily.Day0.Threshold1.Operator", u"Greater Than"},
          {u"Daily.Day0.Threshold1.StartHours", u"8.0"},
          {u"Daily.Day0.Threshold1.Rate", u"2"}},
         "Error.DuplicateEntry on 'Overtime6.Daily.Day0.Threshold1.StartHours'"},
        {u"9", {}, "Error.Unspecified on ''"},
    };
    // Nothing may be stored by any of these cases, so they can share the database and the counts
    // below stay at zero throughout.
    for (const auto& entry : cases) {
        const std::u16string key(entry.type);
        EXPECT_EQ(Run(u"updateovertime", NewRule(key, entry.type, entry.fields)), "admin/form");
        EXPECT_EQ(Error(), entry.error);
        EXPECT_EQ(Count(u"FROM OvertimeRule"), 0) << entry.error;
        // The settings are counted as well, since parameters could remain behind even when the
        // rule's own row is gone.
        EXPECT_EQ(Count(u"FROM OvertimeRuleSettings"), 0) << entry.error;
    }

    // The rule fields themselves.
    const struct {
        // These rows give the whole form, because the field at fault is the type, the id or the
        // name that NewRule would fill in. An id of "x" is a wrong entry on its field, whereas 999
        // is a number without a rule and is reported without a field.
        Fields fields;
        std::string error;
    } rules[] = {
        {{{u"function", u"update"}, {u"Overtime.Name", u"No type"}},
         "Error.UndefinedParameter on ''"},
        {{{u"function", u"update"}, {u"Overtime.Type", u"5"}, {u"Overtime.Name", u"   "}},
         "Error.EmptyRequiredParameter on 'Overtime.Name'"},
        {{{u"function", u"update"}, {u"Overtime.Type", u"5"}},
         "Error.EmptyRequiredParameter on ''"},
        {{{u"function", u"update"}, {u"Overtime.Id", u"x"}, {u"Overtime.Name", u"A"}},
         "Error.InvalidEntry on 'Overtime.Id'"},
        {{{u"function", u"update"}, {u"Overtime.Id", u"999"}, {u"Overtime.Name", u"A"}},
         "Error.Unspecified on ''"},
        // A required field posted blank stops the form before anything is read.
        {{{u"function", u"update"}, {u"*Overtime.Name", u" "}, {u"Overtime.Type", u"5"}},
         "Error.EmptyRequiredParameter on 'Overtime.Name'"},
    };
    for (const auto& entry : rules) {
        EXPECT_EQ(Run(u"updateovertime", entry.fields), "admin/form");
        EXPECT_EQ(Error(), entry.error);
    }
    // No name, id or type error in this group left a rule behind either.
    EXPECT_EQ(Count(u"FROM OvertimeRule"), 0);
}

TEST_P(RulePagesTest, HoursRatesAndCountsOutsideTheirRangesAreInvalidEntries) {
    if (IsSkipped())
        return;
    // One daily rule with one threshold, its fields replaced by the case's.
    const auto daily = [](Fields more) {
        // A complete rule that is accepted as it stands, so a refusal can be put down to the one
        // value a case replaces.
        Fields fields = {{u"Daily.DayCount", u"1"},
                         {u"Daily.Day0.Day", u"All Days"},
                         {u"Daily.Day0.ThresholdCount", u"1"},
                         {u"Daily.Day0.Threshold0.Operator", u"Greater Than"},
                         {u"Daily.Day0.Threshold0.StartHours", u"8"},
                         {u"Daily.Day0.Threshold0.Rate", u"1.5"}};
        // Values are replaced by field name and nothing is added: a name that is not in the list
        // above would have no effect.
        for (const auto& [name, value] : more)
            for (auto& field : fields)
                if (field.first == name)
                    field.second = value;
        return fields;
    };
    // Daily hours are accepted from 0 to 24 with both ends included, so 24 passes and 24.5 does
    // not. Weekly hours are accepted up to 168, which is 7 times 24, and 169 is refused. Negative
    // hours and rates are refused too.
    const struct {
        const char16_t* type;
        Fields fields;
        const char* refusedField; // null: accepted
    } cases[] = {
        {u"5",
         {{u"BiConditionalAnd.DailyOvertimeGreaterStart", u"-1"}},
         "DailyOvertimeGreaterStart"},
        {u"5", {{u"BiConditionalAnd.DailyOvertimeGreaterStart", u"0"}}, nullptr},
        {u"5", {{u"BiConditionalAnd.DailyOvertimeGreaterStart", u"8"}}, nullptr},
        {u"5", {{u"BiConditionalAnd.DailyOvertimeGreaterStart", u"24"}}, nullptr},
        {u"5",
         {{u"BiConditionalAnd.DailyOvertimeGreaterStart", u"24.5"}},
         "DailyOvertimeGreaterStart"},
        {u"5",
         {{u"BiConditionalAnd.DailyOvertimeGreaterStart", u"1e15"}},
         "DailyOvertimeGreaterStart"},
        {u"5", {{u"BiConditionalAnd.WeeklyOvertimeGreaterStart", u"168"}}, nullptr},
        {u"5",
         {{u"BiConditionalAnd.WeeklyOvertimeGreaterStart", u"169"}},
         "WeeklyOvertimeGreaterStart"},
        {u"5", {{u"BiConditionalAnd.OvertimeGreaterRate", u"-1.5"}}, "OvertimeGreaterRate"},
        {u"2", {{u"SingleCondition.Hours", u"-8"}}, "Hours"},
        {u"2", {{u"SingleCondition.Hours", u"40"}}, nullptr},
        {u"6", daily({}), nullptr},
        {u"6", daily({{u"Daily.Day0.Threshold0.StartHours", u"-1"}}), "Day0.Threshold0.StartHours"},
        {u"6", daily({{u"Daily.Day0.Threshold0.StartHours", u"25"}}), "Day0.Threshold0.StartHours"},
        {u"6", daily({{u"Daily.Day0.Threshold0.Rate", u"-2"}}), "Day0.Threshold0.Rate"},
        {u"6", daily({{u"Daily.Day0.ThresholdCount", u"25"}}), "Day0.ThresholdCount"},
        // More days than there are kinds of day: refused before any day is read.
        {u"6", daily({{u"Daily.DayCount", u"12"}}), "DayCount"},
        {u"6", daily({{u"Daily.DayCount", u"3000000"}}), "DayCount"},
    };
    int key = 0;
    for (const auto& entry : cases) {
        // Each case gets its own number and so its own rule name. The accepted rules stay in the
        // table without getting in the way of the later counts.
        const std::u16string name = std::u16string(Vantrel::DecimalText(++key).GetView());
        Fields fields = NewRule(name, entry.type, entry.fields);
        const std::string label = FormModuleStandIn::Narrow(String(fields.back().first)) + "=" +
                                  FormModuleStandIn::Narrow(String(fields.back().second));
        if (!entry.refusedField) {
            EXPECT_EQ(Run(u"updateovertime", fields), "") << label;
            // An accepted case must leave no error variable, besides returning no error page.
            EXPECT_EQ(admin->Var("_errortype"), "<unset>") << label << " " << Error();
            continue;
        }
        EXPECT_EQ(Run(u"updateovertime", fields), "admin/form") << label;
        // One side is made a string so that the texts are compared; two char16_t pointers would
        // compare addresses.
        const std::string group = entry.type == std::u16string(u"5")   ? "BiConditionalAnd."
                                  : entry.type == std::u16string(u"2") ? "SingleCondition."
                                                                       : "Daily.";
        // The full field name is put together again, for example
        // 'Overtime1.BiConditionalAnd.DailyOvertimeGreaterStart' for the first case.
        EXPECT_EQ(Error(), "Error.InvalidEntry on 'Overtime" +
                               FormModuleStandIn::Narrow(String(name)) + "." + group +
                               entry.refusedField + "'")
            << label;
        // Looks for this case's name alone, because rules accepted earlier are still stored.
        EXPECT_EQ(Count(u"FROM OvertimeRule WHERE Name = 'Rule " + name + u"'"), 0) << label;
    }
}

TEST_P(RulePagesTest, RulesAreSavedInTheOrderOfTheirKeysUntilOneFails) {
    if (IsSkipped())
        return;
    // One posted field is enough for type 5; the remaining parameters may be left out.
    const Fields both = {{u"BiConditionalAnd.DailyOvertimeGreaterStart", u"9"}};
    // Key 3 is put into the form ahead of key 1 on purpose, to tell the order of posting from the
    // order of the numbers.
    Fields fields = NewRule(u"3", u"5", both);
    // Every list from NewRule starts with its own function field; it is dropped here so that the
    // form carries one.
    for (auto& field : NewRule(u"1", u"5", both))
        if (field.first != u"function")
            fields.push_back(field);
    // A key with a letter is no rule.
    fields.emplace_back(u"Overtime1a.Name", u"");
    // The blank name under "1a" would be refused if that key were taken for a rule, so a success
    // shows it was passed over.
    EXPECT_EQ(Run(u"updateovertime", fields), "");
    // The lower id went to Rule 3, so rules are saved in the order in which their keys were
    // posted, not in numeric order.
    EXPECT_LT(RuleId(u"OvertimeRule", u"Rule 3").Value(),
              RuleId(u"OvertimeRule", u"Rule 1").Value());
    EXPECT_EQ(Count(u"FROM OvertimeRule"), 2);

    // The second of three fails: the first is saved, the third is not reached.
    fields = NewRule(u"4", u"5", both);
    for (const auto& key : {u"5", u"6"})
        for (auto& field : NewRule(key, u"5", both))
            if (field.first != u"function")
                fields.push_back(field);
    // A name of blanks alone counts as empty, which makes the middle rule fail.
    for (auto& field : fields)
        if (field.first == u"Overtime5.Name")
            field.second = u"  ";
    EXPECT_EQ(Run(u"updateovertime", fields), "admin/form");
    EXPECT_EQ(Error(), "Error.EmptyRequiredParameter on 'Overtime5.Name'");
    // The form is not saved as one unit: what came before the failure stays, and what comes after
    // it is not tried.
    EXPECT_EQ(Count(u"FROM OvertimeRule WHERE Name IN ('Rule 4', 'Rule 5', 'Rule 6')"), 1);
    EXPECT_EQ(Count(u"FROM OvertimeRule WHERE Name = 'Rule 4'"), 1);

    // "donothing" saves nothing; addmore shows the next form.
    fields = NewRule(u"7", u"5", both);
    // The value is empty, so the mere presence of the field holds back the save.
    fields.emplace_back(u"donothing", u"");
    EXPECT_EQ(Run(u"updateovertime", fields), "");
    EXPECT_EQ(Count(u"FROM OvertimeRule WHERE Name = 'Rule 7'"), 0);
    // Takes off the donothing field, which was added last, so the same rule is posted again and
    // saved this time.
    fields.pop_back();
    fields.emplace_back(u"addmore", u"1");
    fields.emplace_back(u"morepage", u"admin/overtimerule");
    // The page named in morepage is returned in place of the empty text, after the rule has been
    // stored.
    EXPECT_EQ(Run(u"updateovertime", fields), "admin/overtimerule");
    EXPECT_EQ(Count(u"FROM OvertimeRule WHERE Name = 'Rule 7'"), 1);
}

TEST_P(RulePagesTest, RulesInUseAreNotDeletedAndTheirUsersAreListed) {
    if (IsSkipped())
        return;
    // Makes thirty users, numbers 10 to 39, more than the error page lists for one rule. The
    // number is part of both names, so a listed name tells which user it is.
    for (int user = 10; user < 40; ++user) {
        const std::u16string n =
            std::u16string(Vantrel::Utf8ToWide(std::to_string(user).c_str()).GetText());
        InsertUser(*database, (n + u", 'First" + n + u"', 'Last" + n + u"'").c_str());
    }
    // Both tables get rules of the same three names, and the rows are inserted directly because
    // this test is about deletion only.
    for (const auto& name : {u"A", u"B", u"C"}) {
        database->Exec(u"INSERT INTO OvertimeRule (Name, Enabled, TemplateType) VALUES ('" +
                       std::u16string(name) + u"', 1, 5)");
        database->Exec(u"INSERT INTO ValidationRule (Name, Enabled, Type) VALUES ('" +
                       std::u16string(name) + u"', 1, 1)");
    }
    // The database chooses the ids, so the names of the selection fields have to be built from
    // them at run time.
    const auto idText = [&](const std::u16string& table, const std::u16string& name) {
        return std::u16string(
            Vantrel::Utf8ToWide(std::to_string(RuleId(table, name).Value()).c_str()).GetText());
    };
    // Rule B is assigned to 30 users; rule C of the validation rules to one.
    for (int user = 10; user < 40; ++user) {
        const std::u16string n =
            std::u16string(Vantrel::Utf8ToWide(std::to_string(user).c_str()).GetText());
        database->Exec(u"INSERT INTO UserOvertimeRule (UserId, OvertimeRuleId, EffectiveDate, "
                       u"EndDate) VALUES (" +
                       n + u", " + idText(u"OvertimeRule", u"B") +
                       u", '1899-12-31', '2100-01-01')");
    }
    // A single assignment, to user 12, gives the short list that the second deletion reports.
    database->Exec(u"INSERT INTO UserValidationRule (UserId, ValidationRuleId, EffectiveDate, "
                   u"EndDate) VALUES (12, " +
                   idText(u"ValidationRule", u"C") + u", '1899-12-31', '2100-01-01')");

    // The id in each "select_" field picks the rule to delete; all three are ticked although B is
    // in use.
    EXPECT_EQ(Run(u"updateovertime", {{u"function", u"delete"},
                                      {u"deletelist", u"A,B,C"},
                                      {u"select_" + idText(u"OvertimeRule", u"A"), u"on"},
                                      {u"select_" + idText(u"OvertimeRule", u"B"), u"on"},
                                      {u"select_" + idText(u"OvertimeRule", u"C"), u"on"}}),
              "admin/form");
    // A and C are gone although the request ended on the error page: a rule in use does not hold
    // back the deletion of the others.
    EXPECT_EQ(Count(u"FROM OvertimeRule"), 1);
    EXPECT_EQ(Count(u"FROM OvertimeRule WHERE Name = 'B'"), 1);
    // The refused deletion of B must leave its thirty assignments in place.
    EXPECT_EQ(Count(u"FROM UserOvertimeRule"), 30);
    EXPECT_EQ(admin->Var("_error"),
              "The following overtime rules could not be deleted because they are currently "
              "assigned to users.  Please remove each rule from all assigned users and try again.");
    EXPECT_EQ(admin->Var("_errorfield"), "Delete");
    // The posted list is still there for the error page to use, and still names the rules that
    // were deleted.
    EXPECT_EQ(admin->Var("deletelist"), "A,B,C");
    // Only refused rules are counted and numbered, so B is Rule0 although it was the second one
    // ticked.
    EXPECT_EQ(admin->Var("_error.RuleCount"), "1");
    EXPECT_EQ(admin->Var("_error.Rule0.Name"), "B");
    // At most 25 users are listed for a rule, and the truncation value holds the rest: 30 - 25 =
    // 5.
    EXPECT_EQ(admin->Var("_error.Rule0.UserCount"), "25");
    EXPECT_EQ(admin->Var("_error.Rule0.UserListTruncated"), "5");
    // The last-read assignment first: users 39 down to 15.
    EXPECT_EQ(admin->Var("_error.Rule0.User0.Name"), "First39 Last39");
    // Index 24 is the last one listed: counting down from 39 gives 39 - 24 = 15.
    EXPECT_EQ(admin->Var("_error.Rule0.User24.Name"), "First15 Last15");
    EXPECT_EQ(admin->Var("_error.Rule0.User25.Name"), "<unset>");

    // The validation rules alike, with their own message; a short list is not truncated.
    EXPECT_EQ(Run(u"updatevalidationrule", {{u"function", u"delete"},
                                            {u"select_" + idText(u"ValidationRule", u"C"), u""},
                                            {u"select_" + idText(u"ValidationRule", u"A"), u""}}),
              "admin/form");
    // A was deleted, C was refused and B was not ticked, which leaves two. The selection fields
    // had empty values this time, so their presence is what counts.
    EXPECT_EQ(Count(u"FROM ValidationRule"), 2);
    // Compares the first 39 characters, which is the length of the expected text and reaches the
    // words that differ from the overtime message.
    EXPECT_EQ(admin->Var("_error").substr(0, 39), "The following timesheet rules could not");
    EXPECT_EQ(admin->Var("_error.Rule0.Name"), "C");
    EXPECT_EQ(admin->Var("_error.Rule0.UserCount"), "1");
    // The variable is absent, not "0", when the whole list fits.
    EXPECT_EQ(admin->Var("_error.Rule0.UserListTruncated"), "<unset>");
    EXPECT_EQ(admin->Var("_error.Rule0.User0.Name"), "First12 Last12");
    // No deletelist was posted this time, so it is set but empty and the "A,B,C" of the earlier
    // request is gone.
    EXPECT_EQ(admin->Var("deletelist"), "");

    // Nothing selected: nothing deleted, no error.
    EXPECT_EQ(Run(u"updatevalidationrule", {{u"function", u"delete"}}), "");
    // The error of the request before does not carry over into this one.
    EXPECT_EQ(admin->Var("_error"), "<unset>");
    // A selection that is no number ends the request.
    EXPECT_ANY_THROW(Run(u"updatevalidationrule", {{u"function", u"delete"}, {u"select_x", u""}}));
    // The exception came before anything was deleted.
    EXPECT_EQ(Count(u"FROM ValidationRule"), 2);
}

TEST_P(RulePagesTest, ValidationRulesAreSavedWithTheirPostedConditions) {
    if (IsSkipped())
        return;
    // Builds the three fields of one condition. An empty key gives
    // "ValidationRule.Condition.Range", and key 1 gives "ValidationRule.Condition1.Range".
    const auto condition = [](const std::u16string& key, const std::u16string& range,
                              const std::u16string& op, const std::u16string& value) {
        const std::u16string prefix = u"ValidationRule.Condition" + key + u".";
        return Fields{
            {prefix + u"Range", range}, {prefix + u"Operator", op}, {prefix + u"Value", value}};
    };
    Fields fields = {{u"function", u"update"}, {u"ValidationRule.Name", u" Max "}};
    // The keys are empty, 1 and 7: gaps in the numbering are allowed, and an empty key counts as a
    // condition of its own.
    for (const auto& c : {condition(u"", u"day", u">", u"10"), condition(u"1", u"week", u"<", u"1"),
                          condition(u"7", u"period", u"=", u"3")})
        fields.insert(fields.end(), c.begin(), c.end());
    EXPECT_EQ(Run(u"updatevalidationrule", fields), "") << Error();
    // The name is kept as posted.
    const VSQLDatum id = RuleId(u"ValidationRule", u" Max ");
    // The rule is loaded again from the database, so this counts what was stored.
    EXPECT_EQ(VBLTimesheetRule(db, id).GetConditionCount(), 3);

    // Posted again with keys 2 and 0 only: two conditions, key 2 first.
    const std::u16string idText(Vantrel::Utf8ToWide(std::to_string(id.Value()).c_str()).GetText());
    // The Id turns this into an edit of the same rule. The new name has no blanks around it, and
    // the Count at the end of the test relies on that one rule still being there.
    fields = {{u"function", u"update"},
              {u"ValidationRule.Id", idText},
              {u"ValidationRule.Name", u"Max"},
              {u"ValidationRule.Enabled", u"0"}};
    for (const auto& c :
         {condition(u"2", u"WEEK", u">=", u"40.50"), condition(u"0", u"day", u"<=", u"12")})
        fields.insert(fields.end(), c.begin(), c.end());
    // Day types are posted for condition 2 alone, which leaves condition 0 without any.
    fields.emplace_back(u"ValidationRule.Condition2.DayTypes.All", u"0");
    fields.emplace_back(u"ValidationRule.Condition2.DayTypes.WorkDays", u"1");
    fields.emplace_back(u"ValidationRule.Condition2.DayTypes.Holidays", u"1");
    EXPECT_EQ(Run(u"updatevalidationrule", fields), "") << Error();
    // Built after the second post, so it holds the replaced conditions: the three earlier ones are
    // gone and not merged with the new two.
    VBLTimesheetRule rule(db, id);
    ASSERT_EQ(rule.GetConditionCount(), 2);
    EXPECT_FALSE(rule.IsEnabled());
    // Index 0 is the condition posted with key 2, since the stored order follows the form.
    const VVariableList& first = rule.GetCondition(0).GetVariables();
    const auto value = [&](const VVariableList& variables, const char16_t* name) {
        return FormModuleStandIn::Narrow(variables.GetValue(String(name)));
    };
    // The range is recognised in capitals and kept in the spelling that was posted.
    EXPECT_EQ(value(first, u"range"), "WEEK");
    EXPECT_EQ(value(first, u"operator"), ">=");
    EXPECT_EQ(value(first, u"value"), "40.5000"); // the default numeric format
    // With "all" set to 0, the kinds that were ticked are stored as one list separated by commas.
    EXPECT_EQ(value(first, u"dayTypes"), "WorkDays,Holidays");
    // A condition posted without day types has an empty list instead of a default one.
    EXPECT_EQ(value(rule.GetCondition(1).GetVariables(), u"dayTypes"), "");

    // Posted with no condition: the rule loses them all.
    EXPECT_EQ(Run(u"updatevalidationrule", {{u"function", u"update"},
                                            {u"ValidationRule.Id", idText},
                                            {u"ValidationRule.Name", u"Max"}}),
              "");
    // Leaving the conditions out of the form is not the same as leaving them unchanged: each save
    // replaces the whole set.
    EXPECT_EQ(Count(u"FROM ValidationRuleSettings WHERE ValidationRuleId = " + idText), 0);

    // Each row is the faulty part of a form that the loop completes. A condition with a range but
    // no operator or value is reported without a field, while a wrong value is reported on its own
    // field.
    const struct {
        Fields fields;
        std::string error;
    } refused[] = {
        {condition(u"0", u"month", u">", u"1"),
         "Error.InvalidEntry on 'ValidationRule.Condition0.Range'"},
        {condition(u"0", u"day", u"<>", u"1"),
         "Error.InvalidEntry on 'ValidationRule.Condition0.Operator'"},
        {condition(u"0", u"day", u">", u""),
         "Error.InvalidEntry on 'ValidationRule.Condition0.Value'"},
        {{{u"ValidationRule.Condition0.Range", u"day"}}, "Error.UndefinedParameter on ''"},
        {{{u"ValidationRule.Condition0.Range", u"day"},
          {u"ValidationRule.Condition0.Operator", u">"},
          {u"ValidationRule.Condition0.Value", u"1"},
          {u"ValidationRule.Condition0.DayTypes.All", u"maybe"}},
         "Error.InvalidEntry on 'ValidationRule.Condition0.DayTypes.All'"},
        {{{u"ValidationRule.Name", u"   "}},
         "Error.EmptyRequiredParameter on 'ValidationRule.Name'"},
        {{{u"ValidationRule.Id", u"999"}}, "Error.Unspecified on ''"},
        // A second rule of an existing name.
        {{{u"ValidationRule.Name", u"max"}}, "Error.AlreadyExists on ''"},
    };
    int kept = 0;
    for (const auto& entry : refused) {
        const std::string keptName = "Kept" + std::to_string(kept++);
        // A valid rule with key 1 is posted ahead of the faulty one, under a new name each time,
        // to show that an earlier success outlives the later failure.
        Fields posted = {
            {u"function", u"update"},
            {u"ValidationRule1.Name", Vantrel::Utf8ToWide(keptName.c_str()).GetText()}};
        // Cases about the name bring their own. The others get "Other", so a missing name cannot
        // be the cause of the refusal.
        bool named = false;
        for (const auto& field : entry.fields)
            named = named || field.first == u"ValidationRule.Name";
        if (!named)
            posted.emplace_back(u"ValidationRule.Name", u"Other");
        posted.insert(posted.end(), entry.fields.begin(), entry.fields.end());
        EXPECT_EQ(Run(u"updatevalidationrule", posted), "admin/form");
        EXPECT_EQ(Error(), entry.error);
        // No part of the refused rule may remain, even where its name was valid and only a
        // condition was wrong.
        EXPECT_EQ(Count(u"FROM ValidationRule WHERE Name = 'Other'"), 0);
    }
    // The rule of the earlier key stays saved each time.
    EXPECT_EQ(Count(u"FROM ValidationRule WHERE Name LIKE 'Kept%'"), kept);
    // The eight cases leave eight "Kept" rules, and "Max" makes nine. The refused "max" is not
    // among them, so names that differ only in case count as the same.
    EXPECT_EQ(Count(u"FROM ValidationRule"), kept + 1);
}

TEST_P(RulePagesTest, NotificationTemplatesAndTheirLanguageVersionsAreEdited) {
    if (IsSkipped())
        return;
    // A new company's template 5 is made again with the test's settings.
    database->Exec(u"DELETE FROM EmailNotifyTmpltContent WHERE TemplateId = 5");
    // The language versions refer to the template by its id and are therefore removed before it.
    database->Exec(u"DELETE FROM EmailNotifyTmplt WHERE Id = 5");
    // The starting values are enabled, a reply address and an offset of 2. They differ from what
    // is posted later, so a field that changes without being posted would show.
    database->Exec(u"INSERT INTO EmailNotifyTmplt (Id, NotifyTypeName, Disabled, ReplyTo, "
                   u"NotificationOffset, AttachOfflineTS, ReadOnly) VALUES (5, 'Reminder', 0, "
                   u"'old@example.com', 2, 0, 0)");
    // One version, for language 1, exists at the start; the second request changes it and adds
    // another.
    database->Exec(u"INSERT INTO EmailNotifyTmpltContent (TemplateId, LanguageId, Subject, Body) "
                   u"VALUES (5, 1, 'Old', 'Old body')");
    const char16_t* module = u"updateemailnotificationtemplate";

    // Only what is posted changes.
    EXPECT_EQ(Run(module, {{u"function", u"update"},
                           {u"EmailNotificationTemplate5.Id", u"5"},
                           {u"EmailNotificationTemplate5.Disabled", u"1"}}),
              "");
    // Disabled was posted and changed, while the offset and the reply address still hold their
    // starting values.
    EXPECT_EQ(Count(u"FROM EmailNotifyTmplt WHERE Disabled = 1 AND NotificationOffset = 2 AND "
                    u"ReplyTo = 'old@example.com'"),
              1);

    // The language is added first because the next form posts a version for it.
    database->Exec(u"INSERT INTO Language (Id, Name, ISOName) VALUES (7, 'Other', 'xx')");
    // This form uses an empty key where the one before used 5; the Id field is what names the
    // template. Content0 changes the existing version of language 1, and Content1 creates one for
    // language 7.
    EXPECT_EQ(Run(module, {{u"function", u"update"},
                           {u"EmailNotificationTemplate.Id", u"5"},
                           {u"EmailNotificationTemplate.AttachOffline", u"1"},
                           {u"EmailNotificationTemplate.ReplyTo", u""},
                           {u"EmailNotificationTemplate.Offset", u"-3"},
                           {u"EmailNotificationTemplate.TimeOfDay", u"08:30"},
                           {u"EmailNotificationTemplate.Content0.LanguageId", u"1"},
                           {u"EmailNotificationTemplate.Content0.Subject", u"Due soon"},
                           {u"EmailNotificationTemplate.Content1.LanguageId", u"7"},
                           {u"EmailNotificationTemplate.Content1.Subject", u"Bientot"},
                           {u"EmailNotificationTemplate.Content1.Body", u"Texte"}}),
              "")
        << Error();
    // A reply address posted empty is cleared, unlike one that is not posted. Negative offsets are
    // accepted, and for the time of day the test asks only that something was stored.
    EXPECT_EQ(Count(u"FROM EmailNotifyTmplt WHERE AttachOfflineTS = 1 AND NotificationOffset = -3 "
                    u"AND ReplyTo = '' AND TimeOfDay IS NOT NULL"),
              1);
    // Just the subject was posted for this version, so its old body must remain.
    EXPECT_EQ(Count(u"FROM EmailNotifyTmpltContent WHERE TemplateId = 5 AND LanguageId = 1 AND "
                    u"Subject = 'Due soon' AND Body = 'Old body'"),
              1);
    EXPECT_EQ(Count(u"FROM EmailNotifyTmpltContent WHERE LanguageId = 7 AND Body = 'Texte'"), 1);

    // A missing Id is an undefined parameter, an empty one is a wrong entry, and 99 is a number
    // without a template. A version posted with a body but no subject is refused even though
    // language 1 already has a stored subject.
    const struct {
        Fields fields;
        std::string error;
    } refused[] = {
        {{{u"EmailNotificationTemplate.Disabled", u"0"}}, "Error.UndefinedParameter on ''"},
        {{{u"EmailNotificationTemplate.Id", u""}},
         "Error.InvalidEntry on 'EmailNotificationTemplate.Id'"},
        {{{u"EmailNotificationTemplate.Id", u"99"}}, "Error.Unspecified on ''"},
        {{{u"EmailNotificationTemplate.Id", u"5"}, {u"EmailNotificationTemplate.Offset", u""}},
         "Error.InvalidEntry on 'EmailNotificationTemplate.Offset'"},
        {{{u"EmailNotificationTemplate.Id", u"5"},
          {u"EmailNotificationTemplate.TimeOfDay", u"noon-ish"}},
         "Error.InvalidEntry on 'EmailNotificationTemplate.TimeOfDay'"},
        {{{u"EmailNotificationTemplate.Id", u"5"},
          {u"EmailNotificationTemplate.Disabled", u"0"},
          {u"EmailNotificationTemplate.Content0.LanguageId", u"1"},
          {u"EmailNotificationTemplate.Content0.Subject", u"   "}},
         "Error.EmptyRequiredParameter on 'EmailNotificationTemplate.Content0.Subject'"},
        {{{u"EmailNotificationTemplate.Id", u"5"},
          {u"EmailNotificationTemplate.Disabled", u"0"},
          {u"EmailNotificationTemplate.Content0.LanguageId", u"1"},
          {u"EmailNotificationTemplate.Content0.Body", u"Lost"}},
         "Error.EmptyRequiredParameter on ''"},
    };
    for (const auto& entry : refused) {
        // The refusals run on the template as the second request left it, disabled and with offset
        // -3. The two content cases also post Disabled as 0, so a partial save would show in the
        // count after the loop.
        Fields posted = {{u"function", u"update"}};
        posted.insert(posted.end(), entry.fields.begin(), entry.fields.end());
        EXPECT_EQ(Run(module, posted), "admin/form");
        EXPECT_EQ(Error(), entry.error);
    }
    // Nothing of a refused template was saved.
    EXPECT_EQ(Count(u"FROM EmailNotifyTmplt WHERE Disabled = 1 AND NotificationOffset = -3"), 1);
    EXPECT_EQ(Count(u"FROM EmailNotifyTmpltContent WHERE Body = 'Lost'"), 0);
    // The versions of languages 1 and 7 are still the only two; no refused form added or removed
    // one.
    EXPECT_EQ(Count(u"FROM EmailNotifyTmpltContent WHERE TemplateId = 5"), 2);
}

INSTANTIATE_PRODUCTS(RulePagesTest);
