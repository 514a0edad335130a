/*
 * Composes the notifications for state changes of a timesheet period and hands finished lists to
 * the mail queue. Each event method reads the facts of the period, queues an entry through Queue
 * and then fills in the macros of its template. Entries collect in m_pending until
 * SendPendingNotifications is called with a list.
 */
#include "pages/sheets/VNotifyingTimesheet.h"

#include "app/VServerDatabaseProxy.h"
#include "business/timesheet/VBLTimesheetNoticeFacts.h"
#include "pages/sheets/VTimesheetNotificationTexts.h"

namespace texts = VTimesheetNotificationTexts;
namespace facts = VBLTimesheetNoticeFacts;

VPendingNotification& VTimesheetNoticeQueue::Queue(int templateId, const VSQLDatum& periodId,
                                                   const VSQLDatum& recipientId) {
    VPendingNotification notification;
    notification.templateId = templateId;
    notification.recipientId = recipientId;
    // The history is built for the recipient, once as text and once as HTML, so the recipient must
    // be known before queuing.
    notification.text->Set(Vantrel::String(u"$COMMENT"),
                           texts::BuildApprovalHistoryText(*m_database, periodId, recipientId));
    notification.html->Set(Vantrel::String(u"$COMMENT"),
                           texts::BuildApprovalHistoryHtml(*m_database, periodId, recipientId));
    m_pending.push_back(notification);
    // Refers to an element of the list and holds only until the next entry is appended.
    return m_pending.back();
}

void VTimesheetNoticeQueue::WaitingApprover(const VSQLDatum& periodId,
                                            const VSQLDatum& approverId) {
    const std::optional<facts::Period> period = facts::ReadPeriod(*m_database, periodId);
    // Period facts are read before queuing, so a period that cannot be found leaves no half-filled
    // entry behind. The other events keep the same order.
    if (!period)
        return;
    VPendingNotification& n = Queue(VTimesheetNotification::WAITING, periodId, approverId);
    texts::SetWaitingTimesheetMacros(*m_database, approverId, *period, *n.text, *n.html);
    texts::SetApproverNameMacros(*m_database, approverId, *n.text, *n.html);
}

void VTimesheetNoticeQueue::Approved(const VSQLDatum& periodId) {
    const std::optional<facts::Period> period = facts::ReadPeriod(*m_database, periodId);
    if (!period)
        return;
    // From here on the recipient is the user of the period. Only a waiting notice goes to the
    // approver.
    VPendingNotification& n = Queue(VTimesheetNotification::APPROVED, periodId, period->userId);
    texts::SetTimesheetTotalsMacros(*n.text, *n.html, *m_database, *period);
}

void VTimesheetNoticeQueue::Rejected(const VSQLDatum& periodId, const VSQLDatum& byUserId) {
    const std::optional<facts::Period> period = facts::ReadPeriod(*m_database, periodId);
    if (!period)
        return;
    VPendingNotification& n = Queue(VTimesheetNotification::REJECTED, periodId, period->userId);
    texts::SetTimesheetTotalsMacros(*n.text, *n.html, *m_database, *period);
    // The names come from the user who rejected, not from the recipient. An approval, in contrast,
    // sets no approver names.
    texts::SetApproverNameMacros(*m_database, byUserId, *n.text, *n.html);
}

void VTimesheetNoticeQueue::Modified(const VSQLDatum& periodId, const VSQLDatum& byUserId) {
    const std::optional<facts::Period> period = facts::ReadPeriod(*m_database, periodId);
    if (!period)
        return;
    VPendingNotification& n = Queue(VTimesheetNotification::MODIFIED, periodId, period->userId);
    texts::SetTimesheetTotalsMacros(*n.text, *n.html, *m_database, *period);
    // The approver name macros carry the name of whoever made the change, approver or not.
    texts::SetApproverNameMacros(*m_database, byUserId, *n.text, *n.html);
}

void SendPendingNotifications(ISQLDatabase& database, const VPendingNotificationList& pending) {
    IDatabaseApplication* application = database.GetApplication();
    // Without an application there is no queue to hand over to, and the list is dropped without an
    // error.
    if (!application)
        return;
    for (const VPendingNotification& n : pending)
        application->QueueNotification(n.templateId, n.recipientId, *n.text, *n.html);
}
