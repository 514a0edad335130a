// A timesheet whose notification hooks compose the e-mail notifications of its state changes
// (waiting for an approver, approved, rejected, modified by someone else) and append them to
// a list owned by the save; the save hands them to the mail queue only after its commit, so a
// rolled-back save sends nothing.
#pragma once

#include "base/VStringPairSet.h"
#include "business/timesheet/VBLTimesheet.h"

#include <memory>
#include <vector>

// The notification types of timesheets (the users' "Notify.<Type>.Disabled" switches).
namespace VTimesheetNotification {
constexpr int APPROVED = 1;
constexpr int REJECTED = 2;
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

class VNotifyingTimesheet : public VBLTimesheet {
public:
    // The list is not owned and outlives the sheet.
    VNotifyingTimesheet(int accessMode, const VBLModifyingUser& modifyingUser,
                        const VBLUserTimesheetPeriod& period, ISQLDatabase* database,
                        VPendingNotificationList& pending);

    void NotifyWaitingApprover(const VBLUser& user, const VSQLDatum& effectiveDate) override;
    void NotifyApproved(const VSQLDatum& effectiveDate) override;
    void NotifyRejected(const VBLModifyingUser& user, const VSQLDatum& effectiveDate,
                        const Vantrel::String& comments) override;
    void NotifyModified(const VBLModifyingUser& user, const VSQLDatum& effectiveDate) override;

private:
    // A new notification for the recipient with the history of the period as "$COMMENT".
    VPendingNotification& Queue(int templateId, const VSQLDatum& recipientId);

    ISQLDatabase* m_database;
    VPendingNotificationList& m_pending;
};

// Hands the notifications to the mail queue of the database's server, in order.
void SendPendingNotifications(ISQLDatabase& database, const VPendingNotificationList& pending);
