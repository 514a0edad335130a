/*
 * Carries the mail of each listed database in timed passes on one thread: Run waits, RunPass lists
 * the databases, and ServeDatabase writes the heartbeat and then handles outgoing and incoming
 * mail. Outgoing messages leave the queue in memory for a sender; one that fails becomes an
 * OutgoingEmail row, which is later claimed, sent and deleted, or released for another try.
 * Incoming messages go from the mailbox into IncomingEmail rows and are deleted from the mailbox
 * only once stored. The mail loops break off when a stop is requested or the heartbeat falls due,
 * so a long queue cannot hold up either. Errors are caught per message or per database.
 */
#include "app/VMailerThread.h"

#include "app/VApplicationServer.h"
#include "app/VServerSystemContext.h"
#include "base/TextEncoding.h"
#include "base/VException.h"
#include "business/configuration/VBLSecretBox.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "email/MailExceptions.h"
#include "email/POP3.h"
#include "email/VMAPIClient.h"
#include "email/VMailStore.h"
#include "email/VSMTPClient.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using Vantrel::NarrowString;
using Vantrel::String;
using Vantrel::Email::MailSettings;
using Vantrel::Email::SMTPException;

namespace {

// How long the destructor waits for the thread once asked to stop.
constexpr unsigned int stopWait = 60000;

// Turns a clock reading into the datetime datum that the row fields and the conditions on SendOn
// take.
VSQLDatum DateTime(std::time_t moment) {
    VSQLDatum datum = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
    datum.SetFromTimeT(moment);
    return datum;
}

// A whole number at the start of the text; 0 when there is none.
int WholeNumber(const String& text) {
    // Reading stops at the first character that is no digit: "25x" gives 25, while "x25" and an
    // empty text give 0. The port settings rely on this, since 0 makes their users fall back to
    // the default port.
    const NarrowString narrow = Vantrel::WideToAnsi(text.Trim());
    return static_cast<int>(std::strtol(narrow.GetText(), nullptr, 10));
}

// A number with an optional fraction at the start of the text; 0 when there is none.
double Number(const String& text) {
    // "1.5" gives 1.5 and an empty text 0. The decimal separator is that of the C locale in force.
    const NarrowString narrow = Vantrel::WideToAnsi(text.Trim());
    return std::strtod(narrow.GetText(), nullptr);
}

// The bare addresses of the list, joined as the list is written.
String BareAddresses(const VMailAddressList& list, const char16_t* separator) {
    // An empty list gives an empty text, which CheckIncomingMail uses to recognise a message
    // without a To address. The separator goes before each address but the first, so none trails.
    String joined;
    for (unsigned int i = 0; i < list.GetCount(); ++i) {
        if (i > 0)
            joined.AppendText(separator);
        joined.AppendString(Vantrel::AnsiToWide(list.GetAddress(i).GetAddress()));
    }
    return joined;
}

// A text from an outside message as it may stand in a log line: each control character
// becomes a blank, so that the text cannot end the line or start another.
String ForLog(const String& text) {
    // The work is done on a copy and character for character: the caller's text stays as it was,
    // and a line break of two characters becomes two blanks.
    String clean = text;
    for (unsigned int i = 0; i < clean.GetLength(); ++i)
        if (clean[i] < 0x20 || clean[i] == 0x7F)
            clean.SetAt(i, u' ');
    return clean;
}

// "'<subject>' to (<to>)", naming an outgoing message in a log line.
String Outgoing(const VMimeMessage& message) {
    return u"'" + ForLog(message.GetSubject()) + u"' to (" +
           ForLog(BareAddresses(message.To(), u", ")) + u")";
}

// "'<subject>' from <sender>", naming a received message in a log line.
String Received(const VMimeMessage& message) {
    return u"'" + ForLog(message.GetSubject()) + u"' from " +
           ForLog(Vantrel::AnsiToWide(message.GetFrom().GetAddress()));
}

} // namespace

VMailerThread::VMailerThread(VServer* server, int threadIndex)
    : VApplicationThread(server, threadIndex, u"mailer") {}

VMailerThread::~VMailerThread() {
    // The thread is stopped first because its passes use m_interval, m_clock and m_mailboxFailing,
    // which are destroyed after this body. The MAPI shutdown follows for the same reason: a pass
    // may still be using a MAPI client.
    Shutdown(stopWait);
    // An exception that left a destructor would end the process, so a failing MAPI shutdown is
    // swallowed.
    try {
        VMAPIClient::Shutdown();
    } catch (...) {
    }
}

