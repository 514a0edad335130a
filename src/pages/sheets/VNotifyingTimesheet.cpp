#include "pages/sheets/VNotifyingTimesheet.h"

#include "app/VServerDatabaseProxy.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "pages/sheets/VTimesheetNotificationTexts.h"

namespace texts = VTimesheetNotificationTexts;

namespace {

// The period's ReportPeriod row, as this save's transaction sees it.
class PeriodRow {
public:
    PeriodRow(ISQLDatabase* database, const VSQLDatum& periodId)
        : m_rows(database, u"ReportPeriod") {
        m_rows.Select(WhereEqual(u"Id", periodId));
    }
    bool Exists() const { return m_rows.GetRowCount() > 0; }
    const Row& Get() const { return m_rows.GetRow(0); }

private:
    VSQLRowSet m_rows;
};

} // namespace

VNotifyingTimesheet::VNotifyingTimesheet(int accessMode, const VBLModifyingUser& modifyingUser,
                                         const VBLUserTimesheetPeriod& period,
                                         ISQLDatabase* database, VPendingNotificationList& pending)
    : VBLTimesheet(period, modifyingUser, accessMode), m_database(database), m_pending(pending) {}

VPendingNotification& VNotifyingTimesheet::Queue(int templateId, const VSQLDatum& recipientId) {
    VPendingNotification notification;
    notification.templateId = templateId;
    notification.recipientId = recipientId;
    const VSQLDatum periodId = GetSheetId();
    notification.text->Set(Vantrel::String(u"$COMMENT"),
                           texts::BuildApprovalHistoryText(*m_database, periodId, recipientId));
    notification.html->Set(Vantrel::String(u"$COMMENT"),
                           texts::BuildApprovalHistoryHtml(*m_database, periodId, recipientId));
    m_pending.push_back(notification);
    return m_pending.back();
}

void VNotifyingTimesheet::NotifyWaitingApprover(const VBLUser& user, const VSQLDatum&) {
    PeriodRow period(m_database, GetSheetId());
    if (!period.Exists())
        return;
    VPendingNotification& n = Queue(VTimesheetNotification::WAITING, user.GetId());
    texts::SetWaitingTimesheetMacros(*m_database, user.GetId(), period.Get(), *n.text, *n.html);
    texts::SetApproverNameMacros(*m_database, user.GetId(), *n.text, *n.html);
}

void VNotifyingTimesheet::NotifyApproved(const VSQLDatum&) {
    PeriodRow period(m_database, GetSheetId());
    if (!period.Exists())
        return;
    VPendingNotification& n =
        Queue(VTimesheetNotification::APPROVED, period.Get().GetField(u"UserId"));
    texts::SetTimesheetTotalsMacros(*n.text, *n.html, *m_database, period.Get());
}

void VNotifyingTimesheet::NotifyRejected(const VBLModifyingUser& user, const VSQLDatum&,
                                         const Vantrel::String&) {
    PeriodRow period(m_database, GetSheetId());
    if (!period.Exists())
        return;
    VPendingNotification& n =
        Queue(VTimesheetNotification::REJECTED, period.Get().GetField(u"UserId"));
    texts::SetTimesheetTotalsMacros(*n.text, *n.html, *m_database, period.Get());
    texts::SetApproverNameMacros(*m_database, user.GetActualUser().GetId(), *n.text, *n.html);
}

void VNotifyingTimesheet::NotifyModified(const VBLModifyingUser& user, const VSQLDatum&) {
    PeriodRow period(m_database, GetSheetId());
    if (!period.Exists())
        return;
    VPendingNotification& n =
        Queue(VTimesheetNotification::MODIFIED, period.Get().GetField(u"UserId"));
    texts::SetTimesheetTotalsMacros(*n.text, *n.html, *m_database, period.Get());
    texts::SetApproverNameMacros(*m_database, user.GetActualUser().GetId(), *n.text, *n.html);
}

void SendPendingNotifications(ISQLDatabase& database, const VPendingNotificationList& pending) {
    IDatabaseApplication* application = database.GetApplication();
    if (!application)
        return;
    for (const VPendingNotification& n : pending)
        application->QueueNotification(n.templateId, n.recipientId, *n.text, *n.html);
}
