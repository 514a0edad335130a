-- Fix-up of a company database of this release: it records the release's build number.
UPDATE SystemInformation SET BuildNumber = '6.7.0.8'
;
-- Overtime rule names are unique: a repeated name (the later rules') takes its rule's Id, so
-- that every rule stays and can be told apart, and the index then holds.
UPDATE OvertimeRule SET Name = Name || ' (' || Id || ')'
WHERE EXISTS (SELECT 1 FROM OvertimeRule O WHERE O.Name = OvertimeRule.Name AND O.Id < OvertimeRule.Id)
;
CREATE UNIQUE INDEX IF NOT EXISTS OvertimeRule_Name_unique ON OvertimeRule (Name)
;
-- The reads of a range of days (the reports, the refresh of the dashboard) go through indexes
-- of the entries by date that hold their row and hours, and the reports find the periods that
-- overlap the range by their end and start.
CREATE INDEX IF NOT EXISTS TimesheetEntry_EntryDate_TaskTimesheetId_Duration_index ON TimesheetEntry (EntryDate, TaskTimesheetId, Duration)
;
CREATE INDEX IF NOT EXISTS TimeOffEntry_EntryDate_TimeOffTimesheetId_Duration_index ON TimeOffEntry (EntryDate, TimeOffTimesheetId, Duration)
;
CREATE INDEX IF NOT EXISTS ReportPeriod_EndDate_StartDate_index ON ReportPeriod (EndDate, StartDate)
;
-- A new task takes the number after the last of its siblings and a name none of them has: both
-- read the siblings of its parent.
CREATE INDEX IF NOT EXISTS Task_ParentId_HierarchyLevel_index ON Task (ParentId, HierarchyLevel)
;
CREATE INDEX IF NOT EXISTS Task_ParentId_Name_index ON Task (ParentId, Name)
;
-- A save reads the Submits and the approvers' entries of its sheet's history, which grows by a
-- line for each changed row at every save: each kind is found by an index of its own.
CREATE INDEX IF NOT EXISTS TSHistory_ReportPeriodId_Action_index ON TSHistory (ReportPeriodId, Action)
;
CREATE INDEX IF NOT EXISTS TSHistory_ReportPeriodId_ApproverTypeId_index ON TSHistory (ReportPeriodId, ApproverTypeId)
;
-- The expense rejection notice carries the approver's reason: the English text as shipped
-- before gets it, and a text the company has written itself is left as it is.
UPDATE EmailNotifyTmpltContent SET Body = 'Dear $FIRSTNAME,' || char(10) || char(10) || 'Your expense sheet "$EXPNAME" of $EXPDATE has been rejected.' || char(10) || char(10) || '$COMMENT' || char(10) || char(10) || 'Please correct it and submit it again:' || char(10) || '$URL'
WHERE TemplateId = 14 AND LanguageId = 1
  AND Body = 'Dear $FIRSTNAME,' || char(10) || char(10) || 'Your expense sheet "$EXPNAME" of $EXPDATE has been rejected.' || char(10) || char(10) || 'Please correct it and submit it again:' || char(10) || '$URL'
;
-- The Expenses report lists each line's net amount and taxes before its amount. Its fields
-- are described whatever its list, and the list changes only while it is still the shipped one
-- (date, project, type, description, amount), and each step tests for the one before, so
-- that a second run changes nothing.
INSERT INTO SystemPreferences (Name, PreferenceValue)
SELECT n.Name, n.PreferenceValue FROM (
    SELECT 'R_1104.Field.netamount' AS Name, '1' AS PreferenceValue
    UNION ALL SELECT 'R_1104.FieldHeading.netamount', 'Net amount'
    UNION ALL SELECT 'R_1104.FieldAttr.netamount', '1'
    UNION ALL SELECT 'R_1104.FieldConsolidateAttr.netamount', '1'
    UNION ALL SELECT 'R_1104.FieldFormat.netamount', '12'
    UNION ALL SELECT 'R_1104.Field.taxamount', '1'
    UNION ALL SELECT 'R_1104.FieldHeading.taxamount', 'Tax'
    UNION ALL SELECT 'R_1104.FieldAttr.taxamount', '1'
    UNION ALL SELECT 'R_1104.FieldConsolidateAttr.taxamount', '1'
    UNION ALL SELECT 'R_1104.FieldFormat.taxamount', '12') n
WHERE NOT EXISTS (SELECT 1 FROM SystemPreferences p WHERE UPPER(p.Name) = UPPER(n.Name))
;
INSERT INTO SystemPreferences (Name, PreferenceValue)
SELECT n.Name, n.PreferenceValue FROM (
    SELECT 'R_1104.fieldlist5' AS Name, 'taxamount' AS PreferenceValue
    UNION ALL SELECT 'R_1104.fieldlist6', 'amount') n
WHERE (SELECT COUNT(*) FROM SystemPreferences p
        WHERE (p.Name = 'R_1104.fieldlist' AND p.PreferenceValue = '5')
           OR (p.Name = 'R_1104.fieldlist0' AND p.PreferenceValue = 'expensedate')
           OR (p.Name = 'R_1104.fieldlist1' AND p.PreferenceValue = 'projectname')
           OR (p.Name = 'R_1104.fieldlist2' AND p.PreferenceValue = 'expensetypename')
           OR (p.Name = 'R_1104.fieldlist3' AND p.PreferenceValue = 'description')
           OR (p.Name = 'R_1104.fieldlist4' AND p.PreferenceValue = 'amount')) = 6
  AND NOT EXISTS (SELECT 1 FROM SystemPreferences p
                   WHERE UPPER(p.Name) IN ('R_1104.FIELDLIST5', 'R_1104.FIELDLIST6'))
;
UPDATE SystemPreferences SET PreferenceValue = 'netamount'
WHERE Name = 'R_1104.fieldlist4' AND PreferenceValue = 'amount'
  AND EXISTS (SELECT 1 FROM SystemPreferences p WHERE p.Name = 'R_1104.fieldlist' AND p.PreferenceValue = '5')
  AND EXISTS (SELECT 1 FROM SystemPreferences p WHERE p.Name = 'R_1104.fieldlist5' AND p.PreferenceValue = 'taxamount')
  AND EXISTS (SELECT 1 FROM SystemPreferences p WHERE p.Name = 'R_1104.fieldlist6' AND p.PreferenceValue = 'amount')
;
UPDATE SystemPreferences SET PreferenceValue = '7'
WHERE Name = 'R_1104.fieldlist' AND PreferenceValue = '5'
  AND EXISTS (SELECT 1 FROM SystemPreferences p WHERE p.Name = 'R_1104.fieldlist4' AND p.PreferenceValue = 'netamount')
  AND EXISTS (SELECT 1 FROM SystemPreferences p WHERE p.Name = 'R_1104.fieldlist5' AND p.PreferenceValue = 'taxamount')
  AND EXISTS (SELECT 1 FROM SystemPreferences p WHERE p.Name = 'R_1104.fieldlist6' AND p.PreferenceValue = 'amount')
;
-- Its totals count the lines once, beside their label: the text columns no longer count.
UPDATE SystemPreferences SET PreferenceValue = '0'
WHERE Name IN ('R_1104.FieldConsolidateAttr.projectname', 'R_1104.FieldConsolidateAttr.expensetypename',
               'R_1104.FieldConsolidateAttr.description')
  AND PreferenceValue = '2'
;
-- The shipped texts the company lacks follow (generated from the language packs), then the
-- report's view, which gives the net amount and the taxes of each line, made again from its
-- definition of this release.
DROP VIEW IF EXISTS Rp_V_ExpenseEntries
;