void VMailerThread::Run() {
    // The wait comes before the pass, so the first pass runs one interval after the start and a
    // stop request ends the loop without another one. The status rows go only after the loop,
    // since a later pass would write the heartbeat again.
    while (!WaitForStop(m_interval))
        RunPass();
    DeleteServerStatusRows();
}

void VMailerThread::ListDatabases(bool batch, VDatabaseEntryList& databases) {
    // With a server of another type the list stays as the caller passed it. Errors are left to the
    // callers, which both catch them.
    auto* application = dynamic_cast<VApplicationServer*>(GetServer());
    if (!application)
        return;
    if (batch)
        application->GetDatabases(GetThreadIndex(), databases);
    else
        application->GetOpenDatabases(databases);
}

void VMailerThread::RunPass() {
    auto* application = dynamic_cast<VApplicationServer*>(GetServer());
    if (!application)
        return;
    // Read once per pass, so that the list of databases and the work done on them follow the same
    // setting even if it changes meanwhile.
    const bool batch = application->GetBatchProcessing() != 0;
    VDatabaseEntryList databases;
    try {
        ListDatabases(batch, databases);
    } catch (const Vantrel::Exception& error) {
        LogException(error);
        // Without a list there is nothing to serve; the next wake-up asks for it again.
        return;
    }
    for (unsigned int i = 0; i < databases.GetCount() && !GetStopFlag(); ++i) {
        auto* context =
            dynamic_cast<VServerSystemContext*>(static_cast<VDatabaseEntry*>(databases.GetAt(i)));
        // ServeDatabase and the methods below it use this thread's proxy without testing it, so an
        // entry that has none must be passed over here.
        if (!context || !context->GetProxy(GetThreadIndex()))
            continue;
        // A database that fails keeps the others' heartbeats and mail going.
        try {
            ServeDatabase(*context, batch);
        } catch (const Vantrel::Exception& error) {
            LogException(error);
        }
    }
}

void VMailerThread::ServeDatabase(VServerSystemContext& database, bool batch) {
    // The heartbeat is written before any mail is touched: the mail loops give up as soon as it is
    // due, so a stale one would cut them short.
    if (HeartbeatDue(database))
        database.RegisterServerStatus(GetThreadIndex());
    if (database.IsOutgoingMailDue(kOutgoingCountdown)) {
        // The queue in memory goes first, so a message that fails there is already stored when the
        // OutgoingEmail rows are read.
        SendQueuedMail(database);
        if (batch)
            SendStoredMail(database);
    }
    auto* application = dynamic_cast<VApplicationServer*>(GetServer());
    // Converts seconds into passes, rounding down: 60 seconds give 60 * 1000 / 20000 = 3 passes,
    // 50 seconds give 2. The constant is used and not m_interval, so a changed pass interval does
    // not alter the count. RunPass has already established that the server is a
    // VApplicationServer.
    const unsigned int every =
        static_cast<unsigned int>(application->GetEmailCheckInterval()) * 1000 / kPassInterval;
    // The due check stands on the left so that it is called on each pass, also without batch
    // processing; the other way round its count would stand still.
    if (database.IsIncomingMailDue(every) && batch)
        CheckIncomingMail(database);
}

void VMailerThread::DeleteServerStatusRows() {
    auto* application = dynamic_cast<VApplicationServer*>(GetServer());
    if (!application)
        return;
    VDatabaseEntryList databases;
    try {
        // The list is read anew, so without batch processing only the databases open at this
        // moment are cleaned up.
        ListDatabases(application->GetBatchProcessing() != 0, databases);
    } catch (const Vantrel::Exception&) {
        return;
    }
    for (unsigned int i = 0; i < databases.GetCount(); ++i) {
        auto* context =
            dynamic_cast<VServerSystemContext*>(static_cast<VDatabaseEntry*>(databases.GetAt(i)));
        if (!context || !context->GetProxy(GetThreadIndex()))
            continue;
        const VSQLDatum own = context->GetServerStatusId();
        // A null id means that there is no row of this server to name in the condition.
        if (own.IsNull())
            continue;
        // Caught per database, so that one failing delete does not keep the rows of the others.
        try {
            context->GetProxy(GetThreadIndex())
                ->DeleteWhere(u"ServerStatus", WhereEqual(u"Id", own));
        } catch (const Vantrel::Exception&) {
            // The row ages out on its own.
        }
    }
}

