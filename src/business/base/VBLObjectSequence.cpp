/*
 * Raises the range refusal for both sequence templates, which pass in their own names.
 */
#include "business/base/VBLObjectSequence.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"

void ThrowSequenceOutOfRange(const char16_t* className, const char16_t* method) {
    ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, className, method, u"Out of range.");
}
