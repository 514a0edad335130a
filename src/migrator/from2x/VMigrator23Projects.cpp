// Projects and their tasks: each 2.x project becomes a project with its root task, each 2.x
// task a child of that root.
#include "migrator/from2x/VMigrator23.h"

#include "base/VLogger.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/sql_date.h"
#include "migrator/engine/VMigratorBase.h"
#include "migrator/engine/VMigratorException.h"

#include <cstdio>
#include <memory>

using Vantrel::String;

namespace {

// Name, full description where the table keeps one, and the first 255 characters of it.
void SetNameAndDescription(Row& task, const String& name, const VSQLDatum& description) {
    task.GetField(u"Name").SetValue(name);
    if (task.FindFieldIndex(u"Comments") != -1)
        task.GetField(u"Comments").Assign(description);
    if (task.FindFieldIndex(u"Description") != -1 && !description.IsNull())
        task.GetField(u"Description").SetValue(description.Format().Left(255));
}

} // namespace

VSQLDatum VMigrator23::AmountOrZero(const VSQLDatum& amount) {
    return amount.IsNull() ? ZeroAmount() : amount;
}

void VMigrator23::MigrateProjects() {
    Progress(u"Migrating Projects");
    CopyProjects();
    Progress(u"Migrating Project Hierarchies");
    std::printf("     Setting up Project Hierarchies...          ");
    {
        VSQLRowSet roots(&Destination(), u"Task");
        const VSQLQuery condition = WhereIsNull(u"ParentId");
        roots.Select(&condition, nullptr, 0, -1);
        for (int i = 0; i < roots.GetRowCount(); ++i)
            roots.GetRow(i).GetField(u"RootId").Assign(roots.GetRow(i).GetField(u"Id"));
        if (roots.GetRowCount() > 0)
            roots.Update();
        ShowCounter(static_cast<unsigned long>(roots.GetRowCount()));
        std::printf("\n");
    }
    Progress(u"Migrating Project Client Information");
    std::printf("     Migrating Project Client Information...          ");
    const VSQLQuery withClient =
        WhereAnd(WhereNotEqual(u"ClientId", IntValue(0)),
                 WhereAnd(WhereNotEqual(u"ClientId", IntValue(-1)), WhereIsNotNull(u"ClientId")));
    CopyTable(&VMigrator23::MakeProjectClientRow, u"ProjectInfo", u"ProjectClient", &withClient);
}

void VMigrator23::CopyProjects() {
    VStringIntMap names;
    unsigned long done = 0;
    ForEachSourcePage(u"ProjectInfo", nullptr, nullptr, kPage, [&](VSQLRowSet& page) {
        // The project rows first: their tasks name them.
        VSQLRowSet projects(&Destination(), u"Project");
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& source = page.GetRow(i);
            Row& project = *projects.AddRow();
            const int32_t currency = FindMappedField(m_currencyIds, source, u"HourlyRateCurrencyId")
                                         .value_or(m_baseCurrencyId);
            project.GetField(u"TaskRateId")
                .SetValue(
                    CreateTaskRate(AmountOrZero(source.GetField(u"HourlyRate")), currency, 1));
            if (const std::optional<int32_t> leader =
                    FindMappedField(m_userIds, source, u"LeaderId"))
                project.GetField(u"ProjectLeaderId").SetValue(*leader);
            project.GetField(u"AllAssignments").SetBit(0);
            project.GetField(u"ClientBillingAllocationMethod").SetValue(0);
        }
        projects.Insert(1);
        VSQLRowSet tasks(&Destination(), u"Task");
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& source = page.GetRow(i);
            Row& task = *tasks.AddRow();
            SetNewTaskDefaults(task);
            task.GetField(u"ProjectId").Assign(projects.GetRow(i).GetField(u"Id"));
            String name = source.GetField(u"ProjectName").Format();
            MakeUnique(names, String(u"0\x0001") + name, name);
            SetNameAndDescription(task, name, source.GetField(u"Description"));
            task.GetField(u"HierarchyTaskName").SetValue(name);
            task.GetField(u"LevelCount").SetValue(0);
            task.GetField(u"TaskCode").Assign(source.GetField(u"ProjectCode"));
            task.GetField(u"EstimatedHours").Assign(source.GetField(u"EstimatedHours"));
            task.GetField(u"ClosedCount").SetValue(source.GetField(u"Closed").ValueInt());
        }
        tasks.Insert(1);
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& source = page.GetRow(i);
            const int32_t root = tasks.GetRow(i).GetField(u"Id").ValueInt();
            const int32_t project = projects.GetRow(i).GetField(u"Id").ValueInt();
            AddIdPair(m_projectIds, source.GetField(u"Id").Value(), root);
            AddIdPair(m_projectRows, static_cast<uint32_t>(root), project);
            if (const std::optional<int32_t> leader =
                    FindMappedField(m_userIds, source, u"LeaderId"))
                AddIdPair(m_projectLeaders, static_cast<uint32_t>(root), *leader);
        }
        PageCopied(page, done);
    });
    std::printf("\n");
}

