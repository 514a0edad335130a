// User-defined field values and the kind and record-kind tables, without a database.
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/BusinessTestValues.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "data/VFormatProvider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One value of every kind.
std::unique_ptr<VBLUserDefinedFieldValue> Make(int kind) {
    // Apart from the none kind, each value carries a payload, so that clearing it is a change the
    // tests can see. The dropdown is the default branch, which also gives the function a return on
    // every path.
    switch (kind) {
    case UDF_NONE:
        return std::make_unique<VBLUserDefinedFieldValueNone>();
    case UDF_TEXT:
        return std::make_unique<VBLUserDefinedFieldValueText>(u"Blue");
    case UDF_DATE:
        return std::make_unique<VBLUserDefinedFieldValueDate>(VSQLDate(2026, 3, 5));
    case UDF_NUMBER:
        return std::make_unique<VBLUserDefinedFieldValueNumber>(N(2.5));
    default:
        return std::make_unique<VBLUserDefinedFieldValueDropdown>(u"Large");
    }
}

// Indexed by kind in KindsNeverMix, so the order must follow the kind codes from UDF_NONE to
// UDF_DROPDOWN.
const char16_t* const classNames[] = {
    u"VBLUserDefinedFieldValueNone", u"VBLUserDefinedFieldValueText",
    u"VBLUserDefinedFieldValueDate", u"VBLUserDefinedFieldValueNumber",
    u"VBLUserDefinedFieldValueDropdown"};

} // namespace

TEST(VBLUserDefinedFieldKinds, TypeTextsAndRecordKinds) {
    // Names match in full and without regard to case. "Dropdown" lacks the hyphen and "Texts" has
    // a letter too many, so both give UDF_NONE instead of an exception.
    const struct {
        const char16_t* text;
        int kind;
    } types[] = {{u"Text", UDF_TEXT},     {u"text", UDF_TEXT},          {u"DATE", UDF_DATE},
                 {u"Number", UDF_NUMBER}, {u"drop-down", UDF_DROPDOWN}, {u"Dropdown", UDF_NONE},
                 {u"", UDF_NONE},         {u"Texts", UDF_NONE}};
    for (const auto& t : types)
        EXPECT_EQ(t.kind, VBLUserDefinedField::GetKindByTypeName(t.text)) << t.kind;
    EXPECT_EQ(u"Drop-down", std::u16string(VBLUserDefinedField::GetTypeName(UDF_DROPDOWN)));
    // The way back is stricter: a code without a type name throws, and that includes 0.
    for (int kind : {0, 5, -1})
        EXPECT_THROW(VBLUserDefinedField::GetTypeName(kind), Vantrel::Exception) << kind;

    const struct {
        const char16_t* prefix;
        int code;
        unsigned int count;
    } entities[] = {{u"User", 0, 5},          {u"Department", 1, 12},    {u"Client", 2, 12},
                    {u"EmployeeType", 3, 5},  {u"Task", 4, 10},          {u"ReportPeriod", 5, 5},
                    {u"TaskTimesheet", 6, 5}, {u"TimesheetEntry", 7, 5}, {u"ExpenseEntry", 8, 5}};
    // Prefix to code and code to name must be inverse to each other, since both serve the same
    // record kinds.
    for (const auto& e : entities) {
        EXPECT_EQ(e.code, VBLUserDefinedField::GetObjectByPreferencePrefix(e.prefix));
        EXPECT_EQ(std::u16string(e.prefix), VBLUserDefinedField::GetEntityName(e.code));
        EXPECT_EQ(e.count, VBLUserDefinedField::GetFieldCount(e.code));
    }
    EXPECT_EQ(UDF_DEPARTMENT, VBLUserDefinedField::GetObjectByPreferencePrefix(u"department"));
    // Caught by hand, not with EXPECT_THROW, because the code and message are checked too.
    // ADD_FAILURE covers the case that nothing is thrown.
    try {
        VBLUserDefinedField::GetObjectByPreferencePrefix(u"Project");
        ADD_FAILURE() << "no such record kind";
    } catch (const VBLObjectSoftException& e) {
        EXPECT_EQ(618, e.GetCode());
        EXPECT_EQ(u"VBLUserDefinedField::GetObjectByPreferencePrefix - Invalid prefix.",
                  Text(e.GetMessage()));
    }
    // One past the last record kind, 8.
    EXPECT_THROW(VBLUserDefinedField::GetEntityName(9), Vantrel::Exception);
    // The field index counts from 0 but the key from 1, so index 2 gives info3. Index 9 below is
    // the last of Task's ten fields.
    EXPECT_EQ(u"Department.info3", Text(VBLUserDefinedField::GetPreferenceKey(1, 2)));
    EXPECT_EQ(u"Task.info10", Text(VBLUserDefinedField::GetPreferenceKey(4, 9)));
}

