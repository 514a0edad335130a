/*
 * Takes a timesheet or expense form that came back by mail, checks who filled it in, saves its
 * sheets and queues a mail that tells the outcome. A ReplyRun carries one reply through the steps:
 * Start finds the user and builds the form, ReadPeriod fixes the period of a timesheet,
 * Authenticate checks the password, and SaveSheets checks and stores the sheets. Later steps use
 * members that earlier ones set, so the order matters, and a false result ends the run. Answers
 * are picked from constant tables, put into the user's language by Texts and composed by
 * QueueAnswer, which stores them in the outgoing mail. The login throttle is shared by all runs in
 * the process.
 */
#include "pages/offline/VOfflineSheetReplies.h"

#include "app/VLoginThrottle.h"
#include "app/VOfflineUserContext.h"
#include "app/VSystemContext.h"
#include "base/TextEncoding.h"
#include "base/VStringArray.h"
#include "business/approval/StoredSheetOwner.h"
#include "business/base/VBLObjectException.h"
#include "business/language/VLanguage.h"
#include "business/organisation/VBLUserTimesheetPeriod.h"
#include "business/people/VBLLoginStore.h"
#include "business/people/VBLPassword.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "email/VMailStore.h"
#include "email/VMimeMessage.h"
#include "pages/sheetform/VExpenseSheetForm.h"
#include "pages/sheetform/VSheetForm.h"
#include "pages/sheetform/VTimesheetForm.h"
#include "server/http/VFormData.h"
#include "server/http/VFormFieldGroup.h"

#include <ctime>
#include <functional>

using Vantrel::NarrowString;
using Vantrel::String;

namespace {

// The key of offline pages that predate the setting; a setting of the same value replaces it.
constexpr const char16_t* kBuiltInPasswordKey = u"ZqOfflineKey7";

// Selects the field prefix, the answer table, the save routine and the layout of the answer for a
// run.
enum class Kind { Timesheet, Expense };

// Null when the database has no context or its system context is of another type. Callers test for
// it: Texts falls back to the English text, and QueueAnswer leaves out the wake-up of the mail
// sender.
VSystemContext* SystemContextOf(ISQLDatabase& database) {
    IDatabaseContext* context = database.GetContext();
    return context ? dynamic_cast<VSystemContext*>(context->GetSystemContext()) : nullptr;
}

// Without a context the result is empty, which GetPasswordKey treats like a preference that is not
// set.
String Preference(ISQLDatabase& database, const char16_t* name) {
    String value;
    if (IDatabaseContext* context = database.GetContext())
        context->GetSystemPreference(value, name);
    return value;
}

// A field that was not posted and one posted empty look the same to the caller.
String Posted(const VFormData& query, const char16_t* name) {
    const String* value = query.GetValue(String(name));
    return value ? *value : String();
}

// The texts of the answers, from the language pack in the user's language; the English text
// where a database has no such key yet.
class Texts {
public:
    // The context is only borrowed, so a Texts must not outlive the database it was made from. The
    // language is fixed for the life of the object.
    Texts(ISQLDatabase& database, const VSQLDatum& languageId)
        : m_context(SystemContextOf(database)), m_languageId(languageId) {}

