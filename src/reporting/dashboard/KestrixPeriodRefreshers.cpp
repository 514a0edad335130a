// The refreshers of one calendar period: revenue per client, time off by type and the hours
// summary, each keyed by (month, quarter, year).
#include "data/DatumValues.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLTransaction.h"
#include "reporting/dashboard/KestrixContext.h"
#include "reporting/dashboard/KestrixRefreshers.h"
#include "reporting/dashboard/KestrixSource.h"

#include <map>
#include <vector>

namespace {

using Vantrel::String;

// The key's three columns, named by the table's prefix.
struct KeyColumns {
    const char16_t* month;
    const char16_t* quarter;
    const char16_t* year;
};

// The same names serve the deletion of a period's old rows and the filling of its new ones.
constexpr KeyColumns kRevenueKey{u"RevenueMonth", u"RevenueQuarter", u"RevenueYear"};
constexpr KeyColumns kTimeOffKey{u"TimeOffMonth", u"TimeOffQuarter", u"TimeOffYear"};
constexpr KeyColumns kHoursKey{u"BillingHourMonth", u"BillingHourQuarter", u"BillingHourYear"};

// All three parts must match, so months, quarters and years can share a table: the key (0, 1,
// 2024) leaves the rows of (1, 0, 2024) alone.
VSQLQuery KeyCondition(const KeyColumns& columns, const KestrixPeriodKey& key) {
    return WhereAnd(WhereAnd(KestrixIntEqual(columns.month, key.month),
                             KestrixIntEqual(columns.quarter, key.quarter)),
                    KestrixIntEqual(columns.year, key.year));
}

// Parts that do not apply are stored as 0, not null, so that KeyCondition finds the rows again at
// the next refresh.
void SetKey(Row& row, const KeyColumns& columns, const KestrixPeriodKey& key) {
    row.GetField(columns.month) = static_cast<int32_t>(key.month);
    row.GetField(columns.quarter) = static_cast<int32_t>(key.quarter);
    row.GetField(columns.year) = static_cast<int32_t>(key.year);
}

// The department of a source row: its name and id, or "No Department" without an id.
void SetDepartment(Row& row, const Row& source, const char16_t* nameField) {
    // The name decides: when it is null the id is not written either, and a name with a null id is
    // stored alone.
    const VSQLDatum& name = source.GetField(nameField);
    if (name.IsNull()) {
        row.GetField(u"FirstName").SetValue(u"No Department");
        return;
    }
    row.GetField(u"FirstName").SetValue(name.ValueString());
    const VSQLDatum& id = source.GetField(u"DepartmentId");
    if (!id.IsNull())
        row.GetField(u"DepartmentId") = static_cast<int32_t>(id.Value());
}

// Replaces the period's rows by the new ones in one transaction; false when a stop request
// came before the insert (the old rows stay).
class PeriodRebuild {
public:
    // The transaction is a member and so exists before the body runs, which puts the deletion
    // inside it. A refresher can then return at any point without calling Finish and leave the old
    // rows in place.
    PeriodRebuild(KestrixContext& context, const char16_t* table, const KeyColumns& columns,
                  const KestrixPeriodKey& key)
        : m_context(context), m_transaction(&context.GetDatabase()),
          m_rows(&context.GetDatabase(), table), m_columns(columns), m_key(key) {
        context.GetDatabase().DeleteWhere(table, KeyCondition(columns, key));
    }
    // The row comes with its period key filled in and is held in memory until Finish; callers set
    // the other fields.
    Row& Add() {
        Row& row = *m_rows.AddRow();
        SetKey(row, m_columns, m_key);
        return row;
    }
    VSQLRowSet& Rows() { return m_rows; }
    bool Finish() {
        // The last chance to stop: after this the rows are inserted and committed.
        if (m_context.IsStopping())
            return false;
        // With no new rows the deletion is still committed, so the period ends up empty instead of
        // keeping outdated rows.
        if (m_rows.GetRowCount() > 0)
            m_rows.Insert();
        m_transaction.Commit();
        return true;
    }

private:
    KestrixContext& m_context;
    VSQLTransaction m_transaction;
    VSQLRowSet m_rows;
    KeyColumns m_columns;
    KestrixPeriodKey m_key;
};

} // namespace

