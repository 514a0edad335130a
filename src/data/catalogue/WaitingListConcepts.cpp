// Select handlers of the approvers' waiting and history list concepts.
#include "data/catalogue/ConceptHandlers.h"

namespace ConceptHandlers {

// Not built yet: each handler below reports so.
ZQ_NOT_BUILT_SELECT(SortableTimesheetWaitingList)
ZQ_NOT_BUILT_SELECT(SortableTimesheetHistoryList)
ZQ_NOT_BUILT_SELECT(SortableExpenseWaitingList)
ZQ_NOT_BUILT_SELECT(SortableExpenseHistoryList)
ZQ_NOT_BUILT_SELECT(SortableTimeOffRequestWaitingList)
ZQ_NOT_BUILT_SELECT(SortableTimeOffRequestHistoryList)
ZQ_NOT_BUILT_SELECT(NewTimesheetWaitingListConcept)

} // namespace ConceptHandlers
