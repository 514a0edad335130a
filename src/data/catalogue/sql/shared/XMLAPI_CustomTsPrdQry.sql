-- The periods that timesheets exist for.
CREATE VIEW XMLAPI_CustomTsPrdQry AS
SELECT DISTINCT StartDate AS StartDate,
       EndDate AS EndDate
  FROM ReportPeriod
