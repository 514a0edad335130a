#include "base/VException.h"

VException::VException(uint16_t code, const char16_t* message)
    : Vantrel::Exception(code), m_message(message, 0) {}

VException::~VException() = default;

VHardException::~VHardException() = default;

VSoftException::~VSoftException() = default;
