// One database row of a report turned into report cells: per field of the definition a text,
// a number or a ratio, with the keys and amounts that let the grouping add rows up without
// counting one task, project, user-month or timesheet twice.
#pragma once

#include "base/StringT.h"

class Row;
class VReportCellRow;
class VReportContext;
class VReportDefinition;
class VReportRow;

// The row's columns as display texts under the user's formats: numbers with six decimals,
// dates in the user's date format (the open-range bounds read empty), times in the given
// format (empty: the type's default).
void BuildReportValueMap(VReportContext& context, const Row& row, const Vantrel::String& timeFormat,
                         VReportRow& values);
// Resets the target and fills one cell per field from the column values.
void FillReportCells(VReportContext& context, VReportRow& values, VReportCellRow& target,
                     const VReportDefinition& definition, const Vantrel::String& outputFormat);
// Both steps for one database row.
void FillReportRow(VReportContext& context, const Row& row, VReportCellRow& target,
                   const Vantrel::String& timeFormat, const VReportDefinition& definition,
                   const Vantrel::String& outputFormat);
// The same into values kept from the run's previous row: the rows of one run have the same
// columns, each set again here, so the names are not made again for every row.
void FillReportRow(VReportContext& context, const Row& row, VReportCellRow& target,
                   const Vantrel::String& timeFormat, const VReportDefinition& definition,
                   const Vantrel::String& outputFormat, VReportRow& values);
