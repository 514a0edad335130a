#include "business/rules/ApplyBusinessRule.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/language/VLanguage.h"
#include "business/people/VBLUser.h"
#include "business/people/VBLUserDatedAssignment.h"
#include "business/rules/OvertimeResult.h"
#include "business/rules/VBLOvertimeRule.h"
#include "business/rules/VBLPayrollRateAdjustment.h"
#include "business/rules/VBLTimesheetRule.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLRowSet.h"

#include <cmath>
#include <optional>

namespace {

VSQLDate AddDays(const VSQLDatum& date, int days) {
    sql_date day = date.ValueDate();
    day.AddDays(days);
    return VSQLDate::VSQLDateFromValue(day);
}

// The user's adjustments of a period, read along with another read before the deletes
// within the period, which then take theirs from these rows: the deletes of one save cover
// days that do not overlap, in the order of the days, and each rule writes only within days
// that its own delete cleared, so no delete's rows were changed since they were read.
class PeriodAdjustments {
public:
    PeriodAdjustments(ISQLDatabase* database, const VSQLDatum& userId, const VSQLDatum& start,
                      const VSQLDatum& end)
        : m_rows(database, u"PayrollRateAdjustment"),
          m_condition(VBLPayrollRateAdjustmentSet::UserAndDates(userId, start, end)),
          m_start(start), m_end(end) {}

    ISQLDatabase::TogetherSelect Read() { return {&m_rows, &m_condition, nullptr}; }
    // Whether the days from start to end lie within the period.
    bool Covers(const VSQLDatum& start, const VSQLDatum& end) const {
        return CompareDates(m_start, start) <= 0 && CompareDates(end, m_end) <= 0;
    }
    const VSQLRowSet& Rows() const { return m_rows; }

private:
    VSQLRowSet m_rows;
    VSQLQuery m_condition;
    VSQLDatum m_start;
    VSQLDatum m_end;
};

// The user's adjustments dated from start to end are deleted (none when start is after end).
void DeleteAdjustments(ISQLDatabase* database, const VSQLDatum& userId, const VSQLDatum& start,
                       const VSQLDatum& end, const PeriodAdjustments* ahead = nullptr) {
    VBLPayrollRateAdjustmentSet adjustments(database);
    if (ahead && ahead->Covers(start, end))
        adjustments.TakeByDates(ahead->Rows(), start, end);
    else
        adjustments.LoadByUserAndDates(userId, start, end);
    adjustments.DeleteAll();
}

// The position of the assignment in effect on the date, else of the first one that starts
// after it; none when neither exists.
std::optional<unsigned int> AssignmentAtOrAfter(const VBLUserAssignmentHistory& assignments,
                                                const VSQLDatum& date) {
    if (assignments.IsDefinedAt(date))
        return assignments.GetHistoricalObject(date);
    const unsigned int count = assignments.GetCount();
    if (count == 0 ||
        CompareDates(assignments.ElementAt(count - 1).GetDateRange().GetStartDate(), date) <= 0)
        return std::nullopt;
    return assignments.GetFollowingIndex(date);
}

// A value that is 0 as far as pay goes.
bool IsNothing(double value) {
    return std::fabs(value) < 1e-9;
}

} // namespace

