/*
 * Fills the macro maps of timesheet mails and builds the approval history. The public builders
 * create a RecipientFormats for one user, read their figures and names through the notice facts,
 * and store them mostly through SetBoth, which escapes the HTML copy. Finished tables bypass
 * SetBoth, because their markup must survive; they escape the recorded texts themselves. The
 * builders share no state beyond the database and the maps passed in, and a macro whose facts are
 * missing may stay unset.
 */
#include "notify/VTimesheetNotificationTexts.h"

#include "base/TextEncoding.h"
#include "business/base/VBLClock.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/language/VLanguage.h"
#include "business/language/VLanguageFormatProvider.h"
#include "business/people/VBLUser.h"
#include "business/timesheet/VBLTimesheetNoticeFacts.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "notify/VTimesheetChangeTable.h"

using Vantrel::String;
namespace facts = VBLTimesheetNoticeFacts;

namespace VTimesheetNotificationTexts {

namespace {

// Used with the decimal character of the reader's language, so 7.5 hours appear as 7.50 or 7,50.
constexpr const char16_t* hoursFormat = u"%i%p%2d";

// The formats a user reads: the user's date format for dates and date-times, hours with two
// decimals, and the month names and decimal character of the user's language.
class RecipientFormats {
public:
    // Two providers are needed because date-times are written in two ways: m_provider shows only
    // their day, so that a period's start and end carry no time, and m_timeProvider adds the time
    // of day for "$MODTIME". The constructor reads the user's settings from the database, so one
    // object is best kept for a whole text.
    RecipientFormats(ISQLDatabase& database, const VSQLDatum& userId)
        : m_provider(database.GetContext(), facts::ReadUserLanguageId(database, userId)),
          m_timeProvider(database.GetContext(), facts::ReadUserLanguageId(database, userId)) {
        VBLUser user(&database, userId);
        const String dateFormat = user.GetDateFormat();
        m_provider.SetFormat(TYPE_DATE, dateFormat.GetText());
        m_provider.SetFormat(TYPE_DATETIME, dateFormat.GetText());
        m_provider.SetFormat(TYPE_NUMERIC, hoursFormat);
        m_timeProvider.SetFormat(TYPE_DATETIME, (dateFormat + u" %I:%M:%S %p").GetText());
        m_languageId = m_provider.GetLanguageId();
    }
    String Date(const VSQLDatum& date) const { return date.FormatWithProvider(m_provider); }
    // The date and the time of day, in twelve hours.
    String DateTime(const VSQLDatum& time) const { return time.FormatWithProvider(m_timeProvider); }
    // The datum is given its numeric type before the value, so that the provider's TYPE_NUMERIC
    // format applies.
    String Hours(double hours) const {
        VSQLDatum datum = VSQLDatum::VSQLDatumOfType(TYPE_NUMERIC);
        datum = hours;
        return datum.FormatWithProvider(m_provider);
    }
    const VSQLDatum& GetLanguageId() const { return m_languageId; }

private:
    VLanguageFormatProvider m_provider;
    VLanguageFormatProvider m_timeProvider;
    VSQLDatum m_languageId;
};

// Stores the value in both maps, escaped for HTML in the HTML map.
void SetBoth(VStringPairSet& text, VStringPairSet& html, const char16_t* name,
             const String& value) {
    // The caller passes raw text. A value that is already markup must not come through here, or
    // its tags would show as text.
    text.Set(String(name), value);
    html.Set(String(name), Vantrel::EncodeTextW(value, Vantrel::TextKind::Html));
}

// "Last, First"; nothing for a user of no known name.
String Name(const String& lastName, const String& firstName) {
    if (lastName.IsEmpty() && firstName.IsEmpty())
        return String();
    return lastName + u", " + firstName;
}

// Takes formats built by the caller, so the dates follow whichever user those were made for.
void SetPeriodMacros(VStringPairSet& text, VStringPairSet& html, const facts::Period& period,
                     const RecipientFormats& formats) {
    const String start = formats.Date(period.startDate);
    const String end = formats.Date(period.endDate);
    SetBoth(text, html, u"$RPID", period.id.Format());
    SetBoth(text, html, u"$RPSTART", start);
    SetBoth(text, html, u"$RPEND", end);
    SetBoth(text, html, u"$PERIOD", start + u" - " + end);
}

// The prefix makes one routine serve two sets of macros: "$" gives "$FIRSTNAME", "$LASTNAME" and
// "$NAME", and "$APPROVER" gives "$APPROVERNAME" and its companions. For an unknown person none of
// the three is set.
void SetOwnerNameMacros(ISQLDatabase& database, const VSQLDatum& ownerId, VStringPairSet& text,
                        VStringPairSet& html, const char16_t* prefix) {
    const std::optional<facts::PersonName> name = facts::ReadPersonName(database, ownerId);
    if (!name)
        return;
    const String& first = name->firstName;
    const String& last = name->lastName;
    const String p(prefix);
    SetBoth(text, html, (p + u"FIRSTNAME").GetText(), first);
    SetBoth(text, html, (p + u"LASTNAME").GetText(), last);
    SetBoth(text, html, (p + u"NAME").GetText(), Name(last, first));
}

// Without a language registry the key itself is the text, so "System" still reads as "System"; the
// arguments are then dropped.
String LanguageText(ISQLDatabase& database, const VSQLDatum& languageId, const char16_t* key,
                    const VStringArray& arguments = VStringArray()) {
    String out;
    if (VLanguageRegistry* registry = database.GetContext()->GetLanguageRegistry())
        registry->LookupLanguageText(out, languageId, String(key), arguments);
    else
        out = String(key);
    return out;
}

String Html(const String& value) {
    return Vantrel::EncodeTextW(value, Vantrel::TextKind::Html);
}

} // namespace

void SetTimesheetTotalsMacros(VStringPairSet& text, VStringPairSet& html, ISQLDatabase& database,
                              const Row& period) {
    SetTimesheetTotalsMacros(text, html, database, facts::PeriodOf(period));
}

void SetTimesheetTotalsMacros(VStringPairSet& text, VStringPairSet& html, ISQLDatabase& database,
                              const facts::Period& period) {
    // The formats are those of the sheet's owner, who is also the recipient of the approved and
    // rejected notices.
    const RecipientFormats formats(database, period.userId);
    SetPeriodMacros(text, html, period, formats);

    // Both start at zero so that "$BILLABLE" and "$TOTALHOURS" are written even when no hours are
    // read.
    double billable = 0.0;
    double total = 0.0;
    if (const std::optional<facts::SheetHours> hours = facts::ReadSheetHours(database, period.id)) {
        billable = hours->billable;
        SetBoth(text, html, u"$NONBILLABLE", formats.Hours(hours->nonBillable));
        SetBoth(text, html, u"$OFFTIME", formats.Hours(hours->timeOff));
        // The total is summed here from unrounded parts: 32 billable, 4 non-billable and 4 hours
        // off give 40.
        total = hours->billable + hours->nonBillable + hours->timeOff;
    }

    // The owner's billable hours of the current month, with their fractions.
    const double monthBillable =
        facts::ReadMonthBillableHours(database, period.userId, VBLClock::Today());
    // The month is that of today, not of the sheet: a March sheet approved in April shows the
    // billable hours of April.
    SetBoth(text, html, u"$MONTHBILLABLE", formats.Hours(monthBillable));
    SetBoth(text, html, u"$BILLABLE", formats.Hours(billable));
    SetBoth(text, html, u"$TOTALHOURS", formats.Hours(total));
    SetOwnerNameMacros(database, period.userId, text, html, u"$");
}

void SetWaitingTimesheetMacros(ISQLDatabase& database, const VSQLDatum& approverId,
                               const Row& period, VStringPairSet& text, VStringPairSet& html) {
    SetWaitingTimesheetMacros(database, approverId, facts::PeriodOf(period), text, html);
}

void SetWaitingTimesheetMacros(ISQLDatabase& database, const VSQLDatum& approverId,
                               const facts::Period& period, VStringPairSet& text,
                               VStringPairSet& html) {
    const RecipientFormats formats(database, period.userId);
    SetPeriodMacros(text, html, period, formats);
    // These figures cover only what this approver answers for, so they can be lower than the
    // sheet's totals. The total comes ready from the facts and is not summed here.
    if (const std::optional<facts::ApproverShare> share =
            facts::ReadApproverShare(database, period.id, approverId)) {
        SetBoth(text, html, u"$BILLABLE", formats.Hours(share->billable));
        SetBoth(text, html, u"$NONBILLABLE", formats.Hours(share->nonBillable));
        SetBoth(text, html, u"$OFFTIME", formats.Hours(share->timeOff));
        SetBoth(text, html, u"$TOTALHOURS", formats.Hours(share->total));
    }
    SetOwnerNameMacros(database, period.userId, text, html, u"$");
}

void SetApproverNameMacros(ISQLDatabase& database, const VSQLDatum& approverId,
                           VStringPairSet& text, VStringPairSet& html) {
    SetOwnerNameMacros(database, approverId, text, html, u"$APPROVER");
}

void SetModifiedTimesheetMacros(ISQLDatabase& database, const facts::Period& period,
                                const VSQLDatum& byUserId, const VSQLDatum& modifiedOn,
                                const std::vector<VBLTSModifyDetail*>& changes,
                                VStringPairSet& text, VStringPairSet& html) {
    // The formats object must outlive the table below, whose label and date functions refer to it
    // and to its language. Being declared first, it is destroyed last.
    const RecipientFormats formats(database, period.userId);
    const VSQLDatum& language = formats.GetLanguageId();
    SetPeriodMacros(text, html, period, formats);
    SetOwnerNameMacros(database, period.userId, text, html, u"$");
    String first;
    String last;
    // A null user means the system made the change; its label goes in as the last name, and the
    // first name stays empty. The angle brackets are plain text, which SetBoth escapes for the
    // HTML map.
    if (byUserId.IsNull()) {
        last = u"< " + LanguageText(database, language, u"System") + u" >";
    } else if (const std::optional<facts::PersonName> name =
                   facts::ReadPersonName(database, byUserId)) {
        first = name->firstName;
        last = name->lastName;
    }
    // Both names are stored even when the user is unknown, so these macros become empty instead of
    // staying unset.
    SetBoth(text, html, u"$MODFIRSTNAME", first);
    SetBoth(text, html, u"$MODLASTNAME", last);
    SetBoth(text, html, u"$MODTIME", formats.DateTime(modifiedOn));

    VTimesheetChangeTable table(
        [&](const char16_t* key) { return LanguageText(database, language, key); },
        [&](const VSQLDatum& date) { return formats.Date(date); });
    table.Add(changes);
    // The table is stored directly, not through SetBoth: each map needs its own form, and the HTML
    // form has already escaped its cells.
    text.Set(String(u"$BODY"), table.GetText());
    html.Set(String(u"$BODY"), table.GetHtml());
}

String BuildApprovalHistoryHtml(ISQLDatabase& database, const VSQLDatum& periodId,
                                const VSQLDatum& userId) {
    const RecipientFormats formats(database, userId);
    const VSQLDatum& language = formats.GetLanguageId();
    const facts::ShownHistory history = facts::ReadShownHistory(database, periodId);
    const std::vector<facts::HistoryEntry>& shown = history.shown;
    // Returning nothing at all keeps a heading row without entries out of the notice.
    if (!history.anyEntries || shown.empty())
        return String();
    constexpr const char16_t* font = u"<FONT FACE=\"MS Sans Serif,Arial,Helvetica\" SIZE=\"-1\">";
    const String heading = String(u"<TD BGCOLOR=\"#B0C4DE\"><B>") + font;
    // Closes one cell and opens the next, so a row is built by putting this between its texts. The
    // comment cell is opened separately because it leaves out NOWRAP, which lets long comments
    // wrap.
    const String cellStart =
        String(u"&nbsp;</FONT></TD>\n<TD NOWRAP BGCOLOR=#FFFFFF VALIGN=TOP>") + font + u"&nbsp;";
    String out = String(u"<TABLE BORDER=0 CELLSPACING=2 CELLPADDING=2>\n<TR>") + heading +
                 LanguageText(database, language, u"Approver") + u"</FONT></B></TD>\n" + heading +
                 LanguageText(database, language, u"Status") + u"</FONT></B></TD>\n" + heading +
                 u"Date</FONT></B></TD>\n" + heading +
                 LanguageText(database, language, u"Comment") + u"</FONT></B></TD>\n</TR>";
    // Looked up once before the loop, since the two words are the same for each row.
    const String approved = LanguageText(database, language, u"Approved");
    const String rejected = LanguageText(database, language, u"Rejected");
    for (const facts::HistoryEntry& entry : shown) {
        // Escaping has to come first, or the inserted break tags would be escaped too. A comment
        // of "a", a newline and "b" becomes "a<br>&nbsp;b".
        const String comment = Html(entry.comments).ReplaceAll(u"\n", u"<br>&nbsp;");
        out += String(u"<TR><TD NOWRAP BGCOLOR=#FFFFFF VALIGN=TOP>") + font + u"&nbsp;" +
               Html(Name(entry.lastName, entry.firstName)) + cellStart +
               (entry.action == 2 ? approved : rejected) + cellStart +
               formats.Date(entry.effectiveDate) +
               u"&nbsp;</FONT></TD>\n<TD BGCOLOR=#FFFFFF VALIGN=TOP>" + font + comment +
               u"&nbsp;</FONT></TD>\n</TR>";
    }
    // The table goes into the notice's own page, so it closes only itself.
    out += u"</TABLE>";
    return out;
}

String BuildApprovalHistoryText(ISQLDatabase& database, const VSQLDatum& periodId,
                                const VSQLDatum& userId) {
    const RecipientFormats formats(database, userId);
    String out;
    // The loop reads a member of a temporary result, which the language keeps alive until the loop
    // ends. An empty history skips the loop and gives empty text.
    for (const facts::HistoryEntry& entry : facts::ReadShownHistory(database, periodId).shown) {
        VStringArray arguments;
        // The order of the arguments is part of the contract with the "ApprovedOnBy" and
        // "RejectedOnBy" texts: the date first, then the name.
        arguments.AddStringCopy(formats.Date(entry.effectiveDate));
        arguments.AddStringCopy(Name(entry.lastName, entry.firstName));
        // Action 2 is an approval, and any other shown action is worded as a rejection, as in the
        // HTML form. The comment goes in unescaped because this is plain text, and a blank line
        // closes each entry.
        out += LanguageText(database, formats.GetLanguageId(),
                            entry.action == 2 ? u"ApprovedOnBy" : u"RejectedOnBy", arguments) +
               u": " + entry.comments + u"\r\n\r\n";
    }
    return out;
}

// Takes no user and builds no RecipientFormats; a change to DisplayUserDefinedFieldValue changes
// the mails as well.
String FormatUserDefinedValueForMail(const VBLUserDefinedFieldValue& value) {
    // A message shows a value as the pages do: dates as "March 5, 2026" whoever reads it.
    return DisplayUserDefinedFieldValue(value);
}

} // namespace VTimesheetNotificationTexts
