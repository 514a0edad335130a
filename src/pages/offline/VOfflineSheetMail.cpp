/*
 * Draws timesheets and expense sheets as HTML pages and mails them to users, who fill them in
 * offline. SendOfflineSheets serves both kinds of request: it collects the recipients, checks them
 * all, stores a new offline address if asked, and then lets the builder of the SheetKind fill one
 * message per recipient for the outgoing queue. The builders draw the page with RenderOfflinePage
 * and put the mail together with AddParts. Notices reach the same drawing code through
 * NoticeRenderer, once Install has registered it.
 */
#include "pages/offline/VOfflineSheetMail.h"

#include "app/IApplicationServer.h"
#include "app/VHTMLDatabaseRowSetSource.h"
#include "app/VOfflineUserContext.h"
#include "app/VServerSystemContext.h"
#include "app/VUserContext.h"
#include "base/VStringStream.h"
#include "base/VTsException.h"
#include "business/approval/StoredSheetOwner.h"
#include "business/base/VBLObjectException.h"
#include "business/organisation/VBLUserTimesheetPeriod.h"
#include "business/people/VBLUser.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLTransaction.h"
#include "email/VMailAddress.h"
#include "notify/EmailMessageIterator.h"
#include "notify/EmailUserIterator.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "pages/host/VFormValidation.h"
#include "pages/offline/VOfflineSheetReplies.h"
#include "serverpages/VHTMLEngine.h"

#include <functional>
#include <span>
#include <vector>

using Vantrel::NarrowString;
using Vantrel::String;
using namespace Vantrel::ServerPages;

