/*
 * Collects what changed on one sheet, row or cell and writes it to TSModifyDetail as readable
 * text. Changes enter through RecordChange, grouped by action and then by field; Prune takes out
 * those that came to nothing, and Write turns the rest into rows through WriteRows. The three
 * recorder classes differ in their kind and in the row and date they capture when built. That
 * kind, with the row type, decides how GetChangeFieldName reads a field number and which
 * user-defined fields apply, so both must be right before writing.
 */
#include "business/timesheet/VBLTSModifyDetail.h"

#include "business/base/VBLObjectException.h"
#include "business/base/VBLObjectSet.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "business/timesheet/VBLTimesheetCell.h"
#include "business/timesheet/VBLTimesheetColumn.h"
#include "business/timesheet/VBLTimesheetGrid.h"
#include "business/timesheet/VBLTimesheetRow.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"

#include <iterator>

// --- VBLTSModifyField and VBLTSModifyAction ---

VBLTSModifyField::VBLTSModifyField(int fieldKind, int fieldIndex,
                                   const VBLTimesheetFieldValue& newValue,
                                   const VBLTimesheetFieldValue& previousValue)
    : m_fieldKind(fieldKind), m_fieldIndex(fieldIndex), m_newValue(newValue.Clone()),
      m_previousValue(previousValue.Clone()) {}

// The position is counted along the map from its start, not in the order of recording, and shifts
// when an earlier field is removed.
VBLTSModifyField& VBLTSModifyAction::GetObject(unsigned int position) {
    if (position >= m_fields.size())
        ThrowObjectSetOutOfRange(true);
    return *std::next(m_fields.begin(), position)->second;
}

bool VBLTSModifyAction::HasField(int fieldKind, int fieldIndex) const {
    return m_fields.count(VBLTSModifyField::MakeKey(fieldKind, fieldIndex)) != 0;
}

VBLTSModifyField& VBLTSModifyAction::GetField(int fieldKind, int fieldIndex) {
    auto found = m_fields.find(VBLTSModifyField::MakeKey(fieldKind, fieldIndex));
    if (found == m_fields.end())
        ThrowObjectSetOutOfRange(true);
    return *found->second;
}

// The key is read before the move, since the order in which arguments are evaluated is not fixed
// and the pointer could already be empty. A second field with the same key is not added; the first
// one stays.
void VBLTSModifyAction::Add(std::unique_ptr<VBLTSModifyField> field) {
    const int key = field->GetKey();
    m_fields.emplace(key, std::move(field));
}

void VBLTSModifyAction::RemoveAt(unsigned int position) {
    if (position >= m_fields.size())
        ThrowObjectSetOutOfRange(true);
    m_fields.erase(std::next(m_fields.begin(), position));
}

// --- VBLTSModifyDetail ---

VBLTSModifyDetail::VBLTSModifyDetail(ISQLDatabase* database, int kind)
    : m_database(database), m_kind(kind),
      m_rowId(VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE)),
      m_cellDate(VSQLDatum::VSQLDatumOfType(TYPE_DATE | SQL_NULLABLE)) {}

VBLTSModifyDetail::~VBLTSModifyDetail() = default;

// Keeps the first previous value and the latest new one. Hours changed from 4 to 6 and then to 8
// are one field, 4 to 8; a further change back to 4 leaves 4 to 4, which Prune removes.
void VBLTSModifyDetail::RecordChange(int action, int fieldKind, int fieldIndex,
                                     const VBLTimesheetFieldValue& newValue,
                                     const VBLTimesheetFieldValue& previousValue) {
    EnsureAction(action);
    VBLTSModifyAction& group = *m_actions[action];
    if (group.HasField(fieldKind, fieldIndex)) {
        group.GetField(fieldKind, fieldIndex).SetNewValue(newValue);
        return;
    }
    group.Add(std::make_unique<VBLTSModifyField>(fieldKind, fieldIndex, newValue, previousValue));
}

void VBLTSModifyDetail::EnsureAction(int action) {
    if (!HasAction(action))
        m_actions.emplace(action, std::make_unique<VBLTSModifyAction>(action));
}

// Copies the row's Id as it is now, so a row that receives its Id later needs SetRow again before
// writing. The definition is shared for GetRowType and GetRowText, which do not go back to the row
// itself.
void VBLTSModifyDetail::SetRow(const VBLTimesheetRow& row) {
    m_rowId = row.GetId();
    m_rowDefinition = row.ShareTimesheetRowDefinition();
}

