/*
 * Converts data on the destination that the updates between old releases converted in place. Run
 * chooses groups of conversions by the source's version row, oldest first; they read leftovers
 * from the source, translate ids through the run's id maps and write to the destination, so the
 * table copies must have filled those maps before. The steps about projects share two caches, one
 * from task to project and one from project to task rate. HasPayrollTime and Takes tell which
 * source tables are consumed here. Most rows that cannot be placed are logged and set the run's
 * error flag, while some broken payroll references throw.
 */
#include "migrator/from3x4x/OldDataConversions.h"

#include "base/Exception.h"
#include "base/TextUtil.h"
#include "base/VLogger.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/engine/VMigratorBase.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/from3x4x/VOldReleaseMigrator.h"
#include "migrator/updates/SourceSql.h"
#include "migrator/updates/VDataRepairStep.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <tuple>
#include <vector>

using Vantrel::String;

namespace {

// Version-table rows of the releases whose updates converted data; a conversion runs for a
// source at or below the row its update started from.
constexpr int kRelease32b = 8;  // the update to 3.2c: the administrators' task path preference
constexpr int kRelease33b = 10; // the update to 3.3: the naming preferences
// This is the last row for which the 4.0 group runs. A source at row 12 or 13 is past it and
// begins with the 4.1 group.
constexpr int kRelease33 = 11;  // the update to 4.0
constexpr int kRelease40 = 13;  // the updates to 4.1
constexpr int kRelease41 = 14;  // the update to 4.5
constexpr int kRelease45 = 15;  // the update to 4.6

// The step-table row whose repairs run on the destination (only its repairs are called).
constexpr int kRepairRow = 18;

// The source tables the 4.0 conversions take whole.
const char16_t* const kTakenBy40[] = {u"TaskUnit",
                                      u"UserTaskAssignments",
                                      u"UnitTaskAssignments",
                                      u"EmployeeTypeTaskAssignments",
                                      u"AllTaskAssignments",
                                      u"UserTimekeeper",
                                      u"DepartmentalTimekeepers",
                                      u"ApprovalForward"};

// The run's destination as the database the update repairs work on in place.
class DestinationInPlace : public VMigrationContext {
public:
    DestinationInPlace(VLogger* log, VMigrationContext& run) : VMigrationContext(log), m_run(run) {}
    // The repairs ask their context for a source database, version and connection. All three
    // overrides must answer for the destination together, or a repair would judge one database by
    // the version of the other.
    ISQLDatabase* SourceDatabase() override { return m_run.DestinationDatabase(); }
    int SourceVersion() override { return m_run.DestinationVersion(); }
    VMigrationConnection& SourceConnection() override { return m_run.DestinationConnection(); }

private:
    // Held by reference, so the run's context has to outlive this object. Run creates both in its
    // own scope and uses them only there.
    VMigrationContext& m_run;
};

// Opens the base class's error flag to Run, which reads it once after the last repair and carries
// it over to the run's own flag.
class Repairs : public VDataRepairStep {
public:
    Repairs(VLogger* log, VMigrationContext* context)
        : VDataRepairStep(nullptr, log, kRepairRow, context) {}
    bool Failed() const { return m_error_flag != 0; }
};

// A present, non-null value of the row.
const VSQLDatum* Value(const Row& row, const char16_t* name) {
    // A column the row set does not have and a column holding null give the same null pointer, so
    // callers need one test for both. The pointer refers into the row and is good only as long as
    // the row is.
    const int index = row.FindFieldIndex(name);
    if (index == -1 || row.GetFieldAt(index).IsNull())
        return nullptr;
    return &row.GetFieldAt(index);
}

std::tuple<int, int, int> DayOf(const VSQLDatum& date) {
    // Tuples compare from left to right, so {5, 3, 31} sorts before {5, 4, 1}. The time of day is
    // dropped, which makes two values on the same day equal in the range tests below.
    const sql_date day = date.ValueDate();
    return {day.year, day.month, day.day};
}

// The columns of a new task that its business object sets by default, and its counts.
void SetNewTaskColumns(Row& task) {
    // The two counts are starting values. A top-level task keeps LevelCount 0 because it has no
    // ancestors, while ConvertPayrollItemsToTasks overwrites both for an item where it knows
    // better.
    SetNewTaskDefaults(task);
    task.GetField(u"ClosedCount").SetValue(0);
    task.GetField(u"LevelCount").SetValue(0);
}

} // namespace

VOldDataConversions::VOldDataConversions(VOldReleaseMigrator& run)
    : m_run(run), m_source(run.Source()), m_destination(run.Destination()) {}

bool VOldDataConversions::HasPayrollTime(VOldReleaseMigrator& run) {
    // The tables and the column are checked before the count, because the query below names them
    // and could not run on a source without them.
    if (run.m_sourceVersion > kRelease33 || !run.SourceHas(u"PayrollItem") ||
        !run.SourceHas(u"PayrollTimesheet") ||
        !run.SourceHasColumn(u"TimesheetEntry", u"PayrollTimesheetId"))
        return false;
    // Only entries that hang on a payroll timesheet and on no task timesheet count. One such entry
    // is enough for all payroll items to be converted; MovePayrollTime selects its entries by the
    // same condition.
    VSQLRowSet entries(&run.Source(), u"TimesheetEntry");
    const VSQLQuery payroll =
        WhereAnd(WhereIsNull(u"TaskTimesheetId"), WhereIsNotNull(u"PayrollTimesheetId"));
    return entries.Count(&payroll) > 0;
}

bool VOldDataConversions::Takes(VOldReleaseMigrator& run, const char16_t* table) {
    // Past this row the source already went through the 4.0 conversions, so none of its tables is
    // claimed here.
    if (run.m_sourceVersion > kRelease33)
        return false;
    const String name(table);
    for (const char16_t* taken : kTakenBy40)
        if (name.EqualsText(taken))
            return true;
    // The 4.0 update made tasks of payroll items only where time was booked on them.
    if (name.EqualsText(u"PayrollItem") || name.EqualsText(u"PayrollTimesheet"))
        return HasPayrollTime(run);
    return false;
}

void VOldDataConversions::Run() {
    const int from = m_run.m_sourceVersion;
    DestinationInPlace place(m_run.m_log, *m_run.m_context);
    Repairs repairs(m_run.m_log, &place);
    // The tests are cumulative rather than exclusive: a source at row 8 passes all of them and
    // runs every group, one at row 11 starts with the 4.0 group, and one at row 15 runs the last
    // group alone.
    if (from <= kRelease32b)
        GiveAdministratorsFullTaskPaths();
    if (from <= kRelease33b)
        AddNamingPreferences();
    if (from <= kRelease33) {
        // Projects come first, because the client and assignment steps look up a task's project
        // and remember the answer, even when it is none. Payroll items become tasks before the
        // levels are filled, so that the levels are computed over the complete tree.
        GiveTasksProjects();
        ConvertPayrollItemsToTasks();
        FillTaskLevels();
        ConvertProjectClients();
        ConvertTaskAssignments();
        FlattenClientUnits();
        // Time keepers go before approval forwards: the forwards extend whatever substitute rows a
        // pair of users has by then, including those just made for time keepers.
        ConvertTimekeepers();
        ConvertApprovalForwards();
        AddDateFormatPreference();
    }
    if (from <= kRelease40) {
        GroupLooseExpenseEntries();
        NameLastAccessTemplates();
        const String twins(u"SELECT a.Id, a.Name FROM Timeoff a, Timeoff b WHERE a.Name = b.Name "
                           u"AND a.Id <> b.Id ORDER BY a.Name, a.Id");
        // The count is taken before the renaming, which removes what it looks for. DISTINCT is
        // needed because the join yields each type once per namesake: three types of one name give
        // six pairs but three ids.
        const long long before =
            CountRows(u"SELECT COUNT(*) FROM (SELECT DISTINCT a.Id FROM Timeoff a, Timeoff b WHERE "
                      u"a.Name = b.Name AND a.Id <> b.Id) t");
        if (before > 0) {
            repairs.MakeDuplicateNamesUnique(twins, u"Timeoff");
            LogAndFlag(String().Printf(u"Timeoff: %d time-off types shared a name; all but the "
                                       u"first of each name were numbered.",
                                       static_cast<int>(before)));
        }
        AddDefaultTaskRateEntries();
        FixPayrollRateEntries();
    }
    if (from <= kRelease41)
        repairs.ConvertInfoFieldPreferences();
    if (from <= kRelease45) {
        // Counted first for the log line, since splitting the sheets leaves no duplicates to
        // count. With nothing shared the repair is not called at all.
        const int shared = repairs.CountDuplicateTaskTimesheetEntries();
        if (shared > 0) {
            repairs.SplitDuplicateTaskTimesheets();
            if (m_run.m_log)
                m_run.m_log->Printf("TimesheetEntry: %d entries shared their task timesheet and "
                                    "date with another; each further one was given a copy of "
                                    "its task timesheet.",
                                    shared);
        }
        // Counts currencies whose symbol is null, blank or also used by another currency. The
        // symbols are rewritten only if there is at least one, and the run is flagged then because
        // users will see changed symbols.
        const long long symbols = CountRows(
            u"SELECT COUNT(*) FROM CurrencyInfo a WHERE a.Symbol IS NULL OR TRIM(a.Symbol) = '' "
            u"OR EXISTS (SELECT 1 FROM CurrencyInfo b WHERE b.Symbol = a.Symbol AND b.Id <> "
            u"a.Id)");
        if (symbols > 0) {
            repairs.MakeCurrencySymbolsUnique();
            m_run.m_error_flag = 1;
        }
        // A walk from 4.1 or earlier rewrote the users' filter dates on the way to 4.5 and all
        // of them again on the way to 4.6, reading the rewritten ones under the old formats;
        // read once under the formats that applied, they arrive in the last form.
        repairs.ConvertFilterDatePreferences();
    }
    // Time that no conversion gave a sheet (payroll time of a source without its payroll
    // tables) is named rather than left unseen.
    const long long loose =
        CountRows(u"SELECT COUNT(*) FROM TimesheetEntry WHERE TaskTimesheetId IS NULL");
    if (loose > 0)
        LogAndFlag(String().Printf(u"TimesheetEntry: %d time entries belong to no timesheet.",
                                   static_cast<int>(loose)));
    // The repairs keep a flag of their own, so a failure in one of them would not show in the
    // run's result without this.
    if (repairs.Failed())
        m_run.m_error_flag = 1;
}