// Turns a date range into the key its rows are stored under, with the year taken from the first
// date. Only months and years are looked at, so 10 to 20 March 2024 gives (3, 0, 2024), just as
// the full month does.
KestrixPeriodKey KestrixClassifyPeriod(const sql_date& first, const sql_date& last,
                                       bool revenueRule) {
    const int year = first.Year();
    if (first.Month() == last.Month() && first.Year() == last.Year())
        return {first.Month(), 0, year};
    const bool wholeYear = first.Month() == 1 && last.Month() == 12;
    const bool sameQuarter = QuarterOfMonth(first.Month()) == QuarterOfMonth(last.Month()) &&
                             first.Year() == last.Year();
    // The revenue rule files every longer range that does not run from January to December under
    // the quarter of its first month; otherwise both ends must lie in the same quarter. February
    // to June 2024 is (0, 1, 2024) for revenue but (0, 0, 2024) for the others.
    if (revenueRule ? !wholeYear : sameQuarter)
        return {0, QuarterOfMonth(first.Month()), year};
    return {0, 0, year};
}

// Passes over the clients twice, because each one's share of revenue needs the total first, then
// over the new rows for the shares of profit, and ends with two summary rows. Returns 1 once the
// rows are committed and 0 when stopped.
int KestrixRefreshRevenue(KestrixContext& context, const sql_date& first, const sql_date& last) {
    const KestrixPeriodKey key = KestrixClassifyPeriod(first, last, true);
    if (context.IsStopping())
        return 0;
    PeriodRebuild rebuild(context, u"DO_Revenue", kRevenueKey, key);
    const VSQLQuery period = KestrixPeriodParameters(first, last);
    const KestrixSource clients(
        context, KestrixSourceName(context, u"DO_VP_Revenue", u"DO_VP_Revenue1"), &period);
    double totalRevenue = 0;
    for (int i = 0; i < clients.GetCount(); ++i) {
        if (context.IsStopping())
            return 0;
        // Revenue and cost are both scaled by 0.001, so they can be subtracted: 5000 becomes 5.
        // The percentages do not depend on the factor, but changing it in one place alone would
        // distort the profit.
        totalRevenue += NumberOrZero(clients.Get(i).GetField(u"Revenue")) * 0.001;
    }
    // The cost of every client of the period in one statement: one per client would read the
    // period's entries once per client.
    const KestrixSource costs(
        context,
        KestrixSourceName(context, u"DO_VP_ProjectCostPerClient", u"DO_VP_ProjectCostPerClient1"),
        &period);
    // Holds one cost per client id; if an id came twice, the later row would replace the earlier
    // one.
    std::map<uint32_t, double> costOf;
    for (int i = 0; i < costs.GetCount(); ++i) {
        const VSQLDatum& id = costs.Get(i).GetField(u"ClientId");
        if (!id.IsNull())
            costOf[id.Value()] = NumberOrZero(costs.Get(i).GetField(u"HomeCostAmount")) * 0.001;
    }
    double totalProfit = 0;
    String lastSymbol;
    for (int i = 0; i < clients.GetCount(); ++i) {
        if (context.IsStopping())
            return 0;
        const Row& client = clients.Get(i);
        const double revenue = NumberOrZero(client.GetField(u"Revenue")) * 0.001;
        const VSQLDatum& clientId = client.GetField(u"ClientId");
        // A client without an id or without a cost row has cost 0, so its profit equals its
        // revenue. The null test comes first because a null id has no value to look up.
        const auto cost = clientId.IsNull() ? costOf.end() : costOf.find(clientId.Value());
        const double profit = revenue - (cost != costOf.end() ? cost->second : 0.0);
        totalProfit += profit;
        // The symbol of the last client read also goes into the Total Revenue row; it stays empty
        // when there are no clients.
        lastSymbol = TextOrEmpty(client.GetField(u"HomeCurrencySymbol"));
        Row& row = rebuild.Add();
        row.GetField(u"Name").SetValue(TextOrEmpty(client.GetField(u"Name")));
        row.GetField(u"Revenue") = revenue;
        // Revenue 2 of a total of 8 gives 25. A total of 0 gives 0 instead of a division by zero.
        row.GetField(u"RevenuePercentage") = totalRevenue == 0 ? 0.0 : revenue / totalRevenue * 100;
        row.GetField(u"Aggregated").SetBit(0);
        row.GetField(u"Profit") = profit;
        row.GetField(u"HomeCurrencySymbol").SetValue(lastSymbol);
    }
    VSQLRowSet& rows = rebuild.Rows();
    double revenueSum = 0;
    // Needs a loop of its own because totalProfit is complete only now. Losses count with their
    // sign: profits of 6 and -2 total 4 and give 150 and -50 percent.
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        if (context.IsStopping())
            return 0;
        Row& row = rows.GetRow(i);
        const double profit = NumberOrZero(row.GetField(u"Profit"));
        revenueSum += NumberOrZero(row.GetField(u"Revenue"));
        row.GetField(u"ProfitPercentage") = totalProfit == 0 ? 0.0 : profit / totalProfit * 100;
    }
    // Taken before the summary rows are added, which would otherwise be counted as clients.
    const int clientCount = rows.GetRowCount();
    // The two summary rows are written even for a period without clients, then with zeros.
    // Aggregated 1 tells them from the client rows, which carry 0.
    Row& total = rebuild.Add();
    total.GetField(u"Name").SetValue(u"Total Revenue");
    total.GetField(u"Revenue") = revenueSum;
    total.GetField(u"RevenuePercentage") = 0.0;
    total.GetField(u"ProfitPercentage") = 0.0;
    total.GetField(u"Aggregated").SetBit(1);
    total.GetField(u"Profit") = totalProfit;
    total.GetField(u"HomeCurrencySymbol").SetValue(lastSymbol);
    Row& customers = rebuild.Add();
    customers.GetField(u"Name").SetValue(u"Total Customers");
    customers.GetField(u"Revenue") = 0.0;
    customers.GetField(u"RevenuePercentage") = 0.0;
    customers.GetField(u"ProfitPercentage") = 0.0;
    customers.GetField(u"TotalValue") = static_cast<int32_t>(clientCount);
    customers.GetField(u"Aggregated").SetBit(1);
    customers.GetField(u"Profit") = 0.0;
    return rebuild.Finish() ? 1 : 0;
}