bool VMailerThread::HeartbeatDue(VServerSystemContext& database) {
    auto* application = dynamic_cast<VApplicationServer*>(GetServer());
    // The fallback of 300 seconds applies when the server is of another type. The comparison is
    // strict: with 300, a heartbeat 300 seconds old is not yet due and one of 301 seconds is. The
    // mail loops call this too, to know when to hand control back to the pass.
    const std::time_t update = application ? application->GetClusterUpdateInterval() : 300;
    return std::time(nullptr) - database.GetLastHeartbeat() > update;
}

MailSettings VMailerThread::ReadMailSettings(VServerSystemContext& database) {
    ISQLDatabase& proxy = *database.GetProxy(GetThreadIndex());
    // The settings are asked for again whenever a sender or mailbox is made, so nothing is kept
    // here between passes. The switches count as on only when their text is exactly "1" after
    // trimming; a missing or unreadable port becomes 0.
    auto preference = [&](const char16_t* name) {
        return database.GetSystemPreference(proxy, name);
    };
    MailSettings settings;
    settings.serverType = preference(u"MailServerType").Trim();
    settings.smtpServer = preference(u"SMTP.Server").Trim();
    settings.smtpPort = WholeNumber(preference(u"SMTP.Port"));
    settings.charset = Vantrel::WideToAnsi(preference(u"Charset"));
    settings.pop3Server = preference(u"POP3.Server").Trim();
    settings.pop3Port = WholeNumber(preference(u"POP3.Port"));
    settings.pop3Login = preference(u"POP3.Login").Trim();
    settings.pop3Password = preference(u"POP3.Password").Trim();
    settings.pop3PlainTextPassword = preference(u"POP3.PlainTextPassword").Trim() == u"1";
    settings.mapiProfile = preference(u"MAPI.Profile.Name").Trim();
    settings.mapiProfilePassword = preference(u"MAPI.Profile.Password").Trim();
    settings.mapiUseCredentials = preference(u"MAPI.Credentials.Use").Trim() == u"1";
    settings.mapiUser = preference(u"MAPI.Credentials.User").Trim();
    settings.mapiDomain = preference(u"MAPI.Credentials.Domain").Trim();
    settings.mapiPassword = preference(u"MAPI.Credentials.Password").Trim();
    return settings;
}

std::unique_ptr<VMAPIClient> VMailerThread::CreateMapiClient(VServerSystemContext& database) {
    auto client = std::make_unique<VMAPIClient>();
    const MailSettings settings = ReadMailSettings(database);
    String line = u"mailer logging into MAPI system as " + settings.mapiProfile;
    if (settings.mapiUseCredentials)
        line += u" impersonating " + settings.mapiDomain + u"\\" + settings.mapiUser;
    // The line is passed as an argument and not as the format, because a percent sign in a profile
    // or user name would otherwise be read as a placeholder. It names the account but not the
    // passwords.
    LogW(u"%s", line);
    try {
        client->Logon(settings.mapiProfile, settings.mapiProfilePassword,
                      settings.mapiUseCredentials, settings.mapiUser, settings.mapiDomain,
                      settings.mapiPassword);
    } catch (const VException& error) {
        // The null client tells the callers the same as a missing server: queued mail stays in
        // memory, stored rows stay unclaimed and the mailbox is left alone until a later pass.
        client.reset();
        LogW(u"mailer failed to log in to MAPI system: %s", error.GetMessage());
    }
    return client;
}

std::unique_ptr<VMailSender> VMailerThread::CreateSender(VServerSystemContext& database) {
    const MailSettings settings = ReadMailSettings(database);
    // Any type other than "2", an empty one included, means SMTP. There a missing server name
    // yields null, while a port of 0 becomes 25.
    if (settings.serverType == u"2")
        return CreateMapiClient(database);
    if (settings.smtpServer.IsEmpty())
        return nullptr;
    return std::make_unique<VSMTPClient>(
        settings.smtpServer, settings.smtpPort == 0 ? 25 : settings.smtpPort, settings.charset);
}

