// The column fitting of a PDF report: every column gets a width and a place in a column band of
// the page; a report too wide for one page spreads its columns over several bands, each printed
// on a page of its own.
#pragma once

#include "reporting/pdf/VTextMetrics.h"

#include <memory>
#include <vector>

class VReportLayout;
class VReportLayoutGroup;

struct VPdfColumn {
    int width = 0;     // twips
    int alignment = 0; // 0 left, 1 centred, 2 right
    int x = 0;         // points from the start of its band
    int band = 0;
};

// The page with its fitted columns.
struct VPdfPageSettings {
    int top = 36, bottom = 36, left = 36, right = 36;
    int width = 612, height = 792;
    std::vector<VPdfColumn> columns;
    int bands = 1;

    // The width between the margins, in points.
    int UsableWidth() const;
};

// Every column's gap to the next, in twips.
constexpr int kPdfColumnGap = 160;

// Measures every text of each column and fits the columns to the usable width.
class VColumnMeasurer {
public:
    virtual ~VColumnMeasurer() = default;
    // The widths of the columns in twips, in column order; usable: the usable width in twips.
    virtual std::vector<int> MeasureColumns(int usable, const VReportLayout& layout);

private:
    void MeasureCell(size_t column, const Vantrel::String& text, int weight, int size, int usable);
    void MeasureGroup(const VReportLayoutGroup& group, int usable);

    VTextMetrics m_metrics;
    std::vector<int> m_widestLines;
    std::vector<int> m_widestWords;
};

// Column widths that fill usable twips: from the widest lines when all columns fit side by
// side, else band by band (from the widest lines where a band's fit, else its widest words).
std::vector<int> ComputeColumnWidths(const std::vector<int>& widestLines,
                                     const std::vector<int>& widestWords, int usable);

// The bands of the columns by their widest words: a first pass fills bands from the left, then
// columns move right while the left band stays at least as wide. Returns the band count.
struct VColumnBands {
    std::vector<int> bandOf; // per column
    std::vector<int> count;  // columns per band
    std::vector<int> words;  // sum of widest words per band
    std::vector<int> last;   // last column per band (-1 for none)
};
int AssignBands(const std::vector<int>& widestWords, int usable, VColumnBands& bands);

// The page, portrait or landscape, with the layout's columns measured, fitted and banded.
std::unique_ptr<VPdfPageSettings> FitColumnsToPage(const VReportLayout& layout,
                                                   VColumnMeasurer& measurer, bool landscape);
