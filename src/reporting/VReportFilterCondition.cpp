#include "reporting/IReportSession.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportFilters.h"

using Vantrel::String;

namespace {

constexpr const char16_t* kAllTasks = u"includealltasks";

VSQLReference Id(const String& text) {
    return VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(ReadReportInteger(text)));
}

VSQLInt Number(int n) {
    return VSQLInt::VSQLIntFromValue(n);
}

VSQLQuery Always() {
    return WhereValuesEqual(Number(1), Number(1));
}

VSQLQuery Never() {
    return WhereValuesEqual(Number(0), Number(1));
}

// (left) AND (right), or the one that is not empty.
VSQLQuery And(const VSQLQuery& left, const VSQLQuery& right) {
    if (left.IsEmpty())
        return right;
    if (right.IsEmpty())
        return left;
    return WhereAnd(left, right);
}

bool IsAll(const String& value) {
    return value.IsEmpty() || value.EqualsText(u"_ALL_");
}

bool IsNone(const String& value) {
    return value.EqualsText(u"None");
}

class FilterCondition {
public:
    FilterCondition(VReportContext& context, const String& codeName)
        : m_context(context), m_values(context.GetSession(), codeName) {}

    VSQLQuery Build(const String& filter);

private:
    VSQLDatum Date(const char16_t* key) const {
        return ParseReportDate(m_values.Get(key), &m_context.GetSession().GetFormatProvider(),
                               kReportDateFormat);
    }
    // "_ALL_", empty or "None": nothing; else the column equals the Id.
    VSQLQuery IdChoice(const char16_t* key, const char16_t* column) const {
        const String value = m_values.Get(key);
        if (IsAll(value) || IsNone(value))
            return VSQLQuery();
        return WhereEqual(String(column), Id(value));
    }
    // "_ALL_" or empty: the given condition; "None": the column is null; else it equals the Id.
    VSQLQuery NullableChoice(const char16_t* key, const char16_t* column,
                             const VSQLQuery& all) const {
        const String value = m_values.Get(key);
        if (IsAll(value))
            return all;
        if (IsNone(value))
            return WhereIsNull(String(column));
        return WhereEqual(String(column), Id(value));
    }
    VSQLQuery WithAllTasks(const VSQLQuery& condition) const {
        if (condition.IsEmpty() || !m_values.IsOn(kAllTasks))
            return condition;
        return WhereOr(condition, WhereIsNull(String(u"approvalstatus")));
    }
    // (column >= start) AND (column < end + 1) over the two keys.
    VSQLQuery DayRange(const char16_t* column, const char16_t* startKey,
                       const char16_t* endKey) const {
        return WhereAnd(WhereGreaterEqual(String(column), Date(startKey)),
                        WhereLess(String(column), Date(endKey).NextDay()));
    }
    bool UsesDateRange() const {
        return m_values.Get(u"optDateRangeOrTimesheetPeriod").EqualsText(u"DateRange");
    }
    VSQLQuery GeneralRange(const char16_t* column) const {
        return UsesDateRange()
                   ? DayRange(column, u"optDateRange.startdate", u"optDateRange.enddate")
                   : DayRange(column, u"optReportPeriod.startdate", u"optReportPeriod.enddate");
    }
    VSQLQuery Intersect() const;
    VSQLQuery ApprovalStatus() const;
    // Two flags: the first alone, the second alone, neither, both.
    VSQLQuery Pair(const char16_t* first, const char16_t* second, const VSQLQuery& onlyFirst,
                   const VSQLQuery& onlySecond) const {
        const bool a = m_values.IsOn(first);
        const bool b = m_values.IsOn(second);
        if (a && b)
            return VSQLQuery();
        if (!a && !b)
            return Never();
        return a ? onlyFirst : onlySecond;
    }

    VReportContext& m_context;
    VReportFilterValues m_values;
};

VSQLQuery FilterCondition::Intersect() const {
    const bool range = UsesDateRange();
    const VSQLDatum start = Date(range ? u"optDateRange.startdate" : u"optReportPeriod.startdate");
    const VSQLDatum end = Date(range ? u"optDateRange.enddate" : u"optReportPeriod.enddate");
    return WhereOr(WhereAnd(WhereGreaterEqual(String(u"StartDate"), start),
                            WhereLessEqual(String(u"StartDate"), end)),
                   WhereAnd(WhereGreaterEqual(String(u"EndDate"), start),
                            WhereLessEqual(String(u"EndDate"), end)));
}

