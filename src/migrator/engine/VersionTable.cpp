/*
 * Maps a version number to its names, its source table descriptions, the factory of its full
 * migrator and its create script ids, all held in one static table. The lookup is a plain index,
 * so a row's position and its version number must agree. The walk along the versions takes the
 * factory from here and treats a null one as an unknown source. Rows 2 to 8 have a factory but no
 * create script, so those versions can be read as a source but not created as a destination.
 */
#include "migrator/engine/VersionTable.h"

#include "base/Exception.h"
#include "data/catalogue/TableCatalogue.h"
#include "migrator/from2x/Source2xCatalogue.h"
#include "migrator/from2x/VMigrator23.h"
#include "migrator/from3x4x/ReleaseCatalogues.h"
#include "migrator/from3x4x/VMigratorFrom3x.h"
#include "migrator/from3x4x/VMigratorFrom4x.h"
#include "migrator/full/VMigratorFrom5x.h"

namespace {

// The original products' create scripts; the two products of this release have a create
// script for the newest version only: older releases never ran on them.
constexpr VScriptIds Scripts(int access, int sqlServer, int oracle) {
    // The two zeros fill the SQLite and PostgreSQL places, in the order the row of version 26
    // shows; a zero id stands for no script.
    return {access, sqlServer, oracle, 0, 0};
}

} // namespace

// The reference points into a static table, so it stays valid after the call and callers may keep
// it.
const VVersionRow& GetVersionRow(int version) {
    // Each 3.x release has its tables, those before 3.3 told from the 3.3 tables by what the
    // later updates brought; the 4.x releases share one description of their tables. Built on
    // first use: the 2.x and earlier 3.x descriptions are reached through functions.
    static const VVersionRow kVersions[] = {
        {0, u"Undetermined", u"", nullptr, nullptr, {}},
        {1, u"None", u"", nullptr, nullptr, {}},
        {2, u"2.0", u"", &GetSource20Catalogue(), VMigrator23::Create, {}},
        {3, u"2.1", u"", &GetSource21Catalogue(), VMigrator23::Create, {}},
        {4, u"3.0", u"", GetEarlier3xCatalogue(4), VMigratorFrom3x::Create, {}},
        {5, u"3.0b", u"", GetEarlier3xCatalogue(5), VMigratorFrom3x::Create, {}},
        {6, u"3.1", u"", GetEarlier3xCatalogue(6), VMigratorFrom3x::Create, {}},
        {7, u"3.2", u"", GetEarlier3xCatalogue(7), VMigratorFrom3x::Create, {}},
        {8, u"3.2b", u"", GetEarlier3xCatalogue(8), VMigratorFrom3x::Create, {}},
        {9, u"3.2c", u"", GetEarlier3xCatalogue(9), VMigratorFrom3x::Create,
         Scripts(2040, 2042, 2041)},
        {10, u"3.3b", u"", GetEarlier3xCatalogue(10), VMigratorFrom3x::Create,
         Scripts(2043, 2045, 2044)},
        {11, u"Palvo", u"(3.3)", &g_release3xCatalogue, VMigratorFrom3x::Create,
         Scripts(2055, 2057, 2056)},
        {12, u"Teskar", u"(4.0)", &g_release4xCatalogue, VMigratorFrom4x::Create,
         Scripts(2049, 2051, 2050)},
        {13, u"Yandro", u"(4.0)", &g_release4xCatalogue, VMigratorFrom4x::Create,
         Scripts(2085, 2087, 2086)},
        {14, u"Fenra", u"(4.1)", &g_release4xCatalogue, VMigratorFrom4x::Create,
         Scripts(2061, 2063, 2062)},
        {15, u"Krell", u"(4.5)", &g_release4xCatalogue, VMigratorFrom4x::Create,
         Scripts(2067, 2069, 2068)},
        {16, u"Vimsa", u"(4.6)", &g_release4xCatalogue, VMigratorFrom4x::Create,
         Scripts(2088, 2090, 2089)},
        {17, u"Dulap", u"(4.9)", &g_release4xCatalogue, VMigratorFrom4x::Create,
         Scripts(2046, 2048, 2047)},
        {18, u"Quorin", u"5.1.0.", nullptr, VMigratorFrom5x::Create, Scripts(2058, 2060, 2059)},
        {19, u"Belta", u"5.5.0.", nullptr, VMigratorFrom5x::Create, Scripts(2121, 2123, 2122)},
        {20, u"Nuvik", u"5.6.0.", nullptr, VMigratorFrom5x::Create, Scripts(2091, 2093, 2092)},
        {21, u"Hoslen", u"5.7.0.", nullptr, VMigratorFrom5x::Create, Scripts(2052, 2054, 2053)},
        {22, u"Jarvet", u"5.8.0.", nullptr, VMigratorFrom5x::Create, Scripts(2106, 2108, 2107)},
        {23, u"Zemmo", u"6.1.0.", nullptr, VMigratorFrom5x::Create, Scripts(2064, 2066, 2065)},
        {24, u"Lutrin", u"6.2.0.", nullptr, VMigratorFrom5x::Create, Scripts(2094, 2102, 2098)},
        {25, u"Gavrok", u"6.5.0.", nullptr, VMigratorFrom5x::Create, Scripts(2109, 2117, 2113)},
        {26,
         u"Sorvel",
         u"6.7.",
         &g_companyCatalogue,
         VMigratorFrom5x::Create,
         {2070, 2080, 2075, SCRIPT_CREATE_SQLITE, SCRIPT_CREATE_POSTGRESQL}},
    };

    // Stops the build when a row is added or removed without VERSION_NEWEST following: 27 rows for
    // versions 0 to 26. It checks the count only; two swapped rows would still compile and give
    // each version the other's migrator and scripts.
    static_assert(sizeof kVersions / sizeof kVersions[0] == VERSION_NEWEST + 1);
    // Both ends are tested because the version is signed: 26 passes, -1 and 27 throw. Versions 0
    // and 1 pass as well and return a null factory, which the caller has to test before calling
    // it.
    if (version < 0 || version > VERSION_NEWEST)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return kVersions[version];
}
