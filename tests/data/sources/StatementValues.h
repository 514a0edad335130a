// The live source tests' values for a statement's "?" markers.
#pragma once

#include "base/VPointerArray.h"
#include "data/VSQLDatum.h"

#include <initializer_list>

// The datums a statement's markers take, borrowed.
class Values : public VPointerArray {
public:
    Values(std::initializer_list<const VSQLDatum*> values) {
        for (const VSQLDatum* value : values)
            Append(const_cast<VSQLDatum*>(value));
    }
    ~Values() override { RemoveAll(); }
    void DestroyElement(void*) override {}
};
