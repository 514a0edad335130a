#include "base/TextEncoding.h"
#include "reporting/VReportCellRow.h"
#include "reporting/VReportDefinition.h"
#include "reporting/output/VReportLineFormatter.h"

#include <algorithm>

using Vantrel::String;

namespace {

// An amount column takes two CSV fields: its currency and its number. The attributes that
// fill a cell with amounts per currency (3, 54, 55) make one whatever the display code.
bool IsMoneyCode(int code) {
    return code >= 31 && code <= 79;
}

bool IsCurrencyCell(const VReportCell& cell) {
    return cell.kind == 7 || cell.kind == 8;
}

int FieldWidth(const VReportField& field) {
    const int c = field.consolidate;
    return IsMoneyCode(field.format) || c == 3 || c == 54 || c == 55 ? 2 : 1;
}

String Csv(const String& text) {
    return Vantrel::EncodeTextW(text, Vantrel::TextKind::Csv);
}

String Eight(double amount) {
    return FormatReportNumber(amount, 8);
}

String DropLast(const String& text) {
    return text.GetLength() > 0 ? text.Left(text.GetLength() - 1) : text;
}

// The number of CSV fields in an encoded text: its separators outside quotes, plus one.
int FieldCount(const String& text) {
    int count = 1;
    bool quoted = false;
    for (char16_t c : text.GetView()) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            ++count;
    }
    return count;
}

// The column's text as exactly as many fields as its heading has: a text of fewer fields
// (a group column's empty text, an amount without its currency) is padded in front, so that
// every line has the heading's field count.
// Appended with the separator that follows it.
void AppendColumn(String& line, const String& text, int width) {
    for (int n = FieldCount(text); n < width; ++n)
        line += u',';
    line += text;
    line += u',';
}

} // namespace

String VReportCsvLineFormatter::HeaderText() {
    const VReportDefinition& definition = Definition();
    String text;
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        const VReportField& field = definition.GetField(i);
        if (FieldWidth(field) == 2)
            text += u",";
        text += Csv(field.heading) + u",";
    }
    return DropLast(text) + u"\r\n";
}

String VReportCsvLineFormatter::CellText(VReportCellRow& row, int column, VReportLineKind kind,
                                         int entry) {
    VReportCell& cell = row.GetCell(column);
    switch (cell.kind) {
    case 0:
        return String();
    case 3:
        if (kind == DetailLine)
            return m_values->FormatCell(row, column);
        return Csv(Text(u"Count") + u":" + m_values->FormatCellAs(row, column, 11));
    case 4:
    case 5:
        return kind == DetailLine ? m_values->FormatCell(row, column) : String();
    case 7:
    case 8: {
        if (entry == 0) {
            if (cell.labels.empty() || cell.amounts.empty())
                throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
            const String firstKey = cell.labels[0];
            const double firstAmount = cell.amounts[0];
            VReportTextList keys;
            VReportNumberList amounts;
            for (size_t i = 0; i < cell.labels.size() && i < cell.amounts.size(); ++i) {
                if (cell.amounts[i] == 0)
                    continue;
                keys.push_back(cell.labels[i]);
                amounts.push_back(cell.amounts[i]);
            }
            if (keys.empty()) {
                keys.push_back(firstKey);
                amounts.push_back(firstAmount);
            }
            cell.labels = keys;
            cell.amounts = amounts;
            return Csv(cell.labels[0]) + u"," + Eight(cell.amounts[0]);
        }
        const size_t i = static_cast<size_t>(entry);
        if (i < cell.labels.size() && i < cell.amounts.size() && cell.amounts[i] != 0)
            return Csv(cell.labels[i]) + u"," + Eight(cell.amounts[i]);
        return String(u",");
    }
    default:
        if (cell.kind > 25)
            return String();
        if (kind == DetailLine && IsBucketKeyed(cell))
            return String();
        return m_values->FormatCell(row, column);
    }
}

String VReportCsvLineFormatter::LineText(bool summaryOnly, int, VReportCellRow& row,
                                         VReportLineKind kind, int level, const String& groupText) {
    const VReportDefinition& definition = Definition();
    const int groups = definition.GetGroupFieldCount();
    const int count = definition.GetFieldCount();
    String line;
    // A line is built by many appends: room for them is made in large steps.
    line.SetGrowBy(128);
    size_t entries = 0;
    const auto cell = [&](int i) {
        const String text = CellText(row, i, kind, 0);
        if (IsCurrencyCell(row.GetCell(i)))
            entries = std::max(entries, row.GetCell(i).labels.size());
        return text;
    };
    for (int i = 0; i < count; ++i) {
        String text;
        switch (kind) {
        case GroupHead:
            if (i == level)
                text = CellText(row, i, GroupHead, 0);
            break;
        case GroupTail:
            // The group text comes from the CSV value formatter, already encoded.
            if (i == level)
                text = Csv(summaryOnly ? Vantrel::DecodeTextW(groupText, Vantrel::TextKind::Csv) +
                                             u" " + definition.GetTotalText()
                                       : definition.GetTotalText());
            else if (i >= groups)
                text = cell(i);
            break;
        case GrandTotal:
            if (i == 0) {
                text = CellText(row, 0, GrandTotal, 0);
                if (text.IsEmpty())
                    text = Csv(definition.GetGrandTotalText());
            } else if (i >= groups) {
                text = cell(i);
            }
            break;
        case DetailLine:
            if (i >= groups)
                text = cell(i);
            break;
        }
        AppendColumn(line, text, FieldWidth(definition.GetField(i)));
    }
    line = DropLast(line);
    // The further currencies of amount cells, one a line, each line with the heading's fields.
    for (size_t e = 1; e < entries; ++e) {
        String more;
        for (int i = 0; i < count; ++i) {
            const String text = i >= groups && IsCurrencyCell(row.GetCell(i))
                                    ? CellText(row, i, kind, static_cast<int>(e))
                                    : String();
            AppendColumn(more, text, FieldWidth(definition.GetField(i)));
        }
        line += u"\r\n" + DropLast(more);
    }
    return line + u"\r\n";
}
