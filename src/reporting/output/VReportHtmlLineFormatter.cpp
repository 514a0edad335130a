/*
 * Builds the HTML table rows of a report: HeaderText gives the column headings, and LineText gives
 * the text for one group head, group tail, grand total or detail line. LineText first sets
 * m_suffix for the line, then calls AppendCell for the cells, which reads it when it forms their
 * ids. Group fields get no column of their own: a group's name stands in the first column,
 * indented by its level. Every branch therefore has to fill the columns from the first non-group
 * field to the last, or cells would slip under the wrong heading.
 */
#include "reporting/VReportCellRow.h"
#include "reporting/VReportDefinition.h"
#include "reporting/output/VReportLineFormatter.h"

using Vantrel::String;

namespace {

constexpr unsigned int kLineGrowth = 256;

// Continues an open "<TD ID=L" tag: the leading ">" closes it, and the text ends inside the next
// tag, where the caller adds the label's id. It lets a total's label and the first column's value
// share one column. The caller has to close the inner row, the table and the outer cell.
constexpr const char16_t* kTotalTable =
    u"><TABLE WIDTH='100%' BORDER=0 CELLPADDING=0 CELLSPACING=0><TR><TD ID=";

String Indent(int n) {
    String text;
    for (int i = 0; i < n; ++i)
        text += u"&nbsp;&nbsp;&nbsp;";
    return text;
}

// Right-aligned codes: numbers, percentages and amounts.
bool IsRightCode(int code) {
    // GetColumnAlignment gives 2 for these same codes; a change in only one place would align HTML
    // and PDF reports differently. Codes between the ranges, such as 17 or 25, are not
    // right-aligned.
    return code == 2 || (code >= 10 && code <= 16) || (code >= 21 && code <= 24) ||
           (code >= 31 && code <= 34) || (code >= 41 && code <= 44) || (code >= 61 && code <= 64) ||
           (code >= 71 && code <= 74);
}

} // namespace

String VReportHtmlLineFormatter::HeaderText() {
    const VReportDefinition& definition = Definition();
    String text(u"<TR valign=bottom>");
    // Starts behind the group fields, as the lines do, so headings and cells match in number.
    for (int i = definition.GetGroupFieldCount(); i < definition.GetFieldCount(); ++i) {
        const VReportField& field = definition.GetField(i);
        const char16_t* id = (field.format == 2 || field.format >= 10) ? u"CHR"
                             : field.format == 3                       ? u"CHC"
                                                                       : u"CHL";
        // Headings are the users' own texts: escaped like every value.
        text += String(u"<TD ID=") + id + u"><U>" + EncodeReportHtml(field.heading) + u"</U></TD>";
    }
    return text + u"</TR>";
}

// Cells are appended to the line in place: a report writes some ten thousand of them.
void VReportHtmlLineFormatter::AppendCell(String& out, const VReportCellRow& row, int column,
                                          VReportLineKind kind, int indent) const {
    const VReportCell& cell = row.GetCell(column);
    const int code = Definition().GetField(column).format;
    // Keeps the column in place when the cell has nothing to show on this kind of line.
    const auto empty = [this, &out] {
        out += u"<TD ID=L";
        out += m_suffix;
        out += u"></TD>";
    };
    const char16_t* prefix = u"";
    const char16_t* id = u"";
    String value;
    const bool total = kind == GroupTail || kind == GroupHead;
    // The id is put together as prefix, alignment and suffix. A kind 1 cell in a column of code 2
    // gets "R" on a detail line, "TR" on a group tail, "TR1" on an interleaved odd line, and "GTR"
    // on the grand total.
    const char16_t* const linePrefix = kind == GrandTotal ? u"GT" : total ? u"T" : u"";
    switch (cell.kind) {
    case 0:
        empty();
        return;
    case 1:
        prefix = linePrefix;
        id = IsRightCode(code) ? u"R" : code == 3 ? u"C" : u"L";
        value = m_values->FormatCell(row, column);
        break;
    case 3:
        if (kind == DetailLine) {
            id = code == 2 ? u"R" : code == 3 ? u"C" : u"L";
            value = m_values->FormatCell(row, column);
        } else {
            // On total lines this kind shows a count, always formatted with code 11 and
            // left-aligned, whatever the column's own code is.
            prefix = linePrefix;
            id = u"L";
            value = String(u"Count:") + m_values->FormatCellAs(row, column, 11);
        }
        break;
    case 4:
        if (kind != DetailLine) {
            empty();
            return;
        }
        // Here codes 5 and 6 are aligned as well, 5 like 2 and 6 like 3; the kinds above do not do
        // this.
        id = (code == 2 || code == 5) ? u"R" : (code == 3 || code == 6) ? u"C" : u"L";
        value = m_values->FormatCell(row, column);
        break;
    case 5:
        if (kind != DetailLine) {
            empty();
            return;
        }
        id = u"L";
        value = m_values->FormatCell(row, column);
        break;
    default:
        // Kinds 2 and 6 to 25 go on below. For a higher kind nothing is appended, not even the
        // empty cell.
        if (cell.kind > 25)
            return;
        if (kind == DetailLine) {
            // The prefix is empty on detail lines, so "TR" here is the whole id: a nonzero first
            // counter gives a detail value the same id as a group total.
            id = row.counters[0] ? u"TR" : u"R";
            value = IsBucketKeyed(cell) ? Text(u"NA") : m_values->FormatCell(row, column);
        } else {
            prefix = linePrefix;
            id = u"R";
            value = m_values->FormatCell(row, column);
        }
        break;
    }
    out += u"<TD ID=";
    out += prefix;
    out += id;
    // The grand total never takes the interleaved ids.
    if (kind != GrandTotal)
        out += m_suffix;
    out += u">";
    for (int i = 0; i < indent; ++i)
        out += u"&nbsp;&nbsp;&nbsp;";
    out += value;
    out += u"</TD>";
}

