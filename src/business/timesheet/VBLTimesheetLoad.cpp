// Loading a timesheet: one day column per date of the period, the task and time-off rows in
// their stored order, and one cell per stored entry. Each of the four sources is read with
// one select (the entries of a kind only when the period has lines of it); rows, columns and
// cells are then found through the sheet's maps.
#include "business/base/VBLObjectException.h"
#include "business/timesheet/ColumnPositions.h"
#include "business/timesheet/VBLTimesheet.h"
#include "business/timesheet/VBLTimesheetFieldDefinitions.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using Vantrel::String;

namespace {

VSQLSortOrder ByPosition() {
    return VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"RowPosition")});
}

// The indexes of the entry rows by date, then position (none first): the order the grid takes
// them in. The database returns them as it finds them, which spares it sorting every entry of
// the week for each load.
std::vector<int> ByDateAndPosition(VSQLRowSet& rows, int dateColumn, int positionColumn) {
    struct Key {
        sql_date date;
        int64_t position;
        int row;
    };
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(rows.GetRowCount()));
    for (int r = 0; r < rows.GetRowCount(); ++r) {
        const Row& row = rows.GetRow(r);
        const VSQLDatum& position = row.GetFieldAt(positionColumn);
        keys.push_back({row.GetFieldAt(dateColumn).ValueDate(),
                        position.IsNull() ? INT64_MIN : int64_t(position.ValueInt()), r});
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
    u"TaskTimesheetId", u"TimesheetEntryId", u"EntryDate", u"RowPosition", u"Duration",
    u"Comments",        u"TEInfo1",          u"TEInfo2",   u"TEInfo3",     u"TEInfo4",
    u"TEInfo5",         u"TimeIn",           u"TimeOut"};
const char16_t* const kTimeOffEntryColumns[] = {u"TimeOffTimesheetId",
                                                u"TimeOffEntryId",
                                                u"EntryDate",
                                                u"RowPosition",
                                                u"Duration",
                                                u"Comments",
                                                u"TEInfo1",
                                                u"TEInfo2",
                                                u"TEInfo3",
                                                u"TEInfo4",
                                                u"TEInfo5",
                                                u"IsUserModified"};
enum {
    ENTRY_ROW,
    ENTRY_ID,
    ENTRY_DATE,
    ENTRY_POSITION,
    ENTRY_DURATION,
    ENTRY_COMMENTS,
    ENTRY_INFO,
    ENTRY_TIME_IN = ENTRY_INFO + 5,
    ENTRY_TIME_OUT,
    ENTRY_USER_MODIFIED = ENTRY_TIME_IN
};

} // namespace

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

