// A column's value where null stands for the type's zero: the reads that rows of optional
// columns need everywhere.
#pragma once

#include "data/VSQLDatum.h"

// The text of the datum; empty when null.
inline Vantrel::String TextOrEmpty(const VSQLDatum& datum) {
    return datum.IsNull() ? Vantrel::String() : datum.ValueString();
}

// A numeric datum as a double; 0 when null.
inline double NumberOrZero(const VSQLDatum& datum) {
    return datum.IsNull() ? 0.0 : datum.ValueNumeric().Value();
}

// A bit datum; false when null.
inline bool BitOrFalse(const VSQLDatum& datum) {
    return !datum.IsNull() && datum.ValueBit() != 0;
}
