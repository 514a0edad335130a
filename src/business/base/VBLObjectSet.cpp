#include "business/base/VBLObjectSet.h"

#include "business/base/VBLObjectException.h"

void ThrowObjectSetOutOfRange(bool held) {
    throw VBLObjectSoftException(616, held ? u"VBLObjectSet::GetObject - Out of range."
                                           : u"VBLObjectSet<Object>::GetObject - Out of range.");
}

void ThrowStateOutOfRange() {
    throw VBLObjectSoftException(616, u"VBLStateObjectSet::GetState - Out of range.");
}
