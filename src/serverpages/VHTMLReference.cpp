// References: lookup order, encodings, special names, formats, string functions and the
// request commands of the engine.
#include "base/AsciiText.h"
#include "base/TextEncoding.h"
#include "base/TextUtil.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/ValueFormat.h"
#include "serverpages/VHTMLEngine.h"
#include "serverpages/VHTMLEngineDetail.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace Vantrel::ServerPages {

namespace {

using View = std::u16string_view;

// Texts compare with ASCII letters alike in either case.
using Ascii::IsDigit;
constexpr bool StartsWith(View text, View prefix) {
    return Ascii::StartsWithNoCase(text, prefix);
}
constexpr bool Same(View a, View b) {
    return Ascii::EqualsNoCase(a, b);
}

// Reference prefixes in the order they are tested.
struct Prefix {
    View text;
    int encoding;
};
constexpr Prefix prefixes[] = {
    {u"literal:", ENCODING_LITERAL},   {u"cgi:", ENCODING_URL},
    {u"like:", ENCODING_LIKE},         {u"html:", ENCODING_HTML},
    {u"htmlbr:", ENCODING_HTMLBR},     {u"htmlnbsp:", ENCODING_HTMLNBSP},
    {u"cstring:", ENCODING_CSTRING},   {u"wml:", ENCODING_WML},
    {u"urlemail:", ENCODING_URLEMAIL}, {u"csv:", ENCODING_CSV},
    {u"sqcsv:", ENCODING_SQCSV},
};

// The prefix the text starts with, or null.
const Prefix* FindPrefix(View text) {
    if (text.size() < 4 || text.find(u':') == View::npos)
        return nullptr;
    for (const Prefix& prefix : prefixes)
        if (StartsWith(text, prefix.text))
            return &prefix;
    return nullptr;
}

String Flag(bool value) {
    return String(value ? u"1" : u"0");
}

// Digit grouping of formatted amounts: from three places before the decimal character (or
// the end), a separator every three digits while a digit precedes it.
void GroupDigits(String& text, char16_t decimal, bool fromDecimal) {
    const char16_t separator = decimal == u'.' ? u',' : u' ';
    unsigned int point = text.GetLength();
    if (fromDecimal && !text.Find(decimal, point))
        return;
    for (int at = static_cast<int>(point) - 3; at > 0 && IsDigit(text[at - 1]); at -= 3)
        text = text.Insert(static_cast<unsigned int>(at), String(separator));
}

bool IsPlainName(View name) {
    if (name.empty())
        return false;
    for (char16_t c : name)
        if (!(Ascii::IsLetterOrDigit(c) || c == u'_' || c == u'.' || c == u'-'))
            return false;
    return true;
}

} // namespace

bool VHTMLEngine::ExpandText(const String& text, int rowSet, int row, String& out,
                             int defaultEncoding) {
    const View view = text.GetView();
    size_t position = 0;
    bool all = true;
    String reference;
    for (;;) {
        const size_t open = view.find(u'#', position);
        if (open == View::npos)
            break;
        const size_t close = view.find(u'#', open + 1);
        if (close == View::npos)
            break;
        out.AppendView(view.substr(position, open - position));
        reference = String(view.substr(open + 1, close - open - 1));
        if (ResolveReference(reference, rowSet, row, out, defaultEncoding)) {
            position = close + 1;
        } else {
            out += u'#';
            out += reference;
            all = false;
            position = close;
        }
    }
    out.AppendView(view.substr(position));
    return all;
}

bool VHTMLEngine::ResolveReference(const String& reference, int rowSet, int row, String& out,
                                   int defaultEncoding) {
    const View view = reference.GetView();
    const Prefix* prefix = FindPrefix(view);
    const int encoding = prefix ? prefix->encoding : defaultEncoding;
    if (StartsWith(view, u"format:"))
        return ResolveFormat(String(view.substr(7)), rowSet, row, out);
    if (StartsWith(view, u"fn:"))
        return CallStringFunction(String(view.substr(3)), rowSet, row, out);
    if (encoding == ENCODING_LITERAL)
        return Lookup(reference, rowSet, row, out);
    String value;
    if (!Lookup(reference, rowSet, row, value))
        return false;
    out += EngineDetail::EncodeForPage(value, encoding);
    return true;
}

