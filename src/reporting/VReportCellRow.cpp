/*
 * Formats report figures, computes ratios, merges parallel lists of texts and amounts, and holds
 * the cells of a row. The cell readers go through GetCell for the index check and hand their
 * numbers to FormatReportNumber, which rounds on decimal digits and so does not depend on the
 * rounding mode that ReportRatio and ReportRemainder switch for their own arithmetic. The merging
 * functions pair texts[i] with amounts[i], so they check the list lengths before changing
 * anything. An index outside its range or a number list that is too short ends in the same
 * out-of-range exception.
 */
#include "reporting/VReportCellRow.h"

#include "base/Exception.h"
#include "data/VSQLDatum.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

using Vantrel::String;

namespace {

[[noreturn]] void OutOfRange() {
    throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
}

// The shortest decimal digits that read back as the value (at most 17), and the power of ten
// of the first: 412.8 gives "4128" and 2. Those digits are the value as it was stored; they
// never depend on the thread's rounding mode. Returns the count of digits.
size_t ShortestDigits(double value, char (&digits)[32], int& exponent) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    size_t count = 0;
    const char* p = text;
    // The text looks like "4.128e+02": the digits before the "e" are collected without the point,
    // giving "4128", and the part after it becomes the exponent 2.
    for (; p != end.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    exponent = 0;
    if (p != end.ptr) // from_chars reads a minus sign but no plus sign
        std::from_chars(p + (p[1] == '+' ? 2 : 1), end.ptr, exponent);
    return count;
}

} // namespace

String FormatReportNumber(double value, int places) {
    if (places < 0)
        places = 0;
    if (std::isnan(value))
        return String(u"nan");
    if (std::isinf(value))
        return String(value < 0 ? u"-inf" : u"inf");
    // The digits of |value| x 10^places, rounded to nearest, half away from zero; built on
    // the stack for the figures of a report, which are short.
    char digits[32];
    size_t count = 0;
    int exponent = 0;
    long keep = 0;
    if (value != 0) {
        count = ShortestDigits(std::fabs(value), digits, exponent);
        // keep is how many leading digits survive the rounding: those before the point plus the
        // places. 412.8 with 2 places has exponent 2 and keeps 5, one more than its 4 digits;
        // 0.004 with 1 place has exponent -3 and keeps -1, so none of its digits count.
        keep = static_cast<long>(exponent) + 1 + places;
    }
    // Leaves room for the digit a carry may add. Large values need the heap: 1e300 with 2 places
    // keeps 303 digits, more than small holds.
    const size_t room = static_cast<size_t>(std::max(keep, 0L)) + static_cast<size_t>(places) + 4;
    char small[96];
    std::string large;
    char* scaled = small;
    if (room > sizeof small) {
        large.resize(room);
        scaled = large.data();
    }
    size_t length = 0;
    if (value != 0) {
        // Nothing is cut off here; the missing places are filled with zeros, so "4128" becomes
        // "41280" and is printed as 412.80.
        if (keep >= static_cast<long>(count)) {
            std::memcpy(scaled, digits, count);
            std::memset(scaled + count, '0', static_cast<size_t>(keep) - count);
            length = static_cast<size_t>(keep);
        } else if (keep >= 0) {
            length = static_cast<size_t>(keep);
            std::memcpy(scaled, digits, length);
            // The first dropped digit alone decides. A carry turns trailing nines into zeros: 9.99
            // with 1 place keeps "99", which becomes "00" and then "100", printed as 10.0. With
            // keep 0, as for 0.05 with 1 place, the carry supplies the only digit and gives 0.1.
            if (digits[length] >= '5') {
                size_t i = length;
                while (i > 0 && scaled[i - 1] == '9')
                    scaled[--i] = '0';
                if (i == 0) {
                    std::memmove(scaled + 1, scaled, length);
                    scaled[0] = '1';
                    ++length;
                } else {
                    ++scaled[i - 1];
                }
            }
        }
    }
    // Tested on the rounded digits, not on the value: -0.004 with 2 places has no digits left and
    // prints as 0.00.
    bool zero = true;
    for (size_t i = 0; i < length && zero; ++i)
        zero = scaled[i] == '0';
    // At least one digit has to stand before the point. 0.05 with 2 places has the single digit
    // "5", so width 3 adds two zeros, and "005" is printed as 0.05.
    const size_t width = static_cast<size_t>(places) + 1;
    const size_t pad = length < width ? width - length : 0;
    const bool negative = value < 0 && !zero;
    // Sign, leading zeros, the digits with the point before the last `places` of them.
    String out;
    char16_t* p = out.GetBufferSetLength(
        static_cast<unsigned int>((negative ? 1 : 0) + pad + length + (places > 0 ? 1 : 0)));
    if (negative)
        *p++ = u'-';
    const size_t total = pad + length;
    const size_t point = total - static_cast<size_t>(places);
    for (size_t i = 0; i < total; ++i) {
        if (places > 0 && i == point)
            *p++ = u'.';
        *p++ = static_cast<char16_t>(i < pad ? '0' : scaled[i - pad]);
    }
    out.ReleaseBuffer();
    return out;
}