void VBLTimesheet::LoadForSave() {
    m_loadingForSave = true;
    try {
        Load();
    } catch (...) {
        m_loadingForSave = false;
        throw;
    }
    m_loadingForSave = false;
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
    sql_date day = range.GetStartDate().ValueDate();
    const sql_date last = range.GetEndDate().ValueDate();
    for (; !(last < day); day.NextDay()) {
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

    // Entries of the user within the period's dates, on the period's own lines: every entry
    // must lie on a line read below, and without the period the database would go through
    // every line of every period the user ever had to find them.
    const VSQLQuery ofUser =
        WhereAnd(ofPeriod, WhereAnd(WhereEqual(u"UserId", m_period.GetUser().GetId()),
                                    WhereAnd(WhereGreaterEqual(u"EntryDate", range.GetStartDate()),
                                             WhereLessEqual(u"EntryDate", range.GetEndDate()))));
    const VSQLSortOrder anyOrder = VSQLSortOrder::AnyOrder();
    VBLTimesheetFieldDefinitions& entryFields = GetFieldDefinitions(UDF_TIMESHEET_ENTRY);
    EntryColumns taskEntryColumns(kTaskEntryColumns, ENTRY_INFO, entryFields);
    VSQLRowSet taskEntries(database, u"UserAndTimesheetEntry",
                           VSQLFieldList::OfNames(taskEntryColumns.selected));
    EntryColumns timeOffEntryColumns(kTimeOffEntryColumns, ENTRY_INFO, entryFields);
    VSQLRowSet timeOffEntries(database, u"UserAndTimeOffEntry",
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
        const ISQLDatabase::TogetherSelect reads[] = {{&taskRows, &ofPeriod, &byPosition},
                                                      {&timeOffRows, &ofPeriod, &byPosition},
                                                      {&taskEntries, &ofUser, &anyOrder}};
        // The save's reads of the approval data (LoadApprovalDataForSave) see what these do.
        if (m_loadingForSave)
            ReadApprovalDataAlong(GetStatus() == WAITING, reads);
        else
            database->SelectTogether(reads);
    } else {
        taskRows.Select(ofPeriod, &byPosition);
        timeOffRows.Select(ofPeriod, &byPosition);
        if (taskRows.GetRowCount() > 0)
            taskEntries.Select(ofUser, &anyOrder);
        // Read now rather than in the save, so that the save knows from the history whether
        // the changes it makes go to an audit (ChangesGoUnaudited).
        if (m_loadingForSave)
            ReadApprovalDataAlong(GetStatus() == WAITING, {});
    }
    if (timeOffRows.GetRowCount() > 0)
        timeOffEntries.Select(ofUser, &anyOrder);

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
                      GetTimesheetTaskRowSequence().GetTimesheetTaskRow(field(ENTRY_ROW)))
                : GetTimesheetTimeOffRowSequence().GetTimesheetTimeOffRow(field(ENTRY_ROW));
        auto* row = static_cast<VBLTimesheetRow*>(line);
        VBLTimesheetColumn* column = GetTimesheetColumn(field(ENTRY_DATE));
        VBLTimesheetCell* cell = GetTimesheetCell(row, column);
        const VSQLDatum& position = field(ENTRY_POSITION);
        column->GetRows(row->GetRowType()).AddObject(row);
        cell->SetId(field(ENTRY_ID));
        positions.emplace(cell->GetUniqueKey(), position.IsNull() ? 0 : position.ValueInt());
        const VSQLDatum& duration = field(ENTRY_DURATION);
        cell->SetDuration(duration.IsNull() ? VBLDuration(0.0) : VBLDuration(duration),
                          userModified);
        const VSQLDatum& comment = field(ENTRY_COMMENTS);
        if (!comment.IsNull())
            cell->SetComment(comment.ValueString(), userModified);
        for (unsigned int i = 0; i < 5; ++i)
            if (entryFields.HasKind(i))
                cell->SetUserDefinedFieldValue(i,
                                               *entryFields.Parse(i, field(ENTRY_INFO + int(i))));
        return cell;
    };

    taskEntryColumns.Find(taskEntries);
    for (const int e : ByDateAndPosition(taskEntries, taskEntryColumns.at[ENTRY_DATE],
                                         taskEntryColumns.at[ENTRY_POSITION])) {
        const Row& stored = taskEntries.GetRow(e);
        VBLTimesheetCell* cell =
            readEntry(stored, taskEntryColumns.at, g_timesheetTaskRowType, m_taskEntryPositions, 1);
        static_cast<VBLTimesheetTaskCell*>(cell)->SetTimeRange(
            VBLTimeRange(stored.GetFieldAt(taskEntryColumns.at[ENTRY_TIME_IN]),
                         stored.GetFieldAt(taskEntryColumns.at[ENTRY_TIME_OUT])));
        cell->ClearModified();
        // Every entry read lies on a line read above (else the load has failed).
        const auto task = taskOfRow.find(
            static_cast<uint32_t>(stored.GetFieldAt(taskEntryColumns.at[ENTRY_ROW]).Value()));
        const VSQLDatum& duration = stored.GetFieldAt(taskEntryColumns.at[ENTRY_DURATION]);
        if (task != taskOfRow.end())
            m_loadedTaskHours[task->second] +=
                duration.IsNull() ? 0.0 : duration.ValueNumeric().Value();
    }
    m_loadedPartsCurrent = true;

    timeOffEntryColumns.Find(timeOffEntries);
    for (const int e : ByDateAndPosition(timeOffEntries, timeOffEntryColumns.at[ENTRY_DATE],
                                         timeOffEntryColumns.at[ENTRY_POSITION])) {
        const Row& stored = timeOffEntries.GetRow(e);
        const VSQLDatum& bit = stored.GetFieldAt(timeOffEntryColumns.at[ENTRY_USER_MODIFIED]);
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
