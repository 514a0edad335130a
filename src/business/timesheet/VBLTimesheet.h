// The timesheet of one user for one timesheet period: an approvable sheet whose lines are its
// task rows and time-off rows, with one cell per row and day. It decides what each access
// mode may do (0 owner, 1 approver, anything else administrator), loads its rows and cells
// on first use, saves what changed (rows, entries, task hours, the period row, the change
// audit and the approval upkeep) as one action, and deletes a whole period.
#pragma once

#include "business/organisation/VBLUserTimesheetPeriod.h"
#include "business/projects/VBLTaskHours.h"
#include "business/timesheet/VBLTimesheetGrid.h"

#include <map>
#include <memory>
#include <set>
#include <span>

class VBLBilling;
class VBLProject;
class VBLTimesheetFieldDefinitions;
class VSQLRowSet;

class VBLTimesheet : public VBLTimesheetGrid {
public:
    VBLTimesheet(const VBLUserTimesheetPeriod& period, const VBLModifyingUser& modifyingUser,
                 int accessMode);
    ~VBLTimesheet() override;

    VBLUserTimesheetPeriod& GetPeriod() { return m_period; }

    // Reads the sheet's columns, rows and cells once; nothing for a period not stored yet.
    // After a load that failed part-way the sheet keeps what it read and refuses to save
    // (650), so that the rows it did not read are not taken for removed ones.
    void Load() override;
    // Load, for a save that follows in the transaction the caller took the period's row in
    // (SetRowTakenByCaller): what the save reads of the approval data is read with the sheet's
    // own reads, in the same exchange where the database takes several reads in one. The
    // caller's reads `alongside` go in that exchange too; whether they were made (not where
    // the sheet was loaded before, where it has no period stored, or where the database reads
    // each select by itself).
    bool LoadForSave(std::span<const ISQLDatabase::TogetherSelect> alongside = {});
    // Before LoadForSave: its reads take along what the save reads of the tasks its rows will
    // name (`taskIds`, as posted), their places and projects, the rate of non-billable rows
    // and the owner's supervisors, which the save then reads only for the tasks not among them.
    void ReadTasksAlongLoad(const std::set<uint32_t>& taskIds);
    // Whether what the modifying user changes goes to no change audit and no notice (see
    // WriteChangeAudit): the owner's own changes of a sheet never submitted, as far as what
    // LoadForSave read along tells (false where it read nothing along).
    bool ChangesGoUnaudited();

    // --- Actions, refused by access mode (625) before the workflow's own checks ---
    using VBLApprovableSheet::AdminApprove;
    using VBLApprovableSheet::AdminReject;
    using VBLApprovableSheet::Approve;
    using VBLApprovableSheet::Reject;
    using VBLApprovableSheet::Reopen;
    using VBLApprovableSheet::Submit;
    using VBLApprovableSheet::Unsubmit;
    void Approve(const VSQLDatum& effectiveDate, const Vantrel::String& comments);
    void Reject(const VSQLDatum& effectiveDate, const Vantrel::String& comments);
    void Unsubmit(const VSQLDatum& effectiveDate);
    void Reopen(const VSQLDatum& effectiveDate);
    void AdminReject(const VSQLDatum& effectiveDate);
    // Owner: a resubmission with blank comments needs "AllowBlankResubmitComment" (633);
    // owner and administrator: every non-empty task cell needs a start and an end time (649).
    void Submit(const VSQLDatum& effectiveDate, const Vantrel::String& comments,
                VBLApprovalPath& path);
    void AdminApprove(const VSQLDatum& effectiveDate);

    // Writes what changed since loading, as one action. keepSavedOn leaves the period's
    // SavedOn as it was.
    void Save(const VSQLDatum& effectiveDate, bool keepSavedOn = false);
    // 1 when every non-empty task cell has a start and an end time.
    int CheckForCompleteData();
    // Removes the period with its rows, entries, approval path copy, requests, history and
    // change audit, and takes its hours off the tasks; the object is not used afterwards.
    void Delete(const VSQLDatum& effectiveDate);

    // --- What the sheet gives the approval workflow ---
    VBLUser GetUser() override;
    VSQLDatum GetSheetId() override;
    VSQLDatum GetApprovalDueDate() override;
    const VBLApprovalPathColumns& GetPathTable() override;
    const VBLApprovalRequestColumns& GetRequestTable() override;
    const VBLApprovalHistoryColumns& GetHistoryTable() override;
    std::unique_ptr<VBLSheetApproverType> NewApproverType(const VSQLDatum& id) override;
    VBLApprovableLine* GetApprovableLine(const VBLApprovableLineType& type,
                                         const VSQLDatum& id) override;
    void GetApprovableLines(VBLApprovableLineSet& lines) override;
    void SetStatus(int status) override;
    int GetStatus() override;
    void GetSystemApprovalLines(bool sheetLacksApproval, VBLApprovableLineSet& unapproved,
                                VBLApprovableLineSet& lines, VBLAccessMask& mask) override;

    // The stored RowPosition of the cell's entry, or -1 (for the pages and tests).
    int GetTaskEntryPosition(int cellKey) const;

    // Set while the caller holds the period's row, taken in its running transaction before
    // the period and the sheet were read: the sheet's actions then take it no second time and
    // keep the status they hold, and its first save takes the stored lines and the stored
    // hours of the tasks from what the load read. The caller clears it before that
    // transaction ends.
    void SetRowTakenByCaller(bool taken) { m_rowTakenByCaller = taken; }

