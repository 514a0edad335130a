/*
 * Turns a user's report settings into the title and header lines of a report layout.
 * BuildReportHeading makes a Heading for one call, and its Build writes the fixed lines on the
 * left, one or two lines per known filter name on the right, and the advanced user-group
 * conditions below. Setting texts come from the session's preferences; ids among them are turned
 * into names by database look-ups. Filter settings are read through GetFilterValue, which puts the
 * report's code name in front, so two reports keep separate choices. DescribeFilter and
 * AdvancedFilters catch their look-up errors themselves, so one failing line does not stop those
 * after it.
 */
#include "reporting/output/VReportHeadings.h"

#include "business/base/VBLClock.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/sources/VDSException.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportDefinition.h"
#include "reporting/pdf/VReportLayout.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using Vantrel::String;

namespace {

// Indexed directly by the optMonth setting: 0 is "All", 1 is January and 12 is December, so the
// order and the leading entry must stay.
const char16_t* const kMonths[] = {u"All",     u"January",  u"February", u"March",  u"April",
                                   u"May",     u"June",     u"July",     u"August", u"September",
                                   u"October", u"November", u"December"};

// Holds references to the context, definition and layout, so all three must outlive it. The code
// name is kept as its own member because nearly every setting name starts with it.
class Heading {
public:
    Heading(VReportContext& context, const VReportDefinition& definition, VReportLayout& layout)
        : m_context(context), m_definition(definition), m_layout(layout),
          m_code(definition.GetCodeName()) {}

    // The order of the calls is the order in which the items are handed to the layout. Filter
    // lines follow the order of the names in the FilterNameList setting, not the order of the
    // branches in DescribeFilter.
    void Build() {
        m_layout.SetTitle(Setting(m_code + u".title"));
        m_layout.AddHeaderItem(0, String(u"Report Date:"), ReportDate());
        m_layout.AddHeaderItem(0, String(u"Access Level:"), AccessLevel());
        m_layout.AddHeaderItem(0, String(u"Group By:"), GroupBy());
        const String names = Setting(m_code + u".FilterNameList");
        size_t start = 0;
        // A view into names, which must stay alive and unchanged while the loop runs.
        const std::u16string_view all(names.GetText(), names.GetLength());
        // The test is <= so that the piece after the last comma is still taken; setting start to
        // comma + 1 then ends the loop. For "optYear,,optUser" the commas are at 7 and 8: pieces 0
        // to 7 and 9 to 16 are described, the empty one at 8 is skipped, and start becomes 17. An
        // empty setting makes one pass and describes nothing. Pieces are not trimmed.
        while (start <= all.size()) {
            size_t comma = all.find(u',', start);
            if (comma == std::u16string_view::npos)
                comma = all.size();
            if (comma > start)
                DescribeFilter(String(std::u16string(all.substr(start, comma - start)).c_str()));
            start = comma + 1;
        }
        AdvancedFilters();
    }

private:
    String Setting(const String& name) { return m_context.GetSession().GetPreference(name); }
    String Filter(const char16_t* name) {
        return GetFilterValue(m_context, m_definition, String(name));
    }
    const VFormatProvider& Formats() { return m_context.GetSession().GetFormatProvider(); }

    // The date follows the user's format provider, but the time is always a 12-hour clock with am
    // or pm: 0:05 gives "12:05 am", 12:30 gives "12:30 pm" and 13:07 gives "1:07 pm".
    String ReportDate() {
        const sql_datetime now = VBLClock::Now();
        VSQLDate date;
        date.SetValue(sql_date(now.year, now.month, now.day));
        // Hours 0 and 12 both leave the remainder 0 and have to show as 12.
        const int hour = now.hour % 12 == 0 ? 12 : now.hour % 12;
        const String time = Vantrel::FormatString(u"%i:%02i %s", hour, static_cast<int>(now.minute),
                                                  now.hour < 12 ? u"am" : u"pm");
        return date.FormatWithProvider(Formats()) + u" " + time;
    }

