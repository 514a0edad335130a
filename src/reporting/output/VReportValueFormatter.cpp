/*
 * Turns a report cell into the text shown for it, steered by the field's numeric format code and
 * by the kind of output. CreateValueFormatter picks the formatter for an output. The base
 * FormatCell yields the bare text or number for a code, and the HTML, CSV and PDF versions call it
 * by its qualified name, then add digit grouping, currency symbols and the escaping their output
 * needs. Escaping is applied to the data before the formatter's own markup or separators are
 * joined on, so a change of order would either escape the markup or let raw data through.
 */
#include "reporting/output/VReportValueFormatter.h"

#include "base/Exception.h"
#include "base/TextEncoding.h"
#include "reporting/VReportCellRow.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportDefinition.h"

#include <string>

using Vantrel::String;

namespace {

constexpr int kDefaultCommentWrap = 50;
constexpr const char16_t* kBucketKey = u"bucketmethodhack:";

// The symbol of the row's currency that an amount code names: 3x the row's currency, 4x the
// home, 6x the cost and 7x the payroll currency.
const String& CurrencyOf(const VReportCellRow& row, int code) {
    // Codes outside the amount ranges would also land on the row's currency, so callers check
    // IsAmountCode first.
    switch (code / 10) {
    case 4:
        return row.texts[1];
    case 6:
        return row.texts[2];
    case 7:
        return row.texts[3];
    default:
        return row.texts[0];
    }
}

bool IsAmountCode(int code) {
    const int unit = code % 10;
    const int tens = code / 10;
    // Accepts 31-34, 41-44, 61-64 and 71-74. The 5x codes stay out because such a cell can hold
    // several currencies and goes through CurrencyList instead.
    return (tens == 3 || tens == 4 || tens == 6 || tens == 7) && unit >= 1 && unit <= 4;
}

// The decimals of format 10: its attribute read as a whole number. The attribute is a user's
// setting, so it is a count and never part of a format; a value holds eight decimals at most.
int AttributeDecimals(const String& attribute) {
    const int decimals = ReadReportInteger(attribute.Trim());
    // An attribute of 12 gives 8 decimals, and -1 gives 0.
    return decimals < 0 ? 0 : (decimals > 8 ? 8 : decimals);
}

String Percent(const String& number) {
    // An empty number stays empty, so that no percent sign stands alone.
    return number.IsEmpty() ? number : number + u" %";
}

} // namespace

// Puts commas between the thousands of a number given as text. Sign and decimals are set aside
// first, because only the whole part may be counted: "-1234567.50" splits into "-", "1234567" and
// ".50" and comes back as "-1,234,567.50". The text must be a bare number, as anything else before
// the dot would be counted as digits.
String GroupReportDigits(const String& text) {
    String sign;
    String body = text;
    if (body.GetLength() > 0 && body.GetText()[0] == u'-') {
        sign = String(u"-");
        body = body.MidToEnd(1);
    }
    unsigned int dot = 0;
    const bool hasDot = body.Find(u'.', dot);
    const String whole = hasDot ? body.Left(dot) : body;
    const String rest = hasDot ? body.MidToEnd(dot) : String();
    // Up to three digits need no comma. This also returns an empty text unchanged, so callers may
    // pass one.
    if (whole.GetLength() <= 3)
        return text;
    std::u16string grouped;
    const std::u16string digits(whole.GetText(), whole.GetLength());
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the number of digits from it to the end is a multiple
        // of three: with seven digits, at positions 1 and 4.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += u',';
        grouped += digits[i];
    }
    return sign + String(grouped.c_str()) + rest;
}

