/*
 * Keeps a timesheet line's cells, definition and info fields, and reports changes of the latter
 * two to the sheet's modify detail while the sheet is recording. The sheet makes a cell on first
 * access, and it is entered in both the row and the column, each under the other's key. Setters
 * record the old and new values before they assign, because the old value is gone afterwards. A
 * definition may be shared with records of earlier states, so it is cloned before a change in
 * place. Totals, emptying and the emptiness test work on the set that GetNonEmptyCells gathers.
 */
#include "business/timesheet/VBLTimesheetRow.h"

#include "base/Exception.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLObjectSet.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "business/timesheet/VBLTimesheetCell.h"
#include "business/timesheet/VBLTimesheetColumn.h"
#include "business/timesheet/VBLTimesheetFieldValue.h"
#include "business/timesheet/VBLTimesheetGrid.h"

// --- VBLTimesheetCellSet ---

void VBLTimesheetCellSet::Add(VBLTimesheetCell* cell) {
    // emplace keeps the entry already stored under a key, so adding the same cell twice counts it
    // once.
    m_cells.emplace(cell->GetUniqueKey(), cell);
}

VBLTimesheetCell* VBLTimesheetCellSet::GetObject(unsigned int position) const {
    if (position >= m_cells.size())
        ThrowObjectSetOutOfRange(true);
    auto it = m_cells.begin();
    // Map iterators move one step at a time, so the cost grows with the position; to visit the
    // whole set, go from begin() to end() instead.
    std::advance(it, position);
    return it->second;
}

// --- VBLTimesheetRow ---

namespace {

const VBLTimesheetRowDefinition& CheckedDefinition(const VBLTimesheetRowDefinition& definition,
                                                   int rowType) {
    if (rowType == VBLTimesheetRowType::TASK)
        return definition.AsTaskRowDefinition();
    return definition.AsTimeOffRowDefinition();
}

} // namespace

VBLTimesheetRow::VBLTimesheetRow(VBLTimesheetGrid* timesheet,
                                 std::unique_ptr<VBLTimesheetRowDefinition> definition, int rowType)
    : VBLApprovableLine(timesheet, VBLTimesheetRowType(rowType),
                        VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE)),
      m_timesheet(timesheet), m_uniqueKey(timesheet->TakeUniqueKey()) {
    // Called only for the 614 it throws on a definition of the wrong kind. It has to come before
    // the move, which leaves the parameter null. The row's key is already taken by then, so a
    // rejected definition still uses one up.
    CheckedDefinition(*definition, rowType);
    m_definition = std::move(definition);
    VBLTimesheetFieldDefinitions& fields = timesheet->GetFieldDefinitions(UDF_TASK_TIMESHEET);
    for (unsigned int i = 0; i < infoFieldCount; ++i)
        m_infoFields.push_back(fields.CreateEmpty(i));
}

VBLTimesheetRow::~VBLTimesheetRow() = default;

void VBLTimesheetRow::SetTimesheetRowDefinition(const VBLTimesheetRowDefinition& definition) {
    // Runs before the assignment because it compares with the current definition, and it throws
    // 614 for another kind before anything has changed.
    RecordDefinitionChanges(definition);
    // A count above 1 means that someone who called ShareTimesheetRowDefinition still holds this
    // object. The row then moves to a clone, so the holder keeps the old values; with a count of 1
    // the object is changed in place.
    if (m_definition.use_count() > 1)
        m_definition = m_definition->Clone();
    *m_definition = definition;
}

void VBLTimesheetRow::SetTimesheetRowDefinition(
    std::unique_ptr<VBLTimesheetRowDefinition> definition) {
    RecordDefinitionChanges(*definition);
    // The old object is let go, not altered, so no clone is needed here even when it is shared.
    m_definition = std::move(definition);
}

