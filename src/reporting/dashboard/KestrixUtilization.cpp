// DO_Utilization: the billable hours of each user against the user's target, per month, quarter
// and year, with department and company rows summed from the rows just written.
#include "data/DatumValues.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"
#include "reporting/dashboard/KestrixContext.h"
#include "reporting/dashboard/KestrixRefresh.h"
#include "reporting/dashboard/KestrixRefreshers.h"
#include "reporting/dashboard/KestrixSource.h"

#include <cstdlib>
#include <string>

namespace {

using Vantrel::String;

VSQLQuery PeriodKey(int month, int quarter, int year) {
    return WhereAnd(WhereAnd(KestrixIntEqual(u"UtilizationMonth", month),
                             KestrixIntEqual(u"UtilizationQuarter", quarter)),
                    KestrixIntEqual(u"UtilizationYear", year));
}

// The days of a period and how many of them have passed by today.
struct Days {
    unsigned int elapsed = 0;
    unsigned int period = 0;
};

// Builds the rows of one period key.
class UtilizationRows {
public:
    UtilizationRows(KestrixContext& context, int month, int quarter, int year, Days days,
                    double tolerance)
        : m_context(context), m_rows(&context.GetDatabase(), u"DO_Utilization"), m_month(month),
          m_quarter(quarter), m_year(year), m_days(days), m_tolerance(tolerance),
          m_now(context.GetNow()) {}

    // A row with the period key, the names and the figures worked out from accrued and target.
    Row& Add(const String& firstName, const char16_t* lastName, const String& department,
             double accrued, double target, const VSQLDatum& revenue) {
        Row& row = *m_rows.AddRow();
        row.GetField(u"UtilizationMonth") = static_cast<int32_t>(m_month);
        row.GetField(u"UtilizationQuarter") = static_cast<int32_t>(m_quarter);
        row.GetField(u"UtilizationYear") = static_cast<int32_t>(m_year);
        row.GetField(u"FirstName").SetValue(firstName);
        row.GetField(u"LastName").SetValue(lastName);
        row.GetField(u"Department").SetValue(department);
        row.GetField(u"AccruedHours") = accrued;
        row.GetField(u"TargetHours") = target;
        row.GetField(u"Revenue") = NumberOrZero(revenue);
        row.GetField(u"BudgetPercentage") = target == 0 ? 0.0 : accrued / target * 100;
        row.GetField(u"UtilizationStatus") = static_cast<int32_t>(
            KestrixUtilizationStatus(accrued, target, m_tolerance, m_days.elapsed, m_days.period));
        row.GetField(u"OnTargetHours") = target * m_days.elapsed / m_days.period;
        row.GetField(u"LastTimeExecuted").SetValue(m_now);
        row.GetField(u"Disabled").SetBit(0);
        return row;
    }

    // A user row (or a row of the year, which sums rows of every level): the department from
    // DepartmentName, "No Department" without an id when it is null.
    void AddNamed(const Row& source, const char16_t* accruedField, const char16_t* targetField,
                  const char16_t* revenueField) {
        const VSQLDatum& departmentName = source.GetField(u"DepartmentName");
        const String lastName = TextOrEmpty(source.GetField(u"LastName"));
        Row& row =
            Add(TextOrEmpty(source.GetField(u"FirstName")), lastName.GetText(),
                departmentName.IsNull() ? String(u"No Department") : departmentName.ValueString(),
                NumberOrZero(source.GetField(accruedField)),
                NumberOrZero(source.GetField(targetField)), source.GetField(revenueField));
        if (!departmentName.IsNull())
            CopyDepartmentId(row, source);
        row.GetField(u"Disabled").SetBit(BitOrFalse(source.GetField(u"Disabled")) ? 1 : 0);
    }

    static void CopyDepartmentId(Row& row, const Row& source) {
        const VSQLDatum& id = source.GetField(u"DepartmentId");
        if (!id.IsNull())
            row.GetField(u"DepartmentId") = id.ValueInt();
    }

