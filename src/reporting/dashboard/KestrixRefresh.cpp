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

using Step = std::function<int(KestrixContext&)>;

// The group's refresher calls over the window, in the order a refresh makes them: each month,
// then the quarter and the year each time the window leaves one, and the last quarter and
// year of the window.
std::vector<Step> StepsOf(const Group& group, const sql_datetime& now, int window) {
    std::vector<Step> steps;
    const std::vector<KestrixMonth> months = KestrixMonthWindow(now.Month(), now.Year(), window);
    switch (group.kind) {
    case Refresher::None:
        return steps;
    case Refresher::Once:
        if (!months.empty())
            steps.push_back(group.once);
        return steps;
    case Refresher::ProjectUtilization:
        if (months.empty())
            return steps;
        for (const KestrixProjectUtilizationStep& step : KestrixProjectUtilizationSteps(
                 sql_date(months.front().year, months.front().month, 1), now.Date()))
            steps.push_back([step](KestrixContext& context) {
                return KestrixRefreshProjectUtilizationStep(context, step);
            });
        return steps;
    case Refresher::Utilization:
    case Refresher::Period:
        break;
    }
    const bool utilization = group.kind == Refresher::Utilization;
    const auto span = [&group](const Span& period) -> Step {
        return [&group, period](KestrixContext& context) {
            return group.period(context, period.first, period.last);
        };
    };
    const auto utilizationOf = [](int month, int year, bool monthRows, bool quarterRows,
                                  bool yearRows) -> Step {
        return [=](KestrixContext& context) {
            return KestrixRefreshUtilization(context, month, year, monthRows, quarterRows,
                                             yearRows);
        };
    };
    const KestrixMonth* previous = nullptr;
    for (const KestrixMonth& month : months) {
        const bool quarterChanged =
            previous && QuarterOfMonth(previous->month) != QuarterOfMonth(month.month);
        const bool yearChanged = previous && previous->year != month.year;
        if (utilization) {
            steps.push_back(utilizationOf(month.month, month.year, true, false, false));
            if (quarterChanged)
                steps.push_back(utilizationOf(previous->month, previous->year, false, true, false));
            if (yearChanged)
                steps.push_back(utilizationOf(12, previous->year, false, false, true));
        } else {
            steps.push_back(
                span({sql_date(month.year, month.month, 1), LastDayOf(month.month, month.year)}));
            if (quarterChanged)
                steps.push_back(span(QuarterOf(previous->month, previous->year)));
            if (yearChanged)
                steps.push_back(span(YearOf(previous->year)));
        }
        previous = &month;
    }
    if (!previous)
        return steps;
    if (utilization) {
        steps.push_back(utilizationOf(previous->month, previous->year, false, true, true));
    } else {
        steps.push_back(span(QuarterOf(previous->month, previous->year)));
        steps.push_back(span(YearOf(previous->year)));
    }
    return steps;
}

// The context of a group's steps: the caller's, but for the clock, which stands at the moment
// the refresh began, so that steps run in later passes see the same today.
class StepContext : public KestrixContext {
public:
    StepContext(KestrixContext& outer, const sql_datetime& now)
        : KestrixContext(outer.GetDatabase(), outer.GetServerStatusId()), m_outer(outer),
          m_now(now) {}
    VSQLDatum GetServerStatusId() const override { return m_outer.GetServerStatusId(); }
    bool IsStopping() override { return m_outer.IsStopping(); }
    void Log(const String& line) override { m_outer.Log(line); }
    void Progress(int index, int last) override { m_outer.Progress(index, last); }
    sql_datetime GetNow() const override { return m_now; }
    bool ShouldYield() override { return m_outer.ShouldYield(); }

private:
    KestrixContext& m_outer;
    sql_datetime m_now;
};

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
    KestrixGroupRefresh refresh;
    do
        KestrixRefreshObjectPart(context, objectId, refresh);
    while (refresh.IsUnderWay());
}

void KestrixRefreshObjectPart(KestrixContext& context, const VSQLDatum& objectId,
                              KestrixGroupRefresh& refresh) {
    const int id = objectId.ValueInt();
    const Group group = GroupOf(id);
    if (refresh.IsUnderWay() && refresh.objectId != id)
        refresh = KestrixGroupRefresh();
    if (!refresh.IsUnderWay()) {
        if (group.ids.empty())
            return;
        const int window = KestrixWindowSize(context);
        if (!MarkGroup(context, group.ids, false, false))
            return;
        refresh.objectId = id;
        refresh.now = context.GetNow();
        refresh.window = window;
        refresh.nextStep = 0;
    }
    int result = 0;
    try {
        const std::vector<Step> steps = StepsOf(group, refresh.now, refresh.window);
        StepContext stepContext(context, refresh.now);
        result = steps.empty() ? 0 : 1;
        while (refresh.nextStep < steps.size()) {
            if (context.IsStopping()) {
                refresh = KestrixGroupRefresh();
                return;
            }
            result = steps[refresh.nextStep](stepContext);
            ++refresh.nextStep;
            if (result != 1)
                break;
            if (refresh.nextStep < steps.size() && context.ShouldYield())
                return;
        }
    } catch (const VException& e) {
        KestrixLogException(context, e);
        result = 0;
    }
    refresh = KestrixGroupRefresh();
    if (context.IsStopping())
        return;
    MarkGroup(context, group.ids, true, result == 1);
}
