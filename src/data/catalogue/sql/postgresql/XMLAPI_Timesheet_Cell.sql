-- The entries of the task rows, each with the search columns of its timesheet.
CREATE VIEW XMLAPI_Timesheet_Cell AS
SELECT tt.ClientId AS ClientId,
       t.ProjectId AS ProjectId,
       rp.Id AS Id,
       rp.UserId AS UserId,
       rp.StartDate AS StartDate,
       rp.EndDate AS EndDate,
       CASE rp.ApprovalStatus WHEN 0 THEN 'Open' WHEN 1 THEN 'Waiting'
            WHEN 2 THEN 'Approved' WHEN 3 THEN 'Rejected' ELSE '' END AS ApprovalStatus,
       rp.Info1 AS UDF1,
       rp.Info2 AS UDF2,
       rp.Info3 AS UDF3,
       rp.Info4 AS UDF4,
       rp.Info5 AS UDF5,
       tt.TaskId AS TaskId,
       CAST(NULL AS INTEGER) AS TimeoffId,
       tt.Id AS TaskTimesheetId,
       tt.RowPosition AS Sequence,
       e.EntryDate AS EntryDate,
       e.TimeIn AS StartTime,
       e.Duration AS Duration,
       e.Comments AS Comments,
       e.Info1 AS TimesheetEntryUDF1,
       e.Info2 AS TimesheetEntryUDF2,
       e.Info3 AS TimesheetEntryUDF3,
       e.Info4 AS TimesheetEntryUDF4,
       e.Info5 AS TimesheetEntryUDF5
  FROM ReportPeriod rp
  JOIN TaskTimesheet tt ON tt.ReportPeriodId = rp.Id
  JOIN Task t ON t.Id = tt.TaskId
  JOIN TimesheetEntry e ON e.TaskTimesheetId = tt.Id
