#include "business/timesheet/VBLTimesheet.h"

#include "business/approval/VBLApprovalTables.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/projects/VBLProject.h"
#include "business/projects/VBLTaskHours.h"
#include "business/projects/VBLTaskRows.h"
#include "business/timesheet/ColumnPositions.h"
#include "business/timesheet/VBLTimesheetApprovers.h"
#include "business/timesheet/VBLTimesheetFieldDefinitions.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

using Vantrel::String;

namespace {

const char16_t* const kClass = u"VBLTimesheet";

} // namespace

VBLTimesheet::VBLTimesheet(const VBLUserTimesheetPeriod& period,
                           const VBLModifyingUser& modifyingUser, int accessMode)
    : VBLTimesheetGrid(period.GetDatabase(), period.GetId(), modifyingUser, accessMode),
      m_period(period) {}

void VBLTimesheet::Allow(const char16_t* action, bool allowed) const {
    if (!allowed)
        ThrowBLSoft(VBLErrorCode::PERMISSION_DENIED, kClass, action, u"Permission denied.");
}

// --- Actions ---

void VBLTimesheet::Approve(const VSQLDatum& effectiveDate, const String& comments) {
    Allow(u"Approve", GetAccessMode() != OWNER);
    VBLApprovableSheet::Approve(GetModifyingUser(), effectiveDate, comments);
}

void VBLTimesheet::Reject(const VSQLDatum& effectiveDate, const String& comments) {
    Allow(u"Reject", GetAccessMode() != OWNER);
    VBLApprovableSheet::Reject(GetModifyingUser(), effectiveDate, comments);
}

void VBLTimesheet::Unsubmit(const VSQLDatum& effectiveDate) {
    Allow(u"Unsubmit", GetAccessMode() != APPROVER);
    VBLApprovableSheet::Unsubmit(GetModifyingUser(), effectiveDate);
}

void VBLTimesheet::Reopen(const VSQLDatum& effectiveDate) {
    Allow(u"Reopen", IsAdministrator());
    VBLApprovableSheet::Reopen(GetModifyingUser(), effectiveDate);
}

void VBLTimesheet::AdminReject(const VSQLDatum& effectiveDate) {
    Allow(u"AdminReject", IsAdministrator());
    VBLApprovableSheet::AdminReject(GetModifyingUser(), effectiveDate);
}

void VBLTimesheet::RequireCompleteData() {
    if (!CheckForCompleteData())
        ThrowBLSoft(VBLErrorCode::NO_TIME_RANGE, kClass, u"CheckForCompleteData",
                    u"Time range not specified.");
}

void VBLTimesheet::Submit(const VSQLDatum& effectiveDate, const String& comments,
                          VBLApprovalPath& path) {
    Allow(u"Submit", GetAccessMode() != APPROVER);
    if (GetAccessMode() == OWNER && comments.Trim().IsEmpty() &&
        CountHistoryActions(VBLApprovalAction::SUBMIT) > 0 &&
        !GetUser().HoldsAction(String(u"AllowBlankResubmitComment")))
        ThrowBLSoft(VBLErrorCode::COMMENT_REQUIRED, kClass, u"Submit", u"Comment required.");
    RequireCompleteData();
    VBLApprovableSheet::Submit(GetModifyingUser(), effectiveDate, comments, path);
}

void VBLTimesheet::AdminApprove(const VSQLDatum& effectiveDate) {
    Allow(u"AdminApprove", IsAdministrator());
    RequireCompleteData();
    VBLApprovableSheet::AdminApprove(GetModifyingUser(), effectiveDate);
}

// --- What the sheet gives the approval workflow ---

VBLUser VBLTimesheet::GetUser() {
    return m_period.GetUser();
}

VSQLDatum VBLTimesheet::GetSheetId() {
    return m_period.GetId();
}

VSQLDatum VBLTimesheet::GetApprovalDueDate() {
    VSQLDatum due = m_period.GetDueDate();
    if (due.IsNull())
        return due;
    String text;
    if (IDatabaseContext* context = GetDatabase()->GetContext())
        context->GetSystemPreference(text, u"ApprovalDueDaysTimesheet");
    sql_date date = due.ValueDate();
    date.AddDays(text.ToInt());
    return VSQLDate::VSQLDateFromValue(date);
}

const VBLApprovalPathColumns& VBLTimesheet::GetPathTable() {
    return TimesheetPathColumns();
}

const VBLApprovalRequestColumns& VBLTimesheet::GetRequestTable() {
    return TimesheetRequestColumns();
}

const VBLApprovalHistoryColumns& VBLTimesheet::GetHistoryTable() {
    return TimesheetHistoryColumns();
}

std::unique_ptr<VBLSheetApproverType> VBLTimesheet::NewApproverType(const VSQLDatum& id) {
    return std::make_unique<VBLTimesheetApproverType>(GetDatabase(), id);
}

VBLApprovableLine* VBLTimesheet::GetApprovableLine(const VBLApprovableLineType& type,
                                                   const VSQLDatum& id) {
    Load();
    // A row that is still stored is found also after its removal from the sheet (its save
    // reports it removed); one that a save deleted before is none.
    if (id.IsNull())
        return nullptr;
    try {
        const int key = type.GetValue() == VBLTimesheetRowType::TASK
                            ? GetTimesheetTaskRowUniqueKey(id)
                            : GetTimesheetTimeOffRowUniqueKey(id);
        return GetRows().at(key).get();
    } catch (const VBLObjectSoftException& e) {
        if (e.GetCode() != VBLErrorCode::RECORD_MISSING)
            throw;
        return nullptr;
    }
}

void VBLTimesheet::GetApprovableLines(VBLApprovableLineSet& lines) {
    Load();
    VBLTimesheetTaskRowSequence& tasks = GetTimesheetTaskRowSequence();
    for (unsigned int i = 0; i < tasks.GetCount(); ++i)
        lines.Add(tasks.GetObject(i));
    VBLTimesheetTimeOffRowSequence& timeOff = GetTimesheetTimeOffRowSequence();
    for (unsigned int i = 0; i < timeOff.GetCount(); ++i)
        lines.Add(timeOff.GetObject(i));
}

void VBLTimesheet::SetStatus(int status) {
    m_period.SetApprovalStatus(status);
    m_period.SaveReportPeriod();
}

int VBLTimesheet::GetStatus() {
    return m_period.GetApprovalStatus();
}

void VBLTimesheet::GetSystemApprovalLines(bool sheetLacksApproval, VBLApprovableLineSet& unapproved,
                                          VBLApprovableLineSet& lines, VBLAccessMask& mask) {
    const uint32_t taskRights = VBLAccessMask::APPROVE_TASK_LINES | VBLAccessMask::ALL_TASK_LINES |
                                VBLAccessMask::EDIT_TASK_LINES;
    const uint32_t timeOffRights = VBLAccessMask::APPROVE_TIME_OFF_LINES |
                                   VBLAccessMask::ALL_TIME_OFF_LINES |
                                   VBLAccessMask::EDIT_TIME_OFF_LINES;
    lines.RemoveAll();
    mask.Add(VBLAccessMask::APPROVE | VBLAccessMask::VIEW | VBLAccessMask::EDIT);
    bool task = false;
    bool timeOff = false;
    for (unsigned int i = 0; i < unapproved.GetCount(); ++i) {
        VBLApprovableLine* line = unapproved.GetLineAt(i);
        if (static_cast<VBLTimesheetRow*>(line)->IsEmpty())
            continue;
        lines.Add(line);
        (line->GetLineType().GetValue() == VBLTimesheetRowType::TASK ? task : timeOff) = true;
    }
    if (task) {
        mask.Add(taskRights);
        if (timeOff)
            mask.Add(timeOffRights);
    } else if (timeOff) {
        mask.Add(timeOffRights);
    } else if (sheetLacksApproval) {
        mask.Add(taskRights | timeOffRights);
    }
}

void VBLTimesheet::WriteHistoryLine(Row& row, const VBLApprovalHistoryEntry& entry) {
    VBLApprovableSheet::WriteHistoryLine(row, entry);
    if (entry.IsLineEntry()) {
        VBLDuration lineHours;
        if (ContainsLine(*entry.lineType, entry.lineId)) {
            VBLApprovableLine* line = GetApprovableLine(*entry.lineType, entry.lineId);
            static_cast<VBLTimesheetRow*>(line)->GetTotalDuration(lineHours);
        }
        row.GetField(u"LineHours").SetValue(sql_numeric(lineHours.GetHours()));
    }
    VBLDuration sheetHours;
    if (m_historySheetHours)
        sheetHours = *m_historySheetHours;
    else
        GetTotalDuration(sheetHours);
    row.GetField(u"SheetHours").SetValue(sql_numeric(sheetHours.GetHours()));
}

void VBLTimesheet::WithHistoryLines(const std::function<void()>& writeLines) {
    VBLDuration sheetHours;
    GetTotalDuration(sheetHours);
    struct Forget {
        const VBLDuration*& hours;
        ~Forget() { hours = nullptr; }
    } forget{m_historySheetHours};
    m_historySheetHours = &sheetHours;
    writeLines();
}

