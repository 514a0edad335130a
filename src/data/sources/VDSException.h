// Errors of the data sources: one family, with the driver's further diagnostics as Details.
//
// Codes: 100 integrity violation and 101 deadlock (soft, shown to the user); 150 any other
// driver error, 152 library not loadable, 153 missing capability, 154 read-only data source,
// 155 wrong search-pattern escape, 156 disconnect with statements alive, 157 numeric scale
// without descriptor, 158 connection lost, 159 anything else escaping the driver (hard).
#pragma once

#include "base/StringT.h"
#include "base/VException.h"

#include <cstdint>

namespace Vantrel::Database {

enum VDSCode : uint16_t {
    DS_INTEGRITY = 100,
    DS_DEADLOCK = 101,
    DS_DRIVER = 150,
    DS_LOAD = 152,
    DS_CAPABILITY = 153,
    DS_READ_ONLY = 154,
    DS_SEARCH_ESCAPE = 155,
    DS_STATEMENTS_IN_USE = 156,
    DS_NUMERIC_SCALE = 157,
    DS_CONNECTION_LOST = 158,
    DS_UNHANDLED = 159,
};

// The message of a deadlock the replay did not overcome.
inline constexpr const char16_t* DEADLOCK_MESSAGE =
    u"A database deadlock has occured, please retry your transaction";

class VDSException : public virtual VException {
public:
    // A copy of the driver's further diagnostic texts (empty for the system's own messages).
    Vantrel::String GetDetails() const { return m_details; }
    bool IsSoft() const;

protected:
    explicit VDSException(const char16_t* details) : VException(virtualBase), m_details(details) {}

private:
    Vantrel::String m_details;
};

class VDSHardException : public VHardException, public VDSException {
public:
    VDSHardException(uint16_t code, const char16_t* message, const char16_t* details = nullptr)
        : VException(code, message), VDSException(details) {}
};

class VDSSoftException : public VSoftException, public VDSException {
public:
    VDSSoftException(uint16_t code, const char16_t* message, const char16_t* details = nullptr)
        : VException(code, message), VDSException(details) {}
};

// Throws a new exception of the same kind, code and details whose message is the old one
// followed by "\n - Statement follows:\n " and the statement text.
[[noreturn]] void ThrowWithStatement(const VDSException& failure, const Vantrel::String& text);
// The message without the statement text that ThrowWithStatement added: what may be shown to a
// user or written to the log.
Vantrel::String WithoutStatement(const Vantrel::String& message);
// Hard 159 "[Unhandled exception thrown from database driver] (possibly a crash in the
// driver)" with the statement suffix.
[[noreturn]] void ThrowUnhandled(const Vantrel::String& text);
// Soft 101 with the deadlock message and empty details.
[[noreturn]] void ThrowDeadlock();

} // namespace Vantrel::Database
