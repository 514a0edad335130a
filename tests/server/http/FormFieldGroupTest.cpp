// The posted-form field tree: groups under prefixes, required fields, row keys and typed
// reading of posted texts.
#include "server/http/VFormFieldGroup.h"

#include "base/TempFolder.h"
#include "data/VFormatProvider.h"
#include "data/VSQLDatum.h"
#include "server/http/VFormData.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Vantrel::String;

namespace {

// The size goes along with the pointer, so the parser needs no terminating zero to find the end of
// the text.
void Post(VFormData& form, const std::string& text) {
    form.ParseUrlEncoded(text.data(), static_cast<unsigned int>(text.size()));
}

// Renders each field as "name=value", with " *" behind a required one, in the group's own order.
// One comparison of the resulting vector thus checks order, relative names, values and required
// marks together.
std::vector<std::string> Names(const VFormFieldGroup& group) {
    std::vector<std::string> names;
    for (unsigned int i = 0; i < group.GetCount(); ++i)
        names.push_back(Utf8(group.GetAt(i).GetName()) + "=" + Utf8(group.GetAt(i).GetValue()) +
                        (group.GetAt(i).IsRequired() ? " *" : ""));
    return names;
}

// The array starts with a "stale" entry on purpose. The expected lists don't contain it, so the
// checks hold only if ListKeys empties the array before filling it; plain appending would leave
// "stale" at the front of the result.
std::vector<std::string> Keys(const VFormFieldGroup& group, const char16_t* prefix,
                              const char16_t* separator, const char16_t* allowed) {
    VStringArray keys;
    keys.AddStringCopy(String(u"stale"));
    group.ListKeys(keys, String(prefix), String(separator), String(allowed));
    std::vector<std::string> result;
    for (unsigned int i = 0; i < keys.GetCount(); ++i)
        result.push_back(Utf8(*keys.Get(i)));
    return result;
}

} // namespace

TEST(FormFieldGroupTest, GroupsTakeTheFieldsUnderTheirPrefix) {
    VFormData form;
    // The "*" marks the field as required and is no part of its name: "*Rule3.Name" reads back as
    // "Rule3.Name". Rule3.Name is posted twice, and the group keeps both fields, each with its own
    // required mark.
    Post(form, "Currency.Id=7&*Rule3.Name=Overtime&Rule3.Value=1.5&rule12.Name=x&Other=1"
               "&Rule3.Name=Late");
    VFormFieldGroup root(nullptr, form);
    EXPECT_EQ(root.GetPrefix().GetLength(), 0u);
    EXPECT_EQ(Names(root),
              (std::vector<std::string>{"Currency.Id=7", "Rule3.Name=Overtime *", "Rule3.Value=1.5",
                                        "rule12.Name=x", "Other=1", "Rule3.Name=Late"}));

    // The prefix matches in any case and is cut off the names, so "RULE" turns "rule12.Name" into
    // "12.Name" and leaves out Currency.Id and Other.
    VFormFieldGroup rules(form, String(u"RULE"));
    EXPECT_EQ(Names(rules), (std::vector<std::string>{"3.Name=Overtime *", "3.Value=1.5",
                                                      "12.Name=x", "3.Name=Late"}));
    // The full name is the group's prefix as the caller wrote it plus the rest of the posted name:
    // "RULE" and "12.Name", although "rule12.Name" was posted.
    EXPECT_EQ(Utf8(rules.GetAt(2).GetFullName()), "RULE12.Name");

    // The sub-group names its fields relative to the longer prefix and gives the whole posted
    // name back.
    VFormFieldGroup rule3 = root.GetSubGroup(String(u"Rule3."));
    EXPECT_EQ(Utf8(rule3.GetPrefix()), "Rule3.");
    EXPECT_EQ(Names(rule3),
              (std::vector<std::string>{"Name=Overtime *", "Value=1.5", "Name=Late"}));
    EXPECT_EQ(Utf8(rule3.FindField(String(u"name")).GetFullName()), "Rule3.Name");
    // Prefixes add up through nested groups: "RULE", then "3.", then the field "Value" give
    // "RULE3.Value".
    EXPECT_EQ(Utf8(rules.GetSubGroup(String(u"3.")).GetAt(1).GetFullName()), "RULE3.Value");

    // The latest of two fields with the same name is found.
    EXPECT_EQ(Utf8(rule3.FindField(String(u"Name")).GetValue()), "Late");
    EXPECT_TRUE(rule3.HasField(String(u"VALUE")));

    // A name that was not posted gives the empty field.
    const VFormField& missing = rule3.FindField(String(u"Missing"));
    EXPECT_FALSE(missing.IsPresent());
    EXPECT_TRUE(missing.GetValue().IsEmpty());
    EXPECT_FALSE(rule3.HasField(String(u"Missing")));

    // Removal ignores case and takes out both fields of that name, Overtime and Late, not just the
    // latest one that FindField would return.
    rule3.RemoveField(String(u"name"));
    EXPECT_EQ(Names(rule3), (std::vector<std::string>{"Value=1.5"}));

    // Groups copy what they need: the form may change afterwards.
    VFormFieldGroup copy(rules);
    form.Reset();
    EXPECT_EQ(Names(copy), Names(rules));
    EXPECT_EQ(Utf8(copy.GetAt(0).GetFullName()), "RULE3.Name");

    try {
        // The count is the first index out of range. Unlike a search by name, which answers a miss
        // with the empty field, reading by position raises an error.
        copy.GetAt(copy.GetCount());
        ADD_FAILURE() << "no error";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), Vantrel::ERROR_OUTOFRANGE);
    }

    // A group moved into another hands over its fields in their order and keeps none.
    const std::vector<std::string> before = Names(copy);
    VFormFieldGroup moved(std::move(copy));
    EXPECT_EQ(Names(moved), before);
    EXPECT_EQ(Utf8(moved.GetPrefix()), "RULE");
    EXPECT_EQ(Utf8(moved.GetAt(1).GetFullName()), "RULE3.Value");
    // The moved-from group can still be asked: it counts zero fields, and a search in it ends at
    // the empty field.
    EXPECT_EQ(copy.GetCount(), 0u);
    EXPECT_FALSE(copy.FindField(String(u"3.Name")).IsPresent());
}

