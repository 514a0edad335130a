/*
 * Defines the abstract context's virtual destructor out of line, with default behaviour.
 */
#include "api/VApiContext.h"

VApiContext::~VApiContext() = default;
