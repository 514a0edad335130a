// User-defined fields with their settings in SystemPreferences, read and written through the
// system context of a company database, and a record's values in its Info columns; on both
// products.
#include "business/BusinessDbFixture.h"
#include "business/BusinessTestValues.h"
#include "business/CompanyContext.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/catalogue/TableCatalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

// Checks that a field definition survives the trip through SystemPreferences and that a record's
// Info columns are read, checked and written by it. SetUp opens a system context over the
// fixture's company and keeps its proxy in udb, which the definitions work through. Tests plant
// settings with Set or SaveSettings, build a definition with Field, narrow it with As and look at
// the table itself with Stored. A definition can keep what it has read, so a test that changes a
// setting builds another Field to see it. Indexes count from 0 and stored keys from 1: index 2 is
// info3.
class DbVBLUserDefinedField : public BusinessDb {
protected:
    void SetUp() override {
        // The base has to run first, since it provides the company. After a skip the method
        // returns before dereferencing it.
        BusinessDb::SetUp();
        if (IsSkipped())
            return;
        context = OpenCompanyContext(*company);
        // udb is a bare pointer obtained from the context and is handed to the definitions built
        // here, so the context has to stay open for the whole test.
        udb = context->GetProxy(0);
    }
    void TearDown() override {
        // The context goes first, while the databases it was opened on are still there. After a
        // skipped test it is null and reset does nothing.
        context.reset();
        BusinessDb::TearDown();
    }

    void Set(const char16_t* name, const char16_t* value) {
        context->SetSystemPreference(*udb, name, value);
    }
    // Every stored preference whose name starts with the text, as the table holds it.
    std::map<std::u16string, std::u16string> Stored(const char16_t* start) {
        // Reads through one of the fixture's proxies and not through udb, so the result is what
        // the table holds and not what the context may remember.
        VSQLRowSet rows(proxies[1].get(), u"SystemPreferences");
        // The text is a plain prefix: "User." takes in the whole entity, while "User.info1"
        // without a closing dot would also match a key such as User.info10.
        rows.Select(WhereLike(u"Name", VSQLText::VSQLTextFromValue(Vantrel::String(start) + u"%")));
        std::map<std::u16string, std::u16string> out;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            out[Text(rows.GetRow(i).GetField(u"Name").ValueString())] =
                Text(rows.GetRow(i).GetField(u"PreferenceValue").ValueString());
        return out;
    }
    // The factory picks the class from the stored type setting. Each call builds a new definition,
    // which is how the tests get past values an older one has already read.
    std::unique_ptr<VBLUserDefinedField> Field(int entity, unsigned int index) {
        return VBLUserDefinedField::GetNewUserDefinedField(udb, entity, index);
    }
    template <class Kind>
    Kind& As(std::unique_ptr<VBLUserDefinedField>& field) {
        // A cast to a reference throws std::bad_cast when the field is of another kind, so a wrong
        // class ends the test. The reference is valid as long as the unique_ptr holds the field.
        return dynamic_cast<Kind&>(*field);
    }

    std::unique_ptr<VSystemContext> context;
    ISQLDatabase* udb = nullptr;
};