VBLTSModifyAction& VBLTSModifyDetail::GetObject(unsigned int position) {
    if (position >= m_actions.size())
        ThrowObjectSetOutOfRange(true);
    return *std::next(m_actions.begin(), position)->second;
}

VBLTSModifyAction& VBLTSModifyDetail::GetAction(int action) {
    auto found = m_actions.find(action);
    if (found == m_actions.end())
        ThrowObjectSetOutOfRange(true);
    return *found->second;
}

// Both loops run backwards so that removal does not disturb what is still to be visited: with
// three fields i goes 2, 1, 0, and erase returns the group after the erased one, from which the
// next step back reaches the group before it.
void VBLTSModifyDetail::Prune() {
    for (auto group = m_actions.end(); group != m_actions.begin();) {
        --group;
        VBLTSModifyAction& action = *group->second;
        for (unsigned int i = action.GetCount(); i-- > 0;) {
            const VBLTSModifyField& field = action.GetObject(i);
            if (field.GetNewValue().Equals(field.GetPreviousValue()))
                action.RemoveAt(i);
        }
        // Only an empty CHANGED group goes, since without fields it says nothing. Other actions
        // keep their empty group and get a row of their own in WriteRows.
        if (action.GetCount() == 0 && action.GetAction() == VBLModifyAction::CHANGED)
            group = m_actions.erase(group);
    }
}

// The -1 stands for a recorder without a row. It must differ from every row type, because
// GetRowText uses the definition after testing the type alone.
int VBLTSModifyDetail::GetRowType() const {
    return m_rowDefinition ? m_rowDefinition->GetRowType().GetValue() : -1;
}

Vantrel::String VBLTSModifyDetail::GetRowText() const {
    const int rowType = GetRowType();
    if (rowType == VBLTimesheetRowType::TASK)
        return GetTaskPath(m_rowDefinition->AsTaskRowDefinition().GetTask());
    if (rowType == VBLTimesheetRowType::TIME_OFF)
        return VBLTimeOff(m_rowDefinition->AsTimeOffRowDefinition().GetTimeOff()).GetName();
    return Vantrel::String();
}

namespace {

// The user-defined field entity of each recorder kind.
int UserDefinedEntity(int recorderKind) {
    // Indexed by the recorder kind, so the order here must follow the values of SHEET, ROW and
    // CELL.
    static const int entities[] = {UDF_REPORT_PERIOD, UDF_TASK_TIMESHEET, UDF_TIMESHEET_ENTRY};
    return entities[recorderKind];
}

} // namespace

Vantrel::String VBLTSModifyDetail::GetUserDefinedFieldName(int fieldIndex) const {
    return VBLUserDefinedField::GetNewUserDefinedField(m_database, UserDefinedEntity(m_kind),
                                                       static_cast<unsigned int>(fieldIndex))
        ->GetName();
}

// Gives one row per field and one for a group without fields: a CHANGED group of three fields and
// an empty group of another action make four rows. Names and values are stored as text, as they
// read at this moment.
void VBLTSModifyDetail::WriteRows(VBLTimesheetGrid& timesheet, const VSQLDatum& timeStamp) {
    ISQLDatabase* database = m_database;
    VSQLRowSet rows(database, u"TSModifyDetail");
    const VBLModifyingUser user = timesheet.GetModifyingUser();
    const VSQLDatum periodId = timesheet.GetSheetId();
    const VSQLDatum userId = user.GetUser().GetId();
    const VSQLDatum actualUserId = user.GetActualUser().GetId();
    const int rowType = GetRowType();
    // The row's name is read once, whatever the number of changes.
    const Vantrel::String rowName = GetRowText();

    auto addRow = [&](int action) -> Row& {
        Row& row = *rows.AddRow();
        row.GetField(u"ReportPeriodId").Assign(periodId);
        row.GetField(u"UserId").Assign(userId);
        row.GetField(u"ActualUserId").Assign(actualUserId);
        row.GetField(u"EffectiveDate").Assign(timeStamp);
        row.GetField(u"Comments").SetValue(m_comment);
        row.GetField(u"Action").SetValue(static_cast<int32_t>(action));
        if (m_kind == CELL)
            row.GetField(u"EntryDate").Assign(m_cellDate);
        if (rowType == VBLTimesheetRowType::TASK) {
            row.GetField(u"TaskTimesheetId").Assign(m_rowId);
            row.GetField(u"TaskName").SetValue(rowName);
        } else if (rowType == VBLTimesheetRowType::TIME_OFF) {
            row.GetField(u"TimeOffTimesheetId").Assign(m_rowId);
            row.GetField(u"TimeOffName").SetValue(rowName);
        }
        return row;
    };

    for (const auto& [code, group] : m_actions) {
        if (group->GetCount() == 0) {
            addRow(code);
            continue;
        }
        for (unsigned int i = 0; i < group->GetCount(); ++i) {
            const VBLTSModifyField& field = group->GetObject(i);
            Row& row = addRow(code);
            row.GetField(u"Field").SetValue(
                GetChangeFieldName(m_kind, rowType, field.GetFieldKind(), field.GetFieldIndex()));
            row.GetField(u"NewValue")
                .SetValue(FormatChangeValue(*this, field.GetNewValue(), field.GetFieldIndex()));
            row.GetField(u"PrevValue")
                .SetValue(
                    FormatChangeValue(*this, field.GetPreviousValue(), field.GetFieldIndex()));
        }
    }
    if (rows.GetRowCount() == 0)
        return;
    VSQLTransaction transaction(database);
    rows.Insert(0);
    transaction.Commit();
}