    String operator()(const char16_t* key, const char16_t* english) const {
        if (m_context == nullptr)
            return String(english);
        String text;
        // A result equal to the key counts as no translation, so a raw key such as
        // "Offline.Timesheet.Success.Subject" does not end up in a mail.
        m_context->GetLanguageRegistry()->LookupLanguageText(text, m_languageId, String(key),
                                                             VStringArray());
        if (text.IsEmpty() || text == String(key))
            return String(english);
        return text;
    }
    // The text of a page error, with its arguments.
    String Error(const Vantrel::IErrorResult& error) const {
        const String key = error.GetLanguageKey();
        // Starts out as the key, so that without a system context the answer still names the
        // error.
        String text = key;
        if (m_context != nullptr)
            m_context->GetLanguageRegistry()->LookupLanguageText(text, m_languageId, key,
                                                                 error.GetArguments());
        return text;
    }

private:
    VSystemContext* m_context;
    VSQLDatum m_languageId;
};

// One answer of the tables: keys of its subject and status, and of its details.
struct AnswerText {
    // The stem of the language keys: MakeAnswer appends ".Subject", ".Status" and ".Detail1",
    // ".Detail2" and so on.
    const char16_t* key;
    const char16_t* subject;
    const char16_t* status;
    // The list does not own its strings. The array behind it lives as long as the entry it was
    // written in, which is why entries are constants at namespace scope and are passed by
    // reference.
    std::initializer_list<const char16_t*> details;
};

const AnswerText kTimesheetNT{u"Offline.Timesheet.NTAuthentication",
                              u"Orvane - Error - NT Authentication",
                              u"The system could not log you on.",
                              {}};
const AnswerText kTimesheetPassword{
    u"Offline.Timesheet.IncorrectPassword",
    u"Orvane - Error - Incorrect Password",
    u"The Orvane password you entered is not correct.  Please resend your timesheet with the "
    u"correct password.",
    {}};
const AnswerText kTimesheetDisabled{
    u"Offline.Timesheet.DisabledUser",
    u"Orvane - Error - Disabled User",
    u"Your Orvane login has been disabled.  Please contact your Orvane administrator to resolve "
    u"this problem, and then resend your timesheet if necessary.",
    {}};
// Sent when a save is refused with code 628. Its three details use the keys ending in ".Detail1"
// to ".Detail3".
const AnswerText kTimesheetSubmitted{
    u"Offline.Timesheet.AlreadySubmitted",
    u"Orvane - Error - Timesheet has already been submitted",
    u"Your offline timesheet could not be saved or submitted because the timesheet has already "
    u"been submitted for approval. To resubmit this timesheet:",
    {u"Contact your Orvane administrator", u"Request the administrator to re-open your timesheet",
     u"Resend the offline timesheet to Orvane."}};
// Sent for refusal code 600, and for timesheets only; expenses have no counterpart, so it stands
// outside AnswerTable.
const AnswerText kTimesheetPeriod{
    u"Offline.Timesheet.InvalidPeriod",
    u"Orvane - Error - Invalid Time Sheet Period",
    u"It appears that the time sheet period is invalid or has been deleted.  To re-submit this "
    u"time sheet:",
    {u"Contact your Orvane administrator", u"Create a new off-line time sheet period."}};
// Also the answer when a reply asks for nothing or names a sheet that MayBeSaved turns down; the
// log then holds the exact reason.
const AnswerText kTimesheetDataError{
    u"Offline.Timesheet.DataError",
    u"Orvane - Error - Data Error",
    u"The offline timesheet has a data error and could not be saved.  Some possible reasons for "
    u"this error are:",
    {u"one of the tasks was deleted from the Orvane database",
     u"one of the time off codes was deleted from the Orvane database",
     u"the timesheet period was deleted."}};
const AnswerText kTimesheetSuccess{
    u"Offline.Timesheet.Success",
    u"Orvane - Timesheet delivery was successful",
    u"Your offline timesheet has been uploaded successfully.  Thank you.",
    {}};

// The expense statuses begin with a comma because MakeAnswer puts the user's name in front: "First
// Last" gives "First Last, the system could not log you on." A translation has to begin the same
// way.
const AnswerText kExpenseNT{u"Offline.Expense.NTAuthentication",
                            u"Orvane - Error - NT Authentication",
                            u", the system could not log you on.",
                            {}};
const AnswerText kExpensePassword{
    u"Offline.Expense.IncorrectPassword",
    u"Orvane - Error - Incorrect Password",
    u", the Orvane password you entered is not correct.  Please resend your expense sheet with "
    u"the correct password.",
    {}};
const AnswerText kExpenseDisabled{
    u"Offline.Expense.DisabledUser",
    u"Orvane - Error - Disabled User",
    u", your Orvane login has been disabled.  Please contact your Orvane administrator to "
    u"resolve this problem, and then resend your expense if necessary.",
    {}};
const AnswerText kExpenseDataError{
    u"Offline.Expense.DataError",
    u"Orvane - Error - Data Error",
    u", the offline expense sheet has a data error and could not be saved.  Some possible "
    u"reasons for this error are:",
    {u"one of the projects was deleted from the Orvane database",
     u"one of the expense codes was deleted from the Orvane database",
     u"the expense was deleted."}};
const AnswerText kExpenseSubmitted{
    u"Offline.Expense.AlreadySubmitted",
    u"Orvane - Error - Expense has already been submitted",
    u", your offline expense sheet could not be saved or submitted because the expense has "
    u"already been submitted for approval. To resubmit this expense sheet:",
    {u"Contact your Orvane administrator", u"Request the administrator to re-open your expense",
     u"Resend the offline expense to Orvane."}};
const AnswerText kExpenseSuccess{
    u"Offline.Expense.Success",
    u"Orvane - Expense delivery was successful",
    u", your offline expense sheet has been uploaded successfully.  Thank you.",
    {}};

// The answer of a table entry in the user's language; an expense status follows the name.
VOfflineSheetReplies::Answer MakeAnswer(const Texts& texts, const AnswerText& entry,
                                        const String& namePrefix = String()) {
    // The recipient stays empty here; SendAnswer fills it in.
    VOfflineSheetReplies::Answer answer;
    const String key(entry.key);
    answer.subject = texts((key + u".Subject").GetText(), entry.subject);
    answer.status = namePrefix + texts((key + u".Status").GetText(), entry.status);
    // Detail keys count from 1 in table order, so moving or inserting a detail in a table pairs
    // the existing translations with other texts.
    int n = 1;
    for (const char16_t* detail : entry.details)
        answer.details.push_back(texts((key + u".Detail" + String(n++, 10)).GetText(), detail));
    return answer;
}

// Tells only how the password check went. A disabled login is tested by ReplyRun::Authenticate
// after Passed.
enum class Check { Passed, NTAuthentication, IncorrectPassword };

// The typed password against the stored one; a domain login through the platform's logon.
Check Authenticate(ISQLDatabase& database, const VBLLoginRecord& login, VBLUser& user,
                   const String& password, const IOfflineSheetReplies::Log& log) {
    // The second argument is left empty in every throttle call here, so trying, success and
    // failure all concern the same entry of the login.
    VLoginThrottle& throttle = VOfflineSheetReplies::GetThrottle();
    // Asked before a password is compared, so a login that is held back is refused even with the
    // right password. The user gets the wrong-password answer; only the log tells the two cases
    // apart.
    if (!throttle.MayTry(login.loginName, std::string())) {
        log(u"Offline sheet: the login \"" + login.loginName +
            u"\" is held back after wrong passwords; its reply was refused");
        return Check::IncorrectPassword;
    }
    // The form of the stored value decides who checks the password: the domain logon, or the
    // comparison with the stored password.
    if (IsDomainPasswordForm(login.stored)) {
        String message;
        if (LogonDomainUser(database, login.loginName, password, user.GetDomain(), message)) {
            throttle.Succeeded(login.loginName, std::string());
            return Check::Passed;
        }
        // Only this exact message counts as a wrong password and goes on to the throttle's Failed
        // below. Any other logon failure is answered as a logon problem and is not counted against
        // the login. The literal has to stay in step with the message that LogonDomainUser gives.
        if (message != String(u"Invalid user name or password."))
            return Check::NTAuthentication;
    } else {
        const VBLPasswordMatch match =
            VerifyStoredPassword(login.stored, login.loginName, password);
        if (match != VBLPasswordMatch::Wrong) {
            throttle.Succeeded(login.loginName, std::string());
            // The password is right but stored in an old form. It is rewritten now, because the
            // typed text needed for that is at hand only during this check.
            if (match == VBLPasswordMatch::RightOldForm)
                VBLLoginStore::RewritePassword(database, login.userId, password);
            return Check::Passed;
        }
    }
    // Both kinds of login arrive here after a wrong password, so they are counted and logged
    // alike.
    throttle.Failed(login.loginName, std::string());
    log(u"Offline sheet: a wrong password for the login \"" + login.loginName + u"\"");
    return Check::IncorrectPassword;
}

// A sheet of the reply that may be saved: the user's own, in the owner's mode, at most
// submitted. Whether it parses is the save's to say.
bool MayBeSaved(ISQLDatabase& database, Kind kind, const VFormFieldGroup& sheet, uint32_t userId) {
    const VSQLDatum user = VSQLReference::VSQLReferenceFromValue(userId);
    // Compared as text after trimming: "0" and " 0 " go on, while "1" or "00" is refused.
    if (sheet.FindField(String(u"ModifyingUser.ModificationLevel")).GetValue().Trim() !=
        String(u"0"))
        return false;
    // Without the field the sheet is merely saved. When it is present it must say Submit in any
    // letter case, so "submit" passes and "Approve" or an empty value is refused.
    if (sheet.HasField(String(u"Approval.Function")) &&
        sheet.FindField(String(u"Approval.Function"))
                .GetValue()
                .Trim()
                .CompareIgnoringCase(String(u"Submit")) != 0)
        return false;
    VSQLDatum id = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    const VFormField& idField = sheet.FindField(String(u"Id"));
    if (!idField.GetValue().Trim().IsEmpty()) {
        if (!idField.GetDatum(id))
            return true; // the save refuses it
        // The owner is read from the stored sheet and not from the form, so changing the posted
        // user does not open another user's sheet.
        const VSQLDatum owner = StoredSheetOwner(
            database, kind == Kind::Timesheet ? StoredSheet::Timesheet : StoredSheet::ExpenseSheet,
            id);
        return owner.IsNull() || owner.Compare(user) == 0; // a missing sheet is the save's
    }
    // No Id means there is no stored owner to ask. An expense must then name the signed-in user as
    // its owner, and an owner field that cannot be read is refused. A timesheet passes, since the
    // save is handed the signed-in user's id.
    if (kind == Kind::Expense) {
        VSQLDatum owner = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
        const VFormField& ownerField = sheet.FindField(String(u"UserId"));
        return ownerField.GetDatum(owner) && owner.Compare(user) == 0;
    }
    return true;
}

// What the handlers share: the user, the form and the answers.
class ReplyRun {
public:
    // The run keeps references to its arguments, so they must outlive it; the handlers keep it as
    // a local variable for the length of one call.
    ReplyRun(ISQLDatabase& database, const VMimeMessage& message, const VFormData& query,
             const IOfflineSheetReplies::Log& log, Kind kind)
        : m_database(database), m_message(message), m_query(query), m_log(log), m_kind(kind) {}

