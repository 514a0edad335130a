// The timesheet refreshers: the status of each timesheet period, who has not submitted, which
// approvers have timesheets waiting, and who submitted late repeatedly.
#include "data/DatumValues.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLTransaction.h"
#include "reporting/dashboard/KestrixContext.h"
#include "reporting/dashboard/KestrixRefreshers.h"
#include "reporting/dashboard/KestrixSource.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

using Vantrel::String;

// A count as the view gives it (an integer, or a number from a sum); 0 when null.
int IntOrZero(const VSQLDatum& value) {
    if (value.IsNull())
        return 0;
    switch (value.GetType()) {
    case TYPE_INT:
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
        return value.ValueInt();
    case TYPE_REAL:
        return static_cast<int>(value.ValueReal());
    default:
        return static_cast<int>(NumberOrZero(value));
    }
}

// The people rows of a view: names, address and flag copied, with the period id (and the
// extra integer field, when named).
int RebuildPeopleTable(KestrixContext& context, const char16_t* table, const char16_t* view,
                       const char16_t* extraField) {
    if (context.IsStopping())
        return 0;
    ISQLDatabase& database = context.GetDatabase();
    VSQLTransaction transaction(&database);
    database.DeleteAll(table);
    const KestrixSource people(context, view, nullptr);
    VSQLRowSet rows(&database, table);
    for (int i = 0; i < people.GetCount(); ++i) {
        if (context.IsStopping())
            return 0;
        const Row& person = people.Get(i);
        Row& row = *rows.AddRow();
        row.GetField(u"FirstName").SetValue(TextOrEmpty(person.GetField(u"FirstName")));
        row.GetField(u"LastName").SetValue(TextOrEmpty(person.GetField(u"LastName")));
        row.GetField(u"Email").SetValue(TextOrEmpty(person.GetField(u"Email")));
        row.GetField(u"DO_TimesheetPeriodId").Assign(person.GetField(u"TimesheetPeriodId"));
        row.GetField(u"Disabled").SetBit(BitOrFalse(person.GetField(u"Disabled")) ? 1 : 0);
        if (extraField)
            row.GetField(extraField) = static_cast<int32_t>(IntOrZero(person.GetField(extraField)));
    }
    if (context.IsStopping())
        return 0;
    if (rows.GetRowCount() > 0)
        rows.Insert();
    transaction.Commit();
    return 1;
}

// The count of the period's row in a per-period view, or none when it has not exactly one.
bool PeriodCount(KestrixContext& context, const char16_t* view, const char16_t* field,
                 const Row& period, int& count) {
    const VSQLQuery same = WhereAnd(WhereEqual(u"EndDate", period.GetField(u"EndDate")),
                                    WhereEqual(u"StartDate", period.GetField(u"StartDate")));
    const KestrixSource rows(context, view, &same);
    if (rows.GetCount() != 1)
        return false;
    count = IntOrZero(rows.Get(0).GetField(field));
    return true;
}

} // namespace

int KestrixRefreshTimesheetMissing(KestrixContext& context) {
    return RebuildPeopleTable(context, u"DO_TimesheetMissing", u"DO_V_TsMissing", nullptr);
}

int KestrixRefreshTimesheetUnapproved(KestrixContext& context) {
    return RebuildPeopleTable(context, u"DO_TimesheetUnapproved", u"DO_V_TsUnapproved",
                              u"NumberOfTimesheets");
}

