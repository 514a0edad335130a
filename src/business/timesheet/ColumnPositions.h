// The places of named columns in a row set's rows, found once for all of its rows: the
// timesheet's load and save read and write hundreds of values by a few names.
#pragma once

#include "data/RowSet.h"

#include <cstddef>

// Whether a name the row set lacks is refused, as a row refuses it, or placed at -1 (a row
// set that leaves the column out).
enum class ColumnLacking { Refused, Allowed };

template <size_t N>
struct ColumnPositions {
    ColumnPositions(const RowSet& rows, const char16_t* const (&names)[N],
                    ColumnLacking lacking = ColumnLacking::Refused) {
        for (size_t i = 0; i < N; ++i)
            at[i] = lacking == ColumnLacking::Refused ? rows.GetFieldIndex(names[i])
                                                      : rows.FindFieldIndex(names[i]);
    }
    int operator[](size_t column) const { return at[column]; }
    int at[N];
};