    // Finds and authenticates the user; false when the reply ends here (answered or not).
    bool Start() {
        const String typed = Posted(m_query, u"User.LoginName");
        // Fills m_login, which the later steps read. A name made only of blanks is dropped as
        // well. No answer is sent, because without a user there is no stored address to send it
        // to.
        if (VBLLoginStore::FindForSignIn(m_database, typed, m_login) == 0 ||
            typed.Trim().IsEmpty()) {
            m_log(u"Offline sheet: a reply from an unknown login name was dropped");
            return false;
        }
        // The order counts from here on: the user context needs the id, and the form group and the
        // texts need the user context.
        m_userId = VSQLReference::VSQLReferenceFromValue(m_login.userId);
        m_user = std::make_unique<VOfflineUserContext>(&m_database, m_userId);
        m_root = std::make_unique<VFormFieldGroup>(m_user.get(), m_query);
        m_texts = std::make_unique<Texts>(m_database, m_user->GetUser().GetLanguageId());
        // Stays empty for timesheets, so Send can pass it as the prefix for both kinds.
        if (m_kind == Kind::Expense)
            m_name = m_user->GetUser().GetFirstName() + u" " + m_user->GetUser().GetLastName();
        // The stored address only: a reply cannot send its answer elsewhere.
        m_recipient = m_user->GetUser().GetOfflineEmail();
        if (m_recipient.Trim().IsEmpty())
            m_recipient = m_user->GetUser().GetEmail();
        return true;
    }

