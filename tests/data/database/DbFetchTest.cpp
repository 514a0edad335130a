// Rows read one after another through one fetch buffer: each row holds its own value, whatever
// the rows before it held (longer texts, nulls, texts past the buffer).
#include "DbFixture.h"

#include "data/VSQLSortOrder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using Vantrel::String;

namespace {

std::u16string Text(const VSQLDatum& datum) {
    String text;
    datum.ValueString(text);
    return std::u16string(text.GetText(), text.GetLength());
}

std::u16string Letters(size_t count) {
    std::u16string text;
    for (size_t i = 0; i < count; ++i)
        text += static_cast<char16_t>(u'a' + i % 26);
    return text;
}

// Reads every row of the row set's table, in the order of the field.
void SelectInOrder(VSQLRowSet& rows, const char16_t* field) {
    VSQLSortOrder order;
    order.Parse(field);
    rows.Select(nullptr, &order);
}

} // namespace

using FetchedRows = LiveDatabase;
INSTANTIATE_LIVE(FetchedRows);

TEST_P(FetchedRows, EachRowKeepsItsOwnTextsAndNulls) {
    // A nullable text column: shorter values after longer ones, nulls between them.
    const std::vector<std::optional<std::u16string>> infos = {
        Letters(50), std::nullopt, u"x", u"Zoë ✓", std::nullopt, u"", std::nullopt, Letters(3),
    };
    {
        VSQLRowSet users(db, u"UserInfo");
        for (size_t i = 0; i < infos.size(); ++i) {
            Row& user = AddUser(users, Letters(10 - i).c_str(), u"Fetch");
            if (infos[i])
                user.GetField(u"Info1").SetValue(infos[i]->c_str());
        }
        users.Insert();
    }
    VSQLRowSet read(db, u"UserInfo");
    SelectInOrder(read, u"Id");
    ASSERT_EQ(read.GetRowCount(), static_cast<int>(infos.size()));
    for (size_t i = 0; i < infos.size(); ++i) {
        SCOPED_TRACE(i);
        const Row& row = read.GetRow(static_cast<int>(i));
        EXPECT_EQ(Text(row.GetField(u"FirstName")), Letters(10 - i));
        const VSQLDatum& info = row.GetField(u"Info1");
        ASSERT_EQ(info.IsNull(), !infos[i].has_value());
        if (infos[i]) {
            EXPECT_EQ(Text(info), *infos[i]);
            EXPECT_EQ(info.GetLength(), static_cast<int>(2 * infos[i]->size()));
        } else {
            // A null text still holds the empty text, as a fresh one does.
            EXPECT_EQ(*static_cast<const char16_t*>(info.GetRawValue().AsPointer()), u'\0');
        }
    }

    // Texts past the fetch buffer between short ones.
    const std::u16string texts[] = {Letters(10000), u"b", Letters(4097), Letters(4096), u""};
    VSQLRowSet preferences(db, u"SystemPreferences");
    for (size_t i = 0; i < std::size(texts); ++i) {
        Row& preference = *preferences.AddRow();
        preference.GetField(u"Name").SetValue(String(static_cast<int>(i), 10));
        preference.GetField(u"PreferenceValue").SetValue(texts[i].c_str());
    }
    preferences.Insert();
    VSQLRowSet values(db, u"SystemPreferences");
    SelectInOrder(values, u"Name");
    ASSERT_EQ(values.GetRowCount(), static_cast<int>(std::size(texts)));
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(Text(values.GetRow(static_cast<int>(i)).GetField(u"PreferenceValue")), texts[i])
            << i;
}

