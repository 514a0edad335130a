-- Every task row of every period with its entries: the hours a user booked on a task on a
-- day, as the timesheet, its totals and the reports read them. A row without entries gives
-- no line.
CREATE VIEW ListOfTimesheetEntry AS
SELECT rp.UserId AS UserId,
       rp.Id AS ReportPeriodId,
       rp.StartDate AS StartDate,
       rp.EndDate AS EndDate,
       rp.DueDate AS DueDate,
       rp.ApprovalStatus AS ApprovalStatus,
       e.RowPosition AS RowPosition,
       tt.Id AS TaskTimesheetId,
       tt.TaskId AS TaskId,
       tt.ProjectRoleId AS ProjectRoleId,
       tt.Billable AS Billable,
       e.EntryDate AS EntryDate,
       e.Duration AS Duration,
       e.TimeIn AS TimeIn,
       e.TimeOut AS TimeOut,
       e.Comments AS Comments,
       e.Info1 AS TEInfo1,
       e.Info2 AS TEInfo2,
       e.Info3 AS TEInfo3,
       e.Info4 AS TEInfo4,
       e.Info5 AS TEInfo5,
       tt.Info1 AS TTInfo1,
       tt.Info2 AS TTInfo2,
       tt.Info3 AS TTInfo3,
       tt.Info4 AS TTInfo4,
       tt.Info5 AS TTInfo5
  FROM TaskTimesheet tt
  JOIN ReportPeriod rp ON rp.Id = tt.ReportPeriodId
  JOIN TimesheetEntry e ON e.TaskTimesheetId = tt.Id
