/*
 * Implements how a timesheet cell is compared, copied, swapped, emptied and edited. The base class
 * keeps hours, comment, access checks and the user-defined values in non-virtual helpers; the task
 * and time-off cells override the virtual operations, call the base helper first and then treat
 * their own fields. When source and target cells are of different kinds, the row type of the other
 * cell decides whether extra fields are copied or reset to defaults. Edits run in a fixed order:
 * check, record, assign, mark modified.
 */
#include "business/timesheet/VBLTimesheetCell.h"

#include "base/Exception.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "business/timesheet/VBLTimesheetColumn.h"
#include "business/timesheet/VBLTimesheetFieldValue.h"
#include "business/timesheet/VBLTimesheetGrid.h"
#include "business/timesheet/VBLTimesheetRow.h"

#include <utility>

namespace {

constexpr const char16_t* cellClass = u"VBLTimesheetCell";

// 00:00:00 with the hours of the cell as its end.
VBLTimeRange MidnightRange(const VBLDuration& hours) {
    return VBLTimeRange(VSQLTime::VSQLTimeFromValue(sql_time(0, 0, 0)), hours);
}

} // namespace

// --- VBLTimesheetCell ---

VBLTimesheetCell::VBLTimesheetCell(VBLTimesheetRow* row, VBLTimesheetColumn* column)
    : m_row(row), m_column(column), m_id(VSQLReference(SQL_NULLABLE)),
      m_uniqueKey(row->GetTimesheet()->TakeUniqueKey()) {}

VBLTimesheetCell::~VBLTimesheetCell() = default;

VBLTimesheetGrid* VBLTimesheetCell::GetTimesheet() const {
    return m_row->GetTimesheet();
}

// Runs from the bodies of the derived constructors, not from the base constructor, because
// ClassName() is pure virtual and resolves only once the derived part is under construction.
void VBLTimesheetCell::CheckRowAndMakeValues(int rowType, const char16_t* typeName) {
    if (m_row->GetRowType() != rowType) {
        const Vantrel::String text = Vantrel::String(u"Type is not ") + typeName + u".";
        ThrowBLSoft(VBLErrorCode::WRONG_TYPE, ClassName(), ClassName(), text.GetText());
    }
    // Each value is created by the definition of its own field, so position i in m_values always
    // matches field i and later assignments go into an object of the configured kind.
    VBLTimesheetFieldDefinitions& fields = GetTimesheet()->GetFieldDefinitions(UDF_TIMESHEET_ENTRY);
    for (unsigned int i = 0; i < userDefinedFieldCount; ++i)
        m_values.push_back(fields.CreateEmpty(i));
}

// The message names the base class for both kinds of cell, unlike the index errors, which use
// ClassName().
void VBLTimesheetCell::CheckReadable(const char16_t* method) const {
    if (!m_readable)
        ThrowBLSoft(VBLErrorCode::CELL_NOT_READABLE, cellClass, method,
                    u"Timesheet Cell is not readable.");
}

void VBLTimesheetCell::CheckWritable(const char16_t* method) const {
    if (!m_writable)
        ThrowBLSoft(VBLErrorCode::CELL_NOT_WRITABLE, cellClass, method,
                    u"Timesheet Cell is not writable.");
}

void VBLTimesheetCell::MarkModified() {
    m_modified = 1;
    m_row->SetModified();
    m_column->SetModified();
}

// Must be called before the member is assigned, since callers pass the current member as the old
// value. The index tells user-defined fields apart; other fields pass 0.
void VBLTimesheetCell::RecordChange(int field, unsigned int index,
                                    const VBLTimesheetFieldValue& newValue,
                                    const VBLTimesheetFieldValue& oldValue) {
    if (!GetTimesheet()->IsRecordingChanges())
        return;
    GetTimesheet()->GetModifyDetail(*this).RecordChange(
        VBLModifyAction::CHANGED, field, static_cast<int>(index), newValue, oldValue);
}

// The comment is dropped silently while changes are not being recorded.
void VBLTimesheetCell::SetModifyComment(const Vantrel::String& comment) {
    if (!GetTimesheet()->IsRecordingChanges())
        return;
    GetTimesheet()->GetModifyDetail(*this).SetComment(comment);
}

