// The in-place update steps, one row per move: an upgrade from version v to v + 1, or a fix-up
// of a database already at v; each names the factory of its step and its script per product.
#pragma once

#include "migrator/engine/MigratorTypes.h"

#include <span>

class VMigratorBase;

using VStepFactory = VMigratorBase* (*)(VModuleHandle module, VLogger* log, int row);

struct VStepRow {
    int from;
    int to;
    VStepFactory factory;
    VScriptIds scripts;
    // The build number the script stores, or null.
    const char16_t* buildNumber;
};

// The rows in force (the built-in table unless a test installed another); the walk stops at
// the end row, whose from version is 1.
std::span<const VStepRow> GetStepTable();
// Installs another table (ended by a row from 1); empty restores the built-in one.
void SetStepTable(std::span<const VStepRow> rows);

// The step row of the move, or -1.
int FindStepRow(int from, int to);

// The language packs a final fix-up step applies: per version a base row (language row 0) and a
// row per language.
struct VLanguagePackRow {
    int version;
    int languageRow;
    const char16_t* name;
    const char16_t* isoName;
    VScriptIds scripts;
};

std::span<const VLanguagePackRow> GetLanguagePackTable();
// The first and last row of the version's packs; false when it has none.
bool FindLanguagePackRows(int version, int& first, int& last);
