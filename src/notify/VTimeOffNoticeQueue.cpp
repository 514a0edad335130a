/*
 * Turns each event of a time-off request into one notification appended to the caller's list;
 * nothing is sent from here. An event method sets up the formats for owner and recipient, has
 * Queue append an entry with the link and the owner's names, adds its own name macros, and lastly
 * lets SetBody compose the message in the recipient's language. Every macro goes into a plain-text
 * set and an HTML set side by side, and values are escaped on the way into the HTML one, so
 * callers pass them unescaped.
 */
#include "notify/VTimeOffNoticeQueue.h"

#include "base/TextEncoding.h"
#include "business/language/VLanguage.h"
#include "business/language/VLanguageFormatProvider.h"
#include "data/DatumValues.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "notify/VTimesheetNotificationTexts.h"

using Vantrel::String;

namespace {

// WaitingApprover writes the same format out for the total; the two have to change together for
// days and total to look alike.
constexpr const char16_t* hoursFormat = u"%i%p%2d";

String Html(const String& text) {
    return Vantrel::EncodeTextW(text, Vantrel::TextKind::Html);
}

// Expects the raw value: one that is already escaped would be escaped twice in the HTML set and
// show its escapes in the plain one.
void SetBoth(VStringPairSet& text, VStringPairSet& html, const char16_t* name,
             const String& value) {
    text.Set(String(name), value);
    html.Set(String(name), Html(value));
}

String FullName(VBLUser& user) {
    return user.GetFirstName() + u" " + user.GetLastName();
}

// Dates in the owner's date format and the recipient's month names; hours with two decimals.
class MessageFormats {
public:
    // The provider takes its language from the recipient, while the date pattern comes from the
    // owner, so the two users are not interchangeable here.
    MessageFormats(ISQLDatabase& database, VBLUser& owner, VBLUser& recipient)
        : m_provider(database.GetContext(), recipient.GetLanguageId()) {
        const String dateFormat = owner.GetDateFormat();
        m_provider.SetFormat(TYPE_DATE, dateFormat.GetText());
        // Dates and datetimes get the same pattern, so an entry's date reads alike whichever of
        // the two types its datum has.
        m_provider.SetFormat(TYPE_DATETIME, dateFormat.GetText());
        m_provider.SetFormat(TYPE_NUMERIC, hoursFormat);
    }
    String Date(const VSQLDatum& date) const { return date.FormatWithProvider(m_provider); }
    String Hours(const VSQLDatum& hours) const { return hours.FormatWithProvider(m_provider); }

private:
    VLanguageFormatProvider m_provider;
};

} // namespace

String VTimeOffNoticeQueue::DescribeDay(const String& date, double hours, double hoursPerDay,
                                        const String& formattedHours) {
    // An exact comparison: with a day of 8 hours, 8 gives the full-day wording and 4 the partial
    // one. The formatted hours are used only in the partial wording.
    if (hours == hoursPerDay)
        return date + u" - Full Day Off";
    return date + u" - Partial Day Off: " + formattedHours + u" Hours Off";
}

// Starts with the question mark because Queue appends it directly to the server's address. The
// approver's own Id goes into the link, so each approver gets a different one.
String VTimeOffNoticeQueue::ApproverLink(const VBLUser& approver) {
    return u"?assign=startpage,timeoff/approvals&assign=startpageuserid," +
           String(approver.GetIdValue(), 10);
}

// Names the owner as well as the request, the latter by its sheet Id. The ampersands between the
// parts are why Queue escapes the link for HTML.
String VTimeOffNoticeQueue::OwnerLink(VBLTimeOffRequest& request) {
    return u"?assign=startpage,timeoff/request&assign=startpageuserid," +
           String(request.GetUser().GetIdValue(), 10) + u"&assign=startpageobjectid," +
           String(request.GetSheetId().Value(), 10);
}

// The reference returned is to the entry inside the list, not to the local one, so callers
// complete that entry before anything else is appended.
VPendingNotification& VTimeOffNoticeQueue::Queue(VBLTimeOffRequest& request, int templateId,
                                                 const VSQLDatum& recipientId, const String& link) {
    VPendingNotification notification;
    notification.templateId = templateId;
    notification.recipientId = recipientId;
    String url;
    // Without a context the address stays empty and "$URL" holds the link alone.
    if (IDatabaseContext* context = m_database->GetContext())
        context->GetSystemPreference(url, u"OrvaneURL");
    // The plain text leads where the HTML link does.
    notification.text->Set(String(u"$URL"), url + link);
    // The anchor leads to the full address with the link, but shows only the server's address.
    // Both are escaped, since one stands in an attribute and the other in the element's text.
    notification.html->Set(String(u"$URL"),
                           u"<a href=\"" + Html(url + link) + u"\">" + Html(url) + u"</a>");
    VBLUser owner = request.GetUser();
    SetBoth(*notification.text, *notification.html, u"$FIRSTNAME", owner.GetFirstName());
    SetBoth(*notification.text, *notification.html, u"$LASTNAME", owner.GetLastName());
    m_pending.push_back(notification);
    return m_pending.back();
}