double ReportRatio(double numerator, double denominator, double scale) {
    if (denominator == 0)
        return 0;
    // The operands pass through memory so that the division and the scaling happen between
    // the two mode changes.
    const int before = std::fegetround();
    std::fesetround(FE_UPWARD);
    volatile double n = numerator;
    volatile double d = denominator;
    volatile double q = n / d;
    volatile double s = scale;
    volatile double result = q * s;
    // Without this the caller's later sums on the same thread would round upward too.
    std::fesetround(before);
    return result;
}

double ReportRemainder(double part, double whole) {
    if (whole == 0)
        return 0;
    const int before = std::fegetround();
    std::fesetround(FE_UPWARD);
    volatile double p = part;
    volatile double w = whole;
    volatile double q = p / w;
    // Part 25 of whole 100 gives 75; part 150 of whole 100 gives -50, as the result is not
    // clamped.
    volatile double result = (1 - q) * 100;
    std::fesetround(before);
    return result;
}

namespace {

// Surplus amounts are accepted; a text without an amount is refused because the loops read
// numbers[i] for each text index.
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

// The target is searched again for each source pair, so a text repeated in the source adds to the
// pair its first occurrence appended. With target (EUR 10), source (eur 5, USD 3) and sign -1, the
// target ends as (EUR 5, USD -3).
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

// Resets only the first m_columnCount cells, so lowering the count before this call leaves the
// cells above it with their old contents.
void VReportCellRow::Clear() {
    for (String& text : texts)
        text = String();
    counters[0] = counters[1] = 0;
    // In place: the lists keep their storage for the next row's cells.
    for (int i = 0; i < m_columnCount; ++i) {
        VReportCell& cell = m_cells[i];
        cell.kind = 0;
        cell.text = String();
        cell.number = cell.number2 = cell.number3 = 0;
        cell.labels.clear();
        cell.list2.clear();
        cell.amounts.clear();
        cell.list4.clear();
        cell.list5.clear();
        cell.entries.clear();
    }
}

void VReportCellRow::SetColumnCount(int count) {
    m_columnCount = count < 0 ? 0 : (count > kMaxCells ? kMaxCells : count);
}

// The limit is the fixed array, not the column count, so cells beyond the count can be reached as
// well.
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
        return FormatReportNumber(cell.number, 8);
    return cell.text;
}

String VReportCellRow::FormatCellNumber(int index, int places) const {
    const VReportCell& cell = GetCell(index);
    if (cell.kind != 1)
        return FormatReportNumber(cell.number, places);
    if (cell.text.IsEmpty())
        return String();
    // A text that cannot be read as a number counts as zero and still gets its decimals, "0.00"
    // with 2 places, whereas the empty text above stays blank.
    VSQLReal number;
    try {
        number.FromText(cell.text.GetText());
    } catch (const Vantrel::Exception&) {
        return FormatReportNumber(0, places);
    }
    return FormatReportNumber(number.ValueReal(), places);
}

String VReportCellRow::GetCellLabel(int index, int position) const {
    const VReportCell& cell = GetCell(index);
    if (position < 0 || static_cast<size_t>(position) >= cell.labels.size())
        OutOfRange();
    return cell.labels[static_cast<size_t>(position)];
}

String VReportCellRow::FormatCellAmount(int index, int places, int position) const {
    const VReportCell& cell = GetCell(index);
    if (position < 0 || static_cast<size_t>(position) >= cell.amounts.size())
        OutOfRange();
    return FormatReportNumber(cell.amounts[static_cast<size_t>(position)], places);
}

int AppendNumberCopy(VReportNumberList& numbers, double number) {
    numbers.push_back(number);
    return static_cast<int>(numbers.size() - 1);
}

// Each entry goes through all three tests before the next one is tried, so an earlier partial
// match beats a later exact one: "EUR" against ("EU", "EUR") returns 2 with index 0.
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
    // The loop has left the last position tried in index.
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
        // A text repeated in the source is found here after its first pair was appended, so the
        // repeat is neither appended nor summed. With target (EUR 10) and source (EUR 5, USD 3)
        // the call returns 3 and EUR stays at 10.
        if (FindText(targetTexts, sourceTexts[i]) >= 0)
            continue;
        targetTexts.push_back(sourceTexts[i]);
        targetNumbers.push_back(sourceNumbers[i]);
        sum += sourceNumbers[i];
    }
    return sum;
}
