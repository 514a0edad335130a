// The XML rowset of a report (the persisted-recordset format that spreadsheet programs read):
// a schema that declares the report's columns, then one z:row element per row, each value an
// attribute named after its column.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "reporting/output/VReportWriter.h"

class Row;
class VFormatProvider;
class VReportContext;
class VReportSlots;

class VReportRowsetSchemaWriter : public VReportOutput {
public:
    VReportRowsetSchemaWriter(VReportContext& context, const VReportDefinition& definition);
    // Writes the schema. A column's type is that of its rowset code (500-507); a column with a
    // display code has the type of what it shows: numbers and amounts "float", anything else
    // "string".
    void Begin() override;

private:
    VReportContext& m_context;
};

// The column name as an XML name: characters a name may not hold become _xHHHH_.
Vantrel::String RowsetName(const Vantrel::String& name);
// The field's value in the row ("timesheetperiod": start and end as year/month/day).
VSQLDatum GetRowsetFieldValue(const Vantrel::String& field, const Row& row);
// The value as the format code's rowset type writes it (a display code as the type of what
// it shows, as the schema declares it).
Vantrel::String FormatRowsetValue(const VSQLDatum& value, int formatCode,
                                  const VFormatProvider& formats);
// One z:row of the row's values; a value that formats empty has no attribute.
Vantrel::String RowsetRowText(const VReportDefinition& definition, const Row& row,
                              const VFormatProvider& formats);

// The whole rowset response: the UTF-8 byte order mark, the xml element with the rowset
// namespaces, the streamed report of the page variables, the end of the xml element.
void WriteRowsetDocument(VReportContext& context, VReportSlots& slots);
