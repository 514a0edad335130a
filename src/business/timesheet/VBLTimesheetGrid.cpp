/*
 * Owns the rows, columns, cells and change recorders of one timesheet, each held in a map under
 * its unique key. The ordered sequences only point at these objects, so a row taken out of a
 * sequence still exists here, and that difference is how added and removed lines are told apart.
 * Getters for the sheet's content call Load before they read, while the Id and date maps translate
 * stored Ids and days into keys. Edits collect in recorders made on first use; added and removed
 * lines are then derived from Ids and list membership, and the recorders are written in one
 * transaction.
 */
#include "business/timesheet/VBLTimesheetGrid.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "data/VSQLTransaction.h"

// --- VBLTaskHoursMap ---

int VBLTaskHoursMap::Insert(int taskId, const VBLDuration& hours) {
    // emplace leaves an existing entry alone, so the first hours for a task win: inserting 2 and
    // then 3 hours for task 7 returns 1, then 0, and keeps 2.
    return m_hours.emplace(taskId, hours).second ? 1 : 0;
}

// Points into the map, so the caller can change the stored hours in place; null means the task has
// no entry.
VBLDuration* VBLTaskHoursMap::Find(int taskId) {
    auto found = m_hours.find(taskId);
    return found == m_hours.end() ? nullptr : &found->second;
}

// --- VBLTimesheetGrid ---

namespace {

// Packs a day into one integer, ignoring any time part: year 2001, month 2, day 3 gives 20010000 +
// 200 + 3 = 20010203. Month and day stay below 100, so two days cannot share a key.
int DateKey(const VSQLDatum& date) {
    const sql_date day = date.ValueDate();
    return day.year * 10000 + day.month * 100 + day.day;
}

// The key mapped to the Id or date; 600 when none is.
int MappedKey(const std::map<int, int>& map, int value) {
    // Uses find because operator[] would add an unknown value with key 0 and report it as known.
    auto found = map.find(value);
    if (found == map.end())
        ThrowBLSoft(VBLErrorCode::RECORD_MISSING, u"VBLTimesheet", u"GetTimesheetTaskRowUniqueKey",
                    u"Invalid Id.");
    return found->second;
}

} // namespace

// The sequences receive the sheet while it is still being built, which works because their
// constructors only store the pointer. The key taken here is the one the sheet's own recorder is
// filed under.
VBLTimesheetGrid::VBLTimesheetGrid(ISQLDatabase* database, const VSQLDatum& sheetId,
                                   const VBLModifyingUser& modifyingUser, int accessMode)
    : VBLApprovableSheet(database, sheetId), m_sheetKey(TakeUniqueKey()), m_accessMode(accessMode),
      m_modifyingUser(modifyingUser),
      m_taskRows(std::make_unique<VBLTimesheetTaskRowSequence>(this)),
      m_timeOffRows(std::make_unique<VBLTimesheetTimeOffRowSequence>(this)),
      m_columnSequence(std::make_unique<VBLTimesheetColumnSequence>(this)) {}

// Tears down users before owners: the sequences hold plain pointers to rows and columns, and the
// columns hold plain pointers to cells, so the cells go last.
VBLTimesheetGrid::~VBLTimesheetGrid() {
    m_taskRows.reset();
    m_timeOffRows.reset();
    m_columnSequence.reset();
    m_recorders.clear();
    m_columns.clear();
    m_rows.clear();
    m_cells.clear();
}

// Makes the sheet the owner of the column but does not list it; LinkColumn puts it in the visible
// order and connects its row lists.
VBLTimesheetColumn* VBLTimesheetGrid::CreateColumn(const VSQLDatum& date) {
    auto column = std::make_unique<VBLTimesheetColumn>(this, date);
    VBLTimesheetColumn* made = column.get();
    m_columns.emplace(made->GetUniqueKey(), std::move(column));
    return made;
}

VBLTimesheetRow* VBLTimesheetGrid::CreateRow(const VBLTimesheetRowDefinition& definition) {
    // Clones the definition so that the caller's object stays independent of the row.
    return CreateRow(definition.Clone());
}

