// What a timesheet is made of and how it keeps track of changes: its day columns, rows and
// cells, the integer keys that name them, the maps from stored Ids to keys, and one change
// recorder per subject that changed. VBLTimesheet builds on it with the period, loading,
// saving and the approval actions.
//
// Keys: the sheet takes key 0 from its counter at construction; every column, row and cell
// takes the next value as it is built. Keys are never reused within one sheet object, so the
// sheet's recorder never shares a key with a row's or a cell's.
#pragma once

#include "business/approval/VBLApprovableSheet.h"
#include "business/people/VBLUser.h"
#include "business/timesheet/VBLTSModifyDetail.h"
#include "business/timesheet/VBLTimesheetCell.h"
#include "business/timesheet/VBLTimesheetColumn.h"
#include "business/timesheet/VBLTimesheetFieldDefinitions.h"
#include "business/timesheet/VBLTimesheetRow.h"

#include <map>
#include <memory>
#include <vector>

// Hours per task Id, in Id order.
class VBLTaskHoursMap {
public:
    // 1 when inserted, 0 when the task is present (its hours stay).
    int Insert(int taskId, const VBLDuration& hours);
    // The hours of the task, or null.
    VBLDuration* Find(int taskId);
    auto begin() const { return m_hours.begin(); }
    auto end() const { return m_hours.end(); }
    unsigned int GetCount() const { return static_cast<unsigned int>(m_hours.size()); }

private:
    std::map<int, VBLDuration> m_hours;
};

class VBLTimesheetGrid : public VBLApprovableSheet {
public:
    enum AccessMode : int { OWNER = 0, APPROVER = 1, ADMINISTRATOR = 2 };

    VBLTimesheetGrid(ISQLDatabase* database, const VSQLDatum& sheetId,
                     const VBLModifyingUser& modifyingUser, int accessMode);
    ~VBLTimesheetGrid() override;

    // Reads the stored sheet on first use; the grid alone has nothing stored.
    virtual void Load() {}

    // --- Keys ---
    // The counter's value; the counter moves on.
    int TakeUniqueKey() { return m_nextKey++; }
    int GetSheetKey() const { return m_sheetKey; }
    int GetAccessMode() const { return m_accessMode; }
    VBLModifyingUser GetModifyingUser() const { return m_modifyingUser; }

    // --- Parts of the sheet ---
    // A new day column, kept under its key (not put into the column sequence).
    VBLTimesheetColumn* CreateColumn(const VSQLDatum& date);
    // A new task or time-off row by the definition's type, kept under its key (not put into a
    // sequence): with a copy of the definition, or with the definition itself.
    VBLTimesheetRow* CreateRow(const VBLTimesheetRowDefinition& definition);
    VBLTimesheetRow* CreateRow(std::unique_ptr<VBLTimesheetRowDefinition> definition);
    // A new cell of the row's kind, kept under its key (the row and the column file it).
    VBLTimesheetCell* CreateCell(VBLTimesheetRow* row, VBLTimesheetColumn* column);
    // Registers the sheet's row sequences with the column and links the column's lists with
    // them both ways (what loading does for every column).
    void LinkColumn(VBLTimesheetColumn* column);

    // Every column, row and cell ever built, by key.
    const std::map<int, std::unique_ptr<VBLTimesheetColumn>>& GetColumns() const {
        return m_columns;
    }
    const std::map<int, std::unique_ptr<VBLTimesheetRow>>& GetRows() const { return m_rows; }
    const std::map<int, std::unique_ptr<VBLTimesheetCell>>& GetCells() const { return m_cells; }

    // The sequences, after loading.
    VBLTimesheetTaskRowSequence& GetTimesheetTaskRowSequence();
    VBLTimesheetTimeOffRowSequence& GetTimesheetTimeOffRowSequence();
    VBLTimesheetColumnSequence& GetTimesheetColumnSequence();

    // --- Lookups (each loads first) ---
    // 624 "VBLTimesheet::GetTimesheetRow - Invalid row key." unless a task or time-off row of
    // the sequences has the key.
    VBLTimesheetRow* GetTimesheetRow(int rowKey);
    VBLTimesheetColumn* GetTimesheetColumn(const VSQLDatum& date);
    // The row's cell in the column; the row joins the column's list of its kind first.
    VBLTimesheetCell* GetTimesheetCell(VBLTimesheetRow* row, VBLTimesheetColumn* column);
    // The sheet holds the stored line in its sequence of that type.
    bool ContainsLine(const VBLApprovableLineType& type, const VSQLDatum& id);
    // Readable cells that are not empty.
    void GetNonEmptyCells(VBLTimesheetCellSet& cells);
    void GetTotalDuration(VBLDuration& duration);

    // --- Stored Ids to keys (filled by loading and saving) ---
    void MapTaskRowId(const VSQLDatum& id, int rowKey);
    void MapTimeOffRowId(const VSQLDatum& id, int rowKey);
    void MapColumnDate(const VSQLDatum& date, int columnKey);
    void UnmapTaskRowId(const VSQLDatum& id);
    void UnmapTimeOffRowId(const VSQLDatum& id);
    // 600 "VBLTimesheet::GetTimesheetTaskRowUniqueKey - Invalid Id." when not mapped (all
    // three).
    int GetTimesheetTaskRowUniqueKey(const VSQLDatum& id);
    int GetTimesheetTimeOffRowUniqueKey(const VSQLDatum& id);
    int GetTimesheetColumnUniqueKey(const VSQLDatum& date);

