-- Each task entry with its timesheet row and the period that row belongs to: what a
-- timesheet loads its cells from.
CREATE VIEW UserAndTimesheetEntry AS
SELECT e.Id AS TimesheetEntryId,
       e.TaskTimesheetId AS TaskTimesheetId,
       e.EntryDate AS EntryDate,
       e.Duration AS Duration,
       e.TimeIn AS TimeIn,
       e.TimeOut AS TimeOut,
       e.RowPosition AS RowPosition,
       e.Comments AS Comments,
       rp.UserId AS UserId,
       rp.Id AS ReportPeriodId,
       e.Info1 AS TEInfo1,
       e.Info2 AS TEInfo2,
       e.Info3 AS TEInfo3,
       e.Info4 AS TEInfo4,
       e.Info5 AS TEInfo5
  FROM TimesheetEntry e
  JOIN TaskTimesheet tt ON tt.Id = e.TaskTimesheetId
  JOIN ReportPeriod rp ON rp.Id = tt.ReportPeriodId
