// The conversions of the 3.3 to 4.0 upgrade that run on the 4.0 schema.
#include "base/TextUtil.h"
#include "base/VLogger.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/updates/SourceSql.h"
#include "migrator/updates/VUpdate11To12.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

using Vantrel::String;

namespace {

String Id(ISQLDatabase& database, int32_t id) {
    return IdLiteral(database, static_cast<uint32_t>(id));
}

// A level column's value: the ancestor, or NULL for none.
String LevelReference(ISQLDatabase& database, int32_t id) {
    return id == 0 ? String(u"NULL") : Id(database, id);
}

String DateLiteral(ISQLDatabase& database, const sql_date& date) {
    return Literal(database, VSQLDate::VSQLDateFromValue(date));
}

sql_date DayAfter(sql_date date) {
    date.NextDay();
    return date;
}

sql_date DayBefore(sql_date date) {
    date.PreviousDay();
    return date;
}

struct TaskNode {
    String name;
    int levelCount = 0;
    int childCounter = 0;
    String level;
    std::array<int32_t, 4> levelIds{};
    int32_t closedCount = 0;
};

} // namespace

// ---- Task hierarchy levels ----

void VUpdate11To12::RenumberTaskHierarchy() {
    ISQLDatabase& database = Db();
    // Siblings keep their order; each level's ids are read before any of them is renumbered.
    std::vector<std::pair<String, String>> pending{{u"Id = RootId", String()}};
    while (!pending.empty()) {
        const auto [condition, prefix] = pending.back();
        pending.pop_back();
        VSQLRowSet children;
        SelectRows(database, children,
                   String(u"SELECT Id FROM Task WHERE ") + condition +
                       u" ORDER BY HierarchyLevel, Id",
                   {TYPE_REFERENCE});
        for (int c = 0; c < children.GetRowCount(); ++c) {
            const String id = Literal(database, children.GetRow(c).GetFieldAt(0));
            const String level = prefix + Vantrel::DecimalText(c) + u".";
            ExecuteStatement(database, String(u"UPDATE Task SET HierarchyLevel = ") +
                                           TextLiteral(database, level) + u" WHERE Id = " + id);
            StepRecord();
            pending.emplace_back(String(u"ParentId = ") + id + u" AND Id <> RootId", level);
        }
    }
}

