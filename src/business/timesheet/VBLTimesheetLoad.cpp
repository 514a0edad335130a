// Loading a timesheet: one day column per date of the period, the task and time-off rows in
// their stored order, and one cell per stored entry. Each of the four sources is read with
// one select; rows, columns and cells are then found through the sheet's maps.
#include "business/base/VBLObjectException.h"
#include "business/timesheet/VBLTimesheet.h"
#include "business/timesheet/VBLTimesheetFieldDefinitions.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

using Vantrel::String;

namespace {

const char16_t* const kInfo[] = {u"Info1", u"Info2", u"Info3", u"Info4", u"Info5"};
const char16_t* const kEntryInfo[] = {u"TEInfo1", u"TEInfo2", u"TEInfo3", u"TEInfo4", u"TEInfo5"};

VSQLSortOrder ByPosition() {
    return VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"RowPosition")});
}

VSQLSortOrder ByDateAndPosition() {
    return VSQLSortOrder::VSQLSortOrderFromFields(
        {VSQLSortField(u"EntryDate"), VSQLSortField(u"RowPosition")});
}

VSQLDatum Reference(const VSQLDatum& value) {
    return value.IsNull() ? VSQLDatum(VSQLReference(SQL_NULLABLE)) : value;
}

} // namespace

void VBLTimesheet::Load() {
    // Set first: the accessors used below call Load again.
    if (m_loaded)
        return;
    m_loaded = true;
    // What is read is the sheet as stored, not a change to it: nothing is recorded.
    struct NotRecording {
        explicit NotRecording(VBLTimesheetGrid& grid) : grid(grid), was(grid.IsRecordingChanges()) {
            grid.SetRecordingChanges(false);
        }
        ~NotRecording() { grid.SetRecordingChanges(was); }
        VBLTimesheetGrid& grid;
        const bool was;
    } notRecording(*this);
    try {
        LoadParts();
    } catch (...) {
        m_loadFailed = true;
        throw;
    }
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
    auto readInfo = [&](VBLTimesheetRow* row, const Row& stored) {
        for (unsigned int i = 0; i < 5; ++i)
            row->SetInfoField(i, *rowFields.Parse(i, stored.GetField(kInfo[i])));
    };

    // Task rows.
    VSQLRowSet taskRows(database, u"TaskTimesheet");
    taskRows.Select(ofPeriod, &byPosition);
    for (int r = 0; r < taskRows.GetRowCount(); ++r) {
        const Row& stored = taskRows.GetRow(r);
        const VSQLDatum id = stored.GetField(u"Id");
        VBLTimesheetClientFilter filter(database);
        const VSQLDatum& clientFilter = stored.GetField(u"ClientFilter");
        if (clientFilter.IsNull())
            filter.SetClient(VBLClient(database));
        else if (clientFilter.ValueInt() != 0)
            filter.SetClient(VBLClient(database, Reference(clientFilter)));
        const VSQLDatum& client = stored.GetField(u"ClientId");
        const VSQLDatum& role = stored.GetField(u"ProjectRoleId");
        const VBLTimesheetTaskRowDefinition definition(
            VBLTask(database, stored.GetField(u"TaskId")),
            client.IsNull() ? VBLClient(database) : VBLClient(database, client),
            role.IsNull() ? VBLRole(database) : VBLRole(database, role),
            stored.GetField(u"Billable").ValueInt(), filter);
        VBLTimesheetRow* row = CreateRow(definition);
        row->SetId(id);
        readInfo(row, stored);
        MapTaskRowId(id, row->GetUniqueKey());
        GetTimesheetTaskRowSequence().AddObject(row);
    }

    // Time-off rows.
    VSQLRowSet timeOffRows(database, u"TimeOffTimesheet");
    timeOffRows.Select(ofPeriod, &byPosition);
    for (int r = 0; r < timeOffRows.GetRowCount(); ++r) {
        const Row& stored = timeOffRows.GetRow(r);
        const VSQLDatum id = stored.GetField(u"Id");
        VBLTimesheetRow* row = CreateRow(
            VBLTimesheetTimeOffRowDefinition(VBLTimeOff(database, stored.GetField(u"TimeOffId"))));
        row->SetId(id);
        readInfo(row, stored);
        MapTimeOffRowId(id, row->GetUniqueKey());
        GetTimesheetTimeOffRowSequence().AddObject(row);
    }

    // Entries of the user within the period's dates.
    const VSQLQuery ofUser =
        WhereAnd(WhereEqual(u"UserId", m_period.GetUser().GetId()),
                 WhereAnd(WhereGreaterEqual(u"EntryDate", range.GetStartDate()),
                          WhereLessEqual(u"EntryDate", range.GetEndDate())));
    const VSQLSortOrder byDate = ByDateAndPosition();
    VBLTimesheetFieldDefinitions& entryFields = GetFieldDefinitions(UDF_TIMESHEET_ENTRY);
    auto readEntry = [&](const Row& stored, const VBLApprovableLineType& type,
                         const char16_t* rowIdColumn, const char16_t* entryIdColumn,
                         std::map<int, int>& positions, int userModified) {
        VBLApprovableLine* line =
            type.GetValue() == VBLTimesheetRowType::TASK
                ? static_cast<VBLApprovableLine*>(GetTimesheetTaskRowSequence().GetTimesheetTaskRow(
                      stored.GetField(rowIdColumn)))
                : GetTimesheetTimeOffRowSequence().GetTimesheetTimeOffRow(
                      stored.GetField(rowIdColumn));
        auto* row = static_cast<VBLTimesheetRow*>(line);
        VBLTimesheetColumn* column = GetTimesheetColumn(stored.GetField(u"EntryDate"));
        VBLTimesheetCell* cell = GetTimesheetCell(row, column);
        const VSQLDatum& position = stored.GetField(u"RowPosition");
        column->GetRows(row->GetRowType()).AddObject(row);
        cell->SetId(stored.GetField(entryIdColumn));
        positions.emplace(cell->GetUniqueKey(), position.IsNull() ? 0 : position.ValueInt());
        const VSQLDatum& duration = stored.GetField(u"Duration");
        cell->SetDuration(duration.IsNull() ? VBLDuration(0.0) : VBLDuration(duration),
                          userModified);
        const VSQLDatum& comment = stored.GetField(u"Comments");
        if (!comment.IsNull())
            cell->SetComment(comment.ValueString(), userModified);
        for (unsigned int i = 0; i < 5; ++i)
            cell->SetUserDefinedFieldValue(i,
                                           *entryFields.Parse(i, stored.GetField(kEntryInfo[i])));
        return cell;
    };

    VSQLRowSet taskEntries(database, u"UserAndTimesheetEntry");
    taskEntries.Select(ofUser, &byDate);
    for (int e = 0; e < taskEntries.GetRowCount(); ++e) {
        const Row& stored = taskEntries.GetRow(e);
        VBLTimesheetCell* cell = readEntry(stored, g_timesheetTaskRowType, u"TaskTimesheetId",
                                           u"TimesheetEntryId", m_taskEntryPositions, 1);
        static_cast<VBLTimesheetTaskCell*>(cell)->SetTimeRange(
            VBLTimeRange(stored.GetField(u"TimeIn"), stored.GetField(u"TimeOut")));
        cell->ClearModified();
    }

    VSQLRowSet timeOffEntries(database, u"UserAndTimeOffEntry");
    timeOffEntries.Select(ofUser, &byDate);
    for (int e = 0; e < timeOffEntries.GetRowCount(); ++e) {
        const Row& stored = timeOffEntries.GetRow(e);
        const VSQLDatum& bit = stored.GetField(u"IsUserModified");
        const int userModified = !bit.IsNull() && bit.ValueBit() != 0 ? 1 : 0;
        VBLTimesheetCell* cell =
            readEntry(stored, g_timesheetTimeOffRowType, u"TimeOffTimesheetId", u"TimeOffEntryId",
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
