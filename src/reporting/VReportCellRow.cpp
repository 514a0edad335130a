#include "reporting/VReportCellRow.h"

#include "base/Exception.h"
#include "data/VSQLDatum.h"

#include <cstdio>
#include <string>

using Vantrel::String;

namespace {

[[noreturn]] void OutOfRange() {
    throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
}

// The number under a printf format of one floating-point directive. The format is the
// caller's own ("%.2f" and the like); any length fits, so nothing is cut.
String FormatNumber(const char16_t* format, double value) {
    const std::string narrow = Vantrel::WideToUtf8(format).GetText();
    const int length = std::snprintf(nullptr, 0, narrow.c_str(), value);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, narrow.c_str(), value);
    return Vantrel::Utf8ToWide(text.c_str());
}

void CheckLists(const VReportTextList& texts, const VReportNumberList& numbers) {
    if (numbers.size() < texts.size())
        OutOfRange();
}

int FindText(const VReportTextList& texts, const String& text) {
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i].CompareIgnoringCase(text) == 0)
            return static_cast<int>(i);
    return -1;
}

void MergeAmounts(VReportTextList& targetTexts, VReportNumberList& targetNumbers,
                  const VReportTextList& sourceTexts, const VReportNumberList& sourceNumbers,
                  double sign) {
    CheckLists(sourceTexts, sourceNumbers);
    CheckLists(targetTexts, targetNumbers);
    for (size_t i = 0; i < sourceTexts.size(); ++i) {
        const int at = FindText(targetTexts, sourceTexts[i]);
        if (at >= 0) {
            targetNumbers[static_cast<size_t>(at)] += sign * sourceNumbers[i];
        } else {
            targetTexts.push_back(sourceTexts[i]);
            targetNumbers.push_back(sign * sourceNumbers[i]);
        }
    }
}

} // namespace

void VReportCellRow::Clear() {
    for (String& text : texts)
        text = String();
    counters[0] = counters[1] = 0;
    for (int i = 0; i < m_columnCount; ++i) {
        const unsigned char flag = m_cells[i].flag;
        m_cells[i] = VReportCell();
        m_cells[i].flag = flag;
    }
}

void VReportCellRow::SetColumnCount(int count) {
    m_columnCount = count < 0 ? 0 : (count > kMaxCells ? kMaxCells : count);
}

VReportCell& VReportCellRow::GetCell(int index) {
    if (index < 0 || index >= kMaxCells)
        OutOfRange();
    return m_cells[index];
}

const VReportCell& VReportCellRow::GetCell(int index) const {
    if (index < 0 || index >= kMaxCells)
        OutOfRange();
    return m_cells[index];
}

String VReportCellRow::GetCellText(int index) const {
    const VReportCell& cell = GetCell(index);
    if (cell.kind == 2 || cell.kind == 24)
        return FormatNumber(u"%.8f", cell.number);
    return cell.text;
}

String VReportCellRow::FormatCellNumber(int index, const char16_t* format) const {
    const VReportCell& cell = GetCell(index);
    if (cell.kind != 1)
        return FormatNumber(format, cell.number);
    if (cell.text.IsEmpty())
        return String();
    VSQLReal number;
    try {
        number.FromText(cell.text.GetText());
    } catch (const Vantrel::Exception&) {
        return FormatNumber(format, 0);
    }
    return FormatNumber(format, number.ValueReal());
}

String VReportCellRow::GetCellLabel(int index, int position) const {
    const VReportCell& cell = GetCell(index);
    if (position < 0 || static_cast<size_t>(position) >= cell.labels.size())
        OutOfRange();
    return cell.labels[static_cast<size_t>(position)];
}

String VReportCellRow::FormatCellAmount(int index, const char16_t* format, int position) const {
    const VReportCell& cell = GetCell(index);
    if (position < 0 || static_cast<size_t>(position) >= cell.amounts.size())
        OutOfRange();
    return FormatNumber(format, cell.amounts[static_cast<size_t>(position)]);
}

int AppendNumberCopy(VReportNumberList& numbers, double number) {
    numbers.push_back(number);
    return static_cast<int>(numbers.size() - 1);
}

int FindTextOrPrefix(const VReportTextList& texts, const String& text, int& index) {
    for (size_t i = 0; i < texts.size(); ++i) {
        const String& entry = texts[i];
        index = static_cast<int>(i);
        if (entry.CompareIgnoringCase(text) == 0)
            return 1;
        if (entry.GetLength() < text.GetLength() &&
            text.Left(entry.GetLength()).CompareIgnoringCase(entry) == 0)
            return 2;
        if (entry.GetLength() >= text.GetLength() &&
            entry.Left(text.GetLength()).CompareIgnoringCase(text) == 0)
            return 3;
    }
    index = 0;
    return 0;
}

void AddAmounts(VReportTextList& targetTexts, VReportNumberList& targetNumbers,
                const VReportTextList& sourceTexts, const VReportNumberList& sourceNumbers) {
    MergeAmounts(targetTexts, targetNumbers, sourceTexts, sourceNumbers, 1);
}

void SubtractAmounts(VReportTextList& targetTexts, VReportNumberList& targetNumbers,
                     const VReportTextList& sourceTexts, const VReportNumberList& sourceNumbers) {
    MergeAmounts(targetTexts, targetNumbers, sourceTexts, sourceNumbers, -1);
}

double AddNewAmounts(VReportTextList& targetTexts, VReportNumberList& targetNumbers,
                     const VReportTextList& sourceTexts, const VReportNumberList& sourceNumbers) {
    CheckLists(sourceTexts, sourceNumbers);
    CheckLists(targetTexts, targetNumbers);
    double sum = 0;
    for (size_t i = 0; i < sourceTexts.size(); ++i) {
        if (FindText(targetTexts, sourceTexts[i]) >= 0)
            continue;
        targetTexts.push_back(sourceTexts[i]);
        targetNumbers.push_back(sourceNumbers[i]);
        sum += sourceNumbers[i];
    }
    return sum;
}
