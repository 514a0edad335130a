/*
 * Renders a report as XML rowset text, from the first bytes of the response down to the values of
 * a single row. WriteRowsetDocument puts what GenerateReportDirect produces between the opening
 * and closing xml tags. The schema writer's Begin and RowsetRowText both walk the definition's
 * fields in order and share RowsetName and RowsetFormat, so a value's attribute name and form
 * agree with the column the schema declares. A change to either helper therefore alters schema and
 * rows together.
 */
#include "reporting/output/VReportRowset.h"

#include "base/Exception.h"
#include "base/TextEncoding.h"
#include "data/Row.h"
#include "data/VFormatProvider.h"
#include "data/ValueFormat.h"
#include "reporting/IReportSession.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportDefinition.h"
#include "reporting/run/VReportRun.h"

#include <string>

using Vantrel::String;

namespace {

// The prefixes bound here (s, dt, rs and z) are the ones the schema and the rows use, so renaming
// one means changing the texts built below too. The element is left open; WriteRowsetDocument
// closes it.
const char* const kRowsetOpen =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
    "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
    "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>";

String Xml(const String& text) {
    return Vantrel::EncodeTextW(text, Vantrel::TextKind::Xml);
}

// The rowset kind of a field: its own code when it is one (500-507); else the kind its display
// code shows (numbers and amounts 502, anything else 500), so that every report, the system
// reports with their display codes among them, can be read as a rowset.
int RowsetFormat(int code) {
    if (code >= 500 && code <= 507)
        return code;
    // Code 34, for example, falls in a listed range and gives 502, while code 7 gives 500.
    if ((code >= 10 && code <= 16) || (code >= 21 && code <= 24) || (code >= 31 && code <= 34) ||
        (code >= 41 && code <= 44) || (code >= 51 && code <= 54) || (code >= 61 && code <= 64) ||
        (code >= 71 && code <= 74) || code == 1000)
        return 502;
    return 500;
}

const char16_t* DataType(int code) {
    switch (RowsetFormat(code)) {
    case 500:
    case 504:
        return u"string";
    case 501:
        return u"int";
    case 502:
    case 507:
        return u"float";
    case 503:
        return u"date";
    case 505:
        return u"datetime";
    case 506:
        return u"boolean";
    default:
        // Not reached: RowsetFormat returns nothing outside 500 to 507, and the cases above cover
        // all eight.
        throw Vantrel::Exception(Vantrel::ERROR_NEVERHERE);
    }
}

bool IsNameStart(char16_t c) {
    // Code units above 0x7F all pass, surrogate halves included, so a character stored as a pair
    // is kept whole.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c > 0x7F;
}

bool IsNameChar(char16_t c) {
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

VSQLDatum Converted(const VSQLDatum& value, int type) {
    VSQLDatum datum = VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE);
    datum.Assign(value);
    return datum;
}

} // namespace

String RowsetName(const String& name) {
    std::u16string out;
    const std::u16string text(name.GetText(), name.GetLength());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // The first character has the stricter test: a digit, hyphen or dot may follow but not
        // lead. "2nd rate" becomes "_x0032_nd_x0020_rate".
        if (i == 0 ? IsNameStart(c) : IsNameChar(c))
            out += c;
        else
            out += Vantrel::FormatString(u"_x%04X_", static_cast<unsigned>(c)).GetText();
    }
    // XML does not allow an attribute without a name, so an empty field name still yields one
    // character.
    if (out.empty())
        out.push_back(u'_');
    return String(out.c_str());
}

VReportRowsetSchemaWriter::VReportRowsetSchemaWriter(VReportContext& context,
                                                     const VReportDefinition& definition)
    : VReportOutput(definition), m_context(context) {}

void VReportRowsetSchemaWriter::Begin() {
    const VReportDefinition& definition = GetDefinition();
    String text(u"<s:Schema id=\"RowsetSchema\"><s:ElementType name=\"row\" content=\"eltOnly\">");
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        const VReportField& field = definition.GetField(i);
        text += String(u"<s:AttributeType name=\"") + Xml(RowsetName(field.name)) +
                u"\" rs:name=\"" + Xml(field.heading) + u"\"><s:datatype dt:type=\"" +
                DataType(field.format) + u"\"/></s:AttributeType>";
    }
    text += u"<s:extends type=\"rs:rowbase\"/></s:ElementType></s:Schema>";
    m_context.WriteOutput(Vantrel::WideToUtf8(text).GetText());
}

VSQLDatum GetRowsetFieldValue(const String& field, const Row& row) {
    if (!field.EqualsText(u"timesheetperiod"))
        return row.GetField(field);
    VSQLDatum text = VSQLDatum::VSQLDatumOfType(TYPE_TEXT | SQL_NULLABLE);
    text.SetValue(row.GetField(u"startdate").Format(u"%Y/%m/%d") + u" - " +
                  row.GetField(u"enddate").Format(u"%Y/%m/%d"));
    return text;
}

// Null gives an empty text, which RowsetRowText turns into a missing attribute. Kind 500 uses the
// value's own format; the other kinds first bring the value to the type they write, unless it is a
// number that already suits kind 502.
String FormatRowsetValue(const VSQLDatum& value, int formatCode, const VFormatProvider& formats) {
    if (value.IsNull())
        return String();
    switch (RowsetFormat(formatCode)) {
    case 500:
        return value.Format();
    case 501:
        return Converted(value, TYPE_INT).Format();
    case 502: {
        // A number of any kind is written as it is, an amount included.
        const int type = value.GetType();
        if (type == TYPE_REAL || type == TYPE_NUMERIC || type == TYPE_MONEY)
            return value.Format(u"%i.%6d");
        // Other types, such as whole numbers, become numeric first so that the same pattern
        // applies to them.
        return Converted(value, TYPE_NUMERIC).Format(u"%i.%6d");
    }
    case 503:
        return Converted(value, TYPE_DATE).Format(u"%b %#d, %Y");
    case 504:
        return Converted(value, TYPE_TIME).FormatWithProvider(formats);
    case 505:
        return Converted(value, TYPE_DATETIME).Format(u"%b %#d, %Y %H:%M:%S");
    case 506:
        return Converted(value, TYPE_BIT).Format(u"%t");
    case 507:
        return Converted(value, TYPE_MONEY).Format();
    default:
        throw Vantrel::Exception(Vantrel::ERROR_NOTIMPLEMENTED);
    }
}

String RowsetRowText(const VReportDefinition& definition, const Row& row,
                     const VFormatProvider& formats) {
    String text(u"<z:row");
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        const VReportField& field = definition.GetField(i);
        const String value =
            FormatRowsetValue(GetRowsetFieldValue(field.name, row), field.format, formats);
        if (!value.IsEmpty())
            text += String(u" ") + Xml(RowsetName(field.name)) + u"=\"" + Xml(value) + u"\"";
    }
    return text + u"/>";
}

void WriteRowsetDocument(VReportContext& context, VReportSlots& slots) {
    // The byte order mark must be the first output of the response to count as one. The literals
    // written here are already bytes, so they skip the UTF-8 conversion that the schema text
    // needs.
    context.WriteOutput("\xEF\xBB\xBF");
    context.WriteOutput(kRowsetOpen);
    GenerateReportDirect(context, slots);
    context.WriteOutput("</xml>");
}