TEST_P(DbVBLUserDefinedField, SettingsOfEveryKindRoundTrip) {
    using Prefs = std::map<std::u16string, std::u16string>;
    {
        VBLUserDefinedFieldText text(udb, UDF_DEPARTMENT, 2);
        text.SetName(u"Cost centre");
        text.SetEnabled(true);
        text.SetRequired(true);
        text.SetDefaultValue(u"CC-");
        text.SetMaximum(VSQLInt::VSQLIntFromValue(8));
        text.SaveSettings();
    }
    // The whole map is compared, so a surplus row fails as surely as a missing one. The enabled
    // flag has a key of another form than the rest, enableinfo3 and not info3.enable.
    EXPECT_EQ((Prefs{{u"Department.enableinfo3", u"1"},
                     {u"Department.info3", u"Cost centre"},
                     {u"Department.info3.required", u"1"},
                     {u"Department.info3.type", u"Text"},
                     {u"Department.info3.defaultvalue", u"CC-"},
                     {u"Department.info3.maximum", u"8"}}),
              Stored(u"Department."));
    auto text = Field(UDF_DEPARTMENT, 2);
    ASSERT_EQ(UDF_TEXT, text->GetKind());
    EXPECT_EQ(u"Cost centre", Text(text->GetName()));
    EXPECT_TRUE(text->HasName());
    EXPECT_TRUE(text->GetEnabled());
    EXPECT_TRUE(text->GetRequired());
    EXPECT_EQ(u"CC-", Text(As<VBLUserDefinedFieldText>(text).GetDefaultValue()));
    EXPECT_EQ(8, As<VBLUserDefinedFieldText>(text).GetMaximum().ValueInt());

    {
        // Enabled, required and maximum are left alone here: the two flags are still written, as
        // 0, while the unset maximum gets no row and reads back as null.
        VBLUserDefinedFieldDate date(udb, UDF_USER, 0);
        date.SetName(u"Hired");
        date.SetDefaultValue(VSQLDate(2026, 3, 5));
        date.SetMinimum(VSQLDate(2000, 1, 1));
        date.SaveSettings();
    }
    EXPECT_EQ((Prefs{{u"User.enableinfo1", u"0"},
                     {u"User.info1", u"Hired"},
                     {u"User.info1.required", u"0"},
                     {u"User.info1.type", u"Date"},
                     {u"User.info1.defaultvalue", u"DMY:05/03/2026"},
                     {u"User.info1.minimum", u"DMY:01/01/2000"}}),
              Stored(u"User."))
        << "an empty setting has no row";
    auto date = Field(UDF_USER, 0);
    ASSERT_EQ(UDF_DATE, date->GetKind());
    EXPECT_FALSE(date->GetEnabled());
    auto& dates = As<VBLUserDefinedFieldDate>(date);
    EXPECT_EQ(sql_date(2026, 3, 5), dates.GetDefaultValue().ValueDate());
    EXPECT_EQ(sql_date(2000, 1, 1), dates.GetMinimum().ValueDate());
    EXPECT_TRUE(dates.GetMaximum().IsNull());

    {
        VBLUserDefinedFieldNumber number(udb, UDF_TASK, 9);
        number.SetName(u"Weight");
        number.SetDefaultValue(N(1));
        number.SetMinimum(N(-2.5));
        number.SetMaximum(N(99.125));
        // Decimal places do not touch the bounds: with 2 places the maximum 99.125 is still stored
        // with three decimals.
        number.SetDecimalPlaces(2);
        number.SaveSettings();
    }
    // Decimals of the bounds are kept.
    EXPECT_EQ((Prefs{{u"Task.enableinfo10", u"0"},
                     {u"Task.info10", u"Weight"},
                     {u"Task.info10.required", u"0"},
                     {u"Task.info10.type", u"Number"},
                     {u"Task.info10.defaultvalue", u"1.0"},
                     {u"Task.info10.minimum", u"-2.5"},
                     {u"Task.info10.maximum", u"99.125"},
                     {u"Task.info10.decimalplaces", u"2"}}),
              Stored(u"Task."));
    auto number = Field(UDF_TASK, 9);
    ASSERT_EQ(UDF_NUMBER, number->GetKind());
    auto& numbers = As<VBLUserDefinedFieldNumber>(number);
    EXPECT_EQ(1.0, numbers.GetDefaultValue().ValueNumeric().Value());
    EXPECT_EQ(-2.5, numbers.GetMinimum().ValueNumeric().Value());
    EXPECT_EQ(99.125, numbers.GetMaximum().ValueNumeric().Value());
    EXPECT_EQ(2, numbers.GetDecimalPlaces());

    {
        VBLUserDefinedFieldDropdown list(udb, UDF_CLIENT, 11);
        list.SetName(u"Size");
        list.SetEnabled(true);
        list.SetDefaultValue(u"Medium");
        // The first option's key has no number and the rest count from 1, so three options end at
        // option2.
        for (const char16_t* option : {u"Small", u"Medium", u"Large"})
            list.AddOption(option);
        list.SaveSettings();
    }
    EXPECT_EQ((Prefs{{u"Client.enableinfo12", u"1"},
                     {u"Client.info12", u"Size"},
                     {u"Client.info12.required", u"0"},
                     {u"Client.info12.type", u"Drop-down"},
                     {u"Client.info12.defaultvalue", u"Medium"},
                     {u"Client.info12.option", u"Small"},
                     {u"Client.info12.option1", u"Medium"},
                     {u"Client.info12.option2", u"Large"}}),
              Stored(u"Client."));
    auto list = Field(UDF_CLIENT, 11);
    ASSERT_EQ(UDF_DROPDOWN, list->GetKind());
    auto& options = As<VBLUserDefinedFieldDropdown>(list);
    EXPECT_EQ(u"Medium", Text(options.GetDefaultValue()));
    ASSERT_EQ(3u, options.GetOptionCount());
    EXPECT_EQ(u"Small", Text(options.GetOption(0)));
    EXPECT_EQ(u"Large", Text(options.GetOption(2)));
    EXPECT_TRUE(options.HasOption(u"LARGE"));
    EXPECT_FALSE(options.HasOption(u"Huge"));
    // With three options the last index is 2, so 3 is the first one refused. The failure after the
    // call is needed, since a GetOption that returned normally would otherwise pass unnoticed.
    try {
        options.GetOption(3);
        ADD_FAILURE() << "past the options";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, e.GetCode());
    }
}

