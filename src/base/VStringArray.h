// A pointer array owning heap strings.
#pragma once

#include "base/StringT.h"
#include "base/VPointerArray.h"

class VStringArray : public VOwnedRecordArray<Vantrel::String> {
public:
    explicit VStringArray(unsigned int growStep = 32, unsigned int initialCapacity = 32)
        : VOwnedRecordArray(growStep, initialCapacity) {}

    // Appends a heap copy of the string; returns the index it got.
    unsigned int AddStringCopy(const Vantrel::String& string);
};
