// Select handlers of the report option and list concepts.
#include "data/catalogue/ConceptHandlers.h"

namespace ConceptHandlers {

// Not built yet: each handler below reports so.
#define ZQ_NOT_BUILT_SELECT(Name)                                                                  \
    void Select##Name(ISQLDatabase&, VSQLRowSet&, const VSQLQuery*, const VSQLSortOrder*, int,     \
                      int) {                                                                       \
        ThrowNotBuilt(u## #Name, u"select");                                                       \
    }

ZQ_NOT_BUILT_SELECT(ReportOption)
ZQ_NOT_BUILT_SELECT(Rp_PreFilter)
ZQ_NOT_BUILT_SELECT(Rp_DefaultPreFilter)
ZQ_NOT_BUILT_SELECT(Repeat)
ZQ_NOT_BUILT_SELECT(DayList)
ZQ_NOT_BUILT_SELECT(ListHierarchy)

#undef ZQ_NOT_BUILT_SELECT

} // namespace ConceptHandlers
