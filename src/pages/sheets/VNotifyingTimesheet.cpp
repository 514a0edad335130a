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

VPendingNotification& VTimesheetNoticeQueue::Queue(int templateId, const VSQLDatum& periodId,
                                                   const VSQLDatum& recipientId) {
    VPendingNotification notification;
    notification.templateId = templateId;
    notification.recipientId = recipientId;
    notification.text->Set(Vantrel::String(u"$COMMENT"),
                           texts::BuildApprovalHistoryText(*m_database, periodId, recipientId));
    notification.html->Set(Vantrel::String(u"$COMMENT"),
                           texts::BuildApprovalHistoryHtml(*m_database, periodId, recipientId));
    m_pending.push_back(notification);
    return m_pending.back();
}

void VTimesheetNoticeQueue::WaitingApprover(const VSQLDatum& periodId,
                                            const VSQLDatum& approverId) {
    PeriodRow period(m_database, periodId);
    if (!period.Exists())
        return;
    VPendingNotification& n = Queue(VTimesheetNotification::WAITING, periodId, approverId);
    texts::SetWaitingTimesheetMacros(*m_database, approverId, period.Get(), *n.text, *n.html);
    texts::SetApproverNameMacros(*m_database, approverId, *n.text, *n.html);
}

void VTimesheetNoticeQueue::Approved(const VSQLDatum& periodId) {
    PeriodRow period(m_database, periodId);
    if (!period.Exists())
        return;
    VPendingNotification& n =
        Queue(VTimesheetNotification::APPROVED, periodId, period.Get().GetField(u"UserId"));
    texts::SetTimesheetTotalsMacros(*n.text, *n.html, *m_database, period.Get());
}

void VTimesheetNoticeQueue::Rejected(const VSQLDatum& periodId, const VSQLDatum& byUserId) {
    PeriodRow period(m_database, periodId);
    if (!period.Exists())
        return;
    VPendingNotification& n =
        Queue(VTimesheetNotification::REJECTED, periodId, period.Get().GetField(u"UserId"));
    texts::SetTimesheetTotalsMacros(*n.text, *n.html, *m_database, period.Get());
    texts::SetApproverNameMacros(*m_database, byUserId, *n.text, *n.html);
}

void VTimesheetNoticeQueue::Modified(const VSQLDatum& periodId, const VSQLDatum& byUserId) {
    PeriodRow period(m_database, periodId);
    if (!period.Exists())
        return;
    VPendingNotification& n =
        Queue(VTimesheetNotification::MODIFIED, periodId, period.Get().GetField(u"UserId"));
    texts::SetTimesheetTotalsMacros(*n.text, *n.html, *m_database, period.Get());
    texts::SetApproverNameMacros(*m_database, byUserId, *n.text, *n.html);
}

void SendPendingNotifications(ISQLDatabase& database, const VPendingNotificationList& pending) {
    IDatabaseApplication* application = database.GetApplication();
    if (!application)
        return;
    for (const VPendingNotification& n : pending)
        application->QueueNotification(n.templateId, n.recipientId, *n.text, *n.html);
}
