// The database product the installer chose (DBTYPE, SQLTYPE), its ODBC driver, and the
// connection strings the actions build for it.
#pragma once

#include "base/StringT.h"
#include "setup/InstallerVariables.h"

#include <optional>

// Driver names. SQLite and PostgreSQL are this platform's products; the original products'
// names are kept so that their choices answer as the host expects.
inline constexpr const char16_t* kAccessDriver = u"Microsoft Access Driver (*.mdb)";
inline constexpr const char16_t* kSqlServerDriver = u"SQL Server";
inline constexpr const char16_t* kOracleDriver = u"OCI";
inline constexpr const char16_t* kSqliteDriver = u"SQLite3";
inline constexpr const char16_t* kPostgresDriver = u"PostgreSQL Unicode";

// Product codes: 1 Access, 2 SQL Server, 3 Oracle, 4 MSDE, 5 SQLite, 6 PostgreSQL, 0 other.
int GetDbmsType(const VInstallerBlock* block);
Vantrel::String GetDriverName(const VInstallerBlock* block);
int DbmsTypeOfDriver(const Vantrel::String& driver);
Vantrel::String GetDbmsDisplayName(int code);

// A server written "host" or "host:port" (the port 5432 when not named; the host 127.0.0.1 when
// empty).
void SplitServer(const Vantrel::String& server, Vantrel::String& host, Vantrel::String& port);

// The connection string of a driver. SQLite takes the database as its file; PostgreSQL a server
// written "host" or "host:port". Neither driver reads braced values, so a value that holds ';',
// '{' or '}' could add keys of its own: it is refused (no value) with the reason in error.
// Unknown drivers have none either, with an empty reason.
std::optional<Vantrel::String>
BuildConnectionString(const Vantrel::String& driver, const Vantrel::String& server,
                      const Vantrel::String& database, const Vantrel::String& user,
                      const Vantrel::String& password, Vantrel::String& error);