void VUpdate11To12::ConvertTaskHierarchyLevels() {
    ISQLDatabase& database = Db();
    ExecuteStatement(database, u"UPDATE Task SET LevelCount = 0 WHERE LevelCount IS NULL");
    RenumberTaskHierarchy();

    std::map<int32_t, TaskNode> nodes;
    std::map<int32_t, String> rewrites;
    constexpr const char16_t* kMissing =
        u"Task ParentId references non-existant task, or HierarchyLevel is inaccurate.";
    // The level texts do not change during the scan, so its pages stay in place.
    ForEachRow(
        u"SELECT Id, ParentId, Name, HierarchyLevel, ClosedCount FROM Task ORDER BY "
        u"HierarchyLevel, Id",
        {TYPE_REFERENCE, TYPE_REFERENCE | SQL_NULLABLE, TYPE_TEXT | SQL_NULLABLE,
         TYPE_TEXT | SQL_NULLABLE, TYPE_INT},
        [&](const Row& row) {
            const int32_t id = row.GetFieldAt(0).ValueInt();
            const String name = row.GetFieldAt(2).IsNull() ? String() : row.GetFieldAt(2).Format();
            TaskNode node;
            node.name = name;
            node.level = row.GetFieldAt(3).IsNull() ? String() : row.GetFieldAt(3).Format();
            node.closedCount = row.GetFieldAt(4).ValueInt();
            String moved;
            if (!row.GetFieldAt(1).IsNull()) {
                const auto parentAt = nodes.find(row.GetFieldAt(1).ValueInt());
                if (parentAt == nodes.end())
                    throw VMigratorException(kMissing);
                TaskNode& parent = parentAt->second;
                if (parent.levelCount == 4) {
                    // Deeper than four levels: lifted under the ancestor with three above
                    // it.
                    const auto liftAt = nodes.find(parent.levelIds[3]);
                    if (liftAt == nodes.end())
                        throw VMigratorException(kMissing);
                    TaskNode& lift = liftAt->second;
                    node.name = parent.name + u" / " + name;
                    node.level = lift.level + Vantrel::DecimalText(lift.childCounter++) + u".";
                    node.closedCount = lift.closedCount;
                    node.levelCount = 4;
                    node.levelIds = parent.levelIds;
                    rewrites.emplace(id, node.level);
                    moved = String(u", ParentId = ") + Id(database, liftAt->first) + u", Name = " +
                            TextLiteral(database, node.name) + u", ClosedCount = " +
                            Vantrel::DecimalText(node.closedCount);
                } else {
                    node.levelCount = parent.levelCount + 1;
                    node.levelIds = parent.levelIds;
                    node.levelIds[static_cast<size_t>(parent.levelCount)] = parentAt->first;
                    if (node.levelCount == 4) {
                        node.level =
                            parent.level + Vantrel::DecimalText(parent.childCounter) + u".";
                        rewrites.emplace(id, node.level);
                    }
                    ++parent.childCounter;
                }
            }
            String levels;
            for (size_t l = 0; l < node.levelIds.size(); ++l)
                levels += String(u", Level") + Vantrel::DecimalText(static_cast<long long>(l + 1)) +
                          u" = " + LevelReference(database, node.levelIds[l]);
            ExecuteStatement(database, String(u"UPDATE Task SET LevelCount = ") +
                                           Vantrel::DecimalText(node.levelCount) + levels + moved +
                                           u" WHERE Id = " + Id(database, id));
            nodes.emplace(id, std::move(node));
            StepRecord();
        });

    for (const auto& [id, level] : rewrites) {
        const String condition = String(u"Id = ") + Id(database, id);
        if (CountWhere(u"Task", condition.GetText()) == 0) {
            LogAndFlag("A task the migrator was working on was deleted or updated by an external "
                       "process.");
            continue;
        }
        ExecuteStatement(database, String(u"UPDATE Task SET HierarchyLevel = ") +
                                       TextLiteral(database, level) + u" WHERE " + condition);
    }
}

// ---- Project assignments ----

int VUpdate11To12::GetProjectOfTask(const VSQLDatum& task) {
    VSQLRowSet rows;
    SelectRows(Db(), rows, String(u"SELECT ProjectId FROM Task WHERE Id = ") + Literal(Db(), task),
               {TYPE_REFERENCE}, 0, 1);
    return rows.GetRowCount() ? rows.GetRow(0).GetFieldAt(0).ValueInt() : 0;
}

void VUpdate11To12::AddProjectRateType(int kind, const VSQLDatum& project,
                                       const VSQLDatum& subject) {
    ISQLDatabase& database = Db();
    VSQLRowSet rows;
    SelectRows(database, rows,
               String(u"SELECT TaskRateId FROM Project WHERE Id = ") + Literal(database, project),
               {TYPE_REFERENCE | SQL_NULLABLE}, 0, 1);
    if (rows.GetRowCount() == 0)
        throw VMigratorException(u"Project does not exist.");
    static constexpr const char16_t* kInserts[] = {
        u"INSERT INTO ProjectUserRateType (ProjectId, TaskRateId, RateTypeId, UserId) VALUES (",
        u"INSERT INTO ProjectUnitRateType (ProjectId, TaskRateId, RateTypeId, UnitId) VALUES (",
        u"INSERT INTO ProjectAllRateType (ProjectId, TaskRateId, RateTypeId) VALUES ("};
    String insert = String(kInserts[kind]) + Literal(database, project) + u", " +
                    Literal(database, rows.GetRow(0).GetFieldAt(0)) + u", " +
                    IdLiteral(database, 1);
    if (kind != 2)
        insert += String(u", ") + Literal(database, subject);
    ExecuteStatement(database, insert + u")");
}

void VUpdate11To12::AddProjectAssignment(bool unit, const VSQLDatum& project,
                                         const VSQLDatum& subject) {
    ISQLDatabase& database = Db();
    try {
        ExecuteStatement(database,
                         String(unit ? u"INSERT INTO UnitProjectAssignments (ProjectId, UnitId)"
                                     : u"INSERT INTO UserProjectAssignments (ProjectId, UserId)") +
                             u" VALUES (" + Literal(database, project) + u", " +
                             Literal(database, subject) + u")");
        AddProjectRateType(unit ? 1 : 0, project, subject);
    } catch (const VException& e) {
        // The project has the assignment already, from another of its tasks.
        if (!IsIntegrityViolation(e))
            throw;
    }
}

