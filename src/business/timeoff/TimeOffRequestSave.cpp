#include "business/timeoff/TimeOffRequestSave.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/timeoff/TimeOffRequestNotices.h"
#include "business/timeoff/VBLTimeOffRequestApprovers.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLQuery.h"
#include "data/VSQLTransaction.h"

#include <map>
#include <set>

using Vantrel::String;

namespace TimeOffRequestSave {

namespace {

using SheetSaveInput::Fail;
using SheetSaveInput::InputError;
using SheetSaveInput::Use;

// The day into the entry: true when both its date and its hours were given.
bool ApplyDay(const DayInput& day, VBLTimeOffRequestEntry& entry, Result& result) {
    const std::optional<VSQLDatum>& date = Use(day.date, result);
    if (!date)
        return false;
    const std::optional<VSQLDatum>& hours = Use(day.hours, result);
    if (!hours)
        return false;
    entry.SetEntry(*date, *hours);
    return true;
}

// Removes a request that never went into approval, with everything stored for it.
void DeleteRequest(ISQLDatabase& database, const VSQLDatum& id) {
    const VSQLQuery ofRequest = WhereEqual(u"TimeOffRequestId", id);
    for (const char16_t* table : {u"TimeOffRequestEntry", u"TimeOffApprovalHistory",
                                  u"TimeOffApprovalRequest", u"TimeOffApprovalPath"})
        database.DeleteWhere(table, ofRequest);
    database.DeleteWhere(u"TimeOffRequest", WhereEqual(u"Id", id));
}

// The approvers the request waits for, each named once, in the order of its requests.
String WaitingApproverNames(VBLTimeOffRequest& request) {
    std::map<int, VBLApprovalRequest> requests;
    request.GetApprovalRequests(requests);
    std::set<uint32_t> named;
    String names;
    for (auto& [key, approval] : requests) {
        VBLUser approver = approval.approver;
        if (approver.GetId().IsNull() || !named.insert(approver.GetIdValue()).second)
            continue;
        if (!request.IsWaitingForApprover(approver))
            continue;
        if (!names.IsEmpty())
            names += u", ";
        names += approver.GetFirstName() + u" " + approver.GetLastName();
    }
    return names;
}

void ApplyApproval(SheetAction approval, const Input& input, ISQLDatabase& database,
                   VBLTimeOffRequest& request) {
    const VSQLDatum& time = input.time;
    const String& comments = input.approvalComments;
    switch (approval) {
    case SheetAction::Delete: {
        const int status = request.GetStatus();
        if (status == VBLApprovableSheet::APPROVED)
            ThrowBLSoft(VBLErrorCode::ALREADY_APPROVED, u"VTimeOffRequestPage", u"Delete",
                        u"Already approved.");
        if (status != VBLApprovableSheet::OPEN && status != VBLApprovableSheet::CANCELLED)
            ThrowBLSoft(VBLErrorCode::ALREADY_SUBMITTED, u"VTimeOffRequestPage", u"Delete",
                        u"Already submitted.");
        if (!request.GetSheetId().IsNull())
            DeleteRequest(database, request.GetSheetId());
        break;
    }
    case SheetAction::Submit:
        SubmitAlongPath<VBLTimeOffRequestApprovalPath>(
            request, &database, request.GetUser().GetTimeOffRequestApprovalPathId(), time,
            comments);
        break;
    case SheetAction::Cancel:
        request.Cancel(time);
        break;
    default:
        ApplySheetStep(request, approval, time, comments);
    }
}

// The work of one save inside its transaction; input errors and refusals end it.
void Apply(const Input& input, ISQLDatabase& database, VBLTimeOffRequest& request, Result& result) {
    const bool isNew = input.id.IsNull();
    const Posted<SheetAction>& approval = input.approval;
    const bool posted = approval.value || approval.unreadable;
    const bool named = approval.value || input.named;
    const auto is = [&](SheetAction which) { return approval.value && *approval.value == which; };

    result.lastField = approval.field;
    // An approver acts on the approval only; cancelling and deleting are the owner's.
    if (input.accessMode == VBLTimeOffRequest::APPROVER &&
        (is(SheetAction::Cancel) || is(SheetAction::Delete)))
        Fail(Code::INVALID_ENTRY, approval.field);

    if (named && !is(SheetAction::Cancel)) {
        if (const auto& timeOffId = Use(input.timeOffId, result))
            request.SetTimeOff(VBLTimeOff(&database, *timeOffId));
        VBLUser owner = request.GetUser();
        VBLTimeOffRequestEntryCollection entries(
            &database, VSQLNumeric::VSQLNumericFromValue(sql_numeric(owner.GetHoursPerDay())),
            VBLTimeOffRequestEntry(&database), VBLTimeOffRequestEntry(&database));
        VBLTimeOffRequestEntry start(&database);
        VBLTimeOffRequestEntry end(&database);
        const bool startGiven = ApplyDay(input.start, start, result);
        const bool endGiven = ApplyDay(input.end, end, result);
        // Only a submission stores the days, and only days that were given: a request
        // submitted again from the list keeps the days it has.
        if (is(SheetAction::Submit) && (startGiven || endGiven || isNew)) {
            entries.SetStartEnd(start, end);
            request.SetEntries(entries);
        }
        if (const auto& comments = Use(input.comments, result))
            request.SetComments(*comments);
    }

    result.lastField = input.saveField;
    if (input.save)
        request.Save(input.time);

    if (posted) {
        result.lastField = approval.field;
        if (!approval.value)
            Fail(Code::INVALID_ENTRY, approval.field);
        ApplyApproval(*approval.value, input, database, request);
    }

    if (!request.GetSheetId().IsNull() && !is(SheetAction::Delete))
        result.approverNames = WaitingApproverNames(request);
}

} // namespace

void Save(ISQLDatabase& database, ITimeOffRequestNoticeSink& notices, const Input& input,
          Result& result) {
    result.error.reset();
    result.approverNames.Clear();
    result.lastField = input.startField;
    try {
        const VBLUser acting(&database, input.actingUserId);
        const VBLUser onBehalf(&database, input.onBehalfId);
        const VBLModifyingUser modifyingUser(onBehalf, acting);
        VSQLTransaction transaction(&database);
        VNoticeTimeOffRequest request(&database, input.id, modifyingUser, input.accessMode,
                                      notices);
        if (input.id.IsNull())
            request.SetUser(onBehalf);
        else if (input.accessMode == VBLTimeOffRequest::OWNER &&
                 request.GetUser().GetId().Compare(input.actingUserId) != 0)
            Fail(Code::INVALID_ENTRY, input.accessField);
        Apply(input, database, request, result);
        transaction.Commit();
    } catch (const InputError& failure) {
        result.error = std::make_shared<Vantrel::SimpleFieldError>(failure.code, failure.field);
    }
}

} // namespace TimeOffRequestSave
