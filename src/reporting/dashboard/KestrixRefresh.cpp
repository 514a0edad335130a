#include "reporting/dashboard/KestrixRefresh.h"

#include "base/VException.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "reporting/dashboard/KestrixContext.h"
#include "reporting/dashboard/KestrixRefreshers.h"

#include <functional>

namespace {

using Vantrel::String;

enum class Refresher { None, Utilization, Period, Once, ProjectUtilization };

struct Group {
    std::vector<int> ids;
    Refresher kind = Refresher::None;
    // A refresher over one period, first and last day.
    std::function<int(KestrixContext&, const sql_date&, const sql_date&)> period;
    // A refresher run once a refresh.
    std::function<int(KestrixContext&)> once;
};

Group GroupOf(int objectId) {
    Group group;
    group.ids = KestrixRefreshGroup(objectId);
    switch (objectId) {
    case 1:
        group.kind = Refresher::Utilization;
        break;
    case 2:
        group.kind = Refresher::ProjectUtilization;
        group.period = KestrixRefreshProjectUtilization;
        break;
    case 12:
    case 13:
        group.kind = Refresher::Once;
        group.once = KestrixRefreshProjectStatus;
        break;
    case 14:
    case 15:
        group.kind = Refresher::Once;
        group.once = KestrixRefreshUserTimeOff;
        break;
    case 3:
    case 4:
    case 5:
        group.kind = Refresher::Once;
        group.once = KestrixRefreshTimesheetStatus;
        break;
    case 6:
    case 7: {
        const int lastPeriods = objectId == 6 ? 2 : 5;
        group.kind = Refresher::Once;
        group.once = [lastPeriods](KestrixContext& context) {
            return KestrixRefreshRepeatOffenders(context, lastPeriods);
        };
        break;
    }
    case 8:
    case 9:
    case 10:
    case 11:
        group.kind = Refresher::Period;
        group.period = KestrixRefreshRevenue;
        break;
    case 16:
    case 17:
        group.kind = Refresher::Period;
        group.period = KestrixRefreshTimeOffByTypes;
        break;
    case 18:
        group.kind = Refresher::Period;
        group.period = KestrixRefreshBillingHourSummary;
        break;
    default:
        break;
    }
    return group;
}

VSQLQuery GroupCondition(const std::vector<int>& ids) {
    VSQLQuery condition;
    bool first = true;
    for (int id : ids) {
        VSQLQuery one =
            WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(id)));
        condition = first ? one : WhereOr(condition, one);
        first = false;
    }
    return condition;
}

sql_date LastDayOf(int month, int year) {
    return sql_date(year, month, DaysInMonth(month, year));
}

struct Span {
    sql_date first;
    sql_date last;
};

Span QuarterOf(int month, int year) {
    const int quarter = QuarterOfMonth(month);
    return {sql_date(year, quarter * 3 - 2, 1), LastDayOf(quarter * 3, year)};
}

Span YearOf(int year) {
    return {sql_date(year, 1, 1), sql_date(year, 12, 31)};
}

// Marks the group's rows; false when a stop request came first. done: the end marking.
bool MarkGroup(KestrixContext& context, const std::vector<int>& ids, bool done, bool successful) {
    if (done && context.IsStopping())
        return false;
    ISQLDatabase& database = context.GetDatabase();
    VSQLRowSet rows(&database, u"DashboardObject");
    rows.Select(GroupCondition(ids));
    const sql_datetime now = context.GetNow();
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        if (context.IsStopping())
            return false;
        Row& row = rows.GetRow(i);
        const String name = row.GetField(u"Name").ToString().Trim();
        String line;
        if (!done)
            context.Log(line.Printf(u"Start refreshing Kestrix object: %s", name));
        row.GetField(u"LastTimeExecuted").SetValue(now);
        row.GetField(u"OccursEvery").SetValue(static_cast<int32_t>(done ? 0 : 1));
        if (!done || successful)
            row.GetField(u"Status").SetValue(done ? u"Successful" : u"Failed");
        if (done)
            context.Log(line.Printf(u"End refreshing Kestrix object: %s", name));
    }
    if (!done && context.IsStopping())
        return false;
    if (rows.GetRowCount() > 0)
        database.Update(rows);
    return true;
}

