-- The timesheets of each period that wait for approval or are approved.
CREATE VIEW DO_V_TsPeriodSubmitted AS
SELECT rp.StartDate AS StartDate,
       rp.EndDate AS EndDate,
       COUNT(*) AS TotalSubmitted
  FROM ReportPeriod rp
 WHERE rp.ApprovalStatus IN (1, 2)
 GROUP BY rp.StartDate, rp.EndDate
