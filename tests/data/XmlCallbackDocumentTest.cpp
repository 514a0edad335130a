#include "data/DatumToApiText.h"
#include "data/VSQLDatum.h"
#include "data/VXmlCallbackDocument.h"

#include <gtest/gtest.h>

#include <string>

using Vantrel::String;

namespace {

std::u16string Str(const String& s) {
    return std::u16string(s.GetText(), s.GetLength());
}

VSQLDatum Typed(int type) {
    return VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE);
}

} // namespace

TEST(DatumToApiText, FormsByType) {
    VSQLDatum date = Typed(TYPE_DATE);
    date.SetDate(2024, 3, 5);
    VSQLDatum time = Typed(TYPE_TIME);
    time.SetValue(sql_time(7, 4, 9));
    VSQLDatum stamp = Typed(TYPE_DATETIME);
    stamp.SetDateTime(2023, 12, 31, 23, 59, 58);
    VSQLDatum number = Typed(TYPE_INT);
    number.SetValue(-42);
    VSQLDatum text = Typed(TYPE_VARCHAR);
    text.SetValue(u"a & b");
    VSQLDatum minDate = VSQLDatum::MinDate();

    EXPECT_EQ(Str(DatumToApiText(date)), u"March 5, 2024");
    EXPECT_EQ(Str(DatumToApiText(time)), u"07:04:09");
    EXPECT_EQ(Str(DatumToApiText(stamp)), u"December 31, 2023 23:59:58");
    EXPECT_EQ(Str(DatumToApiText(number)), u"-42");
    EXPECT_EQ(Str(DatumToApiText(text)), u"a & b");
    EXPECT_EQ(Str(DatumToApiText(minDate)), u"December 31, 1899");
    EXPECT_TRUE(DatumToApiText(Typed(TYPE_DATE)).IsEmpty());
    EXPECT_TRUE(DatumToApiText(VSQLDatum()).IsEmpty());
}

TEST(XmlCallbackDocument, ObjectWritersFillItThroughTheInterface) {
    VXmlCallbackDocument doc;
    IXmlElementWriter& writer = doc;
    VSQLDatum date = Typed(TYPE_DATE);
    date.SetDate(2024, 1, 2);
    VSQLDatum name = Typed(TYPE_VARCHAR);
    name.SetValue(u"<Tea>");

    writer.AddElement(u"Customer");
    writer.SetIntAttribute(u"id", 7);
    writer.EnterElement();
    EXPECT_EQ(writer.GetDepth(), 1);
    writer.AddElement(u"Since", date);
    writer.AddElement(u"Name");
    writer.SetText(name);
    writer.AddElement(u"Note", Typed(TYPE_TEXT)); // null: an empty element
    writer.LeaveElement();
    EXPECT_EQ(writer.GetDepth(), 0);
    EXPECT_EQ(Str(doc.GetXmlText()), u"<Customer id=\"7\"><Since>January 2, 2024</Since>"
                                     u"<Name>&lt;Tea&gt;</Name><Note/></Customer>");

    VXmlCallbackDocument copy(doc);
    EXPECT_EQ(Str(copy.GetXmlText()), Str(doc.GetXmlText()));
}
