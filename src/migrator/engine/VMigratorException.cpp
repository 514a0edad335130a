/*
 * Anchors the exception's virtual destructor in this one translation unit.
 */
#include "migrator/engine/VMigratorException.h"

VMigratorException::~VMigratorException() = default;
