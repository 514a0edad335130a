/*
 * Turns one database row into the cells of a report row. BuildReportValueMap first formats every
 * column as text into a VReportRow; FillReportCells then adjusts a few of those values and lets a
 * CellFiller build one cell per field of the definition. The field's consolidate attribute picks
 * the cell's kind and which numbers, keys and amounts go into it. The keys name what an amount
 * belongs to, such as a task or a user's month, so that rows repeating the same amount carry the
 * same key.
 */
#include "reporting/run/VReportRowFill.h"

#include "base/Exception.h"
#include "data/Row.h"
#include "data/VFormatProvider.h"
#include "data/VSQLDatum.h"
#include "data/ValueFormat.h"
#include "data/sql_numeric.h"
#include "reporting/IReportSession.h"
#include "reporting/VReportCellRow.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportDefinition.h"
#include "reporting/VReportRow.h"

#include <string_view>

using Vantrel::String;

namespace {

// A number with six decimals as the format "%i%p%6d" writes it (the rest rounded half up at
// eight decimals, then at six, carried into the whole units), without reading the format for
// every value of a run.
String SixDecimals(const sql_numeric& value, char16_t decimal) {
    int sign = 0;
    double whole = 0;
    uint64_t fraction = 0;
    value.Split(sign, whole, fraction);
    // Rounding the fraction can reach a full unit, which comes back as the carry: 1.9999996 gives
    // decimals 0 and carry 1, written as 2.000000. The whole digits must therefore be made after
    // FractionDigits has set the carry.
    int carry = 0;
    uint64_t decimals = value.FractionDigits(6, carry);
    const std::string digits = WholeNumberDigits(whole + carry);
    // Written once at its length: sign, whole digits, the decimal character, six decimals.
    String out;
    // The length must match exactly what is written below: -12.5 takes 1 for the sign, 2 digits
    // and 7 for the decimal character and six decimals, 10 in all for -12.500000.
    char16_t* p =
        out.GetBufferSetLength(static_cast<unsigned int>((sign < 0 ? 1 : 0) + digits.size() + 7));
    if (sign < 0)
        *p++ = u'-';
    for (const char c : digits)
        *p++ = static_cast<char16_t>(c);
    *p++ = decimal;
    // Filled from the right so that leading zeros are kept: 1200 becomes 001200. At this point p
    // stands just behind the decimal character.
    for (int i = 5; i >= 0; --i) {
        p[i] = static_cast<char16_t>(u'0' + decimals % 10);
        decimals /= 10;
    }
    out.ReleaseBuffer();
    return out;
}

// The text of a value as the report's value map holds it. Null gives an empty text before the type
// is looked at; numeric and money values take the fast path of SixDecimals, while reals go through
// the general format.
String FormatValue(const VSQLDatum& datum, const VFormatProvider& formats,
                   const String& timeFormat) {
    if (datum.IsNull())
        return String();
    switch (datum.GetType()) {
    case TYPE_REAL:
        return FormatDatum(datum, u"%i%p%6d", formats);
    case TYPE_NUMERIC:
    case TYPE_MONEY:
        return SixDecimals(datum.ValueNumeric(), formats.GetDecimalCharacter());
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX: {
        const String text = datum.FormatWithProvider(formats);
        // The open ends of a range show as nothing.
        if (text == VSQLDatum::MaxDate().FormatWithProvider(formats) ||
            text == VSQLDatum::MinDate().FormatWithProvider(formats))
            return String();
        return text;
    }
    case TYPE_TIME:
        return FormatDatum(datum, timeFormat.IsEmpty() ? nullptr : timeFormat.GetText(), formats);
    case TYPE_DATETIME:
        // The date part follows the user's date format, the time part the report's own time
        // format.
        return FormatDatum(datum, formats.GetFormat(TYPE_DATE), formats) + u" " +
               FormatDatum(datum, timeFormat.IsEmpty() ? nullptr : timeFormat.GetText(), formats);
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT:
        // Under the plain text format (the usual one) the text is the value itself.
        if (std::u16string_view(formats.GetFormat(datum.GetType())) == u"%s")
            return datum.ValueString();
        return datum.FormatWithProvider(formats);
    default:
        return datum.FormatWithProvider(formats);
    }
}

// Fills the cells of a single row. The constructor reads the billing method and the user-defined
// values once, so the values must be complete before it is built and a new filler is needed for
// the next row. Context, values and output format are held by reference and must outlive it.
class CellFiller {
public:
    CellFiller(VReportContext& context, VReportRow& values, const VReportDefinition& definition,
               const String& outputFormat)
        : m_context(context), m_values(values), m_outputFormat(outputFormat) {
        const String method = V(u"billingmethod");
        m_costAllocation = method.EqualsText(u"Cost Allocation");
        m_bucketAllocation = method.EqualsText(u"Bucket Allocation");
        // Collects the values of the user-defined fields shown as plain text: two such fields with
        // values A and B give the suffix ":A:B".
        for (int i = 0; i < definition.GetFieldCount(); ++i) {
            const VReportField& field = definition.GetField(i);
            if (field.isUserDefined && field.consolidate == 0)
                m_userDefinedSuffix += String(u":") + m_values.Get(field.name);
        }
    }