// --- Helpers -------------------------------------------------------------------------------

std::optional<int32_t> VOldDataConversions::Mapped(const char16_t* table, const VSQLDatum& id) {
    // An empty result stands for a null reference as well as for a source row that was never
    // copied. Callers cannot tell the two apart and treat both as a row that has no place in the
    // destination.
    if (id.IsNull())
        return std::nullopt;
    // The map is keyed by the source id as an unsigned value, whereas the destination ids are
    // handed on as signed ones. Code that calls this must pass a source datum, never an id already
    // translated.
    const VIdMapItem* item = m_run.IdMap(table).FindId(id.Value());
    if (item == nullptr)
        return std::nullopt;
    return item->destinationId;
}

long long VOldDataConversions::CountRows(const String& select) {
    VSQLRowSet rows;
    SelectRows(m_destination, rows, select, {TYPE_INT | SQL_NULLABLE}, 0, 1);
    // Some callers pass statements whose value may be null, and an empty result is possible too;
    // both are taken as zero, so a caller can simply test for more than zero.
    if (rows.GetRowCount() == 0 || rows.GetRow(0).GetFieldAt(0).IsNull())
        return 0;
    return rows.GetRow(0).GetFieldAt(0).ValueInt();
}

void VOldDataConversions::LogRead(const char16_t* table, long long rows) {
    // Tables without rows leave no line in the log, which keeps it to what was really read.
    if (m_run.m_log && rows > 0)
        m_run.m_log->Printf("%s: %d records read", String(table), static_cast<int>(rows));
}

void VOldDataConversions::LogAndFlag(const String& line) {
    if (m_run.m_log)
        m_run.m_log->Printf("%s", line);
    // The flag is set even when the run has no log, so the result still shows that something was
    // left out or changed.
    m_run.m_error_flag = 1;
}

int32_t VOldDataConversions::ProjectOfTask(int32_t task) {
    // Zero means that the task has no project or does not exist, and that answer is remembered
    // like any other. A call made before GiveTasksProjects would therefore fix a zero for the task
    // for the rest of the run.
    const auto known = m_taskProjects.find(task);
    if (known != m_taskProjects.end())
        return known->second;
    VSQLRowSet rows;
    SelectRows(m_destination, rows,
               String(u"SELECT ProjectId FROM Task WHERE Id = ") +
                   IdLiteral(m_destination, static_cast<uint32_t>(task)),
               {TYPE_REFERENCE | SQL_NULLABLE}, 0, 1);
    const int32_t project = rows.GetRowCount() == 0 || rows.GetRow(0).GetFieldAt(0).IsNull()
                                ? 0
                                : rows.GetRow(0).GetFieldAt(0).ValueInt();
    m_taskProjects[task] = project;
    return project;
}

int32_t VOldDataConversions::TaskRateOfProject(int32_t project) {
    // Projects made in this run were entered by NewProject, so the query below serves only
    // projects that came about some other way. Zero stands for a missing project or a missing
    // rate.
    const auto known = m_projectRates.find(project);
    if (known != m_projectRates.end())
        return known->second;
    VSQLRowSet rows;
    SelectRows(m_destination, rows,
               String(u"SELECT TaskRateId FROM Project WHERE Id = ") +
                   IdLiteral(m_destination, static_cast<uint32_t>(project)),
               {TYPE_REFERENCE | SQL_NULLABLE}, 0, 1);
    const int32_t rate = rows.GetRowCount() == 0 || rows.GetRow(0).GetFieldAt(0).IsNull()
                             ? 0
                             : rows.GetRow(0).GetFieldAt(0).ValueInt();
    m_projectRates[project] = rate;
    return rate;
}

int32_t VOldDataConversions::NewProject(int32_t taskRate) {
    VSQLRowSet projects(&m_destination, u"Project");
    Row& project = *projects.AddRow();
    project.GetField(u"TaskRateId").SetValue(taskRate);
    project.GetField(u"AllAssignments").SetBit(0);
    project.GetField(u"ClientBillingAllocationMethod").SetValue(0);
    // Throughout these conversions Insert gets 1 where the new row's Id is read back afterwards,
    // as on the next line, and 0 where nobody needs it.
    projects.Insert(1);
    const int32_t id = projects.GetRow(0).GetField(u"Id").ValueInt();
    // Seeds the cache of TaskRateOfProject, which spares ConvertTaskAssignments one query for each
    // new project.
    m_projectRates[id] = taskRate;
    return id;
}

void VOldDataConversions::AddPreferenceIfMissing(const char16_t* name, const char16_t* value) {
    VSQLRowSet rows(&m_destination, u"SystemPreferences");
    const VSQLChar key = VSQLChar::VSQLCharFromValue(name);
    const VSQLQuery named = WhereEqual(u"Name", key);
    // A preference that is already there stands with whatever value it has, so a company's own
    // setting is not replaced by the default. It also makes a second call for the same name
    // harmless.
    if (rows.Count(&named) > 0)
        return;
    Row& row = *rows.AddRow();
    row.GetField(u"Name").SetValue(name);
    row.GetField(u"PreferenceValue").SetValue(value);
    rows.Insert(0);
}

// --- The 3.x updates ---------------------------------------------------------------------

void VOldDataConversions::GiveAdministratorsFullTaskPaths() {
    // The update to 3.2c showed the logins admin and root expense tasks by their full path.
    for (const char16_t* login : {u"admin", u"root"}) {
        VSQLRowSet logins(&m_destination, u"Login");
        const VSQLChar name = VSQLChar::VSQLCharFromValue(login);
        const VSQLQuery named = WhereEqual(u"LoginName", name);
        logins.Select(&named, nullptr, 0, 1);
        // Neither login has to exist. A missing one is passed over without a log line.
        if (logins.GetRowCount() == 0)
            continue;
        // This is a reference into the row of the login row set, which must therefore stay alive
        // and unchanged until the preference row has been filled.
        const VSQLDatum& user = logins.GetRow(0).GetField(u"UserId");
        VSQLRowSet preferences(&m_destination, u"UserPreferences");
        const VSQLChar preference =
            VSQLChar::VSQLCharFromValue(u"ExpenseEntry.DisplayTaskFullPathName");
        const VSQLQuery held =
            WhereAnd(WhereEqual(u"UserId", user), WhereEqual(u"Name", preference));
        // A user who has the preference keeps its value, even one that switches the full path off.
        if (preferences.Count(&held) > 0)
            continue;
        Row& row = *preferences.AddRow();
        row.GetField(u"UserId").Assign(user);
        row.GetField(u"Name").SetValue(u"ExpenseEntry.DisplayTaskFullPathName");
        row.GetField(u"PreferenceValue").SetValue(u"1");
        preferences.Insert(0);
    }
}

void VOldDataConversions::AddNamingPreferences() {
    for (auto [name, value] :
         {std::pair{u"ProjectName", u"Project"}, std::pair{u"ProjectNamePlural", u"Projects"},
          std::pair{u"TaskName", u"Task"}, std::pair{u"TaskNamePlural", u"Tasks"}})
        AddPreferenceIfMissing(name, value);
}

// --- The update to 4.0 -------------------------------------------------------------------

