// The table descriptions of the old releases whose databases the full migrators read.
#pragma once

#include "data/SQLCatalogEntry.h"

// The 3.x family (version rows 4 to 11).
extern const VSQLCatalogRoot g_release3xCatalogue;
// The 4.x family (version rows 12 to 17).
extern const VSQLCatalogRoot g_release4xCatalogue;
