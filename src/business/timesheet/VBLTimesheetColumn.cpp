/*
 * Keeps the row and column collections of a timesheet in step and finds their members by id, date
 * or key. Rows are created by the sheet, and sequences hold plain pointers to them; adding or
 * removing a row in one sequence is passed on to its linked target sequences. Lookups by id or
 * date first ask the sheet for the unique key, then search the sequence for that key. A column
 * also maps row keys to cells.
 */
#include "business/timesheet/VBLTimesheetColumn.h"

#include "business/base/VBLDateRange.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/timesheet/VBLTimesheetCell.h"
#include "business/timesheet/VBLTimesheetGrid.h"

// --- VBLTimesheetRowSequence ---

VBLTimesheetRow* VBLTimesheetRowSequence::AddRow(const VBLTimesheetRowDefinition& definition) {
    return AddRow(definition.Clone());
}

VBLTimesheetRow*
VBLTimesheetRowSequence::AddRow(std::unique_ptr<VBLTimesheetRowDefinition> definition) {
    // The sheet creates the row once and the same pointer goes into this sequence and every add
    // target, so they all share one row.
    VBLTimesheetRow* row = m_sheet->CreateRow(std::move(definition));
    AddObject(row);
    for (VBLTimesheetRowSequence* target : m_addTargets)
        target->AddObject(row);
    return row;
}

void VBLTimesheetRowSequence::RemoveRows(unsigned int start, unsigned int count) {
    if (start >= GetCount())
        return;
    // Clamps the count to what is left, without the overflow start + count could cause: with 5
    // rows, start 3 and count 10, end is 3 + min(10, 2) = 5.
    const unsigned int end = start + std::min(count, GetCount() - start);
    // The pointers are collected first because positions shift as rows are removed.
    std::vector<VBLTimesheetRow*> rows;
    for (unsigned int i = start; i < end; ++i)
        rows.push_back(GetObject(i));
    // Each target runs its own full removal, including its own targets. A row leaves this sequence
    // only in the last loop, so remove targets must not form a cycle, or the calls would not end.
    for (VBLTimesheetRow* row : rows)
        for (VBLTimesheetRowSequence* target : m_removeTargets)
            target->RemoveRow(row);
    for (VBLTimesheetRow* row : rows)
        for (VBLTimesheetColumn* column : m_columns)
            if (VBLTimesheetCell* cell = row->FindCell(column->GetUniqueKey()))
                if (cell->IsWritable())
                    cell->Empty();
    for (VBLTimesheetRow* row : rows) {
        // Looked up by key again, since each removal moves the rows behind it. A row no longer
        // present is skipped.
        const int position = IndexOfKey(row->GetUniqueKey());
        if (position >= 0)
            RemoveAt(static_cast<unsigned int>(position));
    }
}

void VBLTimesheetRowSequence::RemoveRow(VBLTimesheetRow* row) {
    const int position = IndexOfKey(row->GetUniqueKey());
    if (position >= 0)
        RemoveRows(static_cast<unsigned int>(position), 1);
}

namespace {

// The row at the key's position in the sequence; 616 when the sequence does not hold it.
VBLTimesheetRow* RowAtKey(VBLTimesheetRowSequence& sequence, int key) {
    const int position = sequence.IndexOfKey(key);
    if (position < 0)
        ThrowSequenceOutOfRange(u"VBLObjectSequencePtr", u"GetObject");
    return sequence.GetObject(static_cast<unsigned int>(position));
}

} // namespace

VBLTimesheetRow* VBLTimesheetTaskRowSequence::GetTimesheetTaskRow(const VSQLDatum& id) {
    if (id.IsNull())
        ThrowBLSoft(VBLErrorCode::NULL_OBJECT, u"VBLTimesheetTaskRowSequence",
                    u"GetTimesheetTaskRow", u"Id is null.");
    // The key comes from the whole sheet but the position from this sequence, so a row the sheet
    // knows and this sequence lacks raises 616.
    return RowAtKey(*this, GetTimesheet()->GetTimesheetTaskRowUniqueKey(id));
}

VBLTimesheetRow* VBLTimesheetTimeOffRowSequence::GetTimesheetTimeOffRow(const VSQLDatum& id) {
    if (id.IsNull())
        ThrowBLSoft(VBLErrorCode::NULL_OBJECT, u"VBLTimesheetTimeOffRowSequence",
                    u"GetTimesheetTimeOffRow", u"Id is null.");
    return RowAtKey(*this, GetTimesheet()->GetTimesheetTimeOffRowUniqueKey(id));
}

// --- VBLTimesheetColumn ---

VBLTimesheetColumn::VBLTimesheetColumn(VBLTimesheetGrid* sheet, const VSQLDatum& date)
    : m_date(date), m_sheet(sheet), m_taskRows(sheet), m_timeOffRows(sheet),
      m_index(sheet->TakeUniqueKey()) {}

VBLTimesheetRowSequence& VBLTimesheetColumn::GetRows(int rowType) {
    // Any type other than TASK yields the time-off rows; no error is raised for an unknown type.
    if (rowType == VBLTimesheetRowType::TASK)
        return m_taskRows;
    return m_timeOffRows;
}

VBLTimesheetCell* VBLTimesheetColumn::FindCell(int rowKey) const {
    auto found = m_cells.find(rowKey);
    return found == m_cells.end() ? nullptr : found->second;
}

bool VBLTimesheetColumn::AddCell(int rowKey, VBLTimesheetCell* cell) {
    // emplace does not replace: if the row key already has a cell, that one stays and the result
    // is false.
    return m_cells.emplace(rowKey, cell).second;
}

// --- VBLTimesheetColumnSequence ---

void VBLTimesheetColumnSequence::AddObject(VBLTimesheetColumn* column) {
    // A column already present is ignored, so adding it twice keeps one entry.
    if (FindObject(*column) < 0)
        Append(column);
}

VBLTimesheetColumn* VBLTimesheetColumnSequence::GetTimesheetColumn(const VSQLDatum& date) {
    if (date.IsNull())
        ThrowBLSoft(VBLErrorCode::NULL_OBJECT, u"VBLTimesheetColumnSequence", u"GetTimesheetColumn",
                    u"Date is null.");
    const int position = FindObject(m_sheet->GetTimesheetColumnUniqueKey(date));
    if (position < 0)
        ThrowSequenceOutOfRange(u"VBLObjectSequencePtr", u"GetObject");
    return GetObject(static_cast<unsigned int>(position));
}

// Scans by date and returns -1 when nothing matches, whereas GetTimesheetColumn throws. With
// duplicate dates the first position wins.
int VBLTimesheetColumnSequence::FindByDate(const VSQLDatum& date) const {
    for (unsigned int i = 0; i < GetCount(); ++i)
        if (CompareDates(GetObject(i)->GetDate(), date) == 0)
            return static_cast<int>(i);
    return -1;
}
