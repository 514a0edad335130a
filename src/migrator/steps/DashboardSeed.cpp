/*
 * Builds the SQL inserts that fill the dashboard tables from constant arrays and runs them against
 * a database. The arrays refer to each other by fixed ids: an object names its frequency and its
 * action, and an action names its action type. DashboardSeedStatements turns them into text in
 * that order of dependence, so a row comes after the rows it refers to. The product changes only
 * two things in the text, the date expression and the names of two objects. SeedDashboardObjects
 * asks the database for its product and runs the list one statement at a time, dropping the
 * failures.
 */
#include "migrator/steps/DashboardSeed.h"
#include "base/TextUtil.h"

#include "data/ISQLDatabase.h"
#include "data/VSQLDialect.h"
#include "migrator/engine/VMigratorBase.h"

#include <string>

using Vantrel::String;

namespace {

// Shared by the frequencies and the action types. The description may be null only where the
// insert doesn't read it, as with the frequencies; the action type insert passes it to Quoted.
struct Named {
    int id;
    const char16_t* name;
    const char16_t* description;
};

// Objects refer to these ids in their frequency field, so renumbering one means changing kObjects
// too.
const Named kFrequencies[] = {{1, u"Now", nullptr},
                              {2, u"Daily", nullptr},
                              {3, u"Weekly", nullptr},
                              {4, u"Monthly", nullptr}};

// The ids are the values of Action::type. A new action needs its type listed here, because the
// ActionType rows are inserted before the Action rows that point at them.
const Named kActionTypes[] = {
    {7, u"Dashboard", u"Dashboard Objects"},
    {300, u"TimesheetStatusDO", u"Timesheet Status Dashboard"},
    {301, u"RepeatOffendersDO", u"Repeat Offenders Dashboard"},
    {302, u"UtilizationHoursDO", u"Utilization Hours Dashboard"},
    {303, u"UtilizationTopTenDO", u"Utilization Top/Bottom Ten Dashboard"},
    {304, u"ProjectStatusDO", u"Project Status Dashboard"},
    {305, u"TopTenCustomersByRevenueDO", u"Top Ten Customers by Revenue Dashboard"},
    {306, u"TopTenCustomersByProfitDO", u"Top Ten Customers by Profit Dashboard"},
    {307, u"IndividualDataDO", u"Individual Utilization History Dashboard"},
    {308, u"UserTimeOffDO", u"User Vacation Dashboard"},
    {309, u"TimeOffByTypesDO", u"Time Off By Types Dashboard"},
    {310, u"BillingHourSummaryDO", u"Hours Summary Dashboard"},
};

// type holds an id from kActionTypes: action 3005 has type 303, the row UtilizationTopTenDO.
struct Action {
    int id;
    int type;
    const char16_t* name;
    const char16_t* description;
};

// Ids 3002 to 3022 each belong to one dashboard object, and 3000 and 3001 to none. Both
// kDependencies and kObjects refer to these ids.
const Action kActions[] = {
    {3000, 7, u"ViewDashboards", u"Can view all Dashboard Objects"},
    {3001, 7, u"EditDashboards", u"Can edit dashboard objects"},
    {3002, 302, u"ViewUtilizationHoursChartDO",
     u"Can use Utilization Hours Chart dashboard object."},
    {3003, 302, u"ViewUtilizationHoursTableDO",
     u"Can use Utilization Hours Table  dashboard object."},
    {3004, 305, u"ViewTop10CustomersByRevenueDO",
     u"Can use Top 10 Customers By Revenue dashboard object."},
    {3005, 303, u"ViewUtilizationTop10DO", u"Can use Utilization Top 10 dashboard object"},
    {3006, 303, u"ViewUtilizationBottom10DO", u"Can use Utilization Bottom 10 dashboard object"},
    {3007, 300, u"ViewTimesheetPeriodDO", u"Can use Timesheet Status Summary dashboard object"},
    {3008, 300, u"ViewTimesheetMissingDO", u"Can use Timesheet Missing dashboard object"},
    {3009, 300, u"ViewApprovalMissingDO", u"Can use Approval Missing dashboard object"},
    {3010, 305, u"ViewBottom10CustomersByRevenueDO",
     u"Can use Bottom 10 Customers By Revenue dashboard object."},
    {3011, 306, u"ViewTop10CustomersByProfitDO",
     u"Can use Top 10 Customers By Profit dashboard object."},
    {3012, 306, u"ViewBottom10CustomersByProfitDO",
     u"Can use Bottom 10 Customers By Profit dashboard object."},
    {3013, 301, u"ViewMissedLast2TimesheetsDO",
     u"Can use Missed Last 2 Timesheets dashboard object."},
    {3014, 301, u"ViewMissed3OrMoreOfLast5TimesheetsDO",
     u"Can use Missed 3 Or More Of Last 5 Timesheets dashboard object."},
    {3015, 304, u"ViewProjectHoursChartDO", u"Can use Projects by Hour Chart dashboard object."},
    {3016, 304, u"ViewProjectCostTableDO", u"Can use Projects by Cost Table dashboard object."},
    {3017, 307, u"ViewMyUtilizationDO", u"Can use My Utilization History dashboard object."},
    {3018, 308, u"ViewUserTimeOffChartDO", u"Can use User Vacation Chart dashboard object."},
    {3019, 308, u"ViewUserTimeOffTableDO", u"Can use User Vacation Table dashboard object."},
    {3020, 309, u"ViewTimeOffByTypesChartDO", u"Can use Time Off By Types Chart dashboard object."},
    {3021, 309, u"ViewTimeOffByTypesTableDO", u"Can use Time Off By Types Table dashboard object."},
    {3022, 310, u"ViewBillingHourSummaryChartDO", u"Can use Hours Summary Chart dashboard object."},
};

// Pairs of ids from kActions, written as ActionId and then DependentActionId, so the order inside
// a pair matters: {3020, 3021} stores 3021 as the dependent of 3020.
const int kDependencies[][2] = {{3020, 3021}, {3011, 3012}, {3004, 3010}};

// One DASHBOARDOBJECT row. The columns that are the same for every object (Enabled, Status,
// OccursEvery, IsAM) have no field here and stand as literals in the insert.
struct DashboardObject {
    int id;
    const char16_t* name;
    const char16_t* oracleName; // null: the same name
    const char16_t* description;
    const char16_t* procedure;
    // An id from kFrequencies, so 2 is Daily, 3 Weekly and 4 Monthly.
    int frequency;
    // Goes into the statement without quotes, so it must be a valid SQL expression in itself: the
    // text NULL becomes a real SQL null for the daily object, while 5 or 31 becomes a number. A
    // null pointer doesn't serve as a missing day.
    const char16_t* day;
    int hour;
    int minute;
    // An id from kActions. In the present rows it is the object's id plus 3001, as with object 21
    // and action 3022, but the code doesn't compute it, so each row must state it.
    int action;
};

const DashboardObject kObjects[] = {
    {1, u"Utilization Hours Chart", nullptr, u"Display utilization rate for the company.",
     u"UtilizationHoursChartDO", 2, u"NULL", 1, 15, 3002},
    {2, u"Utilization Hours Table", nullptr, u"Display utilization hours.",
     u"UtilizationHoursTableDO", 3, u"5", 3, 0, 3003},
    {3, u"Top 10 Customers by Revenue ($000)", nullptr, u"", u"Top10CustomersByRevenueDO", 4, u"31",
     12, 0, 3004},
    {4, u"Utilization Top 10", nullptr, u"", u"UtilizationTop10DO", 4, u"1", 1, 0, 3005},
    {5, u"Utilization Bottom 10", nullptr, u"", u"UtilizationBottom10DO", 4, u"1", 1, 0, 3006},
    {6, u"Timesheet Status Summary", nullptr, u"", u"TimesheetPeriodDO", 4, u"1", 12, 0, 3007},
    {7, u"Timesheet Missing", nullptr, u"", u"TimesheetMissingDO", 4, u"1", 12, 0, 3008},
    {8, u"Approval Missing", nullptr, u"", u"ApprovalMissingDO", 4, u"1", 12, 0, 3009},
    {9, u"Bottom 10 Customers by Revenue ($000)", nullptr, u"", u"Bottom10CustomersByRevenueDO", 4,
     u"31", 12, 0, 3010},
    {10, u"Top 10 Customers by Profit ($000)", nullptr, u"", u"Top10CustomersByProfitDO", 4, u"31",
     12, 0, 3011},
    {11, u"Bottom 10 Customers by Profit ($000)", nullptr, u"", u"Bottom10CustomersByProfitDO", 4,
     u"31", 12, 0, 3012},
    {12, u"Missed Last 2 Timesheets", nullptr, u"", u"MissedLast2TimesheetsDO", 4, u"31", 12, 0,
     3013},
    {13, u"Missed 3 or More of Last 5 Timesheets", nullptr, u"",
     u"Missed3OrMoreOfLast5TimesheetsDO", 4, u"31", 12, 0, 3014},
    {14, u"Projects by Hour", nullptr, u"", u"ProjectHoursChartDO", 4, u"31", 12, 0, 3015},
    {15, u"Projects by Cost", nullptr, u"", u"ProjectCostTableDO", 4, u"31", 12, 0, 3016},
    {16, u"My Utilization", nullptr, u"", u"MyUtilizationDO", 4, u"1", 1, 0, 3017},
    {17, u"User Vacation Chart", u"User Time Off Chart", u"", u"UserTimeOffChartDO", 4, u"1", 1, 0,
     3018},
    {18, u"User Vacation Table", u"User Time Off Table", u"", u"UserTimeOffTableDO", 4, u"1", 1, 0,
     3019},
    {19, u"Time Off By Types Chart", nullptr, u"", u"TimeOffByTypesChartDO", 4, u"1", 1, 0, 3020},
    {20, u"Time Off By Types Table", nullptr, u"", u"TimeOffByTypesTableDO", 4, u"1", 1, 0, 3021},
    {21, u"Hours Summary Chart", nullptr, u"", u"BillingHourSummaryChartDO", 4, u"1", 1, 0, 3022},
};

// Adds the surrounding quotes and nothing more. An apostrophe inside the text would end the SQL
// literal early, so the table texts must not contain one, and the pointer must not be null.
// Starting from a String makes each + a concatenation.
String Quoted(const char16_t* text) {
    return String(u"'") + text + u"'";
}

} // namespace

