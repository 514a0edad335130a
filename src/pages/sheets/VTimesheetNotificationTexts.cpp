/*
 * Fills the placeholders of timesheet mails and builds their approval history, each in a
 * plain-text and an HTML form. The macro functions look up a period, its hours and its people, and
 * write every value through SetBoth, which keeps the two maps in step and escapes the HTML one.
 * RecipientFormats is built once per call for a given user and supplies the date format, number
 * format and language for that call. Both history builders take their rows from ShownHistory, so
 * the two forms of a mail list the same entries.
 */
#include "pages/sheets/VTimesheetNotificationTexts.h"

#include "app/VLanguageFormatProvider.h"
#include "base/TextEncoding.h"
#include "business/base/VBLClock.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/language/VLanguage.h"
#include "business/people/VBLUser.h"
#include "data/DatumValues.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

namespace VTimesheetNotificationTexts {

namespace {

constexpr const char16_t* hoursFormat = u"%i%p%2d";

// The formats a user reads: the user's date format for dates and date-times, hours with two
// decimals, and the month names and decimal character of the user's language.
class RecipientFormats {
public:
    // The provider needs its language at construction, so LanguageOf is static and runs before any
    // member exists. The user's date format is then laid over the language's formats.
    RecipientFormats(ISQLDatabase& database, const VSQLDatum& userId)
        : m_provider(database.GetContext(), LanguageOf(database, userId)) {
        VBLUser user(&database, userId);
        const String dateFormat = user.GetDateFormat();
        m_provider.SetFormat(TYPE_DATE, dateFormat.GetText());
        m_provider.SetFormat(TYPE_DATETIME, dateFormat.GetText());
        m_provider.SetFormat(TYPE_NUMERIC, hoursFormat);
        // Read back from the provider, because the lookup gives null for an unknown user. Texts
        // and dates then follow the same language.
        m_languageId = m_provider.GetLanguageId();
    }
    String Date(const VSQLDatum& date) const { return date.FormatWithProvider(m_provider); }
    String Hours(double hours) const {
        // The number goes through a numeric datum because the provider picks its format by type;
        // this is what applies the two decimals set in the constructor.
        VSQLDatum datum = VSQLDatum::VSQLDatumOfType(TYPE_NUMERIC);
        datum = hours;
        return datum.FormatWithProvider(m_provider);
    }
    const VSQLDatum& GetLanguageId() const { return m_languageId; }

private:
    // The user's language; null (the database's default) for an unknown user.
    static VSQLDatum LanguageOf(ISQLDatabase& database, const VSQLDatum& userId) {
        VSQLRowSet rows(&database, u"UserInfo");
        // Asks for one row at most, as the Id names a single user.
        rows.Select(WhereEqual(u"Id", userId), nullptr, 0, 1);
        if (rows.GetRowCount() == 0)
            return VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
        // Returned by value: the row belongs to the local row set and is gone when the function
        // ends.
        return rows.GetRow(0).GetField(u"LanguageId");
    }