// Breaks a long text into lines by filling each with whole words. The length must be at least 1,
// because the splitting loop below removes that many characters on each pass and would not end
// with 0. With length 10, "alpha beta gamma" puts "alpha ", "beta " and "gamma" on three lines:
// "beta " would bring the first line to 11, and "gamma" the second to exactly 10, which is already
// too long.
String WrapReportComment(const String& text, int length) {
    if (static_cast<int>(text.GetLength()) <= length)
        return text;
    std::u16string out;
    std::u16string word;
    int line = 0;
    const std::u16string source(text.GetText(), text.GetLength());
    size_t at = 0;
    while (at < source.size()) {
        word.clear();
        while (at < source.size()) {
            const char16_t c = source[at++];
            word += c;
            // The space, hyphen or line feed that ends a word stays part of it, so joining the
            // words again loses no character.
            if (c == u' ' || c == u'-' || c == u'\n')
                break;
        }
        const int size = static_cast<int>(word.size());
        if (line + size < length) {
            out += word;
            // A line feed in the text itself starts a new line, so the count begins again at 0.
            // The word has at least one character here, since the outer loop runs only while text
            // is left.
            line = word.back() == u'\n' ? 0 : line + size;
            continue;
        }
        // A word longer than a whole line is cut into pieces, each marked with a hyphen. With
        // length 4, "abcdefghij" becomes "abcd-", "efgh-" and "ij". The hyphen comes on top of the
        // length.
        while (static_cast<int>(word.size()) > length) {
            out += u'\n';
            out += word.substr(0, static_cast<size_t>(length));
            out += u'-';
            word.erase(0, static_cast<size_t>(length));
        }
        out += u'\n';
        out += word;
        line = static_cast<int>(word.size());
    }
    return String(out.c_str());
}

namespace {

// Most cells (names, numbers, dates) hold nothing that the encoding or the markers change.
bool IsPlainHtml(const String& text) {
    const std::u16string_view plain(text.GetText(), text.GetLength());
    // The length 8 is given because the set ends in a NUL character, at which the literal would
    // otherwise be taken to end.
    return plain.find_first_of(std::u16string_view(u"\"&<>{}\n\0", 8)) == std::u16string_view::npos;
}

} // namespace

String EncodeReportHtml(String&& text) {
    // Plain text is moved through without a copy; the rest goes to the overload below.
    if (IsPlainHtml(text))
        return std::move(text);
    return EncodeReportHtml(static_cast<const String&>(text));
}

// Escapes the whole text first and only then turns the known markers into tags, so that data which
// looks like a tag stays text. The order of the steps matters: the markers are searched in their
// escaped form, and the tags are added once nothing more will be escaped.
String EncodeReportHtml(const String& text) {
    if (IsPlainHtml(text))
        return text;
    const std::u16string html(Vantrel::EncodeTextW(text, Vantrel::TextKind::Html).GetText());
    // The report's own mail links ({_{A href="mailto:...}_}...{_{/A}_}, made by the cell texts)
    // and indents are the only markup; any other marker is dropped.
    const std::u16string open = u"{_{A href=&quot;mailto:";
    const std::u16string openEnd = u"&quot;}_}";
    const std::u16string close = u"{_{/A}_}";
    std::u16string out;
    size_t at = 0;
    while (at < html.size()) {
        if (html.compare(at, open.size(), open) == 0) {
            const size_t end = html.find(openEnd, at + open.size());
            // Both the end of the opening marker and the closing marker must be found before a tag
            // is written, so an unfinished link never produces an open tag. Its characters are
            // copied one by one instead, and the replacement after the loop removes the markers.
            const size_t closing = end == std::u16string::npos ? end : html.find(close, end);
            if (closing != std::u16string::npos) {
                out += u"<A href=\"mailto:";
                // The address and the link text are taken from the escaped text, so a quote in the
                // address cannot end the attribute.
                out += html.substr(at + open.size(), end - at - open.size());
                out += u"\">";
                out += html.substr(end + openEnd.size(), closing - end - openEnd.size());
                out += u"</A>";
                at = closing + close.size();
                continue;
            }
        }
        out += html[at++];
    }
    String result(out.c_str());
    result = result.ReplaceAll(u"{_{", u"").ReplaceAll(u"}_}", u"");
    // The encoder has escaped the ampersand of each indent, which is restored here. Line feeds
    // become breaks last, since the encoder would have escaped the tags.
    return result.ReplaceAll(u"&amp;nbsp;", u"&nbsp;").ReplaceAll(u"\n", u"<BR>");
}

VReportValueFormatter::VReportValueFormatter(VReportContext& context,
                                             const VReportDefinition& definition,
                                             const char16_t* separator,
                                             const char16_t* lineSeparator)
    : m_context(context), m_definition(definition), m_separator(separator),
      m_lineSeparator(lineSeparator) {}

