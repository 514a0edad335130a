// The e-mails of the time-off workflow (waiting for an approver, approved, rejected,
// cancelled), composed from the language texts of the recipient when the save raises them and
// appended to a list owned by the caller; the caller hands them to the mail queue only after the
// save's commit, so a rolled-back save sends nothing.
#pragma once

#include "base/VStringArray.h"
#include "business/timeoff/TimeOffRequestNotices.h"
#include "notify/VTimesheetNoticeQueue.h"

// The notification types (e-mail templates) of time-off requests.
namespace VTimeOffRequestNotification {
constexpr int WAITING = 22;
constexpr int APPROVED = 23;
constexpr int REJECTED = 24;
constexpr int CANCELLED = 25;
} // namespace VTimeOffRequestNotification

class VTimeOffNoticeQueue : public ITimeOffRequestNoticeSink {
public:
    // The list is not owned and outlives the queue.
    VTimeOffNoticeQueue(ISQLDatabase* database, VPendingNotificationList& pending)
        : m_database(database), m_pending(pending) {}

    void WaitingApprover(VBLTimeOffRequest& request, const VBLUser& approver) override;
    void Approved(VBLTimeOffRequest& request) override;
    void Rejected(VBLTimeOffRequest& request, const VBLModifyingUser& byUser,
                  const Vantrel::String& comments) override;
    void Cancelled(VBLTimeOffRequest& request, const VBLUser& approver) override;

    // How a day of the request reads in a message: "<date> - Full Day Off" when its hours are
    // the owner's whole day, else "<date> - Partial Day Off: <hours> Hours Off".
    static Vantrel::String DescribeDay(const Vantrel::String& date, double hours,
                                       double hoursPerDay, const Vantrel::String& formattedHours);

private:
    // A new notification for the recipient with "$URL" (the link after the server's address)
    // and the owner's "$FIRSTNAME" and "$LASTNAME".
    VPendingNotification& Queue(VBLTimeOffRequest& request, int templateId,
                                const VSQLDatum& recipientId, const Vantrel::String& link);
    // The link of the approver's waiting list, and of the owner's request.
    static Vantrel::String ApproverLink(const VBLUser& approver);
    static Vantrel::String OwnerLink(VBLTimeOffRequest& request);
    // "$BODY" in both sets: the text key with the arguments, and the HTML key (the text one
    // when null) with the arguments escaped for HTML.
    void SetBody(VPendingNotification& notification, const VSQLDatum& recipientId,
                 const char16_t* textKey, const char16_t* htmlKey, const VStringArray& arguments);

    ISQLDatabase* m_database;
    VPendingNotificationList& m_pending;
};