// Composes the body in the recipient's language, which is read afresh from the user's Id. It sets
// only "$BODY"; the other macros have to come from Queue and the event method.
void VTimeOffNoticeQueue::SetBody(VPendingNotification& notification, const VSQLDatum& recipientId,
                                  const char16_t* textKey, const char16_t* htmlKey,
                                  const VStringArray& arguments) {
    VBLUser recipient(m_database, recipientId);
    const VSQLDatum language = recipient.GetLanguageId();
    VLanguageRegistry* registry =
        m_database->GetContext() ? m_database->GetContext()->GetLanguageRegistry() : nullptr;
    // Starting from the key gives the message a body even without a language registry: the key
    // itself.
    String text(textKey);
    String html;
    if (registry) {
        registry->LookupLanguageText(text, language, String(textKey), arguments);
        if (htmlKey) {
            // The arguments are escaped one by one, before they are merged, because the HTML text
            // brings markup of its own that has to survive.
            VStringArray escaped;
            for (unsigned int i = 0; i < arguments.GetCount(); ++i)
                escaped.AddStringCopy(Html(*arguments.Get(i)));
            registry->LookupLanguageText(html, language, String(htmlKey), escaped);
        }
    }
    // Runs after the lookup so that it escapes the finished plain text, arguments included. With
    // an HTML key and a registry, the body looked up above stays.
    if (!htmlKey || !registry)
        html = Html(text);
    notification.text->Set(String(u"$BODY"), text);
    notification.html->Set(String(u"$BODY"), html);
}

// Adds one notification for one approver; a request that waits for several takes one call for
// each.
void VTimeOffNoticeQueue::WaitingApprover(VBLTimeOffRequest& request, const VBLUser& approver) {
    VBLUser owner = request.GetUser();
    // A copy, because the approver comes in as const and MessageFormats takes its users by
    // non-const reference.
    VBLUser recipient = approver;
    const MessageFormats formats(*m_database, owner, recipient);
    const double hoursPerDay = owner.GetHoursPerDay();
    VBLTimeOffRequestEntryCollection entries = request.GetEntryCollection();
    // Measures each day against the owner's hours per day, not the approver's, since it is the
    // owner who is away.
    auto day = [&](VBLTimeOffRequestEntry entry) {
        return DescribeDay(formats.Date(entry.GetEntryDate()), NumberOrZero(entry.GetHours()),
                           hoursPerDay, formats.Hours(entry.GetHours()));
    };
    String accrualInHours;
    if (IDatabaseContext* context = m_database->GetContext())
        context->GetSystemPreference(accrualInHours, u"TimeOffAccrualInHours");
    // Only the exact value "0" selects days; an absent preference or a missing context leaves the
    // total in hours.
    const bool inDays = accrualInHours.GetView() == u"0";
    double total = NumberOrZero(request.GetTotalHours());
    // For example, 20 hours at 8 hours per day become 2.5 days. The test keeps a day length of
    // zero out of the division.
    if (inDays && hoursPerDay != 0.0)
        total /= hoursPerDay;
    VSQLDatum totalDatum = VSQLDatum::VSQLDatumOfType(TYPE_NUMERIC);
    totalDatum = total;

    VPendingNotification& n = Queue(request, VTimeOffRequestNotification::WAITING, approver.GetId(),
                                    ApproverLink(approver));
    VTimesheetNotificationTexts::SetApproverNameMacros(*m_database, approver.GetId(), *n.text,
                                                       *n.html);
    // Both the text and the HTML message receive this one list, so its order is shared: name of
    // the time off, first day, last day, comments, unit, total.
    VStringArray arguments;
    arguments.AddStringCopy(request.GetTimeOff().GetName());
    arguments.AddStringCopy(day(entries.GetStartEntry()));
    arguments.AddStringCopy(day(entries.GetEndEntry()));
    // Null comments still take their place as an empty string; leaving them out would move the
    // unit and the total up by one.
    arguments.AddStringCopy(request.GetComments().IsNull() ? String()
                                                           : request.GetComments().ValueString());
    arguments.AddStringCopy(String(inDays ? u"days" : u"hours"));
    // Hours and days to two places, as the days above show their hours.
    arguments.AddStringCopy(totalDatum.Format(u"%i%p%2d"));
    SetBody(n, approver.GetId(), u"Email.TimeOffRequest.NotificationWaitingText",
            u"Email.TimeOffRequest.NotificationWaitingHTML", arguments);
}