std::unique_ptr<VMailbox> VMailerThread::CreateMailbox(VServerSystemContext& database) {
    const MailSettings settings = ReadMailSettings(database);
    if (settings.serverType == u"2")
        return CreateMapiClient(database);
    if (settings.pop3Server.IsEmpty())
        return nullptr;
    // The configuration pages store the mailbox password sealed; a password stored in clear
    // before that is still used as it is.
    String password = settings.pop3Password;
    // A password in clear skips Open through the short circuit. For a sealed one, Open reads from
    // the settings and writes to the separate variable, so that its input is not overwritten while
    // it is read.
    if (VBLSecretBox::IsSealed(password) && !VBLSecretBox::Open(settings.pop3Password, password)) {
        LogW(u"mailer cannot open the stored POP3 password with the secret key; enter the "
             u"password again on the system configuration page");
        return nullptr;
    }
    const int port = settings.pop3Port == 0 ? 110 : settings.pop3Port;
    // A mailbox that cannot be read is tried again on every pass; the log says so when it
    // starts failing and when it works again, not on every pass.
    const String mailboxName =
        settings.pop3Login + u"@" + settings.pop3Server + u":" + String(port, 10);
    // The first access creates the entry as false, so the first failure is logged. For the tries
    // fail, fail, success, success the log gets one line for the first failure and one for the
    // first success.
    bool& failing = m_mailboxFailing[&database];
    try {
        auto mailbox = std::make_unique<POP3>(settings.pop3Server, port);
        if (settings.pop3PlainTextPassword)
            mailbox->SetAuthMode(1);
        // The connection is made here, inside the try, so the caller gets either a connected
        // mailbox or null.
        mailbox->Connect(settings.pop3Login, password);
        if (failing)
            LogW(u"mailer reads the mailbox %s again", ForLog(mailboxName));
        failing = false;
        return mailbox;
    } catch (const Vantrel::Exception& error) {
        if (!failing) {
            // Only a VException carries a message of its own; for the rest of the family the name
            // of the code stands in.
            const auto* failure = dynamic_cast<const VException*>(&error);
            LogW(u"mailer cannot read the mailbox %s: %u [%s]; it is tried again on every pass",
                 ForLog(mailboxName), static_cast<unsigned int>(error.GetCode()),
                 failure ? ForLog(failure->GetMessage()) : String(error.GetCodeName()));
        }
        failing = true;
        return nullptr;
    }
}

void VMailerThread::LogSent(const VMimeMessage& message) {
    String recipients = u"(" + BareAddresses(message.To(), u", ") + u")";
    if (message.CC().GetCount() > 0)
        recipients += u" CC: (" + BareAddresses(message.CC(), u", ") + u")";
    if (message.BCC().GetCount() > 0)
        recipients += u" BCC: (" + BareAddresses(message.BCC(), u", ") + u")";
    LogW(u"E-mail '%s' sent to: %s", message.GetSubject(), recipients);
}

void VMailerThread::LogException(const Vantrel::Exception& error) {
    if (const auto* failure = dynamic_cast<const VException*>(&error))
        LogW(u"* Exception %u [%s]", static_cast<unsigned int>(error.GetCode()),
             failure->GetMessage());
    else
        LogW(u"* Exception %u [%s]", static_cast<unsigned int>(error.GetCode()),
             String(error.GetCodeName()));
}

void VMailerThread::SendQueuedMail(VServerSystemContext& database) {
    // Tested before a sender is made, so that a pass with an empty queue causes no MAPI log-on.
    if (database.QueuedMailCount() == 0)
        return;
    ISQLDatabase& proxy = *database.GetProxy(GetThreadIndex());
    // A message that cannot be sent now is stored, for the stored-mail pass to retry.
    auto store = [&](const VMimeMessagePtr& message) {
        SaveMailMessage(String(u"OutgoingEmail"), message, DateTime(Now()), proxy);
    };
    try {
        std::unique_ptr<VMailSender> sender = CreateSender(database);
        if (!sender)
            return; // no mail server: the queue waits for one
        for (;;) {
            VMimeMessagePtr message;
            // Taking a message removes it from the queue. From here on this thread alone holds it,
            // which is why a failed send has to end in store.
            if (!database.TakeQueuedMail(message)) {
                Log("Finished sending outgoing emails.");
                return;
            }
            try {
                sender->Send(message);
                LogSent(*message);
            } catch (const Vantrel::Exception& error) {
                LogException(error);
                LogW(u"E-mail %s was not sent; it is stored to be tried again", Outgoing(*message));
                store(message);
            }
            // Tested after a message and not before, so a call that has a sender handles at least
            // one. The trigger makes the next pass continue with what is left instead of waiting
            // for the countdown.
            if (GetStopFlag() || HeartbeatDue(database)) {
                database.TriggerOutgoingMail();
                return;
            }
        }
    } catch (const Vantrel::Exception& error) {
        // Reached when making the sender or storing a message fails. The rest of the queue is
        // moved to the table, where it outlasts this process; each store has its own try so that
        // one failure does not end the loop.
        for (VMimeMessagePtr message; database.TakeQueuedMail(message);) {
            try {
                store(message);
            } catch (const Vantrel::Exception&) {
            }
        }
        LogException(error);
    }
}

