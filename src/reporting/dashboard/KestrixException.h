// The exception of the dashboard scheduler: its only code, 1000, says that the database lock of
// a dashboard object could not be taken.
#pragma once

#include "base/VException.h"

class KestrixException : public virtual VException {
public:
    static constexpr uint16_t kLockRefused = 1000;

    // 1000 "Could not attain lock on Kestrix object."
    KestrixException();
};
