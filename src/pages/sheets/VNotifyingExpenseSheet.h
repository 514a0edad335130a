// An expense sheet whose notification hooks compose the e-mail notifications of its state
// changes (waiting for an approver, approved, rejected, modified by someone else) and append
// them to a list owned by the save; the save hands them to the mail queue only after its
// commit, so a rolled-back save sends nothing.
#pragma once

#include "business/expensesheet/VBLExpenseSheet.h"
#include "pages/sheets/VNotifyingTimesheet.h"

// The notification templates of expense sheets.
namespace VExpenseNotification {
constexpr int WAITING = 10;
constexpr int APPROVED = 13;
constexpr int REJECTED = 14;
constexpr int MODIFIED = 18;
} // namespace VExpenseNotification

class VNotifyingExpenseSheet : public VBLExpenseSheet {
public:
    // The list is not owned and outlives the sheet.
    VNotifyingExpenseSheet(ISQLDatabase* database, const VSQLDatum& id,
                           const VBLModifyingUser& modifyingUser, int accessMode,
                           VPendingNotificationList& pending);
    // The user's stored sheet that carries the generated key, else a new one.
    VNotifyingExpenseSheet(ISQLDatabase* database, const VBLUser& user,
                           const VSQLDatum& generatedKey, const VBLModifyingUser& modifyingUser,
                           int accessMode, VPendingNotificationList& pending);

    void NotifyWaitingApprover(const VBLUser& user, const VSQLDatum& effectiveDate) override;
    void NotifyApproved(const VSQLDatum& effectiveDate) override;
    void NotifyRejected(const VBLModifyingUser& user, const VSQLDatum& effectiveDate,
                        const Vantrel::String& comments) override;
    void NotifyModified(const VBLModifyingUser& user, const VSQLDatum& effectiveDate) override;

private:
    // A new notification with "$URL", "$EXPNAME" and "$EXPDATE"; the link goes after the
    // server's base URL.
    VPendingNotification& Queue(int templateId, const VSQLDatum& recipientId,
                                const Vantrel::String& link);
    // The owner's notification of the sheet: its link and the owner's names.
    VPendingNotification& QueueForOwner(int templateId);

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