void VMigrator23::MigrateTasks() {
    Progress(u"Migrating Tasks");
    CopyTasks();
    Progress(u"Migrating Journals");
    std::printf("     Migrating Journals...          ");
    const VSQLQuery withText = WhereOr(WhereIsNotNull(u"Subject"), WhereIsNotNull(u"Note"));
    CopyTable(&VMigrator23::MakeTaskNoteRow, u"ProjectNote", u"TaskNote", &withText);
    Progress(u"Migrating Task Rates");
    std::printf("     Setting Task Rate Table...          ");
    CreateTaskRates();
    Progress(u"Migrating User Task Rate Histories");
    std::printf("     Creating User's Task Rate Histories...          ");
    CreateUserTaskRateHistories();
    Progress(u"Migrating Assignments");
    std::printf("     Setting up Assignments ...          ");
    AssignProjects();
    Progress(u"Migrating Task Favorites");
    std::printf("     Setup Task Favorites ...          ");
    const VSQLQuery favorites = WhereEqual(u"AssignTypeId", IntValue(2));
    CopyTable(&VMigrator23::MakeTaskFavoriteRow, u"TaskList", u"UserTaskFavorites", &favorites);
}

int VMigrator23::MakeTaskFavoriteRow(const Row& source, VSQLRowSet& destination) {
    ++m_current;
    const int32_t user =
        RequireMapped(m_userIds, source, u"UserId",
                      u"User ID could not be found to create Task User Assignments.\n");
    const int32_t task =
        RequireMapped(m_taskIds, source, u"TaskId",
                      u"Task ID could not be found to create Task User Assignments.\n");
    // A favorite listed twice is kept once: the user and task are its key.
    auto* item = new VIdPairMapItem{static_cast<uint32_t>(user), static_cast<uint32_t>(task)};
    if (!m_favorites.Insert(item)) {
        delete item;
        return 0;
    }
    Row& row = *destination.AddRow();
    row.GetField(u"UserId").SetValue(user);
    row.GetField(u"TaskId").SetValue(task);
    row.GetField(u"SavedOn").Assign(NowValue());
    return 1;
}

