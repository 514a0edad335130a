// Timesheet validation rules stored in ValidationRule and ValidationRuleSettings, on a live
// database.
#include "business/BusinessDbFixture.h"
#include "business/BusinessTestValues.h"
#include "business/RefusalCheck.h"
#include "business/rules/TimesheetRuleStore.h"
#include "data/VSQLQuery.h"

// Checks that a timesheet rule and its conditions survive the trip through two tables: one
// ValidationRule row for the rule, and ValidationRuleSettings rows keyed by rule, condition index
// and setting name. ThreeConditionRule builds an unsaved rule, the tests save, reload, change or
// delete it, and Settings and Conditions show the stored and the loaded side. Each condition is
// stored as four rows, so the row counts tell how many conditions are stored. Other tests write
// rows by hand to show how gaps are filled when a rule is loaded.
class DbValidationRuleStore : public BusinessDb {
protected:
    // A rule of three conditions: day WorkDays >= 8, week <= 40, period >= 80.
    VBLTimesheetRule ThreeConditionRule(const char16_t* name) {
        VBLTimesheetRule rule(db);
        rule.SetName(name);
        rule.SetDescription(u"Full weeks");
        rule.SetEnabled(1);
        // A created condition starts from the defaults. Setting just the day types and operator
        // leaves the range at day and the value at 8.
        auto day = rule.CreateCondition(0);
        day->SetValue(u"dayTypes", u"WorkDays");
        day->SetValue(u"operator", u">=");
        rule.AddCondition(day);
        // The day types are left alone here and for the period, so both print as All.
        auto week = rule.CreateCondition(0);
        week->SetValue(u"range", u"week");
        week->SetValue(u"operator", u"<=");
        week->SetValue(u"value", u"40");
        rule.AddCondition(week);
        auto period = rule.CreateCondition(0);
        period->SetValue(u"range", u"period");
        period->SetValue(u"operator", u">=");
        period->SetValue(u"value", u"80");
        rule.AddCondition(period);
        return rule;
    }
    // Counts the settings rows of the rule, or of one condition when an index is given. A negative
    // index means no index filter, because 0 is a real condition.
    int Settings(const VSQLDatum& ruleId, int index = -1) {
        VSQLQuery condition = WhereEqual(u"ValidationRuleId", ruleId);
        if (index >= 0)
            condition = WhereAnd(condition,
                                 WhereEqual(u"ConditionIndex", VSQLInt::VSQLIntFromValue(index)));
        return CountRows(u"ValidationRuleSettings", &condition);
    }
    // Writes the conditions in index order, for example "week[All] <= 40", so one comparison
    // covers number, order and values.
    std::string Conditions(VBLTimesheetRule& rule) {
        std::string text;
        for (int i = 0; i < rule.GetConditionCount(); ++i)
            text += (i ? ", " : "") + Narrow(rule.GetCondition(i).ToString());
        return text;
    }
};

TEST_P(DbValidationRuleStore, SavesLoadsAndReplacesTheConditions) {
    VBLTimesheetRule rule = ThreeConditionRule(u"Full weeks");
    rule.Save();
    ASSERT_FALSE(rule.IsNew());
    EXPECT_FALSE(rule.IsChanged());
    // Three conditions of four settings each make 12 rows, including settings left at their
    // defaults.
    EXPECT_EQ(12, Settings(rule.GetId()));
    EXPECT_EQ(4, Settings(rule.GetId(), 2));
    EXPECT_EQ(1,
              Sql(u"SELECT Type FROM ValidationRule WHERE Id = " + Decimal(rule.GetId().Value())));

    VBLTimesheetRule loaded(db, rule.GetId());
    EXPECT_TRUE(loaded == rule);
    EXPECT_EQ("Full weeks", Narrow(loaded.GetName()));
    EXPECT_TRUE(loaded.IsEnabled());
    EXPECT_EQ("day[WorkDays] >= 8, week[All] <= 40, period[All] >= 80", Conditions(loaded));

    // Removing the second of three leaves indices 0 and 1 only.
    loaded.RemoveCondition(1);
    loaded.SetEnabled(0);
    loaded.Save();
    // Two conditions remain, so 8 rows. The period condition moved from index 2 to 1, and the save
    // must also clear the old rows at index 2.
    EXPECT_EQ(8, Settings(rule.GetId()));
    EXPECT_EQ(0, Settings(rule.GetId(), 2));
    VBLTimesheetRule again(db, rule.GetId());
    EXPECT_EQ("day[WorkDays] >= 8, period[All] >= 80", Conditions(again));
    EXPECT_FALSE(again.IsEnabled());
    // The first object still holds three conditions and the enabled flag, as it is not refreshed
    // from the table.
    EXPECT_TRUE(again != rule);

    TimesheetRuleStore store(db);
    EXPECT_TRUE(store.Exists(rule.GetId()));
    again.Delete();
    // Deleting makes the object new again, so the checks below take the Id from the first object,
    // which still has it.
    EXPECT_TRUE(again.IsNew());
    EXPECT_FALSE(store.Exists(rule.GetId()));
    EXPECT_EQ(0, Settings(rule.GetId()));
    EXPECT_EQ(0, CountRows(u"ValidationRule"));
    // A rule never saved deletes nothing.
    VBLTimesheetRule fresh(db);
    fresh.Delete();
    EXPECT_TRUE(fresh.IsNew());
}