    VLanguageFormatProvider m_provider;
    VSQLDatum m_languageId;
};

// Stores the value in both maps, escaped for HTML in the HTML map.
void SetBoth(VStringPairSet& text, VStringPairSet& html, const char16_t* name,
             const String& value) {
    text.Set(String(name), value);
    // Callers pass raw text; a value escaped beforehand would be escaped twice here.
    html.Set(String(name), Vantrel::EncodeTextW(value, Vantrel::TextKind::Html));
}

String Name(const String& lastName, const String& firstName) {
    return lastName + u", " + firstName;
}

void SetPeriodMacros(VStringPairSet& text, VStringPairSet& html, const Row& period,
                     const RecipientFormats& formats) {
    const String start = formats.Date(period.GetField(u"StartDate"));
    const String end = formats.Date(period.GetField(u"EndDate"));
    SetBoth(text, html, u"$RPID", period.GetField(u"Id").Format());
    SetBoth(text, html, u"$RPSTART", start);
    SetBoth(text, html, u"$RPEND", end);
    // Joins the two dates already formatted above, so the range always agrees with the separate
    // start and end values.
    SetBoth(text, html, u"$PERIOD", start + u" - " + end);
}

// The prefix decides whose names are set: "$" gives $FIRSTNAME, $LASTNAME and $NAME, while
// "$APPROVER" gives $APPROVERFIRSTNAME and so on. For an unknown user nothing is set, and the maps
// keep what they held.
void SetOwnerNameMacros(ISQLDatabase& database, const VSQLDatum& ownerId, VStringPairSet& text,
                        VStringPairSet& html, const char16_t* prefix) {
    VSQLRowSet rows(&database, u"UserInfo");
    rows.Select(WhereEqual(u"Id", ownerId), nullptr, 0, 1);
    if (rows.GetRowCount() == 0)
        return;
    const Row& user = rows.GetRow(0);
    const String first = user.GetField(u"FirstName").ValueString();
    const String last = user.GetField(u"LastName").ValueString();
    const String p(prefix);
    // The joined name is a temporary that lives until the end of the statement; that is long
    // enough, since SetBoth makes its own String from it.
    SetBoth(text, html, (p + u"FIRSTNAME").GetText(), first);
    SetBoth(text, html, (p + u"LASTNAME").GetText(), last);
    SetBoth(text, html, (p + u"NAME").GetText(), Name(last, first));
}

// The rows of the history that a message shows: approvals and rejections with a comment, the
// first of several with the same effective date.
struct ShownEntry {
    int action;
    VSQLDatum effectiveDate;
    String name;
    String comments;
};

// Each row is compared only with the one remembered before it, so rows of the same date must come
// next to each other from the query; no sorting is done here. anyRows may be null, and otherwise
// tells whether the period has any history at all, shown or not.
std::vector<ShownEntry> ShownHistory(ISQLDatabase& database, const VSQLDatum& periodId,
                                     bool* anyRows) {
    VSQLRowSet rows(&database, u"pTSHistory_RpId");
    rows.Select(WhereEqual(u"ReportPeriodId", periodId));
    if (anyRows)
        *anyRows = rows.GetRowCount() > 0;
    std::vector<ShownEntry> shown;
    bool havePrevious = false;
    VSQLDatum previous;
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        const VSQLDatum& date = row.GetField(u"EffectiveDate");
        const String comments = row.GetField(u"ApprovalComments").ValueString();
        // A null action counts as 0, which is neither approval nor rejection, so the row is not
        // shown.
        const int action =
            row.GetField(u"Action").IsNull() ? 0 : row.GetField(u"Action").ValueInt();
        // A row without a comment is dropped but its date is still remembered. If an uncommented
        // row and a commented approval share a date, in that order, the approval is skipped as
        // well.
        if ((havePrevious && date.Compare(previous) == 0) || comments.IsEmpty()) {
            previous = date;
            havePrevious = true;
            continue;
        }
        // Action 2 is an approval and 3 a rejection. Other commented actions are passed over
        // without remembering their date, so an approval of the same date right after one is still
        // shown.
        if (action != 2 && action != 3)
            continue;
        previous = date;
        havePrevious = true;
        shown.push_back({action, date,
                         Name(row.GetField(u"LastName").ValueString(),
                              row.GetField(u"FirstName").ValueString()),
                         comments});
    }
    return shown;
}

// Without a language registry the key itself is the text, and the arguments are not used.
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
    const VSQLDatum ownerId = period.GetField(u"UserId");
    const RecipientFormats formats(database, ownerId);
    SetPeriodMacros(text, html, period, formats);

