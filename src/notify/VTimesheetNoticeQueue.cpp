/*
 * Turns timesheet events into notifications at the end of the caller's pending list. Each event
 * method reads the period first and gives up if there is none, then has Queue append an entry with
 * the link and approval history, and finally fills in the macros of its own event through the
 * returned reference. Nothing is sent from here.
 */
#include "notify/VTimesheetNoticeQueue.h"

#include "base/TextEncoding.h"
#include "business/timesheet/VBLTimesheetNoticeFacts.h"
#include "data/IDatabaseContext.h"
#include "notify/VTimesheetNotificationTexts.h"

namespace texts = VTimesheetNotificationTexts;
namespace facts = VBLTimesheetNoticeFacts;

namespace {

// The sheet on the owner's start page, after the application's address.
Vantrel::String SheetLink(const facts::Period& period) {
    // Begins with "?" because Queue puts it straight after the application's address. For user 12
    // and period 345 it is
    // "?assign=startpage,timesheet&assign=startpageuserid,12&assign=startpageobjectid,345".
    return u"?assign=startpage,timesheet&assign=startpageuserid," + period.userId.Format() +
           u"&assign=startpageobjectid," + period.id.Format();
}

} // namespace

// The returned reference points into the vector and holds only until the next entry is appended,
// so callers fill it at once and do not keep it.
VPendingNotification& VTimesheetNoticeQueue::Queue(int templateId, const VSQLDatum& periodId,
                                                   const VSQLDatum& recipientId,
                                                   const Vantrel::String& link) {
    VPendingNotification notification;
    notification.templateId = templateId;
    notification.recipientId = recipientId;
    // The address of the sheet (or of the application): in the plain text as it is, in the
    // HTML set a link to it that shows the application's address.
    Vantrel::String url;
    m_database->GetContext()->GetSystemPreference(url, u"OrvaneURL");
    notification.text->Set(Vantrel::String(u"$URL"), url + link);
    // The link joins its parameters with ampersands, which have to be escaped inside the
    // attribute.
    notification.html->Set(Vantrel::String(u"$URL"),
                           u"<a href=\"" +
                               Vantrel::EncodeTextW(url + link, Vantrel::TextKind::Html) + u"\">" +
                               Vantrel::EncodeTextW(url, Vantrel::TextKind::Html) + u"</a>");
    // The history is written in the recipient's language and date format: the approver's for a
    // waiting notice, the owner's for the others.
    notification.text->Set(Vantrel::String(u"$COMMENT"),
                           texts::BuildApprovalHistoryText(*m_database, periodId, recipientId));
    notification.html->Set(Vantrel::String(u"$COMMENT"),
                           texts::BuildApprovalHistoryHtml(*m_database, periodId, recipientId));
    // The copy in the list shares both macro maps with the local object through their shared
    // pointers, so no macro is copied.
    m_pending.push_back(notification);
    return m_pending.back();
}

void VTimesheetNoticeQueue::WaitingApprover(const VSQLDatum& periodId,
                                            const VSQLDatum& approverId) {
    // Reading comes before queuing, so a period that cannot be found leaves the list untouched.
    const std::optional<facts::Period> period = facts::ReadPeriod(*m_database, periodId);
    if (!period)
        return;
    // The empty link makes "$URL" lead to the application's address itself rather than to the
    // owner's sheet.
    VPendingNotification& n =
        Queue(VTimesheetNotification::WAITING, periodId, approverId, Vantrel::String());
    texts::SetWaitingTimesheetMacros(*m_database, approverId, *period, *n.text, *n.html);
    texts::SetApproverNameMacros(*m_database, approverId, *n.text, *n.html);
}

void VTimesheetNoticeQueue::Approved(const VSQLDatum& periodId) {
    const std::optional<facts::Period> period = facts::ReadPeriod(*m_database, periodId);
    if (!period)
        return;
    VPendingNotification& n =
        Queue(VTimesheetNotification::APPROVED, periodId, period->userId, SheetLink(*period));
    texts::SetTimesheetTotalsMacros(*n.text, *n.html, *m_database, *period);
}

void VTimesheetNoticeQueue::Rejected(const VSQLDatum& periodId, const VSQLDatum& byUserId) {
    const std::optional<facts::Period> period = facts::ReadPeriod(*m_database, periodId);
    if (!period)
        return;
    VPendingNotification& n =
        Queue(VTimesheetNotification::REJECTED, periodId, period->userId, SheetLink(*period));
    texts::SetTimesheetTotalsMacros(*n.text, *n.html, *m_database, *period);
    // The name macros describe the user who rejected the sheet, while the recipient is its owner.
    texts::SetApproverNameMacros(*m_database, byUserId, *n.text, *n.html);
}

void VTimesheetNoticeQueue::Modified(const VSQLDatum& periodId, const VSQLDatum& byUserId,
                                     const VSQLDatum& modifiedOn,
                                     const std::vector<VBLTSModifyDetail*>& changes) {
    const std::optional<facts::Period> period = facts::ReadPeriod(*m_database, periodId);
    if (!period)
        return;
    VPendingNotification& n =
        Queue(VTimesheetNotification::MODIFIED, periodId, period->userId, SheetLink(*period));
    // The changes are rendered to strings during this call, so the notification keeps no pointer
    // to the recorders.
    texts::SetModifiedTimesheetMacros(*m_database, *period, byUserId, modifiedOn, changes, *n.text,
                                      *n.html);
}
