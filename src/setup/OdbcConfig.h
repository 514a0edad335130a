// What the installer needs of the driver manager beyond running statements: the lists of
// drivers and data sources, and unixODBC's installer library, which keeps data sources in its
// ini files. A data source goes into the private file named by ODBCINI when that variable is
// set (as the user's data source), otherwise into the system's file. Both libraries are bound by
// name at the first use.
#pragma once

#include "base/StringT.h"

#include <vector>

namespace OdbcConfig {

// False when the driver manager or its installer library cannot be bound.
bool Available();
// The installed drivers' names.
std::vector<Vantrel::String> Drivers();
// The names of the data sources the driver manager knows.
std::vector<Vantrel::String> DataSources();
// Writes the data source with its driver and its key=value attributes; false on failure.
bool WriteDataSource(const Vantrel::String& name, const Vantrel::String& driver,
                     const std::vector<std::pair<Vantrel::String, Vantrel::String>>& attributes);
// Removes the data source; false on failure.
bool RemoveDataSource(const Vantrel::String& name);

} // namespace OdbcConfig