    // The period that "Timesheet.Id" names; false when there is none.
    bool ReadPeriod() {
        // The type admits null, so a successful read can still name no period; hence both tests
        // below. The period is read before the password is checked because even a refusal carries
        // it in its heading.
        m_periodId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
        return m_root->FindField(String(u"Timesheet.Id")).GetDatum(m_periodId) &&
               !m_periodId.IsNull();
    }

    bool Authenticate() {
        // The script encoding is undone first, because Unscramble works character by character on
        // the scrambled text. The key is the one in force now, so a password scrambled with a
        // different key comes out wrong.
        const String password = VOfflineSheetReplies::Unscramble(
            Vantrel::DecodeTextW(Posted(m_query, u"User.Password"), Vantrel::TextKind::Script),
            VOfflineSheetReplies::GetPasswordKey(m_database));
        switch (::Authenticate(m_database, m_login, m_user->GetUser(), password, m_log)) {
        case Check::NTAuthentication:
            Send(Table().nt);
            return false;
        case Check::IncorrectPassword:
            Send(Table().password);
            return false;
        case Check::Passed:
            break;
        }
        // Tested after the password, so only a sender who knows the password is told that the
        // login is disabled.
        if (m_user->GetUser().IsDisabled()) {
            Send(Table().disabled);
            return false;
        }
        return true;
    }