bool VHTMLEngine::Lookup(const String& name, int rowSet, int row, String& out) {
    View view = name.GetView();
    if (const Prefix* prefix = FindPrefix(view))
        view.remove_prefix(prefix->text.size());
    if (!view.empty() && view.back() == u'#')
        view.remove_suffix(1);
    if (view.empty())
        return false;
    const String key(view);
    if (view[0] != u'_') {
        if (const String* value = m_variables.FindValue(key)) {
            out += *value;
            return true;
        }
        const size_t dot = view.find(u'.');
        if (dot != View::npos) {
            const int other = FindRowSetByTable(String(view.substr(0, dot)));
            if (other >= 0)
                return LookupRow(String(view.substr(dot + 1)), other,
                                 GetRowSet(other)->GetCurrentRow(), out);
        }
        return LookupRow(key, rowSet, row, out);
    }
    if (LookupSpecial(key, out))
        return true;
    if (m_chain.GetValue(key, out))
        return true;
    if (Same(view, u"_windows")) {
        out += u'1';
        return true;
    }
    if (const String* value = m_variables.FindValue(key)) {
        out += *value;
        return true;
    }
    return false;
}

bool VHTMLEngine::LookupRow(const String& field, int rowSet, int row, String& out) {
    VHTMLRowSet* rows = GetRowSet(rowSet);
    if (!rows)
        return false;
    VHTMLDataTable& data = rows->GetDataTable();
    if (row >= 1 && data.GetLoadedRowCount() >= row) {
        const Row& loaded = data.GetLoadedRow(row - 1);
        int index;
        if (StartsWith(field.GetView(), u"fieldindex:")) {
            index = field.MidToEnd(11).ToInt();
            if (index < 0 || index >= loaded.GetFieldCount())
                return false;
        } else {
            index = loaded.FindFieldIndex(field.GetText());
            if (index < 0)
                return false;
        }
        const VSQLDatum& datum = loaded.GetFieldAt(index);
        // The open ends of date ranges show as nothing.
        if (!datum.IsNull() &&
            ((datum.GetType() == TYPE_DATE_MIN && datum.ValueDate() == sql_date::MinimumDate()) ||
             (datum.GetType() == TYPE_DATE_MAX && datum.ValueDate() == sql_date::MaximumDate())))
            return true;
        out += datum.FormatWithProvider(m_chain.GetFormatProvider());
        return true;
    }
    if (const String* value = data.GetVariables().FindValue(field)) {
        out += *value;
        return true;
    }
    return false;
}