void VMigrator23::AssignProjects() {
    // The current schema assigns people to a project as a whole, which is how a 2.x project
    // type assigned every task of the project: 0 everybody, 1 departments, 2 listed members.
    VIdMap memberProjects;
    unsigned long done = 0;
    ForEachSourcePage(u"ProjectInfo", nullptr, nullptr, kPage, [&](VSQLRowSet& page) {
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& source = page.GetRow(i);
            const std::optional<int32_t> root = FindMappedField(m_projectIds, source, u"Id");
            if (!root)
                continue;
            const int32_t project = *FindMapped(m_projectRows, static_cast<uint32_t>(*root));
            const VSQLDatum& type = source.GetField(u"ProjectType");
            switch (type.IsNull() ? -1 : type.ValueInt()) {
            case 0: {
                VSQLRowSet projects(&Destination(), u"Project");
                const VSQLQuery condition = WhereEqual(u"Id", IntValue(project));
                ReadFirst(projects, &condition);
                projects.GetRow(0).GetField(u"AllAssignments").SetBit(1);
                projects.Update();
                break;
            }
            case 1:
                AssignDepartments(source.GetField(u"Id").ValueInt(), project);
                break;
            case 2:
                AddIdPair(memberProjects, static_cast<uint32_t>(*root), project);
                break;
            default:
                break;
            }
        }
        done += static_cast<unsigned long>(page.GetRowCount());
        ShowCounter(done);
    });
    std::printf("\n");
    // Members: the users listed on any task of a members project, each once.
    VIdPairMap assigned;
    const VSQLQuery members = WhereEqual(u"AssignTypeId", IntValue(1));
    ForEachSourcePage(u"TaskList", &members, nullptr, kPage, [&](VSQLRowSet& page) {
        VSQLRowSet rows(&Destination(), u"UserProjectAssignments");
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& member = page.GetRow(i);
            const std::optional<int32_t> root = FindMappedField(m_projectOfTask, member, u"TaskId");
            const std::optional<int32_t> user = FindMappedField(m_userIds, member, u"UserId");
            if (!root || !user)
                continue;
            const std::optional<int32_t> project =
                FindMapped(memberProjects, static_cast<uint32_t>(*root));
            if (!project)
                continue;
            auto* item =
                new VIdPairMapItem{static_cast<uint32_t>(*user), static_cast<uint32_t>(*project)};
            if (!assigned.Insert(item)) {
                delete item;
                continue;
            }
            Row& row = *rows.AddRow();
            row.GetField(u"ProjectId").SetValue(*project);
            row.GetField(u"UserId").SetValue(*user);
        }
        if (rows.GetRowCount() > 0)
            rows.Insert(0);
    });
}

void VMigrator23::AssignDepartments(int32_t sourceProject, int32_t project) {
    const VSQLQuery ofProject = WhereEqual(u"ProjectId", IntValue(sourceProject));
    VIdMap units;
    ForEachSourcePage(u"ProjectDepartment", &ofProject, nullptr, kPage, [&](VSQLRowSet& page) {
        VSQLRowSet rows(&Destination(), u"UnitProjectAssignments");
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const std::optional<int32_t> unit =
                FindMappedField(m_departmentIds, page.GetRow(i), u"DepartmentId");
            // Departments that were not copied are left out, as is a second row of one.
            if (!unit || !AddIdPair(units, static_cast<uint32_t>(*unit), *unit))
                continue;
            Row& row = *rows.AddRow();
            row.GetField(u"ProjectId").SetValue(project);
            row.GetField(u"UnitId").SetValue(*unit);
        }
        if (rows.GetRowCount() > 0)
            rows.Insert(0);
    });
}

int VMigrator23::MakeTaskNoteRow(const Row& source, VSQLRowSet& destination) {
    Row& note = *destination.AddRow();
    ++m_current;
    const int32_t task = RequireMapped(m_taskIds, source, u"TaskId",
                                       u"Task ID could not be found to create Journals.\n");
    const int32_t user = RequireMapped(m_userIds, source, u"UserId",
                                       u"User ID could not be found to create Journals.\n");
    note.GetField(u"TaskId").SetValue(task);
    note.GetField(u"UserId").SetValue(user);
    const VSQLDatum& subjectField = source.GetField(u"Subject");
    const String subject =
        subjectField.IsNull() ? String(u"(No Subject)") : subjectField.Format().Trim();
    note.GetField(u"Subject").SetValue(subject);
    const VSQLDatum& body = source.GetField(u"Note");
    note.GetField(u"Body").SetValue(body.IsNull() ? String(u" ") : body.Format().Trim());
    sql_datetime moment = source.GetField(u"Date").ValueDateTime();
    const sql_date day = moment.Date();
    if (day.GetDayNumber() <= sql_date::MinimumDate().GetDayNumber() ||
        day.GetDayNumber() >= sql_date::MaximumDate().GetDayNumber()) {
        moment.SetYear(1980);
        moment.SetMonth(1);
        moment.SetDay(1);
        LogChange("An invalid project note date was found:",
                  String(u"     The date for project note '") + subject +
                      u"' has been set to 'January 1, 1980'");
    }
    // Notes of one user on one task and day are told apart by seconds after midnight: the
    // day and the two ids are the note's key.
    char date[32];
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", moment.Year(), moment.Month(), moment.Day());
    const String key =
        Decimal(task) + u"\x0001" + Decimal(user) + u"\x0001" + Vantrel::AnsiToWide(date);
    if (VStringIntPair* found = m_journalTimes.Find(key)) {
        const int count = ++found->value;
        moment.hour = static_cast<uint16_t>(count / 3600);
        moment.minute = static_cast<uint16_t>(count / 60 % 60);
        moment.second = static_cast<uint16_t>(count % 60);
        moment.fraction = 0;
    } else {
        m_journalTimes.Insert(key, 0);
    }
    note.GetField(u"NoteDate").SetValue(moment);
    return 1;
}

