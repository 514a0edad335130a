#include "reporting/pdf/VPdfColumnFitting.h"
#include "reporting/pdf/VReportLayout.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

constexpr int kPortrait = 540 * 20;

int SumWithGaps(const std::vector<int>& widths, size_t first, size_t end) {
    return std::accumulate(widths.begin() + first, widths.begin() + end, 0) +
           static_cast<int>(end - first) * kPdfColumnGap;
}

} // namespace

TEST(PdfColumnFitting, ColumnsThatFitAreStretchedToTheWidth) {
    const std::vector<int> lines = {1000, 2000, 3000};
    const std::vector<int> widths = ComputeColumnWidths(lines, {500, 800, 900}, kPortrait);
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_LE(SumWithGaps(widths, 0, 3), kPortrait);
    EXPECT_GE(SumWithGaps(widths, 0, 3), kPortrait - 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GE(widths[i], lines[i]);
    EXPECT_TRUE(ComputeColumnWidths({}, {}, kPortrait).empty());
    // Texts that all measure 0 give widths of 0, not a division by zero.
    EXPECT_EQ(ComputeColumnWidths({0, 0}, {0, 0}, kPortrait), (std::vector<int>{0, 0}));
}

TEST(PdfColumnFitting, BandsTable) {
    struct Case {
        std::vector<int> words;
        std::vector<int> bandOf;
    } cases[] = {
        {{5000, 5000, 1000}, {0, 0, 1}},
        // Balancing: the last column of a crowded band moves right while the left band stays
        // at least as wide as the right one.
        {{4000, 4000, 4000, 500}, {0, 0, 1, 1}},
        {{2000, 2000, 2000, 2000, 2000, 2000, 2000}, {0, 0, 0, 0, 1, 1, 1}},
        // A first column wider than the page leaves band 0 empty.
        {{12000, 1000}, {1, 1}},
        {{1000}, {0}},
    };
    for (const Case& c : cases) {
        VColumnBands bands;
        AssignBands(c.words, kPortrait, bands);
        EXPECT_EQ(bands.bandOf, c.bandOf) << c.words.size() << " columns";
    }
}

TEST(PdfColumnFitting, TooWideColumnsFillEachBand) {
    // Widest lines too wide for band 0: its columns are scaled from their widest words.
    const std::vector<int> widths =
        ComputeColumnWidths({9000, 9000, 1000}, {5000, 5000, 1000}, kPortrait);
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_EQ(widths[0], static_cast<int>(5000 * (10480.0f / 10000)));
    EXPECT_EQ(widths[1], widths[0]);
    EXPECT_GE(widths[2], kPortrait - kPdfColumnGap - 1);
    // A single column wider than the page is one band of the page's width less its gap.
    const std::vector<int> single = ComputeColumnWidths({20000}, {20000}, kPortrait);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_GE(single[0], kPortrait - kPdfColumnGap - 1);
    EXPECT_LE(single[0], kPortrait - kPdfColumnGap);
}

TEST(PdfColumnFitting, PageSettingsPlaceColumnsInBands) {
    VReportLayout layout;
    VReportLayoutGroup& root = layout.GetRoot();
    VReportTexts row;
    for (int i = 0; i < 12; ++i) {
        root.AddColumnHeading(Vantrel::FormatString(u"ColumnHeading%i", i), i % 3);
        row.push_back(u"A rather long cell text that takes room");
    }
    root.AppendRow(row);
    VColumnMeasurer measurer;
    for (bool landscape : {false, true}) {
        const auto settings = FitColumnsToPage(layout, measurer, landscape);
        EXPECT_EQ(settings->width, landscape ? 792 : 612);
        EXPECT_GT(settings->bands, 1);
        ASSERT_EQ(settings->columns.size(), 12u);
        int band = 0;
        for (const VPdfColumn& column : settings->columns) {
            if (column.band != band) {
                EXPECT_EQ(column.band, band + 1);
                EXPECT_EQ(column.x, 0);
                band = column.band;
            }
            // Every column ends inside its band's page.
            EXPECT_LE(column.x * 20 + column.width, settings->UsableWidth() * 20 - kPdfColumnGap);
        }
        EXPECT_EQ(band + 1, settings->bands);
    }
    // More texts in a row than there are columns.
    row.push_back(u"extra");
    root.AppendRow(row);
    EXPECT_THROW(FitColumnsToPage(layout, measurer, false), Vantrel::Exception);
    VReportLayout empty;
    const auto none = FitColumnsToPage(empty, measurer, false);
    EXPECT_TRUE(none->columns.empty());
    EXPECT_EQ(none->bands, 1);
}
