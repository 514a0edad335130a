// The sheet pages' field reader: which field it names as the last one read, across the readers
// of a sheet's rows and cells, which end before the sheet's reader does.
#include "pages/sheetform/VSheetForm.h"

#include "data/VSQLDatum.h"
#include "server/http/VFormData.h"
#include "server/http/VFormFieldGroup.h"

#include <gtest/gtest.h>

#include <string>

using Vantrel::String;
using VSheetForm::FieldFailure;
using VSheetForm::FieldReader;

namespace {

std::string Utf8Of(const String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

class SheetFormReaderTest : public ::testing::Test {
protected:
    SheetFormReaderTest() {
        const std::string posted = "T1.Id=5&T1.Row1.Type=Task&T1.Row1.Cell1.Duration=8"
                                   "&T1.Row1.Cell2.Duration=x&T1.Row2.Type=Task&T1.Save=1";
        form.ParseUrlEncoded(posted.data(), static_cast<unsigned int>(posted.size()));
    }
    VFormFieldGroup Sheet() const { return VFormFieldGroup(form, String(u"T1.")); }

    VFormData form;
    String lastField;
};

TEST_F(SheetFormReaderTest, TheLastFieldReadIsNamedByWhicheverReaderReadIt) {
    {
        FieldReader sheet(Sheet(), lastField);
        EXPECT_TRUE(sheet.Has(u"Id"));
        EXPECT_EQ("T1.Id", Utf8Of(sheet.LastField()));
        {
            auto rows = sheet.Subs(u"Row");
            ASSERT_EQ(2u, rows.size());
            auto cells = rows[0].Subs(u"Cell");
            ASSERT_EQ(2u, cells.size());
            EXPECT_EQ(u"8", cells[0].Text(u"Duration").GetView());
            EXPECT_EQ("T1.Row1.Cell1.Duration", Utf8Of(rows[1].LastField()))
                << "every reader of the sheet names the same last field";
            EXPECT_FALSE(cells[1].Has(u"Comments"));
            EXPECT_TRUE(rows[1].Is(u"Type", u"TASK"));
            rows[0].Has(u"Function");
            EXPECT_FALSE(cells[1].Has(u"Duration2"));
        } // the cell's and rows' readers end: the name is kept all the same
        EXPECT_EQ("T1.Row1.Cell2.Duration2", Utf8Of(sheet.LastField()));
        sheet.Has(u"Save");
    }
    EXPECT_EQ("T1.Save", Utf8Of(lastField)) << "named once the sheet's reader ends";
}

TEST_F(SheetFormReaderTest, AFieldSetAsLastStaysWhenTheReaderEnds) {
    {
        FieldReader sheet(Sheet(), lastField);
        sheet.Has(u"Id");
        const String kept = sheet.LastField();
        {
            auto rows = sheet.Subs(u"Row");
            rows[1].Has(u"Type");
        }
        sheet.SetLastField(kept);
        EXPECT_EQ("T1.Id", Utf8Of(lastField));
    }
    EXPECT_EQ("T1.Id", Utf8Of(lastField));
}

TEST_F(SheetFormReaderTest, AFieldThatDoesNotParseIsNamedInItsFailureAndAsTheLastRead) {
    try {
        FieldReader sheet(Sheet(), lastField);
        auto rows = sheet.Subs(u"Row");
        auto cells = rows[0].Subs(u"Cell");
        VSQLDatum hours = VSQLDatum::VSQLDatumOfType(TYPE_NUMERIC | SQL_NULLABLE);
        EXPECT_TRUE(cells[0].Read(u"Duration", hours));
        cells[1].Read(u"Duration", hours);
        ADD_FAILURE() << "an unreadable number was read";
    } catch (const FieldFailure& failure) {
        EXPECT_EQ("T1.Row1.Cell2.Duration", Utf8Of(failure.field));
    }
    EXPECT_EQ("T1.Row1.Cell2.Duration", Utf8Of(lastField));
}

TEST(SheetFormReader, RowsAreSplitByNumberInPostedOrderAndAFieldIsItsLastPostingInAnyCase) {
    VFormData form;
    const std::string posted = "T1.Row2.Type=first&T1.Rowx.Type=odd&T1.Row1.Cell1.Duration=1"
                               "&T1.Row2.type=second&T1.Row.Type=bare&T1.Row1.Cell1.DURATION=2"
                               "&T1.Rows=none&T1.Row1.Cell1.Duration2=3";
    form.ParseUrlEncoded(posted.data(), static_cast<unsigned int>(posted.size()));
    const VFormFieldGroup sheetGroup(form, String(u"T1."));
    String lastField;
    {
        FieldReader sheet(sheetGroup, lastField); // read in place
        auto rows = sheet.Subs(u"row");
        ASSERT_EQ(3u, rows.size()) << "Row2, Row1 and the row without a number; not Rowx";
        EXPECT_EQ(u"second", rows[0].Text(u"TYPE").GetView());
        EXPECT_EQ("T1.row2.TYPE", Utf8Of(rows[0].LastField()));
        EXPECT_EQ(u"bare", rows[2].Text(u"Type").GetView());
        auto cells = rows[1].Subs(u"Cell");
        ASSERT_EQ(1u, cells.size());
        EXPECT_EQ(u"2", cells[0].Text(u"duration").GetView());
        EXPECT_EQ(u"3", cells[0].Text(u"Duration2").GetView());
        EXPECT_FALSE(cells[0].Has(u"Duration3"));
        EXPECT_EQ("T1.row1.Cell1.Duration3", Utf8Of(cells[0].FullName(u"Duration3")));
    }
    EXPECT_EQ("T1.row1.Cell1.Duration3", Utf8Of(lastField));
    EXPECT_EQ(8u, sheetGroup.GetCount()) << "the group read in place is left as it was";
}

// The sub-readers are the row keys ListKeys gives, in its order, each reading what the group
// GetSubGroup gives for its key: the same fields, the last of a name, required marks kept; so
// does a reader of the group under that key's prefix.
TEST(SheetFormReader, SubReadersReadWhatTheSubGroupOfTheirKeyHolds) {
    const char* const cases[] = {
        "Rule3.Name=a&Rule3.Value=b&Rule12.Name=c&RuleX.Name=d&Rule4&rule5.a.b=e"
        "&Rule.Name=f&Rule%u0663.Name=g&Rule7=h",
        // Rows interleaved, a key in two cases, a required field, a key seen again later.
        "Rule1.Type=Task&Rule2.Type=Task&rule1.Cell1.Date=x&*Rule2.Id=7&Rule1.Cell2.Date=y"
        "&Other=z&RULE1.Id=3&Rule2.Cell1.Date=w&Rule10.Id=&Rule1.Id=4",
    };
    for (const char* posted : cases) {
        VFormData form;
        form.ParseUrlEncoded(posted, static_cast<unsigned int>(std::string(posted).size()));
        const VFormFieldGroup root(nullptr, form);
        VStringArray keys;
        root.ListKeys(keys, String(u"Rule"), String(u"."), String(VSheetForm::digits));
        String lastField;
        FieldReader reader(root, lastField);
        auto subs = reader.Subs(u"Rule");
        ASSERT_EQ(keys.GetCount(), subs.size()) << posted;
        for (unsigned int i = 0; i < keys.GetCount(); ++i) {
            const String prefix = u"Rule" + *keys.Get(i) + u".";
            const VFormFieldGroup expected = root.GetSubGroup(prefix);
            String otherLast;
            FieldReader prefixed(root, prefix, otherLast); // the same fields, read in place
            for (FieldReader* sub : {&subs[i], &prefixed}) {
                EXPECT_EQ(Utf8Of(expected.GetPrefix()), Utf8Of(sub->FullName(u"")));
                for (unsigned int f = 0; f < expected.GetCount(); ++f) {
                    const VFormField& want = expected.FindField(expected.GetAt(f).GetName());
                    const VFormField& got = sub->Field(want.GetName().GetView());
                    EXPECT_EQ(Utf8Of(want.GetValue()), Utf8Of(got.GetValue()))
                        << posted << " " << Utf8Of(want.GetFullName());
                    EXPECT_EQ(want.IsRequired(), got.IsRequired()) << Utf8Of(want.GetFullName());
                }
            }
            EXPECT_FALSE(prefixed.Has(u"Other")) << "a field outside the prefix";
        }
    }
}

} // namespace

// Each row reads what it posts, whatever the rows before posted: the same texts read as the
// same or other types, blank as a value that may be null or not, and a text that does not read
// refused on every row that posts it.
TEST(SheetFormReader, EachRowReadsItsTextsAsTheTypeAskedWhateverRowsBeforeRead) {
    VFormData form;
    const std::string posted =
        "S.Row1.Date=2026-06-02&S.Row1.Hours=1.50&S.Row1.Blank="
        "&S.Row1.Bad=x&S.Row2.Date=2026-06-02&S.Row2.Hours=1.50"
        "&S.Row2.Blank=&S.Row2.Bad=x&S.Row3.Date=1.50&S.Row3.Hours=2026-06-02";
    form.ParseUrlEncoded(posted.data(), static_cast<unsigned int>(posted.size()));
    String lastField;
    FieldReader sheet(VFormFieldGroup(form, String(u"S.")), lastField);
    auto rows = sheet.Subs(u"Row");
    ASSERT_EQ(3u, rows.size());
    // What a row gives for a field read as the type: its value, "null", or "refused".
    const auto read = [](FieldReader& row, const char16_t* name, int type) {
        VSQLDatum datum = VSQLDatum::VSQLDatumOfType(type);
        try {
            row.Require(name, datum);
        } catch (const FieldFailure&) {
            return std::string("refused");
        }
        if (datum.IsNull())
            return std::string("null");
        if (datum.GetType() == TYPE_DATE) {
            const sql_date day = datum.ValueDate();
            return std::to_string(day.year) + "-" + std::to_string(day.month) + "-" +
                   std::to_string(day.day);
        }
        return std::to_string(datum.ValueNumeric().Value());
    };
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        EXPECT_EQ("2026-6-2", read(rows[r], u"Date", TYPE_DATE));
        EXPECT_EQ("1.500000", read(rows[r], u"Hours", TYPE_NUMERIC | SQL_NULLABLE));
        EXPECT_EQ("null", read(rows[r], u"Blank", TYPE_NUMERIC | SQL_NULLABLE));
        EXPECT_EQ("refused", read(rows[r], u"Blank", TYPE_NUMERIC));
        EXPECT_EQ("refused", read(rows[r], u"Bad", TYPE_NUMERIC | SQL_NULLABLE));
        EXPECT_EQ("refused", read(rows[r], u"Bad", TYPE_DATE));
    }
    EXPECT_EQ("refused", read(rows[2], u"Hours", TYPE_NUMERIC));
    EXPECT_EQ("1.500000", read(rows[2], u"Date", TYPE_NUMERIC));
    EXPECT_EQ("S.Row3.Date", Utf8Of(rows[2].LastField()));
}