VBLTimesheetCell& VBLTimesheetRow::operator[](VBLTimesheetColumn& column) {
    if (column.GetTimesheet() != m_timesheet)
        ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, u"VBLTimesheetRow", u"operator[]",
                    u"Different timesheets.");
    if (VBLTimesheetCell* cell = FindCell(column.GetUniqueKey()))
        return *cell;
    VBLTimesheetCell* cell = m_timesheet->CreateCell(this, &column);
    m_cells.emplace(column.GetUniqueKey(), cell);
    column.AddCell(m_uniqueKey, cell);
    return *cell;
}

// Only looks the cell up; unlike operator[] it does not make one, so asking about a day leaves the
// row and the column as they were.
VBLTimesheetCell* VBLTimesheetRow::FindCell(int columnKey) const {
    auto found = m_cells.find(columnKey);
    return found == m_cells.end() ? nullptr : found->second;
}

VBLUserDefinedFieldValue& VBLTimesheetRow::GetInfoField(unsigned int index) {
    if (index >= infoFieldCount)
        ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, ClassName(), u"GetInfoField", u"Invalid index.");
    if (index >= m_infoFields.size())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return *m_infoFields[index];
}

void VBLTimesheetRow::SetInfoField(unsigned int index, const VBLUserDefinedFieldValue& value) {
    if (index >= infoFieldCount)
        ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, ClassName(), u"SetInfoField", u"Invalid index.");
    // Comes before recording and assigning, so when it throws, the field keeps its value and no
    // change is recorded.
    m_timesheet->GetFieldDefinitions(UDF_TASK_TIMESHEET).Validate(index, value);
    if (index >= m_infoFields.size())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    // The recorded values are copies: made only when changes are recorded (not while loading).
    if (m_timesheet->IsRecordingChanges())
        RecordChange(VBLRowField::INFO, index, VBLTimesheetFieldValueUserDefined(value),
                     VBLTimesheetFieldValueUserDefined(*m_infoFields[index]));
    *m_infoFields[index] = value;
}

void VBLTimesheetRow::RecordChange(int field, unsigned int index,
                                   const VBLTimesheetFieldValue& newValue,
                                   const VBLTimesheetFieldValue& oldValue) {
    // Definition changes arrive here without a check of their own, so the test is needed although
    // SetInfoField makes it too; with recording off, no modify detail is requested.
    if (!m_timesheet->IsRecordingChanges())
        return;
    m_timesheet->GetModifyDetail(*this).RecordChange(VBLModifyAction::CHANGED, field,
                                                     static_cast<int>(index), newValue, oldValue);
}

void VBLTimesheetRow::SetModifyComment(const Vantrel::String& comment) {
    if (!m_timesheet->IsRecordingChanges())
        return;
    m_timesheet->GetModifyDetail(*this).SetComment(comment);
}

// Adds to the set without clearing it, so a caller can gather the cells of several rows in one
// set.
void VBLTimesheetRow::GetNonEmptyCells(VBLTimesheetCellSet& cells) const {
    for (const auto& [columnKey, cell] : m_cells)
        if (!cell->IsEmpty())
            cells.Add(cell);
}

bool VBLTimesheetRow::IsEmpty() const {
    VBLTimesheetCellSet cells(m_timesheet);
    GetNonEmptyCells(cells);
    return cells.GetCount() == 0;
}

void VBLTimesheetRow::Empty() {
    VBLTimesheetCellSet cells(m_timesheet);
    GetNonEmptyCells(cells);
    // Cells that are not writable keep their content, so the row may still be non-empty
    // afterwards.
    for (const auto& [key, cell] : cells)
        if (cell->IsWritable())
            cell->Empty();
}

void VBLTimesheetRow::GetTotalDuration(VBLDuration& duration) const {
    VBLTimesheetCellSet cells(m_timesheet);
    GetNonEmptyCells(cells);
    // Summed apart and assigned at the end, so a cell that throws leaves the caller's duration as
    // it was. Cells of 2 and 3.5 hours give 5.5 whatever the argument held before.
    VBLDuration total;
    for (const auto& [key, cell] : cells)
        total += cell->GetDuration();
    duration = total;
}

