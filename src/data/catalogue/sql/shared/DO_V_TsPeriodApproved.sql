-- The approved timesheets of each period.
CREATE VIEW DO_V_TsPeriodApproved AS
SELECT rp.StartDate AS StartDate,
       rp.EndDate AS EndDate,
       COUNT(*) AS TotalApproved
  FROM ReportPeriod rp
 WHERE rp.ApprovalStatus = 2
 GROUP BY rp.StartDate, rp.EndDate
