-- A small 2.1 company: its administrator, the built-in accounts, a project leader who supervises
-- a timesheet user, one project with a task, a week of time and an expense. Passwords are kept
-- as the release kept them, in clear.
CREATE TABLE CurrencyInfo (Id INTEGER PRIMARY KEY, CurrencyName VARCHAR(255) NOT NULL,
  CurrencySymbol VARCHAR(255), BaseCurrency INTEGER, Exchange REAL);
CREATE TABLE EmployeeType (EmployeeTypeId INTEGER PRIMARY KEY, Description VARCHAR(50));
CREATE TABLE UserInfo (Id INTEGER PRIMARY KEY, LoginName VARCHAR(255), Password VARCHAR(50),
  FirstName VARCHAR(50), LastName VARCHAR(50), Email VARCHAR(50), StartDate DATE,
  Disabled INTEGER, EmployeeId VARCHAR(50), TsRequired INTEGER, AccessToReports INTEGER,
  UserType INTEGER, HourlyRate NUMERIC, HourlyRateCurrencyId INTEGER, SupervisorId INTEGER,
  DepartmentId INTEGER, Field1 VARCHAR(50), Field2 VARCHAR(50), Field3 VARCHAR(50),
  EmployeeType INTEGER, ApprovalForward INTEGER);
CREATE TABLE Department (Id INTEGER PRIMARY KEY, DepartmentName VARCHAR(50) NOT NULL,
  DepartmentCode VARCHAR(50), DepartmentAdminId INTEGER);
CREATE TABLE ClientInfo (Id INTEGER PRIMARY KEY, CompanyName VARCHAR(50) NOT NULL,
  Address1 VARCHAR(50), Address2 VARCHAR(50), City VARCHAR(50), State VARCHAR(50),
  Zipcode VARCHAR(50), Country VARCHAR(50), Phone VARCHAR(50), Fax VARCHAR(50));
CREATE TABLE ProjectInfo (Id INTEGER PRIMARY KEY, ProjectCode VARCHAR(50),
  ProjectName VARCHAR(255) NOT NULL, Description TEXT, LeaderId INTEGER, ClientId INTEGER,
  Closed INTEGER, HourlyRate NUMERIC, HourlyRateCurrencyId INTEGER, FixedCost NUMERIC,
  FixedCostCurrencyId INTEGER, EstimatedHours REAL, ProjectType INTEGER, DefaultProject INTEGER);
CREATE TABLE ProjectDepartment (Id INTEGER PRIMARY KEY, ProjectId INTEGER, DepartmentId INTEGER);
CREATE TABLE TaskList (Id INTEGER PRIMARY KEY, UserId INTEGER, TaskId INTEGER,
  AssignTypeId INTEGER);
CREATE TABLE TaskInfo (Id INTEGER PRIMARY KEY, ProjectId INTEGER, TaskName VARCHAR(255) NOT NULL,
  Description TEXT, Closed INTEGER, HourlyRate NUMERIC, HourlyRateCurrencyId INTEGER,
  FixedCost NUMERIC, FixedCostCurrencyId INTEGER, EstimatedHours REAL, EstimatedStartDate DATE,
  EstimatedEndDate DATE, ActualEndDate DATE, TaskCode VARCHAR(50));
CREATE TABLE ReportPeriod (Id INTEGER PRIMARY KEY, StartDate DATE NOT NULL, EndDate DATE NOT NULL,
  DueDate DATE, ReminderSent INTEGER, OverdueSent INTEGER);
CREATE TABLE UserReportPeriod (Id INTEGER PRIMARY KEY, ReportPeriodId INTEGER, UserId INTEGER,
  LastSaved DATETIME, ApprovalStatus INTEGER, Paid INTEGER);
CREATE TABLE Timesheet (Id INTEGER PRIMARY KEY, UserId INTEGER, TaskId INTEGER, Date DATE,
  Hours REAL, BillablePrice NUMERIC, BillableAmountCurrencyId INTEGER, Comments TEXT);
CREATE TABLE ApprovalRequest (Id INTEGER PRIMARY KEY, UserReportPeriodId INTEGER,
  ApproverId INTEGER, UpdateDate DATETIME, ApprovalStatus INTEGER, SubmitedOn DATETIME,
  Comments TEXT);
CREATE TABLE ApprovalHistory (Id INTEGER PRIMARY KEY, UserReportPeriodId INTEGER,
  ApproverId INTEGER, UpdateDate DATETIME, ApprovalStatus INTEGER, SubmitedOn DATETIME,
  Comments TEXT);