VSQLQuery FilterCondition::ApprovalStatus() const {
    const char16_t* const flags[] = {u"approvalstatus_open", u"approvalstatus_waiting",
                                     u"approvalstatus_approved", u"approvalstatus_rejected"};
    VSQLQuery condition;
    int set = 0;
    for (int code = 0; code < 4; ++code) {
        if (!m_values.IsOn(flags[code]))
            continue;
        ++set;
        const VSQLQuery status = WhereEqual(String(u"approvalstatus"), Number(code));
        condition = condition.IsEmpty() ? status : WhereOr(condition, status);
    }
    if (set == 4)
        condition = VSQLQuery();
    else if (set == 0)
        condition = Never();
    const bool allTasks = m_values.IsOn(kAllTasks);
    if (allTasks && !condition.IsEmpty())
        return WhereOr(condition, WhereIsNull(String(u"approvalstatus")));
    if (!allTasks && condition.IsEmpty())
        return WhereIsNotNull(String(u"approvalstatus"));
    return condition;
}

VSQLQuery FilterCondition::Build(const String& filter) {
    struct IdOption {
        const char16_t* option;
        const char16_t* key;
        const char16_t* column;
    };
    static const IdOption kIdOptions[] = {
        {u"optCalendar", u"optCalendar", u"CalendarId"},
        {u"optSupervisor", u"optSupervisor", u"SupervisorId"},
        {u"optApprover", u"optApprover", u"ApproverId"},
        {u"optExpenseApprover", u"optExpenseApprover", u"ApproverId"},
        {u"optProjectLeader", u"optProjectLeader", u"projectleaderid"},
        {u"optTimeoffCode", u"optTimeoffCode", u"TimeoffCodeId"},
        {u"optExpenseType", u"optExpenseType", u"ExpenseTypeId"},
    };
    for (const IdOption& option : kIdOptions)
        if (filter.EqualsText(option.option))
            return IdChoice(option.key, option.column);

    if (filter.EqualsText(u"optYear") || filter.EqualsText(u"optMonth")) {
        const bool year = filter.EqualsText(u"optYear");
        const String value = m_values.Get(year ? u"optYear" : u"optMonth");
        if (IsAll(value) || IsNone(value))
            return VSQLQuery();
        return WhereEqual(String(year ? u"Year" : u"Month"), Number(ReadReportInteger(value)));
    }
    if (filter.EqualsText(u"optDepartment"))
        return WithAllTasks(IdChoice(u"optDepartment", u"DepartmentId"));
    if (filter.EqualsText(u"optUser"))
        return WithAllTasks(IdChoice(u"optUser", u"UserId"));
    if (filter.EqualsText(u"optRateType")) {
        const String value = m_values.Get(u"optRateType");
        if (IsAll(value) || IsNone(value))
            return VSQLQuery();
        if (value.EqualsText(u"_BILLABLE_"))
            return WhereNotEqual(String(u"ratetypeid"), VSQLReference::VSQLReferenceFromValue(0));
        return WhereEqual(String(u"ratetypeid"), Id(value));
    }
    if (filter.EqualsText(u"optTaskCode")) {
        const String value = m_values.Get(u"optTaskCode");
        if (IsAll(value) || IsNone(value))
            return VSQLQuery();
        return WhereEqual(String(u"TaskCode"), VSQLChar::VSQLCharFromValue(value));
    }
    if (filter.EqualsText(u"optRawTimeoffCode")) {
        const String value = m_values.Get(u"optTimeoffCode");
        if (IsAll(value))
            return VSQLQuery();
        if (IsNone(value))
            return WhereIsNotNull(String(u"ProjectId"));
        return WhereAnd(WhereEqual(String(u"TaskTimeoffId"), Id(value)),
                        WhereIsNull(String(u"ProjectId")));
    }
    if (filter.EqualsText(u"optModule")) {
        const String value = m_values.Get(u"optModule");
        return IsAll(value) ? VSQLQuery() : WhereEqual(String(u"ModuleId"), Id(value));
    }
    if (filter.EqualsText(u"optActivity"))
        return NullableChoice(u"optActivity", u"ActivityId", Always());
    if (filter.EqualsText(u"optClient"))
        return NullableChoice(u"optClient", u"ClientId", Always());
    if (filter.EqualsText(u"optProject"))
        return NullableChoice(u"optProject", u"ProjectId", VSQLQuery());
    if (filter.EqualsText(u"optClientProject") || filter.EqualsText(u"optMyClientProject"))
        return And(NullableChoice(u"optClient", u"ClientId", VSQLQuery()),
                   NullableChoice(u"optProject", u"ProjectId", VSQLQuery()));
    if (filter.EqualsText(u"optUserGroup"))
        return And(IdChoice(u"optUserGroupSet", u"UserGroupSetId"),
                   NullableChoice(u"optUserGroup", u"UserGroupId", VSQLQuery()));
    if (filter.EqualsText(u"optDateRange"))
        return DayRange(u"entrydate", u"optDateRange.startdate", u"optDateRange.enddate");
    if (filter.EqualsText(u"optGeneralDateRange")) {
        const bool range = UsesDateRange();
        const char16_t* start = range ? u"optDateRange.startdate" : u"optReportPeriod.startdate";
        const char16_t* end = range ? u"optDateRange.enddate" : u"optReportPeriod.enddate";
        return WhereAnd(WhereGreaterEqual(String(u"startdate"), Date(start)),
                        WhereLess(String(u"enddate"), Date(end).NextDay()));
    }
    if (filter.EqualsText(u"optGeneralDateRange_entrydate"))
        return GeneralRange(u"entrydate");
    if (filter.EqualsText(u"optGeneralDateRange_expensedate"))
        return GeneralRange(u"expensedate");
    if (filter.EqualsText(u"optGeneralDateRange_savedon"))
        return GeneralRange(u"savedon");
    if (filter.EqualsText(u"optGeneralDateRange_intersect"))
        return Intersect();
    if (filter.EqualsText(u"cbxApprovalStatus"))
        return ApprovalStatus();
    if (filter.EqualsText(u"cbxProjectStatus"))
        return Pair(u"projectstatus_open", u"projectstatus_closed",
                    WhereEqual(String(u"projectstatus"), Number(0)),
                    WhereNotEqual(String(u"projectstatus"), Number(0)));
    if (filter.EqualsText(u"cbxPaidStatus"))
        return Pair(u"paidstatus_paid", u"paidstatus_unpaid",
                    WhereEqual(String(u"paidstatus"), Number(1)),
                    WhereEqual(String(u"paidstatus"), Number(0)));
    if (filter.EqualsText(u"cbxEnableDisableStatus"))
        return Pair(u"enabled", u"disabled",
                    WhereEqual(String(u"active"), VSQLChar::VSQLCharFromValue(u"Yes")),
                    WhereEqual(String(u"active"), VSQLChar::VSQLCharFromValue(u"No")));
    if (filter.EqualsText(u"cbxTaskStatus"))
        return Pair(u"taskstatus_open", u"taskstatus_closed",
                    WhereEqual(String(u"taskstatus"), Number(0)),
                    WhereNotEqual(String(u"taskstatus"), Number(0)));
    if (filter.EqualsText(u"optEntireProjectOrPartialProject_DateRange") ||
        filter.EqualsText(u"optEntireProjectOrDateRangeOrTimesheetPeriod")) {
        const String mode = m_values.Get(u"optEntireProjectOrPartialProject");
        if (mode.EqualsText(u"PartialProject"))
            return WithAllTasks(
                DayRange(u"entrydate", u"optDateRange.startdate", u"optDateRange.enddate"));
        if (mode.EqualsText(u"TimesheetPeriod") &&
            filter.EqualsText(u"optEntireProjectOrDateRangeOrTimesheetPeriod"))
            return WithAllTasks(
                DayRange(u"entrydate", u"optReportPeriod.startdate", u"optReportPeriod.enddate"));
        return VSQLQuery();
    }
    if (filter.EqualsText(u"optActiveSubstituteUsersOrDateRange")) {
        const String mode = m_values.Get(u"optActiveSubstituteUsersOrDateRange");
        if (mode.EqualsText(u"ActSubUser"))
            return WhereEqual(String(u"ActSubUser"), VSQLChar::VSQLCharFromValue(u"Yes"));
        if (mode.EqualsText(u"DateRange"))
            return WhereAnd(WhereLessEqual(String(u"StartDate"), Date(u"optDateRange.enddate")),
                            WhereGreaterEqual(String(u"EndDate"), Date(u"optDateRange.startdate")));
        return VSQLQuery();
    }
    return VSQLQuery();
}

} // namespace

VSQLQuery GetReportFilterCondition(VReportContext& context, const String& codeName,
                                   const String& filterName) {
    const VSQLQuery condition = FilterCondition(context, codeName).Build(filterName);
    // Every value goes to the database as a parameter, never as text of the statement.
    return condition.IsEmpty() ? condition : WhereBound(condition);
}