    double billable = 0.0;
    double total = 0.0;
    VSQLRowSet totals(&database, u"ListUserTimesheet");
    totals.Select(WhereEqual(u"ReportPeriodId", period.GetField(u"Id")));
    if (totals.GetRowCount() > 0) {
        // Billable hours are summed over all rows, while the non-billable and time-off hours are
        // taken once, from the first. Rows with 10 and 5 billable hours, and 3 and 2 on the first
        // row, give 15 billable and a total of 20.
        for (int i = 0; i < totals.GetRowCount(); ++i)
            billable += NumberOrZero(totals.GetRow(i).GetField(u"BillableHours"));
        const double nonBillable = NumberOrZero(totals.GetRow(0).GetField(u"NonBillableHours"));
        const double timeOff = NumberOrZero(totals.GetRow(0).GetField(u"TimeoffHours"));
        // Set only when the period has rows. Without any, these two macros are left alone, while
        // the billable and total hours below are still written, as zero.
        SetBoth(text, html, u"$NONBILLABLE", formats.Hours(nonBillable));
        SetBoth(text, html, u"$OFFTIME", formats.Hours(timeOff));
        total = billable + nonBillable + timeOff;
    }

    // The owner's billable hours of the current month, with their fractions.
    sql_date first = VBLClock::Today();
    first.SetDay(1);
    // Copied after the day was set to 1, so both dates share month and year. In February 2026 the
    // range runs from the 1st to the 28th.
    sql_date last = first;
    last.SetDay(first.DaysInMonth());
    VSQLRowSet month(&database, u"BillableHoursByMonth");
    // The month follows today's date and not the period, so a mail about an older timesheet still
    // carries the current month's hours. Both dates are matched by equality and so must be the
    // exact first and last day.
    month.Select(WhereAnd(WhereAnd(WhereEqual(u"UserId", ownerId),
                                   WhereEqual(u"StartDate", VSQLDate::VSQLDateFromValue(first))),
                          WhereEqual(u"EndDate", VSQLDate::VSQLDateFromValue(last))));
    const double monthBillable =
        month.GetRowCount() > 0 ? NumberOrZero(month.GetRow(0).GetField(u"BillableHours")) : 0.0;
    SetBoth(text, html, u"$MONTHBILLABLE", formats.Hours(monthBillable));
    SetBoth(text, html, u"$BILLABLE", formats.Hours(billable));
    SetBoth(text, html, u"$TOTALHOURS", formats.Hours(total));
    SetOwnerNameMacros(database, ownerId, text, html, u"$");
}

void SetWaitingTimesheetMacros(ISQLDatabase& database, const VSQLDatum& approverId,
                               const Row& period, VStringPairSet& text, VStringPairSet& html) {
    const VSQLDatum ownerId = period.GetField(u"UserId");
    const RecipientFormats formats(database, ownerId);
    SetPeriodMacros(text, html, period, formats);
    // The hours are looked up by period and approver together, so two approvers of one timesheet
    // can get different figures.
    VSQLRowSet share(&database, u"TimesheetWaiting_OwnHours");
    share.Select(WhereAnd(WhereEqual(u"ReportPeriodId", period.GetField(u"Id")),
                          WhereEqual(u"ApproverId", approverId)));
    // Without a row for this approver the four hour macros stay unset; the period and the owner's
    // names are filled all the same.
    if (share.GetRowCount() > 0) {
        const Row& row = share.GetRow(0);
        SetBoth(text, html, u"$BILLABLE",
                formats.Hours(NumberOrZero(row.GetField(u"Billable_Hours"))));
        SetBoth(text, html, u"$NONBILLABLE",
                formats.Hours(NumberOrZero(row.GetField(u"Non_Billable_Hours"))));
        SetBoth(text, html, u"$OFFTIME",
                formats.Hours(NumberOrZero(row.GetField(u"Time_Off_Hours"))));
        // The total comes from the row itself and is not added up from the three values above.
        SetBoth(text, html, u"$TOTALHOURS",
                formats.Hours(NumberOrZero(row.GetField(u"total_hours"))));
    }
    SetOwnerNameMacros(database, ownerId, text, html, u"$");
}