void VMigrator23::CopyTasks() {
    VStringIntMap names;
    unsigned long done = 0;
    ForEachSourcePage(u"TaskInfo", nullptr, nullptr, kPage, [&](VSQLRowSet& page) {
        VSQLRowSet tasks(&Destination(), u"Task");
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& source = page.GetRow(i);
            const std::optional<int32_t> project =
                FindMappedField(m_projectIds, source, u"ProjectId");
            if (!project)
                ReportDroppedRecord(u"Parent ID for Task could not be found.", source);
            AddIdPair(m_projectOfTask, source.GetField(u"Id").Value(), *project);
            Row& task = *tasks.AddRow();
            SetNewTaskDefaults(task);
            task.GetField(u"ProjectId").SetValue(*FindMapped(m_projectRows, *project));
            task.GetField(u"ParentId").SetValue(*project);
            task.GetField(u"RootId").SetValue(*project);
            task.GetField(u"Level1").SetValue(*project);
            task.GetField(u"LevelCount").SetValue(1);
            String name = source.GetField(u"TaskName").Format().Trim();
            MakeUnique(names, Decimal(*project) + u"\x0001" + name, name);
            SetNameAndDescription(task, name, source.GetField(u"Description"));
            task.GetField(u"HierarchyTaskName").SetValue(ProjectName(*project) + u" / " + name);
            task.GetField(u"TaskCode").Assign(source.GetField(u"TaskCode"));
            task.GetField(u"EstimatedHours").Assign(source.GetField(u"EstimatedHours"));
            const VSQLDatum& ended = source.GetField(u"ActualEndDate");
            if (!ended.IsNull())
                task.GetField(u"EntryEndDate").SetValue(ended.ValueDate());
            task.GetField(u"ClosedCount").SetValue(source.GetField(u"Closed").ValueInt());
        }
        tasks.Insert(1);
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& task = tasks.GetRow(i);
            const int32_t id = task.GetField(u"Id").ValueInt();
            AddIdPair(m_taskIds, page.GetRow(i).GetField(u"Id").Value(), id);
            AddIdPair(m_taskRoots, static_cast<uint32_t>(id), task.GetField(u"RootId").ValueInt());
        }
        PageCopied(page, done);
    });
    std::printf("\n");
}

String VMigrator23::ProjectName(int32_t rootTask) {
    VSQLRowSet root(&Destination(), u"Task");
    const VSQLQuery condition = WhereEqual(u"Id", IntValue(rootTask));
    ReadFirst(root, &condition);
    return root.GetRow(0).GetField(u"Name").Format();
}

int VMigrator23::MakeProjectClientRow(const Row& source, VSQLRowSet& destination) {
    const std::optional<int32_t> root = FindMappedField(m_projectIds, source, u"Id");
    if (!root)
        throw VMigratorException(
            u"Project ID could not be found to create Project Client Information.\n");
    Row& row = *destination.AddRow();
    row.GetField(u"ProjectId").SetValue(*FindMapped(m_projectRows, static_cast<uint32_t>(*root)));
    std::optional<int32_t> unit = FindMappedField(m_clientIds, source, u"ClientId");
    if (!unit) {
        if (m_log)
            m_log->PrintfW(u"PROJECT CLIENTS:: Invalid Client for Project = %s. Client Id set to "
                           u"Root Unit of Client.",
                           source.GetField(u"ProjectName").Format());
        m_error_flag = 1;
        unit = m_clientsUnitId;
    }
    row.GetField(u"UnitId").SetValue(*unit);
    row.GetField(u"BillingPercentage").SetFromText(u"100");
    return 1;
}
