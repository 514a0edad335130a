// The e-mail worker: the background thread (with batch processing only) that turns the stored
// incoming mail of each company database into work. It wakes every 20 s, visits a database
// on its first pass, then every 16th pass or on the pass after new mail was stored, reads
// the database's IncomingEmail rows in the order they were sent (256 a pass), claims each for
// this server, rebuilds it and hands it to the reply operation its subject names. A message
// handled, or wanted by none, is deleted; one whose handling failed stays for a day after it
// was received and is then deleted with a log line.
#pragma once

#include "app/IOfflineSheetReplies.h"
#include "app/VEmailReplyTable.h"
#include "email/VMimeMessage.h"
#include "server/VNamedThread.h"
#include "server/http/VFormData.h"

#include <ctime>
#include <functional>
#include <optional>

class ISQLDatabase;
class Row;
class VServerSystemContext;

// The loop over stored incoming mail; what is done with one message is Handle's.
class VIncomingEmailThread : public VApplicationThread {
public:
    // The time between two passes.
    static constexpr unsigned int kPassInterval = 20000;
    // Passes a database waits between two visits when no new mail arrives.
    static constexpr unsigned int kReload = 15;
    // Rows read from a database in one visit.
    static constexpr int kRowsPerPass = 256;
    // How long after its arrival a message whose handling fails is tried again.
    static constexpr std::time_t kRetryPeriod = 86400;

    VIncomingEmailThread(VServer* server, int threadIndex);
    ~VIncomingEmailThread() override;

    // One pass: each database that background threads serve and whose countdown is due is
    // processed. An error ends the pass with a log line; the next pass starts afresh.
    void RunPass();
    // One visit of a database: the stale heartbeat rows of the servers that stopped go, then
    // up to 256 stored messages, earliest sent first, are claimed and handled. When more are
    // waiting, the database's countdown is triggered for the next pass.
    void ProcessDatabase(VServerSystemContext& context);

    // Tests shorten the time between passes and set the clock.
    void SetPassInterval(unsigned int milliseconds) { m_interval = milliseconds; }
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

protected:
    void Run() override;
    // Handles the current message on the thread's database interface; a throw leaves the
    // stored row for a later pass.
    virtual void Handle(ISQLDatabase& database) = 0;

    // The sender as the log lines write it: the display name in quotes and the address in
    // angle brackets, or the bare address.
    Vantrel::String SenderText() const;

    // The message being handled, rebuilt from its stored row.
    VMimeMessagePtr m_currentMessage;

private:
    // Handles one stored row that this server has claimed, deleting it when it is done with.
    void ProcessRow(ISQLDatabase& database, Row& row);
    std::time_t Now() const { return m_clock ? m_clock() : std::time(nullptr); }

    unsigned int m_interval = kPassInterval;
    std::function<std::time_t()> m_clock;
};

// The worker of this server: the subject names the reply operation, and the message carries
// the form data the user's browser put into it.
class VEmailWorkerThread : public VIncomingEmailThread {
public:
    VEmailWorkerThread(VServer* server, int threadIndex);
    ~VEmailWorkerThread() override;

    // The reply operations of the table: the offline sheets' replies that the page layer
    // installed. Without them both throw, so that such replies are kept and tried again until
    // their retry period ends.
    void HandleOfflineTimesheet(ISQLDatabase& database);
    void HandleOfflineExpense(ISQLDatabase& database);

    // The table of reply codes (GetEmailReplyTable unless replaced; tests put in their own).
    void SetReplyTable(const EmailReplyHandler* table) { m_replyTable = table; }

    // The first part, the given one and then its children depth first, that is an attachment
    // (FindAttachmentText) or whose content type begins "text/plain" (FindPlainText): its body,
    // with its transfer encoding in encoding. Empty, and encoding untouched, when none is.
    static Vantrel::NarrowString FindAttachmentText(const VMimePart& part, int& encoding);
    static Vantrel::NarrowString FindPlainText(const VMimePart& part, int& encoding);
    // The query bytes of a body (white space trimmed) by its transfer encoding: quoted-
    // printable decoded without its line ends, base64 decoded up to its first zero byte,
    // 7bit without line ends and spaces, any other as it is. None when the body is empty or
    // its base64 gives no bytes.
    static std::optional<Vantrel::NarrowString> DecodeQuery(const Vantrel::NarrowString& body,
                                                            int encoding);

protected:
    // The dispatch by the subject's code.
    void Handle(ISQLDatabase& database) override;

    // The fields of the current message's query.
    VFormData m_query;

private:
    // The log the reply operations write to: this thread's.
    IOfflineSheetReplies::Log ReplyLog();
    // A log line about the current message: the format's two arguments are the subject and
    // the sender.
    void LogAboutMessage(const char16_t* format, const Vantrel::String& subject);

    const EmailReplyHandler* m_replyTable;
};
