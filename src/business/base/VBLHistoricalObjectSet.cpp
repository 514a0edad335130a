/*
 * Raises the refusals of the two history templates, whose own code is in the header, so the
 * exception and error codes are included only here.
 */
#include "business/base/VBLHistoricalObjectSet.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"

VBLHistoricalObject::~VBLHistoricalObject() = default;

// The class name is fixed, so lookups in VBLHistoricalObjectEffectiveDateSet report it too.
void ThrowHistoryOutOfRange(const char16_t* method) {
    ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, u"VBLHistoricalObjectSet", method, u"Out of range.");
}

void ThrowHistoryOverlap() {
    ThrowBLSoft(VBLErrorCode::DATED_OVERLAP, u"VBLHistoricalObjectSet", u"AddHistoricalObject",
                u"Historical object overlaps with existing historical data.");
}

void ThrowHistoryDuplicateDate() {
    ThrowBLSoft(VBLErrorCode::DATED_OVERLAP, u"VBLHistoricalObjectEffectiveDateSet",
                u"AddHistoricalObject", u"Historical object already exists for this date.");
}