// A fetched row's texts share storage that the row owns: rows copied or moved to another row
// set, datums taken out of a row, and rewritten texts keep their values when the neighbours
// change and the row set that read them is gone.
TEST_P(FetchedRows, TextsLeaveTheirRowIntact) {
    {
        VSQLRowSet users(db, u"UserInfo");
        for (const char16_t* name : {u"Ann", u"Bo"})
            AddUser(users, name, u"Borrow").GetField(u"ExternalId").SetValue(u"x");
        users.Insert();
    }
    VSQLRowSet kept(db, u"UserInfo");
    std::optional<Row> copied;
    std::optional<VSQLDatum> taken;
    {
        VSQLRowSet read(db, u"UserInfo");
        SelectInOrder(read, u"Id");
        ASSERT_EQ(read.GetRowCount(), 2);
        copied.emplace(read.GetRow(0), kept);
        Row& second = read.GetRow(1);
        taken.emplace(std::move(second.GetField(u"LastName")));
        second.GetField(u"FirstName").SetValue(u"Bartholomew");
        second.GetField(u"ExternalId").AppendText(String(u"yz"));
        EXPECT_EQ(Text(second.GetField(u"FirstName")), u"Bartholomew");
        EXPECT_EQ(Text(second.GetField(u"ExternalId")), u"xyz");
        EXPECT_EQ(Text(second.GetField(u"Email")), u"");
        kept.AddRowObject(std::move(second)); // takes the texts' storage along
        read.GetRow(0).GetField(u"FirstName").SetValue(u"Zed");
    }
    EXPECT_EQ(Text(copied->GetField(u"FirstName")), u"Ann");
    EXPECT_EQ(Text(copied->GetField(u"LastName")), u"Borrow");
    EXPECT_EQ(Text(*taken), u"Borrow");
    EXPECT_EQ(Text(kept.GetRow(0).GetField(u"FirstName")), u"Bartholomew");
    EXPECT_EQ(Text(kept.GetRow(0).GetField(u"ExternalId")), u"xyz");
    EXPECT_EQ(Text(kept.GetRow(0).GetField(u"Email")), u"");
}

// Values of other types are read through datums the fetch keeps from row to row (bound to the
// result's columns where the driver allows, between the texts read one by one): each row holds
// its own value and null state, whatever the row before it held.
TEST_P(FetchedRows, EachRowKeepsItsOwnValuesAndNulls) {
    struct Case {
        std::optional<double> hours; // nullable numeric
        int day;                     // of the start date
        bool disabled;
    };
    const Case cases[] = {
        {7.5, 1, true},  {std::nullopt, 2, false}, {std::nullopt, 3, true},
        {0.0, 4, false}, {12.25, 5, true},         {std::nullopt, 6, false},
    };
    {
        VSQLRowSet users(db, u"UserInfo");
        for (const Case& c : cases) {
            Row& user = AddUser(users, u"Kept", u"Values");
            user.GetField(u"StartDate").SetDate(2024, 3, c.day);
            user.GetField(u"Disabled").SetBit(c.disabled ? 1 : 0);
            if (c.hours)
                user.GetField(u"HoursPerDay").SetValue(sql_numeric(*c.hours));
        }
        users.Insert();
    }
    VSQLRowSet read(db, u"UserInfo");
    SelectInOrder(read, u"Id");
    ASSERT_EQ(read.GetRowCount(), static_cast<int>(std::size(cases)));
    uint32_t previousId = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Row& row = read.GetRow(static_cast<int>(i));
        EXPECT_GT(row.GetField(u"Id").Value(), previousId);
        previousId = row.GetField(u"Id").Value();
        const VSQLDatum& hours = row.GetField(u"HoursPerDay");
        ASSERT_EQ(hours.IsNull(), !cases[i].hours.has_value());
        if (cases[i].hours) {
            EXPECT_DOUBLE_EQ(hours.ValueNumeric().Value(), *cases[i].hours);
        } else {
            // A null value holds zero, as a fresh datum does, whatever the row before held.
            EXPECT_EQ(*static_cast<const double*>(hours.GetRawValue().AsPointer()), 0.0);
        }
        const char16_t date[] = {u'2', u'0', u'2', u'4', u'-',
                                 u'0', u'3', u'-', u'0', static_cast<char16_t>(u'0' + cases[i].day),
                                 0};
        EXPECT_EQ(row.GetField(u"StartDate").Format(u"%Y-%m-%d"), date);
        EXPECT_EQ(row.GetField(u"Disabled").ValueBit(), cases[i].disabled ? 1 : 0);
        EXPECT_FALSE(row.GetField(u"EndDate").IsNull());
    }
}