void VBLTimesheet::BeginAction() {
    if (m_period.IsNull() || m_rowTakenByCaller)
        return;
    // Takes the period's row, then reads its status afresh.
    VSQLRowSet stored(GetDatabase(), u"ReportPeriod");
    TakeAndReadSheetRow(stored, m_period.GetId());
    if (stored.GetRowCount() > 0) {
        const int status = stored.GetRow(0).GetField(u"ApprovalStatus").ValueInt();
        if (status != m_period.GetApprovalStatus())
            m_period.SetApprovalStatus(status);
    }
}

void VBLTimesheet::RestoreStatus(int status) {
    if (status != m_period.GetApprovalStatus())
        m_period.SetApprovalStatus(status);
}

VBLUserDefinedFieldValue& VBLTimesheet::PeriodUserDefinedFieldValue(unsigned int index) {
    return m_period.GetUserDefinedFieldValue(index);
}

void VBLTimesheet::StorePeriodUserDefinedFieldValue(unsigned int index,
                                                    const VBLUserDefinedFieldValue& value) {
    m_period.SetUserDefinedFieldValue(index, value);
}

int VBLTimesheet::GetTaskEntryPosition(int cellKey) const {
    auto found = m_taskEntryPositions.find(cellKey);
    return found == m_taskEntryPositions.end() ? -1 : found->second;
}

// Loading a timesheet: one day column per date of the period, the task and time-off rows in
// their stored order, and one cell per stored entry. Each of the four sources is read with
// one select (the entries of a kind only when the period has lines of it); rows, columns and
// cells are then found through the sheet's maps.

namespace {

VSQLSortOrder ByPosition() {
    return VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"RowPosition")});
}

// The indexes of the entry rows dated from first to last, by date, then position (none
// first): the order the grid takes them in. The database returns them as it finds them, which
// spares it sorting every entry of the week for each load.
std::vector<int> ByDateAndPosition(VSQLRowSet& rows, int dateColumn, int positionColumn,
                                   const sql_date& first, const sql_date& last) {
    struct Key {
        sql_date date;
        int64_t position;
        int row;
    };
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(rows.GetRowCount()));
    for (int r = 0; r < rows.GetRowCount(); ++r) {
        const Row& row = rows.GetRow(r);
        const sql_date date = row.GetFieldAt(dateColumn).ValueDate();
        if (date.Compare(first) < 0 || last.Compare(date) < 0)
            continue;
        const VSQLDatum& position = row.GetFieldAt(positionColumn);
        keys.push_back({date, position.IsNull() ? INT64_MIN : int64_t(position.ValueInt()), r});
    }
    // Rows alike in both keep the order they came in.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (const int dates = a.date.Compare(b.date); dates != 0)
            return dates < 0;
        return a.position != b.position ? a.position < b.position : a.row < b.row;
    });
    std::vector<int> order;
    order.reserve(keys.size());
    for (const Key& key : keys)
        order.push_back(key.row);
    return order;
}

VSQLDatum Reference(const VSQLDatum& value) {
    return value.IsNull() ? VSQLDatum(VSQLReference(SQL_NULLABLE)) : value;
}

// The places of the columns an entry select reads: every named column but the info columns of
// fields that have no kind (-1: any text makes the same empty value of them, which the cell
// already holds).
template <size_t N>
struct EntryColumns {
    EntryColumns(const char16_t* const (&names)[N], int firstInfo,
                 const VBLTimesheetFieldDefinitions& fields)
        : names(names) {
        for (size_t i = 0; i < N; ++i) {
            const int info = static_cast<int>(i) - firstInfo;
            if (info >= 0 && info < 5 && !fields.HasKind(static_cast<unsigned int>(info)))
                at[i] = -1;
            else
                selected.push_back(names[i]);
        }
    }
    // The positions in the rows read by the selected columns.
    void Find(const VSQLRowSet& rows) {
        for (size_t i = 0; i < N; ++i)
            if (at[i] != -1)
                at[i] = rows.GetFieldIndex(names[i]);
    }
    const char16_t* const (&names)[N];
    std::vector<const char16_t*> selected;
    int at[N] = {};
};

// The columns each source is read by, in the order of the enumerations after them.
const char16_t* const kTaskRowColumns[] = {
    u"Id",    u"ClientFilter", u"ClientId", u"ProjectRoleId", u"TaskId", u"Billable",
    u"Info1", u"Info2",        u"Info3",    u"Info4",         u"Info5"};
const char16_t* const kTimeOffRowColumns[] = {u"Id",    u"TimeOffId", u"Info1", u"Info2",
                                              u"Info3", u"Info4",     u"Info5"};
enum { ROW_ID, ROW_CLIENT_FILTER, ROW_CLIENT, ROW_ROLE, ROW_TASK, ROW_BILLABLE, ROW_INFO };
enum { TIME_OFF_ROW_ID, TIME_OFF_ROW_TIME_OFF, TIME_OFF_ROW_INFO };

// An entry of either kind: its line, its Id, then what both kinds hold; the task entries add
// their times, the time-off entries whether the user changed them.
const char16_t* const kTaskEntryColumns[] = {
    u"TaskTimesheetId", u"Id",    u"EntryDate", u"RowPosition", u"Duration", u"Comments", u"Info1",
    u"Info2",           u"Info3", u"Info4",     u"Info5",       u"TimeIn",   u"TimeOut"};
const char16_t* const kTimeOffEntryColumns[] = {u"TimeOffTimesheetId",
                                                u"Id",
                                                u"EntryDate",
                                                u"RowPosition",
                                                u"Duration",
                                                u"Comments",
                                                u"Info1",
                                                u"Info2",
                                                u"Info3",
                                                u"Info4",
                                                u"Info5",
                                                u"IsUserModified"};
enum {
    STORED_ENTRY_ROW,
    STORED_ENTRY_ID,
    STORED_ENTRY_DATE,
    STORED_ENTRY_POSITION,
    STORED_ENTRY_DURATION,
    STORED_ENTRY_COMMENTS,
    STORED_ENTRY_INFO,
    STORED_ENTRY_TIME_IN = STORED_ENTRY_INFO + 5,
    STORED_ENTRY_TIME_OUT,
    STORED_ENTRY_USER_MODIFIED = STORED_ENTRY_TIME_IN
};

} // namespace

// What ReadTasksAlongLoad has the load read along (see ReadTasksOfRows).
struct VBLTimesheet::TasksAhead {
    TasksAhead(ISQLDatabase* database, const std::set<uint32_t>& taskIds)
        : places(database, taskIds), projects(database, u"Project"),
          ofProjects(WhereInSelect(u"Id", u"Task", u"ProjectId",
                                   task_rows::WhereIdIn(u"Id", Ids(taskIds)))),
          system(database, u"SystemInformation",
                 VSQLFieldList::OfNames({u"NonBillableTaskRateId"})) {}
    static std::vector<VSQLDatum> Ids(const std::set<uint32_t>& taskIds) {
        std::vector<VSQLDatum> ids;
        for (const uint32_t id : taskIds)
            ids.push_back(VSQLReference::VSQLReferenceFromValue(id));
        return ids;
    }
    VBLTaskPlacesRead places;
    VSQLRowSet projects;
    VSQLQuery ofProjects;
    VSQLRowSet system;
    std::unique_ptr<VBLUserPartRead> supervisors;
    bool read = false;
};

VBLTimesheet::~VBLTimesheet() = default;

void VBLTimesheet::ReadTasksAlongLoad(const std::set<uint32_t>& taskIds) {
    if (taskIds.empty() || taskIds.size() > VBLTaskPlacesRead::kMost)
        m_tasksAhead.reset();
    else
        m_tasksAhead = std::make_unique<TasksAhead>(GetDatabase(), taskIds);
}

void VBLTimesheet::Load() {
    // Set first: the accessors used below call Load again.
    if (m_loaded)
        return;
    m_loaded = true;
    // What is read is the sheet as stored, not a change to it: nothing is recorded.
    const RecordingPaused notRecording(*this);
    try {
        LoadParts();
    } catch (...) {
        m_loadFailed = true;
        throw;
    }
}

bool VBLTimesheet::LoadForSave(std::span<const ISQLDatabase::TogetherSelect> alongside) {
    m_loadingForSave = true;
    m_readsAlongLoad = alongside;
    m_readAlongLoad = false;
    try {
        Load();
    } catch (...) {
        m_loadingForSave = false;
        m_readsAlongLoad = {};
        throw;
    }
    m_loadingForSave = false;
    m_readsAlongLoad = {};
    return m_readAlongLoad;
}

bool VBLTimesheet::ChangesGoUnaudited() {
    return GetModifyingUser().GetActualUser() == GetUser() &&
           HistoryReadAlongLacks(VBLApprovalAction::SUBMIT);
}

