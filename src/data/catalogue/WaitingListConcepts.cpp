// Select handlers of the approvers' waiting and history list concepts.
#include "data/catalogue/ConceptHandlers.h"

namespace ConceptHandlers {

// Not built yet: each handler below reports so.
#define ZQ_NOT_BUILT_SELECT(Name)                                                                  \
    void Select##Name(ISQLDatabase&, VSQLRowSet&, const VSQLQuery*, const VSQLSortOrder*, int,     \
                      int) {                                                                       \
        ThrowNotBuilt(u## #Name, u"select");                                                       \
    }

ZQ_NOT_BUILT_SELECT(SortableTimesheetWaitingList)
ZQ_NOT_BUILT_SELECT(SortableTimesheetHistoryList)
ZQ_NOT_BUILT_SELECT(SortableExpenseWaitingList)
ZQ_NOT_BUILT_SELECT(SortableExpenseHistoryList)
ZQ_NOT_BUILT_SELECT(SortableTimeOffRequestWaitingList)
ZQ_NOT_BUILT_SELECT(SortableTimeOffRequestHistoryList)
ZQ_NOT_BUILT_SELECT(NewTimesheetWaitingListConcept)

#undef ZQ_NOT_BUILT_SELECT

} // namespace ConceptHandlers