VBLDuration VBLTimesheetCell::GetDuration() const {
    CheckReadable(u"GetDuration");
    return m_duration;
}

Vantrel::String VBLTimesheetCell::GetComment() const {
    CheckReadable(u"GetComment");
    return m_comment;
}

// Hours are compared exactly, without a tolerance, and the readable flag is not consulted, so
// comparing cells does not raise 619.
bool VBLTimesheetCell::BaseEquals(const VBLTimesheetCell& other) const {
    return m_duration.GetHours() == other.m_duration.GetHours() && m_comment == other.m_comment;
}

bool VBLTimesheetCell::Equals(const VBLTimesheetCell& other) const {
    return BaseEquals(other);
}

void VBLTimesheetCell::BaseAssign(const VBLTimesheetCell& other) {
    // Both checks come before the first assignment, so a refused copy leaves this cell unchanged
    // and unmarked.
    CheckWritable(u"operator=");
    other.CheckReadable(u"operator=");
    m_duration = other.m_duration;
    m_comment = other.m_comment;
    MarkModified();
}

VBLTimesheetCell& VBLTimesheetCell::operator=(const VBLTimesheetCell& other) {
    // Assigning a cell to itself does nothing at all: no access check runs and nothing is marked
    // modified.
    if (this != &other)
        BaseAssign(other);
    return *this;
}

void VBLTimesheetCell::SetDuration(const VBLDuration& duration, bool) {
    CheckWritable(u"SetDuration");
    RecordChange(VBLCellField::DURATION, 0, VBLTimesheetFieldValueDuration(duration),
                 VBLTimesheetFieldValueDuration(m_duration));
    m_duration = duration;
    MarkModified();
}

void VBLTimesheetCell::SetComment(const Vantrel::String& comment, bool) {
    CheckWritable(u"SetComment");
    RecordChange(VBLCellField::COMMENT, 0, VBLTimesheetFieldValueText(comment),
                 VBLTimesheetFieldValueText(m_comment));
    m_comment = comment;
    MarkModified();
}

void VBLTimesheetCell::BaseSwap(VBLTimesheetCell& other) {
    CheckWritable(u"operator=");
    other.CheckWritable(u"operator=");
    other.CheckReadable(u"operator=");
    std::swap(m_duration, other.m_duration);
    std::swap(m_comment, other.m_comment);
    // Both cells received new content, so both sides, with their rows and columns, have to be
    // marked.
    MarkModified();
    other.MarkModified();
}

void VBLTimesheetCell::Swap(VBLTimesheetCell& other) {
    BaseSwap(other);
}

void VBLTimesheetCell::BaseEmpty() {
    CheckWritable(u"Empty");
    m_duration = VBLDuration();
    m_comment = Vantrel::String();
    MarkModified();
}

void VBLTimesheetCell::Empty() {
    BaseEmpty();
}

// Needs the cell readable, so the IsEmpty and HasData overrides built on it raise 619 for an
// unreadable cell instead of answering.
bool VBLTimesheetCell::BaseIsEmpty() const {
    CheckReadable(u"IsEmpty");
    return m_duration.GetHours() == 0.0 && m_comment == Vantrel::String();
}

bool VBLTimesheetCell::IsEmpty() const {
    return BaseIsEmpty();
}

// Reuses the const overload for its index checks; the cast is valid because this object is not
// const here. Writing through the returned reference skips validation, recording and the modified
// mark, which SetUserDefinedFieldValue performs.
VBLUserDefinedFieldValue& VBLTimesheetCell::GetUserDefinedFieldValue(unsigned int index) {
    return const_cast<VBLUserDefinedFieldValue&>(
        std::as_const(*this).GetUserDefinedFieldValue(index));
}

const VBLUserDefinedFieldValue&
VBLTimesheetCell::GetUserDefinedFieldValue(unsigned int index) const {
    if (index >= userDefinedFieldCount)
        ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, ClassName(), u"GetUserDefinedFieldValue",
                    u"Invalid index.");
    // The first check guards the fixed field count, this one the values actually held, so a cell
    // whose vector is shorter raises an exception instead of reading past its end.
    if (index >= m_values.size())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return *m_values[index];
}

