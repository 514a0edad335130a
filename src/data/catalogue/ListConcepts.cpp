// Select handlers of the report option and list concepts.
#include "data/catalogue/ConceptHandlers.h"

namespace ConceptHandlers {

// Not built yet: each handler below reports so.
ZQ_NOT_BUILT_SELECT(ReportOption)
ZQ_NOT_BUILT_SELECT(Rp_PreFilter)
ZQ_NOT_BUILT_SELECT(Rp_DefaultPreFilter)
ZQ_NOT_BUILT_SELECT(Repeat)
ZQ_NOT_BUILT_SELECT(DayList)
ZQ_NOT_BUILT_SELECT(ListHierarchy)

} // namespace ConceptHandlers