VBLTimesheetRow*
VBLTimesheetGrid::CreateRow(std::unique_ptr<VBLTimesheetRowDefinition> definition) {
    std::unique_ptr<VBLTimesheetRow> row;
    // The type must be read before the definition is moved into the row. Anything other than TASK
    // becomes a time-off row.
    if (definition->GetRowType().GetValue() == VBLTimesheetRowType::TASK)
        row = std::make_unique<VBLTimesheetTaskRow>(this, std::move(definition));
    else
        row = std::make_unique<VBLTimesheetTimeOffRow>(this, std::move(definition));
    VBLTimesheetRow* made = row.get();
    m_rows.emplace(made->GetUniqueKey(), std::move(row));
    return made;
}

VBLTimesheetCell* VBLTimesheetGrid::CreateCell(VBLTimesheetRow* row, VBLTimesheetColumn* column) {
    std::unique_ptr<VBLTimesheetCell> cell;
    // The cell class follows the row's type, with the same fallback to time off as in CreateRow,
    // so a row and its cells are of one kind.
    if (row->GetRowType() == VBLTimesheetRowType::TASK)
        cell = std::make_unique<VBLTimesheetTaskCell>(row, column);
    else
        cell = std::make_unique<VBLTimesheetTimeOffCell>(row, column);
    VBLTimesheetCell* made = cell.get();
    m_cells.emplace(made->GetUniqueKey(), std::move(cell));
    return made;
}

// Call once per column: the column sequence ignores a column it already holds, but the target and
// registration lists would take a second entry.
void VBLTimesheetGrid::LinkColumn(VBLTimesheetColumn* column) {
    m_columnSequence->AddObject(column);
    MapColumnDate(column->GetDate(), column->GetUniqueKey());
    m_taskRows->RegisterColumn(column);
    m_timeOffRows->RegisterColumn(column);
    column->GetTaskRows().AddAddTarget(m_taskRows.get());
    column->GetTimeOffRows().AddAddTarget(m_timeOffRows.get());
    // Removal is linked the opposite way to adding: from the sheet's sequence down to the day, so
    // taking a row out of one day's list leaves it on the sheet.
    m_taskRows->AddRemoveTarget(&column->GetTaskRows());
    m_timeOffRows->AddRemoveTarget(&column->GetTimeOffRows());
}

VBLTimesheetTaskRowSequence& VBLTimesheetGrid::GetTimesheetTaskRowSequence() {
    Load();
    return *m_taskRows;
}

VBLTimesheetTimeOffRowSequence& VBLTimesheetGrid::GetTimesheetTimeOffRowSequence() {
    Load();
    return *m_timeOffRows;
}

VBLTimesheetColumnSequence& VBLTimesheetGrid::GetTimesheetColumnSequence() {
    Load();
    return *m_columnSequence;
}

// Searches the sequences and not the owning map, so a row that was removed but is still kept in
// memory counts as unknown.
VBLTimesheetRow* VBLTimesheetGrid::GetTimesheetRow(int rowKey) {
    Load();
    if (VBLTimesheetRow* row = m_taskRows->GetObjectByKey(rowKey))
        return row;
    if (VBLTimesheetRow* row = m_timeOffRows->GetObjectByKey(rowKey))
        return row;
    ThrowBLSoft(VBLErrorCode::UNKNOWN_ROW_KEY, u"VBLTimesheet", u"GetTimesheetRow",
                u"Invalid row key.");
}

VBLTimesheetColumn* VBLTimesheetGrid::GetTimesheetColumn(const VSQLDatum& date) {
    Load();
    return m_columnSequence->GetTimesheetColumn(date);
}

// Asking for a cell can change the column: a row not yet in that day's list is appended at its
// end. A second call finds it there and appends nothing.
VBLTimesheetCell* VBLTimesheetGrid::GetTimesheetCell(VBLTimesheetRow* row,
                                                     VBLTimesheetColumn* column) {
    Load();
    VBLTimesheetRowSequence& rows = column->GetRows(row->GetRowType());
    if (rows.IndexOfKey(row->GetUniqueKey()) < 0)
        rows.Append(row); // this day only: the sheet's sequence is not touched
    return &(*row)[*column];
}

