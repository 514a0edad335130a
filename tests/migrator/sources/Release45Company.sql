-- A small 4.5 company, the 4.9 company of Release49Company.sql as the release before the
-- approval paths and calendars kept it. Its waiting week and waiting expense sheet are requests
-- of their approver, and the approved week has its history. Awkward values as there.
INSERT INTO CurrencyInfo (Id, Symbol, Name, Disabled) VALUES (501, '$', 'Dollar', 0),
  (502, '€', 'Euro', 0), (503, '', 'Krona', 0);
INSERT INTO ExchangeRate (CurrencyId, EffectiveDate, EndDate, ExchangeValue) VALUES
  (502, '2026-01-01', '2100-01-01', 1.08);
INSERT INTO TaskRate (Id, Description) VALUES (511, 'Standard'), (512, 'Senior "A" rate');
INSERT INTO TaskRateEntry (Id, TaskRateId, EffectiveDate, EndDate, CurrencyId, HourlyRate,
  Description) VALUES (513, 511, '1899-12-31', '2100-01-01', 501, 95.5, NULL),
  (514, 512, '2026-01-01', '2100-01-01', 502, 140, 'From January');
INSERT INTO PayrollRate (Id, Description) VALUES (515, 'Regular');
INSERT INTO PayrollRateEntry (Id, PayrollRateId, EffectiveDate, EndDate, CurrencyId,
  HourlyRate) VALUES (516, 515, '1899-12-31', '2100-01-01', 501, 41.25);
INSERT INTO EmployeeType (Id, Name, Description) VALUES (521, 'Staff', NULL),
  (522, 'Contractor', 'Paid by the hour');
INSERT INTO TaxCode (Id, Name, Formula, Disabled) VALUES (531, 'VAT', '$net*0.2', 0),
  (532, 'Sales tax ''state''', '$net*0.07', 0);
INSERT INTO PaymentMethod (Id, Name, Description, Disabled) VALUES
  (533, 'Company card', 'Corporate card', 0), (534, 'Cash', '', 0);
INSERT INTO ExpenseType (Id, Name, Description, Code, Disabled, TaxCodeId1, Formula1) VALUES
  (541, 'Hotel', 'Rooms', 'HTL', 0, 531, '$net*0.2'), (542, 'Mileage', NULL, 'MIL', 0, NULL,
  NULL);
INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES
  ('Company.Motto', 'Fast, "right" & on time');
INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, EndDate,
  ExternalId, Disabled, LanguageId) VALUES
  (601, 'System', 'Root', '', '', '1899-12-31', '2100-01-01', '', 0, 1),
  (602, 'Ann', 'Lee', 'ann@example.com', '', '2020-01-06', '2100-01-01', 'E2', 0, 1),
  (603, 'Bob', 'Ray', 'bob@example.com', '', '2019-05-01', '2100-01-01', 'E3', 0, 1),
  (604, 'Zoë', 'O''Brien', 'zoe@example.com', '', '2024-09-02', '2100-01-01', 'E4', 0, 1),
  (605, 'Cy', 'Gone', '', '', '2018-01-01', '2025-06-30', 'E5', 1, 1);
INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry,
  ForcePasswordChange, DisablePasswordChange) VALUES
  (601, 'root', '8370D3785AC99562A614BA51EC7998F6', '2100-01-01', '2100-01-01', 0, 0),
  (602, 'ann', '861D6E2FD09BB05300CAB8B823203344', '2100-01-01', '2100-01-01', 0, 0),
  (603, 'bob', 'C40218FB8A9B0F5BBD96C665F0A8FF79', '2100-01-01', '2100-01-01', 0, 0),
  (604, 'zoe', 'C5A7BDD7E5E63677B86ABA9B7183F933', '2100-01-01', '2100-01-01', 0, 0),
  (605, 'cy', '2F02F521AC0E0353070B7387BB39CDE5', '2100-01-01', '2100-01-01', 0, 0);
INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES
  (602, 603, '1899-12-31', '2100-01-01'), (604, 603, '2024-09-02', '2100-01-01');
