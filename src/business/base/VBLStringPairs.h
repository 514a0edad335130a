// Copying name/value sets, which business objects keep for their named settings.
#pragma once

#include "base/VStringPairSet.h"

// Sets every pair of from into to, replacing values stored under the same names.
inline void CopyStringPairs(VStringPairSet& to, const VStringPairSet& from) {
    auto& source = const_cast<VStringPairSet&>(from); // iteration moves only a cursor
    for (VStringPair* pair = source.First(); pair; pair = source.Next())
        to.Set(pair->name, pair->value);
}
