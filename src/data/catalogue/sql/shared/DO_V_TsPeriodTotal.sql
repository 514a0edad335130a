-- The timesheets of each timesheet period (each distinct start and end date).
CREATE VIEW DO_V_TsPeriodTotal AS
SELECT rp.StartDate AS StartDate,
       rp.EndDate AS EndDate,
       COUNT(*) AS TotalTimesheet
  FROM ReportPeriod rp
 GROUP BY rp.StartDate, rp.EndDate
