/*
 * Checks how a datum becomes text for an API, and how an XML document is built from such data. The
 * first test formats datums of several types directly. The second drives a document through its
 * writer interface and reads the finished markup back, where dates appear in the same long form.
 */
#include "data/FormatApiValue.h"
#include "data/VSQLDatum.h"
#include "data/VXmlCallbackDocument.h"

#include <gtest/gtest.h>

#include <string>

using Vantrel::String;

namespace {

// Copies by length rather than up to a terminator, so a failed comparison prints the whole text.
std::u16string Str(const String& s) {
    return std::u16string(s.GetText(), s.GetLength());
}

// Adds the nullable flag to the type, so a datum that is never set stands for null.
VSQLDatum Typed(int type) {
    return VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE);
}

} // namespace

TEST(FormatApiValue, FormsByType) {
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
    VSQLDatum earliest = Typed(TYPE_DATE);
    earliest.SetDate(1899, 12, 31);
    VSQLDatum openStart = VSQLDatum::VSQLDatumOfType(TYPE_DATE_MIN);
    VSQLDatum start = VSQLDatum::VSQLDatumOfType(TYPE_DATE_MIN);
    start.SetDate(2024, 2, 1);
    VSQLDatum openEnd = VSQLDatum::VSQLDatumOfType(TYPE_DATE_MAX);
    VSQLDatum yes = Typed(TYPE_BIT);
    yes.SetBit(1);
    VSQLDatum no = Typed(TYPE_BIT);
    no.SetBit(0);

    EXPECT_EQ(Str(FormatApiValue(date)), u"March 5, 2024");
    EXPECT_EQ(Str(FormatApiValue(time)), u"07:04:09");
    EXPECT_EQ(Str(FormatApiValue(stamp)), u"December 31, 2023 23:59:58");
    EXPECT_EQ(Str(FormatApiValue(number)), u"-42");
    EXPECT_EQ(Str(FormatApiValue(text)), u"a & b");
    EXPECT_EQ(Str(FormatApiValue(earliest)), u"December 31, 1899");
    // The open ends of a range are empty; a real start is a date.
    EXPECT_TRUE(FormatApiValue(openStart).IsEmpty());
    // Neither end was given a date, so there is nothing to print, while start has the same type as
    // openStart and prints its date.
    EXPECT_TRUE(FormatApiValue(openEnd).IsEmpty());
    EXPECT_EQ(Str(FormatApiValue(start)), u"February 1, 2024");
    EXPECT_EQ(Str(FormatApiValue(yes)), u"true");
    EXPECT_EQ(Str(FormatApiValue(no)), u"false");
    EXPECT_TRUE(FormatApiValue(Typed(TYPE_DATE)).IsEmpty());
    EXPECT_TRUE(FormatApiValue(VSQLDatum()).IsEmpty());
}

TEST(XmlCallbackDocument, ObjectWritersFillItThroughTheInterface) {
    VXmlCallbackDocument doc;
    VXmlOutput& writer = doc;
    VSQLDatum date = Typed(TYPE_DATE);
    date.SetDate(2024, 1, 2);
    VSQLDatum name = Typed(TYPE_VARCHAR);
    name.SetValue(u"<Tea>");

    writer.StartElement(u"Customer");
    writer.SetAttributeInt(u"id", 7);
    writer.OpenChildren();
    // Depth counts open elements: Customer makes it 1, and it must be back at 0 after the last
    // EndElement.
    EXPECT_EQ(writer.GetDepth(), 1);
    writer.WriteElement(u"Since", date);
    writer.StartElement(u"Name");
    writer.SetText(name);
    writer.WriteElement(u"Note", Typed(TYPE_TEXT)); // null: an empty element
    writer.EndElement();
    EXPECT_EQ(writer.GetDepth(), 0);
    EXPECT_EQ(Str(doc.GetXmlText()), u"<Customer id=\"7\"><Since>January 2, 2024</Since>"
                                     u"<Name>&lt;Tea&gt;</Name><Note/></Customer>");

    // The copy must yield the same markup as the filled document, not start empty.
    VXmlCallbackDocument copy(doc);
    EXPECT_EQ(Str(copy.GetXmlText()), Str(doc.GetXmlText()));
}
