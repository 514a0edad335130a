/*
 * Defines the exception's virtual destructor out of line, with the default behaviour.
 */
#include "base/VXMLException.h"

VXMLException::~VXMLException() = default;
