// Between the rows of a run and its writer: merges consecutive rows whose key columns agree,
// finds where the group fields change, writes group heads, detail lines, group tails and the
// grand total in order, and keeps the totals of every open group and of the whole report.
#pragma once

#include "base/StringT.h"
#include "reporting/VReportCellRow.h"

#include <memory>

class VReportWriter;

class VReportGrouping {
public:
    static constexpr int kMaxLevels = 20;

    // The writer is not owned; VTsHardException 555 for more group levels than it holds.
    explicit VReportGrouping(VReportWriter& writer);

    void Begin();
    int GetLineCount() const;
    // Takes the incoming row: merged into current when their key columns agree (0), or current
    // is finished and moves to spare while incoming becomes current (1). The rows change
    // places; none is copied. The new incoming row is empty.
    int Consolidate(std::unique_ptr<VReportCellRow>& current,
                    std::unique_ptr<VReportCellRow>& incoming,
                    std::unique_ptr<VReportCellRow>& spare);
    // One finished row; last is 1 for the final row of the run.
    void AddRow(VReportCellRow& row, int last);
    // Merges the source row into the target row, cell by cell by the target cell's kind.
    static void Accumulate(VReportCellRow& target, const VReportCellRow& source);

private:
    VReportCellRow& ParentOf(int level);

    VReportWriter& m_writer;
    int m_levels;
    int m_columns;
    int m_changed[kMaxLevels] = {};
    Vantrel::String m_currentText[kMaxLevels];
    Vantrel::String m_previousText[kMaxLevels];
    std::unique_ptr<VReportCellRow> m_levelTotals[kMaxLevels];
    VReportCellRow m_grandTotal;
    int m_deepestChanged = 0;
    int m_firstLine = 1;
};