    // Inserts the rows added; false when a stop request came first.
    bool Insert() {
        if (m_context.IsStopping())
            return false;
        if (m_rows.GetRowCount() > 0)
            m_rows.Insert();
        m_rows.RemoveAllRows();
        return true;
    }

private:
    KestrixContext& m_context;
    VSQLRowSet m_rows;
    int m_month;
    int m_quarter;
    int m_year;
    Days m_days;
    double m_tolerance;
    sql_datetime m_now;
};

// A preference's decimal number; 0 when empty or not a number.
double DecimalOrZero(const String& text) {
    std::string narrow;
    for (char16_t c : text.GetView())
        narrow += c < 128 ? static_cast<char>(c) : '?';
    return std::strtod(narrow.c_str(), nullptr);
}

bool SkippedDisabled(const Row& source, double accrued, double target) {
    return BitOrFalse(source.GetField(u"Disabled")) && target == 0 && accrued == 0;
}

bool MonthRows(KestrixContext& context, int month, int year, Days days, double tolerance) {
    const VSQLQuery period = WhereAnd(KestrixIntEqual(u"Yr", year), KestrixIntEqual(u"Mth", month));
    UtilizationRows rows(context, month, 0, year, days, tolerance);
    const KestrixSource users(context,
                              KestrixIncludeOnlyApprovedHours(context) ? u"DO_VP_Utilization1"
                                                                       : u"DO_VP_Utilization",
                              period);
    for (int i = 0; i < users.GetCount(); ++i) {
        if (context.IsStopping())
            return false;
        const Row& user = users.Get(i);
        if (SkippedDisabled(user, NumberOrZero(user.GetField(u"AccruedHours")),
                            NumberOrZero(user.GetField(u"TargetHours"))))
            continue;
        rows.AddNamed(user, u"AccruedHours", u"TargetHours", u"Revenue");
    }
    if (!rows.Insert())
        return false;
    const KestrixSource departments(context, u"DO_VP_UtilizationForDept", period);
    for (int i = 0; i < departments.GetCount(); ++i) {
        if (context.IsStopping())
            return false;
        const Row& department = departments.Get(i);
        Row& row =
            rows.Add(TextOrEmpty(department.GetField(u"FirstName")), u"Department", String(u"root"),
                     NumberOrZero(department.GetField(u"TotalAccruedHours")),
                     NumberOrZero(department.GetField(u"TotalTargetHours")),
                     department.GetField(u"TotalRevenue"));
        UtilizationRows::CopyDepartmentId(row, department);
    }
    if (!rows.Insert())
        return false;
    const KestrixSource company(context, u"DO_VP_UtilizationForCompany", period);
    for (int i = 0; i < company.GetCount(); ++i) {
        if (context.IsStopping())
            return false;
        const Row& total = company.Get(i);
        rows.Add(String(u"The"), u"Company", String(u"company"),
                 NumberOrZero(total.GetField(u"TotalAccruedHours")),
                 NumberOrZero(total.GetField(u"TotalTargetHours")),
                 total.GetField(u"TotalRevenue"));
    }
    return rows.Insert();
}

bool QuarterRows(KestrixContext& context, int quarter, int year, Days days, double tolerance) {
    UtilizationRows rows(context, 0, quarter, year, days, tolerance);
    const KestrixSource users(context, u"DO_VP_UtilizationForQuarter",
                              WhereAnd(KestrixIntEqual(u"Yr", year),
                                       WhereAnd(KestrixIntEqual(u"StartMth", quarter * 3 - 2),
                                                KestrixIntEqual(u"EndMth", quarter * 3))));
    for (int i = 0; i < users.GetCount(); ++i) {
        if (context.IsStopping())
            return false;
        const Row& user = users.Get(i);
        if (SkippedDisabled(user, NumberOrZero(user.GetField(u"TotalAccruedHours")),
                            NumberOrZero(user.GetField(u"TotalTargetHours"))))
            continue;
        rows.AddNamed(user, u"TotalAccruedHours", u"TotalTargetHours", u"TotalRevenue");
    }
    if (!rows.Insert())
        return false;
    const VSQLQuery period =
        WhereAnd(KestrixIntEqual(u"Yr", year), KestrixIntEqual(u"Qrt", quarter));
    const KestrixSource departments(context, u"DO_VP_UtilizationForQrtDept", period);
    for (int i = 0; i < departments.GetCount(); ++i) {
        if (context.IsStopping())
            return false;
        const Row& department = departments.Get(i);
        const bool named = !department.GetField(u"DepartmentName").IsNull();
        Row& row = rows.Add(TextOrEmpty(department.GetField(u"FirstName")), u"Department",
                            String(named ? u"root" : u"No Department"),
                            NumberOrZero(department.GetField(u"TotalAccruedHours")),
                            NumberOrZero(department.GetField(u"TotalTargetHours")),
                            department.GetField(u"TotalRevenue"));
        if (named)
            UtilizationRows::CopyDepartmentId(row, department);
    }
    if (!rows.Insert())
        return false;
    const KestrixSource company(context, u"DO_VP_UtilizationForQrtComp", period);
    for (int i = 0; i < company.GetCount(); ++i) {
        if (context.IsStopping())
            return false;
        const Row& total = company.Get(i);
        // A quarter without hours has no company row.
        if (total.GetField(u"TotalAccruedHours").IsNull())
            break;
        rows.Add(String(u"The"), u"Company", String(u"company"),
                 NumberOrZero(total.GetField(u"TotalAccruedHours")),
                 NumberOrZero(total.GetField(u"TotalTargetHours")),
                 total.GetField(u"TotalRevenue"));
    }
    return rows.Insert();
}

bool YearRows(KestrixContext& context, int year, Days days, double tolerance) {
    UtilizationRows rows(context, 0, 0, year, days, tolerance);
    const KestrixSource all(
        context, u"DO_VP_UtilizationForMths",
        WhereAnd(KestrixIntEqual(u"Yr", year),
                 WhereAnd(KestrixIntEqual(u"StartMth", 1), KestrixIntEqual(u"EndMth", 12))));
    for (int i = 0; i < all.GetCount(); ++i) {
        if (context.IsStopping())
            return false;
        const Row& source = all.Get(i);
        if (BitOrFalse(source.GetField(u"Disabled")) &&
            NumberOrZero(source.GetField(u"TotalTargetHours")) == 0)
            continue;
        rows.AddNamed(source, u"TotalAccruedHours", u"TotalTargetHours", u"TotalRevenue");
    }
    return rows.Insert();
}

} // namespace