    // Checks every sheet, then saves them in order; the first refusal ends the reply.
    void SaveSheets() {
        const String prefix = m_kind == Kind::Timesheet ? u"Timesheet" : u"Expense";
        VStringArray keys;
        // Collects the numbers of the posted sheets. A field "Timesheet1.Id", for instance, gives
        // the key "1", from which the loops below rebuild the group prefix "Timesheet1.".
        m_root->ListKeys(keys, prefix, String(u"."), String(VSheetForm::digits));
        // A reply that asks neither to save nor to submit a sheet changes nothing: it is no
        // delivery to confirm (a page that left its save field out sends such a reply).
        bool asksSomething = false;
        // One sheet with either field is enough for the whole reply. With no sheets at all the
        // loop does not run, and the reply is answered as a data error too.
        for (unsigned int i = 0; i < keys.GetCount(); ++i) {
            const VFormFieldGroup sheet = m_root->GetSubGroup(prefix + *keys.Get(i) + u".");
            asksSomething = asksSomething || sheet.HasField(String(u"Save")) ||
                            sheet.HasField(String(u"Approval.Function"));
        }
        if (!asksSomething) {
            m_log(u"Offline sheet: the reply of the login \"" + m_login.loginName +
                  u"\" asks neither to save nor to submit a sheet; nothing was saved");
            Send(Table().dataError);
            return;
        }
        // A pass of its own before the first save: if the third sheet is refused here, the first
        // two have not been stored.
        for (unsigned int i = 0; i < keys.GetCount(); ++i)
            if (!MayBeSaved(m_database, m_kind, m_root->GetSubGroup(prefix + *keys.Get(i) + u"."),
                            m_login.userId)) {
                m_log(u"Offline sheet: the reply of the login \"" + m_login.loginName +
                      u"\" names a sheet or an action that is not the user's own; nothing was "
                      u"saved");
                Send(Table().dataError);
                return;
            }
        for (unsigned int i = 0; i < keys.GetCount(); ++i) {
            const VFormFieldGroup sheet = m_root->GetSubGroup(prefix + *keys.Get(i) + u".");
            try {
                // SaveSheet has already sent the answer when it returns false, so the run just
                // stops and the user gets a single mail.
                if (!SaveSheet(sheet))
                    return;
            } catch (const VBLObjectSoftException& refusal) {
                // Only soft exceptions become an answer; other exceptions pass through to the
                // caller of the handler. The code and message go to the log, as the mail gives
                // just the general text.
                m_log(u"Offline sheet: the reply of the login \"" + m_login.loginName +
                      u"\" was not saved: " + String(refusal.GetCode(), 10) + u" " +
                      refusal.GetMessage());
                if (refusal.GetCode() == 628)
                    Send(Table().submitted);
                else if (refusal.GetCode() == 600 && m_kind == Kind::Timesheet)
                    Send(kTimesheetPeriod);
                else
                    Send(Table().dataError);
                return;
            }
        }
        // Reached only when every sheet was saved, so one confirmation covers them all.
        Send(Table().success);
    }

private:
    // The answers that both kinds of sheet have, so that the steps need not ask which kind they
    // handle. The members refer to the constants above and copy nothing.
    struct AnswerTable {
        const AnswerText& nt;
        const AnswerText& password;
        const AnswerText& disabled;
        const AnswerText& submitted;
        const AnswerText& dataError;
        const AnswerText& success;
    };
    const AnswerTable& Table() const {
        // The entries must follow the order of the members in AnswerTable. They all have the same
        // type, so the compiler does not notice two that are swapped.
        static const AnswerTable timesheet{kTimesheetNT,        kTimesheetPassword,
                                           kTimesheetDisabled,  kTimesheetSubmitted,
                                           kTimesheetDataError, kTimesheetSuccess};
        static const AnswerTable expense{kExpenseNT,        kExpensePassword,  kExpenseDisabled,
                                         kExpenseSubmitted, kExpenseDataError, kExpenseSuccess};
        return m_kind == Kind::Timesheet ? timesheet : expense;
    }

