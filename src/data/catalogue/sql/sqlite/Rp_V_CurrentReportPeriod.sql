-- The timesheet periods that contain today, or the latest one when none does: the default
-- range of the report date options.
CREATE VIEW Rp_V_CurrentReportPeriod AS
SELECT DISTINCT r.StartDate AS startdate,
       r.EndDate AS enddate
  FROM ReportPeriod r
 WHERE (r.StartDate <= date('now', 'localtime') AND r.EndDate >= date('now', 'localtime'))
    OR (NOT EXISTS (SELECT 1 FROM ReportPeriod c
                     WHERE c.StartDate <= date('now', 'localtime')
                       AND c.EndDate >= date('now', 'localtime'))
        AND r.StartDate = (SELECT MAX(l.StartDate) FROM ReportPeriod l))