bool VBLTimesheetGrid::ContainsLine(const VBLApprovableLineType& type, const VSQLDatum& id) {
    Load();
    // A line that was not stored yet has no Id to look up, so the answer is false before the Id is
    // converted.
    if (id.IsNull())
        return false;
    const bool task = type.GetValue() == VBLTimesheetRowType::TASK;
    const std::map<int, int>& ids = task ? m_taskRowIds : m_timeOffRowIds;
    auto found = ids.find(static_cast<int>(id.Value()));
    if (found == ids.end())
        return false;
    // The two sequences have different classes, so one branch is cast to the common base to give
    // the conditional a single type.
    VBLTimesheetRowSequence& rows =
        task ? static_cast<VBLTimesheetRowSequence&>(*m_taskRows) : *m_timeOffRows;
    // An Id can still be mapped after its row left the sheet, so the mapping alone does not prove
    // that the line is present.
    return rows.IndexOfKey(found->second) >= 0;
}

// Walks every cell the sheet owns, including those of removed rows; these drop out because
// removing a row from the sheet's sequence empties its cells.
void VBLTimesheetGrid::GetNonEmptyCells(VBLTimesheetCellSet& cells) {
    Load();
    for (const auto& [key, cell] : m_cells)
        if (cell->IsReadable() && !cell->IsEmpty())
            cells.Add(cell.get());
}

void VBLTimesheetGrid::GetTotalDuration(VBLDuration& duration) {
    // The cells GetNonEmptyCells lists, in the same order, without listing them: every history
    // line of a save writes the sheet's total.
    Load();
    // Summed in a local, so the caller's earlier value is replaced and not added to, and stays as
    // it was if a step throws.
    VBLDuration total;
    // This condition must stay the same as in GetNonEmptyCells, or the total would no longer match
    // the listed cells.
    for (const auto& [key, cell] : m_cells)
        if (cell->IsReadable() && !cell->IsEmpty())
            total += cell->GetDuration();
    duration = total;
}

// Mapping an Id again replaces its key, so the latest row wins; unmapping an Id that is not there
// does nothing.
void VBLTimesheetGrid::MapTaskRowId(const VSQLDatum& id, int rowKey) {
    m_taskRowIds[static_cast<int>(id.Value())] = rowKey;
}

void VBLTimesheetGrid::MapTimeOffRowId(const VSQLDatum& id, int rowKey) {
    m_timeOffRowIds[static_cast<int>(id.Value())] = rowKey;
}

void VBLTimesheetGrid::MapColumnDate(const VSQLDatum& date, int columnKey) {
    m_dates[DateKey(date)] = columnKey;
}

void VBLTimesheetGrid::UnmapTaskRowId(const VSQLDatum& id) {
    m_taskRowIds.erase(static_cast<int>(id.Value()));
}

void VBLTimesheetGrid::UnmapTimeOffRowId(const VSQLDatum& id) {
    m_timeOffRowIds.erase(static_cast<int>(id.Value()));
}

// Unlike the content getters, the three key lookups do not call Load, so they see only what has
// been mapped so far.
int VBLTimesheetGrid::GetTimesheetTaskRowUniqueKey(const VSQLDatum& id) {
    return MappedKey(m_taskRowIds, static_cast<int>(id.Value()));
}

int VBLTimesheetGrid::GetTimesheetTimeOffRowUniqueKey(const VSQLDatum& id) {
    return MappedKey(m_timeOffRowIds, static_cast<int>(id.Value()));
}

int VBLTimesheetGrid::GetTimesheetColumnUniqueKey(const VSQLDatum& date) {
    return MappedKey(m_dates, DateKey(date));
}

// --- Change recorders ---

template <class Recorder, class Subject>
VBLTSModifyDetail& VBLTimesheetGrid::Recorder_(int key, const Subject& subject) {
    // Sheet, row and cell recorders share this map, so their keys must not collide. The subject is
    // used only when the recorder is first made; later calls return the existing one.
    auto found = m_recorders.find(key);
    if (found != m_recorders.end())
        return *found->second;
    auto recorder = std::make_unique<Recorder>(GetDatabase(), subject);
    VBLTSModifyDetail& made = *recorder;
    m_recorders.emplace(key, std::move(recorder));
    return made;
}

VBLTimesheetFieldDefinitions& VBLTimesheetGrid::GetFieldDefinitions(int entityCode) {
    // operator[] creates an empty slot for a new entity code, which is filled on first request. If
    // making the definitions throws, the slot stays empty and the next call tries again.
    std::unique_ptr<VBLTimesheetFieldDefinitions>& definitions = m_fieldDefinitions[entityCode];
    if (!definitions)
        definitions = std::make_unique<VBLTimesheetFieldDefinitions>(GetDatabase(), entityCode);
    return *definitions;
}

