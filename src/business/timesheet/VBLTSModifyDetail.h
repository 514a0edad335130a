// Change recorders of a timesheet: while a timesheet is edited, each subject (the sheet, a
// row, a cell) keeps the changes of its values field by field, grouped by action (0 added,
// 1 changed, 2 removed). A field changed several times keeps the value from before its first
// change and the latest new value; Prune drops changes that came back to where they started.
// Write stores one TSModifyDetail row per change (or one per action without changes).
#pragma once

#include "business/timesheet/VBLTimesheetFieldValue.h"
#include "business/timesheet/VBLTimesheetRowDefinition.h"

#include <map>
#include <memory>

class ISQLDatabase;
class VBLTimesheetCell;
class VBLTimesheetGrid;
class VBLTimesheetRow;

namespace VBLModifyAction {
constexpr int ADDED = 0;
constexpr int CHANGED = 1;
constexpr int REMOVED = 2;
} // namespace VBLModifyAction

// One recorded change of one field.
class VBLTSModifyField {
public:
    VBLTSModifyField(int fieldKind, int fieldIndex, const VBLTimesheetFieldValue& newValue,
                     const VBLTimesheetFieldValue& previousValue);

    int GetFieldKind() const { return m_fieldKind; }
    int GetFieldIndex() const { return m_fieldIndex; }
    // field kind * 65536 + field index.
    int GetKey() const { return MakeKey(m_fieldKind, m_fieldIndex); }
    static int MakeKey(int fieldKind, int fieldIndex) { return fieldKind * 65536 + fieldIndex; }
    const VBLTimesheetFieldValue& GetNewValue() const { return *m_newValue; }
    const VBLTimesheetFieldValue& GetPreviousValue() const { return *m_previousValue; }
    void SetNewValue(const VBLTimesheetFieldValue& value) { m_newValue = value.Clone(); }

private:
    int m_fieldKind;
    int m_fieldIndex;
    std::unique_ptr<VBLTimesheetFieldValue> m_newValue;
    std::unique_ptr<VBLTimesheetFieldValue> m_previousValue;
};

// The changes recorded under one action code, in ascending key.
class VBLTSModifyAction {
public:
    explicit VBLTSModifyAction(int action) : m_action(action) {}

    int GetAction() const { return m_action; }
    unsigned int GetCount() const { return static_cast<unsigned int>(m_fields.size()); }
    // 616 "VBLObjectSet::GetObject - Out of range." past the count.
    VBLTSModifyField& GetObject(unsigned int position);
    bool HasField(int fieldKind, int fieldIndex) const;
    // 616 as above when there is no such change.
    VBLTSModifyField& GetField(int fieldKind, int fieldIndex);
    void Add(std::unique_ptr<VBLTSModifyField> field);
    void RemoveAt(unsigned int position);

private:
    int m_action;
    std::map<int, std::unique_ptr<VBLTSModifyField>> m_fields;
};

class VBLTSModifyDetail {
public:
    enum Kind : int { SHEET = 0, ROW = 1, CELL = 2 };

    VBLTSModifyDetail(const VBLTSModifyDetail&) = delete;
    virtual ~VBLTSModifyDetail();

    // Keeps clones of the values; see the top of this file.
    void RecordChange(int action, int fieldKind, int fieldIndex,
                      const VBLTimesheetFieldValue& newValue,
                      const VBLTimesheetFieldValue& previousValue);
    // An action group without changes records an addition or a removal.
    void EnsureAction(int action);
    bool HasAction(int action) const { return m_actions.count(action) != 0; }
    void SetComment(const Vantrel::String& comment) { m_comment = comment; }
    Vantrel::String GetComment() const { return m_comment; }
    // Takes the row's Id and its current definition (which the row no longer changes).
    void SetRow(const VBLTimesheetRow& row);
    void SetCellDate(const VSQLDatum& date) { m_cellDate = date; }

    ISQLDatabase* GetDatabase() const { return m_database; }
    int GetKind() const { return m_kind; }
    // Null for the sheet's recorder.
    const VBLTimesheetRowDefinition* GetRowDefinition() const { return m_rowDefinition.get(); }
    const VSQLDatum& GetRowId() const { return m_rowId; }
    const VSQLDatum& GetCellDate() const { return m_cellDate; }
    // The row's type, -1 for the sheet's recorder.
    int GetRowType() const;
    // A task row's task path or a time-off row's type name; empty for the sheet's recorder.
    Vantrel::String GetRowText() const;
    // The name of the user-defined field at the index among those of the recorder's kind.
    Vantrel::String GetUserDefinedFieldName(int fieldIndex) const;

    // The action groups in ascending code; 616 "VBLObjectSet::GetObject - Out of range." past
    // the count or for a code not held.
    unsigned int GetCount() const { return static_cast<unsigned int>(m_actions.size()); }
    VBLTSModifyAction& GetObject(unsigned int position);
    VBLTSModifyAction& GetAction(int action);

    // Drops the changes whose new value equals the previous one, and groups of action 1 left
    // without changes.
    virtual void Prune();
    // Inserts the TSModifyDetail rows in one transaction.
    virtual void Write(VBLTimesheetGrid& timesheet, const VSQLDatum& timeStamp) = 0;

protected:
    VBLTSModifyDetail(ISQLDatabase* database, int kind);
    // Writes the rows with the columns every kind fills; the cell date and the row columns
    // are written when present.
    void WriteRows(VBLTimesheetGrid& timesheet, const VSQLDatum& timeStamp);

private:
    ISQLDatabase* m_database;
    std::map<int, std::unique_ptr<VBLTSModifyAction>> m_actions;
    Vantrel::String m_comment;
    int m_kind;
    VSQLDatum m_rowId;
    std::shared_ptr<const VBLTimesheetRowDefinition> m_rowDefinition;
    VSQLDatum m_cellDate;
};

class VBLTSModifyDetailSheet : public VBLTSModifyDetail {
public:
    VBLTSModifyDetailSheet(ISQLDatabase* database, const VBLTimesheetGrid& timesheet);
    void Write(VBLTimesheetGrid& timesheet, const VSQLDatum& timeStamp) override;
};

class VBLTSModifyDetailRow : public VBLTSModifyDetail {
public:
    VBLTSModifyDetailRow(ISQLDatabase* database, const VBLTimesheetRow& row);
    void Write(VBLTimesheetGrid& timesheet, const VSQLDatum& timeStamp) override;
};

class VBLTSModifyDetailCell : public VBLTSModifyDetail {
public:
    VBLTSModifyDetailCell(ISQLDatabase* database, const VBLTimesheetCell& cell);
    void Write(VBLTimesheetGrid& timesheet, const VSQLDatum& timeStamp) override;
};

// The task's name under the names of its ancestors, the root first, joined by " / ".
Vantrel::String GetTaskPath(const VBLTask& task);
// "Non Billable", "Project Rate", "User Rate", "Role Rate", "Department Rate"; else "".
Vantrel::String GetRateTypeName(int rateType);
// "< All >" for any client (or a client whose name cannot be read), else the client's name.
Vantrel::String GetClientFilterText(const VBLTimesheetClientFilter& filter);
// The text a value is written with in the audit; user-defined values through the definition
// of the field at the index for the recorder's kind.
Vantrel::String FormatChangeValue(const VBLTSModifyDetail& recorder,
                                  const VBLTimesheetFieldValue& value, int fieldIndex);
// The Field text of a change recorded by a recorder of that kind for a row of that type.
Vantrel::String GetChangeFieldName(int recorderKind, int rowType, int fieldKind, int fieldIndex);