TEST(VBLUserDefinedFieldValue, KindsNeverMix) {
    // Tries the 25 pairs of kinds: 5 equal ones, which compare equal though built separately, and
    // 20 mixed ones, whose assignment must throw.
    for (int to = UDF_NONE; to <= UDF_DROPDOWN; ++to) {
        for (int from = UDF_NONE; from <= UDF_DROPDOWN; ++from) {
            auto target = Make(to);
            const auto source = Make(from);
            if (to == from) {
                EXPECT_TRUE(*target == *source);
                continue;
            }
            EXPECT_FALSE(*target == *source) << to << " " << from;
            // A copy taken before the attempt, to show that the kind is checked before the target
            // is touched.
            const auto before = target->Clone();
            try {
                *target = *source;
                ADD_FAILURE() << "assigned kind " << from << " to kind " << to;
            } catch (const VBLObjectSoftException& e) {
                EXPECT_EQ(614, e.GetCode());
                EXPECT_EQ(std::u16string(classNames[to]) + u"::operator= - Invalid type.",
                          Text(e.GetMessage()));
            }
            EXPECT_TRUE(*target == *before) << "a refused assignment changes nothing";
        }
    }
}

TEST(VBLUserDefinedFieldValue, NullClearCloneAndCompare) {
    for (int kind = UDF_NONE; kind <= UDF_DROPDOWN; ++kind) {
        auto value = Make(kind);
        // Cloned before Clear, so the later comparison shows that the clone has a payload of its
        // own.
        const auto copy = value->Clone();
        EXPECT_EQ(kind, copy->GetKind());
        EXPECT_TRUE(*copy == *value);
        // Only the none kind is null from the start.
        EXPECT_EQ(kind == UDF_NONE, value->IsNull());
        value->Clear();
        EXPECT_TRUE(value->IsNull());
        // The cleared value now differs from its clone, except for the none kind, which had
        // nothing to lose.
        EXPECT_EQ(kind == UDF_NONE, *copy == *value) << kind;
        *value = *copy;
        EXPECT_TRUE(*copy == *value) << "assignment takes the payload";
    }
    // Texts compare ignoring case; datums by value.
    EXPECT_TRUE(VBLUserDefinedFieldValueText(u"BLUE") == VBLUserDefinedFieldValueText(u"blue"));
    EXPECT_TRUE(VBLUserDefinedFieldValueDropdown(u"a") != VBLUserDefinedFieldValueDropdown(u"b"));
    EXPECT_TRUE(VBLUserDefinedFieldValueNumber(N(2)) == VBLUserDefinedFieldValueNumber(N(2.0)));
    // Two null dates count as equal here, unlike in an SQL comparison, and a null date differs
    // from a real one.
    EXPECT_TRUE(VBLUserDefinedFieldValueDate(NullDate()) ==
                VBLUserDefinedFieldValueDate(NullDate()));
    EXPECT_FALSE(VBLUserDefinedFieldValueDate(NullDate()) ==
                 VBLUserDefinedFieldValueDate(VSQLDate(2026, 1, 1)));
    // A date given as another date type is held as a plain date.
    VBLUserDefinedFieldValueDate held(VSQLDateMin::VSQLDateMinFromValue(sql_date(2026, 1, 2)));
    EXPECT_EQ(TYPE_DATE, held.GetDatum().GetType());
}

