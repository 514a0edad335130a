-- The task rows of the timesheets, each with the search columns of its timesheet.
CREATE VIEW XMLAPI_Timesheet_Row AS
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
       tt.TaskId AS TaskTimesheet_TaskId,
       tt.ClientId AS TaskTimesheet_ClientId,
       CASE tt.Billable WHEN 0 THEN 'Non Billable' WHEN 1 THEN 'Project Rate' WHEN 2 THEN 'User Rate'
            WHEN 3 THEN 'Role Rate' WHEN 4 THEN 'Department Rate' ELSE '' END AS BillingType,
       tt.ProjectRoleId AS ProjectRoleId,
       tt.Info1 AS TaskTimesheetUDF1,
       tt.Info2 AS TaskTimesheetUDF2,
       tt.Info3 AS TaskTimesheetUDF3,
       tt.Info4 AS TaskTimesheetUDF4,
       tt.Info5 AS TaskTimesheetUDF5
  FROM ReportPeriod rp
  JOIN TaskTimesheet tt ON tt.ReportPeriodId = rp.Id
  JOIN Task t ON t.Id = tt.TaskId
