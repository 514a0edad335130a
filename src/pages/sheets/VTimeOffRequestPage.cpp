/*
 * Turns each time-off group of a posted form into one save, and the result into page variables or
 * an error page. SubmitTimeOffRequest settles who acts and walks the groups;
 * SaveTimeOffRequestFromForm checks the posted identity against that, gathers the fields into one
 * input and sends the queued notices once the save reports no error. Both share a SaveOutcome in
 * which FieldReader notes the last field looked up, so a refusal that names no field can still be
 * tied to one. Field errors are thrown and caught within the save function, while business
 * refusals pass through to the caller.
 */
#include "pages/sheets/VTimeOffRequestPage.h"

#include "app/VPendingNotificationSend.h"
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/TextEncoding.h"
#include "business/base/VBLClock.h"
#include "business/base/VBLObjectException.h"
#include "business/timeoff/TimeOffRequestSave.h"
#include "data/ISQLDatabase.h"
#include "notify/VTimeOffNoticeQueue.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "pages/sheets/VSheetPageAnswers.h"
#include "server/http/VFormFieldGroup.h"

#include <utility>

using Vantrel::String;

namespace VTimeOffRequestPage {

namespace {

// The save's result: an error code on a field, ending the save.
struct FieldFailure {
    int code;
    String field;
};

// Leaves by exception, so callers need no return after it. SaveTimeOffRequestFromForm and
// ReadPosted catch what it throws; a call from anywhere else would let a FieldFailure escape.
[[noreturn]] void Fail(int code, const String& field) {
    throw FieldFailure{code, field};
}

bool Same(const String& text, const char16_t* word) {
    return text.CompareIgnoringCase(String(word)) == 0;
}

// A datum that may stay null, used for an Id that the form is allowed to leave out.
VSQLDatum Nullable(int type) {
    return VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE);
}

// Reads the fields of one request group, remembering the last one read.
class FieldReader {
public:
    FieldReader(const VFormFieldGroup& group, SaveOutcome& outcome)
        : m_group(group), m_outcome(outcome) {}

    // Notes the full name before the lookup, so an absent field counts as the last one read too.
    // Has, Text and Read all come through here and therefore move lastField; FullName alone does
    // not.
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
        // The datum's type decides how the text is parsed, so the caller must have created it with
        // the wanted type.
        if (!field.GetDatum(datum))
            Fail(Code::INVALID_ENTRY, FullName(name));
        return true;
    }
    // A required field: code 1 when absent.
    void Require(const char16_t* name, VSQLDatum& datum) {
        // Two different failures can leave here: an absent field gives code 1 from this line, and
        // a present one that does not parse gives code 0 from Read.
        if (!Read(name, datum))
            Fail(Code::UNDEFINED_PARAMETER, FullName(name));
    }

private:
    VFormFieldGroup m_group;
    // Held by reference, so the outcome must outlive the reader; the caller sees lastField change
    // as the fields are read.
    SaveOutcome& m_outcome;
};

using TimeOffRequestSave::Posted;

// A field read for the save: a value that does not parse is the save's error once it comes
// to use it.
Posted<VSQLDatum> ReadPosted(FieldReader& request, const char16_t* name, int type) {
    Posted<VSQLDatum> posted;
    VSQLDatum datum = VSQLDatum::VSQLDatumOfType(type);
    try {
        if (request.Read(name, datum))
            posted.value = datum;
    } catch (const FieldFailure&) {
        posted.unreadable = true;
    }
    posted.field = request.FullName(name);
    return posted;
}

TimeOffRequestSave::DayInput ReadDay(FieldReader& request, const char16_t* dateName,
                                     const char16_t* hoursName) {
    return {ReadPosted(request, dateName, TYPE_DATE), ReadPosted(request, hoursName, TYPE_NUMERIC)};
}

