// The SQL text settings of Oracle through its call interface: no text prefix, dates enclosed
// in apostrophes and written without a time, times written with a date, text compared and
// sorted through UPPER( ), and the empty text taken as null.
#pragma once

#include "data/VSQLDialect.h"

class VOCIDialect : public VSQLProductDialect {
public:
    VOCIDialect() : VSQLProductDialect(VSQLDialectSettings::ForOCI()) {}
};
