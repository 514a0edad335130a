// Handlers of the computed catalogue entries (concepts), named in the schema file: each
// concept's select handler, and its insert, update and delete handlers ("Nothing" for
// computed data, "Refused" for concepts that cannot be written).
//
// Handlers whose computation is not built yet raise VSQLHardException with code
// ERROR_NOTIMPLEMENTED (7) and a message naming the concept and the operation.
#pragma once

#include "data/SQLCatalogEntry.h"

namespace ConceptHandlers {

#define ZQ_CONCEPT_SELECT(Name)                                                                    \
    void Select##Name(ISQLDatabase& database, VSQLRowSet& rows, const VSQLQuery* condition,        \
                      const VSQLSortOrder* order, int firstRow, int rowCount)
#define ZQ_CONCEPT_WRITES(Name)                                                                    \
    void Insert##Name(ISQLDatabase& database, VSQLRowSet& rows, bool reload);                      \
    void Update##Name(ISQLDatabase& database, VSQLRowSet& rows);                                   \
    void Delete##Name(ISQLDatabase& database, VSQLRowSet& rows)

// Report options and lists.
ZQ_CONCEPT_SELECT(ReportOption); // the twelve Rp_opt... concepts
ZQ_CONCEPT_SELECT(Rp_PreFilter);
ZQ_CONCEPT_SELECT(Rp_DefaultPreFilter);
ZQ_CONCEPT_SELECT(Repeat);
ZQ_CONCEPT_SELECT(DayList);
ZQ_CONCEPT_SELECT(ListHierarchy);

// Timesheet concepts.
ZQ_CONCEPT_SELECT(TimesheetCalendar);
ZQ_CONCEPT_SELECT(CreateTimesheetPeriod);
ZQ_CONCEPT_SELECT(DateDeltaConcept);
ZQ_CONCEPT_SELECT(CopyTimesheetDayMap);
ZQ_CONCEPT_SELECT(CopyTimesheetMap);
ZQ_CONCEPT_SELECT(BreakOrSeparatedList);
ZQ_CONCEPT_SELECT(TaskNamePreference);
ZQ_CONCEPT_SELECT(TaskHierarchyLevel);

// Waiting and history lists.
ZQ_CONCEPT_SELECT(SortableTimesheetWaitingList);
ZQ_CONCEPT_SELECT(SortableTimesheetHistoryList);
ZQ_CONCEPT_SELECT(SortableExpenseWaitingList);
ZQ_CONCEPT_SELECT(SortableExpenseHistoryList);
ZQ_CONCEPT_SELECT(SortableTimeOffRequestWaitingList);
ZQ_CONCEPT_SELECT(SortableTimeOffRequestHistoryList);
ZQ_CONCEPT_SELECT(NewTimesheetWaitingListConcept);

// Users, files and servers.
ZQ_CONCEPT_SELECT(UserLogin);
ZQ_CONCEPT_WRITES(UserLogin);
ZQ_CONCEPT_SELECT(DirectoryListing);
ZQ_CONCEPT_SELECT(ViewTextFile);
ZQ_CONCEPT_SELECT(HolidayIcons);
ZQ_CONCEPT_SELECT(MenuLogos);
ZQ_CONCEPT_SELECT(RandomServer);

// Writes of computed data: nothing is done and no error raised.
ZQ_CONCEPT_WRITES(Nothing);
// Writes of concepts that cannot be written: Vantrel::Exception ERROR_NOTIMPLEMENTED.
ZQ_CONCEPT_WRITES(Refused);

#undef ZQ_CONCEPT_SELECT
#undef ZQ_CONCEPT_WRITES

// Raises the error of a handler that is not built yet.
[[noreturn]] void ThrowNotBuilt(const char16_t* name, const char16_t* operation);

// Defines a concept's select handler that is not built yet: it reports so.
#define ZQ_NOT_BUILT_SELECT(Name)                                                                  \
    void Select##Name(ISQLDatabase&, VSQLRowSet&, const VSQLQuery*, const VSQLSortOrder*, int,     \
                      int) {                                                                       \
        ThrowNotBuilt(u## #Name, u"select");                                                       \
    }

} // namespace ConceptHandlers
