// A unit tree of 10,010 units built through the tree items (ten top units, each with ten
// children of 99 units), and the 1,000 units below one top unit read through their sort
// paths: by the tree item (a row set selected by path prefix, in path order) beside the same
// select issued directly through the ODBC API, reading every column. On a SQLite file and
// (when ZQ_PG_PORT names a running server) on PostgreSQL. The item's read should stay within
// twice the direct one.
#include "BenchDatabase.h"
#include "DirectOdbc.h"
#include "DirectSelect.h"
#include "business/base/VBLTransaction.h"
#include "business/organisation/VBLHierarchyItem.h"
#include "data/VSQLRowSet.h"

#include <benchmark/benchmark.h>

#include <string>

using Vantrel::String;
using namespace ODBC;

namespace {

constexpr int TOPS = 10;
constexpr int CHILDREN = 10;
constexpr int GRANDCHILDREN = 99;
constexpr int UNITS = TOPS * (1 + CHILDREN * (1 + GRANDCHILDREN));
constexpr int SUBTREE = CHILDREN * (1 + GRANDCHILDREN);
// The top unit whose subtree is read.
constexpr int READ_TOP = 3;

// Builds the tree in one action; the Id of the top unit that is read.
uint32_t BuildTree(ISQLDatabase* db) {
    uint32_t readTop = 0;
    RunBusinessAction(db, [&] {
        for (int t = 0; t < TOPS; ++t) {
            VBLHierarchyItem top(db, u"Unit");
            top.SetParentId(VSQLReference(SQL_NULLABLE));
            top.Save();
            if (t == READ_TOP)
                readTop = top.GetId().Value();
            for (int c = 0; c < CHILDREN; ++c) {
                VBLHierarchyItem child(db, u"Unit");
                child.SetParent(top);
                child.Save();
                for (int g = 0; g < GRANDCHILDREN; ++g) {
                    VBLHierarchyItem grandchild(db, u"Unit");
                    grandchild.SetParent(child);
                    grandchild.Save();
                }
            }
        }
    });
    return readTop;
}

void Build(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Database database(product);
    Opened opened(database);
    for (auto _ : state) {
        BuildTree(opened.proxy.get());
        state.PauseTiming();
        DirectOdbc(database.connection).Exec(u"DELETE FROM Unit");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * UNITS);
}

void SubtreeByItem(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Database database(product);
    Opened opened(database);
    VBLHierarchyItem top(opened.proxy.get(), u"Unit",
                         VSQLReference::VSQLReferenceFromValue(BuildTree(opened.proxy.get())));
    const String level = top.GetHierarchyLevel();
    for (auto _ : state) {
        VSQLRowSet rows(opened.proxy.get(), u"Unit");
        top.SelectDescendants(rows, level, top.GetId());
        if (rows.GetRowCount() != SUBTREE)
            state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * SUBTREE);
}

void SubtreeDirect(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Database database(product);
    std::u16string select;
    std::vector<int16_t> types;
    {
        Opened opened(database);
        VBLHierarchyItem top(opened.proxy.get(), u"Unit",
                             VSQLReference::VSQLReferenceFromValue(BuildTree(opened.proxy.get())));
        const String level = top.GetHierarchyLevel();
        const TableColumns columns(*opened.object.GetTable(u"Unit"));
        select = u"SELECT " + columns.selectList + u" FROM Unit WHERE HierarchyLevel LIKE '" +
                 std::u16string(level.GetView()) + u"%' AND Id <> " +
                 Wide(std::to_string(top.GetId().Value())) + u" ORDER BY HierarchyLevel, Id";
        types = columns.types;
    }
    TimeDirectSelect(state, database.connection, select, types, SUBTREE);
}

} // namespace

BENCHMARK_CAPTURE(Build, SQLite, SQLITE)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(SubtreeByItem, SQLite, SQLITE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SubtreeDirect, SQLite, SQLITE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Build, PostgreSQL, POSTGRESQL)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(SubtreeByItem, PostgreSQL, POSTGRESQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SubtreeDirect, PostgreSQL, POSTGRESQL)->Unit(benchmark::kMillisecond);
