// The dashboard objects with their action types, permission actions and schedule frequencies,
// as rows a database that reaches them by migration receives.
#pragma once

#include "base/StringT.h"

#include <vector>

class ISQLDatabase;

// The 63 inserts for the product (VSQLDBMS): SQL Server and Oracle have a list; other
// products none.
std::vector<Vantrel::String> DashboardSeedStatements(int dbms);
// Runs the product's inserts in order; a failing one is skipped.
void SeedDashboardObjects(ISQLDatabase& database);