VBLTSModifyDetail& VBLTimesheetGrid::GetModifyDetail() {
    return Recorder_<VBLTSModifyDetailSheet>(m_sheetKey, *this);
}

VBLTSModifyDetail& VBLTimesheetGrid::GetModifyDetail(const VBLTimesheetRow& row) {
    return Recorder_<VBLTSModifyDetailRow>(row.GetUniqueKey(), row);
}

VBLTSModifyDetail& VBLTimesheetGrid::GetModifyDetail(const VBLTimesheetCell& cell) {
    return Recorder_<VBLTSModifyDetailCell>(cell.GetUniqueKey(), cell);
}

// Creates the sheet's recorder if there is none yet, even when no field has changed.
void VBLTimesheetGrid::SetModifyComment(const Vantrel::String& comment) {
    GetModifyDetail().SetComment(comment);
}

namespace {

// The row is listed in the sequence.
bool Listed(VBLTimesheetRowSequence& rows, const VBLTimesheetRow& row) {
    return rows.IndexOfKey(row.GetUniqueKey()) >= 0;
}

} // namespace

// Compares Ids with list membership: a null Id that is listed means added, a set Id that is not
// listed means removed, and a set Id that is listed needs nothing here. It must run while new rows
// and cells still have null Ids, or they would not be recorded as added.
void VBLTimesheetGrid::RecordAddedAndRemovedLines() {
    using namespace VBLModifyAction;
    const VBLTimesheetFieldValueNone none;
    for (const auto& [key, rowHolder] : m_rows) {
        VBLTimesheetRow& row = *rowHolder;
        const bool task = row.GetRowType() == VBLTimesheetRowType::TASK;
        VBLTimesheetRowSequence& rows =
            task ? static_cast<VBLTimesheetRowSequence&>(*m_taskRows) : *m_timeOffRows;
        const bool listed = Listed(rows, row);
        if (row.GetId().IsNull()) {
            if (!listed) {
                // Added and taken out again before it was ever stored: nothing to tell, so
                // what its row and cells recorded goes too.
                m_recorders.erase(key);
                // Only recorders of cells without an Id are dropped; a cell that has one keeps its
                // recorder for the cell pass below.
                for (const auto& [columnKey, cell] : row.GetCells())
                    if (cell->GetId().IsNull())
                        m_recorders.erase(cell->GetUniqueKey());
                continue;
            }
            VBLTSModifyDetail& recorder = GetModifyDetail(row);
            recorder.EnsureAction(ADDED);
            if (!task) {
                const auto& definition = row.GetTimesheetRowDefinition().AsTimeOffRowDefinition();
                recorder.RecordChange(ADDED, VBLRowField::TIME_OFF, 0,
                                      VBLTimesheetFieldValueTimeOff(definition.GetTimeOff()), none);
                continue;
            }
            const auto& definition = row.GetTimesheetRowDefinition().AsTaskRowDefinition();
            recorder.RecordChange(ADDED, VBLRowField::TASK, 0,
                                  VBLTimesheetFieldValueTask(definition.GetTask()), none);
            recorder.RecordChange(ADDED, VBLRowField::BILLABLE, 0,
                                  VBLTimesheetFieldValueInt(definition.GetBillable()), none);
            // Task and billable are recorded for every new task row, role and client only when
            // set, so the history holds no entries for empty ones.
            if (!definition.GetProjectRole().IsNull())
                recorder.RecordChange(ADDED, VBLRowField::PROJECT_ROLE, 0,
                                      VBLTimesheetFieldValueRole(definition.GetProjectRole()),
                                      none);
            if (!definition.GetClient().IsNull())
                recorder.RecordChange(ADDED, VBLRowField::CLIENT, 0,
                                      VBLTimesheetFieldValueClient(definition.GetClient()), none);
            if (definition.GetClientFilter().GetFlag() == 0) {
                // Works on a copy, so filling in the row's client for the history does not alter
                // the definition.
                VBLTimesheetClientFilter filter = definition.GetClientFilter();
                filter.SetClient(definition.GetClient());
                recorder.RecordChange(ADDED, VBLRowField::CLIENT_FILTER, 0,
                                      VBLTimesheetFieldValueClientFilter(filter), none);
            }
        } else if (!listed) {
            GetModifyDetail(row).EnsureAction(REMOVED);
        }
    }
    // Has to follow the row pass, which marks the removed rows whose comments the cells take over.
    for (const auto& [key, cellHolder] : m_cells) {
        VBLTimesheetCell& cell = *cellHolder;
        const VBLTimesheetRow& row = *cell.GetRow();
        // Membership is judged by the day's list, not the sheet's: a row still on the sheet can
        // have lost its cell for one day.
        const bool listed = Listed(cell.GetColumn()->GetRows(row.GetRowType()), row);
        if (cell.GetId().IsNull()) {
            if (listed)
                GetModifyDetail(cell).EnsureAction(ADDED);
            continue;
        }
        if (listed)
            continue;
        VBLTSModifyDetail& recorder = GetModifyDetail(cell);
        recorder.EnsureAction(REMOVED);
        // Uses find, since GetModifyDetail would create a recorder for a row that has no change of
        // its own. The row's comment is copied only if the row itself was removed.
        auto rowRecorder = m_recorders.find(row.GetUniqueKey());
        if (rowRecorder != m_recorders.end() && rowRecorder->second->HasAction(REMOVED))
            recorder.SetComment(rowRecorder->second->GetComment());
    }
}