    // Each role of the user that holds the report gives a row: a level shows once, in the
    // user's words, named by the keyword that decides it as the pre-filters decide it.
    String AccessLevel() {
        try {
            VSQLRowSet rows(&m_context.GetDatabase(), u"Rp_GetPreFilters");
            rows.Select(WhereAnd(
                WhereEqual(String(u"UserId"), VSQLReference::VSQLReferenceFromValue(
                                                  m_context.GetSession().GetUserId())),
                WhereEqual(String(u"ReportCodeName"), VSQLChar::VSQLCharFromValue(m_code))));
            std::vector<String> levels;
            for (int i = 0; i < rows.GetRowCount(); ++i) {
                const VSQLDatum& statement = rows.GetRow(i).GetField(u"WhereStmt");
                // The null test comes first so that the text is read only from a field that has
                // one. A blank statement adds no level.
                if (statement.IsNull() || statement.ValueString().Trim().IsEmpty())
                    continue;
                const String level =
                    m_context.GetReportText(String(LevelKey(statement.ValueString())));
                // Duplicates are found by the translated text, not by the key, so two keywords
                // whose texts are the same in the user's language also show once. The first
                // occurrence sets the place.
                if (std::find(levels.begin(), levels.end(), level) == levels.end())
                    levels.push_back(level);
            }
            String names;
            for (const String& level : levels)
                names += (names.IsEmpty() ? String() : String(u", ")) + level;
            // No usable row at all gives this fixed text. A row whose statement holds none of the
            // keywords takes the translated NoAccess text from LevelKey instead.
            return names.IsEmpty() ? String(u"No Access") : names;
        } catch (const Vantrel::Database::VDSException&) {
            return String(u"All");
        }
    }

    // Finds the keyword in the statement regardless of case and returns the name of the text to
    // show.
    static const char16_t* LevelKey(const String& statement) {
        const std::u16string upper(statement.ToUpper().GetView());
        // The order is a ranking: the first keyword of this table found anywhere in the statement
        // wins, wherever it stands there. "DepartmentId = MyDepartmentId or UserId = MyUserId"
        // gives the MyDepartmentId key, because that entry is tried before MYUSERID.
        const std::pair<const char16_t*, const char16_t*> levels[] = {
            {u"ALL", u"Page.Admin.Role.All"},
            {u"MYDEPARTMENTID", u"Page.Admin.Role.MyDepartmentId"},
            {u"MYPROJECTID", u"Page.Admin.Role.MyProjectId"},
            {u"MYCLIENTPROJECTID", u"Page.Admin.Role.MyClientProjectId"},
            {u"MYUSERID", u"Page.Admin.Role.MyUserId"},
            {u"MYSELF", u"Page.Admin.Role.Myself"},
        };
        for (const auto& [keyword, key] : levels)
            if (upper.find(keyword) != std::u16string::npos)
                return key;
        return u"Page.Admin.Role.NoAccess";
    }

    // Relies on the group fields being the first GetGroupFieldCount() fields of the definition,
    // outermost level first. A report without groups gives an empty text.
    String GroupBy() {
        String headings;
        for (int i = 0; i < m_definition.GetGroupFieldCount(); ++i) {
            if (!headings.IsEmpty())
                headings += u", ";
            headings += m_definition.GetField(i).heading;
        }
        return headings;
    }

    // Selects the rows whose key column is the filter's value taken as a number; false,
    // with the text to show, for the markers "_ALL_" ("All") and "None" ("n/a").
    bool SelectByFilter(const char16_t* filter, const char16_t* key, VSQLRowSet& rows,
                        String& shown) {
        const String value = Filter(filter);
        // Both markers are settled without a query, and the caller shows the text as it is.
        if (value == u"_ALL_" || value == u"None") {
            shown = value == u"None" ? String(u"n/a") : String(u"All");
            return false;
        }
        rows.Select(WhereEqual(String(key), VSQLReference::VSQLReferenceFromValue(
                                                static_cast<uint32_t>(ReadReportInteger(value)))));
        // Set after the query and before the result is known: a caller that gets false because no
        // row matched shows "n/a", and one that gets true replaces it with the name from the row.
        shown = String(u"n/a");
        return rows.GetRowCount() > 0;
    }

    // The text column of the first row of the table whose key column is the filter's value.
    String LookupFilterName(const char16_t* filter, const char16_t* table, const char16_t* key,
                            const char16_t* column) {
        VSQLRowSet rows(&m_context.GetDatabase(), table);
        String shown;
        // On false, shown already holds the text for a marker or for a missing row, so row 0 is
        // read only when there is one.
        if (SelectByFilter(filter, key, rows, shown))
            shown = rows.GetRow(0).GetField(column).ValueString();
        return shown;
    }