void SetApproverNameMacros(ISQLDatabase& database, const VSQLDatum& approverId,
                           VStringPairSet& text, VStringPairSet& html) {
    SetOwnerNameMacros(database, approverId, text, html, u"$APPROVER");
}

// Gives an empty string when there is no history or none of it qualifies, so a mail gets no table
// with headings alone.
String BuildApprovalHistoryHtml(ISQLDatabase& database, const VSQLDatum& periodId,
                                const VSQLDatum& userId) {
    const RecipientFormats formats(database, userId);
    const VSQLDatum& language = formats.GetLanguageId();
    bool anyRows = false;
    const std::vector<ShownEntry> shown = ShownHistory(database, periodId, &anyRows);
    if (!anyRows || shown.empty())
        return String();
    constexpr const char16_t* font = u"<FONT FACE=\"MS Sans Serif,Arial,Helvetica\" SIZE=\"-1\">";
    const String heading = String(u"<TD BGCOLOR=\"#B0C4DE\"><B>") + font;
    // Closes the cell before it and opens the next one, which is why it stands between two values
    // and the first and last cells of a row are written out in full.
    const String cellStart =
        String(u"&nbsp;</FONT></TD>\n<TD NOWRAP BGCOLOR=#FFFFFF VALIGN=TOP>") + font + u"&nbsp;";
    String out = String(u"<TABLE BORDER=0 CELLSPACING=2 CELLPADDING=2>\n<TR>") + heading +
                 LanguageText(database, language, u"Approver") + u"</FONT></B></TD>\n" + heading +
                 LanguageText(database, language, u"Status") + u"</FONT></B></TD>\n" + heading +
                 u"Date</FONT></B></TD>\n" + heading +
                 LanguageText(database, language, u"Comment") + u"</FONT></B></TD>\n</TR>";
    const String approved = LanguageText(database, language, u"Approved");
    const String rejected = LanguageText(database, language, u"Rejected");
    for (const ShownEntry& entry : shown) {
        // Escaped first, then the line breaks are inserted; the other way round the break tags
        // would be escaped too and appear as text.
        const String comment = Html(entry.comments).ReplaceAll(u"\n", u"<br>&nbsp;");
        out += String(u"<TR><TD NOWRAP BGCOLOR=#FFFFFF VALIGN=TOP>") + font + u"&nbsp;" +
               Html(entry.name) + cellStart + (entry.action == 2 ? approved : rejected) +
               cellStart + formats.Date(entry.effectiveDate) +
               u"&nbsp;</FONT></TD>\n<TD BGCOLOR=#FFFFFF VALIGN=TOP>" + font + comment +
               u"&nbsp;</FONT></TD>\n</TR>";
    }
    // Closes more than the table opened here: the surrounding table, body and document must have
    // been opened by the text before it, and nothing can follow.
    out += u"</TABLE></CENTER></TD>\n</TR></TABLE></BODY></HTML>";
    return out;
}

String BuildApprovalHistoryText(ISQLDatabase& database, const VSQLDatum& periodId,
                                const VSQLDatum& userId) {
    const RecipientFormats formats(database, userId);
    String out;
    // Passes null because an empty list already gives an empty text. Comments go in unescaped, as
    // this is the plain-text form.
    for (const ShownEntry& entry : ShownHistory(database, periodId, nullptr)) {
        VStringArray arguments;
        // The order matters: the texts of both keys receive the date first and the name second.
        arguments.AddStringCopy(formats.Date(entry.effectiveDate));
        arguments.AddStringCopy(entry.name);
        out += LanguageText(database, formats.GetLanguageId(),
                            entry.action == 2 ? u"ApprovedOnBy" : u"RejectedOnBy", arguments) +
               u": " + entry.comments + u"\r\n\r\n";
    }
    return out;
}

String FormatUserDefinedValueForMail(const VBLUserDefinedFieldValue& value) {
    // A message shows a value as the pages do: dates as "March 5, 2026" whoever reads it.
    return DisplayUserDefinedFieldValue(value);
}

} // namespace VTimesheetNotificationTexts