// Runs the group's refresher over the window; 1 when every call was done.
int RunRefresher(KestrixContext& context, const Group& group, int window) {
    const sql_datetime now = context.GetNow();
    int result = 0;
    int previousQuarter = 0;
    int previousYear = 0;
    KestrixMonth previousMonth;
    for (const KestrixMonth& month : KestrixMonthWindow(now.Month(), now.Year(), window)) {
        if (context.IsStopping())
            return -1;
        const int quarter = QuarterOfMonth(month.month);
        const bool quarterChanged = previousQuarter > 0 && previousQuarter != quarter;
        const bool yearChanged = previousYear > 0 && previousYear != month.year;
        switch (group.kind) {
        case Refresher::Utilization:
            result =
                KestrixRefreshUtilization(context, month.month, month.year, true, false, false);
            if (quarterChanged && result == 1)
                result = KestrixRefreshUtilization(context, previousMonth.month, previousMonth.year,
                                                   false, true, false);
            if (yearChanged && result == 1)
                result = KestrixRefreshUtilization(context, 12, previousYear, false, false, true);
            break;
        case Refresher::Period: {
            result = group.period(context, sql_date(month.year, month.month, 1),
                                  LastDayOf(month.month, month.year));
            if (quarterChanged && result == 1) {
                const Span span = QuarterOf(previousMonth.month, previousMonth.year);
                result = group.period(context, span.first, span.last);
            }
            if (yearChanged && result == 1) {
                const Span span = YearOf(previousYear);
                result = group.period(context, span.first, span.last);
            }
            break;
        }
        case Refresher::ProjectUtilization:
            return group.period(context, sql_date(month.year, month.month, 1), now.Date());
        case Refresher::Once:
            return group.once(context);
        case Refresher::None:
            return 0;
        }
        previousQuarter = quarter;
        previousYear = month.year;
        previousMonth = month;
    }
    if (context.IsStopping())
        return -1;
    if (previousQuarter == 0 || result != 1)
        return result;
    // The last quarter and year of the window.
    if (group.kind == Refresher::Utilization)
        return KestrixRefreshUtilization(context, previousMonth.month, previousMonth.year, false,
                                         true, true);
    const Span quarter = QuarterOf(previousMonth.month, previousMonth.year);
    result = group.period(context, quarter.first, quarter.last);
    if (result == 1) {
        const Span year = YearOf(previousYear);
        result = group.period(context, year.first, year.last);
    }
    return result;
}

} // namespace

std::vector<int> KestrixRefreshGroup(int objectId) {
    switch (objectId) {
    case 1:
    case 2:
    case 6:
    case 7:
    case 18:
        return {objectId};
    case 3:
    case 4:
    case 5:
        return {3, 4, 5};
    case 8:
    case 9:
    case 10:
    case 11:
        return {8, 9, 10, 11};
    case 12:
    case 13:
        return {12, 13};
    case 14:
    case 15:
        return {14, 15};
    case 16:
    case 17:
        return {16, 17};
    default:
        return {};
    }
}

String KestrixGetSystemPreference(KestrixContext& context, const char16_t* name) {
    VSQLRowSet rows(&context.GetDatabase(), u"SystemPreferences");
    rows.Select(WhereEqual(u"Name", VSQLText::VSQLTextFromValue(name)), nullptr, 0, 1);
    return rows.GetRowCount() > 0 ? rows.GetRow(0).GetField(u"PreferenceValue").ToString()
                                  : String();
}

bool KestrixIncludeOnlyApprovedHours(KestrixContext& context) {
    const String value = KestrixGetSystemPreference(context, u"IncludeOnlyApprovedHoursForDO");
    return !value.IsEmpty() && !value.EqualsText(u"0");
}

int KestrixWindowSize(KestrixContext& context) {
    if (!KestrixGetSystemPreference(context, u"InitialSetup").IsEmpty())
        return 12;
    const String months = KestrixGetSystemPreference(context, u"NumberOfMonthsToRefreshForDO");
    if (months.IsEmpty())
        return 2;
    return months.ToInt() & 0xFF;
}

std::vector<KestrixMonth> KestrixMonthWindow(int currentMonth, int currentYear, int size) {
    std::vector<KestrixMonth> months;
    for (int k = 0; k < size; ++k) {
        // Months counted from January of year 0, so that any window length stays in 1 to 12.
        const int index = currentYear * 12 + (currentMonth - 1) - size + k + 1;
        months.push_back({index % 12 + 1, index / 12});
    }
    return months;
}

void KestrixLogException(KestrixContext& context, const VException& e) {
    String line;
    context.Log(line.Printf(u"* Exception %u [%s]", static_cast<unsigned int>(e.GetCode()),
                            e.GetMessage()));
}

void KestrixRefreshObject(KestrixContext& context, const VSQLDatum& objectId) {
    const int window = KestrixWindowSize(context);
    const Group group = GroupOf(objectId.ValueInt());
    if (group.ids.empty())
        return;
    if (!MarkGroup(context, group.ids, false, false))
        return;
    int result = 0;
    try {
        result = RunRefresher(context, group, window);
    } catch (const VException& e) {
        KestrixLogException(context, e);
        result = 0;
    }
    if (result < 0)
        return;
    MarkGroup(context, group.ids, true, result == 1);
}