// Writes a row per department and time-off type, then the company's rows under the name "All". The
// departments must come first, because their loop adds up the vacation allowance that the
// company's row shows.
int KestrixRefreshTimeOffByTypes(KestrixContext& context, const sql_date& first,
                                 const sql_date& last) {
    const KestrixPeriodKey key = KestrixClassifyPeriod(first, last, false);
    PeriodRebuild rebuild(context, u"DO_TimeOffByTypes", kTimeOffKey, key);
    // Read without a period condition, unlike the sources of days taken.
    const KestrixSource allowances(context, u"DO_V_VacationForDept", nullptr);
    const VSQLQuery period = KestrixPeriodParameters(first, last);
    // Read once, so that the rows of one refresh carry the same time.
    const sql_datetime now = context.GetNow();
    // The type whose allowance the vacation view sums: its Total is the days allowed.
    constexpr int kVacation = 1;
    double companyVacation = 0;
    const KestrixSource departments(
        context, KestrixSourceName(context, u"DO_VP_TimeOffByTypes", u"DO_VP_TimeOffByTypes1"),
        &period);
    for (int i = 0; i < departments.GetCount(); ++i) {
        if (context.IsStopping())
            return 0;
        const Row& source = departments.Get(i);
        const double taken = NumberOrZero(source.GetField(u"DaysTaken"));
        const VSQLDatum& type = source.GetField(u"TimeOffId");
        const bool vacation = !type.IsNull() && type.ValueInt() == kVacation;
        const Row* allowance = nullptr;
        const VSQLDatum& departmentId = source.GetField(u"DepartmentId");
        // Takes the first allowance row of the department. A null department id skips the search
        // and leaves allowance null.
        for (int k = 0; k < allowances.GetCount() && !departmentId.IsNull(); ++k) {
            const VSQLDatum& id = allowances.Get(k).GetField(u"DepartmentId");
            if (!id.IsNull() && id.Value() == departmentId.Value()) {
                allowance = &allowances.Get(k);
                break;
            }
        }
        // For types other than vacation, Total repeats the days taken: 3 days of another type give
        // Duration 3 and Total 3. For vacation it is the allowance, so 3 days taken of 20 give 3
        // and 20, and a missing allowance gives 0.
        double total = taken;
        if (vacation) {
            total = allowance ? NumberOrZero(allowance->GetField(u"TotalVDays")) : 0.0;
            // Sums over the vacation rows of this source, so a department without one adds
            // nothing.
            companyVacation += total;
        }
        Row& row = rebuild.Add();
        SetDepartment(row, source, u"DepartmentName");
        row.GetField(u"LastName").SetValue(u"Department");
        row.GetField(u"Department").SetValue(u"root");
        row.GetField(u"TimeOffType").SetValue(TextOrEmpty(source.GetField(u"TimeOffType")));
        row.GetField(u"Duration") = taken;
        row.GetField(u"Total") = total;
        row.GetField(u"LastTimeExecuted").SetValue(now);
    }
    const KestrixSource company(
        context,
        KestrixSourceName(context, u"DO_VP_TimeOffByTypesForComp", u"DO_VP_TimeOffByTypesForComp1"),
        &period);
    for (int i = 0; i < company.GetCount(); ++i) {
        if (context.IsStopping())
            return 0;
        const Row& source = company.Get(i);
        const double taken = NumberOrZero(source.GetField(u"DaysTaken"));
        const VSQLDatum& type = source.GetField(u"TimeOffId");
        Row& row = rebuild.Add();
        row.GetField(u"FirstName").SetValue(u"All");
        row.GetField(u"LastName").SetValue(u"Department");
        row.GetField(u"Department").SetValue(u"root");
        row.GetField(u"TimeOffType").SetValue(TextOrEmpty(source.GetField(u"TimeOffType")));
        row.GetField(u"Duration") = taken;
        // Departments with allowances of 20 and 15 give the company's vacation row a Total of 35;
        // other types again repeat the days taken.
        row.GetField(u"Total") =
            !type.IsNull() && type.ValueInt() == kVacation ? companyVacation : taken;
        row.GetField(u"LastTimeExecuted").SetValue(now);
    }
    return rebuild.Finish() ? 1 : 0;
}