void VOldDataConversions::GiveTasksProjects() {
    // 4.0 made each top-level task a project, holding its task rate, and gave every task of
    // its tree the project.
    const bool rated = m_run.SourceHasColumn(u"Task", u"TaskRateId");
    // The source decides which tasks are top-level. Both spellings of "no parent", null and zero,
    // are accepted, since taking only one would leave the trees of the other kind without a
    // project.
    VSQLRowSet roots(&m_source, u"Task");
    const VSQLQuery topLevel =
        WhereOr(WhereIsNull(u"ParentId"),
                WhereEqual(u"ParentId", VSQLReference::VSQLReferenceFromValue(0)));
    roots.Select(&topLevel, nullptr, 0, -1);
    int made = 0;
    for (int i = 0; i < roots.GetRowCount(); ++i) {
        const Row& root = roots.GetRow(i);
        const std::optional<int32_t> task = Mapped(u"Task", root.GetField(u"Id"));
        if (!task)
            continue;
        std::optional<int32_t> rate;
        // The task's own rate is used if the source has the column, the value is set and the rate
        // itself was copied. A gap at any of the three leads to the fallback below.
        if (const VSQLDatum* own = rated ? Value(root, u"TaskRateId") : nullptr)
            rate = Mapped(u"TaskRate", *own);
        if (!rate) {
            VSQLRowSet first;
            // The fallback is the rate with the smallest Id in the destination. MIN over an empty
            // table yields one row holding null, so the null test is what detects that there are
            // no rates.
            SelectRows(m_destination, first, u"SELECT MIN(Id) FROM TaskRate",
                       {TYPE_REFERENCE | SQL_NULLABLE}, 0, 1);
            if (first.GetRowCount() > 0 && !first.GetRow(0).GetFieldAt(0).IsNull())
                rate = first.GetRow(0).GetFieldAt(0).ValueInt();
        }
        if (!rate) {
            LogAndFlag(String().Printf(u"Task: the top-level task %d has no task rate and was "
                                       u"not made a project.",
                                       *task));
            // The tree stays without a project. Its tasks turn up again in the count at the end of
            // this method, and their clients and assignments cannot be converted.
            continue;
        }
        const int32_t project = NewProject(*rate);
        const String id = IdLiteral(m_destination, static_cast<uint32_t>(*task));
        // One statement covers the whole tree, because the copied tasks carry the Id of their
        // top-level task in RootId. The test on Id takes in the top-level task itself, whatever
        // its own RootId says.
        ExecuteStatement(m_destination,
                         String(u"UPDATE Task SET ProjectId = ") +
                             IdLiteral(m_destination, static_cast<uint32_t>(project)) +
                             u" WHERE Id = " + id + u" OR RootId = " + id);
        ++made;
    }
    if (m_run.m_log && made > 0)
        m_run.m_log->Printf("Task: %d top-level tasks were made projects, each with its tree.",
                            made);
    // Counts over all of the destination's tasks, so it also finds tasks whose root was not copied
    // or whose RootId leads to no converted root.
    const long long loose = CountRows(u"SELECT COUNT(*) FROM Task WHERE ProjectId IS NULL");
    if (loose > 0)
        LogAndFlag(
            String().Printf(u"Task: %d tasks belong to no project.", static_cast<int>(loose)));
}

