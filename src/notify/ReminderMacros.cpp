#include "notify/ReminderMacros.h"

#include "base/TextEncoding.h"
#include "base/VStringPairSet.h"
#include "business/language/VLanguage.h"
#include "business/people/VBLUser.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "notify/ReminderSupport.h"
#include "notify/VUserTaskChangeMap.h"

using ReminderSupport::NumberOf;
using Vantrel::String;

namespace ReminderMacros {

namespace {

constexpr const char16_t* HoursFormat = u"%i%p%2d";

String Html(const String& value) {
    return Vantrel::EncodeTextW(value, Vantrel::TextKind::Html);
}

// The value in the text set and its HTML form in the HTML set.
void SetMacro(VStringPairSet& text, VStringPairSet& html, const char16_t* name,
              const String& value) {
    text.SetString(name, value);
    html.SetString(name, Html(value));
}

// Reads the user's UserInfo row into the rows (of UserInfo); false without one.
bool ReadUser(const VSQLDatum& userId, VSQLRowSet& rows) {
    if (userId.IsNull())
        return false;
    rows.Select(WhereEqual(u"Id", userId));
    return rows.GetRowCount() > 0;
}

void SetNameMacros(ISQLDatabase& database, const VSQLDatum& userId, VStringPairSet& text,
                   VStringPairSet& html, const char16_t* first, const char16_t* last,
                   const char16_t* full) {
    VSQLFieldList fields;
    fields.AddField(u"FirstName");
    fields.AddField(u"LastName");
    VSQLRowSet rows(&database, u"UserInfo", fields);
    if (!ReadUser(userId, rows))
        return;
    const Row& row = rows.GetRow(0);
    const String firstName = row.GetField(u"FirstName").Format();
    const String lastName = row.GetField(u"LastName").Format();
    SetMacro(text, html, first, firstName);
    SetMacro(text, html, last, lastName);
    SetMacro(text, html, full, lastName + u", " + firstName);
}

String LanguageText(ISystemContext& context, const VSQLDatum& languageId, const char16_t* key) {
    String out(key);
    if (VLanguageRegistry* registry = context.GetLanguageRegistry())
        registry->GetLanguageText(out, languageId, String(key));
    return out;
}

// The first changed-task row of the task, or null.
const Row* FindChangedTask(const RowSet& changedTasks, int taskId) {
    for (int i = 0; i < changedTasks.GetRowCount(); ++i) {
        const Row& row = changedTasks.GetRow(i);
        const VSQLDatum& id = row.GetField(u"TaskId");
        if (!id.IsNull() && id.Value() == static_cast<uint32_t>(taskId))
            return &row;
    }
    return nullptr;
}

// The day from which time may be entered on the task; empty when it has none (the minimum
// date) or the task is gone.
String TaskEntryStart(ISQLDatabase& database, int taskId) {
    VSQLFieldList fields;
    fields.AddField(u"EntryStartDate");
    VSQLRowSet rows(&database, u"Task", fields);
    rows.Select(
        WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(taskId))));
    if (rows.GetRowCount() == 0)
        return String();
    const VSQLDatum& start = rows.GetRow(0).GetField(u"EntryStartDate");
    if (start.IsNull())
        return String();
    if (start.ValueDate() == sql_date::MinimumDate())
        return String();
    return start.Format();
}

const char16_t* const TableStart = u"<TABLE BORDER=0 CELLPADDING=3 CELLSPACING=2><TR>";

} // namespace

void SetPeriodMacros(ISQLDatabase& database, const Row& row, VStringPairSet& text,
                     VStringPairSet& html) {
    for (const char16_t* name :
         {u"$RPID", u"$RPSTART", u"$RPEND", u"$LASTSAVED", u"$PERIOD", u"$CURRENTMONTH", u"$NAME"})
        SetMacro(text, html, name, String());
    for (const char16_t* name :
         {u"$BILLABLE", u"$NONBILLABLE", u"$OFFTIME", u"$TARGETPRODUCTIVITY", u"$MONTHBILLABLE"})
        SetMacro(text, html, name, String(u"0"));
    SetMacro(text, html, u"$PRODUCTIVITY", String(NoUtilization));

    const String dateFormat = GetUserDateFormat(database, row.GetField(u"userid"));
    SetMacro(text, html, u"$RPID", row.GetField(u"ReportPeriodId").Format());

    const String start = row.GetField(u"StartDate").Format(dateFormat.GetText());
    const String end = row.GetField(u"EndDate").Format(dateFormat.GetText());
    SetMacro(text, html, u"$RPSTART", start);
    SetMacro(text, html, u"$RPEND", end);
    SetMacro(text, html, u"$PERIOD", start + u" - " + end);

    const String saved = row.GetField(u"SavedOn").Format(dateFormat.GetText());
    SetMacro(text, html, u"$LASTSAVED", saved.IsEmpty() ? String(NotSaved) : saved);

    SetMacro(text, html, u"$NONBILLABLE", row.GetField(u"Non_Billable_Hours").Format(HoursFormat));
    SetMacro(text, html, u"$OFFTIME", row.GetField(u"time_off_hours").Format(HoursFormat));
    SetMacro(text, html, u"$BILLABLE", row.GetField(u"Billable_Hours").Format(HoursFormat));

    const VSQLDatum& endDate = row.GetField(u"EndDate");
    if (!endDate.IsNull()) {
        const sql_date date = endDate.ValueDate();
        SetMacro(text, html, u"$CURRENTMONTH", VSQLDate(date.year, date.month, 1).Format(u"%B"));
    }

    const VSQLDatum& target = row.GetField(u"Monthly_Target_Hours");
    const VSQLDatum& monthBillable = row.GetField(u"Monthly_Billable_Hours");
    const String targetText = target.Format(HoursFormat);
    if (!targetText.IsEmpty())
        SetMacro(text, html, u"$TARGETPRODUCTIVITY", targetText);
    const String monthBillableText = monthBillable.Format(HoursFormat);
    if (!monthBillableText.IsEmpty())
        SetMacro(text, html, u"$MONTHBILLABLE", monthBillableText);

    const double targetHours = NumberOf(target);
    if (targetHours != 0)
        SetMacro(text, html, u"$PRODUCTIVITY",
                 Vantrel::FormatString(u"%3.1f", NumberOf(monthBillable) / targetHours * 100) +
                     u"%");
}