void VBLTimesheetCell::SetUserDefinedFieldValue(unsigned int index,
                                                const VBLUserDefinedFieldValue& value) {
    if (index >= userDefinedFieldCount)
        ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, ClassName(), u"SetUserDefinedFieldValue",
                    u"Invalid index.");
    // Validation precedes recording and assignment, so if it throws, neither the recorded changes
    // nor the cell is touched.
    GetTimesheet()->GetFieldDefinitions(UDF_TIMESHEET_ENTRY).Validate(index, value);
    if (index >= m_values.size())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    // The recorded values are copies: made only when changes are recorded (not while loading).
    if (GetTimesheet()->IsRecordingChanges())
        RecordChange(VBLCellField::USER_DEFINED, index, VBLTimesheetFieldValueUserDefined(value),
                     VBLTimesheetFieldValueUserDefined(*m_values[index]));
    *m_values[index] = value;
    MarkModified();
}

// Clears the values in place. The objects stay in the vector, so every index remains usable
// afterwards.
void VBLTimesheetCell::ClearUserDefinedValues() {
    for (auto& value : m_values)
        value->Clear();
}

bool VBLTimesheetCell::UserDefinedValuesNull() const {
    for (const auto& value : m_values)
        if (!value->IsNull())
            return false;
    return true;
}

// Compares the positions both cells have, then requires equal sizes, so a cell with fewer values
// is unequal even when the shared ones match.
bool VBLTimesheetCell::UserDefinedValuesEqual(const VBLTimesheetCell& other) const {
    for (size_t i = 0; i < m_values.size() && i < other.m_values.size(); ++i)
        if (*m_values[i] != *other.m_values[i])
            return false;
    return m_values.size() == other.m_values.size();
}

// Copies content into the existing objects, so each cell keeps sole ownership of its values. Does
// not mark the cell; callers rely on BaseAssign having done so.
void VBLTimesheetCell::AssignUserDefinedValues(const VBLTimesheetCell& other) {
    for (size_t i = 0; i < m_values.size() && i < other.m_values.size(); ++i)
        *m_values[i] = *other.m_values[i];
}

void VBLTimesheetCell::SwapUserDefinedValues(VBLTimesheetCell& other) {
    for (size_t i = 0; i < m_values.size() && i < other.m_values.size(); ++i) {
        // The clone holds this cell's value while it is overwritten. Content is exchanged rather
        // than pointers, so a reference obtained earlier still belongs to the same cell.
        std::unique_ptr<VBLUserDefinedFieldValue> mine = m_values[i]->Clone();
        *m_values[i] = *other.m_values[i];
        *other.m_values[i] = *mine;
    }
}

// --- VBLTimesheetTaskCell ---

VBLTimesheetTaskCell::VBLTimesheetTaskCell(VBLTimesheetRow* row, VBLTimesheetColumn* column)
    : VBLTimesheetCell(row, column) {
    CheckRowAndMakeValues(VBLTimesheetRowType::TASK, u"TASK");
}

bool VBLTimesheetTaskCell::Equals(const VBLTimesheetCell& other) const {
    if (other.GetRow()->GetRowType() != VBLTimesheetRowType::TASK)
        return false;
    // The row type test justifies this cast: the constructors throw on a row of the wrong kind, so
    // a cell on a TASK row is a task cell.
    const auto& task = static_cast<const VBLTimesheetTaskCell&>(other);
    return BaseEquals(other) && m_timeRange.GetStartTime() == task.m_timeRange.GetStartTime() &&
           m_timeRange.GetEndTime() == task.m_timeRange.GetEndTime() &&
           UserDefinedValuesEqual(other);
}

VBLTimesheetCell& VBLTimesheetTaskCell::operator=(const VBLTimesheetCell& other) {
    if (this == &other)
        return *this;
    BaseAssign(other);
    if (other.GetRow()->GetRowType() == VBLTimesheetRowType::TASK) {
        m_timeRange = static_cast<const VBLTimesheetTaskCell&>(other).m_timeRange;
        AssignUserDefinedValues(other);
    } else {
        // A time-off cell has no times, so a range is built from the hours BaseAssign has just
        // copied: 7.5 hours give 00:00 to 07:30. Run before BaseAssign, this would use the old
        // hours.
        m_timeRange = MidnightRange(m_duration);
        ClearUserDefinedValues();
    }
    return *this;
}