String VReportValueFormatter::FormatCell(const VReportCellRow& row, int column) const {
    return FormatCell(row, column, m_definition.GetField(column), 0);
}

String VReportValueFormatter::FormatCellAs(const VReportCellRow& row, int column, int code) const {
    // The field is copied, so the other code applies to this call only and the report's definition
    // stays as it is.
    VReportField field = m_definition.GetField(column);
    field.format = code;
    return FormatCell(row, column, field, 0);
}

String VReportValueFormatter::AmountText(const VReportCellRow& row, int column,
                                         const VReportField& field, bool grouped) const {
    // The qualified call runs the base formatting whichever formatter this is. It gives the number
    // without a currency symbol, which the caller adds itself.
    const String text = VReportValueFormatter::FormatCell(row, column, field, 0);
    return grouped ? GroupReportDigits(text) : text;
}

// Lists the cell's currencies, each as symbol, separator and amount, with the line separator
// between them. With code 54 and amounts of 1234.5, 0 and 20, the second currency is left out and
// the others show 1,234.50 and 20.00. Only the symbol is escaped for HTML, because the separators
// are already markup there.
String VReportValueFormatter::CurrencyList(const VReportCellRow& row, int column, int code,
                                           bool html) const {
    const auto symbol = [html](const String& key) { return html ? EncodeReportHtml(key) : key; };
    const VReportCell& cell = row.GetCell(column);
    const int places = (code == 51 || code == 53) ? 0 : 2;
    String text;
    for (size_t i = 0; i < cell.labels.size(); ++i) {
        // Labels and amounts are separate lists, so a label without an amount is skipped before
        // the amount is read.
        if (i >= cell.amounts.size() || cell.amounts[i] == 0)
            continue;
        if (!text.IsEmpty())
            text += m_lineSeparator;
        String amount = row.FormatCellAmount(column, places, static_cast<int>(i));
        if (code >= 53)
            amount = GroupReportDigits(amount);
        text += symbol(cell.labels[i]) + m_separator + amount;
    }
    // Reached when there are no labels or no amount differs from zero. The cell then shows a zero
    // for its first label, so it is not blank.
    if (text.IsEmpty())
        text = symbol(row.GetCellLabel(column, 0)) + m_separator +
               ((code == 51 || code == 53) ? u"0" : u"0.00");
    return text;
}

// Gives the bare text of a cell, without escaping or currency symbol, on which the derived
// formatters build. entry picks one currency of the cell and matters only for codes 51 to 54. An
// unknown code yields a visible message instead of an exception, so the rest of the report still
// appears.
String VReportValueFormatter::FormatCell(const VReportCellRow& row, int column,
                                         const VReportField& field, int entry) const {
    const VReportCell& cell = row.GetCell(column);
    const int code = field.format;
    const auto n = [&](int places) { return row.FormatCellNumber(column, places); };
    switch (code) {
    case 0:
        // Code 0 names no format, so the kind of the cell decides: kinds 1 and 3 show their text,
        // numeric kinds six decimals, and kinds 19 to 23 a percent sign as well.
        switch (cell.kind) {
        case 1:
        case 3:
            return cell.text;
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
            return n(6);
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
            return n(6) + u" %";
        case 4:
            return String(u"TEXTMERGE can't be displayed when dispformat = 0!");
        case 7:
        case 8:
            return String(u"MULTICURRENCY_TOTAL can't be displayed when dispformat = 0!");
        default:
            return String();
        }
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return cell.text;
    case 7: {
        if (cell.kind != 5)
            return cell.text;
        String text;
        // Each key is followed by a line feed, the last one included; empty keys are left out.
        for (const String& key : cell.list2)
            if (!key.IsEmpty())
                text += key + u"\n";
        return text;
    }
    case 10:
        return n(AttributeDecimals(field.userFormula));
    case 11:
    case 13:
    case 31:
    case 33:
    case 41:
    case 43:
    case 61:
    case 63:
    case 71:
    case 73:
        return n(0);
    case 12:
    case 14:
    case 32:
    case 42:
    case 44:
    case 62:
    case 64:
    case 72:
    case 74:
        return n(2);
    case 15:
    case 16:
        return n(4);
    case 21:
    case 23:
        return Percent(n(0));
    case 22:
    case 24:
        return Percent(n(2));
    case 34: {
        const int decimals = ReadReportInteger(field.userFormula);
        // The field's own setting counts only from 1 to 4. Anything else, such as 0 or 7, falls
        // back to two decimals.
        if (!field.userFormula.IsEmpty() && decimals >= 1 && decimals <= 4)
            return n(decimals);
        return n(2);
    }
    case 51:
    case 52:
        return row.FormatCellAmount(column, code == 51 ? 0 : 2, entry);
    case 53:
    case 54:
        return GroupReportDigits(row.FormatCellAmount(column, 2, entry));
    case 1000:
        // A flagged cell shows the report's text for "NA" instead of a percentage.
        if (cell.flag)
            return m_context.GetReportText(String(u"NA"));
        return Percent(n(1));
    default:
        return Vantrel::FormatString(u"unknown format: %i", code);
    }
}