void VUpdate11To12::ConvertTaskAssignments() {
    ISQLDatabase& database = Db();
    if (CountWhere(u"SystemInformation", nullptr) != 1)
        throw VMigratorException(u"SystemInformation table has incorrect number of rows.");

    // The rows of one task come together: its project is looked up once.
    int32_t lastTask = 0;
    int32_t lastProject = 0;
    auto projectOf = [&](const VSQLDatum& task, const char* missing) {
        if (task.ValueInt() == lastTask)
            return true;
        const int32_t project = GetProjectOfTask(task);
        if (project == 0) {
            LogAndFlag(missing);
            return false;
        }
        lastTask = task.ValueInt();
        lastProject = project;
        return true;
    };
    auto project = [&]() { return VSQLReference::VSQLReferenceFromValue(lastProject); };

    for (const bool unit : {false, true}) {
        lastTask = 0;
        ForEachRow(
            unit ? u"SELECT TaskId, UnitId FROM UnitTaskAssignments ORDER BY TaskId, UnitId"
                 : u"SELECT TaskId, UserId FROM UserTaskAssignments ORDER BY TaskId, UserId",
            {TYPE_REFERENCE, TYPE_REFERENCE}, [&](const Row& row) {
                if (!projectOf(row.GetFieldAt(0), unit ? "A UnitTaskAssignment record pointed to a "
                                                         "non-existant task."
                                                       : "A UserTaskAssignment record pointed to a "
                                                         "non-existant task."))
                    return;
                AddProjectAssignment(unit, project(), row.GetFieldAt(1));
                StepRecord();
                StepRecord();
            });
    }

    lastTask = 0;
    ForEachRow(u"SELECT TaskId, EmployeeTypeId FROM EmployeeTypeTaskAssignments ORDER BY TaskId, "
               u"EmployeeTypeId",
               {TYPE_REFERENCE, TYPE_REFERENCE}, [&](const Row& row) {
                   if (!projectOf(row.GetFieldAt(0), "An EmployeeTypeTaskAssignment record "
                                                     "pointed to a non-existant task."))
                       return;
                   ForEachRow(String(u"SELECT UserId FROM TimesheetUserConfig WHERE "
                                     u"EmployeeTypeId = ") +
                                  Literal(database, row.GetFieldAt(1)) + u" ORDER BY UserId",
                              {TYPE_REFERENCE}, [&](const Row& config) {
                                  AddProjectAssignment(false, project(), config.GetFieldAt(0));
                              });
                   for (int p = 0; p < 5; ++p)
                       StepRecord();
               });

    lastTask = 0;
    int32_t handled = 0;
    ForEachRow(
        u"SELECT TaskId FROM AllTaskAssignments ORDER BY TaskId", {TYPE_REFERENCE},
        [&](const Row& row) {
            const int32_t task = row.GetFieldAt(0).ValueInt();
            if (task != lastTask) {
                const int32_t projectId = GetProjectOfTask(row.GetFieldAt(0));
                if (projectId == 0) {
                    LogAndFlag("An AllTaskAssignments record pointed to a non-existant task.");
                    return;
                }
                if (projectId != handled) {
                    const String condition = String(u"Id = ") + Id(database, projectId);
                    if (CountWhere(u"Project", condition.GetText()) == 0) {
                        LogAndFlag("A Task record pointed to a non-existant project.");
                        return;
                    }
                    ExecuteStatement(database,
                                     String(u"UPDATE Project SET AllAssignments = 1 WHERE ") +
                                         condition);
                    try {
                        AddProjectRateType(2, VSQLReference::VSQLReferenceFromValue(projectId),
                                           VSQLReference(SQL_NULLABLE));
                    } catch (const VException& e) {
                        if (!IsIntegrityViolation(e))
                            throw;
                    }
                    handled = projectId;
                }
                lastTask = task;
            }
            StepRecord();
            StepRecord();
        });
}