TEST(FormFieldGroupTest, RequiredFields) {
    VFormData form;
    // "%20%09" decodes to a blank and a tab. A required field holding only such characters counts
    // as empty, just like Name with no text at all, while Title is not looked at because it is not
    // required.
    Post(form, "Title=x&*Name=&*Code=%20%09&*Kept=1");
    VFormFieldGroup group(nullptr, form);
    EXPECT_TRUE(group.HasEmptyRequiredField());
    const VFormField& first = group.GetFirstEmptyRequiredField();
    EXPECT_EQ(Utf8(first.GetFullName()), "Name");
    EXPECT_TRUE(first.IsRequired());
    EXPECT_TRUE(group.FindField(String(u"Code")).IsBlank());
    EXPECT_FALSE(group.FindField(String(u"Kept")).IsBlank());

    group.RemoveField(String(u"Name"));
    // The group is asked again after the removal instead of reading first, a reference taken
    // before the fields changed.
    EXPECT_EQ(Utf8(group.GetFirstEmptyRequiredField().GetName()), "Code");
    group.RemoveField(String(u"Code"));
    EXPECT_FALSE(group.HasEmptyRequiredField());
    EXPECT_FALSE(group.GetFirstEmptyRequiredField().IsPresent());
}

TEST(FormFieldGroupTest, ListKeysFindsRowKeysOnce) {
    VFormData form;
    // A key is the text between the prefix and the next separator, listed in the order first seen:
    // "rule5.a.b" gives "5" and "Rule.Name" gives the empty key. Rule4 and Rule7 have no separator
    // and RuleX has a character that is not allowed, so none of them adds a key.
    Post(form, "Rule3.Name=a&Rule3.Value=b&Rule12.Name=c&RuleX.Name=d&Rule4&rule5.a.b=e"
               "&Rule.Name=f&Rule%u0663.Name=g&Rule7=h");
    VFormFieldGroup group(nullptr, form);
    EXPECT_EQ(Keys(group, u"Rule", u".", u"0123456789"),
              (std::vector<std::string>{"3", "12", "5", ""}));
    // Keys are taken once in whatever case they were seen first; case matters for the
    // allowed characters.
    VFormData letters;
    Post(letters, "Row.a.x=1&Row.A.y=2&Row.b.x=3&Row.C.x=4");
    VFormFieldGroup rows(nullptr, letters);
    // The prefix matches "Row." in any case, yet "C" is dropped because only the lower-case letter
    // is allowed.
    EXPECT_EQ(Keys(rows, u"row.", u".", u"abc"), (std::vector<std::string>{"a", "b"}));
    // Characters from 1024 on are never allowed.
    EXPECT_EQ(Keys(group, u"Rule", u".", u"\u0663"), (std::vector<std::string>{""}));
}

