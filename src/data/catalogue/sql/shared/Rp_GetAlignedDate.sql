-- A chosen date range widened to whole timesheet periods: the earliest start and the latest
-- end of the periods that begin or end inside it (nulls when none does).
SELECT MIN(r.StartDate) AS startdate,
       MAX(r.EndDate) AS enddate
  FROM ReportPeriod r
 WHERE (r.StartDate >= :startdate AND r.StartDate <= :enddate)
    OR (r.EndDate >= :startdate AND r.EndDate <= :enddate)
