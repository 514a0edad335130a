// The answers to the image requests of the pages: the status bar and the charts of dashboard
// data, each a GIF image or, when none can be made, a short plain text.
#pragma once

#include "base/StringT.h"

class IChartRequest;

// The percent bar of a page (fields width and height).
void AnswerStatusImage(IChartRequest& request);
// The chart of the rows of a dashboard table or view. Errors while reading the rows propagate.
void AnswerChartRequest(IChartRequest& request, const Vantrel::String& table);

// Whether charts may read the table or view: only the dashboard objects, made for them.
bool IsChartTable(const Vantrel::String& table);
