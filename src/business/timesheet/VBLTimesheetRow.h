// One line of a timesheet: a task line or a time-off line. The row owns its definition and
// its five info fields (user-defined fields of entity TaskTimesheet, for both kinds), knows
// its cells by day column, and is an approvable line of its sheet. Rows are made and owned by
// their timesheet; a row removed from the sheet's sequences stays alive until the timesheet
// goes, so that the save can delete what was stored for it.
//
// Changes of the definition and of the info fields go to the row's change recorder; they do
// not mark the row modified (cell changes do).
#pragma once

#include "business/approval/VBLApproverPermissions.h"
#include "business/base/VBLDateRange.h"
#include "business/timesheet/VBLTimesheetRowDefinition.h"

#include <map>
#include <memory>
#include <vector>

class VBLTimesheetCell;
class VBLTimesheetColumn;
class VBLTimesheetGrid;
class VBLTimesheetFieldValue;

// Field codes of a row's recorded changes.
namespace VBLRowField {
constexpr int INFO = 0;
constexpr int TASK = 1;
constexpr int TIME_OFF = 1;
constexpr int CLIENT = 2;
constexpr int BILLABLE = 3;
constexpr int PROJECT_ROLE = 4;
constexpr int CLIENT_FILTER = 5;
} // namespace VBLRowField

// Cells of one sheet by cell key, in key order; it does not own them.
class VBLTimesheetCellSet {
public:
    explicit VBLTimesheetCellSet(VBLTimesheetGrid* sheet = nullptr) : m_sheet(sheet) {}

    VBLTimesheetGrid* GetTimesheet() const { return m_sheet; }
    void Add(VBLTimesheetCell* cell);
    unsigned int GetCount() const { return static_cast<unsigned int>(m_cells.size()); }
    // The cell at the position in key order; 616 "VBLObjectSet::GetObject - Out of range.".
    VBLTimesheetCell* GetObject(unsigned int position) const;
    bool Contains(int cellKey) const { return m_cells.count(cellKey) != 0; }
    void RemoveAll() { m_cells.clear(); }
    auto begin() const { return m_cells.begin(); }
    auto end() const { return m_cells.end(); }

private:
    VBLTimesheetGrid* m_sheet;
    std::map<int, VBLTimesheetCell*> m_cells;
};

class VBLTimesheetRow : public VBLApprovableLine {
public:
    static constexpr unsigned int infoFieldCount = 5;

    VBLTimesheetRow(const VBLTimesheetRow&) = delete;
    ~VBLTimesheetRow() override;

    int GetUniqueKey() const override { return m_uniqueKey; }
    // Copies the other row's readable non-empty cells into this row's writable cells of the
    // same days, after emptying this row.
    VBLTimesheetRow& operator=(const VBLTimesheetRow& other);
    // Rows always compare equal.
    bool operator==(const VBLTimesheetRow&) const { return true; }
    bool operator!=(const VBLTimesheetRow& other) const { return !(*this == other); }

    // Records what differs from the row's definition (the task and time-off rows each their
    // own parts), then assigns; or keeps the given definition itself in place of a copy.
    virtual void SetTimesheetRowDefinition(const VBLTimesheetRowDefinition& definition);
    void SetTimesheetRowDefinition(std::unique_ptr<VBLTimesheetRowDefinition> definition);
    const VBLTimesheetRowDefinition& GetTimesheetRowDefinition() const { return *m_definition; }
    // The definition itself, for a record of the row as it stands: a later change of the row's
    // definition leaves the shared one as it was.
    std::shared_ptr<const VBLTimesheetRowDefinition> ShareTimesheetRowDefinition() const {
        return m_definition;
    }
    int GetRowType() const { return GetLineType().GetValue(); }

