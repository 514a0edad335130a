-- The time-off entries of approved timesheets as the QuickBooks upload sends them, with the
-- employee and the time-off type's name. ExportedOn is the last upload that sent the entry.
CREATE VIEW QuickBooks_TimeOffExport AS
SELECT e.Id AS TimeOffEntryId,
       rp.UserId AS UserId,
       u.LastName AS LastName,
       u.FirstName AS FirstName,
       e.EntryDate AS EntryDate,
       e.Duration AS Duration,
       e.Comments AS Comments,
       o.Name AS TimeOffName,
       (SELECT MAX(s.ExportedOn) FROM QuickBooks_ExportStatus s
         WHERE s.TimeOffEntryId = e.Id) AS ExportedOn
  FROM TimeOffEntry e
  JOIN TimeOffTimesheet tt ON tt.Id = e.TimeOffTimesheetId
  JOIN ReportPeriod rp ON rp.Id = tt.ReportPeriodId
  JOIN UserInfo u ON u.Id = rp.UserId
  JOIN Timeoff o ON o.Id = tt.TimeOffId
 WHERE rp.ApprovalStatus = 2
