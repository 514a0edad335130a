-- A small 3.2 company, with keys far from those of a new company. Its administrator, a
-- supervisor and two people, rates, a task tree without a project, a payroll item, a task
-- template and a category group, timesheets approved and waiting, an expense sheet with one
-- line waiting on its approver, and awkward values (quotes, non-ASCII names, blanks around a
-- name, a long comment). Passwords are kept as the release kept them, an upper-case MD5 of the
-- login name and the password.
INSERT INTO CurrencyInfo (Id, Symbol, Name, Disabled) VALUES (501, '$', 'Dollar', 0),
  (502, '', 'Euro', 0);
INSERT INTO TaskRate (Id, Description) VALUES (511, 'Standard');
INSERT INTO TaskRateEntry (Id, TaskRateId, EffectiveDate, CurrencyId, HourlyRate)
  VALUES (513, 511, '1899-12-31', 501, 88);
INSERT INTO PayrollRate (Id, Description) VALUES (515, 'Regular');
INSERT INTO PayrollRateEntry (Id, PayrollRateId, EffectiveDate, EndDate, CurrencyId,
  HourlyRate) VALUES (516, 515, '1899-12-31', '2100-01-01', 501, 39.5);
INSERT INTO EmployeeType (Id, Name, Description) VALUES (521, 'Staff', NULL),
  (522, 'Staff', 'Second of the name');
INSERT INTO CategoryGroups (Id, Name) VALUES (531, 'Phases');
INSERT INTO Categories (Id, CategoryGroupId, Name) VALUES (532, 531, 'Design');
INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, EndDate,
  ExternalId, Disabled, LanguageId) VALUES
  (601, 'System', 'Root', '', '', '1899-12-31', '2100-01-01', '', 0, 1),
  (602, 'Ann', 'Lee', 'ann@example.com', '', '2020-01-06', '2100-01-01', 'E2', 0, 1),
  (603, 'Bob', 'Ray', 'bob@example.com', '', '2019-05-01', '2100-01-01', 'E3', 0, 1),
  (604, 'Zoë', 'O''Brien', 'zoe@example.com', '', '2024-09-02', '2100-01-01', 'E4', 0, 1);
INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry,
  ForcePasswordChange, DisablePasswordChange) VALUES
  (601, 'root', '8370D3785AC99562A614BA51EC7998F6', '2100-01-01', '2100-01-01', 0, 0),
  (602, 'ann', '861D6E2FD09BB05300CAB8B823203344', '2100-01-01', '2100-01-01', 0, 0),
  (603, 'bob', 'C40218FB8A9B0F5BBD96C665F0A8FF79', '2100-01-01', '2100-01-01', 0, 0),
  (604, 'zoe', 'C5A7BDD7E5E63677B86ABA9B7183F933', '2100-01-01', '2100-01-01', 0, 0);
INSERT INTO UserHiearchy (UserId, SupervisorId) VALUES (602, 603), (604, 603);
INSERT INTO ExpenseType (Id, Name, Description, Disabled) VALUES (541, 'Fares', NULL, 0);
INSERT INTO Holidays (Id, Name, HolidayDate) VALUES (551, 'Midsummer', '2026-06-19');
INSERT INTO Location (Id, Name) VALUES (552, 'Göteborg');
INSERT INTO HolidayLocation (HolidayId, LocationId) VALUES (551, 552);
-- Build numbers before 5.1 name no release: the tables tell it.
INSERT INTO SystemInformation (RootUserId, SystemMinDate, SystemMaxDate, BaseCurrencyId,
  BaseCurrencySymbol, DftTSApprPathId, DftExpApprPathId, DftTimeOffReqApprPathId,
  DefaultLanguageId, DefaultThemeId, BuildNumber, NonBillableTaskRateId) VALUES
  (601, '1899-12-31 00:00:00', '2100-01-01 00:00:00', 501, '$', 1, 2, 3, 1, 7,
  '3.2.0.3', 0);
-- The roles the release shipped, and one of the company's own. Their grants name the
-- release's action numbers.
INSERT INTO Role (Id, Name, Description, Disabled) VALUES (701, 'Approvers', '', 0),
  (702, 'Administrator', 'Administration Group', 0),
  (703, 'Supervisor', 'Supervisors Group', 0),
  (704, 'Timesheet', 'Group can enter time', 0),
  (705, 'Expenses', 'Group can enter expenses', 0);
INSERT INTO UserRole (UserId, RoleId) VALUES (601, 702), (602, 704), (602, 705), (603, 701),
  (603, 703), (603, 704), (604, 704);
INSERT INTO RolePermission (RoleId, ActionId) VALUES (702, 6), (702, 26), (702, 27),
  (702, 28), (703, 6), (703, 17), (704, 25), (705, 23), (701, 17);
INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, UnitHeadId, Disabled,
  DisabledSetting) VALUES (801, 801, NULL, 1, 'Departments', NULL, 0, 0),
  (802, 802, NULL, 0, 'Clients', NULL, 0, 0), (803, 801, 801, 1, 'Sales', 603, 0, 0),
  (804, 802, 802, 1, 'Acme & Söner', NULL, 0, 0);
