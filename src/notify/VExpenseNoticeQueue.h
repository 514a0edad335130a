// The e-mail notifications of an expense sheet's state changes (waiting for an approver,
// approved, rejected, modified by someone else), composed when the save raises them and
// appended to a list owned by the caller; the caller hands them to the mail queue only after the
// save's commit, so a rolled-back save sends nothing.
#pragma once

#include "business/expensesheet/ExpenseSheetNotices.h"
#include "notify/VTimesheetNoticeQueue.h"

// The notification templates of expense sheets.
namespace VExpenseNotification {
constexpr int WAITING = 10;
constexpr int APPROVED = 13;
constexpr int REJECTED = 14;
constexpr int MODIFIED = 18;
} // namespace VExpenseNotification

class VExpenseNoticeQueue : public IExpenseSheetNoticeSink {
public:
    // The list is not owned and outlives the queue.
    VExpenseNoticeQueue(ISQLDatabase* database, VPendingNotificationList& pending)
        : m_database(database), m_pending(pending) {}

    void WaitingApprover(const ExpenseSheetNotice& sheet, const VSQLDatum& approverId) override;
    void Approved(const ExpenseSheetNotice& sheet) override;
    void Rejected(const ExpenseSheetNotice& sheet, const VSQLDatum& byUserId,
                  const Vantrel::String& reason) override;
    void Modified(const ExpenseSheetNotice& sheet, const VSQLDatum& byUserId,
                  const VSQLDatum& effectiveDate) override;

private:
    // A new notification with "$URL", "$EXPNAME" and "$EXPDATE"; the link goes after the
    // server's base URL.
    VPendingNotification& Queue(int templateId, const ExpenseSheetNotice& sheet,
                                const VSQLDatum& recipientId, const Vantrel::String& link);
    // The owner's notification of the sheet: its link and the owner's names.
    VPendingNotification& QueueForOwner(int templateId, const ExpenseSheetNotice& sheet);

    ISQLDatabase* m_database;
    VPendingNotificationList& m_pending;
};

namespace VExpenseNotificationTexts {
// "$FIRSTNAME", "$LASTNAME", "$NAME" (last name, ", ", first name) of the user, the names
// starting with the prefix after "$" ("MOD" gives "$MODFIRSTNAME" ...); nothing for an
// unknown user.
void SetUserNameMacros(ISQLDatabase& database, const VSQLDatum& userId, VStringPairSet& text,
                       VStringPairSet& html, const char16_t* prefix = u"");
} // namespace VExpenseNotificationTexts
