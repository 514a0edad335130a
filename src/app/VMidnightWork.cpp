/*
 * Runs the periodic work of one hour on one database, at most one server at a time holding it
 * through a MidnightWorkStatus row. Run first claims the row of the hour, then lets the accrual
 * and the reminders work, adds the clean-up at hour 0 and the period notices and database repair
 * at hour 1, and marks the row as done last. If a step throws, the row keeps status 1, and a later
 * Claim for that hour may take it over once the timeout has passed. Mail from the reminders goes
 * through the sink into the queue of the system context.
 */
#include "app/VMidnightWork.h"

#include "app/IApplicationServer.h"
#include "app/VServerDatabaseProxy.h"
#include "app/VStartupConstants.h"
#include "base/TextEncoding.h"
#include "base/VException.h"
#include "base/VLogger.h"
#include "base/VMutex.h"
#include "base/VStringPairSet.h"
#include "business/base/VBLClock.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObject.h"
#include "business/base/VBLObjectException.h"
#include "business/organisation/VBLUserTimesheetPeriod.h"
#include "business/people/VBLUser.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"
#include "data/sql_date.h"

using Vantrel::String;

IMailSink::~IMailSink() = default;
ITimeOffAccrual::~ITimeOffAccrual() = default;
IReminderBatch::~IReminderBatch() = default;

void VMidnightMailSink::QueueMail(const VMimeMessagePtr& message) {
    // Without an application or a system context the message is not queued, and the caller gets no
    // sign of it.
    if (m_application)
        if (VServerSystemContext* context = m_application->GetSystemContext())
            context->QueueOutgoingMail(message);
}

namespace {

const char16_t* const kTable = u"MidnightWorkStatus";

// Midnight at the start of the day, as a datetime that can be compared with the Date keys of the
// hour rows.
VSQLDatum DayStart(const sql_date& day) {
    return VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(day));
}

// The key of an hour's row: the date at hour:00:00.
VSQLDatum HourStart(const sql_date& day, int hour) {
    return VSQLDateTime::VSQLDateTimeFromValue(
        sql_datetime(day.year, day.month, day.day, hour, 0, 0));
}

VSQLDatum NowDatum() {
    return VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
}

// The same day of the month before, cut to that month's length (28 February for 31 March).
sql_date SameDayOfPreviousMonth(const sql_date& day) {
    // January wraps to December of the year before: 15 January 2024 gives month 0, hence 15
    // December 2023. For 31 March 2024 the last day is 29, so the result is 29 February.
    int month = day.month - 1;
    int year = day.year;
    if (month < 1) {
        month = 12;
        --year;
    }
    const int last = DaysInMonth(month, year);
    return sql_date(year, month, day.day > last ? last : day.day);
}

VSQLDatum StatusValue(int status) {
    return VSQLInt::VSQLIntFromValue(status);
}

// The seconds from the earlier to the later time.
long long SecondsBetween(const sql_datetime& earlier, const sql_datetime& later) {
    const auto seconds = [](const sql_datetime& t) {
        // Whole days are counted through DayNumber, so the difference holds across midnight: from
        // 23:59:50 to 00:00:10 of the next day it is 86400 + 10 - 86390 = 20. The widening to long
        // long comes before the multiplication, which could overflow an int.
        return static_cast<long long>(DayNumber(t.month, t.day, t.year)) * 86400 + t.hour * 3600 +
               t.minute * 60 + t.second;
    };
    return seconds(later) - seconds(earlier);
}

} // namespace

VMidnightWork::VMidnightWork(IApplicationServer& server, VLogger* log, ITimeOffAccrual* accrual,
                             IReminderBatch* reminders, long timeoutSeconds)
    : m_server(server), m_log(log), m_accrual(accrual), m_reminders(reminders),
      m_timeout(timeoutSeconds) {}

void VMidnightWork::LogException(unsigned int code, const String& message) {
    if (m_log)
        m_log->PrintfW(u"* Exception %u [%s]", code, message);
}

