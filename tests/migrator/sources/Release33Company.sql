-- A small 3.3 company, with keys far from those of a new company. Its administrator, a
-- supervisor and two people, rates, a task tree without a project, a payroll item, a task
-- template and a category group, timesheets approved and waiting, an expense sheet waiting on
-- its approver, and awkward values (quotes, non-ASCII names, blanks around a name, a long
-- comment). Passwords are kept as the release kept them, an upper-case MD5 of the login name
-- and the password. Rows the 4.0 and later updates converted: two currencies of one symbol and
-- three without one (one of them blank), a second tree with a rate of its own that begins
-- late, payroll time on the child of a payroll item, a client below a client, clients of the
-- trees, task assignments of each kind, a time keeper with an expiry beside an earlier
-- substitute, an approval forward, two entries of one line on one day, and preferences the
-- updates rewrote.
INSERT INTO CurrencyInfo (Id, Symbol, Name, Disabled) VALUES (501, '$', 'Dollar', 0),
  (502, '', 'Euro', 0), (503, '$', 'Canadian dollar', 0), (504, '', 'Dinar', 0),
  (505, '', 'Dong', 0), (506, ' ', 'Rupee', 0);
INSERT INTO TaskRate (Id, Description) VALUES (511, 'Standard'), (512, 'Support');
INSERT INTO TaskRateEntry (Id, TaskRateId, EffectiveDate, EndDate, CurrencyId, HourlyRate)
  VALUES (513, 511, '1899-12-31', '2100-01-01', 501, 88),
  (514, 512, '2026-01-01', '2100-01-01', 501, 60);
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
INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES
  (602, 603, '1899-12-31', '2100-01-01'), (604, 603, '2024-09-02', '2100-01-01');
INSERT INTO Holidays (Id, Name, HolidayDate) VALUES (551, 'Midsummer', '2026-06-19');
INSERT INTO Location (Id, Name) VALUES (552, 'Göteborg');
INSERT INTO HolidayLocation (HolidayId, LocationId) VALUES (551, 552);
-- The build number begins with the label of the 3.3 release.
INSERT INTO SystemInformation (RootUserId, SystemMinDate, SystemMaxDate, BaseCurrencyId,
  BaseCurrencySymbol, DftTSApprPathId, DftExpApprPathId, DftTimeOffReqApprPathId,
  DefaultLanguageId, DefaultThemeId, BuildNumber, NonBillableTaskRateId) VALUES
  (601, '1899-12-31 00:00:00', '2100-01-01 00:00:00', 501, '$', 1, 2, 3, 1, 7,
  '(3.3) 3.3.0.7', 0);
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
  (804, 802, 802, 1, 'Acme & Söner', NULL, 0, 0), (805, 802, 802, 1, 'Beta AB', NULL, 0, 0),
  (806, 802, 804, 1, 'North office', NULL, 0, 0);
INSERT INTO UserUnit (UserId, UnitId) VALUES (602, 803), (603, 803), (604, 803);
INSERT INTO TaskTmplt (Id, RootId, ParentId, Name) VALUES (901, 901, NULL, 'Standard build');
INSERT INTO PayrollItem (Id, RootId, ParentId, Name, PayrollRateId, Description, PayrollCode,
  TimeEntryAllowed, EntryStartDate, EntryEndDate, ClosedCount, HierarchyLevel) VALUES
  (951, 951, NULL, 'Overtime', 515, NULL, 'OT', 0, '1899-12-31', '2100-01-01', 0, '0.'),
  (952, 951, 951, 'Weekend work', 515, 'Saturdays and Sundays', 'OT-W', 1, '2026-01-01',
  '2100-01-01', 0, '0.0.');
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
-- The waiting week and the waiting expense sheet, each a request of its approver.
INSERT INTO TimesheetApprovalRequest (Id, ReportPeriodId, ApproverId) VALUES (1501, 1102, 603);
INSERT INTO ExpenseApprovalRequest (Id, ExpenseId, ApproverId) VALUES (1502, 1481, 603);
INSERT INTO TimesheetApprovalHistory (Id, ReportPeriodId, ApproverId) VALUES (1503, 1101, 603);
INSERT INTO EmailNotification (Id, Name) VALUES (1701, 'Overdue sheets');
-- A second tree with its own rate, whose entries begin in 2026.
INSERT INTO Task (Id, TaskRateId, RootId, ParentId, Name, TimeEntryAllowed, ActualHours,
  ActualHours_RU, EntryStartDate, EntryEndDate, ExpenseEntryStartDate, ExpenseEntryEndDate,
  ClosedCount, AssignmentFlag, Billable, LevelCount, ApprovalRequired, HierarchyTaskName)
  VALUES
  (1005, 512, 1005, NULL, 'Support', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31',
  '2100-01-01', 0, 0, 1, 1, 0, 'Support');
-- Ann on two tasks of one tree, Bob on a third, the sales unit and the staff type on the
-- second tree, which is open to all.
INSERT INTO UserTaskAssignments (UserId, TaskId, RateUnitId) VALUES (602, 1004, NULL),
  (603, 1003, NULL);
INSERT INTO UnitTaskAssignments (UnitId, TaskId, RateUnitId) VALUES (803, 1005, NULL);
INSERT INTO EmployeeTypeTaskAssignments (TaskId, RateUnitId, EmployeeTypeId) VALUES
  (1005, NULL, 521);
INSERT INTO AllTaskAssignments (TaskId, RateUnitId) VALUES (1005, NULL), (1005, NULL);
INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, TaskRateId, PayrollRateId)
  VALUES (604, 521, 3, 511, 515);
-- Payroll hours of Zoë on the weekend item, and a payroll sheet without hours.
INSERT INTO PayrollTimesheet (Id, PayrollItemId, ReportPeriodId) VALUES (1211, 952, 1103),
  (1212, 951, 1103);
INSERT INTO TimesheetEntry (Id, TaskTimesheetId, PayrollTimesheetId, EntryDate, Duration,
  Comments) VALUES (1304, NULL, 1211, '2026-03-14', 3, 'Stock count'),
  (1305, 1203, NULL, '2026-03-11', 1, 'Second line of the day');
-- Bob keeps the sheets of Zoë until the end of June, he already stood in for her in the first
-- quarter. The approvals of Bob go to Ann.
INSERT INTO SubstituteUsers (Id, UserId, SubstituteUserId, StartDate, EndDate, TimesheetAccess,
  ExpenseAccess, ApprovalsAccess, FullAccess, TimesheetNotify, ExpenseNotify, ApprovalsNotify,
  FullNotify) VALUES (1801, 604, 603, '2026-01-01', '2026-03-31', 1, 0, 0, 0, 1, 0, 0, 0);
INSERT INTO DepartmentalTimekeepers (Id, UserId) VALUES (1811, 603);
INSERT INTO UserTimekeeper (UserId, TimekeeperId, Expiry) VALUES (604, 1811, '2026-06-30');
INSERT INTO ApprovalForward (ApproverId, ForwardToId) VALUES (603, 602);
-- A blank and a named information field, a saved filter date in the old default format.
INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('Task.Info2', '  '),
  ('Task.EnableInfo2', '1'), ('User.Info1', 'Badge'), ('User.EnableInfo1', '1');
INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES
  (602, 'report.filter.7.startdate', 'Mar 2, 2026');
-- The first tree has one client, the second two, which 4.0 no longer allowed.
INSERT INTO TaskUnit (TaskId, UnitId) VALUES (1001, 804), (1005, 804), (1005, 805);
