#include "reporting/pdf/VPdfColumnFitting.h"

#include "base/Exception.h"
#include "reporting/pdf/VReportLayout.h"

#include <algorithm>

int VPdfPageSettings::UsableWidth() const {
    return std::max(0, width - left - right);
}

void VColumnMeasurer::MeasureCell(size_t column, const Vantrel::String& text, int weight, int size,
                                  int usable) {
    if (column >= m_widestLines.size())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    VTextLineList lines;
    int widestLine = 0, widestWord = 0;
    m_metrics.WrapText(text, usable, 0, weight, size, lines, widestLine, widestWord);
    m_widestLines[column] = std::max(m_widestLines[column], widestLine);
    m_widestWords[column] = std::max(m_widestWords[column], widestWord);
}

void VColumnMeasurer::MeasureGroup(const VReportLayoutGroup& group, int usable) {
    for (size_t i = 0; i < group.GetChildCount(); ++i)
        MeasureGroup(group.GetChild(i), usable);
    for (size_t r = 0; r < group.GetRowCount(); ++r) {
        const VReportTexts& row = group.GetRow(r);
        for (size_t j = 0; j < row.size(); ++j)
            MeasureCell(j, row[j], 400, 9, usable);
    }
    const VReportTexts& totals = group.GetTotals();
    for (size_t j = 0; j < totals.size(); ++j)
        MeasureCell(j, totals[j], 700, 9, usable);
}

std::vector<int> VColumnMeasurer::MeasureColumns(int usable, const VReportLayout& layout) {
    const VReportLayoutGroup& root = layout.GetRoot();
    m_widestLines.assign(root.GetColumnHeadingCount(), 0);
    m_widestWords.assign(root.GetColumnHeadingCount(), 0);
    for (size_t i = 0; i < root.GetColumnHeadingCount(); ++i)
        MeasureCell(i, root.GetColumnHeading(i).text, 700, 10, usable);
    MeasureGroup(root, usable);
    return ComputeColumnWidths(m_widestLines, m_widestWords, usable);
}

int AssignBands(const std::vector<int>& widestWords, int usable, VColumnBands& bands) {
    const std::vector<int>& d = widestWords;
    bands = VColumnBands{};
    bands.bandOf.assign(d.size(), 0);
    bands.count = {0};
    bands.words = {0};
    bands.last = {-1};
    long long running = 0, limit = usable;
    int k = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        running += d[i];
        ++k;
        // The running sum is never reset and earlier bands' gaps are not counted.
        if (running + static_cast<long long>(kPdfColumnGap) * k > limit) {
            limit += usable;
            k = 1;
            bands.count.push_back(0);
            bands.words.push_back(0);
            bands.last.push_back(-1);
        }
        const int b = static_cast<int>(bands.count.size()) - 1;
        bands.words[b] += d[i];
        bands.bandOf[i] = b;
        bands.last[b] = static_cast<int>(i);
        bands.count[b] = k;
    }
    const int count = static_cast<int>(bands.count.size());
    // Move columns right while the left band stays at least as wide as the right one.
    for (bool moved = true; moved;) {
        moved = false;
        for (int t = count - 1; t >= 1; --t) {
            const int j = t - 1;
            while (bands.last[j] >= 0 && bands.count[j] > 0) {
                const int c = bands.last[j];
                const long long column = d[c] + kPdfColumnGap;
                const long long left = bands.words[j] + kPdfColumnGap * bands.count[j] - column;
                const long long right = bands.words[t] + kPdfColumnGap * bands.count[t] + column;
                if (left < right)
                    break;
                bands.bandOf[c] = t;
                bands.last[j] = c - 1;
                --bands.count[j];
                ++bands.count[t];
                bands.words[j] -= d[c];
                bands.words[t] += d[c];
                moved = true;
            }
        }
    }
    return count;
}

std::vector<int> ComputeColumnWidths(const std::vector<int>& widestLines,
                                     const std::vector<int>& widestWords, int usable) {
    const size_t n = widestLines.size();
    std::vector<int> widths;
    if (n == 0)
        return widths;
    long long sum = 0;
    for (int line : widestLines)
        sum += line + kPdfColumnGap;
    auto scaled = [&widths](const std::vector<int>& from, size_t first, size_t end,
                            long long numerator, long long divisor) {
        // A band whose texts all measure 0 keeps widths of 0.
        const float factor = divisor != 0 ? static_cast<float>(numerator) / divisor : 0.0f;
        for (size_t i = first; i < end; ++i)
            widths.push_back(divisor != 0 ? static_cast<int>(from[i] * factor) : 0);
    };
    const long long gaps = static_cast<long long>(kPdfColumnGap) * n;
    if (sum <= usable) {
        scaled(widestLines, 0, n, usable - gaps, sum - gaps);
        return widths;
    }
    VColumnBands bands;
    const int count = AssignBands(widestWords, usable, bands);
    size_t first = 0;
    for (int b = 0; b < count; ++b) {
        const size_t end = first + static_cast<size_t>(bands.count[b]);
        long long total = 0;
        for (size_t i = first; i < end; ++i)
            total += widestLines[i] + kPdfColumnGap;
        const long long free = usable - static_cast<long long>(kPdfColumnGap) * bands.count[b];
        if (total > usable)
            scaled(widestWords, first, end, free, bands.words[b]);
        else
            scaled(widestLines, first, end, free, total - kPdfColumnGap * bands.count[b]);
        first = end;
    }
    return widths;
}

std::unique_ptr<VPdfPageSettings> FitColumnsToPage(const VReportLayout& layout,
                                                   VColumnMeasurer& measurer, bool landscape) {
    auto settings = std::make_unique<VPdfPageSettings>();
    if (landscape) {
        settings->width = 792;
        settings->height = 612;
    }
    const int usable = settings->UsableWidth();
    const std::vector<int> widths = measurer.MeasureColumns(usable * 20, layout);
    const VReportLayoutGroup& root = layout.GetRoot();
    int position = 0, band = 0;
    for (size_t j = 0; j < widths.size(); ++j) {
        const int w = widths[j];
        int x = position / 20;
        if ((position + w) / 20 + 1 >= usable) {
            x = 0;
            ++band;
            position = 0;
        }
        settings->columns.push_back({w, root.GetColumnHeading(j).alignment, x, band});
        settings->bands = std::max(settings->bands, band + 1);
        position += w + kPdfColumnGap;
    }
    return settings;
}