void VOldDataConversions::ConvertPayrollItemsToTasks() {
    // 4.0 kept only tasks: where time was booked on payroll items, every payroll item became a
    // task under a new top-level task "Payroll Items", and every payroll timesheet with time on
    // it a task timesheet of its item's task.
    if (!HasPayrollTime(m_run))
        return;
    VSQLRowSet first;
    SelectRows(m_destination, first, u"SELECT MIN(Id) FROM TaskRate",
               {TYPE_REFERENCE | SQL_NULLABLE}, 0, 1);
    // Here a missing rate ends the migration, unlike in GiveTasksProjects: the one project made
    // next holds all payroll tasks, and without it none of the booked payroll time could be kept.
    if (first.GetRowCount() == 0 || first.GetRow(0).GetFieldAt(0).IsNull())
        throw VMigratorException(u"No TaskRate entries");
    const int32_t rate = first.GetRow(0).GetFieldAt(0).ValueInt();
    const int32_t project = NewProject(rate);

    String rootName(u"Payroll Items");
    // If a top-level task "Payroll Items" exists, the first round tries "Payroll Items (2)", the
    // next "Payroll Items (3)", until none matches. Case is ignored, so "payroll items" also
    // counts as taken.
    for (int n = 2; CountRows(String(u"SELECT COUNT(*) FROM Task WHERE ParentId IS NULL AND "
                                     u"LOWER(Name) = LOWER(") +
                              TextLiteral(m_destination, rootName) + u")") > 0;
         ++n)
        rootName = String(u"Payroll Items (") + Vantrel::DecimalText(n) + u")";
    VSQLRowSet rootRows(&m_destination, u"Task");
    Row& root = *rootRows.AddRow();
    SetNewTaskColumns(root);
    root.GetField(u"ProjectId").SetValue(project);
    root.GetField(u"Name").SetValue(rootName);
    root.GetField(u"HierarchyTaskName").SetValue(rootName);
    root.GetField(u"TaskCode").SetValue(u"PAY");
    // The top-level task only gathers the items, so no time may be booked on it directly.
    root.GetField(u"TimeEntryAllowed").SetBit(0);
    {
        // Taken from the system clock without a time zone, so this is the day in UTC and may
        // differ from the local one around midnight.
        const auto today = std::chrono::year_month_day(
            std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
        VSQLDate date(static_cast<int>(today.year()), static_cast<int>(unsigned(today.month())),
                      static_cast<int>(unsigned(today.day())));
        root.GetField(u"EntryStartDate").Assign(date);
        root.GetField(u"EntryEndDate").Assign(date);
    }
    rootRows.Insert(1);
    const int32_t rootId = rootRows.GetRow(0).GetField(u"Id").ValueInt();
    const String rootLiteral = IdLiteral(m_destination, static_cast<uint32_t>(rootId));
    // A top-level task names itself as its root, but its Id is known only after the insert, hence
    // this second statement. The items below can set RootId at once.
    ExecuteStatement(m_destination, String(u"UPDATE Task SET RootId = ") + rootLiteral +
                                        u" WHERE Id = " + rootLiteral);

    // The payroll tree, parents before children, siblings in their old order.
    // The columns the 4.0 update copied into the tasks are not described (the 3.x updates in
    // place read the described ones); each is read where the database has it.
    const struct {
        const char16_t* name;
        int type;
    } columns[] = {{u"Id", TYPE_REFERENCE},
                   {u"ParentId", TYPE_REFERENCE | SQL_NULLABLE},
                   {u"Name", TYPE_TEXT | SQL_NULLABLE},
                   {u"Description", TYPE_TEXT | SQL_NULLABLE},
                   {u"PayrollCode", TYPE_TEXT | SQL_NULLABLE},
                   {u"TimeEntryAllowed", TYPE_INT | SQL_NULLABLE},
                   {u"EntryStartDate", TYPE_DATE | SQL_NULLABLE},
                   {u"EntryEndDate", TYPE_DATE | SQL_NULLABLE},
                   {u"ClosedCount", TYPE_INT | SQL_NULLABLE},
                   {u"HierarchyLevel", TYPE_TEXT | SQL_NULLABLE}};
    enum { kId, kParent, kName, kDescription, kCode, kAllowed, kStart, kEnd, kClosed, kLevel };
    String select(u"SELECT ");
    bool firstColumn = true;
    for (const auto& column : columns) {
        bool present = true;
        // WHERE 1 = 0 returns no rows but still makes the database resolve the column name, so a
        // missing column shows as an exception and costs no data transfer.
        try {
            VSQLRowSet probe;
            SelectRows(m_source, probe,
                       String(u"SELECT ") + column.name + u" FROM PayrollItem WHERE 1 = 0",
                       {column.type});
        } catch (const Vantrel::Exception&) {
            present = false;
        }
        // A missing column is replaced by NULL instead of being left out. That keeps the positions
        // of the others, so the enum's indexes hold for any source.
        select += String(firstColumn ? u"" : u", ") + (present ? column.name : u"NULL");
        firstColumn = false;
    }
    VSQLRowSet items;
    SelectRows(m_source, items, select + u" FROM PayrollItem ORDER BY Id",
               {columns[0].type, columns[1].type, columns[2].type, columns[3].type, columns[4].type,
                columns[5].type, columns[6].type, columns[7].type, columns[8].type,
                columns[9].type});
    auto at = [&](const Row& item, int column) -> const VSQLDatum* {
        const VSQLDatum& value = item.GetFieldAt(column);
        return value.IsNull() ? nullptr : &value;
    };
    // The row indexes are sorted rather than the rows, which stay where the select put them.
    std::vector<int> order(static_cast<size_t>(items.GetRowCount()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    auto level = [&](int i) {
        const VSQLDatum* text = at(items.GetRow(i), kLevel);
        // An item without a level compares as empty text and comes first among the items.
        return text ? text->Format() : String();
    };
    // The rows were read in Id order and the sort is stable, so items of equal level keep that
    // order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return level(a).Compare(level(b)) < 0; });
    struct Node {
        int32_t task;
        String path;
        // An item directly below "Payroll Items" has that task's id alone here; an item below that
        // one has two ids, the top-level task first.
        std::vector<int32_t> ancestors; // from the project's root task down to the node
    };
    std::map<uint32_t, Node> nodes;
    // Key 0 stands for the top-level task. Items with a null or zero parent look up 0 and so land
    // directly below it, with no special case in the loop.
    nodes[0] = {rootId, rootName, {}};
    std::set<std::pair<int32_t, std::u16string>> siblings;
    std::vector<int> waiting = order;
    // Items are placed in rounds, since the level texts need not put every parent first. If child
    // C stands before its parent P, round one defers C and places P, and round two finds P's task
    // and places C.
    while (!waiting.empty()) {
        std::vector<int> later;
        for (int i : waiting) {
            const Row& item = items.GetRow(i);
            const VSQLDatum* parentValue = at(item, kParent);
            const uint32_t parentKey = parentValue ? parentValue->Value() : 0;
            const auto parent = nodes.find(parentKey);
            if (parent == nodes.end()) {
                later.push_back(i);
                continue;
            }
            // The reference stays valid when the new node is added further down, because a
            // std::map does not move its elements on insertion.
            const Node& up = parent->second;
            String name = (at(item, kName) ? item.GetFieldAt(kName).Format().Trim() : String());
            // Names are unique among a task's children.
            const String base = name;
            // The set holds the parent task with the lower-case name, and insert reports whether
            // the pair was new. After "Leave", a sibling "leave" fails once, becomes "leave (2)"
            // and is accepted; the same name below another parent is no clash.
            for (int n = 2;
                 !siblings.insert({up.task, std::u16string(name.ToLower().GetView())}).second; ++n)
                name = base + u" (" + Vantrel::DecimalText(n) + u")";
            // Compared with the trimmed name, so surrounding blanks that were removed are not
            // reported as a change.
            if (name.Compare(base) != 0)
                LogAndFlag(String().Printf(u"A duplicate task name was found and has been "
                                           u"changed: '%s' to '%s'",
                                           base, name));
            VSQLRowSet taskRows(&m_destination, u"Task");
            Row& task = *taskRows.AddRow();
            SetNewTaskColumns(task);
            task.GetField(u"ProjectId").SetValue(project);
            task.GetField(u"ParentId").SetValue(up.task);
            task.GetField(u"RootId").SetValue(rootId);
            task.GetField(u"Name").SetValue(name);
            // Built from the parent's final name, including a number added for uniqueness. An item
            // "Leave" holding "Sick" gives "Payroll Items / Leave / Sick" when the top-level name
            // was free.
            const String path = up.path + u" / " + name;
            task.GetField(u"HierarchyTaskName").SetValue(path);
            // Longer descriptions are cut to 255 characters. Here and in the tests that follow, a
            // value the source lacks leaves the default set by SetNewTaskColumns in place.
            if (const VSQLDatum* text = at(item, kDescription))
                task.GetField(u"Description").SetValue(text->Format().Left(255));
            if (const VSQLDatum* code = at(item, kCode))
                task.GetField(u"TaskCode").SetValue(code->Format());
            if (const VSQLDatum* allowed = at(item, kAllowed))
                task.GetField(u"TimeEntryAllowed").SetBit(allowed->Value() != 0 ? 1 : 0);
            if (const VSQLDatum* start = at(item, kStart))
                task.GetField(u"EntryStartDate").Assign(*start);
            if (const VSQLDatum* end = at(item, kEnd))
                task.GetField(u"EntryEndDate").Assign(*end);
            if (const VSQLDatum* closed = at(item, kClosed))
                task.GetField(u"ClosedCount").SetValue(closed->ValueInt());
            std::vector<int32_t> ancestors = up.ancestors;
            ancestors.push_back(up.task);
            // For an item directly below the top-level task LevelCount is 1 and Level1 is that
            // task; one step deeper it is 2, with the parent item in Level2. There are ten Level
            // columns, so the loop stops there while the count goes on.
            task.GetField(u"LevelCount").SetValue(static_cast<int32_t>(ancestors.size()));
            for (size_t a = 0; a < ancestors.size() && a < 10; ++a)
                task.GetField(String(u"Level") + Vantrel::DecimalText(static_cast<int>(a + 1)))
                    .SetValue(ancestors[a]);
            // Each task is inserted by itself, because its Id is needed as ParentId by the items
            // below it.
            taskRows.Insert(1);
            nodes[item.GetFieldAt(kId).Value()] = {taskRows.GetRow(0).GetField(u"Id").ValueInt(),
                                                   path, std::move(ancestors)};
        }
        // A round that placed nothing would repeat forever. It means that the remaining items name
        // a parent that does not exist or refer to each other in a circle.
        if (later.size() == waiting.size())
            throw VMigratorException(
                u"ParentId points to non-existant record or HierarchyLevel is incorrect.");
        waiting = std::move(later);
    }
    // Called once after the loop, when the complete payroll tree is in the table.
    m_run.UpdateHierarchy(m_destination, u"Task", false, 1, 0);
    LogRead(u"PayrollItem", items.GetRowCount());
    std::map<uint32_t, int32_t> tasks;
    for (const auto& [item, node] : nodes)
        if (item != 0)
            tasks[item] = node.task;
    MovePayrollTime(tasks);
}

void VOldDataConversions::MovePayrollTime(const std::map<uint32_t, int32_t>& tasks) {
    // The payroll timesheets with time on them, and their entries.
    VSQLRowSet entries(&m_source, u"TimesheetEntry");
    const VSQLQuery payroll =
        WhereAnd(WhereIsNull(u"TaskTimesheetId"), WhereIsNotNull(u"PayrollTimesheetId"));
    entries.Select(&payroll, nullptr, 0, -1);
    std::map<uint32_t, std::vector<int32_t>> bySheet;
    for (int i = 0; i < entries.GetRowCount(); ++i) {
        const Row& entry = entries.GetRow(i);
        // Entries that were not copied are passed over. A sheet whose entries were all passed over
        // gets no group here, so no task timesheet is made for it.
        if (const std::optional<int32_t> copied = Mapped(u"TimesheetEntry", entry.GetField(u"Id")))
            bySheet[entry.GetField(u"PayrollTimesheetId").Value()].push_back(*copied);
    }
    VSQLRowSet sheets(&m_source, u"PayrollTimesheet");
    sheets.Select(nullptr, nullptr, 0, -1);
    // An index from the sheet's source Id to its row, so that the loop below needs no query for
    // each sheet.
    std::map<uint32_t, int> sheetRows;
    for (int i = 0; i < sheets.GetRowCount(); ++i)
        sheetRows[sheets.GetRow(i).GetField(u"Id").Value()] = i;
    int converted = 0;
    for (const auto& [sheet, copies] : bySheet) {
        const auto found = sheetRows.find(sheet);
        // The entries of a sheet that is missing keep their null TaskTimesheetId, and Run counts
        // them at the end. The same holds when the period is not found further down.
        if (found == sheetRows.end()) {
            LogAndFlag(String().Printf(
                u"Record in TimesheetEntry pointed at non-existant PayrollTimesheet Id: %d",
                static_cast<int>(sheet)));
            continue;
        }
        const Row& row = sheets.GetRow(found->second);
        const VSQLDatum* itemId = Value(row, u"PayrollItemId");
        const auto item = itemId ? tasks.find(itemId->Value()) : tasks.end();
        // Every payroll item was turned into a task before, so an item that is missing from the
        // map means inconsistent source data, and the migration stops instead of dropping booked
        // time.
        if (item == tasks.end())
            throw VMigratorException(u"PayrollTimesheet references unseen PayrollItem");
        const std::optional<int32_t> period =
            Mapped(u"ReportPeriod", row.GetField(u"ReportPeriodId"));
        if (!period) {
            LogAndFlag(String().Printf(
                u"Record in PayrollTimesheet pointed at non-existant ReportPeriod Id: %d",
                row.GetField(u"ReportPeriodId").IsNull()
                    ? 0
                    : row.GetField(u"ReportPeriodId").ValueInt()));
            continue;
        }
        // Each payroll sheet gets a task timesheet of its own. No existing sheet of the same task
        // and period is looked for.
        VSQLRowSet taskSheets(&m_destination, u"TaskTimesheet");
        Row& taskSheet = *taskSheets.AddRow();
        taskSheet.GetField(u"TaskId").SetValue(item->second);
        taskSheet.GetField(u"ReportPeriodId").SetValue(*period);
        taskSheet.GetField(u"Billable").SetValue(0);
        taskSheets.Insert(1);
        const String sheetLiteral = Literal(m_destination, taskSheets.GetRow(0).GetField(u"Id"));
        // The ids are those of the copied entries, so the statements touch exactly the entries
        // that belonged to this payroll sheet.
        for (int32_t copy : copies)
            ExecuteStatement(m_destination,
                             String(u"UPDATE TimesheetEntry SET TaskTimesheetId = ") +
                                 sheetLiteral + u" WHERE Id = " +
                                 IdLiteral(m_destination, static_cast<uint32_t>(copy)));
        ++converted;
    }
    LogRead(u"PayrollTimesheet", sheets.GetRowCount());
    // Sheets without time were never in the groups and count as not migrated too, so this line can
    // appear although no time was lost.
    if (converted < sheets.GetRowCount())
        LogAndFlag(String().Printf(u"PayrollTimesheet: %d of %d rows were not migrated (no "
                                   u"payroll time on them, or their period was not migrated).",
                                   sheets.GetRowCount() - converted, sheets.GetRowCount()));
}

void VOldDataConversions::FillTaskLevels() {
    // 4.0 stored with every task the number of its ancestors and their ids, top first. It
    // allowed four and lifted deeper tasks; today's ten keep every tree of fewer levels as it was.
    VSQLRowSet tasks;
    SelectRows(m_destination, tasks, u"SELECT Id, ParentId FROM Task ORDER BY Id",
               {TYPE_REFERENCE, TYPE_REFERENCE | SQL_NULLABLE});
    // The whole parent relation is held in memory, so walking up from each task needs no further
    // query. Zero stands for no parent.
    std::map<int32_t, int32_t> parents;
    for (int i = 0; i < tasks.GetRowCount(); ++i) {
        const Row& task = tasks.GetRow(i);
        parents[task.GetFieldAt(0).ValueInt()] =
            task.GetFieldAt(1).IsNull() ? 0 : task.GetFieldAt(1).ValueInt();
    }
    int tooDeep = 0;
    for (const auto& [task, parent] : parents) {
        std::vector<int32_t> ancestors;
        // The bound on the size ends the walk if parents form a circle: with 20 tasks it stops
        // after at most 21 steps, more than any proper chain could have.
        for (int32_t up = parent; up != 0 && ancestors.size() <= parents.size();) {
            ancestors.push_back(up);
            const auto next = parents.find(up);
            // A parent that is not in the table still counts as an ancestor, but the walk ends
            // with it.
            up = next == parents.end() ? 0 : next->second;
        }
        // The walk collects from the bottom up, while Level1 must be the top. For task 9 below 5
        // below 2 it collects 5, 2 and turns them into 2, 5, giving LevelCount 2, Level1 = 2 and
        // Level2 = 5.
        std::reverse(ancestors.begin(), ancestors.end());
        if (ancestors.size() > 10) {
            ++tooDeep;
            // No statement is issued for such a task, because ten columns cannot hold its chain.
            continue;
        }
        String update = String(u"UPDATE Task SET LevelCount = ") +
                        Vantrel::DecimalText(static_cast<int>(ancestors.size()));
        // All ten columns are written each time. Those past the task's depth are set to NULL, so
        // no id from an earlier state can remain behind the last valid level.
        for (size_t level = 0; level < 10; ++level)
            update += String(u", Level") + Vantrel::DecimalText(static_cast<int>(level + 1)) +
                      u" = " +
                      (level < ancestors.size()
                           ? IdLiteral(m_destination, static_cast<uint32_t>(ancestors[level]))
                           : String(u"NULL"));
        ExecuteStatement(m_destination, update + u" WHERE Id = " +
                                            IdLiteral(m_destination, static_cast<uint32_t>(task)));
    }
    if (tooDeep > 0)
        LogAndFlag(String().Printf(u"Task: %d tasks lie deeper than ten levels below their "
                                   u"project and keep the levels they had.",
                                   tooDeep));
}

void VOldDataConversions::ConvertProjectClients() {
    // A 3.x project (a top-level task) named its clients in TaskUnit; 4.0 kept one client per
    // project and dropped the links of a project that had several.
    if (!m_run.SourceHas(u"TaskUnit"))
        return;
    VSQLRowSet links(&m_source, u"TaskUnit");
    links.Select(nullptr, nullptr, 0, -1);
    // A set, because several tasks of one tree may name the same client. Repeated links then count
    // as one client and do not make the project look as if it had several.
    std::map<int32_t, std::set<int32_t>> clients;
    std::map<int32_t, uint32_t> sourceTasks;
    int leftOut = 0;
    for (int i = 0; i < links.GetRowCount(); ++i) {
        const Row& link = links.GetRow(i);
        const std::optional<int32_t> task = Mapped(u"Task", link.GetField(u"TaskId"));
        const std::optional<int32_t> unit = Mapped(u"Unit", link.GetField(u"UnitId"));
        // Any task leads to its project here, not just a top-level one, so links on lower tasks
        // count for the project as well.
        const int32_t project = task ? ProjectOfTask(*task) : 0;
        if (project == 0 || !unit) {
            ++leftOut;
            continue;
        }
        clients[project].insert(*unit);
        // Kept for the message below, which should name a task the user knows from the source. If
        // several tasks link to the project, the last one read is named.
        sourceTasks[project] = link.GetField(u"TaskId").Value();
    }
    for (const auto& [project, units] : clients) {
        if (units.size() > 1) {
            LogAndFlag(String().Printf(
                u"ProjectId %d had multiple clients.  Multiple clients per project are no longer "
                u"supported, so the project is no longer associated with any clients.",
                static_cast<int>(sourceTasks[project])));
            continue;
        }
        VSQLRowSet rows(&m_destination, u"ProjectClient");
        Row& row = *rows.AddRow();
        row.GetField(u"ProjectId").SetValue(project);
        // The set holds exactly one unit at this point: an entry is created only together with its
        // first unit, and larger sets were dropped above.
        row.GetField(u"UnitId").SetValue(*units.begin());
        // The whole of the project, as a client added without a percentage.
        row.GetField(u"BillingPercentage").SetFromText(u"1");
        rows.Insert(0);
    }
    LogRead(u"TaskUnit", links.GetRowCount());
    if (leftOut > 0)
        LogAndFlag(String().Printf(u"TaskUnit: %d of %d rows were not migrated", leftOut,
                                   links.GetRowCount()));
}

void VOldDataConversions::FlattenClientUnits() {
    // 4.0 kept the clients in one level below the client root: a client below another moved up
    // to the root, named by its path ("A / B / C").
    const int32_t root = static_cast<int32_t>(m_run.GetClientRootId());
    // Zero means that there is no client root, and so no tree to flatten.
    if (root == 0)
        return;
    VSQLRowSet units;
    SelectRows(m_destination, units,
               String(u"SELECT Id, ParentId, Name FROM Unit WHERE RootId = ") +
                   IdLiteral(m_destination, static_cast<uint32_t>(root)) + u" ORDER BY Id",
               {TYPE_REFERENCE, TYPE_REFERENCE | SQL_NULLABLE, TYPE_TEXT | SQL_NULLABLE});
    struct Client {
        int32_t parent;
        String name;
    };
    // The names and parents as they were before the first move. Paths are built from this copy
    // alone, so a parent that has already been moved and renamed still contributes its old name
    // and its old place.
    std::map<int32_t, Client> clients;
    for (int i = 0; i < units.GetRowCount(); ++i) {
        const Row& unit = units.GetRow(i);
        clients[unit.GetFieldAt(0).ValueInt()] = {
            unit.GetFieldAt(1).IsNull() ? 0 : unit.GetFieldAt(1).ValueInt(),
            unit.GetFieldAt(2).IsNull() ? String() : unit.GetFieldAt(2).Format()};
    }
    int moved = 0;
    for (const auto& [id, client] : clients) {
        // Left alone are the root itself, the units already directly below it and those without a
        // parent.
        if (id == root || client.parent == root || client.parent == 0)
            continue;
        String path = client.name;
        size_t steps = 0;
        // For C below B below A below the root, the path grows from "C" to "B / C" to "A / B / C"
        // and the walk stops at the root, whose name is not included. The step count ends the walk
        // if the parents form a circle.
        for (int32_t up = client.parent; up != root && up != 0 && steps++ <= clients.size();) {
            const auto parent = clients.find(up);
            if (parent == clients.end())
                break;
            path = parent->second.name + u" / " + path;
            up = parent->second.parent;
        }
        ExecuteStatement(m_destination, String(u"UPDATE Unit SET ParentId = ") +
                                            IdLiteral(m_destination, static_cast<uint32_t>(root)) +
                                            u", Name = " + TextLiteral(m_destination, path) +
                                            u" WHERE Id = " +
                                            IdLiteral(m_destination, static_cast<uint32_t>(id)));
        ++moved;
    }
    if (moved == 0)
        return;
    // The parents were changed by plain SQL, so the stored hierarchy has to be brought in line
    // afterwards. If nothing moved, the return above spares this.
    m_run.UpdateHierarchy(m_destination, u"Unit", false, 1, 0);
    LogAndFlag(String().Printf(u"Unit: %d clients below other clients were moved directly below "
                               u"the client root, each named by its path.",
                               moved));
}

void VOldDataConversions::ConvertTaskAssignments() {
    // 4.0 assigned users, units and employee types to projects rather than tasks, each
    // assignment with a rate type of the project's task rate.
    std::set<std::pair<int32_t, int32_t>> users;
    // Pairs of project and subject already assigned in this call, kept separately for users and
    // units because their ids may coincide.
    std::set<std::pair<int32_t, int32_t>> units;
    std::set<int32_t> everybody;
    auto assign = [&](bool unit, int32_t project, int32_t subject) {
        auto& held = unit ? units : users;
        // Assignments were made per task, so a user on three tasks of one project comes here three
        // times. The first call inserts and the others return, which avoids duplicate rows in both
        // tables.
        if (!held.insert({project, subject}).second)
            return;
        const String projectLiteral = IdLiteral(m_destination, static_cast<uint32_t>(project));
        const String subjectLiteral = IdLiteral(m_destination, static_cast<uint32_t>(subject));
        const String rateLiteral =
            IdLiteral(m_destination, static_cast<uint32_t>(TaskRateOfProject(project)));
        // An assignment consists of two rows, one that links the subject to the project and one
        // that gives it a rate type under the project's task rate. Both are written for each new
        // pair.
        ExecuteStatement(m_destination,
                         String(unit ? u"INSERT INTO UnitProjectAssignments (ProjectId, UnitId)"
                                     : u"INSERT INTO UserProjectAssignments (ProjectId, UserId)") +
                             u" VALUES (" + projectLiteral + u", " + subjectLiteral + u")");
        ExecuteStatement(m_destination, String(unit ? u"INSERT INTO ProjectUnitRateType (UnitId"
                                                    : u"INSERT INTO ProjectUserRateType (UserId") +
                                            u", ProjectId, RateTypeId, TaskRateId) VALUES (" +
                                            subjectLiteral + u", " + projectLiteral + u", 1, " +
                                            rateLiteral + u")");
    };
    // One source table of assignments and how to read it. The four differ only in the column that
    // names who is assigned and the id map that column needs.
    struct Pass {
        const char16_t* table;
        const char16_t* subject;      // the column of the one assigned, none for everybody
        const char16_t* subjectTable; // whose id map translates it
        const char16_t* missing;      // the log line of a row whose task is gone
    };
    // Single users go before employee types. Both end up in the same set of user pairs, so a user
    // reached both ways is assigned once.
    const Pass passes[] = {
        {u"UserTaskAssignments", u"UserId", u"UserInfo",
         u"A UserTaskAssignment record pointed to a non-existant task."},
        {u"UnitTaskAssignments", u"UnitId", u"Unit",
         u"A UnitTaskAssignment record pointed to a non-existant task."},
        {u"EmployeeTypeTaskAssignments", u"EmployeeTypeId", u"EmployeeType",
         u"An EmployeeTypeTaskAssignment record pointed to a non-existant task."},
        {u"AllTaskAssignments", nullptr, nullptr,
         u"An AllTaskAssignments record pointed to a non-existant task."},
    };
    for (const Pass& pass : passes) {
        if (!m_run.SourceHas(pass.table))
            continue;
        VSQLRowSet rows(&m_source, pass.table);
        rows.Select(nullptr, nullptr, 0, -1);
        int leftOut = 0;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            const std::optional<int32_t> task = Mapped(u"Task", row.GetField(u"TaskId"));
            const int32_t project = task ? ProjectOfTask(*task) : 0;
            // Zero covers a task that was not copied and a task without a project. Both are logged
            // with the same line, once for each row.
            if (project == 0) {
                LogAndFlag(String(pass.missing));
                ++leftOut;
                continue;
            }
            if (pass.subject == nullptr) {
                // Several tasks of a project may be open to everybody, but the project needs its
                // flag and its rate row just once.
                if (!everybody.insert(project).second)
                    continue;
                const String projectLiteral =
                    IdLiteral(m_destination, static_cast<uint32_t>(project));
                ExecuteStatement(m_destination,
                                 String(u"UPDATE Project SET AllAssignments = 1 WHERE Id = ") +
                                     projectLiteral);
                ExecuteStatement(m_destination,
                                 String(u"INSERT INTO ProjectAllRateType (ProjectId, RateTypeId, "
                                        u"TaskRateId) VALUES (") +
                                     projectLiteral + u", 1, " +
                                     IdLiteral(m_destination,
                                               static_cast<uint32_t>(TaskRateOfProject(project))) +
                                     u")");
                continue;
            }
            const std::optional<int32_t> subject =
                Mapped(pass.subjectTable, row.GetField(pass.subject));
            if (!subject) {
                ++leftOut;
                continue;
            }
            // Employee types are no longer assigned themselves, so the type is resolved here into
            // the users that have it now; users who get the type later are not included.
            if (String(pass.subject).EqualsText(u"EmployeeTypeId")) {
                // The users whose timesheets are of the employee type.
                VSQLRowSet configs;
                // Read from the destination with the translated type id, so the timesheet
                // configurations must have been copied before. A type without users assigns nobody
                // and is not counted as left out.
                SelectRows(m_destination, configs,
                           String(u"SELECT UserId FROM TimesheetUserConfig WHERE EmployeeTypeId "
                                  u"= ") +
                               IdLiteral(m_destination, static_cast<uint32_t>(*subject)) +
                               u" ORDER BY UserId",
                           {TYPE_REFERENCE});
                for (int c = 0; c < configs.GetRowCount(); ++c)
                    assign(false, project, configs.GetRow(c).GetFieldAt(0).ValueInt());
                continue;
            }
            assign(String(pass.subject).EqualsText(u"UnitId"), project, *subject);
        }
        LogRead(pass.table, rows.GetRowCount());
        if (leftOut > 0)
            LogAndFlag(String().Printf(u"%s: %d of %d rows were not migrated", String(pass.table),
                                       leftOut, rows.GetRowCount()));
    }
}

namespace {

// Adds a substitute with timesheet rights (a time keeper) or approval rights (a forward); a
// missing start or end is open.
void AddSubstitute(ISQLDatabase& destination, bool approvals, int32_t user, int32_t substitute,
                   const VSQLDatum* start, const VSQLDatum* end) {
    VSQLRowSet rows(&destination, u"SubstituteUsers");
    Row& row = *rows.AddRow();
    row.GetField(u"UserId").SetValue(user);
    row.GetField(u"SubstituteUserId").SetValue(substitute);
    // Open ends are stored as the minimum and maximum date instead of null, so the range
    // comparisons in the conversions below work without a special case.
    row.GetField(u"StartDate").Assign(start ? *start : VSQLDatum::MinDate());
    row.GetField(u"EndDate").Assign(end ? *end : VSQLDatum::MaxDate());
    // The flag selects one of two pairs of rights. A time keeper's row gets the two timesheet bits
    // and a forward's row the two approval bits, with the rest set to zero in either case.
    row.GetField(u"TimesheetAccess").SetBit(approvals ? 0 : 1);
    row.GetField(u"TimesheetNotify").SetBit(approvals ? 0 : 1);
    row.GetField(u"ApprovalsAccess").SetBit(approvals ? 1 : 0);
    row.GetField(u"ApprovalsNotify").SetBit(approvals ? 1 : 0);
    for (const char16_t* bit : {u"ExpenseAccess", u"FullAccess", u"ExpenseNotify", u"FullNotify"})
        row.GetField(bit).SetBit(0);
    rows.Insert(0);
}

VSQLQuery SubstitutesOf(int32_t user, int32_t substitute) {
    // The pair has a direction: rows in which the second user is represented by the first do not
    // match.
    return WhereAnd(
        WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(user))),
        WhereEqual(u"SubstituteUserId",
                   VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(substitute))));
}

} // namespace

