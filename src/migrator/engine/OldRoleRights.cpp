#include "migrator/engine/OldRoleRights.h"

#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

namespace {

// The lists follow each role's description in the releases that shipped it. "Templates" is
// left out: it only widened a project leader's or payroll manager's rights, and no action here
// is its own.
const VOldRoleRights kOldRoleRights[] = {
    {u"Administrator", true, {}},
    {u"Timesheet", false, {u"TimesheetMenu"}},
    {u"Expenses", false, {u"ExpenseMenu"}},
    {u"Reports", false, {u"ReportMenu"}},
    // Sees what the people under them submit, approves or rejects it, and reports on it.
    {u"Supervisor",
     false,
     {u"ApprovalMenu", u"ReportMenu", u"ApproveTimesheetTask", u"ApproveTimesheetTimeOff",
      u"ApproveExpense"}},
    // Sets up the projects they lead with their tasks and teams, approves and edits the lines
    // charged to them, and reports on them.
    {u"Project Leader",
     false,
     {u"ProjectMenu", u"ApprovalMenu", u"ReportMenu", u"ProjectLeader", u"AddProjects",
      u"EditProjectInformation", u"EditProjectTasks", u"EditProjectAssignments",
      u"EditProjectRates", u"EditProjectExpenses", u"EditProjectRoles", u"ApproveTimesheetTask",
      u"ApproverEditTimesheetTask", u"ApprovalTaskProgress", u"ApproveExpense"}},
    // As a project leader, on every project.
    {u"Project Leader - All Tasks",
     false,
     {u"ProjectMenu",
      u"ApprovalMenu",
      u"ReportMenu",
      u"ProjectLeader",
      u"AddProjects",
      u"EditProjectInformation",
      u"EditAllProjectInformation",
      u"EditProjectTasks",
      u"EditAllProjectTasks",
      u"EditProjectAssignments",
      u"EditAllProjectAssignments",
      u"EditProjectRates",
      u"EditAllProjectRates",
      u"EditProjectExpenses",
      u"EditAllProjectExpenses",
      u"EditProjectRoles",
      u"EditAllProjectRoles",
      u"ApproveTimesheetTask",
      u"ApproverEditTimesheetTask",
      u"ApprovalTaskProgress",
      u"ApproveExpense"}},
    // Reports, and the approvals of the lines assigned to them as the client's representative.
    {u"Client Representative",
     false,
     {u"ReportMenu", u"ApprovalMenu", u"ApproveTimesheetTask", u"ApproveExpense", u"Client"}},
    // Payroll items are set up with the system; the role ran the payroll reports.
    {u"Payroll Manager", false, {u"ReportMenu"}},
    {u"Kestrix", false, {u"ViewDashboards"}},
};

int GrantOne(ISQLDatabase& database, int32_t roleId, const String& name) {
    VSQLRowSet actions(&database, u"Action");
    const VSQLQuery byName = WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name.GetText()));
    actions.Select(&byName, nullptr, 0, 1);
    if (actions.GetRowCount() == 0)
        return 0;
    const VSQLDatum action = actions.GetRow(0).GetField(u"Id");
    VSQLRowSet permissions(&database, u"RolePermission");
    const VSQLQuery held = WhereAnd(WhereEqual(u"RoleId", VSQLInt::VSQLIntFromValue(roleId)),
                                    WhereEqual(u"ActionId", action));
    if (permissions.Count(&held) > 0)
        return 0;
    Row& permission = *permissions.AddRow();
    permission.GetField(u"RoleId").SetValue(roleId);
    permission.GetField(u"ActionId") = action;
    permissions.Insert(0);
    return 1;
}

} // namespace

// Names of one role in other releases.
struct OldRoleAlias {
    const char16_t* name;
    const char16_t* role;
};
const OldRoleAlias kOldRoleAliases[] = {
    {u"All Reports", u"Reports"},
    {u"Project Leader - Limited access", u"Project Leader"},
    {u"Project Leader - Full access", u"Project Leader - All Tasks"},
};

const VOldRoleRights* FindOldRoleRights(const String& name) {
    String wanted = name.ToLower();
    for (const OldRoleAlias& alias : kOldRoleAliases)
        if (String(alias.name).ToLower() == wanted)
            wanted = String(alias.role).ToLower();
    for (const VOldRoleRights& rights : kOldRoleRights)
        if (String(rights.role).ToLower() == wanted)
            return &rights;
    return nullptr;
}

int GrantActionsByName(ISQLDatabase& database, int32_t roleId, const std::vector<String>& actions) {
    int given = 0;
    for (const String& action : actions)
        given += GrantOne(database, roleId, action);
    return given;
}

int GrantActionsByName(ISQLDatabase& database, int32_t roleId,
                       std::initializer_list<const char16_t*> actions) {
    int given = 0;
    for (const char16_t* action : actions)
        given += GrantOne(database, roleId, String(action));
    return given;
}

std::vector<String> ActionNamesOfRole(ISQLDatabase& database, const char16_t* role) {
    std::vector<String> names;
    VSQLRowSet roles(&database, u"Role");
    const VSQLQuery byName = WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(role));
    roles.Select(&byName, nullptr, 0, 1);
    if (roles.GetRowCount() == 0)
        return names;
    VSQLRowSet permissions(&database, u"RolePermission");
    const VSQLQuery ofRole = WhereEqual(u"RoleId", roles.GetRow(0).GetField(u"Id"));
    permissions.Select(&ofRole, nullptr, 0, -1);
    for (int i = 0; i < permissions.GetRowCount(); ++i) {
        VSQLRowSet actions(&database, u"Action");
        const VSQLQuery byId = WhereEqual(u"Id", permissions.GetRow(i).GetField(u"ActionId"));
        actions.Select(&byId, nullptr, 0, 1);
        if (actions.GetRowCount() > 0)
            names.push_back(actions.GetRow(0).GetField(u"Name").Format());
    }
    return names;
}
