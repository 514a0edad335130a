/*
 * Posted rule rows are turned into dated assignments in a local history, which replaces the user's
 * periods only after the last row has passed. Both public update functions run the same loop, with
 * a constant that supplies the field prefix, messages and kind. For each row the loop reads the
 * rule, gets the period from ReadUserRulePeriod, clears room at its start and then adds the
 * assignment. A field error returns before the final set.
 */
#include "pages/admin/users/VUserRulePeriods.h"

#include "base/VTsException.h"
#include "business/people/VBLUser.h"
#include "pages/host/VFormValidation.h"
#include "pages/host/VUserStatusModuleContext.h"

using Vantrel::String;

namespace VUserRulePeriods {

namespace {

// Holds what differs between the two kinds of rule; the prefix goes in front of each field name
// except "function".
struct Kind {
    RuleKind kind;
    const char16_t* prefix;
    const char16_t* badFunction;
    const char16_t* overlap;
};

const Kind overtime{RuleKind::Overtime, u"OvertimeRule.",
                    u"Invalid function for update user set overtime rule",
                    u"Overtime rules cannot have overlapping date ranges."};
const Kind timesheet{RuleKind::Timesheet, u"TimesheetValidationRule.",
                     u"Invalid function for update user set timesheet rule",
                     u"Timesheet rules cannot have overlapping date ranges."};

bool Is(const String& text, const char16_t* value) {
    return text.CompareIgnoringCase(String(value)) == 0;
}

VBLUserAssignmentHistory StoredHistory(VBLUser& user, RuleKind kind) {
    return kind == RuleKind::Overtime ? user.GetOvertimeRuleSet() : user.GetTimesheetRuleSet();
}

// Not posted or empty: 1; otherwise the posted integer (the parser's exception when it is
// not one).
int ReadOption(VUserStatusModuleContext& context, const String& field) {
    const String text = context.GetFormText(field);
    if (text.IsEmpty())
        return 1;
    VSQLInt option;
    option.FromText(text.GetText());
    return static_cast<int>(option.ValueInt());
}

void UpdateUserRules(ISQLDatabase* database, VUserStatusModuleContext& context, VBLUser& user,
                     const VSQLDatum& referenceDate, const Kind& kind) {
    const String function = context.GetFormText(String(u"function"));
    if (!Is(function, u"edit") && !Is(function, u"massedit") && !Is(function, u"add"))
        throw VTsSoftException(0, kind.badFunction);

    const String prefix(kind.prefix);
    const int option = ReadOption(context, prefix + u"RuleOption");
    // Option 0 starts from an empty history, so stored periods that are not posted again
    // disappear. Other options edit the stored periods.
    VBLUserAssignmentHistory history =
        option == 0 ? VBLUserAssignmentHistory(database) : StoredHistory(user, kind.kind);

    for (unsigned int row = 0;; ++row) {
        // Option 0 reads the numbered fields of each row; the others one row of plain names.
        const String suffix = option == 0 ? String(static_cast<int>(row), 10) : String();
        const String ruleField = prefix + u"RuleId" + suffix;
        const String startField = prefix + u"EffectiveDate" + suffix;
        const String endField = prefix + u"EndDate" + suffix;

        const String ruleText = context.GetFormText(ruleField);
        // A row without a rule keeps a null Id: it still clears or shortens what covers its start,
        // but adds nothing, which leaves those dates without a rule.
        VSQLReference ruleId(SQL_NULLABLE);
        ruleId.Null();
        if (!ruleText.IsEmpty()) {
            try {
                ruleId.FromTextWithProvider(ruleText.GetText(), context.GetFormatProvider());
            } catch (const VException&) {
                return context.ReportFieldError(ruleField, String(u"Invalid Rule Id."));
            }
        }

        VBLDateRange period = ReadUserRulePeriod(option, user, context, function, startField,
                                                 endField, referenceDate, kind.kind);
        // The open range returned after an error looks like a valid period, so the error is
        // recognised by the context having a next page. Without this check the rule would be
        // applied to all dates.
        if (context.HasNextPage())
            return;
        const VSQLDatum& start = period.GetStartDate();

        // Any number but 0 and 2 lands here, so 7 acts like 1. The period read for the row has the
        // stored period's own dates, so removing that one frees exactly the space the new
        // assignment takes.
        if (option == 1 || (option != 0 && option != 2)) {
            if (history.IsDefinedAt(start))
                history.RemoveAt(history.GetHistoricalObject(start));
        } else if (option == 2) {
            history.RemoveFollowing(start);
        }

        if (history.IsDefinedAt(start)) {
            // For option 2, a stored period from 1 January to 31 December and a posted start of 1
            // July leave the old rule ending on 30 June. For option 0, only a row without a rule
            // may cut an earlier row short this way.
            if (ruleId.IsNull() || option != 0) {
                history.EndBefore(start);
            } else {
                // A row that starts inside an earlier row's period: the error makes the caller
                // stop, so the periods are not set.
                context.ReportFieldError(startField, String(kind.overlap));
                return;
            }
        }

        // The test above looks at the start date only. If row 0 covers March and row 1 runs from 1
        // February to 15 March, the overlap is refused here, by the history's exception.
        if (!ruleId.IsNull())
            history.AddHistoricalObject(VBLUserDatedAssignment(database, ruleId, period));

        // Numbered rows must follow without a gap: if 0, 1 and 3 are posted, reading ends after 1.
        // Row 0 is handled even when it is not posted.
        const String nextRule = prefix + u"RuleId" + String(static_cast<int>(row + 1), 10);
        if (!context.GetFormValue(nextRule))
            break;
    }
    if (kind.kind == RuleKind::Overtime)
        user.SetOvertimeRuleSet(history);
    else
        user.SetTimesheetRuleSet(history);
}

} // namespace

void UpdateUserOvertimeRules(ISQLDatabase* database, VUserStatusModuleContext& context,
                             VBLUser& user, const VSQLDatum& referenceDate) {
    UpdateUserRules(database, context, user, referenceDate, overtime);
}

void UpdateUserTimesheetRules(ISQLDatabase* database, VUserStatusModuleContext& context,
                              VBLUser& user, const VSQLDatum& referenceDate) {
    UpdateUserRules(database, context, user, referenceDate, timesheet);
}

VBLDateRange ReadUserRulePeriod(int option, VBLUser& user, VUserStatusModuleContext& context,
                                const String& function, const String& startField,
                                const String& endField, const VSQLDatum& referenceDate,
                                RuleKind kind) {
    // These defaults are the open bounds, and a posted field left empty keeps its bound open.
    VSQLDateMin start;
    VSQLDateMax end;
    if (Is(function, u"add"))
        return VBLDateRange(start, end);

    if (option == 0 || option == 2) {
        // The dates are held by reference, so ReadDate fills start and end directly. The start
        // comes first, and when both are unreadable only its error is reported.
        const struct {
            const String& field;
            VSQLDatum& date;
            const char16_t* message;
        } bounds[] = {{startField, start, u"Invalid Effective Date."},
                      {endField, end, u"Invalid End Date."}};
        for (const auto& bound : bounds) {
            const String text = context.GetFormText(bound.field);
            if (text.IsEmpty())
                continue;
            if (!VFormValidation::ReadDate(text, context.GetFormatProvider(), bound.date)) {
                context.ReportFieldError(bound.field, String(bound.message));
                return VBLDateRange();
            }
        }
    } else {
        const VBLUserAssignmentHistory stored = StoredHistory(user, kind);
        if (stored.IsDefinedAt(referenceDate)) {
            const VBLDateRange around =
                stored.ElementAt(stored.GetHistoricalObject(referenceDate)).GetDateRange();
            start = around.GetStartDate();
            end = around.GetEndDate();
        } else {
            // No stored period covers the reference date, so the new one fills the gap: with a
            // reference date of 10 May and a next period from 1 June it runs from 10 to 31 May.
            // With no later period the end stays open.
            start = referenceDate;
            if (stored.HasFollowing(referenceDate))
                end = stored.ElementAt(stored.GetFollowingIndex(referenceDate))
                          .GetDateRange()
                          .GetStartDate()
                          .PreviousDay();
        }
    }
    // Equal dates pass, since both ends belong to the period: 5 May to 5 May is one day.
    if (CompareDates(end, start) < 0) {
        context.ReportFieldError(endField, String(u"End Date cannot be earlier than Start Date."));
        return VBLDateRange();
    }
    VBLDateRange period;
    period.AssignDates(start, end);
    return period;
}

} // namespace VUserRulePeriods