int KestrixUtilizationStatus(double accrued, double target, double tolerance,
                             unsigned int elapsedDays, unsigned int periodDays) {
    const double onTarget = periodDays == 0 ? target : target * elapsedDays / periodDays;
    if (accrued < onTarget - onTarget * tolerance * 0.01)
        return 1;
    return accrued >= onTarget ? 3 : 2;
}

int KestrixRefreshUtilization(KestrixContext& context, int month, int year, bool monthRows,
                              bool quarterRows, bool yearRows) {
    const sql_date today = context.GetNow().Date();
    const int quarter = QuarterOfMonth(month);
    const unsigned int monthDays = static_cast<unsigned int>(DaysInMonth(month, year));
    const Days monthSpan{today.Month() == month && today.Year() == year
                             ? static_cast<unsigned int>(today.Day())
                             : monthDays,
                         monthDays};
    const unsigned int quarterDays = static_cast<unsigned int>(DaysInQuarter(quarter, year));
    const Days quarterSpan{
        QuarterOfMonth(today.Month()) == quarter && today.Year() == year
            ? static_cast<unsigned int>(today.DaysBetween(sql_date(year, quarter * 3 - 2, 1)) + 1)
            : quarterDays,
        quarterDays};
    const unsigned int yearDays = DaysInMonth(2, year) == 29 ? 366 : 365;
    const Days yearSpan{today.Year() == year
                            ? static_cast<unsigned int>(today.DaysBetween(sql_date(year, 1, 1)) + 1)
                            : yearDays,
                        yearDays};

    ISQLDatabase& database = context.GetDatabase();
    // The old rows of each period go with the new ones, or not at all.
    VSQLTransaction transaction(&database);
    const struct {
        bool wanted;
        VSQLQuery key;
    } periods[] = {{monthRows, PeriodKey(month, 0, year)},
                   {quarterRows, PeriodKey(0, quarter, year)},
                   {yearRows, PeriodKey(0, 0, year)}};
    for (const auto& period : periods) {
        if (!period.wanted)
            continue;
        if (context.IsStopping())
            return 0;
        database.DeleteWhere(u"DO_Utilization", period.key);
    }
    const double tolerance =
        DecimalOrZero(KestrixGetSystemPreference(context, u"UtilizationTargetRange"));
    if (monthRows && !MonthRows(context, month, year, monthSpan, tolerance))
        return 0;
    if (quarterRows && !QuarterRows(context, quarter, year, quarterSpan, tolerance))
        return 0;
    if (yearRows && !YearRows(context, year, yearSpan, tolerance))
        return 0;
    transaction.Commit();
    return 1;
}
