// The e-mail notifications of a timesheet's state changes (waiting for an approver, approved,
// rejected, modified by someone else), composed when the save raises them and appended to a
// list owned by the caller; the caller hands them to the mail queue only after the save's
// commit (SendPendingNotifications), so a rolled-back save sends nothing.
#pragma once

#include "base/VStringPairSet.h"
#include "business/timesheet/TimesheetNotices.h"

#include <memory>
#include <vector>

// The notification types of timesheets: the Ids of their templates, which also name the users'
// "Notify.<Type>.Disabled" switches.
namespace VTimesheetNotification {
constexpr int APPROVED = 8;
constexpr int REJECTED = 9;
constexpr int WAITING = 3;
constexpr int MODIFIED = 17;
} // namespace VTimesheetNotification

struct VPendingNotification {
    int templateId = 0;
    VSQLDatum recipientId;
    std::shared_ptr<VStringPairSet> text = std::make_shared<VStringPairSet>();
    std::shared_ptr<VStringPairSet> html = std::make_shared<VStringPairSet>();
};

using VPendingNotificationList = std::vector<VPendingNotification>;

class VTimesheetNoticeQueue : public ITimesheetNoticeSink {
public:
    // The list is not owned and outlives the queue.
    VTimesheetNoticeQueue(ISQLDatabase* database, VPendingNotificationList& pending)
        : m_database(database), m_pending(pending) {}

    void WaitingApprover(const VSQLDatum& periodId, const VSQLDatum& approverId) override;
    void Approved(const VSQLDatum& periodId) override;
    void Rejected(const VSQLDatum& periodId, const VSQLDatum& byUserId) override;
    void Modified(const VSQLDatum& periodId, const VSQLDatum& byUserId, const VSQLDatum& modifiedOn,
                  const std::vector<VBLTSModifyDetail*>& changes) override;

private:
    // A new notification for the recipient with the history of the period as "$COMMENT" and
    // the application's address as "$URL", whose HTML link leads there followed by the link.
    VPendingNotification& Queue(int templateId, const VSQLDatum& periodId,
                                const VSQLDatum& recipientId, const Vantrel::String& link);

    ISQLDatabase* m_database;
    VPendingNotificationList& m_pending;
};