String VReportHtmlLineFormatter::LineText(bool summaryOnly, int lineNumber, VReportCellRow& row,
                                          VReportLineKind kind, int level,
                                          const String& groupText) {
    const VReportDefinition& definition = Definition();
    const int first = definition.GetGroupFieldCount();
    const int count = definition.GetFieldCount();
    m_suffix = (m_interleaved && lineNumber % 2 == 1) ? String(u"1") : String();
    const bool totals = definition.HasTotals() != 0;
    String text;
    // A line is built by many appends: room for them is made in large steps.
    text.SetGrowBy(kLineGrowth);
    switch (kind) {
    case GroupHead:
        text = String(u"<TR valign=TOP>");
        // The level is also the column index of its group field, since group fields come first.
        // This one cell fills the first shown column, so the loop adds empty cells from first + 1.
        AppendCell(text, row, level, GroupHead, level);
        for (int i = first + 1; i < count; ++i) {
            text += u"<TD ID=L";
            text += m_suffix;
            text += u"></TD>";
        }
        text += u"</TR>";
        return text;
    case GroupTail: {
        text = String(totals ? u"<TR valign=TOP>" : u"<TR height=1>");
        if (first < count) {
            const String total = EncodeReportHtml(definition.GetTotalText());
            // Without detail lines and heads to show which group is meant, the tail names it: at
            // level 1, "Design" and "Total" give three blanks and "Design Total". Otherwise the
            // total text alone is enough.
            const String label = (totals ? Indent(level) : String()) +
                                 (summaryOnly ? EncodeReportHtml(groupText) + u" " + total : total);
            text += u"<TD ID=L";
            text += m_suffix;
            text += kTotalTable;
            text += u"TL>";
            text += label;
            text += u"</TD>";
            // The value of the first shown column goes into the inner table beside the label; the
            // loop below must therefore start one column later.
            AppendCell(text, row, first, GroupTail, 0);
            text += u"</TR></TABLE></TD>";
        }
        for (int i = first + 1; i < count; ++i)
            AppendCell(text, row, i, GroupTail, 0);
        text += u"</TR>";
        return text;
    }
    case GrandTotal:
        m_suffix = String();
        // The ruled row comes before the grand total in every case. Each branch below opens a
        // second row, which the shared end tag at the return closes.
        text = String(u"<TR height=6>");
        for (int i = first; i < count; ++i)
            text += u"<TD><HR></TD>";
        text += u"</TR>";
        if (totals) {
            text += u"<TR valign=TOP>";
            if (first < count) {
                text += String(u"<TD ID=L") + kTotalTable + u"GTL>" +
                        EncodeReportHtml(definition.GetGrandTotalText()) + u"&nbsp;</TD>";
                AppendCell(text, row, first, GrandTotal, 0);
                text += u"</TR></TABLE></TD>";
            }
            for (int i = first + 1; i < count; ++i)
                AppendCell(text, row, i, GrandTotal, 0);
        } else if (summaryOnly) {
            text += u"<TR valign=TOP><TD ID=GTL>This report did not retrieve any data that can "
                    u"be consolidated</TD>";
        } else {
            text += u"<TR height=1>";
        }
        return text + u"</TR>";
    case DetailLine:
        if (summaryOnly)
            return String();
        text = String(u"<TR valign=TOP>");
        // Only the first cell is indented, by the number of group fields. With two of them the
        // heads stand at 0 and 1 and the details at 2, one step below the innermost head.
        for (int i = first; i < count; ++i)
            AppendCell(text, row, i, DetailLine, i == first ? first : 0);
        text += u"</TR>";
        return text;
    }
    return text;
}
