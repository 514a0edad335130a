// generatepdfreport: the report of the page variables as a PDF; any failure of the run is
// answered with a small PDF naming the error, never with another kind of page.
#pragma once

#include "base/StringT.h"

#include <functional>

class VReportContext;
class VReportSlots;

// Returns the next page (always empty).
Vantrel::String GeneratePdfReport(VReportContext& context, VReportSlots& slots);
// Runs the work that writes a PDF to the report's response; when it fails, the response is
// the error PDF in its place: the user's texts, the failure's own message only when it was
// written for users (anything else is logged under the reference the PDF shows).
void AnswerPdf(VReportContext& context, const std::function<void()>& work);
