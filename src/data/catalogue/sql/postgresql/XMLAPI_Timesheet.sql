-- The timesheets as the XML API searches them: one row per task row and per time-off row
-- of a timesheet, with its client, project, task or time-off type, and one row for a
-- timesheet without rows, so that a search on these finds the timesheets that hold them.
CREATE VIEW XMLAPI_Timesheet AS
SELECT s.ClientId AS ClientId,
       s.ProjectId AS ProjectId,
       rp.Id AS Id,
       rp.UserId AS UserId,
       rp.StartDate AS StartDate,
       rp.EndDate AS EndDate,
       CASE rp.ApprovalStatus WHEN 0 THEN 'Open' WHEN 1 THEN 'Waiting'
            WHEN 2 THEN 'Approved' WHEN 3 THEN 'Rejected' ELSE '' END AS ApprovalStatus,
       rp.SavedOn AS LastModified,
       rp.Info1 AS UDF1,
       rp.Info2 AS UDF2,
       rp.Info3 AS UDF3,
       rp.Info4 AS UDF4,
       rp.Info5 AS UDF5,
       s.TaskId AS TaskId,
       s.TimeoffId AS TimeoffId
  FROM ReportPeriod rp
  LEFT JOIN (SELECT tt.ReportPeriodId AS ReportPeriodId, tt.ClientId AS ClientId,
                    t.ProjectId AS ProjectId, tt.TaskId AS TaskId, CAST(NULL AS INTEGER) AS TimeoffId
               FROM TaskTimesheet tt
               JOIN Task t ON t.Id = tt.TaskId
             UNION ALL
             SELECT o.ReportPeriodId, CAST(NULL AS INTEGER), CAST(NULL AS INTEGER), CAST(NULL AS INTEGER), o.TimeOffId
               FROM TimeOffTimesheet o) s ON s.ReportPeriodId = rp.Id