// Sets no row, so the row type stays -1 and no row Id or name is written.
VBLTSModifyDetailSheet::VBLTSModifyDetailSheet(ISQLDatabase* database, const VBLTimesheetGrid&)
    : VBLTSModifyDetail(database, SHEET) {}

void VBLTSModifyDetailSheet::Write(VBLTimesheetGrid& timesheet, const VSQLDatum& timeStamp) {
    WriteRows(timesheet, timeStamp);
}

VBLTSModifyDetailRow::VBLTSModifyDetailRow(ISQLDatabase* database, const VBLTimesheetRow& row)
    : VBLTSModifyDetail(database, ROW) {
    SetRow(row);
}

void VBLTSModifyDetailRow::Write(VBLTimesheetGrid& timesheet, const VSQLDatum& timeStamp) {
    WriteRows(timesheet, timeStamp);
}

// The cell must already belong to a row and a column: the Id, definition and date are all taken
// from them now.
VBLTSModifyDetailCell::VBLTSModifyDetailCell(ISQLDatabase* database, const VBLTimesheetCell& cell)
    : VBLTSModifyDetail(database, CELL) {
    SetRow(*cell.GetRow());
    SetCellDate(cell.GetColumn()->GetDate());
}

void VBLTSModifyDetailCell::Write(VBLTimesheetGrid& timesheet, const VSQLDatum& timeStamp) {
    WriteRows(timesheet, timeStamp);
}

// --- Texts ---

Vantrel::String GetTaskPath(const VBLTask& task) {
    // Climbs from the task to its topmost ancestor, putting each parent's name in front: Test,
    // then Build / Test, then Site / Build / Test. The copy is what moves up; the walk ends at the
    // first task whose parent is null.
    VBLTask current(task);
    Vantrel::String path = current.GetName();
    for (;;) {
        VBLTask parent(current.GetDatabase());
        current.GetParent(parent);
        if (parent.IsNull())
            break;
        path = parent.GetName() + u" / " + path;
        current = parent;
    }
    return path;
}

// Type 2 gives User Rate; a number outside 0 to 4 gives empty text instead of reading past the
// table.
Vantrel::String GetRateTypeName(int rateType) {
    static const char16_t* const names[] = {u"Non Billable", u"Project Rate", u"User Rate",
                                            u"Role Rate", u"Department Rate"};
    if (rateType < 0 || rateType >= static_cast<int>(std::size(names)))
        return Vantrel::String();
    return names[rateType];
}

// Flag 1 is answered without looking up a client. When the lookup fails with a soft exception the
// filter is also shown as all, so that failure does not stop the writing of the record; other
// exceptions pass through.
Vantrel::String GetClientFilterText(const VBLTimesheetClientFilter& filter) {
    if (filter.GetFlag() == 1)
        return u"< All >";
    try {
        VBLClient client = filter.GetClient();
        return client.GetName();
    } catch (const VBLObjectSoftException&) {
        return u"< All >";
    }
}

