// The page layer's exceptions: VTsSoftException for what the user must correct (shown on the
// page), VTsHardException for faults (logged).
#pragma once

#include "base/VException.h"

VANTREL_EXCEPTION_FAMILY(VTs);

// A request that no form of the application produces: a function that its module does not
// know, a field that the module's form always posts missing, an Id that names no record. To the
// code that runs the request it is a hard failure like any other (the module chain ends and
// nothing more is written); it is the client's fault, not the server's, so the page road
// answers it "400 Bad Request" with its message on the error page, and does not log it as a
// fault.
class VTsRequestException : public VTsHardException {
public:
    VTsRequestException(uint16_t code, const char16_t* message)
        : VException(code, message), VTsHardException(code, message) {}
};