VReportHtmlValueFormatter::VReportHtmlValueFormatter(VReportContext& context,
                                                     const VReportDefinition& definition,
                                                     int commentWrapLength)
    : VReportValueFormatter(context, definition, u"&nbsp;", u"<BR>"), m_wrap(commentWrapLength) {}

String VReportHtmlValueFormatter::FormatCell(const VReportCellRow& row, int column,
                                             const VReportField& field, int entry) const {
    const VReportCell& cell = row.GetCell(column);
    const int code = field.format;
    // The text codes. Two labels A and B of a kind 4 cell become "-", a placeholder and A, then
    // the same for B on a new line. The placeholder keeps the no-break space out of the escaping,
    // which would turn its ampersand into visible text, and is replaced once the text is escaped.
    if (code >= 1 && code <= 6) {
        String text;
        if (cell.kind == 4) {
            for (const String& key : cell.labels) {
                text += text.IsEmpty() ? u"-" : u"\n-";
                // The separator is markup: it joins the escaped parts below.
                text += u"\x01";
                text += code >= 4 ? WrapReportComment(key, m_wrap) : key;
            }
        } else {
            text = cell.text;
            if (code == 4 || code == 6) {
                // The field may set its own wrap length; a value below 1 means the report's
                // general length.
                const int own = ReadReportInteger(field.userFormula);
                text = WrapReportComment(text, own >= 1 ? own : m_wrap);
            }
        }
        return EncodeReportHtml(text).ReplaceAll(u"\x01", m_separator);
    }
    if (code == 7)
        return EncodeReportHtml(VReportValueFormatter::FormatCell(row, column, field, entry))
            .ReplaceAll(u"<BR>", m_lineSeparator);
    switch (code) {
    case 13:
    case 14:
    case 16:
        return GroupReportDigits(VReportValueFormatter::FormatCell(row, column, field, entry));
    case 23:
    case 24: {
        // Grouping has to come before the percent sign. With code 23, "1234 %" has no dot and
        // would be counted as six digits, giving "123,4 %" instead of "1,234 %".
        const String number = row.FormatCellNumber(column, code == 23 ? 0 : 2);
        return number.IsEmpty() ? number : GroupReportDigits(number) + u" %";
    }
    case 51:
    case 52:
    case 53:
    case 54:
        return CurrencyList(row, column, code, true);
    default:
        break;
    }
    if (IsAmountCode(code)) {
        const int unit = code % 10;
        // Units 3 and 4 group the digits, 1 and 2 do not: code 43 shows 1234567 as 1,234,567
        // behind the home currency. An empty number returns without a symbol.
        const String number = AmountText(row, column, field, unit >= 3);
        if (number.IsEmpty())
            return number;
        return EncodeReportHtml(CurrencyOf(row, code)) + m_separator + number;
    }
    return EncodeReportHtml(VReportValueFormatter::FormatCell(row, column, field, entry));
}

VReportCsvValueFormatter::VReportCsvValueFormatter(VReportContext& context,
                                                   const VReportDefinition& definition)
    : VReportValueFormatter(context, definition, u" ", u",") {}

