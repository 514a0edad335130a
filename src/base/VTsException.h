// The page layer's exceptions: VTsSoftException for what the user must correct (shown on the
// page), VTsHardException for faults (logged).
#pragma once

#include "base/VException.h"

VANTREL_EXCEPTION_FAMILY(VTs);