void VBLTimesheet::LoadParts() {
    if (m_period.IsNull())
        return;
    ISQLDatabase* database = GetDatabase();
    const VBLDateRange range = m_period.GetDateRange();

    // Day columns.
    const sql_date firstDay = range.GetStartDate().ValueDate();
    const sql_date lastDay = range.GetEndDate().ValueDate();
    sql_date day = firstDay;
    for (; !(lastDay < day); day.NextDay()) {
        VBLTimesheetColumn* column = CreateColumn(VSQLDate::VSQLDateFromValue(day));
        MapColumnDate(column->GetDate(), column->GetIndex());
        GetTimesheetColumnSequence().AddObject(column);
        LinkColumn(column);
    }

    const VSQLQuery ofPeriod = WhereEqual(u"ReportPeriodId", m_period.GetId());
    const VSQLSortOrder byPosition = ByPosition();
    VBLTimesheetFieldDefinitions& rowFields = GetFieldDefinitions(UDF_TASK_TIMESHEET);
    // A field of no kind keeps the empty value the row or cell was made with.
    auto readInfo = [&](VBLTimesheetRow* row, const Row& stored, const int* info) {
        for (unsigned int i = 0; i < 5; ++i)
            if (rowFields.HasKind(i))
                row->SetInfoField(i, *rowFields.Parse(i, stored.GetFieldAt(info[i])));
    };

    // Entries on the period's own lines: every entry must lie on a line read below, and
    // without the period the database would go through every line of every period the user
    // ever had to find them. Read from the entry tables themselves: the period is the user's,
    // so the entry views' joins to the period would only add work. The few entries of a line
    // dated outside the period's days are left out as they are read (ByDateAndPosition): a
    // condition on the dates would have PostgreSQL plan the read anew for each week whose days
    // its statistics have not seen yet (a new week's), where the lines find the entries alone.
    const VSQLQuery ofTaskLines =
        WhereInSelect(u"TaskTimesheetId", u"TaskTimesheet", u"Id", ofPeriod);
    const VSQLQuery ofTimeOffLines =
        WhereInSelect(u"TimeOffTimesheetId", u"TimeOffTimesheet", u"Id", ofPeriod);
    const VSQLSortOrder anyOrder = VSQLSortOrder::AnyOrder();
    VBLTimesheetFieldDefinitions& entryFields = GetFieldDefinitions(UDF_TIMESHEET_ENTRY);
    EntryColumns taskEntryColumns(kTaskEntryColumns, STORED_ENTRY_INFO, entryFields);
    VSQLRowSet taskEntries(database, u"TimesheetEntry",
                           VSQLFieldList::OfNames(taskEntryColumns.selected));
    EntryColumns timeOffEntryColumns(kTimeOffEntryColumns, STORED_ENTRY_INFO, entryFields);
    VSQLRowSet timeOffEntries(database, u"TimeOffEntry",
                              VSQLFieldList::OfNames(timeOffEntryColumns.selected));

    // The lines and their entries. An entry lies on a line of its period, so a period without
    // lines of a kind has no entries of that kind to read (a new week's first save has
    // neither). Where the database takes several reads in one exchange, the task entries go
    // with the lines, found or not; the time-off entries, of the few sheets with time off,
    // follow alone.
    m_loadedPartsCurrent = false;
    m_loadedTaskRows = std::make_unique<VSQLRowSet>(database, u"TaskTimesheet");
    VSQLRowSet& taskRows = *m_loadedTaskRows;
    m_loadedTimeOffRows = std::make_unique<VSQLRowSet>(database, u"TimeOffTimesheet");
    VSQLRowSet& timeOffRows = *m_loadedTimeOffRows;
    if (database->ReadsTogether()) {
        std::vector<ISQLDatabase::TogetherSelect> reads{{&taskRows, &ofPeriod, &byPosition},
                                                        {&timeOffRows, &ofPeriod, &byPosition},
                                                        {&taskEntries, &ofTaskLines, &anyOrder}};
        // The save's reads of the approval data (LoadApprovalDataForSave) see what these do,
        // and the caller's go with them.
        if (m_loadingForSave) {
            reads.insert(reads.end(), m_readsAlongLoad.begin(), m_readsAlongLoad.end());
            TasksAhead* tasks = m_tasksAhead.get();
            if (tasks) {
                reads.push_back(tasks->places.Select());
                reads.push_back({&tasks->projects, &tasks->ofProjects, nullptr});
                reads.push_back({&tasks->system, nullptr, nullptr});
                tasks->supervisors = m_period.ReadSupervisorsAlong();
                if (tasks->supervisors)
                    reads.push_back(tasks->supervisors->Select());
            }
            ReadApprovalDataAlong(GetStatus() == WAITING, reads);
            m_readAlongLoad = true;
            if (tasks) {
                if (tasks->supervisors)
                    tasks->supervisors->Finish();
                tasks->read = true;
            }
        } else {
            database->SelectTogether(reads);
        }
    } else {
        taskRows.Select(ofPeriod, &byPosition);
        timeOffRows.Select(ofPeriod, &byPosition);
        if (taskRows.GetRowCount() > 0)
            taskEntries.Select(ofTaskLines, &anyOrder);
        // Read now rather than in the save, so that the save knows from the history whether
        // the changes it makes go to an audit (ChangesGoUnaudited).
        if (m_loadingForSave)
            ReadApprovalDataAlong(GetStatus() == WAITING, {});
    }
    if (timeOffRows.GetRowCount() > 0)
        timeOffEntries.Select(ofTimeOffLines, &anyOrder);

    // Task rows.
    const ColumnPositions taskColumns(taskRows, kTaskRowColumns);
    std::map<uint32_t, uint32_t> taskOfRow; // stored line Id -> its stored task Id
    for (int r = 0; r < taskRows.GetRowCount(); ++r) {
        const Row& stored = taskRows.GetRow(r);
        auto field = [&](int column) -> const VSQLDatum& {
            return stored.GetFieldAt(taskColumns.at[column]);
        };
        const VSQLDatum id = field(ROW_ID);
        VBLTimesheetClientFilter filter(database);
        const VSQLDatum& clientFilter = field(ROW_CLIENT_FILTER);
        if (clientFilter.IsNull())
            filter.SetClient(VBLClient(database));
        else if (clientFilter.ValueInt() != 0)
            filter.SetClient(VBLClient(database, Reference(clientFilter)));
        const VSQLDatum& client = field(ROW_CLIENT);
        const VSQLDatum& role = field(ROW_ROLE);
        VBLTimesheetRow* row = CreateRow(std::make_unique<VBLTimesheetTaskRowDefinition>(
            database, field(ROW_TASK),
            client.IsNull() ? VBLClient(database) : VBLClient(database, client),
            role.IsNull() ? VBLRole(database) : VBLRole(database, role),
            field(ROW_BILLABLE).ValueInt(), filter));
        row->SetId(id);
        readInfo(row, stored, &taskColumns.at[ROW_INFO]);
        MapTaskRowId(id, row->GetUniqueKey());
        GetTimesheetTaskRowSequence().AddObject(row);
        if (!field(ROW_TASK).IsNull())
            taskOfRow.emplace(static_cast<uint32_t>(id.Value()),
                              static_cast<uint32_t>(field(ROW_TASK).Value()));
    }

    // Time-off rows.
    const ColumnPositions timeOffColumns(timeOffRows, kTimeOffRowColumns);
    for (int r = 0; r < timeOffRows.GetRowCount(); ++r) {
        const Row& stored = timeOffRows.GetRow(r);
        const VSQLDatum id = stored.GetFieldAt(timeOffColumns.at[TIME_OFF_ROW_ID]);
        VBLTimesheetRow* row = CreateRow(std::make_unique<VBLTimesheetTimeOffRowDefinition>(
            VBLTimeOff(database, stored.GetFieldAt(timeOffColumns.at[TIME_OFF_ROW_TIME_OFF]))));
        row->SetId(id);
        readInfo(row, stored, &timeOffColumns.at[TIME_OFF_ROW_INFO]);
        MapTimeOffRowId(id, row->GetUniqueKey());
        GetTimesheetTimeOffRowSequence().AddObject(row);
    }

    auto readEntry = [&](const Row& stored, const int* columns, const VBLApprovableLineType& type,
                         std::map<int, int>& positions, bool userModified) {
        auto field = [&](int column) -> const VSQLDatum& {
            return stored.GetFieldAt(columns[column]);
        };
        VBLApprovableLine* line =
            type.GetValue() == VBLTimesheetRowType::TASK
                ? static_cast<VBLApprovableLine*>(
                      GetTimesheetTaskRowSequence().GetTimesheetTaskRow(field(STORED_ENTRY_ROW)))
                : GetTimesheetTimeOffRowSequence().GetTimesheetTimeOffRow(field(STORED_ENTRY_ROW));
        auto* row = static_cast<VBLTimesheetRow*>(line);
        VBLTimesheetColumn* column = GetTimesheetColumn(field(STORED_ENTRY_DATE));
        VBLTimesheetCell* cell = GetTimesheetCell(row, column);
        const VSQLDatum& position = field(STORED_ENTRY_POSITION);
        column->GetRows(row->GetRowType()).AddObject(row);
        cell->SetId(field(STORED_ENTRY_ID));
        positions.emplace(cell->GetUniqueKey(), position.IsNull() ? 0 : position.ValueInt());
        const VSQLDatum& duration = field(STORED_ENTRY_DURATION);
        cell->SetDuration(duration.IsNull() ? VBLDuration(0.0) : VBLDuration(duration),
                          userModified);
        const VSQLDatum& comment = field(STORED_ENTRY_COMMENTS);
        if (!comment.IsNull())
            cell->SetComment(comment.ValueString(), userModified);
        for (unsigned int i = 0; i < 5; ++i)
            if (entryFields.HasKind(i))
                cell->SetUserDefinedFieldValue(
                    i, *entryFields.Parse(i, field(STORED_ENTRY_INFO + int(i))));
        return cell;
    };

    taskEntryColumns.Find(taskEntries);
    for (const int e :
         ByDateAndPosition(taskEntries, taskEntryColumns.at[STORED_ENTRY_DATE],
                           taskEntryColumns.at[STORED_ENTRY_POSITION], firstDay, lastDay)) {
        const Row& stored = taskEntries.GetRow(e);
        VBLTimesheetCell* cell =
            readEntry(stored, taskEntryColumns.at, g_timesheetTaskRowType, m_taskEntryPositions, 1);
        static_cast<VBLTimesheetTaskCell*>(cell)->SetTimeRange(
            VBLTimeRange(stored.GetFieldAt(taskEntryColumns.at[STORED_ENTRY_TIME_IN]),
                         stored.GetFieldAt(taskEntryColumns.at[STORED_ENTRY_TIME_OUT])));
        cell->ClearModified();
        // Every entry read lies on a line read above (else the load has failed).
        const auto task = taskOfRow.find(static_cast<uint32_t>(
            stored.GetFieldAt(taskEntryColumns.at[STORED_ENTRY_ROW]).Value()));
        const VSQLDatum& duration = stored.GetFieldAt(taskEntryColumns.at[STORED_ENTRY_DURATION]);
        if (task != taskOfRow.end())
            m_loadedTaskHours[task->second] +=
                duration.IsNull() ? 0.0 : duration.ValueNumeric().Value();
    }
    m_loadedPartsCurrent = true;

    timeOffEntryColumns.Find(timeOffEntries);
    for (const int e :
         ByDateAndPosition(timeOffEntries, timeOffEntryColumns.at[STORED_ENTRY_DATE],
                           timeOffEntryColumns.at[STORED_ENTRY_POSITION], firstDay, lastDay)) {
        const Row& stored = timeOffEntries.GetRow(e);
        const VSQLDatum& bit =
            stored.GetFieldAt(timeOffEntryColumns.at[STORED_ENTRY_USER_MODIFIED]);
        const bool userModified = !bit.IsNull() && bit.ValueBit() != 0;
        VBLTimesheetCell* cell =
            readEntry(stored, timeOffEntryColumns.at, g_timesheetTimeOffRowType,
                      m_timeOffEntryPositions, userModified);
        static_cast<VBLTimesheetTimeOffCell*>(cell)->SetUserModified(userModified);
        cell->ClearModified();
    }

    // Nothing read counts as a change.
    for (const auto& [key, row] : GetRows())
        row->ClearModified();
    for (const auto& [key, column] : GetColumns())
        column->ClearModified();
    ComputeEditable();
    ClearModifyDetails();
}

