#include "pages/sheets/VTimeOffRequestPage.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/TextEncoding.h"
#include "business/base/VBLClock.h"
#include "business/base/VBLObjectException.h"
#include "business/language/VLanguage.h"
#include "business/timeoff/VBLTimeOffRequestApprovers.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLQuery.h"
#include "data/VSQLTransaction.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "pages/sheets/VNotifyingTimeOffRequest.h"
#include "server/http/VFormFieldGroup.h"

#include <set>

using Vantrel::String;

namespace VTimeOffRequestPage {

namespace {

// The save's result: an error code on a field, ending the save.
struct FieldFailure {
    int code;
    String field;
};

[[noreturn]] void Fail(int code, const String& field) {
    throw FieldFailure{code, field};
}

bool Same(const String& text, const char16_t* word) {
    return text.CompareIgnoringCase(String(word)) == 0;
}

VSQLDatum Nullable(int type) {
    return VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE);
}

// Reads the fields of one request group, remembering the last one read.
class FieldReader {
public:
    FieldReader(const VFormFieldGroup& group, SaveOutcome& outcome)
        : m_group(group), m_outcome(outcome) {}

    const VFormField& Field(const char16_t* name) {
        m_outcome.lastField = FullName(name);
        return m_group.FindField(String(name));
    }
    String FullName(const char16_t* name) const { return m_group.GetPrefix() + String(name); }
    bool Has(const char16_t* name) { return Field(name).IsPresent() != 0; }
    String Text(const char16_t* name) { return Field(name).GetValue(); }
    // Parses a present field into the datum: false when absent; code 0 when it does not parse.
    bool Read(const char16_t* name, VSQLDatum& datum) {
        const VFormField& field = Field(name);
        if (!field.IsPresent())
            return false;
        if (!field.GetDatum(datum))
            Fail(Code::INVALID_ENTRY, FullName(name));
        return true;
    }
    // A required field: code 1 when absent.
    void Require(const char16_t* name, VSQLDatum& datum) {
        if (!Read(name, datum))
            Fail(Code::UNDEFINED_PARAMETER, FullName(name));
    }

private:
    VFormFieldGroup m_group;
    SaveOutcome& m_outcome;
};

// A posted day of the request into the entry: the date with its hours, both parsed; a date
// without its hours leaves the entry as it was. True when the entry was set.
bool ReadDay(FieldReader& request, const char16_t* dateName, const char16_t* hoursName,
             VBLTimeOffRequestEntry& entry) {
    VSQLDatum date = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
    if (!request.Read(dateName, date))
        return false;
    VSQLDatum hours = VSQLDatum::VSQLDatumOfType(TYPE_NUMERIC);
    if (!request.Read(hoursName, hours))
        return false;
    entry.SetEntry(date, hours);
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

// The work of one save inside its transaction; field failures and refusals end it.
void ApplyPostedRequest(FieldReader& posted, ISQLDatabase& database,
                        VNotifyingTimeOffRequest& request, bool isNew, int accessMode,
                        const VSQLDatum& time, SaveOutcome& outcome) {
    String action;
    if (posted.Has(u"Approval.Function"))
        action = posted.Text(u"Approval.Function").Trim();
    // An approver acts on the approval only; cancelling and deleting are the owner's.
    if (accessMode == VBLTimeOffRequest::APPROVER &&
        (Same(action, u"CancelRequest") || Same(action, u"Delete")))
        Fail(Code::INVALID_ENTRY, posted.FullName(u"Approval.Function"));

    if (!action.IsEmpty() && !Same(action, u"CancelRequest")) {
        VSQLDatum timeOffId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
        if (posted.Read(u"TimeOffCode", timeOffId))
            request.SetTimeOff(VBLTimeOff(&database, timeOffId));
        VBLUser owner = request.GetUser();
        VBLTimeOffRequestEntryCollection entries(
            &database, VSQLNumeric::VSQLNumericFromValue(sql_numeric(owner.GetHoursPerDay())),
            VBLTimeOffRequestEntry(&database), VBLTimeOffRequestEntry(&database));
        VBLTimeOffRequestEntry start(&database);
        VBLTimeOffRequestEntry end(&database);
        const bool startPosted = ReadDay(posted, u"DateStart", u"HoursStart", start);
        const bool endPosted = ReadDay(posted, u"DateEnd", u"HoursEnd", end);
        // Only a submission stores the days, and only days that were posted: a request
        // submitted again from the list keeps the days it has.
        if (Same(action, u"Submit") && (startPosted || endPosted || isNew)) {
            entries.SetStartEnd(start, end);
            request.SetEntries(entries);
        }
        VSQLDatum comments = Nullable(TYPE_TEXT);
        if (posted.Read(u"Comments", comments))
            request.SetComments(comments);
    }

    if (posted.Has(u"Save"))
        request.Save(time);

    if (!action.IsEmpty() || posted.Has(u"Approval.Function")) {
        const String comments =
            Vantrel::DecodeTextW(posted.Text(u"Approval.Comments"), Vantrel::TextKind::Script);
        posted.Field(u"Approval.Function");
        if (Same(action, u"Delete")) {
            const int status = request.GetStatus();
            if (status == VBLApprovableSheet::APPROVED)
                ThrowBLSoft(629, u"VTimeOffRequestPage", u"Delete", u"Already approved.");
            if (status != VBLApprovableSheet::OPEN && status != VBLApprovableSheet::CANCELLED)
                ThrowBLSoft(628, u"VTimeOffRequestPage", u"Delete", u"Already submitted.");
            if (!request.GetSheetId().IsNull())
                DeleteRequest(database, request.GetSheetId());
        } else if (Same(action, u"Submit")) {
            VBLUser owner = request.GetUser();
            const VSQLDatum pathId = owner.GetTimeOffRequestApprovalPathId();
            std::unique_ptr<VBLTimeOffRequestApprovalPath> path =
                pathId.IsNull()
                    ? std::make_unique<VBLTimeOffRequestApprovalPath>(&database)
                    : std::make_unique<VBLTimeOffRequestApprovalPath>(&database, pathId);
            request.Submit(time, comments, *path);
        } else if (Same(action, u"Unsubmit")) {
            request.Unsubmit(time);
        } else if (Same(action, u"Approve")) {
            request.Approve(time, comments);
        } else if (Same(action, u"Reject")) {
            request.Reject(time, comments);
        } else if (Same(action, u"CancelRequest")) {
            request.Cancel(time);
        } else if (Same(action, u"Reopen")) {
            request.Reopen(time);
        } else if (Same(action, u"AdminApprove")) {
            request.AdminApprove(time);
        } else if (Same(action, u"AdminReject")) {
            request.AdminReject(time);
        } else {
            Fail(Code::INVALID_ENTRY, posted.FullName(u"Approval.Function"));
        }
    }

    if (!request.GetSheetId().IsNull() && !Same(action, u"Delete"))
        outcome.approverNames = WaitingApproverNames(request);
}

// The key's text in the language of the session's user, with the error's arguments.
String UserLanguageText(IFormModuleHost& host, const Vantrel::IErrorResult& error) {
    const String key = error.GetLanguageKey();
    String text = key;
    VSystemContext* context = host.GetSystemContext();
    VUserContext* session = host.GetUserContext();
    if (context && session && context->GetLanguageRegistry())
        context->GetLanguageRegistry()->LookupLanguageText(text, session->GetLanguageId(), key,
                                                           error.GetArguments());
    return text;
}

} // namespace

String RefusalText(int businessCode) {
    switch (businessCode) {
    case 603:
        return String(u"Field cannot be empty.");
    case 601:
        return String(u"Record already exists.");
    case 626:
        return String(u"Not submitted.");
    case 627:
        return String(u"Cannot unsubmit.");
    case 628:
        return String(u"Already submitted.");
    case 629:
        return String(u"Already approved.");
    case 632:
        return String(u"Never submitted.");
    case 631:
        return String(u"Already admin rejected.");
    case 630:
        return String(u"Not waiting for approver.");
    case 633:
        return String(u"A comment is required.");
    case 635:
        return String(u"Cannot submit empty sheet.");
    case 650:
        return String(
            u"Cannot add timeoff to Timesheet.  Please Reopen/Unsubmit affected Timesheets");
    default:
        return String(u"Error");
    }
}

void SaveTimeOffRequestFromForm(ISQLDatabase& database, const VFormFieldGroup& group,
                                const VSQLDatum& actingUserId, bool actingIsAdministrator,
                                SaveOutcome& outcome) {
    outcome.error.reset();
    outcome.approverNames.Clear();
    const VSQLDatum time = VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
    FieldReader posted(group, outcome);
    try {
        VSQLDatum id = Nullable(TYPE_REFERENCE);
        posted.Read(u"Id", id);
        VSQLDatum modifyingUserId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
        posted.Require(u"ModifyingUser.UserId", modifyingUserId);
        VSQLDatum level = VSQLDatum::VSQLDatumOfType(TYPE_INT);
        posted.Require(u"ModifyingUser.ModificationLevel", level);
        const int accessMode = level.ValueInt();
        if (accessMode < 0 || accessMode > 2)
            Fail(Code::INVALID_ENTRY, posted.FullName(u"ModifyingUser.ModificationLevel"));
        // The session acts; the form only asks in whose name and how.
        if (modifyingUserId.Compare(actingUserId) != 0)
            Fail(Code::INVALID_ENTRY, posted.FullName(u"ModifyingUser.UserId"));
        if (accessMode == VBLTimeOffRequest::ADMINISTRATOR && !actingIsAdministrator)
            Fail(Code::INVALID_ENTRY, posted.FullName(u"ModifyingUser.ModificationLevel"));

        const VBLUser acting(&database, actingUserId);
        const VBLUser onBehalf(&database, modifyingUserId);
        const VBLModifyingUser modifyingUser(onBehalf, acting);
        VPendingNotificationList pending;
        {
            VSQLTransaction transaction(&database);
            VNotifyingTimeOffRequest request(modifyingUser, id, &database, accessMode, pending);
            if (id.IsNull())
                request.SetUser(onBehalf);
            else if (accessMode == VBLTimeOffRequest::OWNER &&
                     request.GetUser().GetId().Compare(actingUserId) != 0)
                Fail(Code::INVALID_ENTRY, posted.FullName(u"ModifyingUser.ModificationLevel"));
            ApplyPostedRequest(posted, database, request, id.IsNull(), accessMode, time, outcome);
            transaction.Commit();
        }
        SendPendingNotifications(database, pending);
    } catch (const FieldFailure& failure) {
        outcome.error = std::make_shared<Vantrel::SimpleFieldError>(failure.code, failure.field);
    }
}

String SubmitTimeOffRequest(IFormModuleHost& host) {
    const String prefix = host.GetModulePrefix();
    const String* function = host.GetFormValue((prefix + u"function").GetText());
    if (!function)
        return String();
    ISQLDatabase* database = host.GetDatabase();
    VUserContext* session = host.GetUserContext();
    if (!database || !session || session->GetUserId() == 0)
        return String();
    const VFormatProvider& formats = *session;
    const VFormFieldGroup form(&formats, host.GetForm(), prefix);

    VSQLDatum actingUserId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
    actingUserId =
        session->IsProxy() && session->GetProxyId() ? session->GetProxyId() : session->GetUserId();
    const bool administrator = VAdminModule::MayRun(host, u"AdminMenu");

    String errorText;
    String errorField;
    if (Same(*function, u"update")) {
        VStringArray keys;
        form.ListKeys(keys, String(u"TimeOffRequest"), String(u"."), String(u"0123456789"));
        for (unsigned int i = 0; i < keys.GetCount(); ++i) {
            const String groupPrefix = u"TimeOffRequest" + *keys.Get(i) + u".";
            SaveOutcome outcome;
            try {
                SaveTimeOffRequestFromForm(*database, form.GetSubGroup(groupPrefix), actingUserId,
                                           administrator, outcome);
            } catch (const VBLObjectSoftException& refusal) {
                if (errorText.IsEmpty()) {
                    errorText = RefusalText(refusal.GetCode());
                    errorField = outcome.lastField;
                }
                continue;
            }
            if (outcome.error && outcome.error->IsError()) {
                errorText = UserLanguageText(host, *outcome.error);
                errorField = outcome.error->GetField();
            }
            host.SetVariable(String(u"ApproverName"), outcome.approverNames);
        }
    }
    if (errorText.IsEmpty())
        return String();
    if (!errorField.IsEmpty())
        host.SetVariable(String(u"_errorfield"), errorField);
    host.SetVariable(String(u"_error"), errorText);
    host.EchoPostedForm();
    return host.GetErrorPage();
}

} // namespace VTimeOffRequestPage
