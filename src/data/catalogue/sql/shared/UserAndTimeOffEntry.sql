-- Each time-off entry with its time-off row and the period that row belongs to: what a
-- timesheet loads its time-off cells from.
CREATE VIEW UserAndTimeOffEntry AS
SELECT e.Id AS TimeOffEntryId,
       e.TimeOffTimesheetId AS TimeOffTimesheetId,
       e.EntryDate AS EntryDate,
       e.Duration AS Duration,
       e.RowPosition AS RowPosition,
       e.Comments AS Comments,
       e.IsUserModified AS IsUserModified,
       rp.UserId AS UserId,
       tt.TimeOffId AS TimeOffId,
       rp.Id AS ReportPeriodId,
       e.Info1 AS TEInfo1,
       e.Info2 AS TEInfo2,
       e.Info3 AS TEInfo3,
       e.Info4 AS TEInfo4,
       e.Info5 AS TEInfo5
  FROM TimeOffEntry e
  JOIN TimeOffTimesheet tt ON tt.Id = e.TimeOffTimesheetId
  JOIN ReportPeriod rp ON rp.Id = tt.ReportPeriodId
