// The user editor's handlers of the supervisor, the approval paths, the notification switches
// and the hand-over of the payroll rate and rule periods.
#include "pages/admin/users/VUserEditorHandlers.h"

#include "business/base/VBLClock.h"
#include "business/people/VBLUser.h"
#include "business/people/VBLUserRecordWriter.h"
#include "data/VSQLException.h"
#include "pages/admin/users/VUserRatePeriods.h"
#include "pages/admin/users/VUserRulePeriods.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VFormValidation.h"
#include "pages/host/VUserStatusModuleContext.h"

#include <array>

using Vantrel::String;
using namespace VUserEditor;

namespace VUserEditorHandlers {

namespace {

// The clock's day wrapped as a date datum, so that it can be compared with period bounds and
// passed to the rule period routines.
VSQLDatum Today() {
    return VSQLDateMin::VSQLDateMinFromValue(VBLClock::Today());
}

// The integer reading that skips commas between digits ("1,234" is 1234); false when the text
// holds no such number.
bool ReadIdSkippingCommas(const String& text, uint32_t& id) {
    // The reader reports unreadable text by throwing, which becomes a plain false here, so callers
    // have a single failure path for text that is no number and for a number out of range.
    try {
        const char16_t* at = text.GetText();
        const int64_t value = VSQLDatum::Int64FromString(u'i', at, 1, 1);
        // Tested before the cast to 32 bits: 4,294,967,297 would otherwise wrap to 1 and select a
        // different approval path. Zero passes and is left for the caller to interpret.
        if (value < 0 || value > UINT32_MAX)
            return false;
        id = static_cast<uint32_t>(value);
        return true;
    } catch (...) {
        // The reader's parse failure is an exception class of its own.
        return false;
    }
}

// A routine below the page reported an error through the context: the module ends with its
// page.
bool EndedByContext(State& state, const VUserStatusModuleContext& context) {
    // A page set in the context is the sign of failure; without one the state stays untouched. The
    // page is copied into the state because the context is a local of the calling handler and is
    // gone when that handler returns.
    if (!context.HasNextPage())
        return false;
    FailWithPage(state, context.GetNextPage());
    return true;
}

// Pairs a posted field name with the code from which the notification kind is built.
struct NotificationField {
    const char16_t* name;
    int code;
};

// The codes are written out because they don't follow the row position: 16 is absent and the last
// row jumps from 25 to 99. The array size must match the number of rows, since a missing row would
// leave an entry with a null name for the search in NotificationSwitch to read.
constexpr std::array<NotificationField, 25> notificationFields{{
    {u"Notify.TimesheetApproved.Disabled", 1},
    {u"Notify.TimesheetRejected.Disabled", 2},
    {u"Notify.TimesheetWaiting.Disabled", 3},
    {u"Notify.TimesheetDue.Disabled", 4},
    {u"Notify.TimesheetApprovalDue.Disabled", 5},
    {u"Notify.TimesheetApprovalOverdue.Disabled", 6},
    {u"Notify.TimesheetOverdue.Disabled", 7},
    {u"Notify.TimesheetWaitingBatch.Disabled", 8},
    {u"Notify.TimesheetOverdueBatch.Disabled", 9},
    {u"Notify.ExpenseApproved.Disabled", 10},
    {u"Notify.ExpenseRejected.Disabled", 11},
    {u"Notify.ExpenseWaiting.Disabled", 12},
    {u"Notify.ExpenseApprovalDue.Disabled", 13},
    {u"Notify.ExpenseApprovalOverdue.Disabled", 14},
    {u"Notify.Broadcast.Disabled", 15},
    {u"Notify.TimesheetModified.Disabled", 17},
    {u"Notify.ExpenseModified.Disabled", 18},
    {u"Notify.TimesheetNewPeriod.Disabled", 19},
    {u"Notify.TaskAssignmentModified.Disabled", 20},
    {u"Notify.TimesheetDailyReminder.Disabled", 21},
    {u"Notify.TimeOffRequestWaiting.Disabled", 22},
    {u"Notify.TimeOffRequestApproved.Disabled", 23},
    {u"Notify.TimeOffRequestRejected.Disabled", 24},
    {u"Notify.TimeOffRequestCancelled.Disabled", 25},
    {u"Notify.SystemError.Disabled", 99},
}};

} // namespace

// Rebuilds the whole supervisor history in state.supervisors: the kept parts of the old
// assignments first, then the new one, and finally hands the set to the user. The set is only ever
// added to here, so it has to be empty when a user's walk begins.
bool Supervisor(IAdminModuleHost& host, State& state, const String& name, const String& value) {
    if (!IsField(name, u"UserHierarchy.SupervisorId"))
        return false;
    state.supervisorPosted = true;
    ISQLDatabase* database = host.GetDatabase();
    VBLUser& user = *state.user;

    // Stays null when the posted value is empty, which means that the period is to have no
    // supervisor.
    VSQLReference supervisorId(SQL_NULLABLE);
    supervisorId.Null();
    if (!value.IsEmpty()) {
        try {
            supervisorId.FromText(value.GetText());
        } catch (const VSoftException&) {
            return Fail(host, state, String(), String(u"Invalid Supervisor Id."));
        }
        // Text that reads as a reference may still belong to no user, so this is checked before
        // the history is touched.
        if (!VBLUserRecordWriter(database).IsUser(supervisorId))
            return Fail(host, state, String(u"UserHierarchy.SupervisorId"),
                        String(u"Invalid Supervisor Id."));
    }

    // Without option "2" a new user's supervisor applies to this entire span. With it, the posted
    // date replaces the start and the end stays at the maximum.
    VSQLDatum start = VSQLDateMin::VSQLDateMinFromValue(sql_date::MinimumDate());
    VSQLDatum end = VSQLDateMax::VSQLDateMaxFromValue(sql_date::MaximumDate());
    const String* option = host.GetFormValue(u"UserHierarchy.SupervisorOption");
    const bool fromDate = option && *option == String(u"2");
    if (fromDate) {
        const String* posted = host.GetFormValue(u"UserHierarchy.StartDate");
        VSQLDateMin date;
        if (!VFormValidation::ReadDate(posted ? *posted : String(),
                                       VUserStatusModuleContext::FormatsOf(host), date))
            return Fail(host, state, String(), String(u"Invalid Supervisor Start Date."));
        start = date;
    }

    // A new user has no earlier assignments to cut, so the new period is added as it stands.
    if (!state.userId.IsNull()) {
        const VBLUserSupervisorHistory old = user.GetSupervisorSet();
        if (!fromDate) {
            // The new supervisor takes over the whole period of the assignment in effect today
            // (one that began today does not count), else applies from today.
            const VSQLDatum today = Today();
            start = today;
            // The search goes on while the end is still the maximum date, that is, until an
            // assignment with a limited end has been taken over.
            for (unsigned int i = 0;
                 i < old.GetCount() && CompareDates(end, VSQLDatum::MaxDate()) == 0; ++i) {
                const VBLDateRange range = old.ElementAt(i).GetDateRange();
                // Both comparisons are strict. With today 10 June, an assignment from 1 January to
                // 31 December hands over exactly those dates. One that starts or ends on 10 June
                // is passed over, and the new period then runs from 10 June to the maximum date.
                if (CompareDates(range.GetStartDate(), today) < 0 &&
                    CompareDates(range.GetEndDate(), today) > 0) {
                    start = range.GetStartDate();
                    end = range.GetEndDate();
                }
            }
        }
        // Periods include both their first and last day, hence the steps by one day below. With a
        // new start of 1 July and an open end, an old assignment from 1 January to 31 December
        // keeps 1 January to 30 June, and one beginning in August is dropped entirely.
        const VBLDateRange replaced(start, end);
        for (unsigned int i = 0; i < old.GetCount(); ++i) {
            const VBLUserSupervisorAssignment& element = old.ElementAt(i);
            const VBLDateRange range = element.GetDateRange();
            if (!range.Overlaps(replaced)) {
                state.supervisors.AddHistoricalObject(element);
                continue;
            }
            // The overlapping part is dropped; what lies before and after stays.
            if (CompareDates(range.GetStartDate(), start) < 0)
                state.supervisors.AddHistoricalObject(VBLUserSupervisorAssignment(
                    database, element.GetId(),
                    VBLDateRange(range.GetStartDate(), start.PreviousDay())));
            // A remainder after the new period arises when that period took over a limited end.
            // The test also keeps NextDay from being called on the maximum date for an assignment
            // that ends there too.
            if (CompareDates(range.GetEndDate(), end) > 0)
                state.supervisors.AddHistoricalObject(VBLUserSupervisorAssignment(
                    database, element.GetId(), VBLDateRange(end.NextDay(), range.GetEndDate())));
        }
    }
    // With no supervisor chosen, just the kept parts remain and the replaced period becomes a gap.
    if (!supervisorId.IsNull())
        state.supervisors.AddHistoricalObject(
            VBLUserSupervisorAssignment(database, supervisorId, VBLDateRange(start, end)));
    user.SetSupervisorSet(state.supervisors);
    return true;
}

bool ApprovalPaths(IAdminModuleHost& host, State& state, const String& name, const String&) {
    struct Path {
        const char16_t* field;
        // Each path's error names its own field.
        const char16_t* errorField;
        void (VBLUser::*set)(const VSQLDatum&);
    };
    // Each row ties a field to the setter it feeds, so another path needs a row here and no new
    // branch.
    static const Path paths[] = {
        {u"TimesheetUserConfig.TsApprPathId", u"MassEdit.TsApprPathId",
         &VBLUser::SetTimesheetApprovalPathId},
        {u"TimesheetUserConfig.ExpApprPathId", u"MassEdit.ExpApprPathId",
         &VBLUser::SetExpenseApprovalPathId},
        {u"TimesheetUserConfig.TimeOffReqApprPathId", u"MassEdit.TimeOffReqApprPathId",
         &VBLUser::SetTimeOffRequestApprovalPathId},
    };
    for (const Path& path : paths) {
        if (!IsField(name, path.field))
            continue;
        // The last value posted under the name.
        const String* posted = host.GetFormValue(name.GetText());
        uint32_t id = 0;
        if (!posted || !ReadIdSkippingCommas(*posted, id))
            return Fail(host, state, String(path.errorField), String(u"Invalid ApprovalPathId"));
        // Zero is accepted but sets nothing, so the user keeps the present path; "1,234" sets path
        // 1234.
        if (id != 0)
            ((*state.user).*path.set)(VSQLReference::VSQLReferenceFromValue(id));
        return true;
    }
    return false;
}

bool PayrollRates(IAdminModuleHost& host, State& state, const String& name, const String&) {
    if (!IsField(name, u"HourlyPayrollRate.Value"))
        return false;
    VUserStatusModuleContext context(host);
    VUserRatePeriods::UpdateUserPayrollRate(host.GetDatabase(), context, *state.user);
    // The result can be ignored: the field counts as taken either way, and a failure reaches the
    // frame through the state.
    EndedByContext(state, context);
    return true;
}

bool RulePeriods(IAdminModuleHost& host, State& state, const String& name, const String&) {
    // The beginning of the name merely selects the routine; neither the name nor the value is
    // passed on. Unlike IsField, BeginsWith compares leading markers as well.
    const bool overtime = BeginsWith(name, u"OvertimeRule.RuleId");
    if (!overtime && !BeginsWith(name, u"TimesheetValidationRule.RuleId"))
        return false;
    VUserStatusModuleContext context(host);
    if (overtime)
        VUserRulePeriods::UpdateUserOvertimeRules(host.GetDatabase(), context, *state.user,
                                                  Today());
    else
        VUserRulePeriods::UpdateUserTimesheetRules(host.GetDatabase(), context, *state.user,
                                                   Today());
    EndedByContext(state, context);
    return true;
}

bool NotificationSwitch(IAdminModuleHost& host, State& state, const String& name,
                        const String& value) {
    // Claims the entire prefix, so a name absent from the table ends in an error below and is not
    // offered to later handlers.
    if (!BeginsWith(name, u"Notify."))
        return false;
    VBLUser& user = *state.user;
    for (const NotificationField& field : notificationFields) {
        if (name.CompareIgnoringCase(String(field.name)) != 0)
            continue;
        // The user's set holds the kinds the user receives: "1" switches the kind on, any other
        // value off.
        VBLNotificationTypeSet received = user.GetUserSettings();
        const VBLNotificationType kind(field.code);
        if (value == String(u"1"))
            received.Add(kind);
        else
            received.Remove(kind);
        user.SetUserSettings(received);
        return true;
    }
    return Fail(host, state, name, String(u"Unknown E-mail Notification Type."));
}

} // namespace VUserEditorHandlers
