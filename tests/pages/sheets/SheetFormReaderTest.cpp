// The sheet pages' field reader: which field it names as the last one read, across the readers
// of a sheet's rows and cells, which end before the sheet's reader does.
#include "pages/sheets/VSheetForm.h"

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

} // namespace
