// The decisions of the product checks, apart from the drivers they ask.
#pragma once

#include "base/StringT.h"

// True when the driver's version is recent enough for the original products' drivers.
bool DriverVersionPasses(const Vantrel::String& driver, unsigned major, unsigned minor,
                         unsigned build);
// True when a database of the reported kind serves the chosen product code.
bool DbmsMatchesChoice(int reported, int chosen);
