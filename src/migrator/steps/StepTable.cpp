/*
 * Holds the table of update steps and the table of language packs, with the lookups over both. A
 * step is known by its index in the step table: FindStepRow yields the index, the row's factory
 * receives it, and the step reads its row again through GetStepTable. The step table can be
 * replaced at run time, while the language packs are fixed. Both tables finish with a row whose
 * version is 1, which the searches take as the end.
 */
#include "migrator/steps/StepTable.h"

#include "migrator/steps/VUpdateStep.h"
#include "migrator/updates/VUpdate11To12.h"
#include "migrator/updates/VUpdate12To14.h"
#include "migrator/updates/VUpdate14To17.h"
#include "migrator/updates/VUpdate21To22.h"
#include "migrator/updates/VUpdate6To11.h"

namespace {

// The original products' scripts; SQLite and PostgreSQL have an update script for the fix-up of
// the newest version only, since older releases never ran on them.
constexpr VScriptIds Scripts(int access, int sqlServer, int oracle) {
    // The two zeros are the SQLite and PostgreSQL ids. VUpdateStep::LoadStepScript takes an id of
    // 0 as no script for that product and throws. The same holds for the Oracle zeros in the rows
    // before 9 to 10.
    return {access, sqlServer, oracle, 0, 0};
}

// Positions count, since a step keeps only its index: the row from 18 to 19 is row 24. A row from
// v to v + 1 is an upgrade and one from v to v a fix-up, and VUpdateStep treats the two
// differently. The row from 1 must stay last, because FindStepRow ignores whatever follows it.
const VStepRow kSteps[] = {
    {6, 7, CreateUpdate6To7, Scripts(2000, 2158, 0), nullptr},
    {7, 7, CreateUpdate7To7, Scripts(2005, 2163, 0), nullptr},
    {7, 8, CreateUpdate7To8, Scripts(2006, 2164, 0), nullptr},
    {8, 8, CreateUpdate8To8, Scripts(2001, 2159, 0), nullptr},
    {8, 9, CreateUpdate8To9, Scripts(2002, 2160, 0), nullptr},
    {9, 9, CreateUpdate9To9, Scripts(2003, 2161, 0), nullptr},
    {9, 10, CreateUpdate9To10, Scripts(2004, 2162, 2124), nullptr},
    {10, 10, CreateUpdate10To10, Scripts(2007, 2165, 2125), nullptr},
    {10, 11, CreateUpdate10To11, Scripts(2008, 2166, 2126), nullptr},
    {11, 11, CreateUpdate11To11, Scripts(2016, 2174, 2134), nullptr},
    {11, 12, CreateUpdate11To12, Scripts(2015, 2173, 2133), nullptr},
    {12, 12, CreateUpdate12To12, Scripts(2011, 2169, 2129), nullptr},
    {12, 13, CreateUpdate12To13, Scripts(2012, 2170, 2130), u"Yandro"},
    {13, 13, CreateUpdate13To13, Scripts(2027, 2185, 2145), nullptr},
    {13, 14, CreateUpdate13To14, Scripts(2026, 2184, 2144), nullptr},
    {14, 14, CreateUpdate14To14, Scripts(2019, 2177, 2137), u"4.1.0.1"},
    {14, 15, CreateUpdate14To15, Scripts(2020, 2178, 2138), nullptr},
    {15, 15, CreateUpdate15To15, Scripts(2023, 2181, 2141), u"4.5.0.0"},
    {15, 16, CreateUpdate15To16, Scripts(2024, 2182, 2142), nullptr},
    {16, 16, CreateUpdate16To16, Scripts(2029, 2187, 2147), u"4.6.0.0"},
    {16, 17, CreateUpdate16To17, Scripts(2028, 2186, 2146), nullptr},
    {17, 17, CreateUpdate17To17, Scripts(2009, 2167, 2127), u"4.9.0.1"},
    {17, 18, CreateUpdateStep, Scripts(2010, 2168, 2128), u"5.1.0.0"},
    {18, 18, CreateUpdateStep, Scripts(2017, 2175, 2135), u"5.1.0.0"},
    {18, 19, CreateUpdate18To19, Scripts(2018, 2176, 2136), u"5.5.0.0"},
    {19, 19, CreateUpdateStep, Scripts(2039, 2197, 2157), u"5.5.0.0"},
    {19, 20, CreateUpdateStep, Scripts(2038, 2196, 2156), u"5.6.0.0"},
    {20, 20, CreateUpdateStep, Scripts(2031, 2189, 2149), u"5.6.0.0"},
    {20, 21, CreateUpdateStep, Scripts(2030, 2188, 2148), u"5.7.0.0"},
    {21, 21, CreateUpdateStep, Scripts(2013, 2171, 2131), u"5.7.0.0"},
    {21, 22, CreateUpdate21To22, Scripts(2014, 2172, 2132), u"5.8.0.0"},
    {22, 22, CreateUpdateStep, Scripts(2035, 2193, 2153), u"5.8.0.0"},
    {22, 23, CreateUpdateStep, Scripts(2034, 2192, 2152), u"6.1.0.0"},
    {23, 23, CreateUpdateStep, Scripts(2021, 2179, 2139), u"6.1.0.0"},
    {23, 24, CreateUpdateStep, Scripts(2022, 2180, 2140), u"6.2.0.0"},
    {24, 24, CreateUpdateStep, Scripts(2032, 2190, 2150), u"6.2.0.0"},
    {24, 25, CreateUpdateStep, Scripts(2033, 2191, 2151), u"6.5.0.0"},
    {25, 25, CreateUpdateStep, Scripts(2037, 2195, 2155), u"6.5.0.0"},
    {25, 26, CreateUpdateStep, Scripts(2036, 2194, 2154), u"6.7.0.8"},
    {26,
     26,
     CreateUpdateStep,
     {2025, 2183, 2143, SCRIPT_UPDATE_26_26_SQLITE, SCRIPT_UPDATE_26_26_POSTGRESQL},
     u"6.7.0.8"},
    {1, 1, nullptr, {}, nullptr},
};

// A view, not a copy, shared by all callers and changed without a lock. Steps look their row up by
// index each time, so replacing the table while a step exists changes the row it works from.
std::span<const VStepRow> g_steps = kSteps;

// SQLite and PostgreSQL carry no language packs: a company's language texts come with its
// initial rows and are copied with its tables.
const VLanguagePackRow kLanguagePacks[] = {
    {22, 0, u"", u"", Scripts(2095, 2103, 2099)},
    {22, 1, u"English", u"-", Scripts(2096, 2104, 2100)},
    {22, 2, u"Fran\u00e7ais", u"-", Scripts(2097, 2105, 2101)},
    {23, 0, u"", u"", Scripts(2095, 2103, 2099)},
    {23, 1, u"English", u"-", Scripts(2096, 2104, 2100)},
    {23, 2, u"Fran\u00e7ais", u"-", Scripts(2097, 2105, 2101)},
    {24, 0, u"", u"", Scripts(2095, 2103, 2099)},
    {24, 1, u"English", u"-", Scripts(2096, 2104, 2100)},
    {24, 2, u"Fran\u00e7ais", u"-", Scripts(2097, 2105, 2101)},
    {25, 0, u"", u"", Scripts(2110, 2118, 2114)},
    {25, 1, u"English", u"en", Scripts(2111, 2119, 2115)},
    {25, 2, u"fran\u00e7ais", u"fr", Scripts(2112, 2120, 2116)},
    {26, 0, u"", u"", Scripts(2071, 2081, 2076)},
    {26, 1, u"English", u"en", Scripts(2072, 2082, 2077)},
    {26, 2, u"fran\u00e7ais", u"fr", Scripts(2074, 2084, 2079)},
    {1, 0, u"", u"", {}},
};

} // namespace

