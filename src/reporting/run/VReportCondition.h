// The WHERE condition of a report run: the user's pre-filters AND the condition of every
// filter the report offers (its RpFilters rows), with the advanced user-group filter built from
// the user's group choices; and the filter check a page runs before a report.
#pragma once

#include "base/StringT.h"
#include "data/VSQLQuery.h"

#include <vector>

class VReportContext;
class VReportDefinition;

// Empty when nothing restricts the report.
VSQLQuery BuildReportCondition(VReportContext& context, const VReportDefinition& definition);
// The same condition as the terms it is the AND of, in order: the pre-filters, then one per
// filter that restricts anything.
std::vector<VSQLQuery> BuildReportConditionTerms(VReportContext& context,
                                                 const VReportDefinition& definition);
// The advanced user-group condition of the report's stored choices; empty with no group.
VSQLQuery BuildUserGroupCondition(VReportContext& context, const Vantrel::String& codeName);

// Session-only progress values that a progress page of the same session reads.
void SetReportProgress(VReportContext& context, const Vantrel::String& interval,
                       const Vantrel::String& message, const Vantrel::String& percentage,
                       const Vantrel::String& display, const Vantrel::String* disable);
// The progress values of filter settings that failed their check.
void SetReportFilterErrorProgress(VReportContext& context);

// The page module checkreportfilters: checks the filters of the report named by the page
// variables; on an error sets "_errorfield", "_error" and the progress values. Returns the
// next page (always empty).
Vantrel::String CheckReportFilterSettings(VReportContext& context);