namespace {

// Field indexes start at 0, the names at 1: index 0 is Info1.
Vantrel::String InfoName(int fieldIndex) {
    return Vantrel::String(u"Info") + Vantrel::String(fieldIndex + 1, 10);
}

} // namespace

// A field number means something only together with the recorder kind: 0 is an Info field on a
// sheet or row but the duration on a cell, where Info fields are 2. Combinations not listed give
// an empty name.
Vantrel::String GetChangeFieldName(int recorderKind, int rowType, int fieldKind, int fieldIndex) {
    switch (recorderKind) {
    case VBLTSModifyDetail::SHEET:
        return fieldKind == 0 ? InfoName(fieldIndex) : Vantrel::String();
    case VBLTSModifyDetail::ROW:
        if (fieldKind == 0)
            return InfoName(fieldIndex);
        if (rowType == VBLTimesheetRowType::TIME_OFF)
            return fieldKind == 1 ? u"TimeOff" : Vantrel::String();
        switch (fieldKind) {
        case 1:
            return u"Task";
        case 2:
            return u"Client";
        case 3:
            return u"Billable";
        case 4:
            return u"ProjectRole";
        case 5:
            return u"ClientFilter";
        default:
            return Vantrel::String();
        }
    case VBLTSModifyDetail::CELL:
        switch (fieldKind) {
        case 0:
            return u"Duration";
        case 1:
            return u"Comment";
        case 2:
            return InfoName(fieldIndex);
        case 3:
            return rowType == VBLTimesheetRowType::TASK ? u"StartTime" : Vantrel::String();
        case 4:
            return rowType == VBLTimesheetRowType::TASK ? u"EndTime" : Vantrel::String();
        default:
            return Vantrel::String();
        }
    default:
        return Vantrel::String();
    }
}

// The kind decides the cast, so each value class must report its own kind. The index matters only
// for user-defined values, and a null client, role or time-off type becomes empty text without its
// name being read.
Vantrel::String FormatChangeValue(const VBLTSModifyDetail& recorder,
                                  const VBLTimesheetFieldValue& value, int fieldIndex) {
    switch (value.GetKind()) {
    case VBLTimesheetFieldValue::TASK:
        return GetTaskPath(static_cast<const VBLTimesheetFieldValueTask&>(value).GetTask());
    case VBLTimesheetFieldValue::CLIENT: {
        VBLClient client = static_cast<const VBLTimesheetFieldValueClient&>(value).GetClient();
        return client.IsNull() ? Vantrel::String() : client.GetName();
    }
    // Whole numbers are taken as rate types; a field holding any other number would need a kind of
    // its own.
    case VBLTimesheetFieldValue::INT:
        return GetRateTypeName(static_cast<const VBLTimesheetFieldValueInt&>(value).GetInt());
    case VBLTimesheetFieldValue::ROLE: {
        VBLRole role = static_cast<const VBLTimesheetFieldValueRole&>(value).GetRole();
        return role.IsNull() ? Vantrel::String() : role.GetName();
    }
    case VBLTimesheetFieldValue::CLIENT_FILTER:
        return GetClientFilterText(
            static_cast<const VBLTimesheetFieldValueClientFilter&>(value).GetClientFilter());
    case VBLTimesheetFieldValue::TIME_OFF: {
        VBLTimeOff timeOff = static_cast<const VBLTimesheetFieldValueTimeOff&>(value).GetTimeOff();
        return timeOff.IsNull() ? Vantrel::String() : timeOff.GetName();
    }
    case VBLTimesheetFieldValue::USER_DEFINED: {
        return VBLUserDefinedField::GetNewUserDefinedField(recorder.GetDatabase(),
                                                           UserDefinedEntity(recorder.GetKind()),
                                                           static_cast<unsigned int>(fieldIndex))
            ->FormatValue(
                static_cast<const VBLTimesheetFieldValueUserDefined&>(value).GetUserDefinedValue());
    }
    case VBLTimesheetFieldValue::DURATION:
        return static_cast<const VBLTimesheetFieldValueDuration&>(value)
            .GetDuration()
            .GetDatum()
            .Format();
    case VBLTimesheetFieldValue::TIME:
        return static_cast<const VBLTimesheetFieldValueTime&>(value).GetTime().Format();
    case VBLTimesheetFieldValue::TEXT:
        return static_cast<const VBLTimesheetFieldValueText&>(value).GetText();
    default:
        return Vantrel::String();
    }
}