std::vector<String> DashboardSeedStatements(int dbms) {
    const bool oracle = dbms == DBMS_ORACLE;
    // MSDE gets the same statements as SQL Server. Any other product gets an empty list, which
    // makes the seeding loop do nothing.
    if (!oracle && dbms != DBMS_SQLSERVER && dbms != DBMS_MSDE)
        return {};
    std::vector<String> statements;
    for (const Named& f : kFrequencies)
        statements.push_back(String(u"INSERT INTO DashboardFrequency (Id, Name) VALUES (") +
                             Vantrel::DecimalText(f.id) + u", " + Quoted(f.name) + u")");
    for (const Named& t : kActionTypes)
        statements.push_back(String(u"INSERT INTO ActionType (Id, Name, Description) VALUES (") +
                             Vantrel::DecimalText(t.id) + u", " + Quoted(t.name) + u", " +
                             Quoted(t.description) + u")");
    for (const Action& a : kActions)
        statements.push_back(
            String(u"INSERT INTO Action (Id, ActionTypeId, Name, Description) VALUES (") +
            Vantrel::DecimalText(a.id) + u", " + Vantrel::DecimalText(a.type) + u", " +
            Quoted(a.name) + u", " + Quoted(a.description) + u")");
    for (const auto& d : kDependencies)
        statements.push_back(
            String(u"INSERT INTO ActionDependencyMap (ActionId, DependentActionId) VALUES (") +
            Vantrel::DecimalText(d[0]) + u", " + Vantrel::DecimalText(d[1]) + u")");
    for (const DashboardObject& o : kObjects) {
        // Objects 1 to 16 get the first date and 17 to 21 the second, as their LastTimeExecuted.
        // An object added at the end falls into the second group.
        const char16_t* date = o.id <= 16 ? u"2001-07-27" : u"2001-08-01";
        // Oracle reads a plain string as a date by the session's date format, so the format is
        // given explicitly. Its TO_DATE accepts the hyphens of the text where the mask has
        // slashes.
        const String executed =
            oracle ? String(u"TO_DATE('") + date + u"', 'YYYY/MM/DD')" : Quoted(date);
        // Only objects 17 and 18 carry an Oracle name: 17 is stored as User Time Off Chart on
        // Oracle and as User Vacation Chart on SQL Server.
        const char16_t* name = oracle && o.oracleName ? o.oracleName : o.name;
        // The values must keep the order of the column list. On SQL Server, object 2 ends with 3,
        // 1, '2001-07-27', 'Successful', NULL, 5, 3, 0, 1, 3003: weekly, enabled, its date and
        // status, no OccursEvery, day 5, hour 3, minute 0, IsAM 1 and its action.
        statements.push_back(
            String(u"INSERT INTO DASHBOARDOBJECT (Id, Name, Description, StoredProcedureName, "
                   u"DashboardFrequencyId, Enabled, LastTimeExecuted, Status, OccursEvery, "
                   u"DayExecute, HourExecute, MinuteExecute, IsAM, ActionId) VALUES (") +
            Vantrel::DecimalText(o.id) + u", " + Quoted(name) + u", " + Quoted(o.description) +
            u", " + Quoted(o.procedure) + u", " + Vantrel::DecimalText(o.frequency) + u", 1, " +
            executed + u", 'Successful', NULL, " + o.day + u", " + Vantrel::DecimalText(o.hour) +
            u", " + Vantrel::DecimalText(o.minute) + u", 1, " + Vantrel::DecimalText(o.action) +
            u")");
    }
    return statements;
}

void SeedDashboardObjects(ISQLDatabase& database) {
    for (const String& statement : DashboardSeedStatements(database.GetDBMS())) {
        // The try surrounds a single insert, so a failure costs that row alone and the rest still
        // run, including rows that refer to the one that failed. The caller isn't told. An
        // exception from GetDBMS or from building the list is outside the try and does reach the
        // caller.
        try {
            ExecuteStatement(database, statement);
        } catch (...) {
            // A row that is already there, or a table the database lacks.
        }
    }
}