TEST_P(DbVBLUserDefinedField, FieldsWithoutAKnownTypeAreNotInUse) {
    // Three ways to have no kind: info2 has a name but no type, info3 spells the type without the
    // hyphen of "Drop-down", and info4 names a type that is not known.
    Set(u"User.info2", u"Unused");
    Set(u"User.info3.type", u"Dropdown");
    Set(u"User.info4.type", u"Colour");
    // Taken after planting, so the final comparison shows that the saves in the loop neither
    // added, changed nor removed a row.
    const auto before = Stored(u"User.");
    for (unsigned int index : {1u, 2u, 3u}) {
        auto field = Field(UDF_USER, index);
        EXPECT_EQ(UDF_NONE, field->GetKind()) << index;
        EXPECT_EQ(UDF_NONE, field->CreateValue(u"stored text")->GetKind());
        EXPECT_EQ(u"", Text(field->FormatValue(VBLUserDefinedFieldValueNone())));
        field->SetName(u"Renamed");
        field->SetEnabled(true);
        field->SaveSettings();
        field->Validate(VBLUserDefinedFieldValueNone());
    }
    EXPECT_EQ(before, Stored(u"User.")) << "a field of no kind writes nothing";

    EXPECT_REFUSED(VBLUserDefinedFieldText(udb, 9, 0), 618,
                   u"VBLUserDefinedField::VBLUserDefinedField - Invalid object.");
    // A user has five fields, so index 5 is the first one out of range, while a department still
    // accepts index 11. The constructor makes this check, before any setting is asked for.
    EXPECT_REFUSED(VBLUserDefinedFieldText(udb, UDF_USER, 5), 616,
                   u"VBLUserDefinedField::VBLUserDefinedField - Invalid index.");
    EXPECT_NO_THROW(VBLUserDefinedFieldText(udb, UDF_DEPARTMENT, 11));
    EXPECT_THROW(Field(-1, 0), Vantrel::Exception) << "the key of an unknown kind";
}

