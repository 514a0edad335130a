// The chart model and how a chart request fills it from its fields and the rows of the table.
#include "pages/charts/VChart.h"

#include "app/VStartupConstants.h"
#include "base/VException.h"
#include "business/configuration/VBLDashboardRows.h"
#include "data/Row.h"
#include "data/VFormatProvider.h"
#include "data/VSQLException.h"
#include "pages/charts/IChartRequest.h"
#include "pages/charts/VChartRequest.h"

#include <algorithm>
#include <cstdlib>
#include <map>

using Vantrel::String;

namespace {

// Rows a chart reads when the request names no count, and the most it may ask for.
constexpr int kDefaultRows = 200;
constexpr int kMostRows = 1000;

// Indexed by month - 1, so callers must check that the month lies in 1..12 first.
const char16_t* const kShortMonths[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                          u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

// A missing text equals no word, so callers may pass a field's pointer without testing it for
// null.
bool Equals(const String* text, const char16_t* word) {
    return text && text->CompareIgnoringCase(String(word)) == 0;
}

// Only the text is lowered, and only its ASCII letters: the word must be given in lower case or it
// is never found.
bool Contains(const String& text, const char16_t* word) {
    std::u16string lower(text.GetText(), text.GetLength());
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return lower.find(word) != std::u16string::npos;
}

// Returns its own copy, so the bytes the C number functions read do not depend on the life of the
// converted text.
std::string Narrow(const String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

// The leading number of a text, 0 when there is none.
double LeadingDouble(const String& text) {
    // Reading stops at the first character that cannot belong to a number: "40 h" gives 40. Texts
    // such as "nan" or "inf" also parse, and Draw bounds them before they are drawn.
    return std::strtod(Narrow(text).c_str(), nullptr);
}

// Reads decimal digits only and drops what follows: "3.9" gives 3, and a text without a leading
// number gives 0.
int Integer(const String& text) {
    return int(std::strtol(Narrow(text).c_str(), nullptr, 10));
}

bool Filled(const String* value) {
    return value && !value->IsEmpty();
}

// A missing or unlisted name gives DASHBOARD_OTHER. That includes projectutilizationhistory, which
// LoadData therefore recognises by its text.
int DashboardCode(const String* text) {
    static const struct {
        const char16_t* name;
        int code;
    } codes[] = {{u"revenue", DASHBOARD_REVENUE},
                 {u"timesheetperiod", DASHBOARD_TIMESHEET_PERIOD},
                 {u"usertimesheetstatus", DASHBOARD_USER_TIMESHEET_STATUS},
                 {u"comparison", DASHBOARD_COMPARISON},
                 {u"utilizationhistory", DASHBOARD_UTILIZATION_HISTORY},
                 {u"timeoffbytypes", DASHBOARD_TIMEOFF_BY_TYPES},
                 {u"hourssummary", DASHBOARD_HOURS_SUMMARY}};
    for (const auto& entry : codes)
        if (Equals(text, entry.name))
            return entry.code;
    return DASHBOARD_OTHER;
}

// "%b %#d": the short month name and the day without a leading zero.
String ShortDate(const sql_date& date) {
    // A month outside 1..12 leaves the name empty instead of reading past the table. Month 3 and
    // day 4 give "Mar 4".
    String text(date.month >= 1 && date.month <= 12 ? kShortMonths[date.month - 1] : u"");
    text += u' ';
    text += Vantrel::AnsiToWide(std::to_string(date.day).c_str());
    return text;
}

sql_date AsDate(const VSQLDatum& datum) {
    VSQLDate date;
    date.Assign(datum);
    return date.ValueDate();
}

// Being noreturn, it lets Required dereference the value after the check.
[[noreturn]] void MissingField(const char16_t* name) {
    throw VSQLHardException(
        SQL_ERROR_FIELD_UNKNOWN,
        (String(u"VChart::LoadData - The chart request lacks the field ") + String(name) + u".")
            .GetText());
}

// An empty field counts as missing. The result refers to the request's own string, not to a copy.
const String& Required(IChartRequest& request, const char16_t* name) {
    const String* value = request.GetField(name);
    if (!Filled(value))
        MissingField(name);
    return *value;
}

} // namespace

// The prefix is matched with its case, and at least one character must follow it: "DO_" alone is
// refused. The length is tested first so that the view of three characters stays inside the text.
bool IsChartTable(const String& table) {
    return table.GetLength() > 3 && std::u16string_view(table.GetText(), 3) == u"DO_";
}

// The words may stand anywhere in the text, and the first test that matches wins: "paretoline" is
// a pareto chart. Unknown or empty text gives bars.
int ParseChartType(const String& type) {
    if (Contains(type, u"nestedbar"))
        return CHART_NESTED_BAR;
    if (Contains(type, u"pareto"))
        return CHART_PARETO;
    if (Contains(type, u"pie"))
        return CHART_PIE;
    if (Contains(type, u"line"))
        return CHART_LINE;
    return CHART_BAR;
}

void VChart::AddGroup(const String& name) {
    groups.push_back(VChartGroup{name, {}});
    currentGroup = int(groups.size()) - 1;
}

// A value added before any group is dropped. Each value of the first group adds a label, even an
// empty one, so label k stays paired with value position k, from which the drawing takes the
// palette colour.
void VChart::AddValue(double value, const String& label) {
    if (currentGroup < 0)
        return;
    // Both members are public, so the index may no longer fit the groups.
    if (currentGroup >= int(groups.size()))
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    groups[size_t(currentGroup)].values.push_back(value);
    if (currentGroup == 0)
        legendLabels.push_back(label);
}

// Takes one of several paths, each ending in its own return: dashboards built from fields alone,
// which never read the table, then rows summed by date, the timesheet period, and finally one
// group per row. The order of values within a group is a contract with the drawing, which reads
// them by position. A missing required field or a refused table throws.
void VChart::LoadData(IChartRequest& request, const String& table, int& width, int& height) {
    auto field = [&](const char16_t* name) { return request.GetField(name); };
    // The field's presence alone hides the gridlines, whatever its value; the backgrounds follow
    // the same rule.
    gridlinesShown = field(u"GridlineInvisible") == nullptr;
    backgroundsShown = field(u"BackgroundInvisible") == nullptr;
    if (const String* breakLine = field(u"ParetoBreakLine")) {
        hasParetoBreak = true;
        paretoBreak = Integer(*breakLine);
    }
    const String* dashboard = field(u"DashboardType");
    dashboardType = DashboardCode(dashboard);
    const String legend = field(u"Legend1Label") ? *field(u"Legend1Label") : String();
    // The utilisation history's second hour series is named by its own field.
    const String secondLegend = field(u"Legend2Label") ? *field(u"Legend2Label") : String();
    if (const String* unit = field(u"UnitLabel"))
        unitLabel = *unit;

    if (dashboardType == DASHBOARD_USER_TIMESHEET_STATUS) {
        for (const char16_t* who : {u"User", u"Department", u"Company"}) {
            const String prefix(who);
            const String* target = field((prefix + u"TargetValue").GetText());
            const String* actual = field((prefix + u"ActualValue").GetText());
            if (!Filled(target) || !Filled(actual))
                continue;
            // The target goes first and the actual second: nested bars draw the first flat and the
            // second shaded. A user, department or company lacking either gets no group.
            AddGroup(String(u""));
            AddValue(LeadingDouble(*target));
            AddValue(LeadingDouble(*actual));
            const String* status = field((prefix + u"UtilizationStatus").GetText());
            if (Filled(status) && Integer(*status) >= 1 && Integer(*status) <= 3)
                AddValue(Integer(*status));
            const String* onTarget = field((prefix + u"OnTargetValue").GetText());
            if (Filled(onTarget))
                AddValue(LeadingDouble(*onTarget));
        }
        return;
    }
    if (dashboardType == DASHBOARD_COMPARISON) {
        // Both values are read before a group is added, so a missing one throws without leaving
        // half a chart. With 80 and 60 the second bar is drawn red, being below the first.
        const double first = LeadingDouble(Required(request, u"Value1"));
        const double second = LeadingDouble(Required(request, u"Value2"));
        AddGroup(field(u"Label1") ? *field(u"Label1") : String());
        AddValue(first);
        AddGroup(field(u"Label2") ? *field(u"Label2") : String());
        AddValue(second);
        return;
    }

    // Charts read only the dashboard objects, which are made for them.
    if (!IsChartTable(table))
        throw VSQLHardException(
            SQL_ERROR_TABLE_UNKNOWN,
            (String(u"VChart::LoadData - No chart of ") + table + u".").GetText());
    // A table the user may not see draws as one without rows.
    String limit;
    // Returns before the required fields are checked. Without groups, Draw writes just the title.
    if (!request.LimitRows(table, limit)) {
        width = 100;
        height = 20;
        title = String(u"No records found.");
        return;
    }
    const String& valueField = Required(request, u"ValueField");
    // Labels come from the start date when that field is sent, and the timesheet period has fixed
    // names; the remaining charts cannot do without LabelField.
    const String* startDateField = field(u"StartDateField");
    if (!startDateField && dashboardType != DASHBOARD_TIMESHEET_PERIOD)
        Required(request, u"LabelField");

    // A count below 1, or one that is no number, falls back to 200, while 5000 is cut to 1000.
    int count = field(u"loadrows") ? Integer(*field(u"loadrows")) : kDefaultRows;
    if (count < 1)
        count = kDefaultRows;
    count = std::min(count, kMostRows);
    const String* orderText = field(u"order");
    const VBLDashboardRows rows(request.GetDatabase(), table, field(u"where"), orderText, count,
                                request.GetFormatProvider(), &limit);

    const int rowCount = rows.GetCount();
    // Past this test there is at least one row, which the timesheet period relies on when it reads
    // row 0.
    if (rowCount == 0) {
        width = 100;
        height = 20;
        title = String(u"No records found.");
        return;
    }

    const String* labelName = startDateField ? startDateField : field(u"LabelField");
    const String* endName = field(u"EndDateField") ? field(u"EndDateField") : field(u"LabelField");
    const int valueIndex = rows.GetFieldIndex(valueField.GetText());
    // No label name gives -1. Only the timesheet period can get here that way, and it returns
    // before a label is read.
    const int labelIndex = labelName ? rows.GetFieldIndex(labelName->GetText()) : -1;
    const int endIndex = endName ? rows.GetFieldIndex(endName->GetText()) : -1;

    // Rows sharing a start date become one group: values 8 and 4 give a single 12. The end date is
    // that of the first such row, or the start date when no end field is named.
    if (startDateField) {
        struct Period {
            sql_date start;
            sql_date end;
            double sum = 0;
        };
        std::map<int, Period> periods; // by the start date as yyyymmdd, ascending
        for (int i = 0; i < rowCount; ++i) {
            const Row& row = rows.GetRow(i);
            const sql_date key = AsDate(row.GetFieldAt(labelIndex));
            const double value = LeadingDouble(row.GetFieldAt(valueIndex).ToString());
            // Month and day take two digits each, so comparing the numbers compares the dates:
            // month 3, day 4 adds 304 to the year's part.
            const int order = key.year * 10000 + key.month * 100 + key.day;
            auto found = periods.find(order);
            if (found == periods.end()) {
                Period period{key, endIndex >= 0 ? AsDate(row.GetFieldAt(endIndex)) : key, value};
                periods.emplace(order, period);
            } else {
                found->second.sum += value;
            }
        }
        // The map's order makes the chart run by date, whatever order the rows were fetched in.
        for (const auto& [order, period] : periods) {
            const String text = ShortDate(period.start);
            const String endText = ShortDate(period.end);
            AddGroup(text == endText ? text : text + u" - " + endText);
            AddValue(period.sum, legend);
            width += 65 * int(periods.size());
            height += 65 * int(periods.size());
        }
        return;
    }

    // Each group holds an amount and its percentage. Bars are drawn from the amount alone; the
    // percentage becomes the text above the bar and turns it red below 100, green otherwise.
    if (dashboardType == DASHBOARD_TIMESHEET_PERIOD) {
        const Row& row = rows.GetRow(0);
        AddGroup(String(u"Submitted"));
        AddValue(LeadingDouble(row.GetField(u"Submitted").ToString()));
        AddValue(LeadingDouble(row.GetField(u"SubmittedPercentage").ToString()));
        AddGroup(String(u"Approved"));
        AddValue(LeadingDouble(row.GetField(u"Approved").ToString()));
        AddValue(LeadingDouble(row.GetField(u"ApprovedPercentage").ToString()));
        return;
    }

    // A scale of 0 has no finite factor: the values stay as they are.
    unsigned scale = 1;
    if (Filled(field(u"Scale")))
        scale = unsigned(Integer(*field(u"Scale")));
    // Values are divided by the scale: with 60, a value of 90 is drawn as 1.5.
    const double factor = 1.0 / (scale == 0 ? 1 : scale);
    // The whole order text must match, apart from case, so a text with a direction added does not
    // reverse. Rows fetched smallest first are then drawn largest first, and the running
    // percentage above the bars adds up in that drawn order.
    const bool reversed = dashboardType == DASHBOARD_REVENUE &&
                          (Equals(orderText, u"Revenue") || Equals(orderText, u"Profit"));
    // The project history shares the month labels only; its code is DASHBOARD_OTHER, so it gets
    // none of the extra values below.
    const bool utilization = dashboardType == DASHBOARD_UTILIZATION_HISTORY ||
                             Equals(dashboard, u"projectutilizationhistory");
    auto number = [](const Row& row, const char16_t* name) {
        return LeadingDouble(row.GetField(name).ToString());
    };
    for (int i = 0; i < rowCount; ++i) {
        const Row& row = rows.GetRow(reversed ? rowCount - 1 - i : i);
        String label = row.GetFieldAt(labelIndex).ToString();
        // Without EndDateField both indexes come from LabelField and the label stays single.
        // Otherwise the two texts are joined, unless they are equal.
        if (endIndex != labelIndex) {
            const String endText = row.GetFieldAt(endIndex).ToString();
            if (!(endText == label))
                label = label + u" - " + endText;
        }
        if (utilization) {
            // The label's leading number is taken as a month: 3 becomes "Mar", and a number above
            // 12 stays as it is. Below 1 the row's quarter is used, or its year when the quarter
            // reads as 0.
            const int month = Integer(label);
            if (month >= 1 && month <= 12) {
                label = String(kShortMonths[month - 1]);
            } else if (month < 1) {
                label = row.GetField(u"UtilizationQuarter").ToString();
                if (Integer(label) == 0)
                    label = row.GetField(u"UtilizationYear").ToString();
            }
        }
        AddGroup(label);
        AddValue(LeadingDouble(row.GetFieldAt(valueIndex).ToString()) * factor, legend);
        // The percentage must be the second value, where DrawBars picks it up for its running
        // total.
        if (dashboardType == DASHBOARD_REVENUE) {
            AddValue(number(row, Equals(&valueField, u"Revenue") ? u"RevenuePercentage"
                                                                 : u"ProfitPercentage"));
        } else if (dashboardType == DASHBOARD_UTILIZATION_HISTORY) {
            // Second hours, status and target mark follow in this order because nested bars read
            // them at positions 1, 2 and 3. The status is a code that selects a colour, so it is
            // not scaled.
            AddValue(number(row, Required(request, u"ValueField1").GetText()) * factor,
                     secondLegend);
            AddValue(number(row, u"UtilizationStatus"));
            const String* onTarget = field(u"OnTargetValue");
            // Only the last group gets a target mark, and only when the field reads as 1.
            if (i == rowCount - 1 && Filled(onTarget) && LeadingDouble(*onTarget) == 1)
                AddValue(number(row, u"OnTargetHours") * factor);
        } else if (dashboardType == DASHBOARD_TIMEOFF_BY_TYPES) {
            // As the second value, the duration raises the axis maximum when it is the larger and
            // supplies the label below the slot.
            AddValue(number(row, u"Duration"));
        }
    }
}