INSERT INTO SubstituteUsers (UserId, SubstituteUserId, StartDate, EndDate) VALUES
  (603, 602, '2026-07-01', '2026-07-14');
INSERT INTO Holidays (Id, Name, HolidayDate) VALUES (551, 'Midsummer', '2026-06-19');
INSERT INTO Location (Id, Name) VALUES (552, 'Göteborg');
INSERT INTO HolidayLocation (HolidayId, LocationId) VALUES (551, 552);
INSERT INTO SystemInformation (RootUserId, SystemMinDate, SystemMaxDate, BaseCurrencyId,
  BaseCurrencySymbol, DftTSApprPathId, DftExpApprPathId, DftTimeOffReqApprPathId,
  DefaultLanguageId, DefaultThemeId, BuildNumber, NonBillableTaskRateId, DefaultLocationId)
  VALUES (601, '1899-12-31 00:00:00', '2100-01-01 00:00:00', 501, '$', NULL, NULL, NULL, 1, 7,
  '4.5.0.0', 0, 552);
-- The release's actions that its roles are granted, at its own numbers, and one this
-- server does not know.
INSERT INTO ActionType (Id, Name, Description, Label, ToolTip, SortOrder) VALUES
  (1, 'Menus', 'Main menus', 'Menus', '', '1'),
  (5, 'Approvals', 'Approval rights', 'Approvals', '', '5');
INSERT INTO Action (Id, ActionTypeId, Name, Description, ParentId, SortOrder, ToolTip) VALUES
  (1013, 1, 'TimesheetMenu', 'Timesheets', 0, '13', ''),
  (1014, 1, 'ExpenseMenu', 'Expenses', 0, '14', ''),
  (1015, 1, 'ApprovalMenu', 'Approvals', 0, '15', ''),
  (1016, 1, 'ReportMenu', 'Reports', 0, '16', ''),
  (1017, 1, 'AdminMenu', 'Administration', 0, '17', ''),
  (1018, 1, 'ConfigMenu', 'Configuration', 0, '18', ''),
  (1019, 1, 'ProjectMenu', 'Projects', 0, '19', ''),
  (1020, 5, 'ApproveTimesheetTask', 'Approve timesheet tasks', 0, '20', ''),
  (1021, 5, 'ApproveExpense', 'Approve expenses', 0, '21', ''),
  (1022, 1, 'PayrollMenu', 'Payroll', 0, '22', '');
-- The roles the release shipped, and one of the company's own.
INSERT INTO Role (Id, Name, Description, Disabled) VALUES (701, 'Approvers', '', 0),
  (702, 'Administrator', 'Has all permissions by default.', 0),
  (703, 'Supervisor', 'Approves the sheets of the people under them.', 0),
  (704, 'Timesheet', 'General role for the ability to enter time on a timesheet.', 0),
  (705, 'Expenses', 'General role for the ability to submit expenses.', 0);
INSERT INTO UserRole (UserId, RoleId) VALUES (601, 702), (602, 704), (602, 705), (603, 701),
  (603, 703), (603, 704), (604, 704);
-- The last grant names an action the release does not list.
INSERT INTO RolePermission (RoleId, ActionId) VALUES (702, 1013), (702, 1014), (702, 1015),
  (702, 1016), (702, 1017), (702, 1018), (702, 1019), (702, 1020), (702, 1021), (702, 1022),
  (703, 1015), (703, 1016), (703, 1020), (703, 1021), (704, 1013), (705, 1014), (701, 1015),
  (701, 1020), (701, 1099);
INSERT INTO UserPermission (UserId) VALUES (602);
INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, UnitHeadId, Disabled,
  DisabledSetting) VALUES (801, 801, NULL, 1, 'Departments', NULL, 0, 0),
  (802, 802, NULL, 0, 'Clients', NULL, 0, 0), (803, 801, 801, 1, 'Sales', 603, 0, 0),
  (804, 802, 802, 1, 'Acme & Söner', NULL, 0, 0);