// Names clash regardless of case, for an existing rule being renamed as well as for a new one.
TEST_P(DbValidationRuleStore, ANameTakenByAnotherRuleIsRefusedAndChangesNothing) {
    VBLTimesheetRule first = ThreeConditionRule(u"Full weeks");
    first.Save();
    VBLTimesheetRule second = ThreeConditionRule(u"Part weeks");
    second.Save();
    // The condition is removed before the refused save, so 12 rows afterwards show that the stored
    // settings were not touched. The count by the old name shows the same for the rule row.
    second.RemoveCondition(0);
    second.SetName(u"FULL WEEKS");
    ExpectRefused([&] { second.Save(); }, 601, u"VBLOvertimeRule::Save - Record already exists.");
    EXPECT_EQ(12, Settings(first.GetId()));
    EXPECT_EQ(12, Settings(second.GetId()));
    // CountRows takes a pointer, and the address of a temporary cannot be taken directly. The cast
    // gives a const reference to it, and the temporary lives until the whole expression ends,
    // after the count.
    EXPECT_EQ(1, CountRows(u"ValidationRule",
                           &static_cast<const VSQLQuery&>(
                               WhereEqual(u"Name", VSQLText::VSQLTextFromValue(u"Part weeks")))));
    VBLTimesheetRule copy = ThreeConditionRule(u"full weeks");
    ExpectRefused([&] { copy.Save(); }, 601, u"VBLOvertimeRule::Save - Record already exists.");
    // A refused first save must leave the rule without an Id.
    EXPECT_TRUE(copy.IsNew());
    // Saving a rule under its own name is no clash.
    first.SetDescription(u"Changed");
    first.Save();
    // The second save updated the first rule's row: still two rules, and none from the refused
    // copy.
    EXPECT_EQ(2, CountRows(u"ValidationRule"));
}

TEST_P(DbValidationRuleStore, LoadingStartsEachConditionFromTheDefaults) {
    Sql(u"INSERT INTO ValidationRule (Name, Description, Enabled, Type) VALUES ('Odd', NULL, 1, "
        u"1)");
    // The highest Id belongs to the row just inserted, so it has to be read before the next rule
    // goes in.
    const uint32_t odd = static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM ValidationRule"));
    Sql(u"INSERT INTO ValidationRule (Name, Enabled, Type) VALUES ('Bare', 0, 1)");
    const uint32_t bare = static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM ValidationRule"));
    // Each condition has two of its four settings, and the indexes jump from 0 to 5.
    const std::u16string rows[] = {u"0, 'range', 'week'", u"0, 'value', '40'",
                                   u"5, 'operator', '<'", u"5, 'dayTypes', 'Holidays'"};
    for (const auto& row : rows)
        Sql(u"INSERT INTO ValidationRuleSettings (ValidationRuleId, ConditionIndex, Name, "
            u"SettingValue) VALUES (" +
            Decimal(odd) + u", " + row + u")");

    VBLTimesheetRule rule(db, Ref(odd));
    // Condition 0 takes the default operator >, and the stored index 5 becomes the second
    // condition with the default range day and value 8. The gap makes no empty conditions.
    EXPECT_EQ("week[All] > 40, day[Holidays] < 8", Conditions(rule));
    EXPECT_TRUE(rule.GetDescription().IsEmpty());
    // A rule without settings has one default condition; a missing rule none.
    VBLTimesheetRule plain(db, Ref(bare));
    EXPECT_EQ("day[All] > 8", Conditions(plain));
    EXPECT_FALSE(plain.IsEnabled());
    // No row has this Id. Loading it does not throw but leaves an empty rule, without even the
    // default condition.
    VBLTimesheetRule missing(db, Ref(bare + 100));
    EXPECT_EQ(0, missing.GetConditionCount());
    EXPECT_TRUE(missing.GetName().IsEmpty());
}

// Runs the parameterised tests above; TEST_P alone defines them without running them.
INSTANTIATE_BUSINESS_DB(DbValidationRuleStore);
