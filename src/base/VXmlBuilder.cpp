/*
 * Defines the virtual destructor of the producer interface out of line.
 */
#include "base/VXmlBuilder.h"

VXmlBuilder::~VXmlBuilder() = default;
