#include "base/TextEncoding.h"
#include "reporting/VReportCellRow.h"
#include "reporting/VReportDefinition.h"
#include "reporting/output/VReportLineFormatter.h"

#include <algorithm>

using Vantrel::String;

namespace {

// An amount column takes two CSV fields: its currency and its number.
bool IsMoneyCode(int code) {
    return code >= 31 && code <= 79;
}

bool IsCurrencyCell(const VReportCell& cell) {
    return cell.kind == 7 || cell.kind == 8;
}

String Csv(const String& text) {
    return Vantrel::EncodeTextW(text, Vantrel::TextKind::Csv);
}

String Eight(double amount) {
    return Vantrel::FormatString(u"%.8f", amount);
}

String DropLast(const String& text) {
    return text.GetLength() > 0 ? text.Left(text.GetLength() - 1) : text;
}

} // namespace

String VReportCsvLineFormatter::HeaderText() {
    const VReportDefinition& definition = Definition();
    String text;
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        const VReportField& field = definition.GetField(i);
        if (IsMoneyCode(field.format))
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
        return Text(u"Count") + u":" + m_values->FormatCellAs(row, column, 11);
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
            if (i == level)
                text = summaryOnly ? Csv(groupText + u" " + definition.GetTotalText())
                                   : definition.GetTotalText();
            else if (i >= groups)
                text = cell(i);
            break;
        case GrandTotal:
            if (i == 0) {
                text = CellText(row, 0, GrandTotal, 0);
                if (text.IsEmpty())
                    text = definition.GetGrandTotalText();
            } else if (i >= groups) {
                text = cell(i);
            }
            break;
        case DetailLine:
            if (i >= groups)
                text = cell(i);
            break;
        }
        line += text + u",";
    }
    line = DropLast(line);
    for (size_t e = 1; e < entries; ++e) {
        line += u"\n";
        for (int i = 0; i < count; ++i) {
            const VReportCell& c = row.GetCell(i);
            const int code = definition.GetField(i).format;
            if (i < groups)
                line += (IsCurrencyCell(c) || IsMoneyCode(code)) ? u",," : u",";
            else if (IsCurrencyCell(c))
                line += CellText(row, i, kind, static_cast<int>(e)) + u",";
            else
                line += IsMoneyCode(code) ? u",," : u",";
        }
    }
    return line + u"\r\n";
}
