// The refreshers that rebuild their table once a refresh: vacation per user and department,
// project status per task and project, and project productivity per period.
#include "data/DatumValues.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLTransaction.h"
#include "reporting/dashboard/KestrixContext.h"
#include "reporting/dashboard/KestrixRefresh.h"
#include "reporting/dashboard/KestrixRefreshers.h"
#include "reporting/dashboard/KestrixSource.h"

namespace {

using Vantrel::String;

// Inserts the rows when there are any; false when a stop request came first.
bool InsertRows(KestrixContext& context, VSQLRowSet& rows) {
    if (context.IsStopping())
        return false;
    if (rows.GetRowCount() > 0)
        rows.Insert();
    rows.RemoveAllRows();
    return true;
}

double Percentage(double part, double whole) {
    return whole == 0 ? 0.0 : part / whole * 100;
}

void AddProjectStatusRow(VSQLRowSet& rows, const Row& source, const char16_t* task,
                         const char16_t* project, const char16_t* leader, const char16_t* hours,
                         const char16_t* target, const char16_t* cost, const char16_t* estimate,
                         const char16_t* estimateSymbol) {
    const double actualCost = NumberOrZero(source.GetField(cost));
    const double estimatedCost = NumberOrZero(source.GetField(estimate));
    Row& row = *rows.AddRow();
    row.GetField(u"Task").SetValue(TextOrEmpty(source.GetField(task)));
    row.GetField(u"Project").SetValue(TextOrEmpty(source.GetField(project)));
    row.GetField(u"ProjectLeader").SetValue(TextOrEmpty(source.GetField(leader)));
    row.GetField(u"ActualHours") = NumberOrZero(source.GetField(hours));
    row.GetField(u"TargetHours") = NumberOrZero(source.GetField(target));
    row.GetField(u"ActualCost") = actualCost;
    row.GetField(u"EstimatedCost") = estimatedCost;
    row.GetField(u"CostPercentage") = Percentage(actualCost, estimatedCost);
    row.GetField(u"HomeCurrencySymbol")
        .SetValue(TextOrEmpty(source.GetField(u"HomeCurrencySymbol")));
    row.GetField(u"EstimatedCostCurrencySymbol")
        .SetValue(TextOrEmpty(source.GetField(estimateSymbol)));
    row.GetField(u"Disabled").SetBit(BitOrFalse(source.GetField(u"pl_disabled")) ? 1 : 0);
}

VSQLQuery IntAtLeast(const char16_t* field, int value) {
    return WhereGreaterEqual(field, VSQLInt::VSQLIntFromValue(value));
}

} // namespace

int KestrixRefreshUserTimeOff(KestrixContext& context) {
    if (context.IsStopping())
        return 0;
    ISQLDatabase& database = context.GetDatabase();
    VSQLTransaction transaction(&database);
    database.DeleteAll(u"DO_UserTimeOff");
    VSQLRowSet rows(&database, u"DO_UserTimeOff");
    const KestrixSource users(
        context, KestrixSourceName(context, u"DO_V_UserVacation", u"DO_V_UserVacation1"), nullptr);
    for (int i = 0; i < users.GetCount(); ++i) {
        if (context.IsStopping())
            return 0;
        const Row& user = users.Get(i);
        Row& row = *rows.AddRow();
        row.GetField(u"FirstName").SetValue(TextOrEmpty(user.GetField(u"FirstName")));
        row.GetField(u"LastName").SetValue(TextOrEmpty(user.GetField(u"LastName")));
        const VSQLDatum& department = user.GetField(u"DepartmentName");
        row.GetField(u"Department")
            .SetValue(department.IsNull() ? String(u"No Department") : department.ValueString());
        const VSQLDatum& departmentId = user.GetField(u"DepartmentId");
        if (!department.IsNull() && !departmentId.IsNull())
            row.GetField(u"DepartmentId") = static_cast<int32_t>(departmentId.Value());
        row.GetField(u"VacationDays") = NumberOrZero(user.GetField(u"TotalDaysAllowed"));
        row.GetField(u"ResetDate").Assign(user.GetField(u"ResetDate"));
        row.GetField(u"VacationDaysRemaining") = NumberOrZero(user.GetField(u"DaysRemaining"));
        row.GetField(u"Disabled").SetBit(BitOrFalse(user.GetField(u"Disabled")) ? 1 : 0);
    }
    if (!InsertRows(context, rows))
        return 0;
    const KestrixSource departments(context, u"DO_V_UserVacationForDept", nullptr);
    for (int i = 0; i < departments.GetCount(); ++i) {
        if (context.IsStopping())
            return 0;
        const Row& department = departments.Get(i);
        const VSQLDatum& id = department.GetField(u"DepartmentId");
        Row& row = *rows.AddRow();
        row.GetField(u"FirstName").SetValue(TextOrEmpty(department.GetField(u"Department")));
        if (!id.IsNull())
            row.GetField(u"DepartmentId") = static_cast<int32_t>(id.Value());
        row.GetField(u"LastName").SetValue(u"Department");
        row.GetField(u"Department").SetValue(u"root");
        row.GetField(u"VacationDays") = NumberOrZero(department.GetField(u"TotalVDays"));
        row.GetField(u"VacationDaysRemaining") =
            NumberOrZero(department.GetField(u"TotalVDaysRemaining"));
        row.GetField(u"Disabled").SetBit(0);
    }
    if (!InsertRows(context, rows))
        return 0;
    transaction.Commit();
    return 1;
}

