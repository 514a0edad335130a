-- One row per time-off entry of a timesheet for the time-off report: the day, the user with
-- the department of the sheet, the time-off type's name, the hours and the sheet's approval
-- status.
CREATE VIEW Rp_V_TimeOffEntries AS
SELECT e.Id AS timeoffentryid,
       e.EntryDate AS entrydate,
       CAST(strftime('%Y', e.EntryDate) AS INTEGER) AS year,
       CAST(strftime('%m', e.EntryDate) AS INTEGER) AS month,
       rp.UserId AS userid,
       u.FirstName || COALESCE(' ' || u.LastName, '') AS username,
       rp.UnitId AS departmentid,
       d.Name AS departmentname,
       o.Name AS timeoffname,
       e.Duration AS hours,
       rp.ApprovalStatus AS approvalstatus
  FROM TimeOffEntry e
  JOIN TimeOffTimesheet tt ON tt.Id = e.TimeOffTimesheetId
  JOIN ReportPeriod rp ON rp.Id = tt.ReportPeriodId
  JOIN UserInfo u ON u.Id = rp.UserId
  JOIN Timeoff o ON o.Id = tt.TimeOffId
  LEFT JOIN Unit d ON d.Id = rp.UnitId