// ---- Time keepers and approval forwarding ----

void VUpdate11To12::AddSubstitute(bool approvals, const VSQLDatum& user,
                                  const VSQLDatum& substitute, const sql_date& start,
                                  const sql_date& end) {
    ISQLDatabase& database = Db();
    // Time keepers keep timesheets, forwarded approvers approve; each is notified of its own.
    const String timesheets = approvals ? u"0" : u"1";
    const String approves = approvals ? u"1" : u"0";
    ExecuteStatement(
        database,
        String(u"INSERT INTO SubstituteUsers (UserId, SubstituteUserId, StartDate, EndDate, "
               u"TimesheetAccess, ExpenseAccess, ApprovalsAccess, FullAccess, TimesheetNotify, "
               u"ExpenseNotify, ApprovalsNotify, FullNotify) VALUES (") +
            Literal(database, user) + u", " + Literal(database, substitute) + u", " +
            DateLiteral(database, start) + u", " + DateLiteral(database, end) + u", " + timesheets +
            u", 0, " + approves + u", 0, " + timesheets + u", 0, " + approves + u", 0)");
}

void VUpdate11To12::ConvertUserTimekeepers() {
    ISQLDatabase& database = Db();
    const sql_date minimum = sql_date::MinimumDate();
    const sql_date maximum = sql_date::MaximumDate();
    ForEachRow(
        u"SELECT UserId, TimekeeperId, Expiry FROM UserTimekeeper ORDER BY UserId, TimekeeperId",
        {TYPE_REFERENCE, TYPE_REFERENCE, TYPE_DATE | SQL_NULLABLE}, [&](const Row& row) {
            VSQLRowSet keepers;
            SelectRows(database, keepers,
                       String(u"SELECT UserId FROM DepartmentalTimekeepers WHERE Id = ") +
                           Literal(database, row.GetFieldAt(1)),
                       {TYPE_REFERENCE}, 0, 1);
            if (keepers.GetRowCount() == 0) {
                LogAndFlag("A UserTimekeeper record pointed to a non-existant timekeeper.");
                return;
            }
            const VSQLDatum& user = row.GetFieldAt(0);
            const VSQLDatum keeper = keepers.GetRow(0).GetFieldAt(0);
            const String pair = String(u" WHERE UserId = ") + Literal(database, user) +
                                u" AND SubstituteUserId = " + Literal(database, keeper);
            VSQLRowSet existing;
            SelectRows(database, existing,
                       String(u"SELECT StartDate, EndDate FROM SubstituteUsers") + pair,
                       {TYPE_DATE, TYPE_DATE});
            const sql_date expiry =
                row.GetFieldAt(2).IsNull() ? maximum : row.GetFieldAt(2).ValueDate();
            if (existing.GetRowCount() > 1) {
                LogAndFlag("There was more than one substitute user record found for UserId %d / "
                           "SubstituteUserId %d.  They have been deleted.",
                           user.ValueInt(), keeper.ValueInt());
                ExecuteStatement(database, String(u"DELETE FROM SubstituteUsers") + pair);
            }
            if (existing.GetRowCount() != 1) {
                AddSubstitute(false, user, keeper, minimum, expiry);
            } else {
                // The new rows cover what the existing row leaves of the keeper's range.
                const sql_date start = existing.GetRow(0).GetFieldAt(0).ValueDate();
                const sql_date end = existing.GetRow(0).GetFieldAt(1).ValueDate();
                if (expiry < start) {
                    AddSubstitute(false, user, keeper, minimum, expiry);
                } else {
                    // An existing row from the minimum date leaves nothing before it.
                    if (minimum < start)
                        AddSubstitute(false, user, keeper, minimum, DayBefore(start));
                    if (end < expiry)
                        AddSubstitute(false, user, keeper, DayAfter(end), expiry);
                }
            }
            StepRecord();
        });
    ExecuteStatement(database, u"DELETE FROM UserTimekeeper");
}

