-- Fix-up of a company database of this release: it records the release's build number.
UPDATE SystemInformation SET BuildNumber = '6.7.0.8'
;
-- Overtime rule names are unique whatever their case: a repeated name (the later rules') takes
-- its rule's Id, so that every rule stays and can be told apart, and the index then holds.
UPDATE OvertimeRule SET Name = Name || ' (' || CAST(Id AS VARCHAR) || ')'
WHERE EXISTS (SELECT 1 FROM OvertimeRule O WHERE UPPER(O.Name) = UPPER(OvertimeRule.Name) AND O.Id < OvertimeRule.Id)
;
CREATE UNIQUE INDEX IF NOT EXISTS OvertimeRule_Name_unique ON OvertimeRule (UPPER(Name))
;
-- The reads of a range of days (the reports, the refresh of the dashboard) go through indexes
-- of the entries by date that hold their row and hours.
CREATE INDEX IF NOT EXISTS TimesheetEntry_EntryDate_TaskTimesheetId_Duration_index ON TimesheetEntry (EntryDate, TaskTimesheetId, Duration)
;
CREATE INDEX IF NOT EXISTS TimeOffEntry_EntryDate_TimeOffTimesheetId_Duration_index ON TimeOffEntry (EntryDate, TimeOffTimesheetId, Duration)
;
-- A new task takes the number after the last of its siblings and a name none of them has: both
-- read the siblings of its parent.
CREATE INDEX IF NOT EXISTS Task_ParentId_HierarchyLevel_index ON Task (ParentId, HierarchyLevel)
;
CREATE INDEX IF NOT EXISTS Task_ParentId_Name_index ON Task (ParentId, UPPER(Name))
;
