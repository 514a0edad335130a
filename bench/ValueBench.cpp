// Parsing and formatting one million dates and one million money values, under the default
// formats and (for dates) through the retries that a text in another form takes.
#include "data/VSQLDatum.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int count = 1000000;

std::vector<Vantrel::String> DateTexts(const char16_t* format, int n = count) {
    std::vector<Vantrel::String> texts;
    texts.reserve(n);
    VSQLDate date = VSQLDate::VSQLDateFromValue(sql_date(1990, 1, 1));
    for (int i = 0; i < n; ++i) {
        texts.push_back(date.Format(format));
        date.AddDays(1);
        if (date.ValueDate().Year() > 2079)
            date.SetValue(sql_date(1990, 1, 1));
    }
    return texts;
}

std::vector<Vantrel::String> MoneyTexts() {
    std::vector<Vantrel::String> texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts.push_back(
            VSQLMoney::VSQLMoneyFromValue(sql_numeric((i - count / 2) * 1.37)).ToString());
    return texts;
}

void ParseAll(benchmark::State& state, VSQLDatum& datum,
              const std::vector<Vantrel::String>& texts) {
    for (auto _ : state) {
        for (const Vantrel::String& text : texts)
            datum.FromText(text.GetText());
        benchmark::DoNotOptimize(datum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

void ParseDates(benchmark::State& state) {
    static const auto texts = DateTexts(nullptr);
    VSQLDate date;
    ParseAll(state, date, texts);
}

// "%Y-%m-%d" is the nineteenth form of the built-in list: every text fails its way there,
// each failed form raising and catching an exception. A tenth of the count keeps the run short.
void ParseDatesThroughRetries(benchmark::State& state) {
    static const auto texts = DateTexts(u"%Y-%m-%d", count / 10);
    VSQLDate date;
    ParseAll(state, date, texts);
}

void ParseMoney(benchmark::State& state) {
    static const auto texts = MoneyTexts();
    VSQLMoney money;
    ParseAll(state, money, texts);
}

void FormatDates(benchmark::State& state) {
    VSQLDate date = VSQLDate::VSQLDateFromValue(sql_date(2004, 3, 5));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(date.ToString());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void FormatMoney(benchmark::State& state) {
    VSQLMoney money = VSQLMoney::VSQLMoneyFromValue(sql_numeric(-1234567.895));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(money.ToString());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(ParseDates)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseDatesThroughRetries)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseMoney)->Unit(benchmark::kMillisecond);
BENCHMARK(FormatDates)->Unit(benchmark::kMillisecond);
BENCHMARK(FormatMoney)->Unit(benchmark::kMillisecond);
