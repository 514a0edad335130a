// The page variables: one value per name, names alike whatever their ASCII case.
#include "serverpages/VPageVariables.h"

#include "base/TextUtil.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using Vantrel::String;
using Vantrel::ServerPages::VPageVariables;

namespace {

std::u16string Found(const VPageVariables& variables, const char16_t* name) {
    const String* value = variables.FindValue(String(name));
    return value ? std::u16string(value->GetView()) : u"(none)";
}

} // namespace

TEST(PageVariables, NamesAreAlikeWhateverTheirAsciiCase) {
    VPageVariables variables;
    variables.Set(String(u"Module:Timesheet1.Row1.Cell1.Duration"), String(u"1.50"));
    variables.Set(String(u"Grüße"), String(u"umlaut"));
    variables.Set(String(u"_error"), String());
    const struct {
        const char16_t* name;
        const char16_t* value;
    } cases[] = {
        {u"module:timesheet1.row1.cell1.duration", u"1.50"},
        {u"MODULE:TIMESHEET1.ROW1.CELL1.DURATION", u"1.50"},
        {u"module:Timesheet1.Row1.Cell1.Duratio", u"(none)"},
        {u"module:Timesheet1.Row1.Cell1.Durations", u"(none)"},
        {u"GRÜSSE", u"(none)"},
        {u"grüße", u"umlaut"},
        {u"GRüSSE", u"(none)"},
        {u"GRüßE", u"umlaut"},
        {u"_ERROR", u""},
        {u"", u"(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(variables, c.name), c.value) << String(c.name).GetView().size();

    // Ü and ü are two names; a name set again under another ASCII case is one variable.
    variables.Set(String(u"GRÜßE"), String(u"other"));
    EXPECT_EQ(Found(variables, u"Grüße"), u"umlaut");
    EXPECT_EQ(Found(variables, u"grÜßE"), u"other");
    variables.Set(String(u"grÜßE"), String(u"again"));
    EXPECT_EQ(Found(variables, u"GRÜßE"), u"again");
    EXPECT_EQ(Found(variables, u"grüße"), u"umlaut");
    variables.Set(String(u"MODULE:timesheet1.ROW1.cell1.DURATION"), String(u"2"));
    EXPECT_EQ(Found(variables, u"Module:Timesheet1.Row1.Cell1.Duration"), u"2");
    variables.Clear();
    EXPECT_EQ(Found(variables, u"_error"), u"(none)");
}

// Posted fields are lent: the form's own strings stand for the names until a name is set, a
// later field of a name takes its place, and forgetting them leaves the set variables alone.
TEST(PageVariables, LentValuesStandUntilANameIsSetOrTheyAreForgotten) {
    std::vector<std::pair<String, String>> form;
    for (int i = 0; i < 300; ++i)
        form.emplace_back(String(u"Row") + Vantrel::DecimalText(i) + u".Duration",
                          Vantrel::DecimalText(i));
    form.emplace_back(String(u"row7.DURATION"), String(u"posted again"));
    form.emplace_back(String(u"_error"), String(u"posted"));
    VPageVariables variables;
    variables.Set(String(u"_error"), String(u"set before"));
    for (const auto& [name, value] : form)
        variables.Lend(name, value);

    EXPECT_EQ(Found(variables, u"ROW299.duration"), u"299");
    EXPECT_EQ(Found(variables, u"Row7.Duration"), u"posted again");
    EXPECT_EQ(Found(variables, u"Row300.Duration"), u"(none)");
    EXPECT_EQ(Found(variables, u"_error"), u"set before") << "a set variable wins";
    variables.Set(String(u"row1.duration"), String(u"set after"));
    EXPECT_EQ(Found(variables, u"Row1.Duration"), u"set after");
    // Lent, not copied: the form's value is what the variable reads.
    form[2].second = String(u"changed in the form");
    EXPECT_EQ(Found(variables, u"Row2.Duration"), u"changed in the form");

    variables.ForgetLent();
    EXPECT_EQ(Found(variables, u"Row2.Duration"), u"(none)");
    EXPECT_EQ(Found(variables, u"Row1.Duration"), u"set after");
    variables.Lend(form[5].first, form[5].second);
    EXPECT_EQ(Found(variables, u"row5.duration"), u"5");
    variables.Clear();
    EXPECT_EQ(Found(variables, u"Row5.Duration"), u"(none)");
    EXPECT_EQ(Found(variables, u"Row1.Duration"), u"(none)");
}
