// The company-wide settings of the 2.x system information row: the report period type from the
// first period on, and the mail server.
#include "migrator/from2x/VMigrator23.h"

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
    // 2.x approval types 1 and 3 had supervisors approve whole timesheets, 0 and 2 did not.
    switch (source.GetField(u"ApprovalTypeId").ValueInt()) {
    case 0:
    case 2:
        m_timesheetApprovals = 0;
        break;
    case 1:
    case 3:
        m_timesheetApprovals = 3;
        break;
    default:
        break;
    }
    VSQLRowSet preferences(&Destination(), u"SystemPreferences");
    preferences.DeleteWhere(WhereEqual(u"Name", TextValue(u"Assistant.SetupTutorial")));
    const VSQLDatum& server = source.GetField(u"SmtpServer");
    if (!server.IsNull())
        SetPreference(u"SMTP.Server", server.Format());
    const VSQLDatum& port = source.GetField(u"SmtpPort");
    if (!port.IsNull())
        SetPreference(u"SMTP.Port", Decimal(port.ValueInt()));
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
