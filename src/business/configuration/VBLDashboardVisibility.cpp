#include "business/configuration/VBLDashboardVisibility.h"

#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

#include <iterator>

using Vantrel::String;

namespace {

// The dashboard objects whose figures each table holds, as the refresh fills them.
struct TableObjects {
    const char16_t* table;
    int objects[4];
};
const TableObjects kTables[] = {
    {u"DO_Utilization", {1}},         {u"DO_UtilizationSummary", {1}},
    {u"DO_ProjectUtilization", {2}},  {u"DO_TimesheetPeriod", {3, 4, 5}},
    {u"DO_TimesheetMissing", {4}},    {u"DO_TimesheetUnapproved", {5}},
    {u"DO_RepeatOffenders", {6, 7}},  {u"DO_Revenue", {8, 9, 10, 11}},
    {u"DO_ProjectStatus", {12, 13}},  {u"DO_UserTimeOff", {14, 15}},
    {u"DO_TimeOffByTypes", {16, 17}}, {u"DO_BillingHourSummary", {18}},
};

} // namespace

VBLDashboardVisibility VBLDashboardVisibility::Everything() {
    VBLDashboardVisibility all;
    all.m_everything = true;
    return all;
}

VBLDashboardVisibility VBLDashboardVisibility::OfUser(ISQLDatabase* database, uint32_t userId) {
    std::set<int> objects;
    VSQLRowSet rows(database, u"UserDashboardObject");
    rows.Select(WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(userId)), nullptr, 0,
                -1);
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const VSQLDatum& id = rows.GetRow(i).GetField(u"DashboardObjectId");
        if (!id.IsNull())
            objects.insert(int(id.Value()));
    }
    return VBLDashboardVisibility(std::move(objects));
}

bool VBLDashboardVisibility::Limit(const String& table, String& condition) const {
    condition = String();
    if (m_everything)
        return true;
    for (const TableObjects& entry : kTables) {
        if (table.CompareIgnoringCase(String(entry.table)) != 0)
            continue;
        bool any = false;
        for (int object : entry.objects)
            any = any || (object != 0 && m_objects.count(object) > 0);
        if (!any)
            return false;
        // Late submitters: twice in a row are object 6's, three times or more object 7's.
        if (std::u16string_view(entry.table) == u"DO_RepeatOffenders") {
            const bool twice = m_objects.count(6) > 0;
            const bool more = m_objects.count(7) > 0;
            if (twice && !more)
                condition = String(u"[NumberOfTimes] = '2'");
            else if (more && !twice)
                condition = String(u"[NumberOfTimes] >= '3'");
        }
        return true;
    }
    // Tables and views no object of the user's list is made of: the groups and the sources of
    // the refresh.
    return false;
}
