// Every schema the product shipped, one row each: the row index is the version number of the
// exports, the detection and the step table.
#pragma once

#include "data/SQLCatalogEntry.h"
#include "migrator/engine/MigratorTypes.h"

class VMigratorBase;

using VFullMigratorFactory = VMigratorBase* (*)(VModuleHandle module, VLogger* log);

struct VVersionRow {
    int index;
    const char16_t* name;
    const char16_t* label;
    // The version's table descriptions; null where this release carries none.
    const VSQLCatalogRoot* descriptors;
    // The full migrator of a source at this version; null for none.
    VFullMigratorFactory factory;
    // The script that creates an empty database of this version.
    VScriptIds createScripts;
};

constexpr int VERSION_UNDETERMINED = 0;
constexpr int VERSION_NONE = 1;
constexpr int VERSION_FIRST = 2;
constexpr int VERSION_NEWEST = 26;

// Rows 0 to 26; an index outside them: Vantrel::Exception ERROR_OUTOFRANGE.
const VVersionRow& GetVersionRow(int version);
