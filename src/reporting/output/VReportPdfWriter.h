// PDF report output. The layout writer collects the whole report (heading block, column
// headings, groups with rows and totals) in a VReportLayout; the PDF writer lays it out and
// writes the document once the run is complete.
#pragma once

#include "reporting/output/VReportValueFormatter.h"
#include "reporting/output/VReportWriter.h"
#include "reporting/pdf/VReportLayout.h"

#include <memory>
#include <vector>

#include "base/VOutputStream.h"
class VReportContext;

// 2 (right) for numbers and amounts, 1 (centred) for code 3, 0 (left) for the rest.
int GetColumnAlignment(int formatCode);

class VReportLayoutWriter : public VReportWriter {
public:
    VReportLayoutWriter(std::unique_ptr<VReportValueFormatter> values);
    // The column headings.
    void Begin() override;
    void WriteLine(VReportCellRow& row, VReportLineKind kind, int level,
                   const Vantrel::String& groupText) override;
    Vantrel::String FormatCell(const VReportCellRow& row, int column) const override;
    // The layout with its heading block, which is filled the first time the layout is taken,
    // after the rows: its look-ups must not run while the run's cursor is open on the same
    // connection.
    VReportLayout& GetLayout();

private:
    // Cells of kinds 0, 4 and 5 are empty in group titles and totals.
    Vantrel::String TotalCell(const VReportCellRow& row, int column) const;
    VReportTexts TotalsLine(const VReportCellRow& row) const;
    VReportLayoutGroup& Top();

    std::unique_ptr<VReportValueFormatter> m_values;
    VReportLayout m_layout;
    bool m_headed = false;
    // The open groups, innermost last; the root is not among them.
    std::vector<std::unique_ptr<VReportLayoutGroup>> m_open;
};

class VReportPdfWriter : public VReportWriter {
public:
    // sink receives the document; owned when ownsSink.
    VReportPdfWriter(std::unique_ptr<VReportLayoutWriter> layout, bool finishWhenDestroyed,
                     bool landscape, VOutputStream* sink, bool ownsSink);
    ~VReportPdfWriter() override;
    void Begin() override { m_layout->Begin(); }
    void WriteLine(VReportCellRow& row, VReportLineKind kind, int level,
                   const Vantrel::String& groupText) override {
        m_layout->WriteLine(row, kind, level, groupText);
    }
    Vantrel::String FormatCell(const VReportCellRow& row, int column) const override {
        return m_layout->FormatCell(row, column);
    }
    // Lays the report out and writes the document, once.
    void Finish();
    // The run has nothing for this writer (no data, no report slot): it writes no document,
    // not even when destroyed.
    void Discard() { m_finished = true; }

protected:
    VReportLayoutWriter& GetLayoutWriter() { return *m_layout; }

private:
    std::unique_ptr<VReportLayoutWriter> m_layout;
    bool m_finishWhenDestroyed;
    bool m_finished = false;
    bool m_landscape;
    VOutputStream* m_sink;
    bool m_ownsSink;
};

// The PDF of a report without data: the heading block and the no-data message.
class VReportNoDataPdfWriter : public VReportPdfWriter {
public:
    VReportNoDataPdfWriter(VReportContext& context, const VReportDefinition& definition,
                           VOutputStream& out);
};

// Passes a PDF's bytes to the report's response.
std::unique_ptr<VOutputStream> CreateReportByteSink(VReportContext& context);
