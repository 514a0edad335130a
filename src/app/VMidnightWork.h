// The hourly work of one company database, started by each interval call: the time-off
// accrual, the notification and reminder batch of the hour and, at hour 1, the new-period
// notices and the repair and compaction of the database.
//
// A MidnightWorkStatus row per date and hour (the date at hour:00:00 is the row's key) makes
// the work run once per hour and database, also when several servers share the database: the
// server whose insert of the row succeeds does it. The row holds 1 while the work runs and 2 when
// it is done. A row left at 1 by a server that stopped during the work is taken over, and logged,
// once it is older than the time-out; the takeover is a conditional update, so only one server wins
// it.
#pragma once

#include "base/StringT.h"
#include "email/VMimeMessage.h"

class IApplicationServer;
class IDatabaseApplication;
class ISQLDatabase;
class VLogger;

// Where the notification batch puts the messages it composes.
class IMailSink {
public:
    virtual ~IMailSink();
    virtual void QueueMail(const VMimeMessagePtr& message) = 0;
};

// The mail sink of a database: the outgoing-mail queue of its server system context.
class VMidnightMailSink : public IMailSink {
public:
    explicit VMidnightMailSink(IDatabaseApplication* application) : m_application(application) {}
    void QueueMail(const VMimeMessagePtr& message) override;

private:
    IDatabaseApplication* m_application;
};

// The time-off accrual of a database, run once a day.
class ITimeOffAccrual {
public:
    virtual ~ITimeOffAccrual();
    virtual void Accrue(int threadIndex, IApplicationServer& server, ISQLDatabase& database) = 0;
};

// The hourly notification and reminder batch of a database.
class IReminderBatch {
public:
    virtual ~IReminderBatch();
    virtual void Run(ISQLDatabase& database, IMailSink& sink, int hour) = 0;
};

class VMidnightWork {
public:
    // Seconds after which a row left at 1 is taken over.
    static constexpr long kDefaultTimeout = 3 * 60 * 60;

    // accrual and reminders may be null: that part of the work is skipped. log may be null.
    VMidnightWork(IApplicationServer& server, VLogger* log, ITimeOffAccrual* accrual,
                  IReminderBatch* reminders, long timeoutSeconds = kDefaultTimeout);

    // The hour's work on the proxy when the row of today at that hour is not there yet (or is
    // taken over); the hour (0-23) is the framework's hour of the call. True when this call
    // did the work.
    bool Run(int threadIndex, ISQLDatabase& proxy, int hour);

    // Makes and saves the period covering today of every enabled user who has none yet and
    // sends each of them a new-period notice (type 19). Returns the number of such users.
    int SendNewPeriodNotices(ISQLDatabase& proxy);

private:
    // Inserts the hour's row, or takes over a stale one; true when this server does the work.
    bool Claim(ISQLDatabase& proxy, int hour);
    void LogException(unsigned int code, const Vantrel::String& message);

    IApplicationServer& m_server;
    VLogger* m_log;
    ITimeOffAccrual* m_accrual;
    IReminderBatch* m_reminders;
    long m_timeout;
};

// The notification type of a new timesheet period.
constexpr int NOTIFICATION_NEW_TIMESHEET_PERIOD = 19;
