// The table descriptions of the old releases whose databases the full migrators read.
#pragma once

#include "data/SQLCatalogEntry.h"

// The 3.3 release (version row 11).
extern const VSQLCatalogRoot g_release3xCatalogue;
// The 4.x family (version rows 12 to 17).
extern const VSQLCatalogRoot g_release4xCatalogue;

// The version rows of the 3.x releases before 3.3 ("3.0" to "3.3b").
constexpr int kFirst3xVersion = 4;
constexpr int kRelease33Version = 11;

// The tables of a release before 3.3 (version rows 4 to 10), built from the 3.3 description on
// first use; null for any other row.
const VSQLCatalogRoot* GetEarlier3xCatalogue(int version);
