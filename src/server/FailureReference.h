// The short reference that ties a failure shown to a person or a client to its log line.
#pragma once

#include "base/StringT.h"

// Six hexadecimal digits that tell one logged failure from the others around it.
Vantrel::String NewFailureReference();
