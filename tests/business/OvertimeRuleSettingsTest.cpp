// The setting map of an overtime rule: names without regard to case, the first value kept,
// and values read back in the kind they were written in.
#include "business/rules/OvertimeRuleSettings.h"

#include <gtest/gtest.h>

TEST(OvertimeRuleSettingMap, TypedValuesRoundTrip) {
    OvertimeRuleSettingMap map;
    // Three decimals would expose rounding to cents: 7.996 would come back as 8 and fail the check
    // below.
    map.SetDouble(u"Hours", 7.996);
    map.SetDouble(u"Rate", 1.5);
    map.SetBool(u"On", true);
    map.SetBool(u"Off", false);
    map.SetInt(u"DayCount", 12);
    map.SetString(u"Day0.Day", u"Saturday");

    double hours = 0, rate = 0;
    // Each flag starts at the opposite of its stored value, so a getter that returns true without
    // writing its output is caught.
    bool on = false, off = true;
    int count = 0;
    Vantrel::String day;
    EXPECT_TRUE(map.GetDouble(u"HOURS", hours));
    EXPECT_DOUBLE_EQ(hours, 7.996);
    EXPECT_TRUE(map.GetDouble(u"rate", rate));
    EXPECT_DOUBLE_EQ(rate, 1.5);
    EXPECT_TRUE(map.GetBool(u"On", on));
    EXPECT_TRUE(on);
    EXPECT_TRUE(map.GetBool(u"Off", off));
    EXPECT_FALSE(off);
    EXPECT_TRUE(map.GetInt(u"daycount", count));
    EXPECT_EQ(count, 12);
    EXPECT_TRUE(map.GetString(u"day0.day", day));
    EXPECT_EQ(day.Compare(Vantrel::String(u"Saturday")), 0);
}

TEST(OvertimeRuleSettingMap, AbsentNamesLeaveOutputsAndTheFirstValueStays) {
    OvertimeRuleSettingMap map;
    double hours = 3;
    bool flag = true;
    int count = 4;
    Vantrel::String text(u"left");
    EXPECT_FALSE(map.GetDouble(u"Hours", hours));
    EXPECT_FALSE(map.GetBool(u"Flag", flag));
    EXPECT_FALSE(map.GetInt(u"Count", count));
    EXPECT_FALSE(map.GetString(u"Text", text));
    EXPECT_EQ(hours, 3);
    EXPECT_TRUE(flag);
    EXPECT_EQ(count, 4);
    // A missing name empties the string output, so "left" is gone, while the number and flag
    // getters keep what the caller passed in.
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(map.Contains(u"Hours"));

    map.SetString(u"Operator", u"Greater Than");
    // This name differs from the one above only in case, so it meets an existing entry and its
    // value is dropped without an error.
    map.SetString(u"OPERATOR", u"Less Than");
    EXPECT_TRUE(map.GetString(u"operator", text));
    EXPECT_EQ(text.Compare(Vantrel::String(u"Greater Than")), 0);
}

TEST(OvertimeRuleSettingMap, EmptyAndForeignTexts) {
    OvertimeRuleSettingMap map;
    map.SetString(u"Empty", u"");
    map.SetString(u"Word", u"eight");
    VSQLDateMin start;
    // A real date goes in first, so that finding the year of MinDate afterwards proves the empty
    // text was read and written over it. An empty value counts as present, and GetDatum returns
    // true.
    start.SetDate(2026, 3, 1);
    EXPECT_TRUE(map.GetDatum(u"Empty", start));
    EXPECT_EQ(start.ValueDate().year, VSQLDatum::MinDate().ValueDate().year);
    VSQLText text;
    EXPECT_TRUE(map.GetDatum(u"Empty", text));
    EXPECT_TRUE(text.ValueString().IsEmpty());
    // A text that is no number is the data layer's parse error, the output untouched.
    double hours = 3;
    EXPECT_THROW(map.GetDouble(u"Word", hours), VException);
    EXPECT_EQ(hours, 3);
}