    // Works as LookupFilterName does, but joins two columns of the user's row as "LastName,
    // FirstName".
    String LookupFilterUser(const char16_t* filter) {
        VSQLRowSet rows(&m_context.GetDatabase(), u"userinfo");
        String shown;
        if (SelectByFilter(filter, u"Id", rows, shown)) {
            const Row& row = rows.GetRow(0);
            shown = row.GetField(u"LastName").ValueString() + u", " +
                    row.GetField(u"FirstName").ValueString();
        }
        return shown;
    }

    // Two pairs of settings hold dates: reportPeriod picks the optReportPeriod pair, otherwise the
    // optDateRange pair is used. Each date is parsed with the fixed kReportDateFormat and written
    // again in the user's own format.
    String DateRange(bool reportPeriod) {
        const char16_t* start =
            reportPeriod ? u"optReportPeriod.startdate" : u"optDateRange.startdate";
        const char16_t* end = reportPeriod ? u"optReportPeriod.enddate" : u"optDateRange.enddate";
        const auto shown = [&](const char16_t* name) {
            return ParseReportDate(Filter(name), &Formats(), kReportDateFormat)
                .FormatWithProvider(Formats());
        };
        return shown(start) + u" - " + shown(end);
    }

    // A status box counts as ticked when its setting reads as a number other than 0.
    bool IsSet(const char16_t* name) { return ReadReportInteger(Filter(name)) != 0; }

    // Joins the texts of the ticked boxes in the order given. The blank between two of them comes
    // from the texts themselves, so a new entry that can be followed by another must end in one:
    // open and rejected give "Not Submitted Rejected".
    String Statuses(std::initializer_list<std::pair<const char16_t*, const char16_t*>> parts) {
        String text;
        for (const auto& [name, shown] : parts)
            if (IsSet(name))
                text += shown;
        return text;
    }

    // An empty label means that DescribeFilter did not know the name, and no line is written. The
    // marker is translated here for values taken straight from a setting, such as the year or the
    // task code; the look-ups have already replaced it.
    void Add(const String& label, const String& value) {
        if (!label.IsEmpty())
            m_layout.AddHeaderItem(1, label, value == u"_ALL_" ? String(u"All") : value);
    }