INSERT INTO UserUnit (UserId, UnitId) VALUES (602, 803), (603, 803), (604, 803);
INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, TaskRateId,
  PayrollRateId, TSApprPathId, EXPApprPathId) VALUES (602, 521, 3, 511, 515, NULL, NULL),
  (604, 522, 3, 512, NULL, NULL, NULL);
INSERT INTO Project (Id, TaskRateId, ProjectLeaderId, AllAssignments,
  ClientBillingAllocationMethod, FixedCostCurrencyId) VALUES (901, 511, 603, 0, 0, 502);
INSERT INTO ProjectRole (Id, Name, CurrencyId) VALUES (911, 'Lead "designer"', 501);
INSERT INTO ProjectRoleMap (ProjectId, ProjectRoleId) VALUES (901, 911);
INSERT INTO ProjectUserRate (UserId, ProjectId, TaskRateId) VALUES (604, 901, 512);
INSERT INTO UserProjectAssignments (ProjectId, UserId) VALUES (901, 602), (901, 604);
INSERT INTO UnitProjectAssignments (ProjectId, UnitId) VALUES (901, 803);
INSERT INTO Task (Id, ProjectId, RootId, ParentId, Name, TimeEntryAllowed, ActualHours,
  ActualHours_RU, EntryStartDate, EntryEndDate, ExpenseEntryStartDate, ExpenseEntryEndDate,
  ClosedCount, AssignmentFlag, Billable, LevelCount, ApprovalRequired, HierarchyTaskName,
  Level1) VALUES
  (1001, 901, 1001, NULL, 'Build', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31',
  '2100-01-01', 0, 0, 1, 1, 0, 'Build', NULL),
  (1002, 901, 1001, 1001, 'Design', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31',
  '2100-01-01', 0, 0, 1, 2, 0, 'Build/Design', 1001),
  (1003, 901, 1001, 1001, 'Test ''n'' fix', 1, 0, 0, '1899-12-31', '2100-01-01',
  '1899-12-31', '2100-01-01', 0, 0, 1, 2, 0, 'Build/Test ''n'' fix', 1001);
INSERT INTO TaskUserAssignments (Id, TaskId, UserId, DepartmentId, Type, AllowDeny) VALUES
  (1011, 1002, 602, NULL, 0, 1);
INSERT INTO UserTaskFavorites (UserId, TaskId) VALUES (602, 1002);
INSERT INTO TaskNote (TaskId, UserId, NoteDate, Subject, Body) VALUES
  (1002, 603, '2026-03-02 08:30:00', 'Kick-off', replace(hex(zeroblob(3000)), '0', 'n'));
INSERT INTO TaskExpenseAllowed (ProjectId, ExpenseTypeId) VALUES (901, 541);
INSERT INTO Expense (Id, ApprovalStatus, UserId, SupervisorId, UsersUnitId, ExpenseDate,
  SubmittedOn, Description, SavedOn, ReimbursementCurrencyId, Paid) VALUES
  (1481, 1, 602, 603, 803, '2026-03-04', '2026-03-05 09:00:00', 'Trip to Malmö',
  '2026-03-05 09:00:00', 501, 0),
  (1482, 0, 604, 603, 803, '2026-03-11', NULL, '', '2026-03-11 17:00:00', 502, 0);
INSERT INTO ExpenseEntry (Id, ExpenseId, ProjectId, ExpenseTypeId, EntryDate, Amount,
  NetAmount, CurrencyId, RequestReimbursement, BillToClient, ExchangeValue, PaymentMethodId,
  TaxCodeId1, TaxAmount1, UserId, UsersUnitId, TaskId, Description) VALUES
  (1491, 1481, 901, 541, '2026-03-04', 120, 100, 501, 1, 1, 1, 533, 531, 20, 602, 803, 1002,
  'Hotel "Kronan"'),
  (1492, 1482, 901, 542, '2026-03-11', 35.5, 35.5, 502, 1, 0, 1.08, 534, NULL, NULL, 604, 803,
  1003, NULL);
