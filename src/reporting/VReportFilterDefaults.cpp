#include "base/Exception.h"
#include "business/base/VBLClock.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLRowSet.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportFilters.h"

#include <optional>
#include <utility>

using Vantrel::String;

namespace {

constexpr const char16_t* kStart = u"optDateRange.startdate";
constexpr const char16_t* kEnd = u"optDateRange.enddate";
constexpr const char16_t* kPeriodStart = u"optReportPeriod.startdate";
constexpr const char16_t* kPeriodEnd = u"optReportPeriod.enddate";
constexpr const char16_t* kGeneralMode = u"optDateRangeOrTimesheetPeriod";
constexpr const char16_t* kProjectMode = u"optEntireProjectOrPartialProject";
constexpr const char16_t* kSubstituteMode = u"optActiveSubstituteUsersOrDateRange";
constexpr const char16_t* kAllTasks = u"includealltasks";

// The keys an option keeps by the general rule, with their defaults in table order; a null
// default is one read from the database.
struct OptionKeys {
    const char16_t* option;
    std::initializer_list<std::pair<const char16_t*, const char16_t*>> keys;
};

const OptionKeys kChoiceOptions[] = {
    {u"optYear", {{u"optYear", nullptr}}},
    {u"optMonth", {{u"optMonth", nullptr}}},
    {u"optDepartment", {{u"optDepartment", nullptr}}},
    {u"optCalendar", {{u"optCalendar", nullptr}}},
    {u"optRateType", {{u"optRateType", u"_ALL_"}}},
    {u"optUser", {{u"optUser", u"_ALL_"}}},
    {u"optTaskCode", {{u"optTaskCode", u"_ALL_"}}},
    {u"optSupervisor", {{u"optSupervisor", u"_ALL_"}}},
    {u"optApprover", {{u"optApprover", u"_ALL_"}}},
    {u"optExpenseApprover", {{u"optExpenseApprover", u"_ALL_"}}},
    {u"optProjectLeader", {{u"optProjectLeader", u"_ALL_"}}},
    {u"optTimeoffCode", {{u"optTimeoffCode", u"_ALL_"}}},
    {u"optRawTimeoffCode", {{u"optTimeoffCode", u"_ALL_"}}},
    {u"optExpenseType", {{u"optExpenseType", u"_ALL_"}}},
    {u"optModule", {{u"optModule", u"_ALL_"}}},
    {u"optActivity", {{u"optActivity", u"_ALL_"}}},
    {u"optClient", {{u"optClient", u"_ALL_"}}},
    {u"optProject", {{u"optProject", u"_ALL_"}}},
    {u"optClientProject", {{u"optClient", u"_ALL_"}, {u"optProject", u"_ALL_"}}},
    {u"optMyClientProject", {{u"optClient", u"_ALL_"}, {u"optProject", u"_ALL_"}}},
    {u"optUserGroup", {{u"optUserGroupSet", u"_ALL_"}, {u"optUserGroup", u"_ALL_"}}},
    {u"cbxApprovalStatus",
     {{u"approvalstatus_open", u"0"},
      {u"approvalstatus_waiting", u"0"},
      {u"approvalstatus_approved", u"0"},
      {u"approvalstatus_rejected", u"0"},
      {kAllTasks, u"0"}}},
    {u"cbxProjectStatus", {{u"projectstatus_open", u"0"}, {u"projectstatus_closed", u"0"}}},
    {u"cbxPaidStatus", {{u"paidstatus_paid", u"0"}, {u"paidstatus_unpaid", u"0"}}},
    {u"cbxEnableDisableStatus", {{u"enabled", u"0"}, {u"disabled", u"0"}}},
    {u"cbxTaskStatus", {{u"taskstatus_open", u"0"}, {u"taskstatus_closed", u"0"}}},
};

bool IsOption(const String& name, std::initializer_list<const char16_t*> options) {
    for (const char16_t* option : options)
        if (name.EqualsText(option))
            return true;
    return false;
}

// The start that stands for "no report period chosen".
const VSQLDate kNoPeriodStart(1899, 12, 31);

struct Period {
    VSQLDatum start;
    VSQLDatum end;
};

class FilterDefaults {
public:
    FilterDefaults(VReportContext& context, const String& codeName)
        : m_context(context), m_values(context.GetSession(), codeName) {}

