// The exception of the XML reader and writer and of the variable lists they use: codes 800 to
// 810, each with its message.
#pragma once

#include "base/VException.h"

#include <cstdint>

class VXMLException : public virtual VException {
public:
    VXMLException(uint16_t code, const char16_t* message) : VException(code, message) {}
};
