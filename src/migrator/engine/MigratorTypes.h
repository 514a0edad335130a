// Types shared by the migration engine, its steps and the library's exports.
#pragma once

#include "migrator/engine/ScriptResources.h"

class VLogger;

// The module whose scripts a step loads: the table of scripts compiled into the library
// (g_scriptResources when the library is loaded; a test may hand a table of its own).
using VModuleHandle = const VScriptResource*;

extern "C" {
// Progress: a text (null when only the position changed), the current position and the total.
typedef void (*MigratorProgressCallback)(const char16_t* text, int current, int total);
// An error a step reports without stopping the run: the message and its details.
typedef void (*MigratorErrorCallback)(const char16_t* message, const char16_t* details);
}

// The script of one purpose per database kind; 0 where there is none.
struct VScriptIds {
    int access;
    int sqlServer;
    int oracle;
    int sqlite;
    int postgresql;
};

// The script id of the kind (VSQLDBMS): SQL Server and its desktop engine share theirs; 0 for a
// kind without a column.
int ScriptIdForDBMS(const VScriptIds& ids, int dbms);
