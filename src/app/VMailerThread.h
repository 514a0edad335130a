// The mailer: the application's background thread that carries each company database's mail.
// Every 20 seconds it visits the databases and, for each, keeps this server's heartbeat row,
// sends the messages queued in memory, sends and retries the messages stored as OutgoingEmail
// rows and, every GETEMAILFREQUENCY seconds, copies the incoming mailbox into IncomingEmail
// rows for the e-mail worker. Mail goes through SMTP and comes through POP3, or through a MAPI
// profile both ways where the preference MailServerType is "2".
//
// Without batch processing (RECEPTION/BATCHPROCESSING 0) it serves the databases open at the
// moment and sends only the queue in memory: a failed message is stored, and left to a server
// with batch processing.
//
// Several servers may share a database: a stored row is sent by the server that claims it
// through its ServerStatusId. A stored message is retried for the database's SMTP.RetryHours
// and dropped before then only when the SMTP server refused it for good.
#pragma once

#include "base/StringT.h"
#include "email/MailClients.h"
#include "email/VMimeMessage.h"
#include "server/VNamedThread.h"

#include <ctime>
#include <functional>
#include <map>
#include <memory>

class ISQLDatabase;
class Row;
class VDatabaseEntryList;
class VMAPIClient;
class VServerSystemContext;

namespace Vantrel::Email {
class SMTPException;
}

class VMailerThread : public VApplicationThread {
public:
    // The time between two passes, in milliseconds; the countdowns count passes of it.
    static constexpr unsigned int kPassInterval = 20000;
    // Every fourth pass sends the queue unless a trigger asks for the next one.
    static constexpr unsigned int kOutgoingCountdown = 3;
    // The largest incoming message that is read; a larger one is deleted unread.
    static constexpr int kLargestIncomingMessage = 100000;
    // Stored rows read by one select.
    static constexpr int kStoredMailBatch = 256;

    VMailerThread(VServer* server, int threadIndex);
    ~VMailerThread() override;

    // One wake-up: every database the thread serves gets its heartbeat, its outgoing mail
    // when due and its mailbox when due.
    void RunPass();

    // The work of one database (the thread's own proxy of the context).
    void SendQueuedMail(VServerSystemContext& database);
    void SendStoredMail(VServerSystemContext& database);
    void CheckIncomingMail(VServerSystemContext& database);
    // The database's sender and mailbox as its preferences choose them; null when none is set
    // (or the MAPI profile refuses the log-on).
    std::unique_ptr<VMailSender> CreateSender(VServerSystemContext& database);
    std::unique_ptr<VMailbox> CreateMailbox(VServerSystemContext& database);
    // A MAPI client logged on to the database's profile; null, with a log line, when the
    // log-on fails.
    std::unique_ptr<VMAPIClient> CreateMapiClient(VServerSystemContext& database);
    // "E-mail '<subject>' sent to: (<to>)" with " CC: (...)" and " BCC: (...)" when not empty.
    void LogSent(const VMimeMessage& message);

    // For tests: the time between passes, and the clock by which stored mail is dated and
    // retried (the heartbeat keeps the real time).
    void SetPassInterval(unsigned int milliseconds) { m_interval = milliseconds; }
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

protected:
    // Passes until the stop request; then this server's heartbeat rows go.
    void Run() override;

private:
    void ServeDatabase(VServerSystemContext& database, bool batch);
    // The databases the thread serves now: the enabled company databases with batch
    // processing, else the open ones.
    void ListDatabases(bool batch, VDatabaseEntryList& databases);
    void DeleteServerStatusRows();
    // Whether the database's heartbeat is older than the cluster update interval.
    bool HeartbeatDue(VServerSystemContext& database);
    Vantrel::Email::MailSettings ReadMailSettings(VServerSystemContext& database);
    // After a failed send of a claimed stored row: the row is dropped or released.
    void RetryOrDrop(ISQLDatabase& proxy, Row& row, const VMimeMessage& message,
                     const Vantrel::Email::SMTPException& failure, double retryHours);
    // Deletes an oversized mailbox message unread, naming its sender and subject.
    void DropOversized(VMailbox& mailbox, int index, int length);
    void LogException(const Vantrel::Exception& error);
    std::time_t Now() const { return m_clock ? m_clock() : std::time(nullptr); }

    unsigned int m_interval = kPassInterval;
    std::function<std::time_t()> m_clock;
    // Per database: whether its mailbox failed on the last try (logged once per change).
    std::map<const VServerSystemContext*, bool> m_mailboxFailing;
};
