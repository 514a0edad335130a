// The cells of one report row, or of one grouping level's accumulator: per column its value
// as text or number, with per-currency texts and amounts; and the merging of lists of (text,
// amount) pairs when amounts in several currencies are added up.
#pragma once

#include "base/StringT.h"

#include <memory>
#include <vector>

using VReportTextList = std::vector<Vantrel::String>;
using VReportNumberList = std::vector<double>;

// (text, amount) pairs: a list of texts and the parallel list of amounts.
struct VReportAmountList {
    VReportAmountList() = default;
    VReportAmountList(const Vantrel::String& text, double amount) : texts{text}, amounts{amount} {}
    VReportTextList texts;
    VReportNumberList amounts;
};

struct VReportCell {
    // 0 empty; 2 and 24 hold a number; 1 a text that may be read as a number.
    int kind = 0;
    Vantrel::String text;
    double number = 0;
    double number2 = 0;
    double number3 = 0;
    // Currency symbols or key values, in parallel with the amounts.
    VReportTextList labels;
    VReportTextList list2;
    VReportNumberList amounts;
    VReportNumberList list4;
    VReportNumberList list5;
    // (key, amount) entries of the cells that count per currency or per entry.
    std::vector<VReportAmountList> entries;
    unsigned char flag = 0;
};

class VReportCellRow {
public:
    static constexpr int kMaxCells = 300;

    explicit VReportCellRow(int columnCount = 0) { SetColumnCount(columnCount); }

    // Empties every cell in use and the row's texts and counters; the flags stay.
    void Clear();
    // At most 300.
    void SetColumnCount(int count);
    int GetColumnCount() const { return m_columnCount; }
    bool IsEmpty() const { return m_cells[0].kind == 0; }
    // The cell at the index; the base exception's index error outside 0 to 299.
    VReportCell& GetCell(int index);
    const VReportCell& GetCell(int index) const;
    unsigned char GetCellFlag(int index) const { return GetCell(index).flag; }
    // Kinds 2 and 24: the number with eight decimals; otherwise the text.
    Vantrel::String GetCellText(int index) const;
    // Kind 1 with an empty text: empty; otherwise the number (kind 1: the text read as a
    // number) with that many decimals (FormatReportNumber).
    Vantrel::String FormatCellNumber(int index, int places) const;
    // The label or amount at the position; the base exception's index error past the end.
    Vantrel::String GetCellLabel(int index, int position) const;
    Vantrel::String FormatCellAmount(int index, int places, int position) const;

    Vantrel::String texts[4];
    int counters[2] = {0, 0};

private:
    int m_columnCount = 0;
    VReportCell m_cells[kMaxCells];
};

using VReportCellRowList = std::vector<std::unique_ptr<VReportCellRow>>;

// The number with that many decimals (none below 0), as stored: the shortest decimal that
// reads back as the value, rounded to nearest, half away from zero (2.675 gives "2.68", 412.8
// "412.80"), whatever the thread's rounding mode. No sign on a figure that rounds to zero.
Vantrel::String FormatReportNumber(double value, int places);
// The report's ratios are computed rounding upward, and only they: numerator / denominator x
// scale, 0 when the denominator is 0; and (1 - part / whole) x 100, 0 when the whole is 0. The
// thread keeps its own rounding for everything else (sums of amounts, text, formatting).
double ReportRatio(double numerator, double denominator, double scale);
double ReportRemainder(double part, double whole);

// Appends the number; returns its index.
int AppendNumberCopy(VReportNumberList& numbers, double number);
// 1 with the index when an entry equals the text; 2 when an entry is a shorter beginning of
// the text; 3 when the text begins an entry at least as long; else 0 with index 0. Case is
// ignored; the first entry that qualifies decides.
int FindTextOrPrefix(const VReportTextList& texts, const Vantrel::String& text, int& index);
// Adds (subtracts) each source amount to the target amount of the same text, appending the
// pairs the target lacks (negated when subtracting). A number list shorter than its text list
// is the base exception's index error.
void AddAmounts(VReportTextList& targetTexts, VReportNumberList& targetNumbers,
                const VReportTextList& sourceTexts, const VReportNumberList& sourceNumbers);
void SubtractAmounts(VReportTextList& targetTexts, VReportNumberList& targetNumbers,
                     const VReportTextList& sourceTexts, const VReportNumberList& sourceNumbers);
// Appends only the source pairs whose text the target lacks; returns the sum appended.
double AddNewAmounts(VReportTextList& targetTexts, VReportNumberList& targetNumbers,
                     const VReportTextList& sourceTexts, const VReportNumberList& sourceNumbers);