TEST_P(DbVBLUserDefinedField, TodayAsDefaultIsTheDayItIsRead) {
    Set(u"User.info1.type", u"Date");
    Set(u"User.info1.defaultvalue", u"$TODAY");
    auto field = Field(UDF_USER, 0);
    EXPECT_EQ(sql_date(2026, 3, 16),
              As<VBLUserDefinedFieldDate>(field).GetDefaultValue().ValueDate());
    // The clock moves from 16 to 17 March. The field that has already read its default keeps the
    // 16th; one built afterwards resolves $TODAY to the new day.
    clock.Advance(1);
    EXPECT_EQ(sql_date(2026, 3, 16),
              As<VBLUserDefinedFieldDate>(field).GetDefaultValue().ValueDate())
        << "read once";
    auto later = Field(UDF_USER, 0);
    EXPECT_EQ(sql_date(2026, 3, 17),
              As<VBLUserDefinedFieldDate>(later).GetDefaultValue().ValueDate())
        << "a new definition reads the new day";
    // Saving writes back the date the field holds, so $TODAY is replaced by a fixed date and a
    // definition read later no longer follows the clock.
    field->SaveSettings();
    EXPECT_EQ(u"DMY:16/03/2026", Stored(u"User.info1.defaultvalue")[u"User.info1.defaultvalue"])
        << "saved as the date it stood for";

    // A setting that is no date fails the read of the group.
    Set(u"User.info1.minimum", u"soon");
    // A new definition is needed because the older one has read its settings already. Building it
    // succeeds although the minimum is bad; the error comes when a getter needs the parsed value.
    auto broken = Field(UDF_USER, 0);
    EXPECT_THROW(As<VBLUserDefinedFieldDate>(broken).GetMinimum(), VSQLSoftException);
}

