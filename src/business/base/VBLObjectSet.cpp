/*
 * Throws the range refusals of the set templates, whose messages are fixed texts.
 */
#include "business/base/VBLObjectSet.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"

// GetObjectAt and GetKeyAt pass true for held, the copying reads pass false.
void ThrowObjectSetOutOfRange(bool held) {
    throw VBLObjectSoftException(VBLErrorCode::OUT_OF_RANGE,
                                 held ? u"VBLObjectSet::GetObject - Out of range."
                                      : u"VBLObjectSet<Object>::GetObject - Out of range.");
}

void ThrowStateOutOfRange() {
    throw VBLObjectSoftException(VBLErrorCode::OUT_OF_RANGE,
                                 u"VBLStateObjectSet::GetState - Out of range.");
}