INSERT INTO ExpenseUserPreferences (ExpenseId, ProjectId) VALUES (1481, 901);
INSERT INTO ReportPeriod (Id, UserId, SupervisorId, StartDate, EndDate, ApprovalStatus, UnitId,
  SavedOn, DueDate, Paid) VALUES
  (1101, 602, 603, '2026-03-02', '2026-03-08', 2, 803, '2026-03-08 18:00:00', '2026-03-09', 0),
  (1102, 602, 603, '2026-03-09', '2026-03-15', 1, 803, '2026-03-15 18:00:00', '2026-03-16', 0),
  (1103, 604, 603, '2026-03-09', '2026-03-15', 0, 803, NULL, '2026-03-16', 0);
INSERT INTO TimeOff (Id, Name, Code, SystemRequired, Disabled) VALUES
  (1501, 'Vacation', 'VAC', 0, 0);
INSERT INTO UserTimeOff (UserId, TimeoffId, ResetDate, TotalHoursAllowed) VALUES
  (602, 1501, '2027-01-01', 200);
INSERT INTO UserTimeOffHistory (Id, UserId, TimeoffId, ResetDate, HoursTaken,
  TotalHoursAllowed, ModifiedDate, ModifierId, Action) VALUES
  (1502, 602, 1501, '2027-01-01', 8, 200, '2026-03-06 10:00:00', 603, 1);
INSERT INTO TaskTimesheet (Id, TaskId, ReportPeriodId, Billable, ProjectRoleId, TaskRateId,
  TaskApproverId, TaskApprovalStatus) VALUES
  (1201, 1002, 1101, 1, 911, 511, 603, 2), (1202, 1002, 1102, 1, NULL, NULL, 603, 1),
  (1203, 1003, 1103, 1, NULL, 512, NULL, NULL);
INSERT INTO TimeOffTimesheet (Id, TimeOffId, ReportPeriodId, RowPosition) VALUES
  (1211, 1501, 1101, 1);
INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration, Comments) VALUES
  (1301, 1201, '2026-03-03', 7.5, replace(hex(zeroblob(2500)), '0', 'x')),
  (1302, 1202, '2026-03-10', 4, 'Said "done" – ok'), (1303, 1203, '2026-03-11', 2.25, NULL);
INSERT INTO TimeOffEntry (Id, TimeOffTimesheetId, EntryDate, Duration, RowPosition,
  IsUserModified) VALUES (1311, 1211, '2026-03-06', 8, 0, 0);
-- The sheet line of the second row was deleted after it was approved.
INSERT INTO TSHistory (Id, ReportPeriodId, EffectiveDate, Action, UserId, ApprovalComments,
  TaskTimesheetId, SheetHours, IsLastSubmit) VALUES
  (1611, 1101, '2026-03-09 10:00:00', 1, 602, '', 1201, 7.5, 1),
  (1612, 1101, '2026-03-09 11:00:00', 2, 603, 'Fine – thanks', 1299, 7.5, 0);
INSERT INTO ExpHistory (Id, ExpenseId, EffectiveDate, Action, UserId, ApprovalComments,
  IsLastSubmit) VALUES (1621, 1481, '2026-03-05 09:00:00', 1, 602, '', 1);
-- The waiting week and the waiting expense sheet, as the approvals before 4.9 kept them.
INSERT INTO TimesheetApprovalRequest (Id, ReportPeriodId, ApproverId) VALUES (1631, 1102, 603);
INSERT INTO ExpenseApprovalRequest (Id, ExpenseId, ApproverId) VALUES (1632, 1481, 603);
INSERT INTO TimesheetApprovalHistory (Id, ReportPeriodId, ApproverId) VALUES (1633, 1101, 603);
INSERT INTO EmailNotification (Id, Name) VALUES (1701, 'Overdue sheets');
INSERT INTO UserMonthlyUtilization (UserId, UtilizationDate, MonthlyHours) VALUES
  (602, '2026-03-01', 140);
-- The time entry of the second export row was deleted after the export.
INSERT INTO QuickBooks_ExportStatus (Id, TimesheetEntryId, ExportedOn) VALUES
  (1801, 1301, '2026-03-20 08:00:00'), (1802, 1399, '2026-03-20 08:00:00');
