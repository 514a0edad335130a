// The C library's character set, through which the ODBC driver manager converts wide text for a
// driver without wide entry points (SQLite's).
#pragma once

namespace Vantrel::Platform {

// Makes the character set UTF-8 when the program is still in the "C" (or "POSIX") locale; a
// locale the program chose itself is kept. Done once per process: call it before the driver
// manager is loaded, as the manager takes the character set of each connection when it is made.
void UseUtf8CharacterSet();

} // namespace Vantrel::Platform