    // --- Change recorders ---
    // The recorder of the sheet, a row or a cell, made on first use.
    VBLTSModifyDetail& GetModifyDetail();
    VBLTSModifyDetail& GetModifyDetail(const VBLTimesheetRow& row);
    VBLTSModifyDetail& GetModifyDetail(const VBLTimesheetCell& cell);
    void SetModifyComment(const Vantrel::String& comment);
    // At save, before rows and entries are written: rows and cells without Id are added,
    // stored ones no longer listed are removed.
    void RecordAddedAndRemovedLines();
    // Re-binds row and cell recorders to their rows (new rows carry their new Ids).
    void RefreshModifyDetails();
    void PruneModifyDetails();
    // Writes every recorder in key order, in one transaction.
    void WriteModifyDetails(const VSQLDatum& effectiveDate);
    // Appends every recorder in key order (the array does not own them).
    void GetModifyDetails(std::vector<VBLTSModifyDetail*>& recorders);
    // Forgets every recorder (after loading, saving and deleting).
    void ClearModifyDetails() { m_recorders.clear(); }
    // Whether changes to rows and cells are recorded: not while the stored sheet is read in,
    // since nothing read counts as a change.
    bool IsRecordingChanges() const { return m_recordingChanges; }
    void SetRecordingChanges(bool recording) { m_recordingChanges = recording; }
    // Keeps the grid from recording changes while it lives (when `paused`), then records as
    // it did before.
    class RecordingPaused {
    public:
        explicit RecordingPaused(VBLTimesheetGrid& grid, bool paused = true)
            : m_grid(grid), m_was(grid.IsRecordingChanges()) {
            if (paused)
                grid.SetRecordingChanges(false);
        }
        ~RecordingPaused() { m_grid.SetRecordingChanges(m_was); }
        RecordingPaused(const RecordingPaused&) = delete;
        RecordingPaused& operator=(const RecordingPaused&) = delete;

    private:
        VBLTimesheetGrid& m_grid;
        const bool m_was;
    };

    // The user-defined field definitions of the rows (UDF_TASK_TIMESHEET) or of the entries
    // (UDF_TIMESHEET_ENTRY), read on first use: every row and cell checks its values against
    // them, and a sheet lives for one request.
    VBLTimesheetFieldDefinitions& GetFieldDefinitions(int entityCode);

    // --- The sheet's own values ---
    // Records the change on the sheet's recorder, stores the value in the period and marks
    // the header modified.
    void SetUserDefinedFieldValue(unsigned int index, const VBLUserDefinedFieldValue& value);
    VBLUserDefinedFieldValue& GetUserDefinedFieldValue(unsigned int index) {
        return PeriodUserDefinedFieldValue(index);
    }
    bool IsHeaderModified() const { return m_headerModified != 0; }
    void SetHeaderModified(bool modified) { m_headerModified = modified ? 1 : 0; }
    bool IsEntriesModified() const { return m_entriesModified != 0; }
    void SetEntriesModified() { m_entriesModified = 1; }
    void ClearEntriesModified() { m_entriesModified = 0; }
    // Owner: not while waiting or approved; approver: only while waiting for him;
    // administrator: always.
    void ComputeEditable();
    bool IsEditable() const { return m_editable != 0; }

protected:
    // The period's user-defined value at the index (616 past 4), and storing one (validated
    // by the period, which marks itself changed).
    virtual VBLUserDefinedFieldValue& PeriodUserDefinedFieldValue(unsigned int index) = 0;
    virtual void StorePeriodUserDefinedFieldValue(unsigned int index,
                                                  const VBLUserDefinedFieldValue& value) = 0;

private:
    template <class Recorder, class Subject>
    VBLTSModifyDetail& Recorder_(int key, const Subject& subject);

    int m_nextKey = 0;
    int m_sheetKey;
    int m_accessMode;
    VBLModifyingUser m_modifyingUser;
    int m_headerModified = 0;
    int m_entriesModified = 0;
    int m_editable = 0;
    std::map<int, std::unique_ptr<VBLTimesheetCell>> m_cells;
    std::map<int, std::unique_ptr<VBLTimesheetColumn>> m_columns;
    std::map<int, std::unique_ptr<VBLTimesheetRow>> m_rows;
    std::unique_ptr<VBLTimesheetTaskRowSequence> m_taskRows;
    std::unique_ptr<VBLTimesheetTimeOffRowSequence> m_timeOffRows;
    std::unique_ptr<VBLTimesheetColumnSequence> m_columnSequence;
    std::map<int, int> m_taskRowIds;
    std::map<int, int> m_timeOffRowIds;
    std::map<int, int> m_dates; // yyyymmdd -> column key
    std::map<int, std::unique_ptr<VBLTSModifyDetail>> m_recorders;
    std::map<int, std::unique_ptr<VBLTimesheetFieldDefinitions>> m_fieldDefinitions;
    bool m_recordingChanges = true;
};