TEST_P(DbVBLUserDefinedField, ValuesAreCheckedAgainstTheDefinition) {
    Set(u"User.info1.type", u"Text");
    Set(u"User.info1.required", u"1");
    Set(u"User.info1.maximum", u"3");
    Set(u"User.info2.type", u"Text");
    // A maximum of 0 is a real limit and not a missing one: "abc" is refused on this field and the
    // empty text passes. The next field has no maximum row and takes 5000 characters.
    Set(u"User.info2.maximum", u"0");
    Set(u"User.info3.type", u"Text");
    Set(u"User.info4.type", u"Number");
    Set(u"User.info4.minimum", u"1.5");
    Set(u"User.info4.maximum", u"10");
    Set(u"User.info5.type", u"Date");
    Set(u"User.info5.minimum", u"DMY:01/01/2026");
    Set(u"User.info5.maximum", u"DMY:31/12/2026");
    Set(u"Department.info1.type", u"Drop-down");
    Set(u"Department.info1.option", u"Small");
    Set(u"Department.info1.option1", u"Large");
    // This list is required and has no options, so an empty choice is refused as null and a filled
    // one such as "Huge" as invalid. Department.info3 gets no type and serves the last case.
    Set(u"Department.info2.type", u"Drop-down");
    Set(u"Department.info2.required", u"1");

    const VBLUserDefinedFieldValueText empty(u""), abc(u"abc"), abcd(u"abcd"),
        long_(Vantrel::String(5000u, u'x'));
    const VBLUserDefinedFieldValueNumber atMin(N(1.5)), atMax(N(10)), below(N(1.49)),
        above(N(10.01)), noNumber{VSQLNumeric(SQL_NULLABLE)};
    // The bounds belong to the range, so both 1 January and 31 December 2026 pass. A null date is
    // accepted whatever the bounds, because the field is not required.
    const VBLUserDefinedFieldValueDate first(VSQLDate(2026, 1, 1)), last(VSQLDate(2026, 12, 31)),
        before(VSQLDate(2025, 12, 31)), after(VSQLDate(2027, 1, 1)), noDate(NullDate());
    const VBLUserDefinedFieldValueDropdown none(u""), large(u"LARGE"), huge(u"Huge");

    // An empty dropdown value draws three answers, depending on the field: accepted when the field
    // is optional, 637 when it is required, and 614 when the field has no kind.
    const struct {
        int entity;
        unsigned int index;
        const VBLUserDefinedFieldValue* value;
        int code; // 0: accepted
        const char16_t* message;
    } cases[] = {
        {UDF_USER, 0, &abc, 0, u""},
        {UDF_USER, 0, &abcd, 640, u"VBLUserDefinedFieldText::Validate - String too long."},
        {UDF_USER, 0, &empty, 637, u"VBLUserDefinedField::Validate - Value is null."},
        {UDF_USER, 0, &atMin, 614, u"VBLUserDefinedField::Validate - Invalid type."},
        {UDF_USER, 1, &empty, 0, u""},
        {UDF_USER, 1, &abc, 640, u"VBLUserDefinedFieldText::Validate - String too long."},
        {UDF_USER, 2, &long_, 0, u""},
        {UDF_USER, 3, &atMin, 0, u""},
        {UDF_USER, 3, &atMax, 0, u""},
        {UDF_USER, 3, &noNumber, 0, u""},
        {UDF_USER, 3, &below, 638, u"VBLUserDefinedFieldNumber::Validate - Value less than min."},
        {UDF_USER, 3, &above, 639,
         u"VBLUserDefinedFieldNumber::Validate - Value greater than max."},
        {UDF_USER, 4, &first, 0, u""},
        {UDF_USER, 4, &last, 0, u""},
        {UDF_USER, 4, &noDate, 0, u""},
        {UDF_USER, 4, &before, 638, u"VBLUserDefinedFieldDate::Validate - Value less than min."},
        {UDF_USER, 4, &after, 639, u"VBLUserDefinedFieldDate::Validate - Value greater than max."},
        {UDF_USER, 4, &abc, 614, u"VBLUserDefinedField::Validate - Invalid type."},
        {UDF_DEPARTMENT, 0, &large, 0, u""},
        {UDF_DEPARTMENT, 0, &none, 0, u""},
        {UDF_DEPARTMENT, 0, &huge, 618, u"VBLUserDefinedFieldDropdown::Validate - Invalid value."},
        {UDF_DEPARTMENT, 0, &abc, 614, u"VBLUserDefinedField::Validate - Invalid type."},
        {UDF_DEPARTMENT, 1, &none, 637, u"VBLUserDefinedField::Validate - Value is null."},
        {UDF_DEPARTMENT, 1, &huge, 618, u"VBLUserDefinedFieldDropdown::Validate - Invalid value."},
        {UDF_DEPARTMENT, 2, &none, 614, u"VBLUserDefinedField::Validate - Invalid type."},
    };
    // The trace prints the position in the table counted from 0, so a failure marked 10 belongs to
    // the number 1.49, below the minimum of 1.5.
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        auto field = Field(c.entity, c.index);
        if (c.code == 0)
            EXPECT_NO_THROW(field->Validate(*c.value));
        else
            EXPECT_REFUSED(field->Validate(*c.value), c.code, c.message);
    }
}

