// The day columns of a timesheet and the ordered lists of its rows.
//
// A row sequence keeps rows in their user-visible order (the sheet's task rows, its time-off
// rows, and per day column the rows that have a cell that day, in the order of their stored
// positions). Sequences are linked: adding a row to a column's list also adds it to the
// sheet's sequence of its kind (the add targets), and removing a row from the sheet's
// sequence removes it from every column's list (the remove targets) and empties its cells in
// every registered column. The row objects themselves stay with the sheet.
#pragma once

#include "business/base/VBLObjectSequence.h"
#include "business/timesheet/VBLTimesheetRow.h"
#include "data/VSQLDatum.h"

#include <map>
#include <vector>

class VBLTimesheetColumn;
class VBLTimesheetGrid;

struct VBLUniqueKeyOf {
    template <class T>
    int operator()(const T& element) const {
        return element.GetUniqueKey();
    }
};

class VBLTimesheetRowSequence : public VBLObjectSequencePtr<VBLTimesheetRow, VBLUniqueKeyOf> {
public:
    explicit VBLTimesheetRowSequence(VBLTimesheetGrid* sheet) : m_sheet(sheet) {}

    VBLTimesheetGrid* GetTimesheet() const { return m_sheet; }
    // A new row of the sheet, appended here and to every add target: with a copy of the
    // definition, or with the definition itself.
    VBLTimesheetRow* AddRow(const VBLTimesheetRowDefinition& definition);
    VBLTimesheetRow* AddRow(std::unique_ptr<VBLTimesheetRowDefinition> definition);
    // The position of the row with the key, or -1.
    int IndexOfKey(int rowKey) { return FindObject(rowKey); }
    // Removes the rows from start (the count cut at the end): from every remove target that
    // holds them, then their cells in every registered column are emptied, then from here.
    void RemoveRows(unsigned int start, unsigned int count);
    // Nothing when the row is not here.
    void RemoveRow(VBLTimesheetRow* row);
    void RemoveAllRows() { RemoveRows(0, GetCount()); }

    void AddAddTarget(VBLTimesheetRowSequence* target) { m_addTargets.push_back(target); }
    void AddRemoveTarget(VBLTimesheetRowSequence* target) { m_removeTargets.push_back(target); }
    void RegisterColumn(VBLTimesheetColumn* column) { m_columns.push_back(column); }

private:
    VBLTimesheetGrid* m_sheet;
    std::vector<VBLTimesheetRowSequence*> m_addTargets;
    std::vector<VBLTimesheetRowSequence*> m_removeTargets;
    std::vector<VBLTimesheetColumn*> m_columns;
};

class VBLTimesheetTaskRowSequence : public VBLTimesheetRowSequence {
public:
    using VBLTimesheetRowSequence::VBLTimesheetRowSequence;
    // The row stored under the TaskTimesheet Id: 602 "VBLTimesheetTaskRowSequence::
    // GetTimesheetTaskRow - Id is null.", 600 for an Id the sheet does not know, 616
    // "VBLObjectSequencePtr::GetObject - Out of range." when the row is not in this sequence.
    VBLTimesheetRow* GetTimesheetTaskRow(const VSQLDatum& id);
};

class VBLTimesheetTimeOffRowSequence : public VBLTimesheetRowSequence {
public:
    using VBLTimesheetRowSequence::VBLTimesheetRowSequence;
    // As GetTimesheetTaskRow, for TimeOffTimesheet Ids.
    VBLTimesheetRow* GetTimesheetTimeOffRow(const VSQLDatum& id);
};

// One day of the sheet.
class VBLTimesheetColumn {
public:
    // Takes the column's key (its index) from the sheet's counter.
    VBLTimesheetColumn(VBLTimesheetGrid* sheet, const VSQLDatum& date);
    VBLTimesheetColumn(const VBLTimesheetColumn&) = delete;

    bool IsModified() const { return m_modified != 0; }
    void SetModified() { m_modified = 1; }
    void ClearModified() { m_modified = 0; }
    const VSQLDatum& GetDate() const { return m_date; }
    VBLTimesheetGrid* GetTimesheet() const { return m_sheet; }
    int GetUniqueKey() const { return m_index; }
    int GetIndex() const { return m_index; }

    // The rows that have a cell this day, by kind.
    VBLTimesheetTaskRowSequence& GetTaskRows() { return m_taskRows; }
    VBLTimesheetTimeOffRowSequence& GetTimeOffRows() { return m_timeOffRows; }
    // The list of a row type (TASK or TIME_OFF).
    VBLTimesheetRowSequence& GetRows(int rowType);

    // Row key -> the row's cell this day.
    VBLTimesheetCell* FindCell(int rowKey) const;
    // False when the row already has a cell here (the map is left as it was).
    bool AddCell(int rowKey, VBLTimesheetCell* cell);
    const std::map<int, VBLTimesheetCell*>& GetCells() const { return m_cells; }

private:
    int m_modified = 0;
    VSQLDatum m_date;
    VBLTimesheetGrid* m_sheet;
    VBLTimesheetTaskRowSequence m_taskRows;
    VBLTimesheetTimeOffRowSequence m_timeOffRows;
    int m_index;
    std::map<int, VBLTimesheetCell*> m_cells;
};

class VBLTimesheetColumnSequence : public VBLObjectSequencePtr<VBLTimesheetColumn, VBLUniqueKeyOf> {
public:
    explicit VBLTimesheetColumnSequence(VBLTimesheetGrid* sheet) : m_sheet(sheet) {}

    // A column already here keeps its place.
    void AddObject(VBLTimesheetColumn* column) override;
    // The column of the date: 602 "VBLTimesheetColumnSequence::GetTimesheetColumn - Date is
    // null.", 600 for a date outside the sheet, 616 when the column is not in this sequence.
    VBLTimesheetColumn* GetTimesheetColumn(const VSQLDatum& date);
    // The column's position, or -1.
    int IndexOf(const VBLTimesheetColumn& column) { return FindObject(column); }
    // The position of the first column of the date, or -1.
    int FindByDate(const VSQLDatum& date) const;

private:
    VBLTimesheetGrid* m_sheet;
};
