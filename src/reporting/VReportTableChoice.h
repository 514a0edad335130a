// The columns a report needs, with the aggregate of each, and the cheapest mapped table or view
// that holds them all. Column names come from settings a user can post, so every one is
// checked against the catalogue's columns of the chosen table before any select is written.
#pragma once

#include "base/StringT.h"
#include "data/VSQLFieldList.h"

class ISQLDatabase;
class VReportContext;
class VReportDefinition;
class VReportRow;
class VSQLSortOrder;

// True when the report's cost-0 mapping names a table that holds no row of the report.
bool IsReportEmpty(const VReportDefinition& definition, ISQLDatabase& database);
VSQLFieldList BuildRequiredFieldList(VReportContext& context, const VReportDefinition& definition);
// Adds the column once (the added set remembers it), summed when forced or when the
// definition's field is a summable column consolidated by a sum; 1 when added.
int AddRequiredField(const VReportDefinition& definition, VSQLFieldList& fields, VReportRow& added,
                     const Vantrel::String& column, int force);
VSQLFieldListEntry MakeSumFieldEntry(const Vantrel::String& column);
// The table or view to read: on a file database of the Access kind the default physical table
// (with "_RU" for a roll-up), else the cheapest enabled mapping that holds every required
// column, else the default physical table. VTsHardException 555 when no mapping satisfies the
// report, or when the table chosen lacks a required column.
Vantrel::String ChooseReportTable(const VReportDefinition& definition, ISQLDatabase& database,
                                  const VSQLFieldList& required);
// VTsHardException 555 unless every column of the list and of the order (either may be null)
// is a column of the table.
void CheckReportColumns(ISQLDatabase& database, const Vantrel::String& table,
                        const VSQLFieldList* fields, const VSQLSortOrder* order);