// The posted request as the save's input.
void ReadRequest(FieldReader& posted, TimeOffRequestSave::Input& in) {
    in.approval.field = posted.FullName(u"Approval.Function");
    // Without this field the approval action, its comments and the named flag all keep their
    // defaults.
    if (posted.Has(u"Approval.Function")) {
        const String action = posted.Text(u"Approval.Function").Trim();
        using enum SheetAction;
        in.approval.value = SheetActionNamed(action, {Delete, Submit, Unsubmit, Approve, Reject,
                                                      Cancel, Reopen, AdminApprove, AdminReject});
        // An action outside the list above is marked unreadable rather than thrown. The named flag
        // beside it tells an empty action from a word that was posted but not recognised.
        in.approval.unreadable = !in.approval.value;
        in.named = !action.IsEmpty();
        in.approvalComments =
            Vantrel::DecodeTextW(posted.Text(u"Approval.Comments"), Vantrel::TextKind::Script);
    }
    in.timeOffId = ReadPosted(posted, u"TimeOffCode", TYPE_REFERENCE);
    in.start = ReadDay(posted, u"DateStart", u"HoursStart");
    in.end = ReadDay(posted, u"DateEnd", u"HoursEnd");
    // Comments are nullable, unlike the days and the type, so an empty comment can be carried as
    // null.
    in.comments = ReadPosted(posted, u"Comments", TYPE_TEXT | SQL_NULLABLE);
    in.save = posted.Has(u"Save");
    in.saveField = posted.FullName(u"Save");
}

// The key's text in the language of the session's user, with the error's arguments.
String UserLanguageText(IFormModuleHost& host, const Vantrel::IErrorResult& error) {
    const String key = error.GetLanguageKey();
    // Starts as the key itself, so without a context, session or language registry the page shows
    // the key instead of an empty error, which the caller would take for success.
    String text = key;
    VSystemContext* context = host.GetSystemContext();
    VUserContext* session = host.GetUserContext();
    if (context && session && context->GetLanguageRegistry())
        context->GetLanguageRegistry()->LookupLanguageText(text, session->GetLanguageId(), key,
                                                           error.GetArguments());
    return text;
}

} // namespace

namespace {

// The sentence of a business message "<class>::<method> - <sentence>".
String RefusalSentence(const String& message) {
    unsigned int at = 0;
    if (message.Find(u" - ", at))
        return message.MidToEnd(at + 3).Trim();
    return String(message).Trim();
}

} // namespace

String RefusalText(int businessCode, const String& message) {
    // The number wins over the message: for a code listed here the message is not looked at.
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
        break;
    }
    // The checks of the request's days speak of the entries; the requester reads about days.
    static const std::pair<const char16_t*, const char16_t*> days[] = {
        {u"Start date later than end date.", u"The last day comes before the first day."},
        {u"Hours value was not greater than zero.",
         u"The hours of a day off must be greater than zero."},
        {u"Date was null.", u"A day off needs its date."},
        {u"Hours for a full day must be greater than zero.",
         u"Your hours per day are not set; ask your administrator to set them."},
        {u"Only one day specified, but start and end have different hours.",
         u"A request of one day takes the same hours on its first and last day."},
    };
    // The sentence must equal a table entry exactly, full stop included. If the wording of a
    // business check changes, its entry no longer matches and the requester sees the raw sentence.
    const String sentence = RefusalSentence(message);
    for (const auto& [said, shown] : days)
        if (sentence == String(said))
            return String(shown);
    if (sentence.IsEmpty())
        return String(u"Error");
    return sentence;
}