VBLTimesheetRow& VBLTimesheetRow::operator=(const VBLTimesheetRow& other) {
    // Without this test, copying a row onto itself would empty its writable cells first and find
    // nothing left in them to copy.
    if (this == &other)
        return *this;
    Empty();
    for (const auto& [columnKey, cell] : other.m_cells) {
        if (!cell->IsReadable() || cell->IsEmpty())
            continue;
        // The column comes from the other row's cell, so both rows must belong to the same sheet;
        // otherwise operator[] throws 616. It also makes the cell when this row has none for that
        // day.
        VBLTimesheetCell& mine = (*this)[*cell->GetColumn()];
        // A day that is not writable here keeps what it had, since Empty passed over it as well.
        if (mine.IsWritable())
            mine = *cell;
    }
    return *this;
}

// --- VBLTimesheetTaskRow ---

VBLTimesheetTaskRow::VBLTimesheetTaskRow(VBLTimesheetGrid* timesheet,
                                         std::unique_ptr<VBLTimesheetRowDefinition> definition)
    : VBLTimesheetRow(timesheet, std::move(definition), VBLTimesheetRowType::TASK) {}

// Each part that differs becomes a change of its own, at index 0. Going from rate type 1 to 2 with
// the rest equal records just field 3 with new value 2 and old value 1. Through SameId, a client
// that stays null records nothing, while null to a set client does.
void VBLTimesheetTaskRow::RecordDefinitionChanges(const VBLTimesheetRowDefinition& definition) {
    const VBLTimesheetTaskRowDefinition& now = GetTaskRowDefinition();
    const VBLTimesheetTaskRowDefinition& next = definition.AsTaskRowDefinition();
    if (!SameId(now.GetTask().GetId(), next.GetTask().GetId()))
        RecordChange(VBLRowField::TASK, 0, VBLTimesheetFieldValueTask(next.GetTask()),
                     VBLTimesheetFieldValueTask(now.GetTask()));
    if (!SameId(now.GetClient().GetId(), next.GetClient().GetId()))
        RecordChange(VBLRowField::CLIENT, 0, VBLTimesheetFieldValueClient(next.GetClient()),
                     VBLTimesheetFieldValueClient(now.GetClient()));
    if (now.GetBillable() != next.GetBillable())
        RecordChange(VBLRowField::BILLABLE, 0, VBLTimesheetFieldValueInt(next.GetBillable()),
                     VBLTimesheetFieldValueInt(now.GetBillable()));
    if (now.GetProjectRole() != next.GetProjectRole())
        RecordChange(VBLRowField::PROJECT_ROLE, 0,
                     VBLTimesheetFieldValueRole(next.GetProjectRole()),
                     VBLTimesheetFieldValueRole(now.GetProjectRole()));
    if (now.GetClientFilter() != next.GetClientFilter())
        RecordChange(VBLRowField::CLIENT_FILTER, 0,
                     VBLTimesheetFieldValueClientFilter(next.GetClientFilter()),
                     VBLTimesheetFieldValueClientFilter(now.GetClientFilter()));
}

// --- VBLTimesheetTimeOffRow ---

VBLTimesheetTimeOffRow::VBLTimesheetTimeOffRow(
    VBLTimesheetGrid* timesheet, std::unique_ptr<VBLTimesheetRowDefinition> definition)
    : VBLTimesheetRow(timesheet, std::move(definition), VBLTimesheetRowType::TIME_OFF) {}

void VBLTimesheetTimeOffRow::RecordDefinitionChanges(const VBLTimesheetRowDefinition& definition) {
    const VBLTimesheetTimeOffRowDefinition& now = GetTimeOffRowDefinition();
    const VBLTimesheetTimeOffRowDefinition& next = definition.AsTimeOffRowDefinition();
    // TIME_OFF has the same field code as TASK, 1, so a reader of the recorded changes needs the
    // row type to tell them apart.
    if (!SameId(now.GetTimeOff().GetId(), next.GetTimeOff().GetId()))
        RecordChange(VBLRowField::TIME_OFF, 0, VBLTimesheetFieldValueTimeOff(next.GetTimeOff()),
                     VBLTimesheetFieldValueTimeOff(now.GetTimeOff()));
}