bool VHTMLEngine::LookupSpecial(const String& name, String& out) {
    const View n = name.GetView();
    const Context& c = m_context;
    // "_name:N" forms: N must start with a digit.
    auto page = [&](View prefix, int& number) {
        if (!StartsWith(n, prefix) || n.size() <= prefix.size() || !IsDigit(n[prefix.size()]))
            return false;
        number = String(n.substr(prefix.size())).ToInt();
        return true;
    };
    // First row of page N, 0 when there is no such page.
    auto pageStart = [&](int number) -> int64_t {
        if (number == 0)
            return 0;
        if (c.pageSize < 0)
            return number == 1 && c.totalRows >= 1 ? 1 : 0;
        const int64_t first = int64_t(number - 1) * c.pageSize + 1;
        return first > c.totalRows ? 0 : first;
    };
    // An offset "+N" or "-N" after the name, or nothing.
    auto offset = [&](View prefix, bool allowMinus, int& value) {
        if (!StartsWith(n, prefix))
            return false;
        const View rest = n.substr(prefix.size());
        if (rest.empty()) {
            value = 0;
            return true;
        }
        if (rest[0] != u'+' && !(allowMinus && rest[0] == u'-'))
            return false;
        value = String(rest.substr(1)).ToInt();
        if (rest[0] == u'-')
            value = -value;
        return true;
    };
    VHTMLRowSet* rows = GetRowSet(m_rowSet);
    // The nearest visible column before (step -1) or after (step 1) the display slot: its
    // ordinal, or with swapped its display slot.
    auto nearest = [&](int step, bool swapped) -> int {
        if (!rows || rows->GetColumnCount() == 0)
            return 0;
        const int count = rows->GetColumnCount();
        for (int p = c.displaySlot + step; p >= 1 && p <= count; p += step) {
            const int index = rows->IndexOfPosition(p);
            if (index >= 0 && rows->GetColumn(index).visible)
                return swapped ? p : index + 1;
        }
        return 0;
    };

    int number = 0;
    if (Same(n, u"_firstrow")) {
        out += Vantrel::DecimalText(c.firstRow);
    } else if (page(u"_firstrow:", number)) {
        out += Vantrel::DecimalText(pageStart(number));
    } else if (page(u"_ispage:", number)) {
        const int64_t start = pageStart(number);
        out += Flag(start != 0 && start == c.firstRow);
    } else if (Same(n, u"_lastrow")) {
        // With all rows on one page the last row is the last one.
        if (c.pageSize < 0) {
            out += Vantrel::DecimalText(c.totalRows);
        } else {
            const int64_t last = int64_t(c.firstRow) + c.pageSize - 1;
            out += Vantrel::DecimalText(c.totalRows < last ? int64_t(c.totalRows) : last);
        }
    } else if (Same(n, u"_showrows")) {
        out += Vantrel::DecimalText(c.pageSize);
    } else if (Same(n, u"_nextrow")) {
        out += Vantrel::DecimalText(int64_t(c.firstRow) + c.pageSize);
    } else if (Same(n, u"_prevrow")) {
        out += Vantrel::DecimalText(int64_t(c.firstRow) - c.pageSize);
    } else if (Same(n, u"_totalrows")) {
        out += Vantrel::DecimalText(c.totalRows);
        if (c.moreRows)
            out += u'+';
    } else if (Same(n, u"_currentrow")) {
        out += Vantrel::DecimalText(c.currentRow);
    } else if (Same(n, u"_isfirstrow")) {
        out += Flag(c.currentRow == 1);
    } else if (Same(n, u"_islastrow")) {
        out += Flag(c.currentRow == c.totalRows);
    } else if (offset(u"_currentcolumn", true, number)) {
        out += Vantrel::DecimalText(int64_t(c.currentColumn) + number);
    } else if (Same(n, u"_prevcolumn")) {
        out += Vantrel::DecimalText(nearest(-1, false));
    } else if (Same(n, u"_nextcolumn")) {
        out += Vantrel::DecimalText(nearest(1, false));
    } else if (Same(n, u"_prevswappedcolumn")) {
        out += Vantrel::DecimalText(nearest(-1, true));
    } else if (Same(n, u"_nextswappedcolumn")) {
        out += Vantrel::DecimalText(nearest(1, true));
    } else if (StartsWith(n, u"_swappedcolumn")) {
        out += Vantrel::DecimalText(c.displaySlot);
    } else if (Same(n, u"_columnname")) {
        out += c.columnName;
    } else if (offset(u"_columncount", false, number)) {
        out += Vantrel::DecimalText(int64_t(c.visibleColumns) + number);
    } else if (Same(n, u"_firstcolumn")) {
        out += Flag(c.firstColumn);
    } else if (Same(n, u"_lastcolumn")) {
        out += Flag(c.lastColumn);
    } else if (Same(n, u"_isless")) {
        out += Flag(c.firstRow > 1);
    } else if (Same(n, u"_ismore")) {
        // With all rows on one page there is no later page.
        out += Flag(c.moreRows ||
                    (c.pageSize >= 0 && int64_t(c.totalRows) >= int64_t(c.firstRow) + c.pageSize));
    } else if (Same(n, u"_tablename")) {
        out += m_tableLabel;
    } else if (Same(n, u"_pagename")) {
        out += m_pageName;
    } else {
        return false;
    }
    return true;
}