CREATE TABLE RemNotify (Id INTEGER PRIMARY KEY, Disabled INTEGER, SendOn INTEGER);
CREATE TABLE SystemInfo (Id INTEGER PRIMARY KEY, ReportPeriodTypeId INTEGER,
  ReportDueDayId INTEGER, ApprovalTypeId INTEGER, SmtpServer VARCHAR(255), SmtpPort INTEGER);
CREATE TABLE ProjectNote (Id INTEGER PRIMARY KEY, UserId INTEGER, TaskId INTEGER, Date DATETIME,
  Subject VARCHAR(255), Note TEXT);
CREATE TABLE ProjectExpenseType (Id INTEGER PRIMARY KEY, ProjectId INTEGER,
  ExpenseType VARCHAR(255), Description VARCHAR(255), Closed INTEGER);
CREATE TABLE Expense (Id INTEGER PRIMARY KEY, ExpenseDate DATE, ExpenseTypeId INTEGER,
  UserId INTEGER, ExpenseCurrencyId INTEGER, ExpenseAmount NUMERIC, Comments TEXT);

INSERT INTO CurrencyInfo VALUES (1, 'Dollar', 'USD', 1, 1.0);
INSERT INTO EmployeeType VALUES (1, 'Staff');
-- User types: 0 administrator, 1 project leader, 2 timesheet user.
INSERT INTO UserInfo VALUES
  (1, 'admin', 'boss-pw', 'Ada', 'Boss', 'ada@example.com', '2001-02-03', 0, 'E1', 1, 1, 0, NULL, NULL, -1, 1, NULL, NULL, NULL, 1, NULL),
  (2, 'root', 'root-pw', 'Sys', 'root', NULL, NULL, 0, NULL, 0, 0, 0, NULL, NULL, -1, -1, NULL, NULL, NULL, NULL, NULL),
  (10, 'ann', 'ann-pw', 'Ann', 'Ólafsdóttir', 'ann@example.com', '2002-05-06', 0, 'E10', 1, 0, 2, 40, 1, 11, 1, NULL, NULL, NULL, 1, NULL),
  (11, 'lee', 'lee-pw', 'Lee', 'O''Hara', 'lee@example.com', '2002-01-01', 0, 'E11', 1, 1, 1, 60, 1, -1, 1, NULL, NULL, NULL, 1, NULL),
  (12, 'rita', 'rita-pw', 'Rita', 'Reports', NULL, NULL, 0, 'E12', 0, 1, 2, NULL, NULL, -1, 1, NULL, NULL, NULL, 1, NULL);
INSERT INTO Department VALUES (1, 'Engineering', 'ENG', 11);
INSERT INTO ClientInfo VALUES (1, 'Acme', '1 Road', NULL, 'Town', NULL, NULL, NULL, NULL, NULL);
INSERT INTO ProjectInfo VALUES
  (1, 'P1', 'Harbour Bridge', 'The bridge', 11, 1, 0, 75, 1, NULL, NULL, 100, 2, 0);
INSERT INTO ProjectDepartment VALUES (1, 1, 1);
INSERT INTO TaskInfo VALUES
  (1, 1, 'Design', NULL, 0, NULL, NULL, NULL, NULL, 40, NULL, NULL, NULL, 'T1');
INSERT INTO TaskList VALUES (1, 10, 1, 1), (2, 11, 1, 1);
INSERT INTO ReportPeriod VALUES (1, '2003-06-01', '2003-06-07', '2003-06-09', 0, 0),
  (2, '2003-06-08', '2003-06-14', '2003-06-16', 0, 0);
-- 2.x approval states: 0 waiting, 1 approved, 2 rejected.
INSERT INTO UserReportPeriod VALUES (1, 1, 10, '2003-06-07 17:00:00', 1, 0),
  (2, 2, 10, '2003-06-14 17:00:00', 0, 0);
INSERT INTO Timesheet VALUES (1, 10, 1, '2003-06-02', 7.5, 300, 1, 'piers'),
  (2, 10, 1, '2003-06-03', 6.25, 250, 1, NULL), (3, 10, 1, '2003-06-09', 3, 120, 1, NULL);
INSERT INTO ApprovalRequest VALUES
  (1, 2, 11, NULL, 0, '2003-06-14 17:00:00', NULL);
INSERT INTO ApprovalHistory VALUES
  (1, 1, 11, '2003-06-08 09:00:00', 1, '2003-06-07 17:00:00', NULL);
INSERT INTO SystemInfo VALUES (1, 1, 1, 1, 'mail.example.com', 25);
INSERT INTO ProjectExpenseType VALUES (1, 1, 'Travel', 'Fares', 0);
INSERT INTO Expense VALUES (1, '2003-06-02', 1, 10, 1, 12.5, 'taxi');
