#include "business/base/VBLObjectSequence.h"

#include "business/base/VBLObjectException.h"

void ThrowSequenceOutOfRange(const char16_t* className, const char16_t* method) {
    ThrowBLSoft(616, className, method, u"Out of range.");
}
