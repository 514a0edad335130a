#include "business/BLObjectSet.h"

#include "business/BLObjectException.h"

void ThrowObjectSetOutOfRange() {
    throw VBLObjectSoftException(616, u"VBLObjectSet::GetObject - Out of range.");
}
