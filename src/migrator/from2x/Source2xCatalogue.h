// The table descriptions of the 2.0 and 2.1 releases, as far as their migrator reads them: a
// source of those releases is opened with one of these catalogues attached.
#pragma once

#include "data/SQLCatalogEntry.h"

// 2.1 (version row 3) adds the employee types and the users' extra fields, employee type and
// approval forwarding.
const VSQLCatalogRoot& GetSource20Catalogue();
const VSQLCatalogRoot& GetSource21Catalogue();