int KestrixRefreshProjectStatus(KestrixContext& context) {
    ISQLDatabase& database = context.GetDatabase();
    VSQLTransaction transaction(&database);
    database.DeleteAll(u"DO_ProjectStatus");
    VSQLRowSet rows(&database, u"DO_ProjectStatus");
    const KestrixSource tasks(
        context, KestrixSourceName(context, u"DO_V_ProjectStatus", u"DO_V_ProjectStatus1"),
        nullptr);
    for (int i = 0; i < tasks.GetCount(); ++i) {
        if (context.IsStopping())
            return 0;
        AddProjectStatusRow(rows, tasks.Get(i), u"TaskName", u"ProjectName", u"pl_name",
                            u"Total_Hours", u"EstimatedHours", u"Home_Cost_Amount",
                            u"EstimatedCost", u"EstimatedCostCurrencySymbol");
    }
    if (!InsertRows(context, rows))
        return 0;
    const KestrixSource projects(context, u"DO_V_ProjectSummary", nullptr);
    for (int i = 0; i < projects.GetCount(); ++i) {
        if (context.IsStopping())
            return 0;
        // A project row shows its amounts in the home currency only.
        AddProjectStatusRow(rows, projects.Get(i), u"Task", u"ProjectName", u"ProjectLeader",
                            u"TotalActualHours", u"TotalTargetHours", u"TotalActualCost",
                            u"TotalEstimatedCost", u"HomeCurrencySymbol");
    }
    if (!InsertRows(context, rows))
        return 0;
    transaction.Commit();
    return 1;
}

std::vector<KestrixProjectUtilizationStep> KestrixProjectUtilizationSteps(const sql_date& first,
                                                                          const sql_date& last) {
    std::vector<KestrixProjectUtilizationStep> steps;
    if (last < first)
        return steps;
    const auto clip = [&](const sql_date& from, const sql_date& to) {
        return std::pair{from < first ? first : from, last < to ? last : to};
    };
    const int firstIndex = first.Year() * 12 + first.Month() - 1;
    const int lastIndex = last.Year() * 12 + last.Month() - 1;
    for (int index = firstIndex; index <= lastIndex; ++index) {
        const int year = index / 12;
        const int month = index % 12 + 1;
        const auto [from, to] =
            clip(sql_date(year, month, 1), sql_date(year, month, DaysInMonth(month, year)));
        steps.push_back({from, to, 2, month, 0, year});
    }
    for (int index = firstIndex / 3; index <= lastIndex / 3; ++index) {
        const int year = index / 4;
        const int quarter = index % 4 + 1;
        const auto [from, to] = clip(sql_date(year, quarter * 3 - 2, 1),
                                     sql_date(year, quarter * 3, DaysInMonth(quarter * 3, year)));
        steps.push_back({from, to, 5, 0, quarter, year});
    }
    for (int year = first.Year(); year <= last.Year(); ++year) {
        const auto [from, to] = clip(sql_date(year, 1, 1), sql_date(year, 12, 31));
        steps.push_back({from, to, 6, 0, 0, year});
    }
    return steps;
}