TEST_P(DbVBLUserDefinedField, AddedOptionsFollowTheHeldOnes) {
    Set(u"Client.info1.type", u"Drop-down");
    Set(u"Client.info1.option", u"Red");
    Set(u"Client.info1.option1", u"Green");
    Set(u"Client.info1.option2", u"Blue");
    Set(u"Client.info1.option1.disabled", u"1"); // a setting of an option, not an option
    // Client.info10 begins with the same characters as Client.info1, so this row shows that the
    // search for options does not run over into the tenth field.
    Set(u"Client.info10.option", u"Other field");
    auto field = Field(UDF_CLIENT, 0);
    auto& list = As<VBLUserDefinedFieldDropdown>(field);
    ASSERT_EQ(3u, list.GetOptionCount());
    EXPECT_EQ(u"Green", Text(list.GetOption(1)));
    // The three held options use option, option1 and option2, so the added ones go on at option3
    // and option4.
    list.AddOption(u"Cyan");
    list.AddOption(u"Magenta");
    list.SaveSettings();
    auto stored = Stored(u"Client.info1.option");
    EXPECT_EQ(u"Cyan", stored[u"Client.info1.option3"]);
    EXPECT_EQ(u"Magenta", stored[u"Client.info1.option4"]);
    EXPECT_EQ(u"Red", stored[u"Client.info1.option"]) << "held options are not rewritten";

    auto again = Field(UDF_CLIENT, 0);
    auto& reread = As<VBLUserDefinedFieldDropdown>(again);
    ASSERT_EQ(5u, reread.GetOptionCount());
    const char16_t* const order[] = {u"Red", u"Green", u"Blue", u"Cyan", u"Magenta"};
    for (unsigned int i = 0; i < 5; ++i)
        EXPECT_EQ(order[i], Text(reread.GetOption(i)));
    reread.Validate(VBLUserDefinedFieldValueDropdown(u"magenta"));
}