// Saving and deleting a timesheet, and its completeness test.
//
// A save writes the rows in the order of the sheet's sequences, an entry for each cell that
// changed (and none for the others), the period row when entries changed, the change audit,
// the approval upkeep and last the tasks' actual hours, all as one action: when any step fails
// nothing of it stays, and the sheet takes back the Ids and marks it had.

namespace {

const char16_t* const kInfo[] = {u"Info1", u"Info2", u"Info3", u"Info4", u"Info5"};
constexpr int kTimeOffPositionOffset = 65536;

VSQLDatum NullReference() {
    return VSQLReference(SQL_NULLABLE);
}

VSQLDatum Ref(const VSQLDatum& id) {
    return id.IsNull() ? NullReference() : id;
}

// Sets the field and tells whether its value changed.
bool Put(VSQLDatum& target, const VSQLDatum& value) {
    const bool same = target.IsNull() ? value.IsNull() : (!value.IsNull() && target == value);
    target.Assign(value);
    return !same;
}

bool PutText(VSQLDatum& target, const String& text) {
    const bool same = target.IsNull() ? text.IsEmpty() : target.ValueString().Equals(text);
    target.SetValue(text);
    return !same;
}

// The columns a line's save writes, of a task line or a time-off line (each table lacks the
// other's own): every row set of a line table holds the whole row, so one finding serves the
// stored lines and the new ones.
const char16_t* const kLineColumns[] = {
    u"Id",       u"ReportPeriodId", u"TaskId",      u"ClientId",   u"ProjectRoleId",
    u"Billable", u"ClientFilter",   u"RowPosition", u"TaskRateId", u"TimeOffId",
    u"Info1",    u"Info2",          u"Info3",       u"Info4",      u"Info5"};
enum {
    LINE_ID,
    LINE_PERIOD,
    LINE_TASK,
    LINE_CLIENT,
    LINE_ROLE,
    LINE_BILLABLE,
    LINE_CLIENT_FILTER,
    LINE_POSITION,
    LINE_RATE,
    LINE_TIME_OFF,
    LINE_INFO
};
using LinePositions = ColumnPositions<std::size(kLineColumns)>;

// The columns an entry's save writes, of a task entry or a time-off entry: time-off entries
// have no times, and rows rewritten in place leave out their line and position.
const char16_t* const kEntryColumns[] = {u"Id",           u"EntryDate",       u"Duration",
                                         u"Comments",     u"RowPosition",     u"TimeIn",
                                         u"TimeOut",      u"TaskTimesheetId", u"TimeOffTimesheetId",
                                         u"IsReportable", u"IsUserModified",  u"Info1",
                                         u"Info2",        u"Info3",           u"Info4",
                                         u"Info5"};
enum {
    ENTRY_ID,
    ENTRY_DATE,
    ENTRY_DURATION,
    ENTRY_COMMENTS,
    ENTRY_POSITION,
    ENTRY_TIME_IN,
    ENTRY_TIME_OUT,
    ENTRY_TASK_LINE,
    ENTRY_TIME_OFF_LINE,
    ENTRY_REPORTABLE,
    ENTRY_USER_MODIFIED,
    ENTRY_INFO
};
using EntryPositions = ColumnPositions<std::size(kEntryColumns)>;
constexpr ColumnLacking kMayLack = ColumnLacking::Allowed;

VSQLDatum Int(int value) {
    return VSQLInt::VSQLIntFromValue(value);
}

// Hours per task Id.
using TaskHours = std::map<uint32_t, double>;

void AddHours(TaskHours& hours, const VSQLDatum& taskId, double amount) {
    if (!taskId.IsNull())
        hours[taskId.Value()] += amount;
}

// The hours the user has stored within the period's dates, by task.
void SumStoredHours(ISQLDatabase* database, VBLUserTimesheetPeriod& period, TaskHours& hours) {
    const VBLDateRange range = period.GetDateRange();
    // Only the two columns summed: the view has twenty-six.
    VSQLFieldList fields;
    fields.AddField(u"TaskId");
    fields.AddField(u"Duration");
    VSQLRowSet booked(database, u"ListOfTimesheetEntry", fields);
    booked.Select(WhereAnd(WhereEqual(u"UserId", period.GetUser().GetId()),
                           WhereAnd(WhereGreaterEqual(u"EntryDate", range.GetStartDate()),
                                    WhereLessEqual(u"EntryDate", range.GetEndDate()))));
    for (int i = 0; i < booked.GetRowCount(); ++i) {
        const Row& row = booked.GetRow(i);
        const VSQLDatum& duration = row.GetField(u"Duration");
        AddHours(hours, row.GetField(u"TaskId"),
                 duration.IsNull() ? 0.0 : duration.ValueNumeric().Value());
    }
}

// Changes each task's actual hours once, by its sum (none for a sum of 0), and each ancestor's
// roll-up once, by the sum of its tasks'.
void ApplyHours(ISQLDatabase* database, const TaskHours& hours,
                const VBLTaskPlaces* read = nullptr) {
    AddActualHoursOfTasks(database, hours, read);
}

// The client filter a task row stores: 0 for all clients, else the filter's client (null for
// none).
VSQLDatum ClientFilterOf(const VBLTimesheetTaskRowDefinition& definition) {
    const VBLTimesheetClientFilter& filter = definition.GetClientFilter();
    VSQLDatum clientFilter = VSQLInt::VSQLIntFromValue(0);
    if (filter.GetFlag() == 0)
        clientFilter = filter.GetClient().IsNull() ? VSQLDatum(VSQLInt(SQL_NULLABLE))
                                                   : Int(filter.GetClient().GetId().ValueInt());
    return clientFilter;
}

// The row's buffer: for a row not stored yet a new row of `inserts`, made then on the table,
// else its stored row (600 when someone deleted it since loading), which leaves the stored rows
// still to be seen.
Row& RowBuffer(VBLTimesheetRow* line, VSQLRowSet& stored, std::map<uint32_t, int>& existing,
               std::unique_ptr<VSQLRowSet>& inserts, ISQLDatabase* database,
               const char16_t* table) {
    if (line->GetId().IsNull()) {
        if (!inserts)
            inserts = std::make_unique<VSQLRowSet>(database, table);
        return *inserts->AddRow();
    }
    auto found = existing.find(line->GetId().Value());
    if (found == existing.end())
        ThrowBLSoft(VBLErrorCode::RECORD_MISSING, kClass, u"Save",
                    u"Timesheet row does not exist.");
    Row& buffer = stored.GetRow(found->second);
    existing.erase(found);
    return buffer;
}

// The columns of an entry row: its day, hours, comment and fields, with what only task entries
// or only time-off entries have, and unless it stays where it is stored (`inPlace`), the row it
// belongs to and its position.
void FillEntry(Row& buffer, const EntryPositions& at, VBLTimesheetCell* cell, int stored, bool task,
               bool inPlace, VBLTimesheetFieldDefinitions& entryFormats) {
    VBLTimesheetRow* row = cell->GetRow();
    buffer.GetFieldAt(at[ENTRY_DATE]).Assign(cell->GetColumn()->GetDate());
    buffer.GetFieldAt(at[ENTRY_DURATION]).SetValue(sql_numeric(cell->GetDuration().GetHours()));
    buffer.GetFieldAt(at[ENTRY_COMMENTS]).SetValue(cell->GetComment());
    if (!inPlace)
        buffer.GetFieldAt(at[ENTRY_POSITION]).Assign(Int(stored));
    for (unsigned int f = 0; f < 5; ++f)
        buffer.GetFieldAt(at[ENTRY_INFO + f])
            .SetValue(entryFormats.Format(f, cell->GetUserDefinedFieldValue(f)));
    if (task) {
        auto* taskCell = static_cast<VBLTimesheetTaskCell*>(cell);
        const VBLTimeRange times = taskCell->GetTimeRange();
        buffer.GetFieldAt(at[ENTRY_TIME_IN]).Assign(times.GetStartTime());
        buffer.GetFieldAt(at[ENTRY_TIME_OUT]).Assign(times.GetEndTime());
        if (!inPlace)
            buffer.GetFieldAt(at[ENTRY_TASK_LINE]).Assign(row->GetId());
        buffer.GetFieldAt(at[ENTRY_REPORTABLE]).SetValue(taskCell->HasData() ? 1u : 0u);
    } else {
        if (!inPlace)
            buffer.GetFieldAt(at[ENTRY_TIME_OFF_LINE]).Assign(row->GetId());
        buffer.GetFieldAt(at[ENTRY_USER_MODIFIED])
            .SetValue(static_cast<VBLTimesheetTimeOffCell*>(cell)->IsUserModified() ? 1u : 0u);
    }
}

// The rows that rewrite stored entries of a table: every column, or (`inPlace`) all but the row
// an entry belongs to and its position.
std::unique_ptr<VSQLRowSet> EntryUpdates(ISQLDatabase* database, const char16_t* table, bool task,
                                         bool inPlace) {
    if (!inPlace)
        return std::make_unique<VSQLRowSet>(database, table);
    const VSQLRowSet all(database, table);
    const int line = all.GetFieldIndex(task ? u"TaskTimesheetId" : u"TimeOffTimesheetId");
    const int position = all.GetFieldIndex(u"RowPosition");
    VSQLFieldList fields;
    String name;
    for (int i = 0; i < all.GetFieldCount(); ++i)
        if (i != line && i != position) {
            all.GetFieldName(name, i);
            fields.AddField(name);
        }
    return std::make_unique<VSQLRowSet>(database, table, fields);
}

} // namespace

