#include "business/BLObjectException.h"

VBLObjectException::~VBLObjectException() = default;
VBLObjectHardException::~VBLObjectHardException() = default;
VBLObjectSoftException::~VBLObjectSoftException() = default;