std::shared_ptr<ValidationRuleError> ApplyBusinessRule::ApplyValidationRules(ISQLDatabase* database,
                                                                             VBLUser& user,
                                                                             ITimesheetData& data) {
    // The messages are worded in the system's default language; without one loaded they read
    // as their keys.
    IDatabaseContext* context = database->GetContext();
    const VSQLDatum languageId = context ? context->GetDefaultLanguageId() : VSQLReference();
    const VLanguage* language =
        languageId.IsNull() ? nullptr : VLanguageRegistry::GetLanguage(languageId);
    std::optional<VLanguage> keysOnly;
    if (!language)
        language = &keysOnly.emplace(languageId);

    ITimesheetRange& days = data.GetPeriod();
    const VBLDateRange period(days.GetStartDate(), days.GetEndDate());
    const VBLUserAssignmentHistory assignments = user.GetTimesheetRuleSet();
    auto error = std::make_shared<ValidationRuleError>(Vantrel::String());
    std::optional<VBLDateRange> userRange;
    for (unsigned int i = 0; i < assignments.GetCount(); ++i) {
        const VBLUserDatedAssignment& assignment = assignments.ElementAt(i);
        if (!assignment.GetDateRange().Overlaps(period))
            continue;
        VBLTimesheetRule rule(database, assignment.GetId());
        if (!rule.IsEnabled())
            continue;
        if (!userRange)
            userRange = user.GetDateRange();
        ValidationOutcome outcome(*language);
        rule.Evaluate(data, outcome, assignment.GetDateRange(), *userRange);
        const VStringArray& failed = outcome.GetFailed();
        for (unsigned int m = 0; m < failed.GetCount(); ++m)
            error->AddMessage(*failed.Get(m));
    }
    return error;
}

void ApplyBusinessRule::ApplyOvertimeRules(VBLUser& user, ISQLDatabase* database,
                                           ITimesheetData& data) {
    ApplyOvertimeRules(user, database, data, [](ISQLDatabase* db, const VSQLDatum& id) {
        return std::make_unique<VBLOvertimeRule>(db, id);
    });
}

struct ApplyBusinessRule::OvertimeReadAhead::Reads {
    Reads(VBLUser& user, const VSQLDatum& start, const VSQLDatum& end)
        : rules(user.ReadPartAlong(VBLUserPartKind::OvertimeRules)),
          adjustments(user.GetDatabase(), user.GetId(), start, end) {}
    // Null where the user's rules were loaded already.
    std::unique_ptr<VBLUserPartRead> rules;
    PeriodAdjustments adjustments;
    bool read = false;
};

ApplyBusinessRule::OvertimeReadAhead::OvertimeReadAhead(VBLUser& user, const VSQLDatum& start,
                                                        const VSQLDatum& end)
    : m_reads(std::make_unique<Reads>(user, start, end)) {}

ApplyBusinessRule::OvertimeReadAhead::~OvertimeReadAhead() = default;

std::vector<ISQLDatabase::TogetherSelect> ApplyBusinessRule::OvertimeReadAhead::Selects() {
    std::vector<ISQLDatabase::TogetherSelect> selects;
    if (m_reads->rules)
        selects.push_back(m_reads->rules->Select());
    selects.push_back(m_reads->adjustments.Read());
    return selects;
}

void ApplyBusinessRule::OvertimeReadAhead::Finish() {
    if (m_reads->rules)
        m_reads->rules->Finish();
    m_reads->read = true;
}

void ApplyBusinessRule::ApplyOvertimeRules(VBLUser& user, ISQLDatabase* database,
                                           ITimesheetData& data, const OvertimeReadAhead& ahead) {
    ApplyOvertimeRules(
        user, database, data,
        [](ISQLDatabase* db, const VSQLDatum& id) {
            return std::make_unique<VBLOvertimeRule>(db, id);
        },
        ahead.m_reads.get());
}

void ApplyBusinessRule::ApplyOvertimeRules(VBLUser& user, ISQLDatabase* database,
                                           ITimesheetData& data,
                                           const OvertimeRuleMaker& makeRule) {
    ApplyOvertimeRules(user, database, data, makeRule, nullptr);
}

