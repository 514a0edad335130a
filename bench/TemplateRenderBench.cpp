// Rendering a page that lists 1,000 rows of 10 columns with HTML encoding, beside a
// hand-written loop that builds the same HTML from the same rows. Goal: the template within
// 3x of the hand-written loop.
#include "base/TextEncoding.h"
#include "base/VStringStream.h"
#include "data/Row.h"
#include "data/SQLCatalogEntry.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "serverpages/VHTMLEngine.h"
#include "serverpages/VHTMLTemplateCache.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Vantrel;
using namespace Vantrel::ServerPages;

namespace {

constexpr int rowCount = 1000;
constexpr int columnCount = 10;

VSQLFieldEntry fields[] = {
    {0, u"C0", u"C0", 1, TYPE_INT, 0, 1},      {1, u"C1", u"C1", 0, TYPE_VARCHAR, 1, 50},
    {2, u"C2", u"C2", 0, TYPE_VARCHAR, 1, 50}, {3, u"C3", u"C3", 0, TYPE_VARCHAR, 1, 50},
    {4, u"C4", u"C4", 0, TYPE_VARCHAR, 1, 50}, {5, u"C5", u"C5", 0, TYPE_VARCHAR, 1, 50},
    {6, u"C6", u"C6", 0, TYPE_VARCHAR, 1, 50}, {7, u"C7", u"C7", 0, TYPE_MONEY, 1, 1},
    {8, u"C8", u"C8", 0, TYPE_DATE, 1, 1},     {9, u"C9", u"C9", 0, TYPE_VARCHAR, 1, 50},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};

class Table {
public:
    Table() : m_table(nullptr) {
        m_entry.id = 0;
        m_entry.kind = SQL_KIND_TABLE;
        m_entry.name = u"T";
        m_entry.sourceName = u"T";
        m_entry.fields = fields;
        m_table.SetDefinition(&m_entry);
        m_rows.SetTable(nullptr, &m_table);
        for (int i = 0; i < rowCount; ++i) {
            Row* row = m_rows.AddRow();
            row->GetFieldAt(0).SetValue(int32_t(i));
            for (int c = 1; c <= 6; ++c)
                row->GetFieldAt(c).SetValue(FormatString(u"Row %d <col %d> & more", i, c));
            row->GetFieldAt(7).SetValue(sql_numeric(i * 17.25));
            row->GetFieldAt(8).SetValue(sql_date(2024, 1 + i % 12, 1 + i % 28));
            row->GetFieldAt(9).SetValue(String(u"\"quoted\" text"));
        }
    }
    const VSQLRowSet& Rows() const { return m_rows; }

private:
    VSQLCatalogEntry m_entry{};
    VSQLTable m_table;
    VSQLRowSet m_rows;
};

const Table& TheTable() {
    static const Table table;
    return table;
}

class AllRows : public VHTMLDataTable {
public:
    AllRows(const String& name, const VFormatProvider& formats) : VHTMLDataTable(nullptr, formats) {
        Prepare(name, String());
        SetTotalRowCount(rowCount);
    }
    int GetLoadedRowCount() const override { return rowCount; }
    const Row& GetLoadedRow(int index) const override { return TheTable().Rows().GetRow(index); }
};

class Source : public VHTMLRowSetSource {
public:
    VHTMLRowSet* OpenRowSet(const String& table, const String&, const String&, int, int,
                            const VFormatProvider& formats, const std::vector<int>&) override {
        return new VHTMLRowSet(new AllRows(table, formats));
    }
};

std::string PageText() {
    std::string text = "<table>\n<V_SELECT NAME=T><V_ROW><tr>";
    for (int c = 0; c < columnCount; ++c)
        text += "<td>#C" + std::to_string(c) + "#</td>";
    text += "</tr>\n</V_ROW></V_SELECT></table>\n";
    return text;
}

void RenderTemplate(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "zqbenchXXXXXX").string();
    if (!mkdtemp(folder.data()))
        abort();
    {
        std::ofstream out(folder + "/list.vhtml", std::ios::binary);
        out << PageText();
    }
    TheTable();
    VHTMLTemplateCache cache;
    Source source;
    VHTMLProviderChain chain;
    VHTMLEngine engine(chain, &source, &cache);
    const String defaultFolder = Utf8ToWide((folder + "/").c_str());
    size_t bytes = 0;
    for (auto _ : state) {
        engine.Open(String(), defaultFolder, String(u"list"), String(u".vhtml"));
        NarrowString out;
        out.SetGrowBy(256 * 1024);
        VNarrowStringStream stream(&out);
        engine.Run(stream);
        bytes = out.GetLength();
        benchmark::DoNotOptimize(out.GetText());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    std::filesystem::remove_all(folder);
}
BENCHMARK(RenderTemplate)->Unit(benchmark::kMillisecond);

void RenderByHand(benchmark::State& state) {
    const VSQLRowSet& rows = TheTable().Rows();
    const VFormatProvider formats;
    size_t bytes = 0;
    for (auto _ : state) {
        NarrowString out;
        out.SetGrowBy(256 * 1024);
        out.AppendText("<table>\n");
        for (int r = 0; r < rows.GetRowCount(); ++r) {
            const Row& row = rows.GetRow(r);
            out.AppendText("<tr>");
            for (int c = 0; c < columnCount; ++c) {
                out.AppendText("<td>");
                out += WideToUtf8(
                    EncodeTextW(row.GetFieldAt(c).FormatWithProvider(formats), TextKind::Html));
                out.AppendText("</td>");
            }
            out.AppendText("</tr>\n");
        }
        out.AppendText("</table>\n");
        bytes = out.GetLength();
        benchmark::DoNotOptimize(out.GetText());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(RenderByHand)->Unit(benchmark::kMillisecond);

} // namespace
