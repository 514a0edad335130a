-- The approval history of period :ReportPeriodId as a person reads it, one row per action,
-- oldest first: an action on the sheet is stored once for the sheet and once for each line it
-- touched, so a line's row shows only where its action has no row of the sheet (an approver
-- of some lines alone), and then once per action.
SELECT h.Id AS Id,
       h.ReportPeriodId AS ReportPeriodId,
       h.EffectiveDate AS EffectiveDate,
       h.Action AS Action,
       COALESCE(h.ActualUserId, h.UserId, 0) AS ActualUserId,
       h.ApprovalComments AS ApprovalComments
  FROM TSHistory h
 WHERE h.ReportPeriodId = :ReportPeriodId
   AND ((h.TaskTimesheetId IS NULL AND h.TimeOffTimesheetId IS NULL)
        OR (h.Id = (SELECT MIN(l.Id)
                      FROM TSHistory l
                     WHERE l.ReportPeriodId = h.ReportPeriodId
                       AND l.EffectiveDate = h.EffectiveDate
                       AND l.Action = h.Action
                       AND COALESCE(l.ActualUserId, l.UserId, 0) = COALESCE(h.ActualUserId, h.UserId, 0))
            AND NOT EXISTS (SELECT 1
                              FROM TSHistory s
                             WHERE s.ReportPeriodId = h.ReportPeriodId
                               AND s.TaskTimesheetId IS NULL
                               AND s.TimeOffTimesheetId IS NULL
                               AND s.EffectiveDate = h.EffectiveDate
                               AND s.Action = h.Action
                               AND COALESCE(s.ActualUserId, s.UserId, 0) = COALESCE(h.ActualUserId, h.UserId, 0))))
 ORDER BY h.EffectiveDate, h.Id
