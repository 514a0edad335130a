// The order in which a report reads its rows: its group fields, then the shown listed fields
// that are neither grouped, consolidated nor comments, each ascending.
#pragma once

#include "base/StringT.h"
#include "data/VSQLSortOrder.h"

class IReportSession;
class VReportDefinition;

VSQLSortOrder BuildReportSortOrder(IReportSession& session, const VReportDefinition& definition);
// Adds the column unless the order holds one of that name (upper-cased); 1 when added.
int AddSortFieldOnce(VSQLSortOrder& order, const Vantrel::String& column, int descending);