    // Picks label and value by the filter's name. Most branches set the label before they look up
    // the value, so a database error in the look-up still leaves a labelled line with an empty
    // value. An unknown name leaves the label empty and gives no line. Client and user group set
    // are extra lines, added ahead of the line their branch is for.
    void DescribeFilter(const String& name) {
        String label, value;
        const auto is = [&name](const char16_t* other) { return name.EqualsText(other); };
        try {
            if (is(u"optYear")) {
                label = u"Year:";
                value = Filter(u"optYear");
            } else if (is(u"optMonth")) {
                label = u"Month:";
                value = Filter(u"optMonth");
                const int month = ReadReportInteger(value);
                // The range test guards the array index: 3 becomes "March", while 13 stays as the
                // setting's own text. The blank test keeps an empty setting from showing as "All"
                // if it reads as 0.
                if (month >= 0 && month <= 12 && !value.Trim().IsEmpty())
                    value = kMonths[month];
            } else if (is(u"optDepartment")) {
                label = u"Department:";
                value = LookupFilterName(u"optDepartment", u"Unit", u"Id", u"Name");
            } else if (is(u"optModule")) {
                label = u"Module:";
                value = LookupFilterName(u"optModule", u"Module", u"Id", u"Name");
            } else if (is(u"optCalendar")) {
                label = u"Holiday Calendar:";
                value = LookupFilterName(u"optCalendar", u"Calendar", u"Id", u"Name");
            } else if (is(u"optGeneralDateRange") || is(u"optGeneralDateRange_entrydate") ||
                       is(u"optGeneralDateRange_expensedate") ||
                       is(u"optGeneralDateRange_intersect") || is(u"optGeneralDateRange_savedon")) {
                label =
                    is(u"optGeneralDateRange_savedon") ? u"Saved On Date Range:" : u"Date Range:";
                // Only the exact text "DateRange" selects the optDateRange dates; every other
                // value, an empty one included, selects the report period. All five filter names
                // share this one setting.
                value =
                    DateRange(!Filter(u"optDateRangeOrTimesheetPeriod").EqualsText(u"DateRange"));
            } else if (is(u"cbxApprovalStatus")) {
                label = u"Approval Status:";
                // Rejected sheets are counted when chosen: the heading says so too.
                value = Statuses({{u"approvalstatus_open", u"Not Submitted "},
                                  {u"approvalstatus_waiting", u"Waiting "},
                                  {u"approvalstatus_approved", u"Approved "},
                                  {u"approvalstatus_rejected", u"Rejected"}})
                            .Trim();
            } else if (is(u"optClientProject") || is(u"optMyClientProject")) {
                // The label is still empty during this look-up, so a database error here leaves
                // out the client line and the project line together.
                Add(String(u"Client:"), LookupFilterName(u"optClient", u"Rp_V_AllClientRoots",
                                                         u"clientid", u"clientname"));
                label = u"Project:";
                value = Project();
            } else if (is(u"optUserGroup")) {
                Add(String(u"User Group Set:"),
                    LookupFilterName(u"optUserGroupSet", u"UserGroupSet", u"Id", u"Name"));
                label = u"User Group:";
                value = LookupFilterName(u"optUserGroup", u"UserGroup", u"Id", u"Name");
            } else if (is(u"cbxProjectStatus")) {
                label = u"Project Status:";
                value = Statuses(
                    {{u"projectstatus_open", u"Open "}, {u"projectstatus_closed", u"Closed "}});
            } else if (is(u"cbxPaidStatus")) {
                label = u"Paid Status:";
                value =
                    Statuses({{u"paidstatus_paid", u"Paid "}, {u"paidstatus_unpaid", u"NotPaid "}});
            } else if (is(u"optEntireProjectOrPartialProject_DateRange")) {
                label = u"Date Range:";
                // "EntireProject" needs no dates; any other choice shows the optDateRange dates.
                value = Filter(u"optEntireProjectOrPartialProject").EqualsText(u"EntireProject")
                            ? String(u"All")
                            : DateRange(false);
            } else if (is(u"optEntireProjectOrDateRangeOrTimesheetPeriod")) {
                label = u"Date Range:";
                // A choice of three, kept in the same setting as in the branch above:
                // "EntireProject" shows "All", "TimesheetPeriod" the report period dates, and
                // anything else the optDateRange dates.
                const String choice = Filter(u"optEntireProjectOrPartialProject");
                value = choice.EqualsText(u"EntireProject")
                            ? String(u"All")
                            : DateRange(choice.EqualsText(u"TimesheetPeriod"));
            } else if (is(u"optActiveSubstituteUsersOrDateRange")) {
                // The setting with the filter's own name decides both label and value: for
                // "ActSubUser" the line speaks of substitute users and no dates are read.
                const bool active =
                    Filter(u"optActiveSubstituteUsersOrDateRange").EqualsText(u"ActSubUser");
                label = active ? u"Substitute Users:" : u"Date Range:";
                value = active ? String(u"Active") : DateRange(false);
            } else if (is(u"optDateRange")) {
                label = u"Date Range:";
                value = DateRange(false);
            } else if (is(u"cbxTaskStatus")) {
                label = u"Task Status:";
                value =
                    Statuses({{u"taskstatus_open", u"Open "}, {u"taskstatus_closed", u"Closed "}});
            } else if (is(u"optUser")) {
                label = u"User:";
                value = LookupFilterUser(u"optUser");
            } else if (is(u"optTaskCode")) {
                label = u"Task Code:";
                value = Filter(u"optTaskCode");
            } else if (is(u"optSupervisor") || is(u"optExpenseApprover")) {
                label = u"Supervisor:";
                // The two filters share a label, but each reads the user id from its own setting.
                value = LookupFilterUser(is(u"optSupervisor") ? u"optSupervisor"
                                                              : u"optExpenseApprover");
            } else if (is(u"optApprover")) {
                label = u"Approver:";
                value = LookupFilterUser(u"optApprover");
            } else if (is(u"optProjectLeader")) {
                label = u"Project Leader:";
                value = LookupFilterUser(u"optProjectLeader");
            } else if (is(u"optTimeoffCode") || is(u"optRawTimeoffCode")) {
                label = u"Time Off Code:";
                value = LookupFilterName(u"optTimeoffCode", u"TimeOff", u"Id", u"name");
            } else if (is(u"optExpenseType")) {
                label = u"Expense Type:";
                value = LookupFilterName(u"optExpenseType", u"ExpenseType", u"Id", u"name");
            } else if (is(u"cbxEnableDisableStatus")) {
                label = u"Login Status:";
                value = Statuses({{u"enabled", u"Enabled "}, {u"disabled", u"Disabled "}});
            }
        } catch (const Vantrel::Database::VDSException&) {
            // The line keeps what was reached.
        }
        // Stands after the try block so that the line is written even when its look-up failed.
        Add(label, value);
    }