    // Saves one sheet; false when its refusal was answered.
    bool SaveSheet(const VFormFieldGroup& sheet) {
        if (m_kind == Kind::Timesheet) {
            VTimesheetForm::UserPreferences preferences(*m_user);
            VTimesheetForm::SaveOutcome outcome;
            VTimesheetForm::SaveTimesheetFromForm(m_database, *m_user, preferences, sheet, m_userId,
                                                  false, outcome);
            // No error object and one that is not an error both mean that the sheet was saved.
            if (!outcome.error || !outcome.error->IsError())
                return true;
            // A timesheet refusal is passed on in the form's own words: its text serves as subject
            // and status, and its sub-messages become the details. An expense refusal gets the
            // fixed data error instead.
            VOfflineSheetReplies::Answer answer;
            const String text = m_texts->Error(*outcome.error);
            answer.subject = u"Orvane - " + text;
            answer.status = text;
            const VStringArray& lines = outcome.error->GetSubMessages();
            for (unsigned int i = 0; i < lines.GetCount(); ++i)
                answer.details.push_back(*lines.Get(i));
            SendAnswer(answer);
            return false;
        }
        String lastField;
        const std::shared_ptr<Vantrel::IErrorResult> error =
            VExpenseSheetForm::SaveExpenseSheetFromForm(lastField, m_database, *m_user, sheet,
                                                        m_userId, false);
        if (!error || !error->IsError())
            return true;
        Send(kExpenseDataError);
        return false;
    }

    void Send(const AnswerText& entry) { SendAnswer(MakeAnswer(*m_texts, entry, m_name)); }

    // Takes a copy, so the recipient can be set without touching the caller's answer.
    void SendAnswer(VOfflineSheetReplies::Answer answer) {
        // A missing address costs only the mail: the subject is logged, and whatever was saved
        // stays saved.
        if (m_recipient.Trim().IsEmpty()) {
            m_log(u"Offline sheet: the login \"" + m_login.loginName +
                  u"\" has no address for the answer \"" + answer.subject + u"\"");
            return;
        }
        answer.recipient = m_recipient;
        const VSQLDatum language = m_user->GetUser().GetLanguageId();
        // The heading differs by kind: a timesheet is named by its period, an expense by the
        // description posted with it.
        if (m_kind == Kind::Timesheet)
            VOfflineSheetReplies::SendOfflineTimesheetReply(m_database, m_message, m_periodId,
                                                            language, answer);
        else
            VOfflineSheetReplies::SendOfflineExpenseReply(
                m_database, m_message, Posted(m_query, u"Expense.Description"), language, answer);
    }

