#include "base/VOutputStream.h"

// Out of line so that the interface's type information lives in one unit.
VOutputStream::~VOutputStream() = default;
