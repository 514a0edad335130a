// Small readers and writers of task-table values shared by the task's source files.
#pragma once

#include "base/StringT.h"
#include "data/DatumValues.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"

#include <vector>

class VSQLQuery;

namespace task_rows {

inline VSQLDatum NullReference() {
    return VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
}

// The Id as a nullable reference (a null Id stays null).
inline VSQLDatum Reference(const VSQLDatum& id) {
    if (id.IsNull())
        return NullReference();
    return VSQLReference::VSQLReferenceFromValue(id.Value(), SQL_NULLABLE);
}

inline bool SameId(const VSQLDatum& a, const VSQLDatum& b) {
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    return a.Value() == b.Value();
}

// The Id's value, 0 for null.
inline uint32_t IdValue(const VSQLDatum& id) {
    return id.IsNull() ? 0 : id.Value();
}

inline VSQLDatum Numeric(double value) {
    return VSQLNumeric::VSQLNumericFromValue(value);
}

// Stores the value into the column, converted to the column's type.
void Put(Row& row, const char16_t* column, const VSQLDatum& value);

// Rows whose Id is one of the Ids (none: a condition that matches nothing is never built; the
// caller checks for an empty list).
VSQLQuery WhereIdIn(const char16_t* column, const std::vector<VSQLDatum>& ids);

} // namespace task_rows
