-- The time-off rows of the timesheets, each with the search columns of its timesheet.
CREATE VIEW XMLAPI_Timeoff_Row AS
SELECT CAST(NULL AS INTEGER) AS ClientId,
       CAST(NULL AS INTEGER) AS ProjectId,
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
       CAST(NULL AS INTEGER) AS TaskId,
       o.TimeOffId AS TimeoffId,
       o.Id AS TimeoffTimesheetId,
       o.RowPosition AS Sequence,
       o.TimeOffId AS TimeoffTimeSheet_TimeoffId,
       o.Info1 AS TimeoffTimesheetUDF1,
       o.Info2 AS TimeoffTimesheetUDF2,
       o.Info3 AS TimeoffTimesheetUDF3,
       o.Info4 AS TimeoffTimesheetUDF4,
       o.Info5 AS TimeoffTimesheetUDF5
  FROM ReportPeriod rp
  JOIN TimeOffTimesheet o ON o.ReportPeriodId = rp.Id