int VBLTimesheet::CheckForCompleteData() {
    Load();
    VBLTimesheetTaskRowSequence& rows = GetTimesheetTaskRowSequence();
    for (unsigned int r = 0; r < rows.GetCount(); ++r) {
        VBLTimesheetCellSet cells(this);
        rows.GetObject(r)->GetNonEmptyCells(cells);
        for (const auto& [key, cell] : cells) {
            const VBLTimeRange range = static_cast<VBLTimesheetTaskCell*>(cell)->GetTimeRange();
            if (range.IsStartTimeNull() || range.IsEndTimeNull())
                return 0;
        }
    }
    return 1;
}

// What a save may change in memory, taken before it and put back when it fails.
class VBLTimesheetSaver {
public:
    explicit VBLTimesheetSaver(VBLTimesheet& sheet)
        : m_sheet(sheet), m_period(sheet.m_period), m_taskPositions(sheet.m_taskEntryPositions),
          m_timeOffPositions(sheet.m_timeOffEntryPositions),
          m_entriesModified(sheet.IsEntriesModified()), m_headerModified(sheet.IsHeaderModified()),
          m_hoursLeft(sheet.m_hoursLeft) {
        for (const auto& [key, row] : sheet.GetRows())
            m_rowIds.emplace(key, row->GetId());
        for (const auto& [key, cell] : sheet.GetCells())
            m_cells.emplace(key, std::make_pair(cell->GetId(), cell->IsModified()));
    }

    void Restore() {
        m_sheet.m_period = m_period;
        m_sheet.m_hoursLeft = m_hoursLeft;
        m_sheet.m_taskEntryPositions = m_taskPositions;
        m_sheet.m_timeOffEntryPositions = m_timeOffPositions;
        if (m_entriesModified)
            m_sheet.SetEntriesModified();
        else
            m_sheet.ClearEntriesModified();
        m_sheet.SetHeaderModified(m_headerModified);
        for (const auto& [key, row] : m_sheet.GetRows()) {
            auto found = m_rowIds.find(key);
            const VSQLDatum now = row->GetId();
            const VSQLDatum before = found == m_rowIds.end() ? VSQLDatum() : found->second;
            const bool task = row->GetRowType() == VBLTimesheetRowType::TASK;
            if (!now.IsNull())
                task ? m_sheet.UnmapTaskRowId(now) : m_sheet.UnmapTimeOffRowId(now);
            if (!before.IsNull())
                task ? m_sheet.MapTaskRowId(before, key) : m_sheet.MapTimeOffRowId(before, key);
            row->SetId(before.IsNull() ? NullReference() : before);
        }
        for (const auto& [key, cell] : m_sheet.GetCells()) {
            auto found = m_cells.find(key);
            if (found == m_cells.end())
                continue;
            cell->SetId(found->second.first);
            if (found->second.second)
                cell->SetModified();
            else
                cell->ClearModified();
        }
    }

private:
    VBLTimesheet& m_sheet;
    VBLUserTimesheetPeriod m_period;
    std::map<int, int> m_taskPositions;
    std::map<int, int> m_timeOffPositions;
    bool m_entriesModified;
    bool m_headerModified;
    std::map<int, VSQLDatum> m_rowIds;
    std::map<int, std::pair<VSQLDatum, bool>> m_cells;
    std::map<uint32_t, double> m_hoursLeft;
};

void VBLTimesheet::Save(const VSQLDatum& effectiveDate, bool keepSavedOn) {
    Load();
    if (m_loadFailed)
        ThrowBLSoft(VBLErrorCode::CHANGE_REFUSED, kClass, u"Save", u"Timesheet cannot be changed.");
    if (GetAccessMode() == OWNER && !IsEditable())
        ThrowBLSoft(VBLErrorCode::ALREADY_SUBMITTED, kClass, u"Save",
                    u"Sheet has already been submitted.");
    if (GetAccessMode() == APPROVER && !IsEditable())
        ThrowBLSoft(VBLErrorCode::NOT_WAITING_FOR_APPROVER, kClass, u"Save",
                    u"Not waiting for approver.");
    if (GetStatus() == WAITING)
        RequireCompleteData();

    VBLTimesheetSaver before(*this);
    try {
        RunAction([&] { SaveParts(effectiveDate, keepSavedOn); });
    } catch (...) {
        before.Restore();
        throw;
    }
}

// What the steps of one save share.
struct VBLTimesheet::SaveState {
    SaveState(ISQLDatabase* database, const VBLModifyingUser& user, VSQLRowSet& storedTasks,
              VSQLRowSet& storedTimeOff)
        : database(database), user(user), storedTasks(storedTasks), storedTimeOff(storedTimeOff),
          taskLines(storedTasks, kLineColumns, kMayLack),
          timeOffLines(storedTimeOff, kLineColumns, kMayLack) {}

