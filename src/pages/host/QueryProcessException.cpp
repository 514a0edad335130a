/*
 * Defines the exception's destructor here, so that one object file holds it.
 */
#include "pages/host/QueryProcessException.h"

QueryProcessException::~QueryProcessException() = default;