// Splits each source row, which holds its hours in three columns, into three rows of one type
// each. Two departments and one company row thus become nine rows.
int KestrixRefreshBillingHourSummary(KestrixContext& context, const sql_date& first,
                                     const sql_date& last) {
    const KestrixPeriodKey key = KestrixClassifyPeriod(first, last, false);
    PeriodRebuild rebuild(context, u"DO_BillingHourSummary", kHoursKey, key);
    const VSQLQuery period = KestrixPeriodParameters(first, last);
    const sql_datetime now = context.GetNow();
    // Each text is both the source column to read and the value stored in BillingHourType, so
    // changing one changes both.
    const char16_t* const types[] = {u"Billable", u"NonBillable", u"TimeOff"};
    const KestrixSource departments(
        context, KestrixSourceName(context, u"DO_VP_BillingHrSummary", u"DO_VP_BillingHrSummary1"),
        &period);
    const KestrixSource company(context,
                                KestrixSourceName(context, u"DO_VP_BillingHrSummaryForComp",
                                                  u"DO_VP_BillingHrSummaryForComp1"),
                                &period);
    for (const KestrixSource* source : {&departments, &company}) {
        for (int i = 0; i < source->GetCount(); ++i) {
            const Row& hours = source->Get(i);
            for (const char16_t* type : types) {
                if (context.IsStopping())
                    return 0;
                Row& row = rebuild.Add();
                // The address of the source tells company rows from department rows; the rest of
                // the row is filled alike.
                if (source == &company)
                    row.GetField(u"FirstName").SetValue(u"All");
                else
                    SetDepartment(row, hours, u"DepartmentName");
                row.GetField(u"LastName").SetValue(u"Department");
                row.GetField(u"Department").SetValue(u"root");
                row.GetField(u"BillingHourType").SetValue(type);
                row.GetField(u"TotalHours") = NumberOrZero(hours.GetField(type));
                row.GetField(u"LastTimeExecuted").SetValue(now);
            }
        }
    }
    return rebuild.Finish() ? 1 : 0;
}
