// The direct ODBC read of every column of a select, the baseline of the benchmarks that read
// rows through the data layer.
#pragma once

#include "DirectOdbc.h"
#include "data/VSQLDatum.h"
#include "data/VSQLTable.h"
#include "data/sources/ODBCApi.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

namespace ODBC {

// Page faults of the process so far: a select that keeps its rows touches new memory, and on
// some machines each first touch costs more than reading the row.
inline long PageFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Reports the page faults per iteration since `before` as a counter of the benchmark.
inline void CountPageFaults(benchmark::State& state, long before) {
    state.counters["faults"] = benchmark::Counter(static_cast<double>(PageFaults() - before),
                                                  benchmark::Counter::kAvgIterations);
}

// The table's select list and the C type the proxy reads each of its columns with.
struct TableColumns {
    explicit TableColumns(const VSQLTable& table)
        : selectList(table.GetSelectList().GetText(), table.GetSelectList().GetLength()) {
        for (int f = 0; f < table.GetFieldCount(); ++f) {
            const int type = table.GetFieldType(f) & SQL_TYPE_MASK;
            types.push_back(type == TYPE_CHAR || type == TYPE_VARCHAR || type == TYPE_TEXT
                                ? SQL_C_WCHAR
                            : type == TYPE_DATE_MIN || type == TYPE_DATE_MAX ? SQL_C_DATE
                            : type == TYPE_NUMERIC                           ? SQL_C_DOUBLE
                            : type == TYPE_BIT                               ? SQL_C_BIT
                                                                             : SQL_C_ULONG);
        }
    }
    std::u16string selectList;
    std::vector<int16_t> types;
};

// Runs the select and reads every column of every row into a local buffer; the row count.
inline long FetchAll(DirectOdbc& direct, const std::u16string& select,
                     const std::vector<int16_t>& types) {
    EntryPoints& api = direct.Api();
    std::vector<char16_t> buffer(4097);
    api.SQLExecDirectW(direct.stmt, select.c_str(), SQL_NTS);
    long rows = 0;
    while (api.SQLFetch(direct.stmt) != SQL_NO_DATA) {
        for (size_t c = 0; c < types.size(); ++c) {
            SQLLEN length = 0;
            api.SQLGetData(direct.stmt, static_cast<SQLUSMALLINT>(c + 1), types[c], buffer.data(),
                           static_cast<SQLLEN>(buffer.size() * 2), &length);
        }
        ++rows;
    }
    api.SQLFreeStmt(direct.stmt, SQL_CLOSE);
    direct.Commit();
    return rows;
}

// Times the select on a connection of its own, expecting the number of rows each time.
inline void TimeDirectSelect(benchmark::State& state, const std::u16string& connection,
                             const std::u16string& select, const std::vector<int16_t>& types,
                             long rows) {
    DirectOdbc direct(connection);
    direct.ManualCommit();
    // Untimed, as the proxy's benchmarks do: the first select grows the heap and the driver's
    // buffers.
    FetchAll(direct, select, types);
    const long faults = PageFaults();
    for (auto _ : state) {
        if (FetchAll(direct, select, types) != rows)
            state.SkipWithError("rows missing");
    }
    CountPageFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace ODBC