    ISQLDatabase* database;
    const VBLModifyingUser& user;
    VSQLRowSet& storedTasks;
    VSQLRowSet& storedTimeOff;
    const LinePositions taskLines;
    const LinePositions timeOffLines;
    // The hours stored before, taken off the tasks at the end together with the new ones.
    TaskHours hours;
    // Stored row Id -> its index among the stored rows, for the rows the sheet has not listed.
    std::map<uint32_t, int> existingTasks;
    std::map<uint32_t, int> existingTimeOff;
    // The lines the approval upkeep hears of.
    VBLApprovableLineSet modified;
    VBLApprovableLineSet added;
    VBLApprovableLineSet removed;
    std::set<int> deletedRows; // row keys
    std::optional<VSQLDatum> nonBillableRate;
    std::map<uint32_t, std::unique_ptr<VBLProject>> projects;
    // The rows' tasks read in one go: their projects now, their ancestors for the hours.
    VBLTaskPlaces tasks;
    // Whether the stored entries are as the load read them in this transaction, after the
    // sheet's row was taken: each then lies on its cell's line, at the position last read or
    // written for it.
    bool entriesAsLoaded = false;
    // The new lines, task lines then time-off lines, each kind's rows in the order of its
    // lines, and the stored lines to rewrite: written together once every line has been
    // through (a line moved up moves every line after it).
    std::unique_ptr<VSQLRowSet> lineInserts[2];
    std::vector<VBLTimesheetRow*> newLines[2];
    std::unique_ptr<VSQLRowSet> lineUpdates[2];
    // Entry rows written together once every cell has been through, with their columns'
    // positions.
    struct EntryRows {
        std::unique_ptr<VSQLRowSet> rows;
        std::optional<EntryPositions> at;
    };
    // The new entries, task entries then time-off entries, with their cells in the rows' order.
    struct EntryInserts : EntryRows {
        std::vector<VBLTimesheetCell*> cells;
    };
    EntryInserts entryInserts[2];
    // The stored entries to rewrite, task entries then time-off entries, each row with its Id.
    // Those that stay on their line at their position ([1]) leave the two columns that say so
    // as they are: an update of the line's column rewrites its index too.
    using EntryRewrites = EntryRows;
    EntryRewrites entryUpdates[2][2];
};

void VBLTimesheet::SaveParts(const VSQLDatum& effectiveDate, bool keepSavedOn) {
    ISQLDatabase* database = GetDatabase();
    const VBLModifyingUser user = GetModifyingUser();
    LoadApprovalDataForSave();

    // The stored lines and the hours stored before (which come off the tasks' sums): as the
    // load read them when it ran in this transaction after the row was taken (nothing can
    // have changed them since), else as they are stored now.
    std::unique_ptr<VSQLRowSet> storedTasks;
    std::unique_ptr<VSQLRowSet> storedTimeOff;
    TaskHours storedHours;
    const bool asLoaded = m_rowTakenByCaller && m_loadedPartsCurrent;
    if (asLoaded) {
        storedTasks = std::move(m_loadedTaskRows);
        storedTimeOff = std::move(m_loadedTimeOffRows);
        storedHours = m_loadedTaskHours;
    } else {
        const VSQLQuery ofPeriod = WhereEqual(u"ReportPeriodId", m_period.GetId());
        storedTasks = std::make_unique<VSQLRowSet>(database, u"TaskTimesheet");
        storedTasks->Select(ofPeriod);
        storedTimeOff = std::make_unique<VSQLRowSet>(database, u"TimeOffTimesheet");
        storedTimeOff->Select(ofPeriod);
        SumStoredHours(database, m_period, storedHours);
    }
    m_loadedPartsCurrent = false;
    SaveState save(database, user, *storedTasks, *storedTimeOff);
    save.entriesAsLoaded = asLoaded;
    for (const auto& [task, hours] : storedHours)
        save.hours[task] -= hours;

    if (IsRecordingChanges())
        RecordAddedAndRemovedLines();
    IndexStoredRows(save);
    SaveRows(save);
    DeleteUnlistedRows(save);
    MarkMovedEntries();
    MarkListedCellsWithoutEntry();
    SaveEntries(save);
    SavePeriodRow(effectiveDate, keepSavedOn);
    WriteChangeAudit(effectiveDate);
    UpkeepApproval(save, effectiveDate);
    // Each task's hours change once, by the difference, last: the task rows are shared by
    // everyone who books on the project, and an updated row stays locked until the commit.
    if (!m_hoursLeftToCaller) {
        ApplyHours(database, save.hours, &save.tasks);
        return;
    }
    for (const auto& [task, hours] : save.hours)
        m_hoursLeft[task] += hours;
    m_placesOfHoursLeft.merge(save.tasks);
}

void VBLTimesheet::SetHoursLeftToCaller(bool left) {
    m_hoursLeftToCaller = left;
    m_hoursLeft.clear();
    m_placesOfHoursLeft.clear();
}

void VBLTimesheet::BookHoursLeftToCaller() {
    std::map<uint32_t, double> hours;
    hours.swap(m_hoursLeft);
    VBLTaskPlaces places;
    places.swap(m_placesOfHoursLeft);
    ApplyHours(GetDatabase(), hours, &places);
}

void VBLTimesheet::LoadApprovalDataForSave() {
    // What a load for the save read along is still what is stored only when the load read it
    // after the caller took the row, and no save has run since (as for the lines in SaveParts).
    if (!m_rowTakenByCaller || !m_loadedPartsCurrent)
        DropApprovalDataAhead();
    // The approval data names rows by Id: read it while every stored row is still known.
    // Only a waiting sheet routes, which needs the whole history; the upkeep of any other
    // sheet needs only the Submits and the approvers' entries.
    EnsureApprovalDataLoaded(GetStatus() == WAITING);
}

void VBLTimesheet::IndexStoredRows(SaveState& save) {
    for (int i = 0; i < save.storedTasks.GetRowCount(); ++i)
        save.existingTasks.emplace(save.storedTasks.GetRow(i).GetField(u"Id").Value(), i);
    for (int i = 0; i < save.storedTimeOff.GetRowCount(); ++i)
        save.existingTimeOff.emplace(save.storedTimeOff.GetRow(i).GetField(u"Id").Value(), i);
}

void VBLTimesheet::SaveRows(SaveState& save) {
    VBLTimesheetFieldDefinitions& rowFormats = GetFieldDefinitions(UDF_TASK_TIMESHEET);
    // The projects of the rows' tasks not read yet, in one go.
    VBLTimesheetTaskRowSequence& taskRows = GetTimesheetTaskRowSequence();
    std::set<uint32_t> unreadTasks;
    bool nonBillable = false;
    for (unsigned int i = 0; i < taskRows.GetCount(); ++i) {
        const VBLTimesheetTaskRowDefinition& definition =
            taskRows.GetObject(i)->GetTimesheetRowDefinition().AsTaskRowDefinition();
        const VBLTask& task = definition.GetTask();
        if (!task.IsLoaded() && !task.GetId().IsNull())
            unreadTasks.insert(task.GetId().Value());
        nonBillable |= definition.GetBillable() == 0;
    }
    ReadTasksOfRows(save, unreadTasks, nonBillable);
    for (unsigned int i = 0; i < taskRows.GetCount(); ++i)
        SaveTaskRow(save, taskRows.GetObject(i), i, rowFormats);

    VBLTimesheetTimeOffRowSequence& timeOffRows = GetTimesheetTimeOffRowSequence();
    for (unsigned int i = 0; i < timeOffRows.GetCount(); ++i)
        SaveTimeOffRow(save, timeOffRows.GetObject(i), i, rowFormats);
    InsertNewLines(save);
    for (const std::unique_ptr<VSQLRowSet>& updates : save.lineUpdates)
        if (updates)
            save.database->UpdateEach(*updates);
}

void VBLTimesheet::ReadTasksOfRows(SaveState& save, const std::set<uint32_t>& unreadTasks,
                                   bool nonBillable) {
    // What the load read along in this transaction, after the sheet's row was taken; the tasks
    // it did not find are read below (a task gone is then refused as before).
    std::set<uint32_t> taskIds = unreadTasks;
    const std::unique_ptr<TasksAhead> ahead = std::move(m_tasksAhead);
    if (ahead && ahead->read && save.entriesAsLoaded) {
        save.tasks = ahead->places.Take();
        for (const auto& [id, place] : save.tasks)
            taskIds.erase(id);
        TakeProjects(save, ahead->projects);
        save.nonBillableRate = ahead->system.GetRowCount() == 0
                                   ? NullReference()
                                   : ahead->system.GetRow(0).GetField(u"NonBillableTaskRateId");
        if (taskIds.empty())
            return;
    }
    if (!save.database->ReadsTogether() || taskIds.empty()) {
        save.tasks.merge(ReadTaskPlaces(save.database, taskIds));
        return;
    }
    // Where the database takes several selects in one exchange, the rows' projects and the
    // rate of non-billable rows go with the tasks rather than in exchanges of their own.
    std::vector<VSQLDatum> ids;
    for (const uint32_t id : taskIds)
        ids.push_back(VSQLReference::VSQLReferenceFromValue(id));
    VSQLRowSet projects(save.database, u"Project");
    const VSQLQuery ofProjects =
        WhereInSelect(u"Id", u"Task", u"ProjectId", task_rows::WhereIdIn(u"Id", ids));
    VSQLRowSet system(save.database, u"SystemInformation",
                      VSQLFieldList::OfNames({u"NonBillableTaskRateId"}));
    std::vector<ISQLDatabase::TogetherSelect> alongside{{&projects, &ofProjects, nullptr}};
    const bool rate = nonBillable && !save.nonBillableRate;
    if (rate)
        alongside.push_back({&system, nullptr, nullptr});
    // And the owner's supervisors, which the period's row names when it is written.
    const std::unique_ptr<VBLUserPartRead> supervisors = m_period.ReadSupervisorsAlong();
    if (supervisors)
        alongside.push_back(supervisors->Select());
    save.tasks.merge(ReadTaskPlaces(save.database, taskIds, alongside));
    if (supervisors)
        supervisors->Finish();
    TakeProjects(save, projects);
    if (rate)
        save.nonBillableRate = system.GetRowCount() == 0
                                   ? NullReference()
                                   : system.GetRow(0).GetField(u"NonBillableTaskRateId");
}