    void Fill(const VReportField& field, VReportCell& cell);

private:
    String V(const char16_t* name) const { return m_values.Get(name); }
    double N(const char16_t* name) const { return m_values.GetNumber(name); }
    // Values joined with colons, task 7 and client 3 giving "7:3". An empty value keeps its colon,
    // so the other parts stay in place.
    String Join(std::initializer_list<const char16_t*> names) const {
        String text;
        bool first = true;
        for (const char16_t* name : names) {
            if (!first)
                text += u":";
            text += V(name);
            first = false;
        }
        return text;
    }
    // Within a client's share of a cost-allocated project the client counts too.
    String Allocated(const char16_t* id) const {
        return m_costAllocation ? Join({id, u"clientid"}) : V(id);
    }
    // Like Allocated, but under bucket allocation the id gets a fixed prefix, which keeps its key
    // different from the plain id.
    String Bucketed(const char16_t* id) const {
        if (m_costAllocation)
            return Join({id, u"clientid"});
        return m_bucketAllocation ? String(u"bucketmethodhack:") + V(id) : V(id);
    }
    // Puts the client in front of the key, where Allocated puts it behind the id.
    String WithClient(const String& key) const {
        return m_costAllocation ? V(u"clientid") + u":" + key : key;
    }
    // Identifies a time entry by user, task, project role, day and user-defined values, with the
    // client added under cost allocation.
    String EntryKey() const {
        return WithClient(Join({u"userid", u"taskid", u"projectroleid", u"entrydate"}) +
                          m_userDefinedSuffix);
    }
    String TaskNameKey() const { return Allocated(u"taskname"); }
    String UserMonth() const { return Join({u"year", u"month", u"userid"}); }
    String Display(const VReportField& field) const {
        return FormatReportCellText(m_values, field.name, m_outputFormat, m_context);
    }
    // The running actual of the field over the rows so far, and the estimate its formula names.
    void Running(const VReportField& field, double& actual, double& estimate) {
        estimate = AddRunningTotal(m_context, field, m_values, &actual);
    }
    // Keeps numerator and denominator in the cell beside the quotient. Callers that add an amount
    // read number2 or number3 back, so they must call this first.
    static void Ratio(VReportCell& cell, int kind, double numerator, double denominator,
                      double scale) {
        cell.kind = kind;
        cell.number2 = numerator;
        cell.number3 = denominator;
        cell.number = ReportRatio(numerator, denominator, scale);
    }
    // Stores the value both as the cell's number and as the amount under its key; labels and
    // amounts run in parallel. It appends, so it relies on the cell having been cleared for this
    // row.
    static void Keyed(VReportCell& cell, int kind, double value, const String& key) {
        cell.kind = kind;
        cell.number = value;
        cell.labels.push_back(key);
        cell.amounts.push_back(value);
    }
    // Estimate E against running actual R, with both as amounts.
    static void AgainstEstimate(VReportCell& cell, int kind, int attribute, double estimate,
                                double actual, const String& key, const String& second) {
        cell.kind = kind;
        cell.number2 = estimate;
        cell.number3 = actual;
        // With estimate 10 and actual 4, the difference for attribute 32 is 6. Attribute 33 gives
        // the actual as a ratio of the estimate at scale 100, and 34 falls through to
        // ReportRemainder.
        const bool difference = attribute == 32 || attribute == 58;
        const bool used = attribute == 33 || attribute == 59;
        if (difference)
            cell.number = estimate - actual;
        else
            cell.number =
                used ? ReportRatio(actual, estimate, 100) : ReportRemainder(actual, estimate);
        // Two pairs of parallel lists: labels go with the estimates in amounts, list2 with the
        // actuals in list4. A new entry in one list needs its partner in the other.
        cell.labels.push_back(key);
        cell.list2.push_back(second);
        cell.amounts.push_back(estimate);
        cell.list4.push_back(actual);
    }

