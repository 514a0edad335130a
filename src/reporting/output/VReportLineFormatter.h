// The text of a streamed report: a heading and one text per report line, as HTML table rows
// (with the cell ids the report page's style sheet styles) or as CSV lines.
#pragma once

#include "base/StringT.h"
#include "reporting/output/VReportValueFormatter.h"
#include "reporting/output/VReportWriter.h"

#include <memory>

struct VReportCell;

// A cell keyed for a bucket-allocated project: its value has no meaning on a detail line.
bool IsBucketKeyed(const VReportCell& cell);

class VReportLineFormatter {
public:
    explicit VReportLineFormatter(std::unique_ptr<VReportValueFormatter> values)
        : m_values(std::move(values)) {}
    virtual ~VReportLineFormatter() = default;
    VReportLineFormatter(const VReportLineFormatter&) = delete;
    VReportLineFormatter& operator=(const VReportLineFormatter&) = delete;

    virtual Vantrel::String HeaderText() = 0;
    virtual Vantrel::String LineText(bool summaryOnly, int lineNumber, VReportCellRow& row,
                                     VReportLineKind kind, int level,
                                     const Vantrel::String& groupText) = 0;
    const VReportValueFormatter& GetValues() const { return *m_values; }

protected:
    const VReportDefinition& Definition() const { return m_values->GetDefinition(); }
    // The key's text in the user's language.
    Vantrel::String Text(const char16_t* key) const;

    std::unique_ptr<VReportValueFormatter> m_values;
};

class VReportHtmlLineFormatter : public VReportLineFormatter {
public:
    VReportHtmlLineFormatter(std::unique_ptr<VReportValueFormatter> values, bool interleaved)
        : VReportLineFormatter(std::move(values)), m_interleaved(interleaved) {}
    Vantrel::String HeaderText() override;
    Vantrel::String LineText(bool summaryOnly, int lineNumber, VReportCellRow& row,
                             VReportLineKind kind, int level,
                             const Vantrel::String& groupText) override;

private:
    void AppendCell(Vantrel::String& out, const VReportCellRow& row, int column,
                    VReportLineKind kind, int indent) const;

    bool m_interleaved;
    Vantrel::String m_suffix;
};

class VReportCsvLineFormatter : public VReportLineFormatter {
public:
    explicit VReportCsvLineFormatter(std::unique_ptr<VReportValueFormatter> values)
        : VReportLineFormatter(std::move(values)) {}
    Vantrel::String HeaderText() override;
    Vantrel::String LineText(bool summaryOnly, int lineNumber, VReportCellRow& row,
                             VReportLineKind kind, int level,
                             const Vantrel::String& groupText) override;

private:
    Vantrel::String CellText(VReportCellRow& row, int column, VReportLineKind kind, int entry);
};
