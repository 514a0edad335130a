// The migration engine's exception: code 1100 with an English message.
#pragma once

#include "base/StringT.h"
#include "base/VException.h"

constexpr uint16_t MIGRATOR_ERROR = 1100;

class VMigratorException : public VException {
public:
    explicit VMigratorException(const char16_t* message) : VException(MIGRATOR_ERROR, message) {}
    explicit VMigratorException(const Vantrel::String& message)
        : VException(MIGRATOR_ERROR, message.GetText()) {}
    ~VMigratorException() override;
};