INSERT INTO UserUnit (UserId, UnitId) VALUES (602, 803), (603, 803), (604, 803);
INSERT INTO TaskTmplt (Id, RootId, ParentId, Name) VALUES (901, 901, NULL, 'Standard build');
INSERT INTO PayrollItem (Id, RootId, ParentId, Name, PayrollRateId) VALUES
  (951, 951, NULL, 'Overtime', 515);
INSERT INTO Task (Id, TaskRateId, RootId, ParentId, Name, TimeEntryAllowed, ActualHours,
  ActualHours_RU, EntryStartDate, EntryEndDate, ExpenseEntryStartDate, ExpenseEntryEndDate,
  ClosedCount, AssignmentFlag, Billable, LevelCount, ApprovalRequired, HierarchyTaskName)
  VALUES
  (1001, 511, 1001, NULL, 'Build', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31',
  '2100-01-01', 0, 0, 1, 1, 0, 'Build'),
  (1002, 511, 1001, 1001, 'Design', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31',
  '2100-01-01', 0, 0, 1, 2, 0, 'Build/Design'),
  (1003, 511, 1001, 1001, ' Design ', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31',
  '2100-01-01', 0, 0, 1, 2, 0, 'Build/Design'),
  (1004, 511, 1001, 1001, 'Test ''n'' fix', 1, 0, 0, '1899-12-31', '2100-01-01',
  '1899-12-31', '2100-01-01', 0, 0, 1, 2, 0, 'Build/Test ''n'' fix');
INSERT INTO TaskCategoryGroups (Id, TaskId, CategoryGroupId) VALUES (1011, 1002, 531);
INSERT INTO UserTaskAssignments (UserId, TaskId, RateUnitId) VALUES (602, 1002, NULL);
INSERT INTO UserTaskFavorites (UserId, TaskId) VALUES (602, 1002);
INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, UnitId, DueDate,
  Paid) VALUES (1101, 602, '2026-03-02', '2026-03-08', 2, 803, '2026-03-09', 0),
  (1102, 602, '2026-03-09', '2026-03-15', 1, 803, '2026-03-16', 0),
  (1103, 604, '2026-03-09', '2026-03-15', 0, 803, '2026-03-16', 0);
INSERT INTO TaskTimesheet (Id, TaskId, ReportPeriodId, Billable, TaskApproverId,
  TaskApprovalStatus) VALUES (1201, 1002, 1101, 1, 603, 2), (1202, 1003, 1102, 1, 603, 1),
  (1203, 1004, 1103, 1, NULL, NULL);
INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration, Comments) VALUES
  (1301, 1201, '2026-03-03', 7.5, replace(hex(zeroblob(2500)), '0', 'x')),
  (1302, 1202, '2026-03-10', 4, 'Said "done" – ok'), (1303, 1203, '2026-03-11', 2.25, NULL);
INSERT INTO Expense (Id, ApprovalStatus, UserId, SupervisorId, UsersUnitId, ExpenseDate,
  SubmittedOn, Description, SavedOn, Paid) VALUES (1481, 1, 602, 603, 803, '2026-03-11',
  '2026-03-12 09:30:00', 'Fares to the site', '2026-03-12 09:00:00', 0);
-- The expense line names its one approver.
INSERT INTO ExpenseEntry (Id, ExpenseId, ExpenseTypeId, Description, EntryDate, Amount,
  NetAmount, CurrencyId, RequestReimbursement, BillToClient, ExchangeValue, UserId,
  UsersUnitId, TaskId, ApproverId) VALUES (1491, 1481, 541, 'Train to Malmö', '2026-03-11',
  42.5, 42.5, 501, 1, 0, 1, 602, 803, 1002, 603);
-- The waiting week and the waiting expense sheet, each a request of its approver.
INSERT INTO TimesheetApprovalRequest (Id, ReportPeriodId, ApproverId) VALUES (1501, 1102, 603);
INSERT INTO ExpenseApprovalRequest (Id, ExpenseId, ApproverId) VALUES (1502, 1481, 603);
INSERT INTO TimesheetApprovalHistory (Id, ReportPeriodId, ApproverId) VALUES (1503, 1101, 603);
INSERT INTO EmailNotification (Id, Name) VALUES (1701, 'Overdue sheets');
-- Two lines of Bob that belong to no expense sheet, which the 4.1 update put on a sheet.
INSERT INTO ExpenseEntry (Id, ExpenseId, ExpenseTypeId, Description, EntryDate, Amount,
  NetAmount, CurrencyId, RequestReimbursement, BillToClient, ExchangeValue, UserId,
  UsersUnitId, TaskId) VALUES (1492, NULL, 541, 'Taxi', '2026-03-05', 12, 12, 501, 1, 0, 1,
  603, 803, 1002), (1493, NULL, 541, 'Bus', '2026-03-04', 3, 3, 501, 1, 0, 1, 603, 803, 1002);
