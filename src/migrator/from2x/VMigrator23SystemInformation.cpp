// The company-wide settings of the 2.x system information row: the report period type from the
// first period on, the due days and approval settings, the mail server and the reminders.
#include "migrator/from2x/VMigrator23.h"

#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/sql_date.h"

#include <cstdio>

using Vantrel::String;

void VMigrator23::MigrateSystemInformation() {
    Progress(u"Migrating Report Period Types");
    std::printf("     Migrating Report Period Types...          ");
    CopyTable(&VMigrator23::MapReportPeriodTypeRow, u"SystemInfo", u"SystemRPType");
    Progress(u"Migrating System Information");
    std::printf("     Updating System Information...          \n");
    UpdateSystemInformation();
}

int VMigrator23::MapReportPeriodTypeRow(const Row& source, VSQLRowSet& destination) {
    ++m_current;
    const VSQLDatum& type = source.GetField(u"ReportPeriodTypeId");
    const int32_t sourceType = type.ValueInt();
    if (sourceType == 0 || sourceType == 5)
        return 0;
    const std::optional<int32_t> mapped =
        FindMapped(m_reportPeriodTypes, static_cast<uint32_t>(sourceType));
    if (!mapped)
        return 0;
    Row& row = *destination.AddRow();
    row.GetField(u"ReportPeriodTypeId").SetValue(*mapped);
    row.GetField(u"EffectiveDate").SetValue(GetFirstReportPeriodStart());
    row.GetField(u"ReportPeriodOffset")
        .SetValue(*mapped == 1 || *mapped == 2 ? m_periodOffsetBase : m_periodOffsetBase + 1);
    row.GetField(u"PeriodCorrectionType").SetValue(m_periodCorrectionType);
    return 1;
}

sql_date VMigrator23::GetFirstReportPeriodStart() {
    VSQLRowSet periods(&Source(), u"ReportPeriod");
    VSQLSortOrder byStart;
    byStart.Parse(u"StartDate");
    periods.Select(nullptr, &byStart, 0, 1);
    if (periods.GetRowCount() == 0)
        return sql_date::Today();
    return periods.GetRow(0).GetField(u"StartDate").ValueDate();
}

void VMigrator23::UpdateSystemInformation() {
    VSQLRowSet system(&Source(), u"SystemInfo");
    system.Select(nullptr, nullptr, 0, 1);
    // A source without its system information row keeps the new company's settings.
    if (system.GetRowCount() == 0)
        return;
    const Row& source = system.GetRow(0);
    m_dueDays = source.GetField(u"ReportDueDayId").ValueInt() - 1;
    // 2.x approval types: 0 none, 1 supervisors approve whole timesheets, 2 project leaders and
    // clients approve lines, 3 both; other values keep both on.
    switch (source.GetField(u"ApprovalTypeId").ValueInt()) {
    case 0:
        m_timesheetApprovals = 0;
        m_lineApprovals = false;
        break;
    case 1:
        m_timesheetApprovals = 3;
        m_lineApprovals = false;
        break;
    case 2:
        m_timesheetApprovals = 0;
        m_lineApprovals = true;
        break;
    case 3:
        m_timesheetApprovals = 3;
        m_lineApprovals = true;
        break;
    default:
        break;
    }
    const String dueDays = Decimal(m_dueDays);
    SetPreference(u"TimesheetDueDays", dueDays);
    SetPreference(u"ApprovalDueDaysTimesheet", dueDays);
    SetPreference(u"SupervisorApprovalsTimesheet", m_timesheetApprovals != 0 ? u"1" : u"0");
    for (const char16_t* line :
         {u"ProjectLeaderLineApprovalsTimesheet", u"ClientLineApprovalsTimesheet"})
        SetPreference(line, m_lineApprovals ? u"3" : u"0");
    SetPreference(u"SequenceOfLineApprovalsTimesheet", u"3");
    VSQLRowSet preferences(&Destination(), u"SystemPreferences");
    preferences.DeleteWhere(WhereEqual(u"Name", TextValue(u"Assistant.SetupTutorial")));
    const VSQLDatum& server = source.GetField(u"SmtpServer");
    if (!server.IsNull())
        SetPreference(u"SMTP.Server", server.Format());
    const VSQLDatum& port = source.GetField(u"SmtpPort");
    if (!port.IsNull())
        SetPreference(u"SMTP.Port", Decimal(port.ValueInt()));
    SetPreference(u"Module.Payroll", u"0");
    // The three extra text fields of a 2.1 user.
    for (const char16_t* number : {u"1", u"2", u"3"}) {
        const String key = String(u"User.info") + number;
        SetPreference((String(u"User.enableinfo") + number).GetText(), u"1");
        SetPreference(key.GetText(), String(u"Field ") + number);
        SetPreference((key + u".type").GetText(), u"Text");
    }
    CopyNotificationSettings();
}

void VMigrator23::CopyNotificationSettings() {
    if (Source().GetCatalog()->FindTableIfAny(u"RemNotify") == -1)
        return;
    // The 2.x reminder that stands for each of the current notices.
    static const struct {
        int32_t reminder;
        const char16_t* notice;
    } notices[] = {
        {1, u"TimesheetDue"},
        {2, u"TimesheetOverdue"},
        {3, u"TimesheetWaiting"},
        {1, u"TimesheetApprovalDue"},
        {2, u"TimesheetApprovalOverdue"},
        {4, u"TimesheetApproved"},
        {5, u"TimesheetRejected"},
        {3, u"ExpenseWaiting"},
        {1, u"ExpenseApprovalDue"},
        {2, u"ExpenseApprovalOverdue"},
        {4, u"ExpenseApproved"},
        {5, u"ExpenseRejected"},
        {6, u"Broadcast"},
    };
    for (const auto& pair : notices) {
        VSQLRowSet reminders(&Source(), u"RemNotify");
        const VSQLQuery ofReminder = WhereEqual(u"Id", IntValue(pair.reminder));
        reminders.Select(&ofReminder, nullptr, 0, 1);
        if (reminders.GetRowCount() == 0)
            continue;
        const Row& reminder = reminders.GetRow(0);
        VSQLRowSet templates(&Destination(), u"EmailNotifyTmplt");
        const VSQLQuery ofNotice = WhereEqual(u"NotifyTypeName", TextValue(pair.notice));
        ReadFirst(templates, &ofNotice);
        Row& notice = templates.GetRow(0);
        notice.GetField(u"Disabled").SetBit(reminder.GetField(u"Disabled").ValueBit() != 0 ? 1 : 0);
        // 2.x sent on the day before (1), two days before (2) or on the day itself (3).
        const VSQLDatum& sendOn = reminder.GetField(u"SendOn");
        if (!sendOn.IsNull() && sendOn.ValueInt() >= 1 && sendOn.ValueInt() <= 3)
            notice.GetField(u"NotificationOffset").SetValue(3 - sendOn.ValueInt());
        templates.Update();
    }
}

void VMigrator23::SetPreference(const char16_t* name, const String& value) {
    VSQLRowSet preferences(&Destination(), u"SystemPreferences");
    const VSQLQuery condition = WhereEqual(u"Name", TextValue(name));
    preferences.Select(&condition, nullptr, 0, 1);
    // A new company names no mail server yet: the preference is added then.
    const bool present = preferences.GetRowCount() > 0;
    Row& row = present ? preferences.GetRow(0) : *preferences.AddRow();
    row.GetField(u"Name").SetValue(name);
    row.GetField(u"PreferenceValue").SetValue(value);
    if (present)
        preferences.Update();
    else
        preferences.Insert(0);
}