int KestrixRefreshTimesheetStatus(KestrixContext& context) {
    ISQLDatabase& database = context.GetDatabase();
    // The two people tables refer to the periods' new ids: all three change together.
    VSQLTransaction transaction(&database);
    database.DeleteAll(u"DO_TimesheetMissing");
    database.DeleteAll(u"DO_TimesheetUnapproved");
    database.DeleteAll(u"DO_TimesheetPeriod");
    const KestrixSource periods(context, u"DO_V_TsPeriodTotal", nullptr);
    // Oldest first, so that the newest period gets the highest id.
    std::vector<int> order(static_cast<size_t>(periods.GetCount()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&periods](int a, int b) {
        const Row& left = periods.Get(a);
        const Row& right = periods.Get(b);
        const int byStart = left.GetField(u"StartDate").Compare(right.GetField(u"StartDate"));
        return byStart != 0 ? byStart < 0
                            : left.GetField(u"EndDate").Compare(right.GetField(u"EndDate")) < 0;
    });
    VSQLRowSet rows(&database, u"DO_TimesheetPeriod");
    for (int i : order) {
        if (context.IsStopping())
            return 0;
        const Row& period = periods.Get(i);
        const int total = IntOrZero(period.GetField(u"TotalTimesheet"));
        int submitted = 0;
        int approved = 0;
        double submittedShare = 0;
        double approvedShare = 0;
        if (total != 0) {
            if (PeriodCount(context, u"DO_V_TsPeriodSubmitted", u"TotalSubmitted", period,
                            submitted))
                submittedShare = submitted * 100.0 / total;
            if (PeriodCount(context, u"DO_V_TsPeriodApproved", u"TotalApproved", period, approved))
                approvedShare = approved * 100.0 / total;
        }
        Row& row = *rows.AddRow();
        row.GetField(u"StartDate").Assign(period.GetField(u"StartDate"));
        row.GetField(u"EndDate").Assign(period.GetField(u"EndDate"));
        row.GetField(u"SubmittedPercentage") = submittedShare;
        row.GetField(u"ApprovedPercentage") = approvedShare;
        row.GetField(u"Submitted") = static_cast<int32_t>(submitted);
        row.GetField(u"Approved") = static_cast<int32_t>(approved);
    }
    if (context.IsStopping())
        return 0;
    if (rows.GetRowCount() > 0)
        rows.Insert();
    if (KestrixRefreshTimesheetMissing(context) == 0 ||
        KestrixRefreshTimesheetUnapproved(context) == 0)
        return 0;
    transaction.Commit();
    return 1;
}

int KestrixRefreshRepeatOffenders(KestrixContext& context, int lastPeriods) {
    ISQLDatabase& database = context.GetDatabase();
    VSQLTransaction transaction(&database);
    const VSQLDatum two = VSQLInt::VSQLIntFromValue(2);
    const VSQLQuery own = lastPeriods == 2
                              ? WhereEqual(u"NumberOfTimes", two)
                              : WhereGreaterEqual(u"NumberOfTimes", VSQLInt::VSQLIntFromValue(3));
    if (context.IsStopping())
        return 0;
    database.DeleteWhere(u"DO_RepeatOffenders", own);
    // Stopped: nothing is kept, and the stop request keeps the object from being marked.
    if (KestrixRefreshTimesheetStatus(context) == 0)
        return 1;

    VSQLRowSet periods(&database, u"DO_TimesheetPeriod");
    periods.Select(
        WhereLessEqual(u"StartDate", VSQLDate::VSQLDateFromValue(context.GetNow().Date())));
    // The newest period first.
    periods.Sort(periods.GetFieldIndex(u"Id"), 1);
    const int count = periods.GetRowCount();
    int windowRow = -1;
    int least = 2;
    if (lastPeriods == 2 && count > 2) {
        windowRow = 2;
    } else if (lastPeriods == 5 && count > 5) {
        windowRow = 4;
        least = 3;
    } else if (lastPeriods == 5 && count >= 3) {
        windowRow = count - 1;
        least = 3;
    }
    VSQLRowSet rows(&database, u"DO_RepeatOffenders");
    if (windowRow >= 0) {
        const Row& oldest = periods.GetRow(windowRow);
        const VSQLQuery from =
            WhereEqual(u"TimesheetPeriodId",
                       VSQLReference::VSQLReferenceFromValue(oldest.GetField(u"Id").Value()));
        const KestrixSource offenders(context, u"DO_VP_RepeatOffenders", &from);
        for (int i = 0; i < offenders.GetCount(); ++i) {
            if (context.IsStopping())
                return 0;
            const Row& offender = offenders.Get(i);
            const int times = IntOrZero(offender.GetField(u"NumberOfTimes"));
            if (times < least)
                continue;
            Row& row = *rows.AddRow();
            for (const char16_t* field : {u"FirstName", u"LastName", u"Email", u"SupervisorEmail"})
                row.GetField(field).SetValue(TextOrEmpty(offender.GetField(field)));
            row.GetField(u"NumberOfTimes") = static_cast<int32_t>(times);
            row.GetField(u"StartTimesheetPeriod").Assign(oldest.GetField(u"StartDate"));
            row.GetField(u"EndTimesheetPeriod").Assign(periods.GetRow(1).GetField(u"EndDate"));
            row.GetField(u"Disabled").SetBit(BitOrFalse(offender.GetField(u"Disabled")) ? 1 : 0);
        }
    }
    if (context.IsStopping())
        return 0;
    if (rows.GetRowCount() > 0)
        rows.Insert();
    transaction.Commit();
    return 1;
}
