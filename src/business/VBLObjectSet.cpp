#include "business/VBLObjectSet.h"

#include "business/VBLObjectException.h"

void ThrowObjectSetOutOfRange() {
    throw VBLObjectSoftException(616, u"VBLObjectSet::GetObject - Out of range.");
}