    VReportContext& m_context;
    VReportRow& m_values;
    const String& m_outputFormat;
    bool m_costAllocation = false;
    bool m_bucketAllocation = false;
    // Part of the keys that identify periods and entries, so that rows differing only in a
    // user-defined value are not taken for the same one.
    String m_userDefinedSuffix;
};

// Chooses by the consolidate attribute what the cell holds. Several attributes share a kind and
// differ only in their value column or key, so a change to one kind's layout touches many cases.
void CellFiller::Fill(const VReportField& field, VReportCell& cell) {
    const int c = field.consolidate;
    const String& name = field.name;
    // Read only by the kinds that take the value as a number: a name or a date is never parsed.
    const auto n = [this, &name] { return m_values.GetNumber(name); };
    switch (c) {
    case 0:
        cell.kind = 1;
        cell.text = Display(field);
        return;
    case 1:
        cell.kind = 2;
        cell.number = n();
        return;
    case 2:
        cell.kind = 3;
        cell.text = Display(field);
        // The number is 1 whatever the value is, so adding it up over rows counts them.
        cell.number = 1;
        return;
    case 3:
        cell.kind = 7;
        // For this attribute the user formula is the name of the column that holds the currency
        // symbol; without one, the row's currencysymbol is used.
        cell.labels.push_back(field.userFormula.IsEmpty() ? V(u"currencysymbol")
                                                          : m_values.Get(field.userFormula));
        cell.amounts.push_back(n());
        return;
    case 4: {
        cell.kind = 4;
        // An empty value adds no label, leaving the cell with an empty list.
        const String key = m_values.Get(name);
        if (!key.IsEmpty())
            cell.labels.push_back(key);
        return;
    }
    case 7:
        Keyed(cell, 24, n(), m_values.GetKeyColumnValue(field));
        return;
    case 8: {
        cell.kind = 1;
        const String text = Display(field).Trim();
        if (text.IsEmpty()) {
            cell.text = String();
            return;
        }
        VSQLDatum date = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
        try {
            // The text is read in the fixed report date format and written back in the session
            // user's own format.
            date.FromText(text.GetText(), kReportDateFormat);
            cell.text = date.FormatWithProvider(m_context.GetSession().GetFormatProvider());
        } catch (const Vantrel::Exception&) {
            cell.text = text; // not a stored date: shown as it is
        }
        return;
    }
    case 10:
        cell.kind = 1;
        // The displayed value serves as the key of a report text, so the cell shows the text found
        // for it.
        cell.text = m_context.GetReportText(Display(field));
        return;
    case 11:
        // The estimate is recorded under year, month and user, a key like "2024:3:17" that is the
        // same in all rows of that user's month.
        Ratio(cell, 18, N(u"billable_hours"), N(u"est_billable_hours"), 1);
        cell.labels.push_back(UserMonth());
        cell.amounts.push_back(cell.number3);
        return;
    case 12:
        // The three rates from here on divide the same amount by a widening base: with 4 billable,
        // 1 non-billable and 1 time-off hour, the divisors are 4, 5 and 6.
        Ratio(cell, 6, N(u"home_billable_amount"), N(u"billable_hours"), 1);
        return;
    case 13:
        Ratio(cell, 6, N(u"home_billable_amount"), N(u"non_billable_hours") + N(u"billable_hours"),
              1);
        return;
    case 14:
        Ratio(cell, 6, N(u"home_billable_amount"),
              N(u"time_off_hours") + N(u"non_billable_hours") + N(u"billable_hours"), 1);
        return;
    case 15:
        Ratio(cell, 19, N(u"billable_hours"), N(u"est_billable_hours"), 100);
        cell.labels.push_back(UserMonth());
        cell.amounts.push_back(cell.number3);
        return;
    case 16:
    case 17:
        // Both compare total with estimated hours; 16 records the estimate per task, 17 per
        // project.
        Ratio(cell, 19, N(u"total_hours"), N(u"estimatedhours"), 100);
        cell.labels.push_back(Allocated(c == 16 ? u"taskid" : u"projectid"));
        cell.amounts.push_back(cell.number3);
        return;
    case 18:
    case 21:
    case 29:
        // The value comes from the field's own column and is keyed by task, plus the client under
        // cost allocation.
        Keyed(cell, 9, n(), Allocated(u"taskid"));
        return;
    case 19:
    case 30:
        Keyed(cell, 9, n(), Allocated(u"projectid"));
        return;
    case 20:
        // Here and for 22 to 24 the value is read from a fixed column, whatever column the field
        // itself names.
        Keyed(cell, 9, N(u"est_billable_hours"), UserMonth());
        return;
    case 22:
        Keyed(cell, 9, N(u"estimatedcost"), Allocated(u"taskid"));
        return;
    case 23:
        Keyed(cell, 9, N(u"estimatedcost"), Allocated(u"projectid"));
        return;
    case 24:
        Keyed(cell, 9, N(u"estimatedexpenses"), Allocated(u"projectid"));
        return;
    case 25:
    case 26:
        // Bucketed keys are used for 25 to 28, by project for the first two and by task for the
        // others.
        Keyed(cell, 9, n(), Bucketed(u"projectid"));
        return;
    case 27:
    case 28:
        Keyed(cell, 9, n(), Bucketed(u"taskid"));
        return;
    case 31: {
        double actual = 0;
        double estimate = 0;
        // The call supplies both figures, but this kind uses only the actual.
        Running(field, actual, estimate);
        Keyed(cell, 10, actual, Join({u"taskid", u"clientid"}));
        return;
    }
    case 32:
    case 33:
    case 34: {
        double actual = 0;
        double estimate = 0;
        Running(field, actual, estimate);
        // The estimate is keyed by task and the actual by task and client. Without cost allocation
        // these differ, "7" against "7:3", so one estimate can stand against the actuals of
        // several clients.
        AgainstEstimate(cell, c == 32 ? 11 : (c == 33 ? 20 : 21), c, estimate, actual,
                        Allocated(u"taskid"), Join({u"taskid", u"clientid"}));
        return;
    }
    case 41:
        // Keyed by the period and the user-defined values; 42 adds the approver, so a period with
        // two approvers has two keys.
        Keyed(cell, 9, n(), V(u"reportperiodid") + m_userDefinedSuffix);
        return;
    case 42:
        Keyed(cell, 9, n(), Join({u"reportperiodid", u"approverid"}) + m_userDefinedSuffix);
        return;
    case 43:
        // These rows are told apart by position, day, user, the time-off item and the comment, not
        // by task and project role as in EntryKey.
        Keyed(cell, 9, n(),
              WithClient(Join({u"rowposition", u"entrydate", u"userid", u"tasktimeoffid",
                               u"tasktimeoffname", u"cellcomments"}) +
                         m_userDefinedSuffix));
        return;
    case 44:
        Keyed(cell, 9, n(), EntryKey());
        return;
    case 45:
        cell.kind = 5;
        // The label pairs the user with the value, while list2 keeps the value alone. No number is
        // set for this kind.
        cell.labels.push_back(V(u"userid") + u":" + m_values.Get(name));
        cell.list2.push_back(m_values.Get(name));
        return;
    case 51:
        // Keyed by the task's name, not its id, so tasks of the same name share a key. Attribute
        // 52 differs only in its kind.
        Keyed(cell, 12, n(), TaskNameKey());
        return;
    case 52:
        Keyed(cell, 14, n(), TaskNameKey());
        return;
    case 53:
        // Unlike 16 and 17, both sides are recorded under the key: the hours in amounts and the
        // estimate in list4.
        Ratio(cell, 15, N(u"total_hours"), N(u"estimatedhours"), 100);
        cell.labels.push_back(TaskNameKey());
        cell.amounts.push_back(cell.number2);
        cell.list4.push_back(cell.number3);
        return;
    case 54:
    case 55: {
        cell.kind = 8;
        // 54 takes the cost currency's symbol; 55 chooses as attribute 3 does, by the user formula
        // first.
        const String symbol = c == 54                       ? V(u"costcurrencysymbol")
                              : field.userFormula.IsEmpty() ? V(u"currencysymbol")
                                                            : m_values.Get(field.userFormula);
        cell.labels.push_back(symbol);
        cell.list2.push_back(TaskNameKey());
        cell.amounts.push_back(n());
        // The amount is also stored paired with its symbol, beside the lists that hold the symbol
        // and the task name key separately.
        cell.entries.emplace_back(symbol, n());
        return;
    }
    case 57: {
        double actual = 0;
        double estimate = 0;
        Running(field, actual, estimate);
        // The counterpart of 31 with the task's name in place of its id, and the client first in
        // the key.
        Keyed(cell, 16, actual, Join({u"clientid", u"taskname"}));
        return;
    }
    case 58:
    case 59:
    case 60: {
        double actual = 0;
        double estimate = 0;
        Running(field, actual, estimate);
        // Subtracting 26 maps 58, 59 and 60 to 32, 33 and 34, so AgainstEstimate computes
        // difference, used share and remainder as for those.
        AgainstEstimate(cell, c == 58 ? 17 : (c == 59 ? 22 : 23), c - 26, estimate, actual,
                        TaskNameKey(), Join({u"clientid", u"taskname"}));
        return;
    }
    case 61:
        cell.kind = 13;
        cell.number = n();
        // The label is the bare task name; the amount itself goes into entries under the key of
        // the time entry.
        cell.labels.push_back(V(u"taskname"));
        cell.entries.emplace_back(EntryKey(), n());
        return;
    case 62:
        Keyed(cell, 12, n(), Bucketed(u"taskname"));
        return;
    case 1000:
    case 1001:
    case 1002: {
        Ratio(cell, 25, N(u"ProfitMargin"), N(u"home_billable_amount"), 100);
        // Marks a row whose billable amount is zero, for which a percentage of it has no meaning.
        cell.flag = cell.number3 == 0 ? 1 : 0;
        const String key =
            c == 1000   ? V(u"projectid")
            : c == 1001 ? V(u"taskid")
                        : Join({u"projectid", u"taskid", u"userid", u"clientid", u"projectroleid"});
        cell.labels.push_back(key + V(u"profitmargin"));
        cell.amounts.push_back(cell.number3);
        return;
    }
    default:
        // An attribute without a case shows its number in the cell as text and does not stop the
        // report.
        cell.kind = 1;
        cell.text = Vantrel::FormatString(u"Unknown consolidate attribute: %i", c);
        return;
    }
}

} // namespace

