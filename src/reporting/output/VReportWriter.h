// The output side of a report run: a writer is begun once and then receives every report line
// (group heads, group tails, detail lines, the grand total) with its row, kind and group level.
#pragma once

#include "base/StringT.h"

#include <memory>

class VReportCellRow;
class VReportContext;
class VReportDefinition;

enum VReportLineKind : int {
    GroupHead = 0,
    GroupTail = 1,
    GrandTotal = 2,
    DetailLine = 3,
};

enum VReportFormatCode : int {
    REPORT_FORMAT_HTML = 0,
    REPORT_FORMAT_CSV = 1,
    REPORT_FORMAT_ROWSET = 2,
    REPORT_FORMAT_PDF = 3,
};

// "html" 0, "csv" 1, "msowcxml" 2, "pdf" 3 (case ignored); -1 for any other name.
int GetReportFormatCode(const Vantrel::String& name);

class VReportOutput {
public:
    explicit VReportOutput(const VReportDefinition& definition) : m_definition(definition) {}
    virtual ~VReportOutput() = default;
    VReportOutput(const VReportOutput&) = delete;
    VReportOutput& operator=(const VReportOutput&) = delete;

    // Writes what precedes the first line.
    virtual void Begin() = 0;
    const VReportDefinition& GetDefinition() const { return m_definition; }

private:
    const VReportDefinition& m_definition;
};

class VReportWriter : public VReportOutput {
public:
    explicit VReportWriter(const VReportDefinition& definition);

    // One line; level is the group level (0 for detail lines and the grand total), groupText
    // the value of the group that a GroupTail closes.
    virtual void WriteLine(VReportCellRow& row, VReportLineKind kind, int level,
                           const Vantrel::String& groupText) = 0;
    // The cell's text by its field's display format, as this writer's format shows it.
    virtual Vantrel::String FormatCell(const VReportCellRow& row, int column) const = 0;
    int GetLineCount() const { return m_lineCount; }
    // A consolidated report shows its totals only.
    bool IsSummaryOnly() const { return m_summaryOnly; }

protected:
    // The number of the line now being written, from 1.
    int NextLine() { return ++m_lineCount; }

private:
    int m_lineCount = 0;
    bool m_summaryOnly;
};

// The writer of a run: mode 0 page variables (any text format), mode 1 the response in the
// format (html, csv, pdf); none for other modes and formats. csvUnicode is the "CSV.Unicode"
// system preference.
std::unique_ptr<VReportWriter> CreateReportWriter(VReportContext& context,
                                                  const VReportDefinition& definition, int mode,
                                                  int formatCode,
                                                  const Vantrel::String& csvUnicode);