String VReportCsvValueFormatter::FormatCell(const VReportCellRow& row, int column,
                                            const VReportField& field, int entry) const {
    const VReportCell& cell = row.GetCell(column);
    const int code = field.format;
    const auto csv = [](const String& text) {
        return Vantrel::EncodeTextW(text, Vantrel::TextKind::Csv);
    };
    if (code >= 1 && code <= 6) {
        String text;
        if (cell.kind == 4) {
            for (const String& key : cell.labels)
                text += (text.IsEmpty() ? String() : String(u"; ")) + key;
        } else {
            text = cell.text;
        }
        // Line feeds become spaces, which keeps the record on one line.
        return csv(text.ReplaceAll(u"\n", u" "));
    }
    if (code == 7) {
        String text =
            VReportValueFormatter::FormatCell(row, column, field, entry).ReplaceAll(u"\n", u",");
        if (text.GetLength() > 0)
            text = text.Left(text.GetLength() - 1);
        return csv(text);
    }
    // An amount fills two CSV fields, currency and number, so the comma between them stays outside
    // the encoding. The base number is used even for units 3 and 4, because grouping commas would
    // split the second field.
    if (IsAmountCode(code))
        return csv(CurrencyOf(row, code)) + u"," +
               VReportValueFormatter::FormatCell(row, column, field, entry);
    // Every other code is one field: a text of code 0 (a date written "November 25, 2026"),
    // a grouped number, a label.
    if (code == 53)
        return csv(GroupReportDigits(row.FormatCellAmount(column, 0, entry)));
    return csv(VReportValueFormatter::FormatCell(row, column, field, entry));
}

VReportPdfValueFormatter::VReportPdfValueFormatter(VReportContext& context,
                                                   const VReportDefinition& definition)
    : VReportValueFormatter(context, definition, u" ", u"\r") {}

String VReportPdfValueFormatter::FormatCell(const VReportCellRow& row, int column,
                                            const VReportField& field, int entry) const {
    const VReportCell& cell = row.GetCell(column);
    const int code = field.format;
    // PDF text is returned as it is, without escaping or wrapping. The labels of a kind 4 cell are
    // joined with nothing between them.
    if (code >= 1 && code <= 6) {
        if (cell.kind != 4)
            return cell.text;
        String keys;
        for (const String& key : cell.labels)
            keys += key;
        return keys;
    }
    switch (code) {
    case 13:
    case 14:
        return GroupReportDigits(VReportValueFormatter::FormatCell(row, column, field, entry));
    case 23:
    case 24: {
        // The same order as in HTML: group the digits first, then add the percent sign.
        const String number = row.FormatCellNumber(column, code == 23 ? 0 : 2);
        return number.IsEmpty() ? number : GroupReportDigits(number) + u" %";
    }
    case 51:
    case 52:
    case 53:
    case 54:
        return CurrencyList(row, column, code, false);
    default:
        break;
    }
    if (IsAmountCode(code)) {
        const String number = AmountText(row, column, field, code % 10 >= 3);
        return number.IsEmpty() ? number : CurrencyOf(row, code) + m_separator + number;
    }
    return VReportValueFormatter::FormatCell(row, column, field, entry);
}

// Returns null for a format code outside 0 to 3, so the caller has to test the result before using
// it.
std::unique_ptr<VReportValueFormatter>
CreateValueFormatter(VReportContext& context, const VReportDefinition& definition, int formatCode) {
    switch (formatCode) {
    case 0: {
        const int wrap =
            ReadReportInteger(context.GetReportVariable(String(u"Report.CommentWrapLen")));
        // A missing or non-positive setting is replaced by the default, which keeps the wrap
        // length at 1 or more, as WrapReportComment requires.
        return std::make_unique<VReportHtmlValueFormatter>(context, definition,
                                                           wrap > 0 ? wrap : kDefaultCommentWrap);
    }
    case 1:
        return std::make_unique<VReportCsvValueFormatter>(context, definition);
    case 2:
        // The base FormatCell reads neither separator, so the question marks do not appear in what
        // it returns.
        return std::make_unique<VReportValueFormatter>(context, definition, u"?", u"?");
    case 3:
        return std::make_unique<VReportPdfValueFormatter>(context, definition);
    default:
        return nullptr;
    }
}
