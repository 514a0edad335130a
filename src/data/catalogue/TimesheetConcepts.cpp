// Select handlers of the timesheet concepts.
#include "data/catalogue/ConceptHandlers.h"

namespace ConceptHandlers {

// Not built yet: each handler below reports so.
ZQ_NOT_BUILT_SELECT(TimesheetCalendar)
ZQ_NOT_BUILT_SELECT(CreateTimesheetPeriod)
ZQ_NOT_BUILT_SELECT(DateDeltaConcept)
ZQ_NOT_BUILT_SELECT(CopyTimesheetDayMap)
ZQ_NOT_BUILT_SELECT(CopyTimesheetMap)
ZQ_NOT_BUILT_SELECT(BreakOrSeparatedList)
ZQ_NOT_BUILT_SELECT(TaskNamePreference)
ZQ_NOT_BUILT_SELECT(TaskHierarchyLevel)

} // namespace ConceptHandlers