TEST(FormFieldGroupTest, FieldsReadIntoTypedValues) {
    VFormData form;
    Post(form, "Empty=&Number=42&Word=abc&Flag=1&Off=0&Day=05%2F03%2F2024&Text=hello");
    VFormFieldGroup group(nullptr, form);
    const VFormField& empty = group.FindField(String(u"Empty"));

    VSQLInt nullable(SQL_NULLABLE);
    // The 9 is there so that the null found afterwards must come from reading the empty text. The
    // same text is refused by the plain integer below, which can't be null.
    nullable.SetValue(int32_t(9));
    EXPECT_TRUE(empty.GetDatum(nullable));
    EXPECT_TRUE(nullable.IsNull());

    VSQLInt strict;
    EXPECT_FALSE(empty.GetDatum(strict));

    // For a text datum the empty string is a value of its own, so it is stored as such and not as
    // null.
    VSQLVarchar text;
    EXPECT_TRUE(empty.GetDatum(text));
    EXPECT_FALSE(text.IsNull());
    EXPECT_TRUE(text.ValueString().IsEmpty());

    // An empty end of a date range leaves it open: from becomes the smallest date and to the
    // largest. That holds for to even though it is nullable, and its nullable flag survives the
    // read.
    VSQLDateMin from;
    VSQLDateMax to(SQL_NULLABLE);
    EXPECT_TRUE(empty.GetDatum(from));
    EXPECT_TRUE(empty.GetDatum(to));
    EXPECT_EQ(from, VSQLDatum::MinDate());
    EXPECT_EQ(to, VSQLDatum::MaxDate());
    EXPECT_EQ(to.GetTypeWord() & SQL_NULLABLE, SQL_NULLABLE);

    int number = 0;
    EXPECT_TRUE(group.FindField(String(u"Number")).GetInt(number));
    EXPECT_EQ(number, 42);
    EXPECT_FALSE(group.FindField(String(u"Word")).GetInt(number));
    EXPECT_FALSE(group.FindField(String(u"Missing")).GetInt(number));

    // Starting at 7, which is neither expected result, shows that GetBool writes the flag itself.
    uint8_t flag = 7;
    EXPECT_TRUE(group.FindField(String(u"Flag")).GetBool(flag));
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(group.FindField(String(u"Off")).GetBool(flag));
    EXPECT_EQ(flag, 0);

    VSQLText longText;
    EXPECT_TRUE(group.FindField(String(u"Text")).GetDatum(longText));
    EXPECT_EQ(Utf8(longText.ValueString()), "hello");

    // With a provider the field reads by the provider's format.
    VFormatProvider dayFirst;
    // "05/03/2024" could be read two ways: day first it is 5 March, month first it would be 3 May.
    // The expected "2024-03-05" proves that the provider's format was used.
    dayFirst.SetFormat(TYPE_DATE, u"%d/%m/%Y");
    VFormFieldGroup withProvider(&dayFirst, form);
    VSQLDate day;
    EXPECT_TRUE(withProvider.FindField(String(u"Day")).GetDatum(day));
    EXPECT_EQ(Utf8(day.Format(u"%Y-%m-%d")), "2024-03-05");
    // The sub-group under "D" knows the field Day as "ay" and reads it by the provider of the
    // group it came from.
    EXPECT_TRUE(withProvider.GetSubGroup(String(u"D")).FindField(String(u"ay")).GetDatum(day));
    EXPECT_EQ(Utf8(day.Format(u"%Y-%m-%d")), "2024-03-05");
}