// The base call goes first because the new end is computed from the updated m_duration. With a
// start of 09:00, going from 2 to 4 hours moves the end from 11:00 to 13:00. Without a start time
// the range is left as it was.
void VBLTimesheetTaskCell::SetDuration(const VBLDuration& duration, bool userModified) {
    VBLTimesheetCell::SetDuration(duration, userModified);
    if (!m_timeRange.IsStartTimeNull())
        m_timeRange = VBLTimeRange(m_timeRange.GetStartTime(), m_duration);
}

// Leaves m_duration alone, so a caller that changes the times must set matching hours itself.
// Calling SetDuration afterwards recomputes the end from the start.
void VBLTimesheetTaskCell::SetTimeRange(const VBLTimeRange& range) {
    RecordChange(VBLCellField::START_TIME, 0, VBLTimesheetFieldValueTime(range.GetStartTime()),
                 VBLTimesheetFieldValueTime(m_timeRange.GetStartTime()));
    RecordChange(VBLCellField::END_TIME, 0, VBLTimesheetFieldValueTime(range.GetEndTime()),
                 VBLTimesheetFieldValueTime(m_timeRange.GetEndTime()));
    m_timeRange = range;
    MarkModified();
}

void VBLTimesheetTaskCell::Swap(VBLTimesheetCell& other) {
    BaseSwap(other);
    if (other.GetRow()->GetRowType() == VBLTimesheetRowType::TASK) {
        std::swap(m_timeRange, static_cast<VBLTimesheetTaskCell&>(other).m_timeRange);
        SwapUserDefinedValues(other);
    } else {
        // m_duration already holds the other cell's hours here, because BaseSwap ran first.
        m_timeRange = MidnightRange(m_duration);
        ClearUserDefinedValues();
    }
}

void VBLTimesheetTaskCell::Empty() {
    BaseEmpty();
    m_timeRange = VBLTimeRange();
    ClearUserDefinedValues();
}

// Stricter than HasData: a cell with only a start time of 09:00, no hours, comment or user-defined
// value is not empty, yet has no data.
bool VBLTimesheetTaskCell::IsEmpty() const {
    return BaseIsEmpty() && UserDefinedValuesNull() && m_timeRange.IsEndTimeNull() &&
           m_timeRange.IsStartTimeNull();
}

bool VBLTimesheetTaskCell::HasData() const {
    return !BaseIsEmpty() || !UserDefinedValuesNull();
}

// --- VBLTimesheetTimeOffCell ---

VBLTimesheetTimeOffCell::VBLTimesheetTimeOffCell(VBLTimesheetRow* row, VBLTimesheetColumn* column)
    : VBLTimesheetCell(row, column) {
    CheckRowAndMakeValues(VBLTimesheetRowType::TIME_OFF, u"TIME_OFF");
}

VBLTimesheetCell& VBLTimesheetTimeOffCell::operator=(const VBLTimesheetCell& other) {
    if (this == &other)
        return *this;
    BaseAssign(other);
    if (other.GetRow()->GetRowType() == VBLTimesheetRowType::TIME_OFF) {
        m_userModified = static_cast<const VBLTimesheetTimeOffCell&>(other).m_userModified;
        AssignUserDefinedValues(other);
    } else {
        // Content taken from a task cell carries no such flag, so it counts as changed by hand.
        m_userModified = true;
        ClearUserDefinedValues();
    }
    return *this;
}

void VBLTimesheetTimeOffCell::SetDuration(const VBLDuration& duration, bool userModified) {
    VBLTimesheetCell::SetDuration(duration, userModified);
    // The flag is only ever raised here. Passing false keeps an earlier true, so an automatic
    // update does not erase the fact that the user edited the cell.
    if (userModified)
        m_userModified = true;
}

void VBLTimesheetTimeOffCell::SetComment(const Vantrel::String& comment, bool userModified) {
    VBLTimesheetCell::SetComment(comment, userModified);
    if (userModified)
        m_userModified = true;
}

// m_userModified survives emptying, and IsEmpty does not look at it, so an empty cell can still
// count as changed by hand.
void VBLTimesheetTimeOffCell::Empty() {
    BaseEmpty();
    ClearUserDefinedValues();
}

bool VBLTimesheetTimeOffCell::IsEmpty() const {
    return BaseIsEmpty() && UserDefinedValuesNull();
}