void SaveTimeOffRequestFromForm(ISQLDatabase& database, const VFormFieldGroup& group,
                                const VSQLDatum& actingUserId, bool actingIsAdministrator,
                                SaveOutcome& outcome) {
    // Clears what an earlier save may have left, so a reused outcome cannot report an old error or
    // old approvers.
    outcome.error.reset();
    outcome.approverNames.Clear();
    const VSQLDatum time = VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
    FieldReader posted(group, outcome);
    try {
        // An absent Id is no error and leaves the datum null; the two fields after it are
        // required.
        VSQLDatum id = Nullable(TYPE_REFERENCE);
        posted.Read(u"Id", id);
        VSQLDatum modifyingUserId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
        posted.Require(u"ModifyingUser.UserId", modifyingUserId);
        VSQLDatum level = VSQLDatum::VSQLDatumOfType(TYPE_INT);
        posted.Require(u"ModifyingUser.ModificationLevel", level);
        const int accessMode = level.ValueInt();
        // The modes run from 0 to 2. The check comes before the number is compared with
        // ADMINISTRATOR or handed to the save.
        if (accessMode < 0 || accessMode > 2)
            Fail(Code::INVALID_ENTRY, posted.FullName(u"ModifyingUser.ModificationLevel"));
        // The session acts; the form only asks in whose name and how.
        if (modifyingUserId.Compare(actingUserId) != 0)
            Fail(Code::INVALID_ENTRY, posted.FullName(u"ModifyingUser.UserId"));
        if (accessMode == VBLTimeOffRequest::ADMINISTRATOR && !actingIsAdministrator)
            Fail(Code::INVALID_ENTRY, posted.FullName(u"ModifyingUser.ModificationLevel"));

        TimeOffRequestSave::Input input;
        input.id = id;
        input.actingUserId = actingUserId;
        input.onBehalfId = modifyingUserId;
        input.accessMode = accessMode;
        input.accessField = posted.FullName(u"ModifyingUser.ModificationLevel");
        // Must be taken before ReadRequest, which moves lastField on. Here it is still the
        // modification level, the last field required above.
        input.startField = outcome.lastField;
        input.time = time;
        ReadRequest(posted, input);

        // Declared before the queue, which is given the list to fill; the list is still needed
        // after the save, for the sending.
        VPendingNotificationList pending;
        VTimeOffNoticeQueue notices(&database, pending);
        TimeOffRequestSave::Result result;
        try {
            TimeOffRequestSave::Save(database, notices, input, result);
        } catch (...) {
            // The save reports the field it was working on in its own result. It is copied before
            // the exception goes on, because lastField otherwise still names "Save", the last
            // field ReadRequest looked up.
            outcome.lastField = result.lastField;
            throw;
        }
        outcome.error = result.error;
        if (outcome.error)
            return; // rolled back, nothing sent
        outcome.approverNames = result.approverNames;
        SendPendingNotifications(database, pending);
    } catch (const FieldFailure& failure) {
        // Only field failures become an error result here; any other exception leaves the function
        // with lastField set for the caller.
        outcome.error = std::make_shared<Vantrel::SimpleFieldError>(failure.code, failure.field);
    }
}

String SubmitTimeOffRequest(IFormModuleHost& host) {
    const std::optional<VSheetPageAnswers::SheetRequest> request =
        VSheetPageAnswers::ReadSheetRequest(host);
    if (!request)
        return String();
    ISQLDatabase* database = request->database;
    VUserContext* session = request->session;
    const VFormatProvider& formats = *session;
    const VFormFieldGroup form(&formats, host.GetForm(), request->prefix);

    VSQLDatum actingUserId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
    // A proxy session acts as the user it stands in for, as long as a proxy id is set; otherwise
    // the session's own user acts. The posted modifying user is later compared with this id.
    actingUserId =
        session->IsProxy() && session->GetProxyId() ? session->GetProxyId() : session->GetUserId();
    const bool administrator = VSheetPageAnswers::IsAdministrator(host);

    String errorText;
    String errorField;
    // Any other function falls through with no error text and gives an empty answer.
    if (Same(*request->function, u"update")) {
        VSheetPageAnswers::ForEachSheetGroup(
            form, u"TimeOffRequest", [&](const String& groupPrefix) {
                // A new outcome for each group, so one request's error or field name cannot leak
                // into the next.
                SaveOutcome outcome;
                try {
                    SaveTimeOffRequestFromForm(*database, form.GetSubGroup(groupPrefix),
                                               actingUserId, administrator, outcome);
                } catch (const VBLObjectSoftException& refusal) {
                    // Among refusals the first one is kept, with its field.
                    if (errorText.IsEmpty()) {
                        errorText = RefusalText(refusal.GetCode(), refusal.GetMessage());
                        errorField = outcome.lastField;
                    }
                    // Ends this group only; the walk goes on with the next one, and the approver
                    // name is not set for the refused request.
                    return;
                }
                if (outcome.error && outcome.error->IsError()) {
                    errorText = UserLanguageText(host, *outcome.error);
                    errorField = outcome.error->GetField();
                }
                host.SetVariable(String(u"ApproverName"), outcome.approverNames);
            });
    }
    if (errorText.IsEmpty())
        return String();
    // A refusal may come without a field; the variable is then left unset and only the message is
    // shown.
    if (!errorField.IsEmpty())
        host.SetVariable(String(u"_errorfield"), errorField);
    host.SetVariable(String(u"_error"), errorText);
    host.EchoPostedForm();
    return host.GetErrorPage();
}

} // namespace VTimeOffRequestPage