    ISQLDatabase& m_database;
    const VMimeMessage& m_message;
    const VFormData& m_query;
    const IOfflineSheetReplies::Log& m_log;
    Kind m_kind;
    VBLLoginRecord m_login;
    VSQLDatum m_userId;
    VSQLDatum m_periodId;
    // Declared before m_root, which holds a plain pointer to it. Members are destroyed in reverse
    // order, so the form group goes first.
    std::unique_ptr<VOfflineUserContext> m_user;
    std::unique_ptr<VFormFieldGroup> m_root;
    std::unique_ptr<Texts> m_texts;
    String m_name;
    String m_recipient;
};

// Composes and queues one answer; the labels name the kind of sheet.
void QueueAnswer(ISQLDatabase& database, const VMimeMessage& received, const Texts& texts,
                 bool timesheet, const String& heading,
                 const VOfflineSheetReplies::Answer& answer) {
    // Builds the same answer twice, as plain text and as HTML, so a line added to one body has to
    // be added to the other.
    VMimeMessagePtr message = NewMimeMessage();
    VMailAddress to;
    to.Parse(Vantrel::WideToAnsi(answer.recipient));
    message->To().AddOrReplace(to);
    VMailAddress from;
    from.Parse(
        Vantrel::WideToAnsi(u"Orvane <" + Preference(database, u"POP3.EmailAddress") + u">"));
    message->SetFrom(from);
    message->SetSubject(answer.subject);

    // Stays empty when the received mail has no date, and both bodies then leave out the "sent at"
    // line.
    String sentAt;
    if (received.HasDate()) {
        VSQLDatum date = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
        date.SetValue(received.GetDate());
        sentAt = date.Format();
    }
    const String sentLabel =
        (timesheet ? texts(u"Offline.Timesheet.SentAt", u"Offline timesheet sent at:")
                   : texts(u"Offline.Expense.SentAt", u"Offline expense sent at:")) +
        u" ";
    const String headingLabel =
        (timesheet ? texts(u"Offline.Timesheet.Period", u"Timesheet period:")
                   : texts(u"Offline.Expense.Heading", u"Expense:")) +
        u" ";
    // Every text that varies goes through this before it enters the HTML body. The heading of an
    // expense is typed by the sender, so markup in it is shown as text and not interpreted.
    auto html = [](const String& text) {
        return Vantrel::EncodeTextW(text, Vantrel::TextKind::Html);
    };

    String htmlText = u"<HTML><BODY><P><UL>";
    String plainText;
    if (!sentAt.IsEmpty()) {
        htmlText += u"<LI>" + html(sentLabel + sentAt);
        plainText += sentLabel + sentAt + u"\r\n";
    }
    htmlText += u"<LI>" + html(headingLabel + heading) + u"<LI>" + html(answer.status);
    plainText += headingLabel + heading + u"\r\n" + answer.status + u"\r\n";
    // Details form an inner list in the HTML body and lines beginning with "- " in the plain one.
    if (!answer.details.empty()) {
        htmlText += u"<UL>";
        for (const String& detail : answer.details) {
            htmlText += u"<LI>" + html(detail);
            plainText += u"- " + detail + u"\r\n";
        }
        htmlText += u"</UL>";
    }
    htmlText += u"</UL></BODY></HTML>";

    const NarrowString charset = Vantrel::WideToAnsi(Preference(database, u"Charset"));
    // The parts are nested: mixed at the root, one alternative part within it, and the two bodies
    // inside that.
    VMimePart& root = message->GetRootPart();
    root.SetContentType("multipart/mixed");
    VMimePart& alternative = root.GetPart(root.AddPart());
    alternative.SetContentType("multipart/alternative");
    // Plain text comes first because mail programs take the last alternative they can show as the
    // best one; in the other order they would prefer the plain body.
    for (const auto& [type, text] :
         {std::pair{"text/plain", &plainText}, {"text/html", &htmlText}}) {
        VMimePart& part = alternative.GetPart(alternative.AddPart());
        part.SetContentType(type);
        part.SetCharset(charset);
        part.SetBody(Vantrel::WideToUtf8(*text));
    }

    VSQLDatum now = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
    now.SetFromTimeT(std::time(nullptr));
    // The message is stored before the sender is woken, so that it is there to be found. Without a
    // system context it is stored and nobody is woken.
    SaveMailMessage(String(u"OutgoingEmail"), message, now, database);
    if (VSystemContext* context = SystemContextOf(database))
        context->TriggerOutgoingMail();
}

} // namespace

// The result is not empty even when the preference is, which matters because Scramble takes a
// remainder by the key's length.
String VOfflineSheetReplies::GetPasswordKey(ISQLDatabase& database) {
    const String key = Preference(database, u"Offline.PasswordKey");
    return key.IsEmpty() ? String(kBuiltInPasswordKey) : key;
}