namespace VOfflineSheetMail {

namespace {

// The "#" drops the leading zero of the day, as in Microsoft's strftime: "Mar 5", not "Mar 05".
// The text also goes into the attachment's file name, so the format must not bring in characters
// such as "/" or ":".
constexpr const char16_t* kStartDateFormat = u"%b %#d, %Y";

// The instructions of the offline expense sheet, lines of the plain text; the HTML form lists
// the same lines without their "- ". The timesheet's are those its notices attach.
const char16_t* const kExpenseSteps[] = {
    u"Open the HTML attachment sent with this e-mail.",
    u"You can now create a new expense sheet or open a saved expense sheet.",
    u"You may add or delete projects/rows, and enter descriptions as you normally would in "
    u"Orvane.",
    u"You can save your updated information by clicking the 'Save Offline' button.  When you "
    u"open that expense again, your changes will be reflected.",
    u"You can save your expense sheet or submit it to Orvane by clicking the 'Send to Orvane' "
    u"button. Once you are reconnected to the Internet, the data will be sent through an e-mail "
    u"message to Orvane.",
};

// Writes both forms in one pass over the steps, so that they cannot drift apart. Whatever plain
// and html held before is replaced.
void Instructions(const char16_t* kind, std::span<const char16_t* const> steps,
                  const String& noteBox, String& plain, String& html) {
    const String intro =
        String(u"Attached to this e-mail is the ") + kind + u" you requested from Orvane.";
    plain = intro + u"  " + kind + u" Instructions:\r\n\r\n";
    html = u"<HTML><BODY><P>" + intro + u"<P>" + kind + u" Instructions:<UL>";
    // The first piece of each line is made a String because two bare literals cannot be joined
    // with "+".
    for (const char16_t* step : steps) {
        plain += String(u"- ") + step + u"\r\n";
        html += String(u"<LI>") + step + u"</LI>";
    }
    html += u"</UL>";
    // An empty note box leaves no trace in either form; the expense mail uses this. In the HTML
    // form <pre> keeps the line breaks of the box.
    if (!noteBox.IsEmpty()) {
        plain += u"\r\n" + noteBox + u"\r\n";
        html += u"<BR><FONT FACE='Arial' COLOR='blue'><pre>\r\n" + noteBox + u"</pre></FONT>";
    }
    html += u"</BODY></HTML>";
}

// The part tree of an offline mail under the message's root.
void AddParts(ISQLDatabase& database, VSystemContext& context, const VMimeMessagePtr& message,
              const String& plain, const String& html, const std::string& sheet,
              const String& fileName) {
    // The tree is multipart/mixed with two children: a multipart/alternative holding the
    // instructions as plain text and as HTML, and the sheet as an attachment. Putting the sheet
    // inside the alternative would offer it as a third version of the instructions, and a mail
    // reader might then show just one of them.
    const NarrowString charset =
        Vantrel::WideToAnsi(context.GetSystemPreference(database, u"Charset"));
    VMimePart& root = message->GetRootPart();
    root.SetContentType("multipart/mixed");
    VMimePart& alternative = root.GetPart(root.AddPart());
    alternative.SetContentType("multipart/alternative");
    // The order matters: in multipart/alternative the last version is the preferred one, so HTML
    // follows plain text.
    for (const auto& [type, text] : {std::pair{"text/plain", &plain}, {"text/html", &html}}) {
        VMimePart& part = alternative.GetPart(alternative.AddPart());
        part.SetContentType(type);
        part.SetCharset(charset);
        part.SetBody(Vantrel::WideToUtf8(*text));
        part.SetEncoding(MimeEncoding::QuotedPrintable);
    }
    VMimePart& attachment = root.GetPart(root.AddPart());
    attachment.SetContentType("text/html");
    attachment.SetCharset(charset);
    // The length is passed along, so the body does not depend on a terminating zero.
    attachment.SetBody(
        Vantrel::NarrowStringFromChars(static_cast<unsigned int>(sheet.size()), sheet.data()));
    attachment.SetEncoding(MimeEncoding::QuotedPrintable);
    attachment.SetFileName(fileName);
}

// The address offline sheets of the user go to: the offline address, else the e-mail address.
String StoredAddress(VBLUser& user) {
    // Trimmed before the test, so an offline address of blanks counts as none and the e-mail
    // address is used. The result is empty when the user has neither.
    const String offline = user.GetOfflineEmail().Trim();
    return offline.IsEmpty() ? user.GetEmail().Trim() : offline;
}

// Turns a posted id into a reference and answers null for blank or unreadable text instead of
// throwing. What null means is up to the caller: as a user it is refused, as a sheet it stands for
// no particular sheet.
VSQLDatum Reference(const String& text) {
    VSQLDatum id = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    if (text.Trim().IsEmpty())
        return id;
    try {
        id.FromText(text.Trim().GetText());
    } catch (const Vantrel::Exception&) {
        id.Null(); // names no one
    }
    return id;
}

String Posted(IFormModuleHost& host, const char16_t* name) {
    return VAdminModule::PostedText(host, name);
}

// One recipient of the request.
struct Recipient {
    // The ids stay text as posted; Reference converts them where they are used.
    String userId;
    String objectId;
    // The address as posted. No mail goes straight to it: "saveandsend" stores it with the user
    // first, a mass send just requires that it is not empty, and the sending loop reads the stored
    // address.
    String address;
};

using Builder = void (*)(ISQLDatabase&, VSystemContext&, const VMimeMessagePtr&, const VSQLDatum&,
                         uint32_t);

// What differs between the two kinds of sheet, so that one routine can serve both: stored selects
// where the owner is looked up, builder fills the message.
struct SheetKind {
    const char16_t* name; // in messages
    StoredSheet stored;
    Builder builder;
};

// The next item of a list separated by ",", from position; empty when it is used up.
String NextItem(const String& list, unsigned int& position) {
    // Empty items are returned like others, which keeps parallel lists in step. In "7,,9" (length
    // 4), position 0 gives "7" and moves to 2, then an empty item and 3, then "9" and 5, which is
    // past the end. The test is ">" and not ">=", because position 4 would still stand for an
    // empty last item, as after a trailing comma.
    if (position > list.GetLength())
        return String();
    unsigned int end = list.GetLength();
    if (!list.Find(u',', end, position))
        end = list.GetLength();
    const String item = list.Mid(position, end - position).Trim();
    position = end + 1;
    return item;
}

// The session may send the user's sheets: its own user, or any user for a session that may
// administer users.
bool MaySendFor(IFormModuleHost& host, const VSQLDatum& userId) {
    // A user id of 0 counts as not signed in.
    VUserContext* session = host.GetUserContext();
    if (session == nullptr || session->GetUserId() == 0)
        return false;
    // One's own sheets come first and need no right; the administration right is asked for when
    // the user is someone else.
    if (userId.Compare(VSQLReference::VSQLReferenceFromValue(session->GetUserId())) == 0)
        return true;
    return VAdminModule::MayRun(host, u"AdminMenu");
}

// The sheet is the user's (a null sheet is no one's and passes).
bool SheetOfUser(ISQLDatabase& database, const SheetKind& kind, const VSQLDatum& objectId,
                 const VSQLDatum& userId) {
    if (objectId.IsNull())
        return true;
    // A sheet for which no owner is found is refused as well, so an id that names nothing does not
    // pass as the user's.
    const VSQLDatum owner = StoredSheetOwner(database, kind.stored, objectId);
    return !owner.IsNull() && owner.Compare(userId) == 0;
}

// Answers the page to show next: the error page when something has to be corrected, or an empty
// text when the mails are queued. The steps run from checks without effect to those that store and
// send, and that order has to stay.
String SendOfflineSheets(IFormModuleHost& host, const SheetKind& kind) {
    const String function = Posted(host, u"function");
    const bool saveAndSend = function == String(u"saveandsend");
    const bool massSend = function == String(u"masssend");
    if (!saveAndSend && !massSend && function != String(u"sendoffline"))
        VAdminModule::Refuse(u"Function name not supplied for module 'sendoffline'.");
    // Done before the first return, so that whichever page follows shows what the user typed.
    host.EchoPostedForm();
    if (const String* addMore = host.GetFormValue(u"addmore"))
        host.SetVariable(String(u"addmore"), *addMore);
    const String refresh = Posted(host, u"refresh").Trim();
    // A refresh redraws the form and ends here. It comes before the check of required fields, so a
    // form still being filled in is not reported as incomplete.
    if (!refresh.IsEmpty() && refresh != String(u"0")) {
        host.SetVariable(String(u"refresh"), String(u"1"));
        return host.GetErrorPage();
    }
    if (host.CheckRequiredFields() == 0) {
        host.SetVariable(String(u"_error"), String(u"All required fields have not been entered."));
        return host.GetErrorPage();
    }

    // Both are null without a session, and the request then ends before a record is read.
    ISQLDatabase* database = host.GetDatabase();
    auto* context = dynamic_cast<VServerSystemContext*>(host.GetSystemContext());
    if (database == nullptr || context == nullptr)
        return String();

    std::vector<Recipient> recipients;
    if (massSend) {
        const String* users = host.GetFormValue(u"MassSend.UserList");
        const String* objects = host.GetFormValue(u"MassSend.ObjectList");
        const String* addresses = host.GetFormValue(u"MassSend.OfflineEmailList");
        // The lists are dereferenced directly below, so this relies on Refuse not returning.
        if (!users || !objects || !addresses)
            VAdminModule::Refuse(u"Missing data for Mass-Send.");
        unsigned int u = 0, o = 0, a = 0;
        // Runs until the longest list is used up; a shorter one supplies empty items from then on.
        while (u <= users->GetLength() || o <= objects->GetLength() ||
               a <= addresses->GetLength()) {
            // The lists have a position each but advance together, so items of one turn belong
            // together. Users "4,5,6", objects "11,,13" and addresses with the second left empty
            // give three rows: 4 with sheet 11 and 6 with sheet 13 are kept, 5 is dropped for want
            // of an address. A missing sheet alone does not drop a row.
            Recipient next{NextItem(*users, u), NextItem(*objects, o), NextItem(*addresses, a)};
            if (!next.userId.IsEmpty() && !next.address.IsEmpty())
                recipients.push_back(next);
        }
        if (recipients.empty()) {
            host.SetVariable(String(u"_error"),
                             String(u"No valid users to send ") + kind.name + u" to");
            return host.GetErrorPage();
        }
    } else {
        Recipient only{Posted(host, u"UserLogin.UserId").Trim(), Posted(host, u"ObjectId"),
                       Posted(host, u"OfflineEmail").Trim()};
        // No user named: the session's own (a new user is never made here).
        if (only.userId.IsEmpty() && host.GetUserContext() != nullptr)
            only.userId = String(host.GetUserContext()->GetUserId(), 10);
        // Added even if no user could be determined: the check below refuses it, and the list is
        // not empty for the code that takes its first entry.
        recipients.push_back(only);
    }

    // Every entry is checked before anything is stored or sent.
    for (const Recipient& recipient : recipients) {
        const VSQLDatum userId = Reference(recipient.userId);
        // One entry that fails refuses the whole request, so a mass send does not go out in part.
        // An id that cannot be read is null here and is refused too.
        if (userId.IsNull() || !MaySendFor(host, userId) ||
            !SheetOfUser(*database, kind, Reference(recipient.objectId), userId)) {
            host.SetVariable(String(u"_error"), String(u"Permission denied."));
            return host.GetErrorPage();
        }
    }

    if (saveAndSend) {
        // The three functions exclude each other, so with "saveandsend" there is exactly one
        // recipient.
        const Recipient& only = recipients.front();
        const String message = VFormValidation::CheckEmailAddress(&only.address);
        // CheckEmailAddress lets an empty value pass, but here an address is required, so
        // emptiness is tested separately and given its own message.
        if (!message.IsEmpty() || only.address.IsEmpty())
            return VAdminModule::FailWithFieldError(
                host, String(u"OfflineEmail"),
                message.IsEmpty() ? String(u"Invalid e-mail address.") : message);
        VBLUser user(database, Reference(only.userId));
        user.SetOfflineEmail(only.address);
        // Must be saved before the loop below, which loads the user again and takes the address
        // from the stored record.
        user.Save();
    }

    // The page tells what was sent and to whom, and how many users have no address at all.
    String sentTo;
    unsigned int unsent = 0;
    for (const Recipient& recipient : recipients) {
        const VSQLDatum userId = Reference(recipient.userId);
        VBLUser user(database, userId);
        const String address = StoredAddress(user);
        // A user without an address is counted and skipped; the others still get their mail.
        if (address.IsEmpty()) {
            ++unsent; // nowhere to send it
            continue;
        }
        sentTo += (sentTo.IsEmpty() ? u"" : u", ") + address;
        VMimeMessagePtr message = NewMimeMessage();
        VMailAddress to;
        to.Parse(Vantrel::WideToAnsi(address));
        message->To().AddOrReplace(to);
        VMailAddress from;
        // The sender is the address in the system's POP3 preference, so an ordinary reply to the
        // mail goes to that mailbox.
        from.Parse(Vantrel::WideToAnsi(
            u"Orvane <" + context->GetSystemPreference(*database, u"POP3.EmailAddress") + u">"));
        message->SetFrom(from);
        // The user id cannot be null at this point, as the check above refused such entries. The
        // sheet id may be, and the builder has to cope with it.
        kind.builder(*database, *context, message, Reference(recipient.objectId), userId.Value());
        context->QueueOutgoingMail(message);
    }
    // Triggered once after the loop, not per message, when the whole batch is queued.
    context->TriggerOutgoingMail();
    host.SetVariable(String(u"offlinesent"), sentTo);
    host.SetVariable(String(u"offlineunsent"), String(unsent, 10));
    return String();
}

// The name is put into the message about a mass send without valid users.
const SheetKind kTimesheet{u"Offline TimeSheet", StoredSheet::Timesheet, &BuildOfflineTimesheet};
const SheetKind kExpense{u"Offline Expense", StoredSheet::ExpenseSheet, &BuildOfflineExpense};

// The offline timesheet that notices attach.
class NoticeRenderer : public VOfflineTimesheetRenderer {
public:
    // Read through an offline context of the given user, since a notice is drawn without that user
    // being signed in.
    String GetTimesheetFormat(ISQLDatabase& database, uint32_t userId) override {
        VOfflineUserContext user(&database, VSQLReference::VSQLReferenceFromValue(userId));
        return user.GetPreference(String(u"Timesheet.Format"));
    }
    bool Render(ISQLDatabase& database, uint32_t userId, int reportPeriodId, const String&,
                const String&, std::string& utf8) override {
        // Gives null when the database has no context or its system context is of another type;
        // the notice then gets false and no sheet.
        auto* context =
            database.GetContext()
                ? dynamic_cast<VSystemContext*>(database.GetContext()->GetSystemContext())
                : nullptr;
        if (context == nullptr)
            return false;
        // A page that cannot be opened is reported as false here, whereas the mail builders below
        // throw for it.
        return RenderOfflinePage(database, *context, userId, String(u"timesheet/offlineemail"),
                                 String(u"Timesheet.TimePeriod"), String(reportPeriodId, 10), utf8);
    }
};

} // namespace

// Draws a page as the given user would see it, without a page worker or a session. It returns
// false when there is no server or the page cannot be opened, and utf8 is then left as it was.
bool RenderOfflinePage(ISQLDatabase& database, VSystemContext& context, uint32_t userId,
                       const String& page, const String& variable, const String& value,
                       std::string& utf8) {
    // The user context, chain, source and engine are declared in the order in which they build on
    // each other. Locals are destroyed in reverse, so the engine goes before the objects it was
    // given.
    VOfflineUserContext user(&database, VSQLReference::VSQLReferenceFromValue(userId));
    VHTMLProviderChain chain(database.GetIndex());
    chain.SetFormatProvider(user);
    chain.AddProvider(&user);
    chain.AddProvider(&context);
    VHTMLDatabaseRowSetSource source(&database);
    VHTMLEngine engine(chain, &source);
    // An empty name means that there is nothing to preset, as for an expense sheet without an id.
    if (!variable.IsEmpty())
        engine.SetVariable(variable, value);
    // The page scrambles the typed password with the key the replies read it back with.
    engine.SetVariable(String(u"Offline.PasswordKey"),
                       VOfflineSheetReplies::GetPasswordKey(database));
    IApplicationServer* server = context.GetServer();
    // The variables are set before this point, so that they are there when Run draws the page.
    if (server == nullptr || !engine.Open(server->GetCustomTemplatesFolder(),
                                          server->GetFileTemplatesFolder(), page, u".vhtml"))
        return false;
    NarrowString rendered;
    VNarrowStringStream stream(&rendered);
    engine.Run(stream);
    // Copied with its length, so the text is taken whole whatever characters it holds.
    utf8.assign(rendered.GetText(), rendered.GetLength());
    return true;
}

// Throws if the page cannot be drawn, so a message without its sheet does not reach the queue: the
// caller queues it after this returns.
void BuildOfflineTimesheet(ISQLDatabase& database, VSystemContext& context,
                           const VMimeMessagePtr& message, const VSQLDatum& periodId,
                           uint32_t userId) {
    VBLUserTimesheetPeriod period(&database, periodId);
    // Formatted once for both the subject and the file name, so the two agree.
    const String start = period.GetDateRange().GetStartDate().Format(kStartDateFormat);
    std::string sheet;
    if (!RenderOfflinePage(database, context, userId, String(u"timesheet/offlineemail"),
                           String(u"Timesheet.TimePeriod"), periodId.ToString(), sheet))
        throw VTsHardException(555, u"The page 'timesheet/offlineemail' is missing.");
    VBLUser user(&database, VSQLReference::VSQLReferenceFromValue(userId));
    message->SetSubject(u"Orvane Offline TimeSheet for " + user.GetFirstName() + u" " +
                        user.GetLastName() + u" starting " + start);
    String plain, html;
    Instructions(u"Offline TimeSheet", OfflineTimesheetSteps(), OfflineTimesheetNoteBox(), plain,
                 html);
    AddParts(database, context, message, plain, html, sheet, u"Timesheet " + start + u".html");
}

// A null id is allowed and draws the page without a preset sheet.
void BuildOfflineExpense(ISQLDatabase& database, VSystemContext& context,
                         const VMimeMessagePtr& message, const VSQLDatum& expenseId,
                         uint32_t userId) {
    std::string sheet;
    // The variable's name is left empty along with its value, because RenderOfflinePage decides by
    // the name whether to set it.
    if (!RenderOfflinePage(database, context, userId, String(u"expense/offlineemail"),
                           expenseId.IsNull() ? String() : String(u"Expense.Id"),
                           expenseId.IsNull() ? String() : expenseId.ToString(), sheet))
        throw VTsHardException(555, u"The page 'expense/offlineemail' is missing.");
    VBLUser user(&database, VSQLReference::VSQLReferenceFromValue(userId));
    message->SetSubject(u"Orvane Offline Expense for " + user.GetFirstName() + u" " +
                        user.GetLastName());
    String plain, html;
    Instructions(u"Offline Expense", kExpenseSteps, String(), plain, html);
    // The name is the same for each expense sheet, as there is no period to tell them apart.
    AddParts(database, context, message, plain, html, sheet, String(u"Expense.html"));
}

String SendOfflineTimesheets(IFormModuleHost& host) {
    return SendOfflineSheets(host, kTimesheet);
}

String SendOfflineExpenses(IFormModuleHost& host) {
    return SendOfflineSheets(host, kExpense);
}

// Has to run before notices are drawn; the module table's Register calls it.
void Install() {
    // Static because its address is handed over and used after this function has returned.
    static NoticeRenderer renderer;
    SetOfflineTimesheetRenderer(&renderer);
    VOfflineSheetReplies::Install();
}

} // namespace VOfflineSheetMail
