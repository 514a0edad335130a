/*
 * Composes the e-mail notifications of an expense sheet while it is being saved and appends them
 * to the caller's pending list. Each hook picks a template and a recipient and goes through Queue,
 * which fills the macros common to all of them. The hooks then add their own macros to the queued
 * entry. Every notification carries two macro sets, one for plain text and one for HTML, and
 * values are encoded for the HTML one only. Nothing is sent from here.
 */
#include "pages/sheets/VNotifyingExpenseSheet.h"

#include "app/VLanguageFormatProvider.h"
#include "base/TextEncoding.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "pages/sheets/VTimesheetNotificationTexts.h"

using Vantrel::String;

namespace {

String IdText(const VSQLDatum& id) {
    return id.IsNull() ? String() : String(id.Value(), 10);
}

// Names such as a description can hold "<" or "&", so the HTML copy is encoded while the text copy
// stays raw. Markup must not go through here, which is why the link in Queue is set separately.
void SetBoth(VStringPairSet& text, VStringPairSet& html, const String& name, const String& value) {
    text.Set(name, value);
    html.Set(name, Vantrel::EncodeTextW(value, Vantrel::TextKind::Html));
}

// The date or date-time in the user's date format (with the extra format after it).
String FormatForUser(ISQLDatabase& database, const VSQLDatum& userId, const VSQLDatum& value,
                     int type, const String& extra = String()) {
    if (value.IsNull())
        return String();
    // Language and date format are those of the given user, not of the session that is saving.
    VBLUser user(&database, userId);
    VLanguageFormatProvider formats(database.GetContext(), user.GetLanguageId());
    // The extra part is appended to the user's own pattern: "%m/%d/%Y" with " %I:%M:%S %p" becomes
    // "%m/%d/%Y %I:%M:%S %p".
    formats.SetFormat(type, (user.GetDateFormat() + extra).GetText());
    return value.FormatWithProvider(formats);
}

} // namespace

namespace VExpenseNotificationTexts {

void SetUserNameMacros(ISQLDatabase& database, const VSQLDatum& userId, VStringPairSet& text,
                       VStringPairSet& html, const char16_t* prefix) {
    VSQLRowSet rows(&database, u"UserInfo");
    rows.Select(WhereEqual(u"Id", userId), nullptr, 0, 1);
    // Without a row the macros stay unset instead of being set to empty text.
    if (rows.GetRowCount() == 0)
        return;
    const String first = rows.GetRow(0).GetField(u"FirstName").Format();
    const String last = rows.GetRow(0).GetField(u"LastName").Format();
    const String p = String(u"$") + prefix;
    SetBoth(text, html, p + u"FIRSTNAME", first);
    SetBoth(text, html, p + u"LASTNAME", last);
    // The combined name exists only without a prefix: "MOD" yields $MODFIRSTNAME and $MODLASTNAME,
    // but no $MODNAME.
    if (*prefix == 0)
        SetBoth(text, html, p + u"NAME", last + u", " + first);
}

} // namespace VExpenseNotificationTexts

VNotifyingExpenseSheet::VNotifyingExpenseSheet(ISQLDatabase* database, const VSQLDatum& id,
                                               const VBLModifyingUser& modifyingUser,
                                               int accessMode, VPendingNotificationList& pending)
    : VBLExpenseSheet(database, id, modifyingUser, accessMode), m_database(database),
      m_pending(pending) {}

VNotifyingExpenseSheet::VNotifyingExpenseSheet(ISQLDatabase* database, const VBLUser& user,
                                               const VSQLDatum& generatedKey,
                                               const VBLModifyingUser& modifyingUser,
                                               int accessMode, VPendingNotificationList& pending)
    : VBLExpenseSheet(database, user, generatedKey, modifyingUser, accessMode),
      m_database(database), m_pending(pending) {}

// The returned reference points into the pending vector. The next push_back may move the elements,
// so finish filling one notification before queuing another.
VPendingNotification& VNotifyingExpenseSheet::Queue(int templateId, const VSQLDatum& recipientId,
                                                    const String& link) {
    VPendingNotification n;
    n.templateId = templateId;
    n.recipientId = recipientId;
    String base;
    m_database->GetContext()->GetSystemPreference(base, u"OrvaneURL");
    n.text->Set(String(u"$URL"), base);
    // The link goes into the href, while the visible text is the base URL alone. Both pieces are
    // encoded one by one, so that the anchor's own markup stays intact.
    n.html->Set(String(u"$URL"),
                u"<a href=\"" + Vantrel::EncodeTextW(base + link, Vantrel::TextKind::Html) +
                    u"\">" + Vantrel::EncodeTextW(base, Vantrel::TextKind::Html) + u"</a>");
    SetBoth(*n.text, *n.html, String(u"$EXPNAME"), GetDescription());
    // Uses the date format of the sheet's owner, even when the recipient is an approver.
    SetBoth(*n.text, *n.html, String(u"$EXPDATE"),
            FormatForUser(*m_database, GetUser().GetId(), GetExpenseDate(), TYPE_DATE));
    // The list gets a copy, but text and html are shared pointers, so the copy refers to the same
    // macro sets.
    m_pending.push_back(n);
    return m_pending.back();
}

// The link opens the sheet itself. For owner 5 and sheet 42 it is
// "?assign=startpage,expense&assign=startpageuserid,5&assign=startpageobjectid,42".
VPendingNotification& VNotifyingExpenseSheet::QueueForOwner(int templateId) {
    const VSQLDatum ownerId = GetUser().GetId();
    VPendingNotification& n =
        Queue(templateId, ownerId,
              u"?assign=startpage,expense&assign=startpageuserid," + IdText(ownerId) +
                  u"&assign=startpageobjectid," + IdText(GetId()));
    VExpenseNotificationTexts::SetUserNameMacros(*m_database, ownerId, *n.text, *n.html);
    return n;
}

// The link leads to the approver's list of expense approvals, not to this sheet, so it carries the
// approver's id and no sheet id.
void VNotifyingExpenseSheet::NotifyWaitingApprover(const VBLUser& user, const VSQLDatum&) {
    VPendingNotification& n = Queue(VExpenseNotification::WAITING, user.GetId(),
                                    u"?assign=startpage,approvals/expense&assign=startpageuserid," +
                                        IdText(user.GetId()));
    VTimesheetNotificationTexts::SetApproverNameMacros(*m_database, user.GetId(), *n.text, *n.html);
}

void VNotifyingExpenseSheet::NotifyApproved(const VSQLDatum&) {
    QueueForOwner(VExpenseNotification::APPROVED);
}

void VNotifyingExpenseSheet::NotifyRejected(const VBLModifyingUser&, const VSQLDatum&,
                                            const String&) {
    QueueForOwner(VExpenseNotification::REJECTED);
}

// The owner is the recipient, and the modifying user appears only in the macros. The "MOD" prefix
// keeps those names from overwriting the owner's $FIRSTNAME and $LASTNAME set by QueueForOwner.
void VNotifyingExpenseSheet::NotifyModified(const VBLModifyingUser& user,
                                            const VSQLDatum& effectiveDate) {
    VPendingNotification& n = QueueForOwner(VExpenseNotification::MODIFIED);
    VExpenseNotificationTexts::SetUserNameMacros(*m_database, user.GetUser().GetId(), *n.text,
                                                 *n.html, u"MOD");
    // The time is written in the owner's format, since the owner reads it.
    SetBoth(*n.text, *n.html, String(u"$MODTIME"),
            FormatForUser(*m_database, GetUser().GetId(), effectiveDate, TYPE_DATETIME,
                          String(u" %I:%M:%S %p")));
}
