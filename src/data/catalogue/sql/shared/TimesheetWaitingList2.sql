-- The timesheets waiting for approver :ApproverId (as in TimesheetWaitingList), with the
-- owner's details, the department and supervisor of the period, the hours of the whole
-- sheet and the number of entries that carry a comment.
SELECT rp.UserId AS UserId,
       rp.Id AS ReportPeriodId,
       rp.StartDate AS RpStartDate,
       rp.EndDate AS RpEndDate,
       a.Id AS ApproverId,
       COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e
                   JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
                  WHERE t.ReportPeriodId = rp.Id AND t.Billable <> 0), 0) AS Billable,
       COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e
                   JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
                  WHERE t.ReportPeriodId = rp.Id AND t.Billable = 0), 0) AS NonBillable,
       COALESCE((SELECT SUM(o.Duration) FROM TimeOffEntry o
                   JOIN TimeOffTimesheet t ON t.Id = o.TimeOffTimesheetId
                  WHERE t.ReportPeriodId = rp.Id), 0) AS TimeOffHours,
       u.LastName || ', ' || u.FirstName AS UserName,
       COALESCE(u.ExternalId, '') AS EmployeeId,
       '' AS EmployeeTypeName,
       u.Email AS Email,
       u.Disabled AS Disabled,
       rp.UnitId AS DepartmentId,
       COALESCE(d.Name, '') AS DepartmentName,
       COALESCE(d.Code, '') AS DepartmentCode,
       rp.SupervisorId AS SupervisorId,
       COALESCE(s.LastName || ', ' || s.FirstName, '') AS SupervisorName,
       (SELECT COUNT(*) FROM TimesheetEntry e
          JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
         WHERE t.ReportPeriodId = rp.Id AND e.Comments IS NOT NULL AND e.Comments <> '')
         AS CommentCount
  FROM ReportPeriod rp
  JOIN UserInfo u ON u.Id = rp.UserId
  JOIN UserInfo a ON a.Id = :ApproverId
  LEFT JOIN Unit d ON d.Id = rp.UnitId
  LEFT JOIN UserInfo s ON s.Id = rp.SupervisorId
 WHERE rp.ApprovalStatus = 1
   AND EXISTS (SELECT 1 FROM TSApprovalRequest r
                WHERE r.ReportPeriodId = rp.Id AND r.ApproverId = :ApproverId
                  AND COALESCE(r.IsForwardGenerated, 0) = 0)
