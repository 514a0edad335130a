// The system reports "hours by project" and "hours by user" for one month (November 2026) over
// the large company (400 users, 1,040,000 entries over two years of weekly sheets), run by the
// administrator (every row) as HTML, as CSV and as PDF, on SQLite and on PostgreSQL. The report
// reads the month's some 43,000 entries through its cursor, 500 rows at a time, and writes one
// line per project and user (or user and project) with the totals (the PDF: some hundred
// pages). Reported: the time of a run and the bytes written. Goal: under 100 ms a run as HTML.
// With ZQ_BENCH_NO_DATE_INDEXES=1 the entries' date indexes are dropped first (the figures
// before them). With ZQ_BENCH_REPORT_OUT=<folder> the last run of each case is written there
// (<code>_<product>.<format>), to compare the output of two builds byte for byte.
#include "BenchDatabase.h"
#include "BenchLargeCompany.h"
#include "base/VStringPairSet.h"
#include "data/VFormatProvider.h"
#include "data/VSQLRowSet.h"
#include "data/catalogue/InitialRows.h"
#include "reporting/VReportConnectionGuard.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportSettings.h"
#include "reporting/run/VReportRun.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>

namespace {

// The administrator's session: preferences in memory, texts by their keys.
class BenchSession : public IReportSession {
public:
    uint32_t GetUserId() override { return 2; }
    bool HasPermission(const Vantrel::String&) override { return true; }
    Vantrel::String GetPreference(const Vantrel::String& name) override {
        const auto found = m_preferences.find(name.ToUpper().GetText());
        return found == m_preferences.end() ? Vantrel::String() : found->second;
    }
    void SetPreference(const Vantrel::String& name, const Vantrel::String& value) override {
        m_preferences[name.ToUpper().GetText()] = value;
    }
    void CommitPreferences(ISQLDatabase&) override {}
    const VFormatProvider& GetFormatProvider() override { return m_formats; }
    Vantrel::String GetLanguageText(const Vantrel::String& key) override { return key; }
    Vantrel::String GetSystemPreference(ISQLDatabase& database,
                                        const Vantrel::String& name) override {
        VSQLRowSet rows(&database, u"SystemPreferences");
        rows.Select(WhereEqual(Vantrel::String(u"Name"), VSQLChar::VSQLCharFromValue(name)));
        if (rows.GetRowCount() == 0 || rows.GetRow(0).GetField(u"PreferenceValue").IsNull())
            return Vantrel::String();
        return rows.GetRow(0).GetField(u"PreferenceValue").ValueString();
    }
    void SetSystemPreference(ISQLDatabase&, const Vantrel::String&,
                             const Vantrel::String&) override {}
    Vantrel::String DescribeFailure(const Vantrel::Exception&) override {
        return Vantrel::String(u"failed");
    }

private:
    std::map<std::u16string, Vantrel::String> m_preferences;
    VFormatProvider m_formats;
};

void RunReport(benchmark::State& state, BenchDb::Product product, const char16_t* code,
               const char16_t* format) {
    if (BenchDb::Skip(state, product))
        return;
    BenchDb::LargeCompany company(product);
    // ZQ_BENCH_NO_DATE_INDEXES=1 measures the company as it was before the entries' date
    // indexes, in the same sitting.
    if (BenchDb::Env("ZQ_BENCH_NO_DATE_INDEXES", "") == "1")
        company.DropDateIndexes();
    Opened opened(company.connection);
    ISQLDatabase& db = *opened.proxy;

    BenchSession session;
    VStringPairSet variables;
    long long bytes = 0;
    std::string output;
    const std::string outFolder = BenchDb::Env("ZQ_BENCH_REPORT_OUT", "");
    VReportContext context(db, session, variables, {},
                           [&bytes, &output, &outFolder](std::string_view written) {
                               bytes += written.size();
                               if (!outFolder.empty())
                                   output += written;
                           });
    const Vantrel::String report(code);
    variables.Set(Vantrel::String(u"reportcodename"), report);
    variables.Set(Vantrel::String(u"reporttype"), Vantrel::String(u"GR2"));
    variables.Set(Vantrel::String(u"outputformat"), Vantrel::String(format));
    StartReportSettings(context, report);
    for (const auto& [name, value] :
         {std::pair{u".Filter.optDateRange.startdate", u"DMY:01/11/2026"},
          std::pair{u".Filter.optDateRange.enddate", u"DMY:30/11/2026"}}) {
        Vantrel::String key(report);
        key += name;
        session.SetPreference(key, Vantrel::String(value));
    }
    VReportSlots slots(1);
    for (auto _ : state) {
        bytes = 0;
        output.clear();
        GenerateReportDirect(context, slots);
    }
    if (!outFolder.empty()) {
        const std::u16string_view code16(code), format16(format);
        std::string name(code16.begin(), code16.end());
        name += product == BenchDb::SQLITE ? "_SQLite." : "_PostgreSQL.";
        name.append(format16.begin(), format16.end());
        std::ofstream(outFolder + "/" + name, std::ios::binary) << output;
    }
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes));
}

} // namespace

BENCHMARK_CAPTURE(RunReport, HoursByProject_SQLite_html, BenchDb::SQLITE, u"R_1101", u"html")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(RunReport, HoursByProject_SQLite_csv, BenchDb::SQLITE, u"R_1101", u"csv")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(RunReport, HoursByProject_SQLite_pdf, BenchDb::SQLITE, u"R_1101", u"pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(RunReport, HoursByProject_PostgreSQL_html, BenchDb::POSTGRESQL, u"R_1101",
                  u"html")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(RunReport, HoursByProject_PostgreSQL_csv, BenchDb::POSTGRESQL, u"R_1101", u"csv")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(RunReport, HoursByProject_PostgreSQL_pdf, BenchDb::POSTGRESQL, u"R_1101", u"pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(RunReport, HoursByUser_SQLite_html, BenchDb::SQLITE, u"R_1102", u"html")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(RunReport, HoursByUser_SQLite_csv, BenchDb::SQLITE, u"R_1102", u"csv")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(RunReport, HoursByUser_PostgreSQL_html, BenchDb::POSTGRESQL, u"R_1102", u"html")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(RunReport, HoursByUser_PostgreSQL_csv, BenchDb::POSTGRESQL, u"R_1102", u"csv")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->Repetitions(3)
    ->UseRealTime();