void VUpdate11To12::ConvertApprovalForwards() {
    ISQLDatabase& database = Db();
    ForEachRow(
        u"SELECT ApproverId, ForwardToId FROM ApprovalForward ORDER BY ApproverId, ForwardToId",
        {TYPE_REFERENCE, TYPE_REFERENCE}, [&](const Row& row) {
            const VSQLDatum& approver = row.GetFieldAt(0);
            const VSQLDatum& forward = row.GetFieldAt(1);
            const String pair = String(u" WHERE UserId = ") + Literal(database, approver) +
                                u" AND SubstituteUserId = " + Literal(database, forward);
            VSQLRowSet existing;
            SelectRows(database, existing, String(u"SELECT EndDate FROM SubstituteUsers") + pair,
                       {TYPE_DATE});
            if (existing.GetRowCount() == 0) {
                AddSubstitute(true, approver, forward, sql_date::MinimumDate(),
                              sql_date::MaximumDate());
            } else {
                sql_date latest = sql_date::MinimumDate();
                for (int r = 0; r < existing.GetRowCount(); ++r)
                    latest = std::max(latest, existing.GetRow(r).GetFieldAt(0).ValueDate());
                ExecuteStatement(
                    database,
                    String(u"UPDATE SubstituteUsers SET ApprovalsAccess = 1, ApprovalsNotify = 1") +
                        pair);
                if (latest != sql_date::MaximumDate())
                    AddSubstitute(true, approver, forward, DayAfter(latest),
                                  sql_date::MaximumDate());
            }
            StepRecord();
        });
}

// ---- Role permissions ----

bool VUpdate11To12::PreferenceOn(const char16_t* name) {
    VSQLRowSet rows;
    SelectRows(Db(), rows,
               String(u"SELECT PreferenceValue FROM SystemPreferences WHERE Name = ") +
                   TextLiteral(Db(), name),
               {TYPE_TEXT | SQL_NULLABLE}, 0, 1);
    return rows.GetRowCount() > 0 && !rows.GetRow(0).GetFieldAt(0).IsNull() &&
           rows.GetRow(0).GetFieldAt(0).Format().EqualsText(u"1");
}

void VUpdate11To12::ConvertRolePermissions() {
    ISQLDatabase& database = Db();
    ExecuteStatement(database, u"DELETE FROM RolePermission WHERE ActionId IN (1, 7, 10, 13)");
    const std::pair<int, std::vector<int>> triggers[] = {
        {16, ExpandActions({1, 7, 10, 13, 86, -89, 97, -105, 107, 108, 110, -114})},
        {6, ExpandActions({77, -80, 82, -85, 91, -96, 128, -131, 124, 125, 3000, -3022})},
        {18, {116, 117}},
        {23, {119, 120}},
        {5, ExpandActions({126, 127, 1001, -1030})},
    };
    for (const auto& [trigger, actions] : triggers) {
        VSQLRowSet holders;
        SelectRows(database, holders,
                   String(u"SELECT RoleId FROM RolePermission WHERE ActionId = ") +
                       Vantrel::DecimalText(trigger) + u" ORDER BY RoleId",
                   {TYPE_REFERENCE});
        for (int r = 0; r < holders.GetRowCount(); ++r) {
            GrantRolePermissions({holders.GetRow(r).GetFieldAt(0)}, actions);
            StepRecord();
        }
    }

    GrantRolePermissions(FindRoles({u"Administrator"}, 1), {122, 123});
    struct ModifyGrant {
        std::initializer_list<const char16_t*> roles;
        int count;
        const char16_t* timesheets;
        const char16_t* expenses;
    };
    const ModifyGrant grants[] = {
        {{u"Supervisor"},
         1,
         u"SupervisorApproverModifyTimesheet",
         u"SupervisorApproverModifyExpense"},
        {{u"Project Leader - All Tasks", u"Project Leader - Full access", u"Project Leader",
          u"Project Leader - Limited access"},
         2,
         u"TaskApproverModifyTimesheet",
         u"TaskApproverModifyExpense"},
        {{u"Client Representative"},
         1,
         u"ClientApproverModifyTimesheet",
         u"ClientApproverModifyExpense"},
    };
    for (const ModifyGrant& grant : grants)
        for (const VSQLDatum& role : FindRoles(grant.roles, grant.count)) {
            if (PreferenceOn(grant.timesheets))
                GrantRolePermission(role, 122);
            if (PreferenceOn(grant.expenses))
                GrantRolePermission(role, 123);
        }
}
