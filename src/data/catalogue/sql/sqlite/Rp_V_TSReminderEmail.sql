-- Every timesheet period, whatever its status, with its hours and the employee's billable
-- hours and target of the month in which the period ends: the daily reminder's rows.
CREATE VIEW Rp_V_TSReminderEmail AS
SELECT rp.UserId AS userid,
       rp.StartDate AS StartDate,
       rp.Id AS reportperiodid,
       datetime(rp.StartDate) AS TimesheetPeriod,
       rp.EndDate AS EndDate,
       rp.DueDate AS DueDate,
       date(rp.SavedOn) AS SavedOn,
       u.FirstName AS firstname,
       u.LastName AS lastname,
       h.Billable AS Billable_Hours,
       h.NonBillable AS Non_Billable_Hours,
       h.TimeOff AS time_off_hours,
       h.Billable + h.NonBillable + h.TimeOff AS total_hours,
       COALESCE(m.MonthlyHours, 0) AS Monthly_Target_Hours,
       COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e
                   JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
                   JOIN ReportPeriod p ON p.Id = t.ReportPeriodId
                  WHERE p.UserId = rp.UserId AND t.Billable <> 0
                    AND e.EntryDate >= date(rp.EndDate, 'start of month')
                    AND e.EntryDate < date(rp.EndDate, 'start of month', '+1 month')), 0)
         AS Monthly_Billable_Hours
  FROM ReportPeriod rp
  JOIN UserInfo u ON u.Id = rp.UserId
  JOIN (SELECT p.Id AS Id,
               COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e
                           JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
                          WHERE t.ReportPeriodId = p.Id AND t.Billable <> 0), 0) AS Billable,
               COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e
                           JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
                          WHERE t.ReportPeriodId = p.Id AND t.Billable = 0), 0) AS NonBillable,
               COALESCE((SELECT SUM(o.Duration) FROM TimeOffEntry o
                           JOIN TimeOffTimesheet t ON t.Id = o.TimeOffTimesheetId
                          WHERE t.ReportPeriodId = p.Id), 0) AS TimeOff
          FROM ReportPeriod p) h ON h.Id = rp.Id
  LEFT JOIN UserMonthlyUtilization m
    ON m.UserId = rp.UserId AND m.UtilizationDate = date(rp.EndDate, 'start of month')
