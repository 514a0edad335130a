// A pointer array owning heap copies of datums.
#pragma once

#include "base/VPointerArray.h"
#include "data/VSQLDatum.h"

class VDatumArray : public VOwnedRecordArray<VSQLDatum> {
public:
    explicit VDatumArray(unsigned int growStep = 32, unsigned int initialCapacity = 32)
        : VOwnedRecordArray(growStep, initialCapacity) {}

    // Appends a heap copy of the datum that keeps its type; returns the index it got.
    unsigned int AddDatumCopy(const VSQLDatum& datum);
};