void VBLTimesheet::TakeProjects(SaveState& save, const VSQLRowSet& projects) {
    for (int i = 0; i < projects.GetRowCount(); ++i) {
        const Row& row = projects.GetRow(i);
        const VSQLDatum& id = row.GetField(u"Id");
        std::unique_ptr<VBLProject>& cached = save.projects[id.Value()];
        if (!cached) {
            cached = std::make_unique<VBLProject>(save.database, id);
            cached->TakeRow(row);
        }
    }
}

void VBLTimesheet::InsertNewLines(SaveState& save) {
    for (int kind = 0; kind < 2; ++kind) {
        if (!save.lineInserts[kind])
            continue;
        VSQLRowSet& rows = *save.lineInserts[kind];
        rows.Insert(1);
        const int idPosition = (kind == 0 ? save.taskLines : save.timeOffLines)[LINE_ID];
        for (size_t i = 0; i < save.newLines[kind].size(); ++i) {
            VBLTimesheetRow* line = save.newLines[kind][i];
            line->SetId(rows.GetRow(static_cast<int>(i)).GetFieldAt(idPosition));
            if (kind == 0)
                MapTaskRowId(line->GetId(), line->GetUniqueKey());
            else
                MapTimeOffRowId(line->GetId(), line->GetUniqueKey());
            save.added.Add(line);
        }
    }
}

VBLProject& VBLTimesheet::ProjectOfTask(SaveState& save, const VBLTask& task) {
    // Rows of one project share what was read of it. A task the batch missed is read by
    // itself (a copy, the row's own task stays as it is), which refuses it as before when it
    // is gone.
    const VSQLDatum taskId = task.GetId();
    const auto known =
        task.IsLoaded() || taskId.IsNull() ? save.tasks.end() : save.tasks.find(taskId.Value());
    const VSQLDatum projectId =
        known != save.tasks.end() ? known->second.projectId : VBLTask(task).GetProjectId();
    auto& cached = save.projects[projectId.IsNull() ? 0 : projectId.Value()];
    if (!cached)
        cached = projectId.IsNull() ? std::make_unique<VBLProject>(save.database)
                                    : std::make_unique<VBLProject>(save.database, projectId);
    return *cached;
}

VSQLDatum VBLTimesheet::RateOfRow(SaveState& save, const VBLTimesheetTaskRowDefinition& definition,
                                  VBLBilling& billing) {
    switch (definition.GetBillable()) {
    case 0:
        if (!save.nonBillableRate) {
            VSQLRowSet system(save.database, u"SystemInformation");
            system.Select(nullptr, nullptr, 0, 1);
            save.nonBillableRate = system.GetRowCount() == 0
                                       ? NullReference()
                                       : system.GetRow(0).GetField(u"NonBillableTaskRateId");
        }
        return *save.nonBillableRate;
    case 1:
        return billing.GetProjectRateId();
    case 2:
        return billing.GetUserRateId(m_period.GetUser());
    case 3:
        return billing.GetRoleRateId(definition.GetProjectRole());
    case 4:
        return billing.GetDepartmentRateId(
            VBLDepartment(save.database, m_period.GetUnit().GetId()));
    default:
        return NullReference();
    }
}

void VBLTimesheet::SaveTaskRow(SaveState& save, VBLTimesheetRow* line, unsigned int position,
                               VBLTimesheetFieldDefinitions& rowFormats) {
    const VBLTimesheetTaskRowDefinition& definition =
        line->GetTimesheetRowDefinition().AsTaskRowDefinition();
    const VBLTask& task = definition.GetTask();
    const VSQLDatum taskId = task.GetId();
    VBLProject& project = ProjectOfTask(save, task);
    VBLBilling& billing = project.GetBilling();
    const VBLClient& client = definition.GetClient();
    if (project.GetClientBillingAllocationMethod() == 2) {
        if (client.IsNull())
            ThrowBLSoft(VBLErrorCode::CLIENT_REQUIRED, u"VBLTimeSheet", u"Save",
                        u"Client must be specified.");
    } else if (!client.IsNull()) {
        ThrowBLSoft(VBLErrorCode::CLIENT_NOT_ALLOWED, u"VBLTimeSheet", u"Save",
                    u"Client must not be specified.");
    }
    const VSQLDatum clientFilter = ClientFilterOf(definition);
    const VSQLDatum rateId = RateOfRow(save, definition, billing);

    Row& buffer = RowBuffer(line, save.storedTasks, save.existingTasks, save.lineInserts[0],
                            save.database, u"TaskTimesheet");
    const bool isNew = line->GetId().IsNull();
    // Changed: what the approval upkeep hears of; written: what the row needs.
    bool changed = isNew;
    bool written = isNew;
    auto compared = [&](bool differs) {
        written |= differs;
        changed |= differs;
    };
    const LinePositions& at = save.taskLines;
    Put(buffer.GetFieldAt(at[LINE_PERIOD]), m_period.GetId());
    compared(Put(buffer.GetFieldAt(at[LINE_TASK]), taskId));
    compared(Put(buffer.GetFieldAt(at[LINE_CLIENT]), Ref(client.GetId())));
    compared(Put(buffer.GetFieldAt(at[LINE_ROLE]), Ref(definition.GetProjectRole().GetId())));
    compared(Put(buffer.GetFieldAt(at[LINE_BILLABLE]), Int(definition.GetBillable())));
    compared(Put(buffer.GetFieldAt(at[LINE_CLIENT_FILTER]), clientFilter));
    for (unsigned int f = 0; f < 5; ++f)
        compared(PutText(buffer.GetFieldAt(at[LINE_INFO + f]),
                         rowFormats.Format(f, line->GetInfoField(f))));
    written |= Put(buffer.GetFieldAt(at[LINE_POSITION]), Int(static_cast<int>(position)));
    written |= Put(buffer.GetFieldAt(at[LINE_RATE]), Ref(rateId));
    FinishRow(save, line, isNew, buffer, written, changed);
}

void VBLTimesheet::SaveTimeOffRow(SaveState& save, VBLTimesheetRow* line, unsigned int position,
                                  VBLTimesheetFieldDefinitions& rowFormats) {
    const VBLTimesheetTimeOffRowDefinition& definition =
        line->GetTimesheetRowDefinition().AsTimeOffRowDefinition();
    Row& buffer = RowBuffer(line, save.storedTimeOff, save.existingTimeOff, save.lineInserts[1],
                            save.database, u"TimeOffTimesheet");
    const bool isNew = line->GetId().IsNull();
    const LinePositions& at = save.timeOffLines;
    Put(buffer.GetFieldAt(at[LINE_PERIOD]), m_period.GetId());
    const bool changed =
        Put(buffer.GetFieldAt(at[LINE_TIME_OFF]), definition.GetTimeOff().GetId()) || isNew;
    bool written = changed;
    written |= Put(buffer.GetFieldAt(at[LINE_POSITION]),
                   Int(static_cast<int>(position) + kTimeOffPositionOffset));
    for (unsigned int f = 0; f < 5; ++f)
        written |= PutText(buffer.GetFieldAt(at[LINE_INFO + f]),
                           rowFormats.Format(f, line->GetInfoField(f)));
    FinishRow(save, line, isNew, buffer, written, changed);
}

void VBLTimesheet::FinishRow(SaveState& save, VBLTimesheetRow* line, bool isNew, Row& buffer,
                             bool written, bool changed) {
    const bool task = line->GetRowType() == VBLTimesheetRowType::TASK;
    if (isNew) {
        save.newLines[task ? 0 : 1].push_back(line);
        return;
    }
    if (written) {
        // The stored row, with its Id, as the line now has it; the stored rows and the rewrites
        // both hold every column of the table, in its order.
        std::unique_ptr<VSQLRowSet>& updates = save.lineUpdates[task ? 0 : 1];
        if (!updates)
            updates = std::make_unique<VSQLRowSet>(save.database,
                                                   task ? u"TaskTimesheet" : u"TimeOffTimesheet");
        updates->AddRowObject(buffer);
    }
    if (changed)
        save.modified.Add(line);
}

