-- The entries of the time-off rows, each with the search columns of its timesheet.
CREATE VIEW XMLAPI_Timeoff_Cell AS
SELECT NULL AS ClientId,
       NULL AS ProjectId,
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
       NULL AS TaskId,
       o.TimeOffId AS TimeoffId,
       o.Id AS TimeoffTimesheetId,
       e.EntryDate AS EntryDate,
       e.Duration AS Duration,
       e.Comments AS Comments,
       e.Info1 AS TimeoffEntryUDF1,
       e.Info2 AS TimeoffEntryUDF2,
       e.Info3 AS TimeoffEntryUDF3,
       e.Info4 AS TimeoffEntryUDF4,
       e.Info5 AS TimeoffEntryUDF5
  FROM ReportPeriod rp
  JOIN TimeOffTimesheet o ON o.ReportPeriodId = rp.Id
  JOIN TimeOffEntry e ON e.TimeOffTimesheetId = o.Id
