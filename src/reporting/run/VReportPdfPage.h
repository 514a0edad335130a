// generatepdfreport: the report of the page variables as a PDF; any failure of the run is
// answered with a small PDF naming the error, never with another kind of page.
#pragma once

#include "base/StringT.h"

class VReportContext;
class VReportSlots;

// Returns the next page (always empty).
Vantrel::String GeneratePdfReport(VReportContext& context, VReportSlots& slots);