void ApplyBusinessRule::ApplyOvertimeRules(VBLUser& user, ISQLDatabase* database,
                                           ITimesheetData& data, const OvertimeRuleMaker& makeRule,
                                           const OvertimeReadAhead::Reads* readAhead) {
    const VSQLDatum userId = user.GetId();
    ITimesheetRange& period = data.GetPeriod();
    // All of the save's adjustments are replaced, or none.
    VBLTransaction action(database);
    // The rules and the period's adjustments as read ahead; else, where the database reads
    // several selects in one exchange, the period's adjustments go with the read of the rules.
    std::optional<PeriodAdjustments> own;
    const PeriodAdjustments* read = nullptr;
    VBLUserAssignmentHistory assignments;
    if (readAhead && readAhead->read &&
        readAhead->adjustments.Covers(period.GetStartDate(), period.GetEndDate())) {
        assignments = user.GetOvertimeRuleSet();
        read = &readAhead->adjustments;
    } else if (database->ReadsTogether()) {
        own.emplace(database, userId, period.GetStartDate(), period.GetEndDate());
        assignments = user.GetOvertimeRuleSet(own->Read());
        read = &*own;
    } else {
        assignments = user.GetOvertimeRuleSet();
    }
    VSQLDatum date = period.GetStartDate();
    // The first day whose adjustments are not settled yet.
    VSQLDatum unsettled = date;
    while (const std::optional<unsigned int> index = AssignmentAtOrAfter(assignments, date)) {
        const VBLUserDatedAssignment& assignment = assignments.ElementAt(*index);
        const VBLDateRange range = assignment.GetDateRange();
        std::unique_ptr<VBLOvertimeRule> rule = makeRule(database, assignment.GetId());
        if (rule->IsEnabled()) {
            DeleteAdjustments(database, userId, unsettled, AddDays(range.GetStartDate(), -1), read);
            ApplyOvertimeRule(*rule, range, database, user, data);
            unsettled = AddDays(range.GetEndDate(), 1);
        }
        // An open end closes the walk: nothing contains or follows the day after it.
        date = AddDays(range.GetEndDate(), 1);
    }
    DeleteAdjustments(database, userId, unsettled, period.GetEndDate(), read);
    action.Commit();
}

void ApplyBusinessRule::ApplyOvertimeRule(const VBLUserDatedAssignment& assignment,
                                          ISQLDatabase* database, VBLUser& user,
                                          ITimesheetData& data) {
    VBLOvertimeRule rule(database, assignment.GetId());
    ApplyOvertimeRule(rule, assignment.GetDateRange(), database, user, data);
}

void ApplyBusinessRule::ApplyOvertimeRule(IOvertimeRule& rule, const VBLDateRange& assignment,
                                          ISQLDatabase* database, VBLUser& user,
                                          ITimesheetData& data) {
    OvertimeResult result;
    rule.CalculateOvertime(data, result);
    const VSQLDatum& first = result.GetStartDate();
    const VSQLDatum& last = result.GetEndDate();
    if (first.IsNull() || CompareDates(first, VSQLDatum::MinDate()) == 0)
        ThrowBLSoft(VBLErrorCode::BELOW_MINIMUM, u"ApplyBusinessRule", u"ApplyOvertimeRule",
                    u"The StartDate in the results from the rule cannot be the min date.");
    if (last.IsNull() || CompareDates(last, VSQLDatum::MaxDate()) == 0)
        ThrowBLSoft(VBLErrorCode::ABOVE_MAXIMUM, u"ApplyBusinessRule", u"ApplyOvertimeRule",
                    u"The EndDate in the results from the rule cannot be the max date.");
    const VSQLDatum start =
        CompareDates(assignment.GetStartDate(), first) > 0 ? assignment.GetStartDate() : first;
    const VSQLDatum end =
        CompareDates(assignment.GetEndDate(), last) < 0 ? assignment.GetEndDate() : last;

    VBLTransaction action(database);
    const VSQLDatum userId = user.GetId();
    DeleteAdjustments(database, userId, start, end);
    // Entry days count from the result's own start date, not from the clamped start.
    for (const OvertimeEntry& entry : result.GetEntries()) {
        const VSQLDate date = AddDays(first, entry.DayIndex);
        if (!assignment.ContainsDate(date) || IsNothing(entry.Hours) || IsNothing(entry.Rate))
            continue;
        VBLPayrollRateAdjustment adjustment(database, userId, date, entry.Hours, entry.Rate);
        adjustment.Save();
    }
    action.Commit();
}