void VTimeOffNoticeQueue::Approved(VBLTimeOffRequest& request) {
    VBLUser owner = request.GetUser();
    // The owner is also the recipient here, so date pattern and month names come from the same
    // user.
    const MessageFormats formats(*m_database, owner, owner);
    VBLTimeOffRequestEntryCollection entries = request.GetEntryCollection();
    VPendingNotification& n =
        Queue(request, VTimeOffRequestNotification::APPROVED, owner.GetId(), OwnerLink(request));
    SetBoth(*n.text, *n.html, u"$NAME", owner.GetLastName() + u", " + owner.GetFirstName());
    VStringArray arguments;
    arguments.AddStringCopy(request.GetTimeOff().GetName());
    arguments.AddStringCopy(formats.Date(entries.GetStartEntry().GetEntryDate()));
    arguments.AddStringCopy(formats.Date(entries.GetEndEntry().GetEntryDate()));
    // No HTML key is given, so the HTML body is the plain text in escaped form.
    SetBody(n, owner.GetId(), u"Email.TimeOffRequest.FullyApproved", nullptr, arguments);
}

void VTimeOffNoticeQueue::Rejected(VBLTimeOffRequest& request, const VBLModifyingUser& user,
                                   const String& comments) {
    VBLUser owner = request.GetUser();
    const MessageFormats formats(*m_database, owner, owner);
    VBLTimeOffRequestEntryCollection entries = request.GetEntryCollection();
    VPendingNotification& n =
        Queue(request, VTimeOffRequestNotification::REJECTED, owner.GetId(), OwnerLink(request));
    SetBoth(*n.text, *n.html, u"$NAME", owner.GetLastName() + u", " + owner.GetFirstName());
    VBLUser rejecter = user.GetUser();
    VStringArray arguments;
    // The name of the user who rejected, first name first, unlike "$NAME" above, which holds the
    // owner as last name, comma, first name.
    arguments.AddStringCopy(FullName(rejecter));
    arguments.AddStringCopy(request.GetTimeOff().GetName());
    arguments.AddStringCopy(formats.Date(entries.GetStartEntry().GetEntryDate()));
    arguments.AddStringCopy(formats.Date(entries.GetEndEntry().GetEntryDate()));
    // Passed on as typed; SetBody escapes the comments for the HTML message only.
    arguments.AddStringCopy(comments);
    SetBody(n, owner.GetId(), u"Email.TimeOffRequest.RejectedText",
            u"Email.TimeOffRequest.RejectedHTML", arguments);
}

void VTimeOffNoticeQueue::Cancelled(VBLTimeOffRequest& request, const VBLUser& approver) {
    VBLUser owner = request.GetUser();
    VBLUser recipient = approver;
    const MessageFormats formats(*m_database, owner, recipient);
    VBLTimeOffRequestEntryCollection entries = request.GetEntryCollection();
    VPendingNotification& n = Queue(request, VTimeOffRequestNotification::CANCELLED,
                                    approver.GetId(), ApproverLink(approver));
    // Has to run before the lookup below, which reads "$APPROVERNAME" back from the text set.
    VTimesheetNotificationTexts::SetApproverNameMacros(*m_database, approver.GetId(), *n.text,
                                                       *n.html);
    // Taken from the plain-text set because SetBody does its own escaping; the value of the HTML
    // set could end up escaped twice.
    const String* approverName = n.text->FindValue(String(u"$APPROVERNAME"));
    VStringArray arguments;
    // A name that was not set becomes an empty argument, so the time off and the dates keep their
    // positions.
    arguments.AddStringCopy(approverName ? *approverName : String());
    arguments.AddStringCopy(request.GetTimeOff().GetName());
    arguments.AddStringCopy(formats.Date(entries.GetStartEntry().GetEntryDate()));
    arguments.AddStringCopy(formats.Date(entries.GetEndEntry().GetEntryDate()));
    SetBody(n, approver.GetId(), u"Email.TimeOffRequest.Cancelled", nullptr, arguments);
}