TEST_P(DbVBLUserDefinedField, StoredTextOfEachKind) {
    Set(u"Task.info1.type", u"Text");
    Set(u"Task.info2.type", u"Date");
    // Without a decimalplaces setting a number is formatted with none, so 2.5 becomes 3. The next
    // field has 2 places and turns -4 into -4.00.
    Set(u"Task.info3.type", u"Number");
    Set(u"Task.info4.type", u"Number");
    Set(u"Task.info4.decimalplaces", u"2");
    Set(u"Task.info5.type", u"Drop-down");

    // Each row gives a column's text, the value it must turn into and the text written back.
    // Pointers to the base class let one table hold values of four classes.
    const struct {
        unsigned int index;
        const char16_t* stored;
        std::shared_ptr<VBLUserDefinedFieldValue> value;
        const char16_t* rewritten; // FormatValue of the value CreateValue made
    } cases[] = {
        {0, u"  as typed ", std::make_shared<VBLUserDefinedFieldValueText>(u"  as typed "),
         u"  as typed "},
        {1, u"DMY:29/02/2004",
         std::make_shared<VBLUserDefinedFieldValueDate>(VSQLDate(2004, 2, 29)), u"DMY:29/02/2004"},
        {1, u" ", std::make_shared<VBLUserDefinedFieldValueDate>(NullDate()), u""},
        {2, u"2.5", std::make_shared<VBLUserDefinedFieldValueNumber>(N(2.5)), u"3"},
        {2, u"", std::make_shared<VBLUserDefinedFieldValueNumber>(VSQLNumeric(SQL_NULLABLE)), u""},
        {3, u"12.345", std::make_shared<VBLUserDefinedFieldValueNumber>(N(12.345)), u"12.35"},
        {3, u"-4", std::make_shared<VBLUserDefinedFieldValueNumber>(N(-4)), u"-4.00"},
        {4, u"Large", std::make_shared<VBLUserDefinedFieldValueDropdown>(u"Large"), u"Large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Vantrel::WideToUtf8(c.stored).GetText());
        auto field = Field(UDF_TASK, c.index);
        const auto value = field->CreateValue(c.stored);
        // Reading keeps the full number and formatting does the rounding: 12.345 compares equal to
        // 12.345 and is then written as 12.35.
        EXPECT_TRUE(*value == *c.value);
        EXPECT_EQ(c.rewritten, Text(field->FormatValue(*value)));
    }
    // Blank text gives a null value, but text that cannot be parsed is an error, so a damaged
    // column is not mistaken for an empty one.
    EXPECT_THROW(Field(UDF_TASK, 1)->CreateValue(u"yesterday"), VSQLSoftException);
    EXPECT_THROW(Field(UDF_TASK, 2)->CreateValue(u"many"), VSQLSoftException);
}

TEST_P(DbVBLUserDefinedField, RecordsReadCheckAndWriteTheirValues) {
    Set(u"User.info1.type", u"Text");
    Set(u"User.info1.maximum", u"10");
    Set(u"User.info2.type", u"Number");
    Set(u"User.info2.decimalplaces", u"1");
    Set(u"User.info3.type", u"Date");

    VSQLRowSet users(udb, u"UserInfo");
    Row& row = *users.AddRow();
    row.GetField(u"Info1").SetValue(u"Blue");
    row.GetField(u"Info2").SetValue(u"7.25");
    row.GetField(u"Info4").SetValue(u"ignored: no kind");

    VBLUserDefinedFieldValues values(UDF_USER, u"VBLUser");
    // Nothing is loaded until the first Get, which takes the values from the row it is given.
    EXPECT_FALSE(values.IsLoaded());
    EXPECT_EQ(u"Blue",
              Text(static_cast<VBLUserDefinedFieldValueText&>(values.Get(udb, row, 0)).GetText()));
    EXPECT_TRUE(values.IsLoaded());
    EXPECT_EQ(7.25, static_cast<VBLUserDefinedFieldValueDatum&>(values.Get(udb, row, 1))
                        .GetDatum()
                        .ValueNumeric()
                        .Value());
    EXPECT_TRUE(values.Get(udb, row, 2).IsNull());
    EXPECT_EQ(UDF_NONE, values.Get(udb, row, 3).GetKind());

    values.Set(udb, row, 0, VBLUserDefinedFieldValueText(u"Green"));
    values.Set(udb, row, 2, VBLUserDefinedFieldValueDate(VSQLDate(2026, 3, 5)));
    // Set checks against the definition before it stores: 13 characters exceed the maximum of 10,
    // and a text does not fit the number field, so the held values stay.
    EXPECT_REFUSED(values.Set(udb, row, 0, VBLUserDefinedFieldValueText(u"Much too long")), 640,
                   u"VBLUserDefinedFieldText::Validate - String too long.");
    EXPECT_REFUSED(values.Set(udb, row, 1, VBLUserDefinedFieldValueText(u"1")), 614,
                   u"VBLUserDefinedField::Validate - Invalid type.");
    EXPECT_REFUSED(values.Set(udb, row, 5, VBLUserDefinedFieldValueText(u"1")), 616,
                   u"VBLUser::SetUserDefinedFieldValue - Invalid index.");
    EXPECT_REFUSED(values.Get(udb, row, 5), 616,
                   u"VBLUser::GetUserDefinedFieldValue - Invalid index.");
    EXPECT_EQ(u"Green",
              Text(static_cast<VBLUserDefinedFieldValueText&>(values.Get(udb, row, 0)).GetText()))
        << "a refused value changes nothing";

    // Write formats values that were never set as well: 7.25 was just loaded, yet one decimal
    // place makes it 7.3. The text in Info4 is replaced by an empty one because that field has no
    // kind.
    values.Write(udb, row);
    EXPECT_EQ(u"Green", Text(row.GetField(u"Info1").ValueString()));
    EXPECT_EQ(u"7.3", Text(row.GetField(u"Info2").ValueString()));
    EXPECT_EQ(u"DMY:05/03/2026", Text(row.GetField(u"Info3").ValueString()));
    EXPECT_EQ(u"", Text(row.GetField(u"Info4").ValueString())) << "a field of no kind is empty";

    // A department has twelve fields.
    VSQLRowSet units(udb, u"Unit");
    Row& unit = *units.AddRow();
    VBLUserDefinedFieldValues department(UDF_DEPARTMENT, u"VBLDepartment");
    // No department setting is stored in this test, so the index is judged by the number of fields
    // and not by whether the field is in use.
    EXPECT_NO_THROW(department.Get(udb, unit, 11));
    EXPECT_REFUSED(department.Get(udb, unit, 12), 616,
                   u"VBLDepartment::GetUserDefinedFieldValue - Invalid index.");
}

INSTANTIATE_BUSINESS_DB(DbVBLUserDefinedField);
