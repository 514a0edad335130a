/*
 * Defines the exception's virtual-table anchor, a defaulted destructor, outside its header.
 */
#include "pages/QueryProcessException.h"

QueryProcessException::~QueryProcessException() = default;
