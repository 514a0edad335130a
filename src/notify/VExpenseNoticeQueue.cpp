/*
 * Turns each state change of an expense sheet into one pending notification whose macros are
 * stored twice, raw for the plain text and escaped for the HTML. Every sink method goes through
 * Queue, directly or by way of QueueForOwner, and then adds its own macros through the reference
 * it gets back. That reference is the newest entry of the caller's list, so it must be finished
 * with before another notice is queued. Names, dates and the base URL are read while composing,
 * not when the mail is sent.
 */
#include "notify/VExpenseNoticeQueue.h"

#include "base/TextEncoding.h"
#include "business/language/VLanguageFormatProvider.h"
#include "business/people/VBLUserRecordWriter.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "notify/VTimesheetNotificationTexts.h"

using Vantrel::String;

namespace {

// A null id gives empty text, so the link keeps its shape with nothing after the comma.
String IdText(const VSQLDatum& id) {
    return id.IsNull() ? String() : String(id.Value(), 10);
}

// The value must arrive unescaped: the HTML copy is encoded here, and a value encoded beforehand
// would be encoded twice.
void SetBoth(VStringPairSet& text, VStringPairSet& html, const String& name, const String& value) {
    text.Set(name, value);
    html.Set(name, Vantrel::EncodeTextW(value, Vantrel::TextKind::Html));
}

// The date or date-time in the user's date format (with the extra format after it).
String FormatForUser(ISQLDatabase& database, const VSQLDatum& userId, const VSQLDatum& value,
                     int type, const String& extra = String()) {
    if (value.IsNull())
        return String();
    // The language comes from the user too; the user's date format then replaces the provider's
    // format for this one type.
    VBLUser user(&database, userId);
    VLanguageFormatProvider formats(database.GetContext(), user.GetLanguageId());
    formats.SetFormat(type, (user.GetDateFormat() + extra).GetText());
    return value.FormatWithProvider(formats);
}

} // namespace

namespace VExpenseNotificationTexts {

void SetUserNameMacros(ISQLDatabase& database, const VSQLDatum& userId, VStringPairSet& text,
                       VStringPairSet& html, const char16_t* prefix) {
    VBLUserContact contact;
    // For an unknown user no macro is set at all, not even to empty text.
    if (VBLUserRecordWriter(&database).ReadContact(userId, contact) == 0)
        return;
    const String& first = contact.firstName;
    const String& last = contact.lastName;
    const String p = String(u"$") + prefix;
    SetBoth(text, html, p + u"FIRSTNAME", first);
    SetBoth(text, html, p + u"LASTNAME", last);
    // The combined name exists only without a prefix: "MOD" gives "$MODFIRSTNAME" and
    // "$MODLASTNAME" but no "$MODNAME". The prefix is dereferenced here, so it may be empty but
    // not null.
    if (*prefix == 0)
        SetBoth(text, html, p + u"NAME", last + u", " + first);
}

} // namespace VExpenseNotificationTexts

VPendingNotification& VExpenseNoticeQueue::Queue(int templateId, const ExpenseSheetNotice& sheet,
                                                 const VSQLDatum& recipientId, const String& link) {
    VPendingNotification n;
    n.templateId = templateId;
    n.recipientId = recipientId;
    String base;
    m_database->GetContext()->GetSystemPreference(base, u"OrvaneURL");
    // The plain text leads where the HTML link does.
    n.text->Set(String(u"$URL"), base + link);
    // The link leads to the full address but shows only the base URL. Encoding turns each "&" of
    // the link into "&amp;", as an attribute value needs.
    n.html->Set(String(u"$URL"),
                u"<a href=\"" + Vantrel::EncodeTextW(base + link, Vantrel::TextKind::Html) +
                    u"\">" + Vantrel::EncodeTextW(base, Vantrel::TextKind::Html) + u"</a>");
    SetBoth(*n.text, *n.html, String(u"$EXPNAME"), sheet.description);
    // The date follows the sheet owner's format even when the recipient is an approver.
    SetBoth(*n.text, *n.html, String(u"$EXPDATE"),
            FormatForUser(*m_database, sheet.ownerId, sheet.expenseDate, TYPE_DATE));
    // The list holds its own entry, so the reference returned is to that entry and not to the
    // local n.
    m_pending.push_back(n);
    return m_pending.back();
}

VPendingNotification& VExpenseNoticeQueue::QueueForOwner(int templateId,
                                                         const ExpenseSheetNotice& sheet) {
    VPendingNotification& n =
        Queue(templateId, sheet, sheet.ownerId,
              u"?assign=startpage,expense&assign=startpageuserid," + IdText(sheet.ownerId) +
                  u"&assign=startpageobjectid," + IdText(sheet.sheetId));
    VExpenseNotificationTexts::SetUserNameMacros(*m_database, sheet.ownerId, *n.text, *n.html);
    return n;
}

void VExpenseNoticeQueue::WaitingApprover(const ExpenseSheetNotice& sheet,
                                          const VSQLDatum& approverId) {
    // This link opens the approver's list of expense approvals, not the single sheet as the
    // owner's link does.
    VPendingNotification& n =
        Queue(VExpenseNotification::WAITING, sheet, approverId,
              u"?assign=startpage,approvals/expense&assign=startpageuserid," + IdText(approverId));
    VTimesheetNotificationTexts::SetApproverNameMacros(*m_database, approverId, *n.text, *n.html);
}

void VExpenseNoticeQueue::Approved(const ExpenseSheetNotice& sheet) {
    QueueForOwner(VExpenseNotification::APPROVED, sheet);
}

// The user who rejected is left unnamed, as the notice does not mention who it was; only the
// reason is added.
void VExpenseNoticeQueue::Rejected(const ExpenseSheetNotice& sheet, const VSQLDatum&,
                                   const String& reason) {
    VPendingNotification& n = QueueForOwner(VExpenseNotification::REJECTED, sheet);
    SetBoth(*n.text, *n.html, String(u"$COMMENT"), reason);
}

void VExpenseNoticeQueue::Modified(const ExpenseSheetNotice& sheet, const VSQLDatum& byUserId,
                                   const VSQLDatum& effectiveDate) {
    VPendingNotification& n = QueueForOwner(VExpenseNotification::MODIFIED, sheet);
    // The prefix keeps the modifier's names apart from the owner's, which QueueForOwner has
    // already stored under the plain macros.
    VExpenseNotificationTexts::SetUserNameMacros(*m_database, byUserId, *n.text, *n.html, u"MOD");
    // The date part follows the owner's format and a 12-hour time is put after it.
    SetBoth(*n.text, *n.html, String(u"$MODTIME"),
            FormatForUser(*m_database, sheet.ownerId, effectiveDate, TYPE_DATETIME,
                          String(u" %I:%M:%S %p")));
}
