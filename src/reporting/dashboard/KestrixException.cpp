/*
 * Builds the refusal with a fixed code and text.
 */
#include "reporting/dashboard/KestrixException.h"

KestrixException::KestrixException()
    : VException(kLockRefused, u"Could not attain lock on Kestrix object.") {}