    void Run(const String& filter);

private:
    ISQLDatabase& Database() { return m_context.GetDatabase(); }
    String Today() const {
        return FormatReportDate(VSQLDate::VSQLDateFromValue(VBLClock::Today()));
    }

    String DatabaseDefault(const char16_t* key);
    void DefaultKey(const char16_t* key, const char16_t* value) {
        if (!m_values.IsSet(key))
            m_values.Set(key, value ? String(value) : DatabaseDefault(key));
    }
    // The stored date (today when empty), or nothing when it does not parse.
    std::optional<VSQLDatum> Parse(const char16_t* key) {
        try {
            return ParseReportDate(m_values.Get(key), &m_context.GetSession().GetFormatProvider(),
                                   kReportDateFormat);
        } catch (const Vantrel::Exception&) {
            return std::nullopt;
        }
    }
    void Write(const char16_t* key, const VSQLDatum& date) {
        m_values.Set(key, FormatReportDate(date));
    }
    void Rewrite(const char16_t* key) {
        if (const std::optional<VSQLDatum> date = Parse(key))
            Write(key, *date);
    }
    std::optional<Period> CurrentPeriod();
    void RuleA();
    void RuleB();
    // The start of rule B and C when the mode is empty.
    void StartFromCurrentPeriod();
    void RuleC();