    // The name of the project's root task.
    String Project() {
        VSQLRowSet rows(&m_context.GetDatabase(), u"task");
        String shown;
        if (!SelectByFilter(u"optProject", u"projectid", rows, shown))
            return shown;
        // SelectByFilter brings the rows of every task with this project id; the root is the one
        // whose Id equals its RootId. If none does, shown still holds the "n/a" set there.
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            if (row.GetField(u"Id").ToString() == row.GetField(u"RootId").ToString())
                return row.GetField(u"name").ValueString();
        }
        return shown;
    }

    // The conditions are kept as numbered settings under the prefix: group_count, then
    // group_0_count, then group_0_0_usergroupsetid, group_0_0_usergroupid and group_0_0_andor, and
    // so on from 0. Two conditions in group 0 may give "( Region is North and Region is South )",
    // and the setting group_0_andor then forms a line of its own before group 1.
    void AdvancedFilters() {
        const String prefix = m_code + u".AdvancedFilter.UserGroup.";
        const int count = ReadReportInteger(Setting(prefix + u"group_count"));
        if (count < 1)
            return;
        try {
            std::map<int, String> sets, groups;
            // Both name lists are read before the title is added, so if reading them fails with a
            // VException no title is left standing without conditions.
            ReadNames(u"UserGroupSet", sets, false);
            ReadNames(u"UserGroup", groups, true);
            m_layout.AddHeaderItem(2, String(u"Advanced Filters:"), String());
            for (int i = 0; i < count; ++i) {
                const String group = prefix + Vantrel::FormatString(u"group_%i", i);
                const int n = ReadReportInteger(Setting(group + u"_count"));
                String text(u"( ");
                for (int j = 0; j < n; ++j) {
                    const String condition = group + Vantrel::FormatString(u"_%i", j);
                    // An id that is not in a map gets an empty name through operator[], so a
                    // condition on a disabled group shows nothing after " is ".
                    text += sets[ReadReportInteger(Setting(condition + u"_usergroupsetid"))] +
                            u" is " +
                            groups[ReadReportInteger(Setting(condition + u"_usergroupid"))];
                    // The link word belongs to the condition before it; the one stored with the
                    // last condition is not read. The same holds for the groups below.
                    if (j + 1 < n)
                        text += String(u" ") + Setting(condition + u"_andor") + u" ";
                }
                text += u" )";
                m_layout.AddHeaderItem(2, String(), text);
                if (i + 1 < count)
                    m_layout.AddHeaderItem(2, String(), Setting(group + u"_andor"));
            }
        } catch (const VException&) {
            // The lines added so far stay.
        }
    }

    // enabledOnly: rows whose Enabled is 0 are left out.
    void ReadNames(const char16_t* table, std::map<int, String>& names, bool enabledOnly) {
        // Reads the whole table in one query, so that AdvancedFilters needs no query per
        // condition.
        VSQLRowSet rows(&m_context.GetDatabase(), table);
        rows.Select();
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            // A null Enabled counts as enabled, and must be tested before the value is read.
            if (enabledOnly && !row.GetField(u"Enabled").IsNull() &&
                row.GetField(u"Enabled").ValueString() == u"0")
                continue;
            // The id goes through ReadReportInteger like the ids in the settings, so both sides
            // give the same key. For a repeated id the later row wins.
            names[ReadReportInteger(row.GetField(u"Id").ToString())] =
                row.GetField(u"Name").ValueString();
        }
    }

    VReportContext& m_context;
    const VReportDefinition& m_definition;
    VReportLayout& m_layout;
    const String m_code;
};

} // namespace

// Also used by Heading::Filter. For the report code "Hours" and the name "optYear" it reads the
// preference "Hours.Filter.optYear".
String GetFilterValue(VReportContext& context, const VReportDefinition& definition,
                      const String& name) {
    return context.GetSession().GetPreference(
        Vantrel::FormatString(u"%s.Filter.%s", definition.GetCodeName().GetText(), name.GetText()));
}

// The Heading is a temporary that ends with this statement; what it produced stays in the layout.
void BuildReportHeading(VReportContext& context, const VReportDefinition& definition,
                        VReportLayout& layout) {
    Heading(context, definition, layout).Build();
}