    // The row's cell in the day column, made on first use; 616 "VBLTimesheetRow::operator[] -
    // Different timesheets." for a column of another sheet.
    VBLTimesheetCell& operator[](VBLTimesheetColumn& column);
    // The cell in the column with that key, or null.
    VBLTimesheetCell* FindCell(int columnKey) const;
    // Column key -> cell.
    const std::map<int, VBLTimesheetCell*>& GetCells() const { return m_cells; }

    // The info field at the index (0 to 4); 616 "<class>::GetInfoField - Invalid index.".
    VBLUserDefinedFieldValue& GetInfoField(unsigned int index);
    // Validates with the field's definition, records the change and assigns; 616
    // "<class>::SetInfoField - Invalid index.".
    void SetInfoField(unsigned int index, const VBLUserDefinedFieldValue& value);

    // The comment written with this row's recorded changes.
    void SetModifyComment(const Vantrel::String& comment);

    void GetNonEmptyCells(VBLTimesheetCellSet& cells) const;
    bool IsEmpty() const;
    // Empties every non-empty writable cell.
    void Empty();
    // The hours of the non-empty cells (619 for a cell that is not readable).
    void GetTotalDuration(VBLDuration& duration) const;

    VBLTimesheetGrid* GetTimesheet() const { return m_timesheet; }
    bool IsModified() const { return m_modified != 0; }
    void SetModified() { m_modified = 1; }
    void ClearModified() { m_modified = 0; }
    VBLDuration GetHours() const { return m_hours; }
    void SetHours(const VBLDuration& hours) { m_hours = hours; }

protected:
    // Takes the row's key from the sheet's counter and the definition of the row's type (614
    // when the definition is of another kind), then the five info fields.
    VBLTimesheetRow(VBLTimesheetGrid* timesheet,
                    std::unique_ptr<VBLTimesheetRowDefinition> definition, int rowType);

    virtual const char16_t* ClassName() const = 0;
    // Records the parts of next that differ from the row's definition; 614 when next is of
    // another kind.
    virtual void RecordDefinitionChanges(const VBLTimesheetRowDefinition& next) = 0;
    // Records (action 1) on the row's recorder.
    void RecordChange(int field, unsigned int index, const VBLTimesheetFieldValue& newValue,
                      const VBLTimesheetFieldValue& oldValue);

    // Shared with the modify details that recorded the row; changed only when not shared.
    std::shared_ptr<VBLTimesheetRowDefinition> m_definition;

private:
    int m_modified = 0;
    VBLTimesheetGrid* m_timesheet;
    VBLDuration m_hours;
    int m_uniqueKey;
    std::map<int, VBLTimesheetCell*> m_cells;
    std::vector<std::unique_ptr<VBLUserDefinedFieldValue>> m_infoFields;
};

class VBLTimesheetTaskRow : public VBLTimesheetRow {
public:
    VBLTimesheetTaskRow(VBLTimesheetGrid* timesheet,
                        std::unique_ptr<VBLTimesheetRowDefinition> definition);
    using VBLTimesheetRow::operator=;

    const VBLTimesheetTaskRowDefinition& GetTaskRowDefinition() const {
        return m_definition->AsTaskRowDefinition();
    }

protected:
    const char16_t* ClassName() const override { return u"VBLTimesheetTaskRow"; }
    // Task, client, billing rate type, project role and client filter.
    void RecordDefinitionChanges(const VBLTimesheetRowDefinition& next) override;
};

class VBLTimesheetTimeOffRow : public VBLTimesheetRow {
public:
    VBLTimesheetTimeOffRow(VBLTimesheetGrid* timesheet,
                           std::unique_ptr<VBLTimesheetRowDefinition> definition);
    using VBLTimesheetRow::operator=;

    const VBLTimesheetTimeOffRowDefinition& GetTimeOffRowDefinition() const {
        return m_definition->AsTimeOffRowDefinition();
    }

protected:
    const char16_t* ClassName() const override { return u"VBLTimesheetTimeOffRow"; }
    // The time-off type.
    void RecordDefinitionChanges(const VBLTimesheetRowDefinition& next) override;
};