// Hands each row or cell recorder its row again, found through the key it is filed under. The
// sheet's recorder has no row and is passed over, as is a key whose object is not in the map.
void VBLTimesheetGrid::RefreshModifyDetails() {
    for (const auto& [key, recorder] : m_recorders) {
        if (recorder->GetKind() == VBLTSModifyDetail::ROW) {
            auto row = m_rows.find(key);
            if (row != m_rows.end())
                recorder->SetRow(*row->second);
        } else if (recorder->GetKind() == VBLTSModifyDetail::CELL) {
            auto cell = m_cells.find(key);
            if (cell != m_cells.end())
                recorder->SetRow(*cell->second->GetRow());
        }
    }
}

// Each recorder trims itself; none is taken out of the map here.
void VBLTimesheetGrid::PruneModifyDetails() {
    for (const auto& [key, recorder] : m_recorders)
        recorder->Prune();
}

void VBLTimesheetGrid::WriteModifyDetails(const VSQLDatum& effectiveDate) {
    // One transaction covers all recorders, and the commit is reached only after the last Write
    // returns, so an exception from any of them skips it.
    VSQLTransaction transaction(GetDatabase());
    for (const auto& [key, recorder] : m_recorders)
        recorder->Write(*this, effectiveDate);
    transaction.Commit();
}

// Appends without clearing the caller's vector. The sheet keeps ownership, and
// RecordAddedAndRemovedLines can erase recorders, so do not hold these pointers across that call.
void VBLTimesheetGrid::GetModifyDetails(std::vector<VBLTSModifyDetail*>& recorders) {
    for (const auto& [key, recorder] : m_recorders)
        recorders.push_back(recorder.get());
}

void VBLTimesheetGrid::SetUserDefinedFieldValue(unsigned int index,
                                                const VBLUserDefinedFieldValue& value) {
    // The old value is kept before the period validates and stores the new one, so that a
    // refused value is not recorded as a change.
    const VBLTimesheetFieldValueUserDefined before(PeriodUserDefinedFieldValue(index));
    StorePeriodUserDefinedFieldValue(index, value);
    GetModifyDetail().RecordChange(VBLModifyAction::CHANGED, 0, static_cast<int>(index),
                                   VBLTimesheetFieldValueUserDefined(value), before);
    // Reached only when the value was accepted and stored; it is set even if the new value equals
    // the old one.
    m_headerModified = 1;
}

// Starts from editable and only takes it away, so an access mode other than owner or approver
// stays editable. The result is stored, so it must be computed again when the status or the
// waiting approver changes.
void VBLTimesheetGrid::ComputeEditable() {
    m_editable = 1;
    if (m_accessMode == OWNER) {
        const int status = GetStatus();
        // An owner is locked out while the sheet waits for approval and after it is approved; in
        // any other status the owner can edit.
        if (status == WAITING || status == APPROVED)
            m_editable = 0;
    } else if (m_accessMode == APPROVER) {
        if (!IsWaitingForApprover(m_modifyingUser.GetUser()))
            m_editable = 0;
    }
}
