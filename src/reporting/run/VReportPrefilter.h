// The rows a user may see of a report: the user's pre-filters of the report, each naming one
// access rule by a keyword, joined into one condition. A pre-filter's text is never run as
// SQL; only the keyword it holds counts.
#pragma once

#include "base/StringT.h"
#include "data/VSQLQuery.h"

class VReportContext;

// The condition of one pre-filter text for the session's user; empty when it restricts
// nothing. An unknown text sees nothing.
VSQLQuery BuildSecurityCondition(VReportContext& context, const Vantrel::String& statement);
// The pre-filters of the report for the session's user, OR-ed; empty when one of them lifts
// every restriction. A user with no pre-filter for the report sees nothing of it.
VSQLQuery BuildPrefilterCondition(VReportContext& context, const Vantrel::String& codeName);
