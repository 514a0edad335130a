// The string class beside std::u16string doing the same work.
#include "base/StringT.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <string>

using Vantrel::String;

namespace {

const char16_t piece[] = u"0123456789";

// Arguments: the grow step and the number of ten-character pieces appended. 1024 as builders
// of long texts set it, 64 as the text encoders, 0 the default. The time per piece should not
// grow with the number of pieces, whatever the step.
void AppendString(benchmark::State& state) {
    const unsigned int growBy = static_cast<unsigned int>(state.range(0));
    const int pieces = static_cast<int>(state.range(1));
    for (auto _ : state) {
        String s;
        s.SetGrowBy(growBy);
        for (int i = 0; i < pieces; ++i)
            s.Append(piece, 10);
        benchmark::DoNotOptimize(s.GetText());
    }
    state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(AppendString)->ArgsProduct({{1024, 64, 0}, {1000, 100000}});

void AppendStd(benchmark::State& state) {
    const int pieces = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::u16string s;
        for (int i = 0; i < pieces; ++i)
            s.append(piece, 10);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * pieces);
}
BENCHMARK(AppendStd)->Arg(1000)->Arg(100000);

// Keys as the string maps compare them: equal but for case, so every character is visited.
const char16_t keyA[] = u"Application.Preferences.DefaultLanguage";
const char16_t keyB[] = u"application.preferences.defaultlanguage";

void CompareIgnoringCaseString(benchmark::State& state) {
    String a(keyA), b(keyB);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.Compare(b));
        benchmark::DoNotOptimize(a.Equals(b));
    }
}
BENCHMARK(CompareIgnoringCaseString);

int FoldCompare(const std::u16string& a, const std::u16string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? a[i] + 32 : a[i];
        char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? b[i] + 32 : b[i];
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void CompareIgnoringCaseStd(benchmark::State& state) {
    std::u16string a(keyA), b(keyB);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FoldCompare(a, b));
        benchmark::DoNotOptimize(a.size() == b.size() && FoldCompare(a, b) == 0);
    }
}
BENCHMARK(CompareIgnoringCaseStd);

void PrintfString(benchmark::State& state) {
    String name(u"Consulting hours");
    int row = 0;
    for (auto _ : state) {
        String s = Vantrel::FormatString(u"Row %d of %d: %s (%.2f)", ++row, 5000, name, 1234.5);
        benchmark::DoNotOptimize(s.GetText());
    }
}
BENCHMARK(PrintfString);

void AppendNumber(std::u16string& s, const char* begin, const char* end) {
    for (const char* p = begin; p < end; ++p)
        s.push_back(static_cast<char16_t>(*p));
}

void PrintfStd(benchmark::State& state) {
    std::u16string name(u"Consulting hours");
    int row = 0;
    for (auto _ : state) {
        char buffer[64];
        std::u16string s;
        s.append(u"Row ");
        AppendNumber(s, buffer, std::to_chars(buffer, buffer + 64, ++row).ptr);
        s.append(u" of ");
        AppendNumber(s, buffer, std::to_chars(buffer, buffer + 64, 5000).ptr);
        s.append(u": ");
        s.append(name);
        s.append(u" (");
        AppendNumber(s, buffer,
                     std::to_chars(buffer, buffer + 64, 1234.5, std::chars_format::fixed, 2).ptr);
        s.append(u")");
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(PrintfStd);

} // namespace

namespace {
// The formatting engine alone: the target already has storage of the right size.
void PrintfReuse(benchmark::State& state) {
    String name(u"Consulting hours");
    String s;
    int row = 1000;
    for (auto _ : state) {
        s.Printf(u"Row %d of %d: %s (%.2f)", row, 5000, name, 1234.5);
        benchmark::DoNotOptimize(s.GetText());
    }
}
BENCHMARK(PrintfReuse);
} // namespace
