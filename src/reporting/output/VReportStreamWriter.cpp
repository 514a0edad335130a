/*
 * Delivers the lines of a report run either as text in the response or as named page variables.
 * Both writers take one Begin and then a WriteLine call per line, and both draw the line's number
 * from NextLine exactly once per call. The stream writer has its line formatter build the text and
 * sends it at once, keeping nothing. The variable writer stores each line under its number, and
 * SetCellVariables decides by cell kind what a column contributes.
 */
#include "reporting/output/VReportStreamWriter.h"

#include "reporting/VReportCellRow.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportDefinition.h"

using Vantrel::String;

namespace {

String Decimal(int n) {
    return Vantrel::FormatString(u"%i", n);
}

} // namespace

// The base class is initialised first and reads the definition through lines, before lines is
// moved into m_lines. After the move lines is null, so the definition must not be read from it any
// later.
VReportStreamWriter::VReportStreamWriter(VReportContext& context,
                                         std::unique_ptr<VReportLineFormatter> lines, bool ansi)
    : VReportWriter(lines->GetValues().GetDefinition()), m_context(context),
      m_lines(std::move(lines)), m_ansi(ansi) {}

void VReportStreamWriter::Write(const String& text) {
    if (m_ansi)
        m_context.WriteOutput(Vantrel::WideToAnsi(text).GetText());
    else
        m_context.WriteOutput(Vantrel::WideToUtf8(text).GetText());
}

void VReportStreamWriter::Begin() {
    Write(m_lines->HeaderText());
}

void VReportStreamWriter::WriteLine(VReportCellRow& row, VReportLineKind kind, int level,
                                    const String& groupText) {
    const int line = NextLine();
    Write(m_lines->LineText(IsSummaryOnly(), line, row, kind, level, groupText));
}

String VReportStreamWriter::FormatCell(const VReportCellRow& row, int column) const {
    return m_lines->GetValues().FormatCell(row, column);
}

VReportVariableWriter::VReportVariableWriter(VReportContext& context,
                                             std::unique_ptr<VReportValueFormatter> values,
                                             int formatCode)
    : VReportWriter(values->GetDefinition()), m_context(context), m_values(std::move(values)),
      m_formatCode(formatCode) {}

String VReportVariableWriter::FormatCell(const VReportCellRow& row, int column) const {
    return m_values->FormatCell(row, column);
}

// Stores one cell under the name in prefix. The cell's kind picks the treatment, and a group total
// or grand total changes it for kinds 3, 4 and 5.
void VReportVariableWriter::SetCellVariables(const String& prefix, const VReportCellRow& row,
                                             int column, VReportLineKind kind) {
    const VReportCell& cell = row.GetCell(column);
    const bool total = kind == GroupTail || kind == GrandTotal;
    switch (cell.kind) {
    case 1:
    case 2:
    case 6:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
        m_context.SetReportVariable(prefix, m_values->FormatCell(row, column));
        return;
    case 3:
        // In a total, format code 11 replaces the field's own code, so the count has no decimals,
        // as in "Count:12".
        m_context.SetReportVariable(prefix, total ? String(u"Count:") +
                                                        m_values->FormatCellAs(row, column, 11)
                                                  : m_values->FormatCell(row, column));
        return;
    case 4:
    case 5:
        // The variable is set to an empty text in totals, not left unset.
        m_context.SetReportVariable(prefix, total ? String() : m_values->FormatCell(row, column));
        return;
    case 7:
    case 8:
        if (m_formatCode == REPORT_FORMAT_HTML) {
            m_context.SetReportVariable(prefix, m_values->FormatCell(row, column));
            return;
        }
        // Outside HTML the currencies stay separate. With two labels and the prefix "LN3cost",
        // "LN3cost" holds 2, and the pairs are "LN3cost_cs0" with "LN3cost_amt0" and "LN3cost_cs1"
        // with "LN3cost_amt1".
        m_context.SetReportVariable(prefix, Decimal(static_cast<int>(cell.labels.size())));
        for (size_t i = 0; i < cell.labels.size(); ++i) {
            const String at = Decimal(static_cast<int>(i));
            m_context.SetReportVariable(prefix + u"_cs" + at, cell.labels[i]);
            m_context.SetReportVariable(prefix + u"_amt" + at,
                                        row.FormatCellAmount(column, 8, static_cast<int>(i)));
        }
        return;
    default:
        return;
    }
}

void VReportVariableWriter::WriteLine(VReportCellRow& row, VReportLineKind kind, int level,
                                      const String& groupText) {
    const VReportDefinition& definition = GetDefinition();
    const String line = String(u"LN") + Decimal(NextLine());
    // The line's variable holds its own name, which marks the line as present whatever its kind.
    m_context.SetReportVariable(line, line);
    const int groups = definition.GetGroupFieldCount();
    const int count = definition.GetFieldCount();
    const auto cellName = [&](int i) { return line + definition.GetField(i).name; };
    switch (kind) {
    case GroupHead:
        m_context.SetReportVariable(line + u".GroupHead", String(u"1"));
        m_context.SetReportVariable(line + u".level", Decimal(level));
        // The level doubles as the column index of the group's field, so a group heading sets that
        // one cell only.
        SetCellVariables(cellName(level), row, level, kind);
        return;
    case GroupTail:
        m_context.SetReportVariable(line + u".GroupTail", String(u"1"));
        m_context.SetReportVariable(line + u".level", Decimal(level));
        if (groups > 0)
            m_context.SetReportVariable(
                cellName(level), IsSummaryOnly() ? groupText + u" " + definition.GetTotalText()
                                                 : definition.GetTotalText());
        // The first columns, as many as there are group fields, carry no totals, so the loop
        // starts after them.
        for (int i = groups; i < count; ++i)
            SetCellVariables(cellName(i), row, i, kind);
        return;
    case GrandTotal:
        m_context.SetReportVariable(line + u".GrandTotal", String(u"1"));
        for (int i = groups; i < count; ++i)
            SetCellVariables(cellName(i), row, i, kind);
        // Set after the loop on purpose: without group fields the loop also writes column 0, and
        // the label has to replace that total.
        if (count > 0)
            m_context.SetReportVariable(cellName(0), definition.GetGrandTotalText());
        return;
    case DetailLine:
        m_context.SetReportVariable(line + u".DetailLine", String(u"1"));
        for (int i = 0; i < count; ++i)
            SetCellVariables(cellName(i), row, i, kind);
        return;
    }
}
