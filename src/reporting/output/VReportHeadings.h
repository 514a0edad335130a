// The heading block of a PDF report: title, report date, access level, grouping, the chosen
// filters and the advanced user-group filters, from the user's report settings.
#pragma once

#include "base/StringT.h"

class VReportContext;
class VReportDefinition;
class VReportLayout;

// Fills the layout's title and its three header lists (0 left, 1 right, 2 below). Database
// errors shorten what a line shows; they never stop the report.
void BuildReportHeading(VReportContext& context, const VReportDefinition& definition,
                        VReportLayout& layout);

// The setting C + ".Filter." + name of the report code C.
Vantrel::String GetFilterValue(VReportContext& context, const VReportDefinition& definition,
                               const Vantrel::String& name);
