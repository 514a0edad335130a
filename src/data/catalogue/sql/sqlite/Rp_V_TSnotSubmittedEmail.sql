-- The timesheet periods not yet submitted (status 0), with the employee, the department of the
-- period, its hours and the employee's billable hours and target of the month in which the
-- period ends: the rows of the due and overdue reminders.
CREATE VIEW Rp_V_TSnotSubmittedEmail AS
SELECT rp.UserId AS userid,
       rp.StartDate AS StartDate,
       rp.Id AS reportperiodid,
       datetime(rp.StartDate) AS TimesheetPeriod,
       u.ExternalId AS EmployeeId,
       COALESCE(l.LoginName, '') AS LoginName,
       et.Name AS EmployeeTypeName,
       rp.EndDate AS EndDate,
       rp.DueDate AS DueDate,
       date(rp.ReminderSent) AS ReminderSent,
       date(rp.OverdueSent) AS OverdueSent,
       date(rp.SavedOn) AS SavedOn,
       u.FirstName AS firstname,
       u.LastName AS lastname,
       u.LastName || ', ' || u.FirstName AS user_name,
       u.Email AS email,
       rp.UnitId AS departmentid,
       COALESCE(d.Name, '') AS department,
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
  LEFT JOIN Login l ON l.UserId = rp.UserId
  LEFT JOIN TimesheetUserConfig c ON c.UserId = rp.UserId
  LEFT JOIN EmployeeType et ON et.Id = c.EmployeeTypeId
  LEFT JOIN Unit d ON d.Id = rp.UnitId
  LEFT JOIN UserMonthlyUtilization m
    ON m.UserId = rp.UserId AND m.UtilizationDate = date(rp.EndDate, 'start of month')
 WHERE rp.ApprovalStatus = 0