void VMailerThread::SendStoredMail(VServerSystemContext& database) {
    ISQLDatabase& proxy = *database.GetProxy(GetThreadIndex());
    if (database.GetSystemPreference(proxy, u"SMTP.Server").Trim().IsEmpty())
        return;
    VSQLRowSet rows(&proxy, u"OutgoingEmail");
    // Picks rows that are unsent and whose SendOn has been reached; a row with a null SendOn does
    // not match the comparison.
    rows.Select(WhereAnd(WhereIsNull(u"DateSent"), WhereLessEqual(u"SendOn", DateTime(Now()))),
                nullptr, 0, kStoredMailBatch);
    // Rows already marked as sent are cleared only when nothing is due, so the clean-up does not
    // delay waiting mail.
    if (rows.GetRowCount() == 0) {
        proxy.DeleteWhere(u"OutgoingEmail", WhereIsNotNull(u"DateSent"));
        return;
    }
    std::unique_ptr<VMailSender> sender = CreateSender(database);
    if (!sender)
        return;
    const double retryHours = Number(database.GetSystemPreference(proxy, u"SMTP.RetryHours"));
    bool sent = false;
    try {
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            // Nothing has to be released on this return: each row claimed so far has been deleted,
            // or handed back by RetryOrDrop.
            if (GetStopFlag() || HeartbeatDue(database)) {
                database.TriggerOutgoingMail();
                return;
            }
            Row& row = rows.GetRow(i);
            // The claim must come before loading and sending, or two servers that selected the
            // same row would both send it.
            if (!ClaimRowForServer(row, database))
                continue; // another server sends it
            VMimeMessagePtr message = LoadMailMessage(row);
            try {
                sender->Send(message);
                LogSent(*message);
                // Deleted right after the send and before the next row, so that an error further
                // on cannot bring this message back.
                proxy.DeleteWhere(u"OutgoingEmail", WhereEqual(u"Id", row.GetField(u"Id")));
                sent = true;
            } catch (const SMTPException& failure) {
                LogException(failure);
                RetryOrDrop(proxy, row, *message, failure, retryHours);
            }
        }
    } catch (const Vantrel::Exception& error) {
        // Every row this server holds goes back for the next pass, of this server or another.
        try {
            // The row set holds just the one column, so the update clears the holder and leaves
            // the rest of the messages as they are.
            VSQLFieldList holderOnly;
            holderOnly.AddField(u"ServerStatusId");
            VSQLRowSet release(&proxy, rows.GetTable(), holderOnly);
            release.AddRow()->GetField(u"ServerStatusId").Null();
            proxy.UpdateWhere(release.GetRow(0),
                              WhereAnd(WhereEqual(u"ServerStatusId", database.GetServerStatusId()),
                                       WhereIsNull(u"DateSent")));
        } catch (const Vantrel::Exception&) {
        }
        LogException(error);
        return;
    }
    // One select may not have read all due rows: with 300 due, this pass takes 256 and the
    // triggered one 44. When nothing was sent there is no trigger, so failing messages wait for
    // the normal countdown.
    if (sent)
        database.TriggerOutgoingMail();
}

