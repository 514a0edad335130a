#include "base/Exception.h"

#include <new>

namespace Vantrel {

Exception::~Exception() = default;

const char16_t* Exception::GetCodeName() const {
    static const char16_t* const names[] = {
        u"ERROR_NOT_SPECIFIED", u"ERROR_SYSTEM",         u"ERROR_ASSERT",
        u"ERROR_LOWMEMORY",     u"ERROR_OUTOFRANGE",     u"ERROR_UNDERFLOW",
        u"ERROR_OVERFLOW",      u"ERROR_NOTIMPLEMENTED", u"ERROR_NEVERHERE",
    };
    if (m_code < sizeof(names) / sizeof(names[0]))
        return names[m_code];
    return u"User Specified";
}

void ThrowNeverHere() {
    throw Exception(ERROR_NEVERHERE);
}

void ThrowNotImplemented() {
    throw Exception(ERROR_NOTIMPLEMENTED);
}

namespace {

void OnAllocationFailure() {
    throw Exception(ERROR_LOWMEMORY);
}

// Installed while the base library is initialised, before any deliverable code runs.
const bool lowMemoryHandlerInstalled = (InstallLowMemoryHandler(), true);

} // namespace

void InstallLowMemoryHandler() {
    std::set_new_handler(&OnAllocationFailure);
}

} // namespace Vantrel