bool VHTMLEngine::ResolveFormat(const String& text, int rowSet, int row, String& out) {
    const View view = text.GetView();
    const size_t colon = view.find(u':');
    if (colon == View::npos)
        return false;
    const View kind = view.substr(0, colon);
    String value;
    if (!Lookup(String(view.substr(colon + 1)), rowSet, row, value))
        return false;
    const VFormatProvider& formats = m_chain.GetFormatProvider();
    const char16_t decimal = formats.GetDecimalCharacter();

    auto parsed = [&](int type) {
        VSQLDatum datum = VSQLDatum::VSQLDatumOfType(type);
        datum.FromTextWithProvider(value.GetText(), formats);
        return datum;
    };
    const bool money = Same(kind, u"MONEY");
    if (money || Same(kind, u"MONEYNOCOMMA")) {
        if (value.IsEmpty())
            return true;
        String result = parsed(TYPE_MONEY).FormatWithProvider(formats);
        if (money)
            GroupDigits(result, decimal, true);
        out += result;
    } else if (Same(kind, u"MONEYNODECIMAL")) {
        if (value.IsEmpty())
            return true;
        String result = FormatDatum(parsed(TYPE_NUMERIC), u"%i", formats);
        GroupDigits(result, decimal, false);
        out += result;
    } else if (Same(kind, u"DATE") || Same(kind, u"DATETIME") || Same(kind, u"NUMERIC")) {
        if (value.IsEmpty())
            return true;
        const int type = Same(kind, u"DATE")       ? TYPE_DATE
                         : Same(kind, u"DATETIME") ? TYPE_DATETIME
                                                   : TYPE_NUMERIC;
        out += parsed(type).FormatWithProvider(formats);
    } else if (Same(kind, u"DURATION")) {
        String hourFormat;
        if (!m_chain.GetValue(String(u"_User.Preference.Timesheet.HourFormat"), hourFormat))
            return false;
        if (value.IsEmpty())
            return true;
        const VSQLDatum hours = parsed(TYPE_NUMERIC);
        if (!StartsWith(hourFormat.GetView(), u"time")) {
            out += FormatDatum(hours, u"%i%p%2d", formats);
            return true;
        }
        // Hours and minutes; a negative duration keeps its sign in front, and minutes that
        // round up to 60 carry into the hours.
        int sign;
        double whole;
        uint64_t fraction;
        hours.ValueNumeric().Split(sign, whole, fraction);
        uint64_t minutes = (fraction * 60 + sql_numeric::scale / 2) / sql_numeric::scale;
        if (minutes >= 60) {
            whole += 1.0;
            minutes -= 60;
        }
        if (sign < 0 && (whole != 0 || minutes != 0))
            out += u'-';
        for (char c : WholeNumberDigits(whole))
            out += static_cast<char16_t>(c);
        out += minutes > 9 ? u":" : u":0";
        out += Vantrel::DecimalText(static_cast<int64_t>(minutes));
    } else {
        return false;
    }
    return true;
}

bool VHTMLEngine::CallStringFunction(const String& text, int rowSet, int row, String& out) {
    View view = text.GetView();
    if (!view.empty() && view.back() == u'#')
        view.remove_suffix(1);
    const size_t colon = view.find(u':');
    const View name = colon == View::npos ? view : view.substr(0, colon);
    const View list = colon == View::npos ? View() : view.substr(colon + 1);

    // Arguments: quoted texts as written, other words looked up.
    VStringArray arguments;
    for (size_t p = 0; !list.empty();) {
        while (p < list.size() && (list[p] == u' ' || list[p] == u'\t'))
            ++p;
        String argument;
        size_t end;
        if (p < list.size() && (list[p] == u'\'' || list[p] == u'"')) {
            const size_t close = list.find(list[p], p + 1);
            argument = String(list.substr(p + 1, close == View::npos ? View::npos : close - p - 1));
            end = close == View::npos ? list.size() : close;
        } else {
            end = p;
            while (end < list.size() && list[end] != u',' && list[end] != u' ' &&
                   list[end] != u'\t')
                ++end;
            Lookup(String(list.substr(p, end - p)), rowSet, row, argument);
        }
        arguments.AddStringCopy(argument);
        const size_t comma = list.find(u',', end);
        if (comma == View::npos)
            break;
        p = comma + 1;
    }
    const unsigned int count = arguments.GetCount();
    const String empty;
    auto arg = [&](unsigned int i) -> const String& {
        return i < count ? *arguments.Get(i) : empty;
    };
    auto integer = [&](unsigned int i) { return arg(i).ToInt(); };
    auto clamp = [](int n) { return static_cast<unsigned int>(n < 0 ? 0 : n); };
    const VFormatProvider& formats = m_chain.GetFormatProvider();

    if (Same(name, u"strlen")) {
        out += Vantrel::DecimalText(arg(0).GetLength());
    } else if (Same(name, u"strstr")) {
        unsigned int position = 0;
        if (arg(0).Find(arg(1), position, clamp(integer(2))))
            out += Vantrel::DecimalText(position);
    } else if (Same(name, u"rstrstr")) {
        const String& s = arg(0);
        unsigned int start = s.GetLength();
        if (!arg(2).IsEmpty() && clamp(integer(2)) < s.GetLength())
            start = clamp(integer(2));
        unsigned int position = 0;
        // An occurrence that begins at start counts.
        if (s.FindLast(arg(1), position, start + 1))
            out += Vantrel::DecimalText(position);
    } else if (Same(name, u"strleft")) {
        out += arg(0).Left(clamp(integer(1)));
    } else if (Same(name, u"strright")) {
        out += arg(0).Right(clamp(integer(1)));
    } else if (Same(name, u"strmid")) {
        const unsigned int start = clamp(integer(1));
        out += arg(2).IsEmpty() ? arg(0).MidToEnd(start) : arg(0).Mid(start, clamp(integer(2)));
    } else if (Same(name, u"chr")) {
        // Codes 2 to 127 as asked, 1 and below as code 1; above 127 the Unicode character of
        // that code where there is one.
        const int code = integer(0);
        char16_t c = 1;
        if (code > 1 && code <= 0xFFFF)
            c = (code >= 0xD800 && code <= 0xDFFF) ? u'\uFFFD' : static_cast<char16_t>(code);
        else if (code > 0xFFFF)
            c = u'\uFFFD';
        out += c;
    } else if (Same(name, u"incrementdate")) {
        if (arg(0).IsEmpty())
            return true;
        VSQLDate date;
        date.FromTextWithProvider(arg(0).GetText(), formats);
        date.AddDays(arg(1).IsEmpty() ? 1 : integer(1));
        out += date.FormatWithProvider(formats);
    } else if (Same(name, u"vscriptformat")) {
        out += arg(0).ReplaceAll(u",", u".");
    } else {
        return CallFunction(String(name), arguments, out);
    }
    return true;
}