std::span<const VStepRow> GetStepTable() {
    return g_steps;
}

// Only the span is stored, so the caller's rows must outlive their use here, until another table
// or an empty span is installed.
void SetStepTable(std::span<const VStepRow> rows) {
    g_steps = rows.empty() ? std::span<const VStepRow>(kSteps) : rows;
}

// The index returned is the one a factory expects. FindStepRow(18, 19) gives 24, while
// FindStepRow(6, 6) gives -1, as version 6 has no fix-up row. If a move were listed twice, the
// first row would win.
int FindStepRow(int from, int to) {
    // The size is tested before the row is read, so an installed table without an end row, or with
    // no match, still ends the search.
    for (size_t row = 0; row < g_steps.size() && g_steps[row].from != 1; ++row)
        if (g_steps[row].from == from && g_steps[row].to == to)
            return static_cast<int>(row);
    return -1;
}

std::span<const VLanguagePackRow> GetLanguagePackTable() {
    return kLanguagePacks;
}

// Gives an inclusive range of indexes: version 25 yields 9 and 11. The caller runs every row
// between the two, so the rows of one version must stand together, the base row first. When
// nothing is found, first is -1 and last keeps the caller's value.
bool FindLanguagePackRows(int version, int& first, int& last) {
    first = -1;
    // The end row is the only bound of this loop, so the language pack table must keep it. It also
    // means that version 1 is never found.
    for (int row = 0; kLanguagePacks[row].version != 1; ++row) {
        if (kLanguagePacks[row].version != version)
            continue;
        if (first < 0)
            first = row;
        last = row;
    }
    return first >= 0;
}