void VOldDataConversions::ConvertTimekeepers() {
    // 4.0 made each departmental time keeper of a user a substitute with timesheet rights from
    // the beginning up to the expiry, beside the substitute rows the user had already.
    if (!m_run.SourceHas(u"DepartmentalTimekeepers"))
        return;
    VSQLRowSet keepers(&m_source, u"DepartmentalTimekeepers");
    keepers.Select(nullptr, nullptr, 0, -1);
    // A link names a row of DepartmentalTimekeepers and not a user, so the keeper's user is found
    // in two steps, through this index and then through the id map.
    std::map<uint32_t, int> keeperRows;
    for (int i = 0; i < keepers.GetRowCount(); ++i)
        keeperRows[keepers.GetRow(i).GetField(u"Id").Value()] = i;
    LogRead(u"DepartmentalTimekeepers", keepers.GetRowCount());
    if (!m_run.SourceHas(u"UserTimekeeper"))
        return;
    // The expiry is read where the database has it (it is not described, so that the release
    // probe does not ask for it).
    VSQLRowSet links;
    try {
        SelectRows(m_source, links, u"SELECT UserId, TimekeeperId, Expiry FROM UserTimekeeper",
                   {TYPE_REFERENCE | SQL_NULLABLE, TYPE_REFERENCE | SQL_NULLABLE,
                    TYPE_DATE | SQL_NULLABLE});
    } catch (const Vantrel::Exception&) {
        // The second statement puts NULL in the place of the expiry. The loop can then read the
        // same three positions, and every link runs without an end.
        SelectRows(m_source, links, u"SELECT UserId, TimekeeperId, NULL FROM UserTimekeeper",
                   {TYPE_REFERENCE | SQL_NULLABLE, TYPE_REFERENCE | SQL_NULLABLE,
                    TYPE_DATE | SQL_NULLABLE});
    }
    int leftOut = 0;
    for (int i = 0; i < links.GetRowCount(); ++i) {
        const Row& link = links.GetRow(i);
        const auto keeperRow = link.GetFieldAt(1).IsNull()
                                   ? keeperRows.end()
                                   : keeperRows.find(link.GetFieldAt(1).Value());
        // An absent reference was turned into the end position above, so it is reported with the
        // same line as one that leads nowhere.
        if (keeperRow == keeperRows.end()) {
            LogAndFlag(String(u"A UserTimekeeper record pointed to a non-existant timekeeper."));
            ++leftOut;
            continue;
        }
        const std::optional<int32_t> user = Mapped(u"UserInfo", link.GetFieldAt(0));
        const std::optional<int32_t> keeper =
            Mapped(u"UserInfo", keepers.GetRow(keeperRow->second).GetField(u"UserId"));
        if (!user || !keeper) {
            ++leftOut;
            continue;
        }
        const VSQLDatum* expiry = link.GetFieldAt(2).IsNull() ? nullptr : &link.GetFieldAt(2);
        VSQLRowSet existing(&m_destination, u"SubstituteUsers");
        const VSQLQuery pair = SubstitutesOf(*user, *keeper);
        existing.Select(&pair, nullptr, 0, -1);
        // The range can be fitted around one existing row but not around several, so these are
        // replaced by a single row from the minimum date to the expiry. The other rights the
        // deleted rows held go with them.
        if (existing.GetRowCount() > 1) {
            LogAndFlag(String().Printf(u"There was more than one substitute user record found "
                                       u"for UserId %d / SubstituteUserId %d.  They have been "
                                       u"deleted.",
                                       *user, *keeper));
            m_destination.DeleteWhere(u"SubstituteUsers", pair);
            AddSubstitute(m_destination, false, *user, *keeper, nullptr, expiry);
            continue;
        }
        if (existing.GetRowCount() == 0) {
            AddSubstitute(m_destination, false, *user, *keeper, nullptr, expiry);
            continue;
        }
        // The keeper's range, from the beginning to the expiry, less the existing row's.
        const VSQLDatum start = existing.GetRow(0).GetField(u"StartDate");
        const VSQLDatum end = existing.GetRow(0).GetField(u"EndDate");
        const auto last = expiry ? DayOf(*expiry) : DayOf(VSQLDatum::MaxDate());
        // The keeper's range ends before the existing row starts, so it is added whole. Without
        // this test the part before the row would be stretched up to the row's start, beyond the
        // expiry.
        if (last < DayOf(start)) {
            AddSubstitute(m_destination, false, *user, *keeper, nullptr, expiry);
            continue;
        }
        // An existing row from the beginning leaves nothing before it.
        if (DayOf(start) > DayOf(VSQLDatum::MinDate())) {
            const VSQLDatum before = start.PreviousDay();
            AddSubstitute(m_destination, false, *user, *keeper, nullptr, &before);
        }
        // An expiry inside the existing row adds nothing after it. A row that ends at the maximum
        // date never gets here, so NextDay always has a day to return.
        if (last > DayOf(end)) {
            const VSQLDatum after = end.NextDay();
            AddSubstitute(m_destination, false, *user, *keeper, &after, expiry);
        }
    }
    LogRead(u"UserTimekeeper", links.GetRowCount());
    if (leftOut > 0)
        LogAndFlag(String().Printf(u"UserTimekeeper: %d of %d rows were not migrated", leftOut,
                                   links.GetRowCount()));
}

