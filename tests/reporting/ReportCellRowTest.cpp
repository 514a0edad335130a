// The cells of report rows, the figures they show and the merging of per-currency amount
// lists.
#include "base/Exception.h"
#include "reporting/VReportCellRow.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

using Vantrel::String;

namespace {

std::string Narrow(const String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

std::string Pairs(const VReportTextList& texts, const VReportNumberList& numbers) {
    std::string text;
    for (size_t i = 0; i < texts.size(); ++i)
        text += (i ? " " : "") + Narrow(texts[i]) + "=" + std::to_string(int(numbers[i]));
    return text;
}

TEST(ReportCellRow, CellsFormatTheirNumbersAndClearingKeepsTheFlags) {
    auto row = std::make_unique<VReportCellRow>(3);
    EXPECT_TRUE(row->IsEmpty());
    VReportCell& text = row->GetCell(0);
    text.kind = 1;
    text.text = String(u"12.5");
    text.flag = 9;
    VReportCell& number = row->GetCell(1);
    number.kind = 24;
    number.number = 2.5;
    number.labels = {String(u"$"), String(u"EUR")};
    number.amounts = {1.5, 2.25};
    EXPECT_FALSE(row->IsEmpty());
    EXPECT_EQ(Narrow(row->FormatCellNumber(0, 2)), "12.50");
    EXPECT_EQ(Narrow(row->GetCellText(0)), "12.5");
    EXPECT_EQ(Narrow(row->GetCellText(1)), "2.50000000");
    EXPECT_EQ(Narrow(row->FormatCellNumber(1, 0)), "3");
    EXPECT_EQ(Narrow(row->GetCellLabel(1, 1)), "EUR");
    EXPECT_EQ(Narrow(row->FormatCellAmount(1, 4, 1)), "2.2500");
    EXPECT_THROW(row->GetCellLabel(1, 2), Vantrel::Exception);
    EXPECT_THROW(row->FormatCellAmount(1, 2, 2), Vantrel::Exception);
    EXPECT_THROW(row->GetCell(300), Vantrel::Exception);
    // A huge number is written whole.
    number.number = 1e300;
    EXPECT_EQ(row->FormatCellNumber(1, 2).GetLength(), 304u);

    row->texts[0] = String(u"t");
    row->counters[1] = 4;
    row->Clear();
    EXPECT_TRUE(row->IsEmpty());
    EXPECT_EQ(row->GetCell(0).flag, 9);
    EXPECT_EQ(Narrow(row->GetCell(0).text), "");
    EXPECT_TRUE(row->GetCell(1).labels.empty());
    EXPECT_EQ(row->counters[1], 0);
    text.kind = 1;
    EXPECT_EQ(Narrow(row->FormatCellNumber(0, 2)), "");
}

TEST(ReportCellRow, AmountListsMergeByText) {
    VReportTextList texts{String(u"A"), String(u"B")};
    VReportNumberList numbers{10, 1};
    AddAmounts(texts, numbers, {String(u"a")}, {5});
    EXPECT_EQ(Pairs(texts, numbers), "A=15 B=1");
    SubtractAmounts(texts, numbers, {String(u"C"), String(u"B")}, {2, 1});
    EXPECT_EQ(Pairs(texts, numbers), "A=15 B=0 C=-2");
    EXPECT_EQ(
        AddNewAmounts(texts, numbers, {String(u"A"), String(u"D"), String(u"E")}, {100, 3, 4}), 7);
    EXPECT_EQ(Pairs(texts, numbers), "A=15 B=0 C=-2 D=3 E=4");
    EXPECT_EQ(AppendNumberCopy(numbers, 8), 5);
    EXPECT_THROW(AddAmounts(texts, numbers, {String(u"X"), String(u"Y")}, {1}), Vantrel::Exception);
    const VReportAmountList one(String(u"USD"), 3);
    const VReportAmountList copy(one);
    EXPECT_EQ(Pairs(copy.texts, copy.amounts), "USD=3");
}

TEST(ReportCellRow, TextsAreFoundWholeOrByTheirBeginnings) {
    const VReportTextList texts{String(u"Other"), String(u"Project")};
    const struct {
        const char16_t* text;
        int result;
        int index;
    } cases[] = {{u"project", 1, 1}, {u"Proj", 3, 1}, {u"Project A", 2, 1}, {u"None", 0, 0}};
    for (const auto& c : cases) {
        int index = -1;
        EXPECT_EQ(FindTextOrPrefix(texts, String(c.text), index), c.result)
            << Narrow(String(c.text));
        EXPECT_EQ(index, c.index);
    }
}

// Figures as stored, rounded to nearest at the places asked for, in every rounding mode of the
// thread: a run once left the mode upward and every figure not exact in binary came out a
// hundredth high.
TEST(ReportFigures, StoredValuesRoundToNearestWhateverTheThreadsMode) {
    double tenths = 0;
    for (int i = 0; i < 6720; ++i)
        tenths += 0.1;
    const struct {
        double value;
        int places;
        const char* text;
    } cases[] = {
        {412.8, 2, "412.80"},
        {48300.3, 2, "48300.30"},
        {2.5, 2, "2.50"},
        {5.5, 2, "5.50"},
        {0.1 + 0.2, 2, "0.30"},
        {80.1 * 0.1, 2, "8.01"},
        {tenths, 2, "672.00"},
        {672.0, 2, "672.00"},
        // Halves round away from zero, on the decimal that was stored.
        {2.675, 2, "2.68"},
        {-2.675, 2, "-2.68"},
        {2.5, 0, "3"},
        {0.005, 2, "0.01"},
        {999.995, 2, "1000.00"},
        {0.004, 2, "0.00"},
        {-0.004, 2, "0.00"},
        {0, 0, "0"},
        {1234567.891, 6, "1234567.891000"},
        {1e-9, 8, "0.00000000"},
        {33.333333333333336, 8, "33.33333333"},
        {-7.25, 1, "-7.3"},
        {12.5, -1, "13"},
        {9.5, 0, "10"},
        {-0.5, 0, "-1"},
        {0.000123, 8, "0.00012300"},
        {1e21, 2, "1000000000000000000000.00"},
        {-1.5e-7, 6, "0.000000"},
        {-1.5e-6, 6, "-0.000002"},
    };
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const auto& c : cases)
            EXPECT_EQ(Narrow(FormatReportNumber(c.value, c.places)), c.text)
                << c.value << " at " << c.places << " in mode " << mode;
        std::fesetround(FE_TONEAREST);
    }
    EXPECT_EQ(Narrow(FormatReportNumber(1e300, 2)).size(), 304u);
}

// Ratios round upward and leave the thread's mode as it was.
TEST(ReportFigures, RatiosRoundUpwardAndOnlyThey) {
    const double third = 1.0 / 3.0;
    EXPECT_EQ(ReportRatio(1, 3, 1), std::nextafter(third, 1.0));
    EXPECT_EQ(ReportRatio(3, 4, 100), 75);
    EXPECT_EQ(ReportRemainder(1, 4), 75);
    EXPECT_EQ(ReportRatio(5, 0, 100), 0);
    EXPECT_EQ(ReportRemainder(5, 0), 0);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    std::fesetround(FE_DOWNWARD);
    EXPECT_EQ(ReportRatio(1, 3, 1), std::nextafter(third, 1.0));
    EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
    std::fesetround(FE_TONEAREST);
}

} // namespace