bool VMidnightWork::Claim(ISQLDatabase& proxy, int hour) {
    const sql_date today = VBLClock::Today();
    const VSQLDatum key = HourStart(today, hour);
    const VSQLQuery todays = WhereEqual(u"Date", key);
    VSQLRowSet rows(&proxy, kTable);
    rows.Select(todays);
    if (rows.GetRowCount() == 0) {
        Row& row = *rows.AddRow();
        AssignConverted(row.GetField(u"Date"), key);
        // Status 1 means started and 2, written at the end of Run, means done. StartedOn is what
        // the takeover below measures the timeout from.
        row.GetField(u"Status").SetValue(1u);
        AssignConverted(row.GetField(u"StartedOn"), NowDatum());
        try {
            rows.Insert();
        } catch (const VException&) {
            return false; // another server inserted the row first
        }
        return true;
    }

    // The work of this hour has run, or runs, or was left unfinished by a server that stopped.
    const Row& row = rows.GetRow(0);
    const VSQLDatum& status = row.GetField(u"Status");
    const VSQLDatum& started = row.GetField(u"StartedOn");
    // Finished work, and a row without a status or a start time, cannot be taken over.
    if (status.IsNull() || status.ValueInt() != 1 || started.IsNull())
        return false;
    const sql_datetime now = VBLClock::Now();
    // Work younger than the timeout counts as still running, so the timeout must be longer than
    // the work can take; otherwise a second server would start beside the first.
    if (SecondsBetween(started.ValueDateTime(), now) < m_timeout)
        return false;
    VSQLFieldList startOnly;
    startOnly.AddField(u"StartedOn");
    VSQLRowSet claim(&proxy, kTable, startOnly);
    AssignConverted(claim.AddRow()->GetField(u"StartedOn"), NowDatum());
    // The condition repeats the StartedOn that was read. Of two servers that saw the same stale
    // row, the first update changes that value, so the second matches no row and gets 0.
    const int changed = proxy.UpdateWhere(
        claim.GetRow(0), WhereAnd(WhereAnd(todays, WhereEqual(u"Status", StatusValue(1))),
                                  WhereEqual(u"StartedOn", started)));
    if (changed == 0)
        return false; // another server took it over first
    if (m_log)
        m_log->PrintfW(u"Midnight work of %s left unfinished since %s: taken over",
                       key.Format(u"%Y-%m-%d %H:%M"), started.Format(u"%Y-%m-%d %H:%M:%S"));
    return true;
}

bool VMidnightWork::Run(int threadIndex, ISQLDatabase& proxy, int hour) {
    // False means that the hour belongs to another server or has been dealt with; none of the work
    // below has been done then.
    if (!Claim(proxy, hour))
        return false;
    const sql_date today = VBLClock::Today();

    // Once a day, rows older than about a month go: on 31 March those dated before 28 February, or
    // 29 February in a leap year.
    if (hour == 0)
        proxy.DeleteWhere(kTable, WhereLess(u"Date", DayStart(SameDayOfPreviousMonth(today))));

    // Runs for each claimed hour, not just at midnight; the accrual is not told the hour.
    if (m_accrual)
        m_accrual->Accrue(threadIndex, m_server, proxy);

    if (m_reminders) {
        IDatabaseApplication* application = proxy.GetApplication();
        VMidnightMailSink sink(application);
        m_reminders->Run(proxy, sink, hour);
        // The trigger follows the reminder run, so that the messages are already queued when the
        // mailer is asked to send.
        if (application)
            if (VServerSystemContext* context = application->GetSystemContext())
                context->TriggerOutgoingMail();
    }

    if (hour == 1) {
        SendNewPeriodNotices(proxy);
        if (IDatabaseContext* context = proxy.GetContext()) {
            // The commit is reached only if RepairCompact returns; an exception skips it and also
            // leaves the hour's row unfinished.
            VSQLTransaction transaction(&proxy);
            context->RepairCompact();
            transaction.Commit();
        }
    }

    VSQLFieldList statusOnly;
    statusOnly.AddField(u"Status");
    VSQLRowSet done(&proxy, kTable, statusOnly);
    // Written last, and only in the Status column: StartedOn keeps the start of the run. Setting
    // it earlier would stop another server from taking over work that broke off.
    done.AddRow()->GetField(u"Status").SetValue(2u);
    proxy.UpdateWhere(done.GetRow(0), WhereEqual(u"Date", HourStart(today, hour)));
    return true;
}