    // Set while the caller books the hours the sheet's saves change on their tasks itself, as
    // the last step of its running transaction (BookHoursLeftToCaller): a task's row is shared
    // by everyone who books on its project and stays locked from its update to the commit.
    // Clearing it forgets the hours not booked.
    void SetHoursLeftToCaller(bool left);
    // Books on their tasks the hours that the saves left to the caller, and forgets them.
    void BookHoursLeftToCaller();

protected:
    void WriteHistoryLine(Row& row, const VBLApprovalHistoryEntry& entry) override;
    void WithHistoryLines(const std::function<void()>& writeLines) override;
    void BeginAction() override;
    void RestoreStatus(int status) override;
    VBLUserDefinedFieldValue& PeriodUserDefinedFieldValue(unsigned int index) override;
    void StorePeriodUserDefinedFieldValue(unsigned int index,
                                          const VBLUserDefinedFieldValue& value) override;

private:
    bool IsAdministrator() const { return GetAccessMode() != OWNER && GetAccessMode() != APPROVER; }
    // 625 "VBLTimesheet::<action> - Permission denied." unless the mode is allowed.
    void Allow(const char16_t* action, bool allowed) const;
    void RequireCompleteData();
    void LoadParts();
    void SaveParts(const VSQLDatum& effectiveDate, bool keepSavedOn);

    // The steps of SaveParts, in its order; the state holds what they share.
    struct SaveState;
    void LoadApprovalDataForSave();
    // Stored row Id -> index, for the rows the sheet still lists or has dropped.
    void IndexStoredRows(SaveState& save);
    // Inserts or updates the task rows, then the time-off rows, in the sheet's order.
    void SaveRows(SaveState& save);
    // The places of the rows' unread tasks (see ReadTaskPlaces), with their projects, the
    // non-billable rate and the owner's supervisors where the database reads them in the same
    // exchange.
    void ReadTasksOfRows(SaveState& save, const std::set<uint32_t>& unreadTasks, bool nonBillable);
    // Keeps the projects read for the rows' tasks.
    void TakeProjects(SaveState& save, const VSQLRowSet& projects);
    // The project of the row's task, read once per project.
    VBLProject& ProjectOfTask(SaveState& save, const VBLTask& task);
    // The rate the row's billable choice names.
    VSQLDatum RateOfRow(SaveState& save, const VBLTimesheetTaskRowDefinition& definition,
                        VBLBilling& billing);
    void SaveTaskRow(SaveState& save, VBLTimesheetRow* line, unsigned int position,
                     VBLTimesheetFieldDefinitions& rowFormats);
    void SaveTimeOffRow(SaveState& save, VBLTimesheetRow* line, unsigned int position,
                        VBLTimesheetFieldDefinitions& rowFormats);
    // Lists a new line for its insert, or a stored one for its rewrite where it needs one; a
    // changed line joins the lines the approval upkeep hears of.
    void FinishRow(SaveState& save, VBLTimesheetRow* line, bool isNew, Row& buffer, bool written,
                   bool changed);
    // Inserts the new lines of each kind together, then maps their Ids; they join the added
    // lines the approval upkeep hears of.
    void InsertNewLines(SaveState& save);
    // Stored rows the sheet no longer lists; their entries go with them.
    void DeleteUnlistedRows(SaveState& save);
    // Entries whose row moved within its day are written again.
    void MarkMovedEntries();
    // A row listed on a day gets an entry there.
    void MarkListedCellsWithoutEntry();
    // Entries of the changed cells, and the hours now booked.
    void SaveEntries(SaveState& save);
    // Writes, or deletes when its row left the day, the entry of one changed cell.
    void SaveEntry(SaveState& save, int cellKey, VBLTimesheetCell* cell,
                   VBLTimesheetFieldDefinitions& entryFormats);
    // The period row, when entries changed.
    void SavePeriodRow(const VSQLDatum& effectiveDate, bool keepSavedOn);
    void WriteChangeAudit(const VSQLDatum& effectiveDate);
    // The header's change, the added, removed and changed lines, and the routing.
    void UpkeepApproval(SaveState& save, const VSQLDatum& effectiveDate);

    VBLUserTimesheetPeriod m_period;
    // The sheet's hours while a batch of history lines is written (each line states them).
    const VBLDuration* m_historySheetHours = nullptr;
    bool m_loaded = false;
    bool m_loadFailed = false;
    bool m_rowTakenByCaller = false;
    bool m_loadingForSave = false;
    // The caller's reads that go with the load's for a save, and whether they were made.
    std::span<const ISQLDatabase::TogetherSelect> m_readsAlongLoad;
    bool m_readAlongLoad = false;
    struct TasksAhead;
    std::unique_ptr<TasksAhead> m_tasksAhead;
    bool m_hoursLeftToCaller = false;
    // The hours the saves changed by task, with the tasks' places read for them, while left to
    // the caller.
    std::map<uint32_t, double> m_hoursLeft;
    VBLTaskPlaces m_placesOfHoursLeft;
    // What the load read of the stored sheet, until the first save changes it: the lines, and
    // the hours of the task entries by the Id of the task their line stored.
    std::unique_ptr<VSQLRowSet> m_loadedTaskRows;
    std::unique_ptr<VSQLRowSet> m_loadedTimeOffRows;
    std::map<uint32_t, double> m_loadedTaskHours;
    bool m_loadedPartsCurrent = false;
    std::map<int, int> m_taskEntryPositions;    // cell key -> stored RowPosition
    std::map<int, int> m_timeOffEntryPositions; // cell key -> stored RowPosition (with 65536)

    friend class VBLTimesheetSaver;
};
