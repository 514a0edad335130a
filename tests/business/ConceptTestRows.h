// Rows for the tests of the computed concepts, written through the data layer.
#pragma once

#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "data/sql_numeric.h"

#include <initializer_list>
#include <utility>

// Inserts a row whose columns that cannot be null hold zero values, then the given values.
inline long long InsertRow(ISQLDatabase* db, const char16_t* table,
                           std::initializer_list<std::pair<const char16_t*, VSQLDatum>> values) {
    VSQLRowSet rows(db, table);
    Row& row = *rows.AddRow();
    for (int f = 0; f < row.GetFieldCount(); ++f) {
        VSQLDatum& datum = row.GetFieldAt(f);
        // A field is filled only when it is null, may not be null and is not part of the primary
        // key. Values the new row already has stay, and nullable columns stay null.
        if (!datum.IsNull() || datum.IsNullable() || row.IsPrimary(f))
            continue;
        switch (datum.GetType()) {
        case TYPE_CHAR:
        case TYPE_VARCHAR:
        case TYPE_TEXT:
            datum.SetValue(u"");
            break;
        case TYPE_BIT:
            datum.SetBit(0);
            break;
        case TYPE_NUMERIC:
        case TYPE_MONEY:
            datum.SetValue(sql_numeric(0.0));
            break;
        case TYPE_REAL:
            datum.SetReal(0);
            break;
        case TYPE_DATE:
            // Dates have no zero here, so 1 January 2026 stands in.
            datum.SetValue(sql_date(2026, 1, 1));
            break;
        case TYPE_DATETIME:
            datum.SetValue(sql_datetime(2026, 1, 1, 0, 0, 0));
            break;
        case TYPE_DATE_MIN:
        case TYPE_DATE_MAX:
            break;
        default:
            datum.SetValue(0u);
        }
    }
    // The caller's values come last so that they replace the fillers. A column can be named to
    // give it a real value or to set a nullable one.
    for (const auto& [name, value] : values)
        row.GetField(name).Assign(value);
    rows.Insert(1);
    const int id = row.FindFieldIndex(u"Id");
    // The result is 0 when the table has no Id column or the Id is still null after the insert.
    return id < 0 || row.GetFieldAt(id).IsNull() ? 0 : row.GetFieldAt(id).Value();
}