void VOldDataConversions::ConvertApprovalForwards() {
    // 4.0 gave the one an approver forwarded to the approver's approval rights, extending the
    // substitute rows the two had and covering the time after them.
    if (!m_run.SourceHas(u"ApprovalForward"))
        return;
    VSQLRowSet forwards(&m_source, u"ApprovalForward");
    forwards.Select(nullptr, nullptr, 0, -1);
    int leftOut = 0;
    for (int i = 0; i < forwards.GetRowCount(); ++i) {
        const Row& forward = forwards.GetRow(i);
        const std::optional<int32_t> approver =
            Mapped(u"UserInfo", forward.GetField(u"ApproverId"));
        const std::optional<int32_t> to = Mapped(u"UserInfo", forward.GetField(u"ForwardToId"));
        if (!approver || !to) {
            ++leftOut;
            continue;
        }
        VSQLRowSet existing(&m_destination, u"SubstituteUsers");
        const VSQLQuery pair = SubstitutesOf(*approver, *to);
        existing.Select(&pair, nullptr, 0, -1);
        if (existing.GetRowCount() == 0) {
            // With no row for the pair yet, the approval rights hold without limit in both
            // directions.
            AddSubstitute(m_destination, true, *approver, *to, nullptr, nullptr);
            continue;
        }
        // Index of the row that ends last. Every row is given the approval bits on the way, while
        // the time to be added depends on this one row alone.
        int latest = 0;
        for (int r = 0; r < existing.GetRowCount(); ++r) {
            Row& row = existing.GetRow(r);
            row.GetField(u"ApprovalsAccess").SetBit(1);
            row.GetField(u"ApprovalsNotify").SetBit(1);
            if (DayOf(row.GetField(u"EndDate")) >
                DayOf(existing.GetRow(latest).GetField(u"EndDate")))
                latest = r;
        }
        // The changed bits are written before the new row is added. The end date is then copied,
        // so it no longer depends on the row set.
        existing.Update();
        const VSQLDatum end = existing.GetRow(latest).GetField(u"EndDate");
        // If the last row ends on day 200, a new row runs from day 201 to the maximum date. If it
        // already reaches the maximum there is nothing left to cover, and no day after it.
        if (DayOf(end) < DayOf(VSQLDatum::MaxDate())) {
            const VSQLDatum after = end.NextDay();
            AddSubstitute(m_destination, true, *approver, *to, &after, nullptr);
        }
    }
    LogRead(u"ApprovalForward", forwards.GetRowCount());
    if (leftOut > 0)
        LogAndFlag(String().Printf(u"ApprovalForward: %d of %d rows were not migrated", leftOut,
                                   forwards.GetRowCount()));
}