int VMidnightWork::SendNewPeriodNotices(ISQLDatabase& proxy) {
    const VSQLDatum today = VSQLDate::VSQLDateFromValue(VBLClock::Today());
    String url;
    if (IDatabaseContext* context = proxy.GetContext())
        context->GetSystemPreference(url, u"OrvaneURL");
    // The text notice gets the address as it stands, the HTML notice this encoded form. Without a
    // context both are empty.
    const String htmlUrl = Vantrel::EncodeTextW(url, Vantrel::TextKind::Html);

    int users = 0;
    int generated = 0;
    auto page = std::make_unique<VSQLRowSet>(&proxy, u"ListOfTimesheetUsers");
    page->Select(nullptr, nullptr, 0, 256);
    while (page->GetRowCount() > 0) {
        for (int i = 0; i < page->GetRowCount(); ++i) {
            ++users;
            const VSQLDatum userId = page->GetRow(i).GetField(u"Id");
            try {
                VBLUser user(&proxy, userId);
                VSQLDatum periodId;
                VBLDateRange range;
                {
                    // The lock covers both the search for the period and its saving, so that two
                    // threads using this mutex cannot both find it missing and create it twice.
                    // The continue below releases it too, and mail is queued only after the block
                    // has let it go.
                    VScopedLock lock(GetPeriodGenerationMutex());
                    VBLAutoUserTimesheetPeriod periods(user);
                    VBLUserTimesheetPeriod period = periods.GetUserTimesheetPeriod(today);
                    // A user who already has a period for today gets no notice, so repeating the
                    // run after a break does not notify the same users again.
                    if (!period.IsNull())
                        continue;
                    // The notice names the period by its Id: it is stored before it is sent.
                    period.SaveReportPeriod();
                    periodId = period.GetId();
                    range = period.GetDateRange();
                }
                ++generated;
                const String format = user.GetDateFormat();
                const String first = user.GetFirstName();
                const String last = user.GetLastName();
                const String start = range.GetStartDate().Format(format.GetText());
                const String end = range.GetEndDate().Format(format.GetText());
                const String values[][2] = {
                    {u"$RPID", periodId.Format()},
                    {u"$FIRSTNAME", first},
                    {u"$LASTNAME", last},
                    {u"$NAME", last + u", " + first},
                    {u"$RPSTART", start},
                    {u"$RPEND", end},
                    {u"$PERIOD", start + u" - " + end},
                };
                VStringPairSet text;
                VStringPairSet html;
                // Both sets get the same names, but the HTML one gets encoded values, so that a
                // name containing "<" shows as text and not as markup.
                for (const auto& [name, value] : values) {
                    text.Set(name, value);
                    html.Set(name, Vantrel::EncodeTextW(value, Vantrel::TextKind::Html));
                }
                // Set apart from the loop because its HTML value is itself markup, which the
                // encoding would turn into visible text.
                text.Set(u"$URL", url);
                html.Set(u"$URL", String(u"<a href=\"") + htmlUrl + u"\">" + htmlUrl + u"</a>");
                m_server.QueueNotification(proxy, NOTIFICATION_NEW_TIMESHEET_PERIOD, userId, text,
                                           html);
            } catch (const VBLObjectSoftException& e) {
                LogException(e.GetCode(), e.GetMessage());
                if (m_log)
                    m_log->PrintfW(u"* Exception [User Id :%s]", userId.Format());
                // A user with no period for the date is logged and passed over. Any other code is
                // thrown on, which ends the run for the remaining users and leaves the hour's row
                // at status 1.
                if (e.GetCode() != VBLErrorCode::NO_PERIOD_FOR_DATE)
                    throw;
            }
        }
        // The next page is found from the current one, so the old row set has to live until
        // SelectNext is done; only then is it replaced. An empty page ends the loop.
        auto next = std::make_unique<VSQLRowSet>(&proxy, u"ListOfTimesheetUsers");
        next->SelectNext(*page, 256);
        page = std::move(next);
    }
    if (m_log)
        m_log->PrintfW(u"Number of User's Timesheet Period Generated Today / Total Enabled Users "
                       u": [ %d / %d ]",
                       generated, users);
    return generated;
}