int KestrixRefreshProjectUtilizationStep(KestrixContext& context,
                                         const KestrixProjectUtilizationStep& step) {
    if (context.IsStopping())
        return 0;
    ISQLDatabase& database = context.GetDatabase();
    VSQLTransaction transaction(&database);
    VSQLQuery replaced = WhereAnd(WhereAnd(KestrixIntEqual(u"UtilizationYear", step.year),
                                           KestrixIntEqual(u"UtilizationMonth", step.month)),
                                  KestrixIntEqual(u"UtilizationQuarter", step.quarter));
    // The year's last step also drops the rows of its months and quarters after the range,
    // which a refresh up to today finds no entries for.
    if (step.interval == 6) {
        const int lastMonth = step.last.Month();
        replaced = WhereOr(
            replaced,
            WhereAnd(KestrixIntEqual(u"UtilizationYear", step.year),
                     WhereOr(IntAtLeast(u"UtilizationMonth", lastMonth + 1),
                             IntAtLeast(u"UtilizationQuarter", QuarterOfMonth(lastMonth) + 1))));
    }
    database.DeleteWhere(u"DO_ProjectUtilization", replaced);
    const sql_datetime now = context.GetNow();
    const bool approved = KestrixIncludeOnlyApprovedHours(context);
    VSQLRowSet rows(&database, u"DO_ProjectUtilization");
    const int interval = step.interval;
    {
        const VSQLQuery parameters = WhereAnd(KestrixPeriodParameters(step.first, step.last),
                                              KestrixIntEqual(u"IntervalType", interval));
        // The user rows carry the user's disabled flag; the project and client rows none.
        const struct {
            const char16_t* name;
            bool perUser;
        } sources[] = {
            {approved ? u"DO_VP_ProjectUtilization1" : u"DO_VP_ProjectUtilization", true},
            {approved ? u"DO_VP_ProjUtiByProjClient1" : u"DO_VP_ProjUtiByProjClient", false}};
        for (const auto& source : sources) {
            const KestrixSource read(context, source.name, &parameters);
            for (int i = 0; i < read.GetCount(); ++i) {
                if (context.IsStopping())
                    return 0;
                const Row& hours = read.Get(i);
                const sql_date day = hours.GetField(u"EntryDate").ValueDate();
                const double billable = NumberOrZero(hours.GetField(u"BillableHours"));
                const double total = NumberOrZero(hours.GetField(u"TotalHours"));
                Row& row = *rows.AddRow();
                row.GetField(u"UtilizationMonth") =
                    static_cast<int32_t>(interval == 2 ? day.Month() : 0);
                row.GetField(u"UtilizationQuarter") =
                    static_cast<int32_t>(interval == 5 ? QuarterOfMonth(day.Month()) : 0);
                row.GetField(u"UtilizationYear") = static_cast<int32_t>(day.Year());
                for (const char16_t* field : {u"Project", u"Client", u"FirstName", u"LastName"})
                    row.GetField(field).SetValue(TextOrEmpty(hours.GetField(field)));
                row.GetField(u"BillableHours") = billable;
                row.GetField(u"NonBillableHours") =
                    NumberOrZero(hours.GetField(u"NonBillableHours"));
                row.GetField(u"TotalHours") = total;
                row.GetField(u"EstimatedHours") = NumberOrZero(hours.GetField(u"TEstimatedHours"));
                row.GetField(u"HomeBillableAmount") =
                    NumberOrZero(hours.GetField(u"HomeBillableAmount"));
                row.GetField(u"HomeEstimatedAmount") =
                    NumberOrZero(hours.GetField(u"HomeEstimatedAmount"));
                row.GetField(u"HourPercentage") = Percentage(billable, total);
                row.GetField(u"CostPercentage") = 0.0;
                row.GetField(u"UtilizationStatus") = static_cast<int32_t>(0);
                row.GetField(u"OnTargetHours") = 0.0;
                row.GetField(u"LastTimeExecuted").SetValue(now);
                row.GetField(u"Disabled")
                    .SetBit(source.perUser && BitOrFalse(hours.GetField(u"Disabled")) ? 1 : 0);
            }
            if (!InsertRows(context, rows))
                return 0;
        }
    }
    transaction.Commit();
    return 1;
}

int KestrixRefreshProjectUtilization(KestrixContext& context, const sql_date& first,
                                     const sql_date& last) {
    for (const KestrixProjectUtilizationStep& step : KestrixProjectUtilizationSteps(first, last))
        if (KestrixRefreshProjectUtilizationStep(context, step) != 1)
            return 0;
    return 1;
}