void VOldDataConversions::AddDateFormatPreference() {
    // Read as a date pattern of the Microsoft C runtime, this is the full month name, the day and
    // the four-digit year; the # drops the leading zero, giving 5 and not 05.
    AddPreferenceIfMissing(u"UserPrefs.DateFormat", u"%B %#d, %Y");
}

// --- The updates to 4.1 ------------------------------------------------------------------

void VOldDataConversions::NameLastAccessTemplates() {
    // 4.1 rewrote "$LASTACCESSINFO" in the template bodies; today's templates keep their texts
    // elsewhere, per language, and the copy keeps the new company's own.
    if (!m_run.SourceHas(u"EmailNotifyTmplt") ||
        !m_run.SourceHasColumn(u"EmailNotifyTmplt", u"Body"))
        return;
    // Nothing is converted here. The count only serves to tell the company that texts with this
    // placeholder exist in the source and have to be looked at by hand.
    VSQLRowSet count;
    SelectRows(m_source, count,
               u"SELECT COUNT(*) FROM EmailNotifyTmplt WHERE Body LIKE '%$LASTACCESSINFO%'",
               {TYPE_INT}, 0, 1);
    const int named = count.GetRowCount() == 0 ? 0 : count.GetRow(0).GetFieldAt(0).ValueInt();
    if (named > 0)
        LogAndFlag(String().Printf(u"EmailNotifyTmplt: %d template bodies name $LASTACCESSINFO; "
                                   u"the bodies were not migrated, the new company's texts stand.",
                                   named));
}

