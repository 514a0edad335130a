#include "business/projects/VBLTaskRows.h"

#include "business/base/VBLObject.h"
#include "data/VSQLQuery.h"

namespace task_rows {

void Put(Row& row, const char16_t* column, const VSQLDatum& value) {
    AssignConverted(row.GetField(column), value);
}

VSQLQuery WhereIdIn(const char16_t* column, const std::vector<VSQLDatum>& ids) {
    VSQLQuery condition = WhereEqual(column, Reference(ids.front()));
    for (size_t i = 1; i < ids.size(); ++i)
        condition = WhereOr(condition, WhereEqual(column, Reference(ids[i])));
    return condition;
}

} // namespace task_rows
