#include "business/base/VBLHistoricalObjectSet.h"

#include "business/base/VBLObjectException.h"

VBLHistoricalObject::~VBLHistoricalObject() = default;

void ThrowHistoryOutOfRange(const char16_t* method) {
    ThrowBLSoft(616, u"VBLHistoricalObjectSet", method, u"Out of range.");
}

void ThrowHistoryOverlap() {
    ThrowBLSoft(608, u"VBLHistoricalObjectSet", u"AddHistoricalObject",
                u"Historical object overlaps with existing historical data.");
}

void ThrowHistoryDuplicateDate() {
    ThrowBLSoft(608, u"VBLHistoricalObjectEffectiveDateSet", u"AddHistoricalObject",
                u"Historical object already exists for this date.");
}
