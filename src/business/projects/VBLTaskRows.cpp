#include "business/projects/VBLTaskRows.h"

#include "business/base/VBLObject.h"
#include "data/VSQLQuery.h"

namespace task_rows {

void Put(Row& row, const char16_t* column, const VSQLDatum& value) {
    AssignConverted(row.GetField(column), value);
}

VSQLQuery WhereIdIn(const char16_t* column, const std::vector<VSQLDatum>& ids) {
    if (ids.size() == 1)
        return WhereEqual(column, Reference(ids.front()));
    // One IN list: a chain of ORs costs its builder a copy of the chain per id.
    VOwnedRecordArray<VSQLDatum> list;
    for (const VSQLDatum& id : ids)
        list.Add(new VSQLDatum(Reference(id)));
    return MakeWhereColumnInList(column, list);
}

} // namespace task_rows