bool VHTMLEngine::CallFunction(const String& name, const VStringArray& arguments, String& out) {
    const unsigned int count = arguments.GetCount();
    const String empty;
    auto arg = [&](unsigned int i) -> const String& {
        return i < count ? *arguments.Get(i) : empty;
    };
    if (name.EqualsText(u"format") && count > 0) {
        int type = 0;
        if (arg(0).EqualsText(u"date"))
            type = TYPE_DATE;
        else if (arg(0).EqualsText(u"datetime"))
            type = TYPE_DATETIME;
        else if (arg(0).EqualsText(u"float"))
            type = TYPE_NUMERIC;
        else if (arg(0).EqualsText(u"time"))
            type = TYPE_TIME;
        if (type != 0) {
            if (arg(1).IsEmpty())
                return true;
            const VFormatProvider& formats = m_chain.GetFormatProvider();
            const String input = arg(2).IsEmpty() ? formats.CopyFormat(type) : arg(2);
            const String output = arg(3).IsEmpty() ? formats.CopyFormat(type) : arg(3);
            VSQLDatum datum = VSQLDatum::VSQLDatumOfType(type);
            datum.FromTextWithFormatAndProvider(arg(1).GetText(), input.GetText(), formats);
            out += FormatDatum(datum, output.GetText(), formats);
            return true;
        }
    }
    if (name.EqualsText(u"strreplace") && count == 3) {
        out += arg(0).ReplaceAll(arg(1), arg(2));
        return true;
    }
    return m_chain.CallFunction(name, arguments, out);
}

bool VHTMLEngine::ApplyCommand(const String& name, const String& value) {
    View rest = name.GetView();
    while (!rest.empty() && (rest[0] == u'*' || rest[0] == u'$'))
        rest.remove_prefix(1);
    if (!rest.empty() && rest[0] == u'_')
        return m_chain.SetValue(String(rest), value);
    // Only the two commands take a pair of words ("a,b"); any other field is a variable.
    const bool sort = Same(rest, u"sort");
    if (!sort && !Same(rest, u"assign"))
        return false;
    const View text = value.GetView();
    const size_t comma = text.find(u',');
    if (comma == View::npos)
        return false;
    const String a(text.substr(0, comma));
    const String b(text.substr(comma + 1));
    if (sort) {
        // The column comes from the request: only a plain field name is taken (the row set
        // later drops names that are not its fields).
        if (!IsPlainName(a.GetView()))
            return false;
        String current;
        m_chain.GetValue(u"_User.Preference." + b, current);
        m_chain.SetValue(u"_User.Preference.Temp." + b, ToggleSort(current, a));
        return true;
    }
    Assign(a, b);
    return true;
}

String VHTMLEngine::ToggleSort(const String& current, const String& column) {
    String result = column;
    const String descending = u"-" + column;
    const View list = current.GetView();
    bool first = true;
    for (size_t start = 0; start <= list.size();) {
        size_t comma = list.find(u',', start);
        if (comma == View::npos)
            comma = list.size();
        const String item(list.substr(start, comma - start));
        start = comma + 1;
        if (item.IsEmpty())
            continue;
        if (first && item.Equals(column))
            result = descending;
        first = false;
        if (item.Equals(column) || item.Equals(descending))
            continue;
        result += u',';
        result += item;
    }
    return result;
}

} // namespace Vantrel::ServerPages