// Each character is XORed with the key character at its place, the key repeating as needed, and
// then raised by 1. With the key "K" (0x4B), "a" (0x61) gives 0x2A and is written as 0x2B. A
// character equal to its key character gives 0 and is written as 1, not as a null character. The
// key must not be empty.
String VOfflineSheetReplies::Scramble(const String& password, const String& key) {
    String out;
    for (unsigned int i = 0; i < password.GetLength(); ++i)
        out.AppendChar(static_cast<char16_t>((password[i] ^ key[i % key.GetLength()]) + 1));
    return out;
}

String VOfflineSheetReplies::Unscramble(const String& scrambled, const String& key) {
    String out;
    // With an empty key the text is returned as it came, which also avoids a remainder by zero
    // below.
    if (key.IsEmpty())
        return scrambled;
    // Undoes Scramble in reverse order, first the 1 and then the XOR: 0x2B becomes 0x2A, and with
    // "K" (0x4B) 0x61, which is "a" again. The inner cast keeps 16 bits, so 0 wraps to 0xFFFF,
    // just as 0xFFFF wraps to 0 in Scramble.
    for (unsigned int i = 0; i < scrambled.GetLength(); ++i)
        out.AppendChar(static_cast<char16_t>(static_cast<char16_t>(scrambled[i] - 1) ^
                                             key[i % key.GetLength()]));
    return out;
}

void VOfflineSheetReplies::SendOfflineTimesheetReply(ISQLDatabase& database,
                                                     const VMimeMessage& received,
                                                     const VSQLDatum& periodId,
                                                     const VSQLDatum& languageId,
                                                     const Answer& answer) {
    const Texts texts(database, languageId);
    // Remains the heading when there is no period or when reading it is refused, for example
    // because it is gone. The user gets the answer in that case too.
    String heading = texts(u"Offline.Timesheet.UnknownPeriod", u"Unknown");
    if (!periodId.IsNull()) {
        try {
            VBLUserTimesheetPeriod period(&database, periodId);
            const VBLDateRange range = period.GetDateRange();
            // Assigned only once both dates have been read and formatted, so an exception leaves
            // the "Unknown" text whole.
            heading = range.GetStartDate().Format() + u" - " + range.GetEndDate().Format();
        } catch (const VBLObjectSoftException&) {
        }
    }
    QueueAnswer(database, received, texts, true, heading, answer);
}

void VOfflineSheetReplies::SendOfflineExpenseReply(ISQLDatabase& database,
                                                   const VMimeMessage& received,
                                                   const String& description,
                                                   const VSQLDatum& languageId,
                                                   const Answer& answer) {
    const Texts texts(database, languageId);
    QueueAnswer(database, received, texts, false, description, answer);
}

void VOfflineSheetReplies::HandleTimesheet(ISQLDatabase& database, const VMimeMessage& message,
                                           const VFormData& query, const Log& log) {
    // The && chain below keeps the order: ReadPeriod needs the form that Start builds, and
    // Authenticate may already send an answer that names the period.
    ReplyRun run(database, message, query, log, Kind::Timesheet);
    // Without a period to name, nothing is saved and nothing answered.
    if (run.Start() && run.ReadPeriod() && run.Authenticate())
        run.SaveSheets();
}

void VOfflineSheetReplies::HandleExpense(ISQLDatabase& database, const VMimeMessage& message,
                                         const VFormData& query, const Log& log) {
    // No period is read here, since the answer to an expense takes its heading from the posted
    // description.
    ReplyRun run(database, message, query, log, Kind::Expense);
    if (run.Start() && run.Authenticate())
        run.SaveSheets();
}

void VOfflineSheetReplies::Install() {
    // Static because only its address is handed over, so the object has to stay alive after this
    // call returns.
    static VOfflineSheetReplies replies;
    SetOfflineSheetReplies(&replies);
}

VLoginThrottle& VOfflineSheetReplies::GetThrottle() {
    // Created on first use and then kept, so wrong passwords in separate replies add up against
    // the same login.
    static VLoginThrottle throttle;
    return throttle;
}