// Stores each column under both its position and its name, already formatted as text. Must run
// before FillReportCells, which reads only these values and not the database row.
void BuildReportValueMap(VReportContext& context, const Row& row, const String& timeFormat,
                         VReportRow& values) {
    const VFormatProvider& formats = context.GetSession().GetFormatProvider();
    String name;
    for (int i = 0; i < row.GetFieldCount(); ++i) {
        row.GetFieldName(name, i);
        values.SetColumn(i, name, FormatValue(row.GetFieldAt(i), formats, timeFormat));
    }
}

// Builds the cells from the value map and changes that map on the way, so the values afterwards
// are not exactly those of the database row.
void FillReportCells(VReportContext& context, VReportRow& values, VReportCellRow& target,
                     const VReportDefinition& definition, const String& outputFormat) {
    static const String kTaskNameIsAGroup(u"taskname_is_a_gf");
    // Set before any cell is filled, since the map is passed on to FormatReportCellText.
    values.Set(kTaskNameIsAGroup, String(definition.HasTaskNameGroup() ? u"1" : u"0"));
    target.SetColumnCount(definition.GetFieldCount());
    target.Clear();
    const char16_t* const symbols[] = {u"currencysymbol", u"homecurrencysymbol",
                                       u"costcurrencysymbol", u"payrollcurrencysymbol"};
    for (int i = 0; i < 4; ++i)
        target.texts[i] = values.Get(symbols[i]);
    target.counters[0] = values.Get(u"IsRollUpTask").EqualsText(u"1") ? 1 : 0;
    const String status = values.Get(u"taskstatusname");
    // A star behind the status is taken off and remembered in counters[1]: "Open*" becomes "Open"
    // with the counter at 1. This has to happen before the cells are filled, or they would show
    // the star.
    if (status.EqualsText(u"Open*") || status.EqualsText(u"Close*")) {
        values.Set(String(u"taskstatusname"),
                   String(status.EqualsText(u"Open*") ? u"Open" : u"Close"));
        target.counters[1] = 1;
    }
    CellFiller filler(context, values, definition, outputFormat);
    // Field i of the definition always goes to cell i, which is why the column count was set from
    // the same definition.
    for (int i = 0; i < definition.GetFieldCount(); ++i)
        filler.Fill(definition.GetField(i), target.GetCell(i));
}

// Takes the value map from the caller, so one map can serve a whole run of rows. It must be mapped
// before it is read for the cells.
void FillReportRow(VReportContext& context, const Row& row, VReportCellRow& target,
                   const String& timeFormat, const VReportDefinition& definition,
                   const String& outputFormat, VReportRow& values) {
    BuildReportValueMap(context, row, timeFormat, values);
    FillReportCells(context, values, target, definition, outputFormat);
}

// For a single row: makes a value map of its own that is gone when the call returns.
void FillReportRow(VReportContext& context, const Row& row, VReportCellRow& target,
                   const String& timeFormat, const VReportDefinition& definition,
                   const String& outputFormat) {
    VReportRow values(context.GetSession().GetFormatProvider());
    FillReportRow(context, row, target, timeFormat, definition, outputFormat, values);
}