void VMailerThread::RetryOrDrop(ISQLDatabase& proxy, Row& row, const VMimeMessage& message,
                                const SMTPException& failure, double retryHours) {
    const std::time_t now = Now();
    const VSQLDatum id = row.GetField(u"Id");
    const VSQLDatum& sendOn = row.GetField(u"SendOn");
    // The retry time runs from SendOn, or from now when the row has none.
    const std::time_t since = sendOn.IsNull() ? now : sendOn.ValueDateTime().ToTimeT();
    // A server that could not be reached, a connection lost or a reply that asks to try again
    // later leave the message for the next pass until its retry time is up; a message the
    // server refused for good is dropped at once.
    const bool expired =
        static_cast<double>(since) + retryHours * 3600.0 < static_cast<double>(now);
    // Tested before the retry time, so that a message which is both refused and expired is logged
    // as refused.
    if (failure.IsPermanent()) {
        proxy.DeleteWhere(u"OutgoingEmail", WhereEqual(u"Id", id));
        LogW(u"E-mail %s was refused for good and has been deleted", Outgoing(message));
        return;
    }
    if (expired) {
        proxy.DeleteWhere(u"OutgoingEmail", WhereEqual(u"Id", id));
        LogW(u"E-mail %s could not be sent within its retry time of %g hours and has been "
             u"deleted",
             Outgoing(message), retryHours);
        return;
    }
    LogW(u"E-mail %s was not sent; it is tried again on a later pass", Outgoing(message));
    VSQLFieldList fields;
    fields.AddField(u"SendOn");
    fields.AddField(u"ServerStatusId");
    VSQLRowSet release(&proxy, row.GetRowSet().GetTable(), fields);
    Row& released = *release.AddRow();
    // The old start is written back, not the present time; otherwise each failure would begin the
    // retry time again and the message would never expire.
    released.GetField(u"SendOn") = DateTime(since);
    // Without a holder the row can be claimed again, by this server or another.
    released.GetField(u"ServerStatusId").Null();
    proxy.UpdateWhere(released, WhereEqual(u"Id", id));
}

void VMailerThread::DropOversized(VMailbox& mailbox, int index, int length) {
    String subject;
    String sender;
    try {
        // Only the header is read: the body stays on the server.
        VMimeMessagePtr header = mailbox.GetMessageHeader(index);
        if (header.Get()) {
            subject = header->GetSubject();
            sender = Vantrel::AnsiToWide(header->GetFrom().GetAddress());
        }
    } catch (const Vantrel::Exception&) {
        // Deleted all the same, unnamed.
    }
    // Outside the try on purpose of order: a header that cannot be read still leads here, while a
    // failing delete goes up to CheckIncomingMail and ends its visit to the mailbox.
    mailbox.DeleteMessage(index);
    LogW(u"E-mail '%s' from %s has %i bytes, more than %i, and has been deleted unread.",
         ForLog(subject), ForLog(sender), length, kLargestIncomingMessage);
}

void VMailerThread::CheckIncomingMail(VServerSystemContext& database) {
    ISQLDatabase& proxy = *database.GetProxy(GetThreadIndex());
    try {
        String filter = database.GetSystemPreference(proxy, u"POP3.EmailAddress");
        // The address filter counts only where SingleClientASP is "1"; elsewhere it is emptied,
        // which lets all messages through.
        if (database.GetSystemPreference(proxy, u"SingleClientASP") != u"1")
            filter = String();
        std::unique_ptr<VMailbox> mailbox = CreateMailbox(database);
        if (!mailbox)
            return;
        const int count = mailbox->Count(nullptr);
        for (int i = 0; i < count; ++i) {
            if (GetStopFlag() || HeartbeatDue(database))
                return;
            const int length = mailbox->MessageLength(i);
            // The length is asked for before the message is fetched. One of exactly 100000 bytes
            // is still read, one of 100001 is dropped.
            if (length > kLargestIncomingMessage) {
                DropOversized(*mailbox, i, length);
                continue;
            }
            VMimeMessagePtr message = mailbox->GetMessage(i);
            try {
                // The filter names one mailbox address: a To that carries a display name is
                // compared by its bare address.
                const String to = BareAddresses(message->To(), u",");
                // A message without a To address is accepted as well. One addressed elsewhere, or
                // to several addresses when the filter names one, is neither stored nor deleted.
                if (filter.IsEmpty() || to.IsEmpty() || to.CompareIgnoringCase(filter) == 0) {
                    const std::vector<MailColumnCut> cuts = SaveMailMessage(
                        String(u"IncomingEmail"), message,
                        VSQLDatum::VSQLDatumOfType(TYPE_DATETIME | SQL_NULLABLE), proxy);
                    for (const MailColumnCut& cut : cuts)
                        LogW(u"E-mail %s: its %s of %i characters is stored cut to %i",
                             Received(*message), cut.column, cut.length, cut.kept);
                    // Deletion waits until SaveMailMessage has returned: if storing throws, the
                    // message is still in the mailbox for the next check.
                    mailbox->DeleteMessage(i);
                }
            } catch (const VException& error) {
                LogException(error);
                LogW(u"E-mail %s could not be stored; it stays in the mailbox", Received(*message));
            }
            database.TriggerIncomingReplies();
        }
        Log("Finished checking incoming mail.");
    } catch (const VException& error) {
        LogException(error);
    }
}