void SetEmployeeNameMacros(ISQLDatabase& database, const VSQLDatum& userId, VStringPairSet& text,
                           VStringPairSet& html) {
    SetNameMacros(database, userId, text, html, u"$FIRSTNAME", u"$LASTNAME", u"$NAME");
}

void SetApproverNameMacros(ISQLDatabase& database, const VSQLDatum& userId, VStringPairSet& text,
                           VStringPairSet& html) {
    SetNameMacros(database, userId, text, html, u"$APPROVERFIRSTNAME", u"$APPROVERLASTNAME",
                  u"$APPROVERNAME");
}

String GetUserDateFormat(ISQLDatabase& database, const VSQLDatum& userId) {
    return VBLUser(&database, userId).GetDateFormat();
}

bool PeriodStartsForUser(ISQLDatabase& database, const VSQLDatum& userId,
                         const VSQLDatum& periodEndDate) {
    VSQLFieldList fields;
    fields.AddField(u"StartDate");
    VSQLRowSet rows(&database, u"UserInfo", fields);
    if (periodEndDate.IsNull() || !ReadUser(userId, rows))
        return false;
    const VSQLDatum& started = rows.GetRow(0).GetField(u"StartDate");
    return !started.IsNull() && periodEndDate.DaysBetween(started) >= 0;
}

String MakeHeaderCell(const String& title) {
    return u"<TD NOWRAP BGCOLOR=\"B0C4DE\" ALIGN=CENTER>&nbsp;<FONT SIZE=\"-1\" "
           u"FACE=\"MS Sans Serif,Arial,Helvetica\" COLOR=\"#000000\"><B>" +
           title + u"</B></FONT>&nbsp;</TD>";
}

void BuildTaskAssignmentTables(ISystemContext& context, const VSQLDatum& languageId,
                               ISQLDatabase& database, const TaskAssignmentChange& change,
                               const RowSet& changedTasks, VStringPairSet& text,
                               VStringPairSet& html) {
    const String startTitle = LanguageText(context, languageId, u"EntryStartDate");
    const String addedTitle = LanguageText(context, languageId, u"NewTaskAssignments");
    const String removedTitle = LanguageText(context, languageId, u"RemovedTaskAssignments");
    String textBody;
    String htmlBody;

    if (!change.added.IsEmpty()) {
        textBody += startTitle + u"     | " + addedTitle + u"\n";
        htmlBody +=
            TableStart + MakeHeaderCell(startTitle) + MakeHeaderCell(addedTitle) + u"</TR>\n";
        for (unsigned int i = 0; i < change.added.GetCount(); ++i) {
            const int taskId = change.added.GetWord(i);
            const Row* task = FindChangedTask(changedTasks, taskId);
            if (!task)
                continue;
            const String name = task->GetField(u"TaskName").Format();
            const String start = TaskEntryStart(database, taskId);
            textBody += Vantrel::FormatString(u"%20s | %s\n", start, name);
            htmlBody += Vantrel::FormatString(u"<TR><TD>%s</TD><TD>%s</TD></TR>\n", Html(start),
                                              Html(name));
        }
        textBody += u"\n";
        htmlBody += u"</TABLE>\n";
    }

    if (!change.removed.IsEmpty()) {
        textBody += removedTitle + u"\n";
        htmlBody += TableStart + MakeHeaderCell(removedTitle) + u"</TR>\n";
        for (unsigned int i = 0; i < change.removed.GetCount(); ++i) {
            const Row* task = FindChangedTask(changedTasks, change.removed.GetWord(i));
            if (!task)
                continue;
            const String name = task->GetField(u"TaskName").Format();
            textBody += name + u"\n";
            htmlBody += u"<TR><TD>" + Html(name) + u"</TD></TR>\n";
        }
        textBody += u"\n";
        htmlBody += u"</TABLE>\n";
    }

    text.SetString(u"$BODY", textBody);
    html.SetString(u"$BODY", htmlBody);
}

} // namespace ReminderMacros
