// Writers of a report run: the stream writer puts each line's text (HTML or CSV) into the
// response as it comes; the variable writer turns each line into page variables named after
// the line number ("LN" and the number), which the report page template walks.
#pragma once

#include "reporting/output/VReportLineFormatter.h"
#include "reporting/output/VReportWriter.h"

#include <memory>

class VReportContext;

class VReportStreamWriter : public VReportWriter {
public:
    // ansi: texts go out in the system's code page, else as UTF-8.
    VReportStreamWriter(VReportContext& context, std::unique_ptr<VReportLineFormatter> lines,
                        bool ansi);
    void Begin() override;
    void WriteLine(VReportCellRow& row, VReportLineKind kind, int level,
                   const Vantrel::String& groupText) override;
    Vantrel::String FormatCell(const VReportCellRow& row, int column) const override;

private:
    void Write(const Vantrel::String& text);

    VReportContext& m_context;
    std::unique_ptr<VReportLineFormatter> m_lines;
    bool m_ansi;
};

class VReportVariableWriter : public VReportWriter {
public:
    VReportVariableWriter(VReportContext& context, std::unique_ptr<VReportValueFormatter> values,
                          int formatCode);
    void Begin() override {}
    void WriteLine(VReportCellRow& row, VReportLineKind kind, int level,
                   const Vantrel::String& groupText) override;
    Vantrel::String FormatCell(const VReportCellRow& row, int column) const override;

private:
    void SetCellVariables(const Vantrel::String& prefix, const VReportCellRow& row, int column,
                          VReportLineKind kind);

    VReportContext& m_context;
    std::unique_ptr<VReportValueFormatter> m_values;
    int m_formatCode;
};
