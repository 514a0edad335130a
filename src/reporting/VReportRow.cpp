/*
 * Holds a report row as parallel vectors of names, values and cached numbers, in which one index
 * stands for the same column throughout. Names are kept upper-cased and sorted, so Position serves
 * both look-up and insertion, and the setters store through Assign, which drops the cached number.
 * FormatReportCellText reads such a row to build a cell's display text, writing its own markup as
 * markers. AddRunningTotal keeps its sums in the context's page variables rather than in the row,
 * so they carry over from one row to the next.
 */
#include "reporting/VReportRow.h"

#include "base/AsciiText.h"
#include "data/VFormatProvider.h"
#include "data/VSQLDatum.h"
#include "reporting/VReportCellRow.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportDefinition.h"

#include <algorithm>

using Vantrel::String;

namespace {

// The order of CompareIgnoringCase (ASCII letters folded, then the shorter first), on views so
// that a lookup by a literal name makes no string.
int CompareNames(std::u16string_view a, std::u16string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned int x = Vantrel::Ascii::FoldedCode(a[i]);
        const unsigned int y = Vantrel::Ascii::FoldedCode(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // "TASK" sorts before "TASKID": the first four characters are equal, so the shorter name is
    // the lesser.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

// Gives the first place whose name is not less than the one asked for: its own place when present,
// else the place where Insert keeps m_names sorted. With CLIENTID and TASKID stored, "month" gives
// 1.
size_t VReportRow::Position(std::u16string_view name) const {
    const auto it = std::lower_bound(
        m_names.begin(), m_names.end(), name,
        [](const String& a, std::u16string_view b) { return CompareNames(a.GetView(), b) < 0; });
    return static_cast<size_t>(it - m_names.begin());
}

// Position may give one past the last name, so the bound is tested before the name is read.
bool VReportRow::IsAt(size_t at, std::u16string_view name) const {
    return at < m_names.size() && CompareNames(m_names[at].GetView(), name) == 0;
}

// The place of the name; the count of names when it is absent.
size_t VReportRow::Locate(std::u16string_view name) const {
    const size_t at = Position(name);
    return IsAt(at, name) ? at : m_names.size();
}

// Names compare ignoring ASCII case, which is all ToUpper changes, so a lookup needs no
// upper-cased copy of the name; only a new entry keeps one.
const String* VReportRow::Find(const String& name) const {
    // An absent name gives the count of names, which is also the length of m_values, so the bound
    // test alone tells found from absent. The pointer goes into m_values and must not be kept
    // across a Set that adds a name, since that moves the values.
    const size_t at = Locate(name.GetView());
    return at < m_values.size() ? &m_values[at] : nullptr;
}

const String* VReportRow::Find(const char16_t* name) const {
    const size_t at = Locate(std::u16string_view(name));
    return at < m_values.size() ? &m_values[at] : nullptr;
}

void VReportRow::Assign(size_t at, const String& value) {
    m_values[at] = value;
    // Without this the next GetNumber would still return the number of the replaced text.
    m_numberRead[at] = 0;
}

void VReportRow::Assign(size_t at, String&& value) {
    m_values[at] = std::move(value);
    m_numberRead[at] = 0;
}

// Grows all four vectors at the same place, because they share their indexes; the place must come
// from Position or the sort order breaks. Later entries move up by one, so places remembered in
// m_columnPlaces can go stale.
size_t VReportRow::Insert(size_t at, const String& name) {
    const auto offset = static_cast<std::ptrdiff_t>(at);
    m_names.insert(m_names.begin() + offset, name.ToUpper());
    m_values.insert(m_values.begin() + offset, String());
    m_numbers.insert(m_numbers.begin() + offset, 0.0);
    m_numberRead.insert(m_numberRead.begin() + offset, 0);
    return at;
}

void VReportRow::Set(const String& name, const String& value) {
    const size_t at = Position(name.GetView());
    Assign(IsAt(at, name.GetView()) ? at : Insert(at, name), value);
}

void VReportRow::Set(const String& name, String&& value) {
    const size_t at = Position(name.GetView());
    Assign(IsAt(at, name.GetView()) ? at : Insert(at, name), std::move(value));
}

// A remembered place is used only after its name is checked, since an insertion may have shifted
// it. Setting column 0 "b" and then column 1 "a" on an empty row remembers 0 for both; when column
// 0 is next set, place 0 holds "A", so the search runs and corrects the memory to 1.
void VReportRow::SetColumn(int column, const String& name, String&& value) {
    const auto index = static_cast<size_t>(column);
    if (index < m_columnPlaces.size() && IsAt(m_columnPlaces[index], name.GetView())) {
        Assign(m_columnPlaces[index], std::move(value));
        return;
    }
    size_t at = Position(name.GetView());
    if (!IsAt(at, name.GetView()))
        Insert(at, name);
    Assign(at, std::move(value));
    // Slots for columns not yet seen get 0, merely a first guess that the name check above
    // confirms or rejects.
    if (m_columnPlaces.size() <= index)
        m_columnPlaces.resize(index + 1, 0);
    m_columnPlaces[index] = at;
}

bool VReportRow::Has(const String& name) const {
    return Find(name) != nullptr;
}

String VReportRow::Get(const String& name) const {
    const String* value = Find(name);
    return value ? *value : String();
}

String VReportRow::Get(const char16_t* name) const {
    const String* value = Find(name);
    return value ? *value : String();
}

// Parses on the first request and then answers from the cache. The cache is written from const
// methods, so two threads must not read numbers from one row at the same time.
double VReportRow::NumberAt(size_t at) const {
    if (at >= m_values.size())
        return 0;
    if (m_numberRead[at])
        return m_numbers[at];
    double result = 0;
    const String& value = m_values[at];
    if (!value.IsEmpty()) {
        VSQLReal number;
        try {
            number.FromTextWithProvider(value.GetText(), *m_formats);
            result = number.IsNull() ? 0 : number.ValueReal();
        } catch (const Vantrel::Exception&) {
            // Text that does not parse counts as 0, and that 0 is cached too, so it costs one
            // exception and not one per read.
            result = 0;
        }
    }
    m_numbers[at] = result;
    m_numberRead[at] = 1;
    return result;
}

double VReportRow::GetNumber(const String& name) const {
    return NumberAt(Locate(name.GetView()));
}

double VReportRow::GetNumber(const char16_t* name) const {
    return NumberAt(Locate(std::u16string_view(name)));
}

int VReportRow::GetInteger(const String& name) const {
    return ReadReportInteger(Get(name));
}

String VReportRow::GetKeyColumnValue(const VReportField& field) const {
    return Get(GetObjectKeyColumn(field.userDefinedType));
}

namespace {

// Codes are replaced in table order anywhere in the text. No code here is a part of another; a new
// one that is must stand after the longer code, or it would break that code up first.
const char16_t* const kNotificationCodes[][2] = {
    {u"TS APPR", u"TimesheetApproved"},
    {u"TS RJCT", u"TimesheetRejected"},
    {u"TS WTNG", u"TimesheetWaiting"},
    {u"TS APR D", u"TimesheetApprovalDue"},
    {u"TS APR OD", u"TimesheetApprovalOverdue"},
    {u"TS D", u"TimesheetDue"},
    {u"TS OD", u"TimesheetOverdue"},
    {u"TS MDFY", u"TimesheetModified"},
    {u"TS RMND", u"TimesheetDailyReminder"},
    {u"TS NEW PRD", u"NewTimesheetPeriod"},
    {u"BRDCST", u"Broadcast"},
    {u"EXP APPR", u"ExpenseApproved"},
    {u"EXP RJCT", u"ExpenseRejected"},
    {u"EXP WTNG", u"ExpenseWaiting"},
    {u"EXP APR D", u"ExpenseApprovalDue"},
    {u"EXP APR OD", u"ExpenseApprovalOverdue"},
    {u"EXP MDFY", u"ExpenseModified"},
    {u"TS WTG BTCH", u"TimesheetWaitingBatch"},
    {u"TS OVRD BTCH", u"TimesheetOverdueBatch"},
    {u"TA CHNG", u"TaskAssignmentModified"},
    {u"SE WRNG", u"SystemErrorWarning"},
};

const char16_t* const kMonthKeys[] = {u"MonthJan", u"MonthFeb", u"MonthMar", u"MonthApr",
                                      u"MonthMay", u"MonthJun", u"MonthJul", u"MonthAug",
                                      u"MonthSep", u"MonthOct", u"MonthNov", u"MonthDec"};

// The row's values as a cell shows them. In HTML the output turns the markers into tag
// brackets after escaping the text, so a stored value must not carry markers of its own.
class CellValues {
public:
    CellValues(const VReportRow& row, bool html) : m_row(row), m_html(html) {}
    String operator()(const String& name) const { return Shown(m_row.Find(name)); }
    String operator()(const char16_t* name) const { return Shown(m_row.Find(name)); }

private:
    // An absent name shows as empty text. Outside HTML the markers mean nothing, so the stored
    // text is passed on unchanged.
    String Shown(const String* stored) const {
        if (!stored)
            return String();
        unsigned int at = 0;
        // Most values hold no brace at all and are returned as they are.
        if (!m_html || !stored->FindOneOf(u"{}", at))
            return *stored;
        String value = *stored;
        for (const char16_t* marker : {u"{_{", u"}_}"})
            value = value.ReplaceAll(marker, u"");
        return value;
    }

    const VReportRow& m_row;
    bool m_html;
};

// The markers added here must survive to the output, so the address has to go through CellValues
// before this call and the result must not.
String MailLink(const String& address) {
    return String(u"{_{A href=\"mailto:") + address + u"\"}_}" + address + u"{_{/A}_}";
}

String NameAndMail(const CellValues& value, const char16_t* name, const char16_t* mail, bool html,
                   const char16_t* pad) {
    const String address = value(mail);
    if (html)
        return value(name) + u" " + MailLink(address);
    return value(name) + pad + address;
}

bool Contains(const String& text, const char16_t* part) {
    unsigned int at = 0;
    return text.Find(part, at);
}

} // namespace

// Chooses the text by column name, and the first matching test wins, so the order of the tests
// matters. Columns with no special form fall through to the plain value.
String FormatReportCellText(const VReportRow& row, const String& column, const String& outputFormat,
                            const VReportContext& context) {
    const bool html = outputFormat.EqualsText(u"html");
    const char16_t* const pad = html ? u"&nbsp;" : u" ";
    const CellValues value(row, html);
    if (column.EqualsText(u"taskname")) {
        const String name = value(u"taskname1");
        if (row.Get(String(u"taskname_is_a_gf")).EqualsText(u"1"))
            return name;
        String text;
        // Each level indents by two pads, so a levelcount of 2 puts four before the name; an
        // absent or zero count gives none.
        for (int level = row.GetInteger(String(u"levelcount")); level > 0; --level) {
            text += pad;
            text += pad;
        }
        return text + name;
    }
    if (column.EqualsText(u"timesheetperiod"))
        return value(u"startdate") + u" - " + value(u"enddate");
    // Tested before the general "email" case below, which this name would also match and which
    // would turn the codes into a mail link.
    if (column.EqualsText(u"emailnotifications")) {
        String text = value(column);
        for (const auto& [code, key] : kNotificationCodes)
            text = text.ReplaceAll(String(code), context.GetReportText(String(key)));
        return text;
    }
    if (Contains(column, u"email")) {
        if (column.EqualsText(u"approvernameemail"))
            return NameAndMail(value, u"approvername", u"approveremail", html, pad);
        if (column.EqualsText(u"supervisornameemail"))
            return NameAndMail(value, u"supervisorname", u"supervisoremail", html, pad);
        const String address = value(column);
        return html ? MailLink(address) : address;
    }
    if (column.EqualsText(u"month")) {
        const int month = row.GetInteger(String(u"month"));
        // The keys count from 0 and months from 1, so "3" takes kMonthKeys[2], "MonthMar". An
        // empty value reads as 0 and shows nothing.
        return month >= 1 && month <= 12 ? context.GetReportText(String(kMonthKeys[month - 1]))
                                         : String();
    }
    unsigned int colon = 0;
    if (column.Find(u':', colon)) {
        const String base = column.Left(colon);
        int level = ReadReportInteger(column.MidToEnd(colon + 1));
        // The added separator ends the last level like the others, so the loop needs no special
        // case for it. For column "x:1" with x holding "A / B / C", the first pass skips "A", the
        // second finds "B" and gives "(B)"; "x:3" runs out of separators and gives "(n/a)".
        const String levels = value(base) + u" / ";
        unsigned int start = 0;
        for (;;) {
            unsigned int end = 0;
            if (!levels.Find(u" / ", end, start))
                return String(u"(n/a)");
            if (level-- == 0)
                return String(u"(") + levels.Mid(start, end - start) + u")";
            start = end + 3;
        }
    }
    return value(column);
}

// Each call adds the row's value again, so it must run once per row and field. With 4 stored and
// 2.5 in the row, the total becomes 6.5, while the return value is read from another column and is
// not the total.
double AddRunningTotal(VReportContext& context, const VReportField& field, const VReportRow& row,
                       double* totalOut) {
    // Field "hours" for task 7 and client 3 uses the variable "hours.Task7.Client3", so each pair
    // has its own sum.
    const String key = field.name + u".Task" + row.Get(String(u"taskid")) + u".Client" +
                       row.Get(String(u"clientid"));
    const String stored = context.GetReportVariable(key);
    double total = row.GetNumber(field.name);
    // An empty variable means that no row of this task and client has been added yet, so the total
    // starts from the row's own value.
    if (!stored.IsEmpty()) {
        VSQLReal previous;
        previous.FromText(stored.GetText());
        total += previous.ValueReal();
    }
    if (totalOut)
        *totalOut = total;
    context.SetReportVariable(key, FormatReportNumber(total, 8));
    return row.GetNumber(field.userFormula);
}