void VOldDataConversions::GroupLooseExpenseEntries() {
    // 4.1 changed the number of an open expense sheet, and gave the entries that belonged to
    // no sheet one new sheet per user. The new sheet is dated by its first entry.
    if (m_run.SourceHas(u"Expense")) {
        // The open sheets are recognised by their values in the source and then changed by their
        // translated ids, so the new sheets made further down are not affected.
        VSQLRowSet open;
        bool read = true;
        try {
            SelectRows(m_source, open,
                       u"SELECT Id FROM Expense WHERE ApprovalStatus = 0 AND Closed = 0",
                       {TYPE_REFERENCE});
        } catch (const Vantrel::Exception&) {
            // A release whose sheets have no closed flag: none is told open this way.
            read = false;
        }
        // When the select failed, the flag keeps the loop from running and the copied sheets keep
        // the status they came with.
        for (int i = 0; read && i < open.GetRowCount(); ++i)
            if (const std::optional<int32_t> sheet =
                    Mapped(u"Expense", open.GetRow(i).GetFieldAt(0)))
                ExecuteStatement(m_destination,
                                 String(u"UPDATE Expense SET ApprovalStatus = 3 WHERE Id = ") +
                                     IdLiteral(m_destination, static_cast<uint32_t>(*sheet)));
    }
    if (!m_run.SourceHas(u"ExpenseEntry") || !m_run.SourceHasColumn(u"ExpenseEntry", u"UserId"))
        return;
    VSQLRowSet loose;
    SelectRows(m_source, loose,
               u"SELECT Id, UserId FROM ExpenseEntry WHERE ExpenseId IS NULL ORDER BY UserId, Id",
               {TYPE_REFERENCE, TYPE_REFERENCE | SQL_NULLABLE});
    // Grouped by the destination's user id. The source rows come in order of user and Id, so each
    // user's entries keep their old order.
    std::map<int32_t, std::vector<int32_t>> byUser;
    int leftOut = 0;
    for (int i = 0; i < loose.GetRowCount(); ++i) {
        const Row& entry = loose.GetRow(i);
        const std::optional<int32_t> copied = Mapped(u"ExpenseEntry", entry.GetFieldAt(0));
        const std::optional<int32_t> user = Mapped(u"UserInfo", entry.GetFieldAt(1));
        // An entry that was not copied has no row to put on a sheet, so it is passed over without
        // being counted. Only copied entries without a user are reported.
        if (!copied)
            continue;
        if (!user) {
            ++leftOut;
            continue;
        }
        byUser[*user].push_back(*copied);
    }
    int sheets = 0;
    int grouped = 0;
    for (const auto& [user, entries] : byUser) {
        grouped += static_cast<int>(entries.size());
        // A list such as "12, 15, 20", used twice: for finding the earliest date and for moving
        // the entries. It is never empty, since a user is in the map only with at least one entry.
        String ids;
        for (int32_t entry : entries)
            ids += String(ids.IsEmpty() ? u"" : u", ") +
                   IdLiteral(m_destination, static_cast<uint32_t>(entry));
        VSQLRowSet first;
        SelectRows(m_destination, first,
                   String(u"SELECT MIN(EntryDate) FROM ExpenseEntry WHERE Id IN (") + ids + u")",
                   {TYPE_DATE | SQL_NULLABLE}, 0, 1);
        VSQLRowSet expenses(&m_destination, u"Expense");
        Row& expense = *expenses.AddRow();
        expense.GetField(u"ApprovalStatus").SetValue(0);
        expense.GetField(u"UserId").SetValue(user);
        // The earliest date among the user's entries. If none of them has a date MIN gives null,
        // and the minimum date is stored instead.
        expense.GetField(u"ExpenseDate")
            .Assign(first.GetRowCount() > 0 && !first.GetRow(0).GetFieldAt(0).IsNull()
                        ? first.GetRow(0).GetFieldAt(0)
                        : VSQLDatum::MinDate());
        expense.GetField(u"Description").SetValue(u"");
        expense.GetField(u"SavedOn").Assign(expense.GetField(u"ExpenseDate"));
        expense.GetField(u"Paid").SetBit(0);
        // The sheet must exist before the entries can refer to it, and its new Id is read for the
        // statement that follows.
        expenses.Insert(1);
        ExecuteStatement(m_destination,
                         String(u"UPDATE ExpenseEntry SET ExpenseId = ") +
                             Literal(m_destination, expenses.GetRow(0).GetField(u"Id")) +
                             u" WHERE Id IN (" + ids + u")");
        ++sheets;
    }
    if (m_run.m_log && sheets > 0)
        m_run.m_log->Printf("ExpenseEntry: %d entries of no expense sheet were put on %d new "
                            "sheets, one per user.",
                            grouped, sheets);
    if (leftOut > 0)
        LogAndFlag(String().Printf(u"ExpenseEntry: %d entries belong to no expense sheet and no "
                                   u"migrated user.",
                                   leftOut));
}

void VOldDataConversions::AddDefaultTaskRateEntries() {
    // 4.1 made every task rate begin at the minimum date, with a zero rate in the base currency
    // up to the rate's first entry.
    VSQLRowSet base;
    SelectRows(m_destination, base, u"SELECT BaseCurrencyId FROM SystemInformation",
               {TYPE_REFERENCE | SQL_NULLABLE}, 0, 1);
    // Without a base currency a zero rate could not be given a currency, so the rates stay as they
    // were copied.
    if (base.GetRowCount() == 0 || base.GetRow(0).GetFieldAt(0).IsNull())
        return;
    const VSQLDatum currency = base.GetRow(0).GetFieldAt(0);
    VSQLRowSet rates;
    // The left join keeps rates that have no entry at all. They come back with a null date and are
    // told apart by it below.
    SelectRows(m_destination, rates,
               u"SELECT r.Id, MIN(e.EffectiveDate) FROM TaskRate r LEFT JOIN TaskRateEntry e ON "
               u"e.TaskRateId = r.Id GROUP BY r.Id ORDER BY r.Id",
               {TYPE_REFERENCE, TYPE_DATE | SQL_NULLABLE});
    VSQLRowSet added(&m_destination, u"TaskRateEntry");
    for (int i = 0; i < rates.GetRowCount(); ++i) {
        const Row& rate = rates.GetRow(i);
        const VSQLDatum& earliest = rate.GetFieldAt(1);
        // A rate that already begins at the minimum date has no gap before its first entry, and a
        // second entry from that date would overlap it.
        if (!earliest.IsNull() && DayOf(earliest) <= DayOf(VSQLDatum::MinDate()))
            continue;
        Row& entry = *added.AddRow();
        entry.GetField(u"TaskRateId").Assign(rate.GetFieldAt(0));
        entry.GetField(u"EffectiveDate").Assign(VSQLDatum::MinDate());
        // A first entry on day 500 gives a default from the minimum date to day 499, so the two
        // meet without a gap or an overlap. A rate without entries gets the default for all time.
        entry.GetField(u"EndDate")
            .Assign(earliest.IsNull() ? VSQLDatum::MaxDate() : earliest.PreviousDay());
        entry.GetField(u"CurrencyId").Assign(currency);
        entry.GetField(u"HourlyRate").SetFromText(u"0");
        entry.GetField(u"Description").SetValue(u"Default Rate.");
    }
    if (added.GetRowCount() == 0)
        return;
    // The rows were gathered in one row set and are inserted together; the return above leaves it
    // out when none was needed.
    added.Insert(0);
    if (m_run.m_log)
        m_run.m_log->Printf("TaskRateEntry: %d task rates were given a zero \"Default Rate.\" "
                            "from the minimum date to their first entry.",
                            added.GetRowCount());
}

void VOldDataConversions::FixPayrollRateEntries() {
    // 4.1 gave every payroll rate a timesheet configuration uses an entry valid from the
    // minimum date. It kept only the newest entry; today's schema keeps a rate's history, so
    // the earliest entry is extended to the minimum date instead.
    VSQLRowSet base;
    SelectRows(m_destination, base, u"SELECT BaseCurrencyId FROM SystemInformation",
               {TYPE_REFERENCE | SQL_NULLABLE}, 0, 1);
    // An empty table is reported, unlike in AddDefaultTaskRateEntries. A row whose currency is
    // null passes here, because extending an entry needs no currency; that case is handled per
    // rate below.
    if (base.GetRowCount() == 0) {
        LogAndFlag(String(u"SystemInformation table is empty!"));
        return;
    }
    VSQLRowSet rates;
    // Starts from the rates that timesheet configurations refer to, each once, so unused payroll
    // rates are not touched. The left join again yields a null date for a rate without entries.
    SelectRows(m_destination, rates,
               u"SELECT c.PayrollRateId, MIN(e.EffectiveDate) FROM (SELECT DISTINCT PayrollRateId "
               u"FROM TimesheetUserConfig WHERE PayrollRateId IS NOT NULL) c LEFT JOIN "
               u"PayrollRateEntry e ON e.PayrollRateId = c.PayrollRateId GROUP BY c.PayrollRateId "
               u"ORDER BY c.PayrollRateId",
               {TYPE_REFERENCE, TYPE_DATE | SQL_NULLABLE});
    const String minDate = Literal(m_destination, VSQLDatum::MinDate());
    VSQLRowSet added(&m_destination, u"PayrollRateEntry");
    int extended = 0;
    for (int i = 0; i < rates.GetRowCount(); ++i) {
        const Row& rate = rates.GetRow(i);
        const VSQLDatum& earliest = rate.GetFieldAt(1);
        if (earliest.IsNull()) {
            // A new entry needs a currency, so without one the rate is left without an entry and
            // the loop goes on to the rates that can be extended.
            if (base.GetRow(0).GetFieldAt(0).IsNull())
                continue;
            Row& entry = *added.AddRow();
            entry.GetField(u"PayrollRateId").Assign(rate.GetFieldAt(0));
            entry.GetField(u"EffectiveDate").Assign(VSQLDatum::MinDate());
            entry.GetField(u"EndDate").Assign(VSQLDatum::MaxDate());
            entry.GetField(u"CurrencyId").Assign(base.GetRow(0).GetFieldAt(0));
            entry.GetField(u"HourlyRate").SetFromText(u"0");
            continue;
        }
        if (DayOf(earliest) <= DayOf(VSQLDatum::MinDate()))
            continue;
        // Picks the entry by its rate and its old date, so later entries keep theirs. With entries
        // from day 50 and day 90, the first now begins at the minimum date and the second still at
        // day 90.
        ExecuteStatement(m_destination, String(u"UPDATE PayrollRateEntry SET EffectiveDate = ") +
                                            minDate + u" WHERE PayrollRateId = " +
                                            Literal(m_destination, rate.GetFieldAt(0)) +
                                            u" AND EffectiveDate = " +
                                            Literal(m_destination, earliest));
        ++extended;
    }
    if (added.GetRowCount() > 0)
        added.Insert(0);
    // Both numbers go into one line, which appears if either kind of change was made. The error
    // flag is not set, since no data was lost.
    if (m_run.m_log && added.GetRowCount() + extended > 0)
        m_run.m_log->Printf("PayrollRateEntry: %d payroll rates were given a zero entry and %d "
                            "had their first entry begin at the minimum date.",
                            added.GetRowCount(), extended);
}