    VReportContext& m_context;
    VReportFilterValues m_values;
};

String FilterDefaults::DatabaseDefault(const char16_t* key) {
    const String name(key);
    if (name.EqualsText(u"optYear") || name.EqualsText(u"optMonth")) {
        VSQLRowSet today(&Database(), u"Rp_CurrentDate");
        today.Select(nullptr, nullptr, 0, 1);
        const bool year = name.EqualsText(u"optYear");
        if (today.GetRowCount() == 0)
            return String(year ? u"2002" : u"_ALL_");
        return Vantrel::FormatString(
            u"%i", today.GetRow(0).GetField(year ? u"year" : u"month").ValueInt());
    }
    const bool department = name.EqualsText(u"optDepartment");
    VSQLRowSet rows(&Database(), department ? u"UserUnit" : u"UserCalendar");
    rows.Select(WhereEqual(String(u"UserId"), VSQLReference::VSQLReferenceFromValue(
                                                  m_context.GetSession().GetUserId())));
    if (rows.GetRowCount() == 0)
        return String(department ? u"_ALL_" : u"None");
    return Vantrel::FormatString(
        u"%i",
        static_cast<int>(rows.GetRow(0).GetField(department ? u"UnitId" : u"CalendarId").Value()));
}

std::optional<Period> FilterDefaults::CurrentPeriod() {
    VSQLRowSet periods(&Database(), u"Rp_V_CurrentReportPeriod");
    periods.Select(nullptr, nullptr, 0, 1);
    if (periods.GetRowCount() == 0)
        return std::nullopt;
    const Row& row = periods.GetRow(0);
    return Period{row.GetField(u"startdate"), row.GetField(u"enddate")};
}

void FilterDefaults::RuleA() {
    if (!m_values.IsSet(kStart)) {
        const VSQLDatum today = VSQLDate::VSQLDateFromValue(VBLClock::Today());
        const std::optional<Period> period = CurrentPeriod();
        Write(kStart, period ? period->start : today);
        Write(kEnd, period ? period->end : today);
        return;
    }
    Rewrite(kStart);
    Rewrite(kEnd);
}

void FilterDefaults::StartFromCurrentPeriod() {
    const VSQLDatum today = VSQLDate::VSQLDateFromValue(VBLClock::Today());
    const std::optional<Period> period = CurrentPeriod();
    m_values.Set(kGeneralMode, String(period ? u"TimesheetPeriod" : u"DateRange"));
    for (const char16_t* key : {kStart, kPeriodStart})
        Write(key, period ? period->start : today);
    for (const char16_t* key : {kEnd, kPeriodEnd})
        Write(key, period ? period->end : today);
}

void FilterDefaults::RuleB() {
    const String mode = m_values.Get(kGeneralMode);
    if (mode.IsEmpty()) {
        StartFromCurrentPeriod();
    } else if (mode.EqualsText(u"DateRange")) {
        const std::optional<VSQLDatum> start = Parse(kStart);
        const std::optional<VSQLDatum> end = Parse(kEnd);
        if (start && end) {
            VSQLRowSet aligned(&Database(), u"Rp_GetAlignedDate");
            aligned.Select(WhereAnd(WhereEqual(String(u"startdate"), *start),
                                    WhereEqual(String(u"enddate"), *end)));
            const bool found =
                aligned.GetRowCount() > 0 && !aligned.GetRow(0).GetField(u"startdate").IsNull();
            Write(kStart, found ? aligned.GetRow(0).GetField(u"startdate") : *start);
            Write(kEnd, found ? aligned.GetRow(0).GetField(u"enddate") : *end);
        }
    }
    for (const char16_t* key : {kPeriodStart, kPeriodEnd, kStart, kEnd})
        Rewrite(key);
}

void FilterDefaults::RuleC() {
    if (m_values.Get(kGeneralMode).IsEmpty()) {
        StartFromCurrentPeriod();
        return;
    }
    Rewrite(kStart);
    Rewrite(kEnd);
    std::optional<VSQLDatum> periodStart;
    std::optional<VSQLDatum> periodEnd;
    if (!m_values.IsSet(kPeriodStart)) {
        periodStart = kNoPeriodStart;
        periodEnd = Parse(kEnd);
    } else {
        periodStart = Parse(kPeriodStart);
        periodEnd = Parse(kPeriodEnd);
    }
    if (!periodStart || !periodEnd)
        return;
    if (periodStart->ValueDate() == kNoPeriodStart.ValueDate()) {
        if (const std::optional<Period> period = CurrentPeriod()) {
            periodStart = period->start;
            periodEnd = period->end;
        } else {
            m_values.Set(kGeneralMode, String(u"DateRange"));
        }
    }
    Write(kPeriodStart, *periodStart);
    Write(kPeriodEnd, *periodEnd);
}

void FilterDefaults::Run(const String& filter) {
    for (const OptionKeys& option : kChoiceOptions)
        if (filter.EqualsText(option.option)) {
            for (const auto& [key, value] : option.keys)
                DefaultKey(key, value);
            return;
        }
    if (filter.EqualsText(u"optDateRange")) {
        RuleA();
    } else if (filter.EqualsText(u"optGeneralDateRange")) {
        RuleB();
    } else if (IsOption(filter,
                        {u"optGeneralDateRange_entrydate", u"optGeneralDateRange_expensedate",
                         u"optGeneralDateRange_savedon", u"optGeneralDateRange_intersect"})) {
        RuleC();
    } else if (IsOption(filter, {u"optEntireProjectOrPartialProject_DateRange",
                                 u"optEntireProjectOrDateRangeOrTimesheetPeriod"})) {
        DefaultKey(kProjectMode, u"EntireProject");
        Rewrite(kStart);
        Rewrite(kEnd);
        if (filter.EqualsText(u"optEntireProjectOrDateRangeOrTimesheetPeriod")) {
            Rewrite(kPeriodStart);
            Rewrite(kPeriodEnd);
        }
        DefaultKey(kAllTasks, u"0");
    } else if (filter.EqualsText(u"optActiveSubstituteUsersOrDateRange")) {
        DefaultKey(kSubstituteMode, u"ActSubUser");
        Rewrite(kStart);
        Rewrite(kEnd);
    }
}

} // namespace

void SetReportFilterDefaults(VReportContext& context, const String& codeName,
                             const String& filterName) {
    FilterDefaults(context, codeName).Run(filterName);
}