void VBLTimesheet::DeleteUnlistedRows(SaveState& save) {
    auto removeRows = [&](std::map<uint32_t, int>& existing, bool task) {
        for (const auto& [id, index] : existing) {
            const VSQLDatum rowId = VSQLReference::VSQLReferenceFromValue(id);
            const int key =
                task ? GetTimesheetTaskRowUniqueKey(rowId) : GetTimesheetTimeOffRowUniqueKey(rowId);
            save.removed.Add(GetRows().at(key).get());
            save.deletedRows.insert(key);
            save.database->DeleteWhere(task ? u"TaskTimesheet" : u"TimeOffTimesheet",
                                       WhereEqual(u"Id", rowId));
            task ? UnmapTaskRowId(rowId) : UnmapTimeOffRowId(rowId);
        }
    };
    removeRows(save.existingTasks, true);
    removeRows(save.existingTimeOff, false);
}

void VBLTimesheet::MarkMovedEntries() {
    auto checkMoved = [&](std::map<int, int>& positions, int offset) {
        for (const auto& [cellKey, position] : positions) {
            VBLTimesheetCell* cell = GetCells().at(cellKey).get();
            VBLTimesheetRow* row = cell->GetRow();
            const int now =
                cell->GetColumn()->GetRows(row->GetRowType()).IndexOfKey(row->GetUniqueKey());
            if (now < 0 || now + offset != position)
                cell->SetModified();
        }
    };
    checkMoved(m_taskEntryPositions, 0);
    checkMoved(m_timeOffEntryPositions, kTimeOffPositionOffset);
}

void VBLTimesheet::MarkListedCellsWithoutEntry() {
    VBLTimesheetColumnSequence& columns = GetTimesheetColumnSequence();
    for (unsigned int c = 0; c < columns.GetCount(); ++c) {
        VBLTimesheetColumn* column = columns.GetObject(c);
        for (VBLTimesheetRowSequence* list :
             {static_cast<VBLTimesheetRowSequence*>(&column->GetTaskRows()),
              static_cast<VBLTimesheetRowSequence*>(&column->GetTimeOffRows())})
            for (unsigned int r = 0; r < list->GetCount(); ++r) {
                VBLTimesheetCell& cell = (*list->GetObject(r))[*column];
                if (cell.GetId().IsNull())
                    cell.SetModified();
            }
    }
}

void VBLTimesheet::SaveEntries(SaveState& save) {
    VBLTimesheetFieldDefinitions& entryFormats = GetFieldDefinitions(UDF_TIMESHEET_ENTRY);
    for (const auto& [cellKey, owned] : GetCells()) {
        VBLTimesheetCell* cell = owned.get();
        VBLTimesheetRow* row = cell->GetRow();
        if (row->GetRowType() == VBLTimesheetRowType::TASK && cell->IsReadable())
            AddHours(save.hours,
                     row->GetTimesheetRowDefinition().AsTaskRowDefinition().GetTask().GetId(),
                     cell->GetDuration().GetHours());
        if (cell->IsModified())
            SaveEntry(save, cellKey, cell, entryFormats);
    }
    for (SaveState::EntryInserts& inserts : save.entryInserts) {
        if (!inserts.rows)
            continue;
        inserts.rows->Insert(1);
        for (size_t i = 0; i < inserts.cells.size(); ++i)
            inserts.cells[i]->SetId(
                inserts.rows->GetRow(static_cast<int>(i)).GetFieldAt((*inserts.at)[ENTRY_ID]));
    }
    for (const auto& table : save.entryUpdates)
        for (const SaveState::EntryRewrites& updates : table)
            if (updates.rows)
                save.database->UpdateEach(*updates.rows);
}

void VBLTimesheet::SaveEntry(SaveState& save, int cellKey, VBLTimesheetCell* cell,
                             VBLTimesheetFieldDefinitions& entryFormats) {
    VBLTimesheetRow* row = cell->GetRow();
    const bool task = row->GetRowType() == VBLTimesheetRowType::TASK;
    SetEntriesModified();
    save.modified.Add(row);
    cell->ClearModified();
    const int position =
        cell->GetColumn()->GetRows(row->GetRowType()).IndexOfKey(row->GetUniqueKey());
    std::map<int, int>& positions = task ? m_taskEntryPositions : m_timeOffEntryPositions;
    const char16_t* table = task ? u"TimesheetEntry" : u"TimeOffEntry";
    if (position < 0) {
        if (!cell->GetId().IsNull() && !save.deletedRows.count(row->GetUniqueKey()))
            save.database->DeleteWhere(table, WhereEqual(u"Id", cell->GetId()));
        cell->SetId(NullReference());
        positions.erase(cellKey);
        return;
    }
    const int stored = position + (task ? 0 : kTimeOffPositionOffset);
    if (cell->GetId().IsNull()) {
        SaveState::EntryInserts& inserts = save.entryInserts[task ? 0 : 1];
        if (!inserts.rows) {
            inserts.rows = std::make_unique<VSQLRowSet>(save.database, table);
            inserts.at.emplace(*inserts.rows, kEntryColumns, kMayLack);
        }
        FillEntry(*inserts.rows->AddRow(), *inserts.at, cell, stored, task, false, entryFormats);
        inserts.cells.push_back(cell);
    } else {
        // A stored cell's entry was read or written on the cell's line, which keeps its Id.
        const auto known = positions.find(cellKey);
        const bool inPlace =
            save.entriesAsLoaded && known != positions.end() && known->second == stored;
        SaveState::EntryRewrites& updates = save.entryUpdates[task ? 0 : 1][inPlace ? 1 : 0];
        if (!updates.rows) {
            updates.rows = EntryUpdates(save.database, table, task, inPlace);
            updates.at.emplace(*updates.rows, kEntryColumns, kMayLack);
        }
        Row& buffer = *updates.rows->AddRow();
        FillEntry(buffer, *updates.at, cell, stored, task, inPlace, entryFormats);
        buffer.GetFieldAt((*updates.at)[ENTRY_ID]).Assign(cell->GetId());
    }
    // The position now stored, so that the next save finds nothing moved.
    positions[cellKey] = stored;
}

void VBLTimesheet::SavePeriodRow(const VSQLDatum& effectiveDate, bool keepSavedOn) {
    if (!IsEntriesModified())
        return;
    if (!keepSavedOn)
        m_period.SetSavedOn(effectiveDate);
    m_period.SaveReportPeriod();
    ClearEntriesModified();
}

void VBLTimesheet::WriteChangeAudit(const VSQLDatum& effectiveDate) {
    // A sheet never submitted keeps no audit. Its owner's changes are then dropped unread with
    // the rest of the save's details (UpkeepApproval), so they are neither completed nor pruned;
    // anyone else's go to the notice that tells the owner of them.
    const bool audited = CountHistoryActions(VBLApprovalAction::SUBMIT) > 0;
    if (!audited && GetModifyingUser().GetActualUser() == GetUser())
        return;
    RefreshModifyDetails();
    PruneModifyDetails();
    if (audited)
        WriteModifyDetails(effectiveDate);
}

void VBLTimesheet::UpkeepApproval(SaveState& save, const VSQLDatum& effectiveDate) {
    if (IsHeaderModified()) {
        Modify(save.user, effectiveDate);
        SetHeaderModified(false);
    }
    save.modified.RemoveAll(save.removed);
    save.modified.RemoveAll(save.added);
    LinesRemoved(save.removed, save.user, effectiveDate);
    LinesAdded(save.added, save.user, effectiveDate);
    LinesModified(save.modified, save.user, effectiveDate);
    ClearModifyRecorded();
    UnloadApprovalData();
    Route(effectiveDate);
    ClearModifyDetails();
}

void VBLTimesheet::Delete(const VSQLDatum& effectiveDate) {
    Allow(u"Delete", GetAccessMode() != APPROVER);
    const int status = GetStatus();
    if (GetAccessMode() == OWNER && (status == WAITING || status == APPROVED))
        ThrowBLSoft(VBLErrorCode::ALREADY_SUBMITTED, kClass, u"Delete",
                    u"Sheet has already been submitted.");
    (void)effectiveDate;
    if (m_period.IsNull())
        return;
    ISQLDatabase* database = GetDatabase();
    RunAction([&] {
        TaskHours stored;
        SumStoredHours(database, m_period, stored);
        TaskHours hours;
        for (const auto& [task, sum] : stored)
            hours[task] = -sum;
        ApplyHours(database, hours);
        // The period's rows, entries, path copy, requests and history go with it (the
        // catalogue's delete rules), its change audit here: nothing is left naming it.
        database->DeleteWhere(u"TSModifyDetail", WhereEqual(u"ReportPeriodId", m_period.GetId()));
        database->DeleteWhere(u"ReportPeriod", WhereEqual(u"Id", m_period.GetId()));
        ClearModifyDetails();
    });
}