// Checks parsing of posted text and the display text. The parser's result tells whether the text
// was accepted, and the value is changed through the reference passed in.
TEST(VBLUserDefinedFieldValue, PostedTextAndDisplay) {
    VBLUserDefinedFieldValueNone none;
    // The none kind can hold nothing, so it accepts blanks only.
    EXPECT_TRUE(ParseUserDefinedFieldValue(nullptr, none, u" \t\r\n"));
    EXPECT_FALSE(ParseUserDefinedFieldValue(nullptr, none, u"x"));

    VBLUserDefinedFieldValueText text(u"");
    EXPECT_TRUE(ParseUserDefinedFieldValue(nullptr, text, u"  spaced  "));
    EXPECT_EQ(u"  spaced  ", Text(text.GetText())) << "text is kept as posted";

    VBLUserDefinedFieldValueNumber number(N(1));
    EXPECT_TRUE(ParseUserDefinedFieldValue(nullptr, number, u"12.75"));
    EXPECT_EQ(12.75, number.GetDatum().ValueNumeric().Value());
    EXPECT_FALSE(ParseUserDefinedFieldValue(nullptr, number, u"twelve"));
    // A refused text leaves the earlier 12.75 in place, so the caller must look at the result to
    // notice the failure.
    EXPECT_EQ(12.75, number.GetDatum().ValueNumeric().Value()) << "unchanged on failure";
    // Blank input is valid for a number and clears it to null, which differs from the refusal
    // above.
    EXPECT_TRUE(ParseUserDefinedFieldValue(nullptr, number, u"   "));
    EXPECT_TRUE(number.IsNull());

    VBLUserDefinedFieldValueDate date(NullDate());
    // Without a format provider the long English form is read, the same form that the display
    // check below expects.
    EXPECT_TRUE(ParseUserDefinedFieldValue(nullptr, date, u"March 5, 2026"));
    EXPECT_EQ(sql_date(2026, 3, 5), date.GetDatum().ValueDate());
    VFormatProvider provider;
    // With a provider, its format for dates decides how the posted text is read.
    provider.SetFormat(TYPE_DATE, u"%Y-%m-%d");
    EXPECT_TRUE(ParseUserDefinedFieldValue(&provider, date, u"2026-04-07"));
    EXPECT_EQ(sql_date(2026, 4, 7), date.GetDatum().ValueDate());
    EXPECT_FALSE(ParseUserDefinedFieldValue(&provider, date, u"not a date"));

    EXPECT_EQ(u"March 5, 2026", Text(DisplayUserDefinedFieldValue(
                                    VBLUserDefinedFieldValueDate(VSQLDate(2026, 3, 5)))));
    // Numbers are shown with four decimals, so 2.5 becomes 2.5000.
    EXPECT_EQ(u"2.5000",
              Text(DisplayUserDefinedFieldValue(VBLUserDefinedFieldValueNumber(N(2.5)))));
    // A null number is shown as an empty text, not as zero.
    EXPECT_EQ(u"", Text(DisplayUserDefinedFieldValue(
                       VBLUserDefinedFieldValueNumber(VSQLNumeric(SQL_NULLABLE)))));
    EXPECT_EQ(u"Large",
              Text(DisplayUserDefinedFieldValue(VBLUserDefinedFieldValueDropdown(u"Large"))));
    // The none kind has no display text, so callers must check the kind before they ask for one.
    EXPECT_THROW(DisplayUserDefinedFieldValue(none), Vantrel::Exception);
}
