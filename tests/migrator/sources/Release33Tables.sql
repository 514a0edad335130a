-- The tables of a 3.3 company database, with tasks without projects, payroll items, templates,
-- categories and the per-user, unit and employee type task and payroll assignments and rates.
-- Tables that outlived the release have their columns, the others their key and the columns
-- their copy translates. A column a row leaves out takes the value the forms of the release
-- stored for an empty field.
CREATE TABLE CurrencyInfo (
  Id INTEGER PRIMARY KEY,
  Symbol VARCHAR(16) NOT NULL DEFAULT '',
  Name VARCHAR(50) NOT NULL DEFAULT '',
  Disabled INTEGER NOT NULL DEFAULT 0);
CREATE TABLE TaskRate (
  Id INTEGER PRIMARY KEY,
  Description VARCHAR(50));
CREATE TABLE TaskRateEntry (
  Id INTEGER PRIMARY KEY,
  TaskRateId INTEGER NOT NULL DEFAULT 0,
  EffectiveDate DATE NOT NULL DEFAULT '1899-12-31',
  EndDate DATE NOT NULL DEFAULT '2100-01-01',
  CurrencyId INTEGER NOT NULL DEFAULT 0,
  HourlyRate NUMERIC NOT NULL DEFAULT 0,
  Description VARCHAR(255));
CREATE TABLE PayrollRate (
  Id INTEGER PRIMARY KEY,
  Description VARCHAR(255));
CREATE TABLE PayrollRateEntry (
  Id INTEGER PRIMARY KEY,
  PayrollRateId INTEGER NOT NULL DEFAULT 0,
  EffectiveDate DATE NOT NULL DEFAULT '1899-12-31',
  EndDate DATE NOT NULL DEFAULT '2100-01-01',
  CurrencyId INTEGER NOT NULL DEFAULT 0,
  HourlyRate NUMERIC NOT NULL DEFAULT 0);
CREATE TABLE EmployeeType (
  Id INTEGER PRIMARY KEY,
  Name VARCHAR(50) NOT NULL DEFAULT '',
  Description VARCHAR(255),
  Info1 VARCHAR(50),
  Info2 VARCHAR(50),
  Info3 VARCHAR(50),
  Info4 VARCHAR(50),
  Info5 VARCHAR(50),
  TaskRateId INTEGER,
  PayrollRateId INTEGER);
CREATE TABLE ExpenseType (
  Id INTEGER PRIMARY KEY,
  Name VARCHAR(50) NOT NULL DEFAULT '',
  Description VARCHAR(255),
  Code VARCHAR(50),
  Disabled INTEGER NOT NULL DEFAULT 0,
  Info1 VARCHAR(50),
  Info2 VARCHAR(50),
  Info3 VARCHAR(50),
  Info4 VARCHAR(50),
  Info5 VARCHAR(50),
  TaskRateId INTEGER,
  ExpenseUnitLabel VARCHAR(50),
  TaxCodeId1 INTEGER,
  Formula1 VARCHAR(50),
  TaxCodeId2 INTEGER,
  Formula2 VARCHAR(50),
  TaxCodeId3 INTEGER,
  Formula3 VARCHAR(50),
  TaxCodeId4 INTEGER,
  Formula4 VARCHAR(50),
  TaxCodeId5 INTEGER,
  Formula5 VARCHAR(50),
  NetFormula VARCHAR(50));
CREATE TABLE CategoryGroups (
  Id INTEGER PRIMARY KEY,
  Name VARCHAR(255));
CREATE TABLE Categories (
  Id INTEGER PRIMARY KEY,
  Name VARCHAR(255),
  CategoryGroupId INTEGER);
CREATE TABLE SystemPreferences (
  Name VARCHAR(255) NOT NULL DEFAULT '',
  PreferenceValue TEXT NOT NULL DEFAULT '');
CREATE TABLE ExchangeRate (
  CurrencyId INTEGER NOT NULL DEFAULT 0,
  EffectiveDate DATE NOT NULL DEFAULT '1899-12-31',
  EndDate DATE NOT NULL DEFAULT '2100-01-01',
  ExchangeValue NUMERIC NOT NULL DEFAULT 0);
CREATE TABLE UserInfo (
  Id INTEGER PRIMARY KEY,
  FirstName VARCHAR(50) NOT NULL DEFAULT '',
  LastName VARCHAR(50) NOT NULL DEFAULT '',
  Email VARCHAR(50) NOT NULL DEFAULT '',
  ExternalEmail VARCHAR(50) NOT NULL DEFAULT '',
  OfflineEmail VARCHAR(50),
  StartDate DATE NOT NULL DEFAULT '1899-12-31',
  EndDate DATE NOT NULL DEFAULT '2100-01-01',
  ExternalId VARCHAR(50) NOT NULL DEFAULT '',
  Disabled INTEGER NOT NULL DEFAULT 0,
  Info1 VARCHAR(50),
  Info2 VARCHAR(50),
  Info3 VARCHAR(50),
  Info4 VARCHAR(50),
  Info5 VARCHAR(50),
  HoursPerDay NUMERIC,
  LanguageId INTEGER NOT NULL DEFAULT 0);
CREATE TABLE Login (
  UserId INTEGER NOT NULL DEFAULT 0,
  LoginName VARCHAR(50) NOT NULL DEFAULT '',
  Password VARCHAR(50) NOT NULL DEFAULT '',
  Domain VARCHAR(50),
  AccountExpiry DATE NOT NULL DEFAULT '2100-01-01',
  PasswordExpiry DATE NOT NULL DEFAULT '2100-01-01',
  ForcePasswordChange INTEGER NOT NULL DEFAULT 0,
  DisablePasswordChange INTEGER NOT NULL DEFAULT 0,
  Info1 VARCHAR(50),
  Info2 VARCHAR(50),
  Info3 VARCHAR(50),
  Info4 VARCHAR(50),
  Info5 VARCHAR(50));
CREATE TABLE UserHierarchy (
  UserId INTEGER NOT NULL DEFAULT 0,
  SupervisorId INTEGER NOT NULL DEFAULT 0,
  StartDate DATE NOT NULL DEFAULT '1899-12-31',
  EndDate DATE NOT NULL DEFAULT '2100-01-01');
CREATE TABLE SubstituteUsers (
  Id INTEGER PRIMARY KEY,
  UserId INTEGER NOT NULL DEFAULT 0,
  SubstituteUserId INTEGER NOT NULL DEFAULT 0,
  StartDate DATE NOT NULL DEFAULT '1899-12-31',
  EndDate DATE NOT NULL DEFAULT '2100-01-01',
  TimesheetAccess INTEGER NOT NULL DEFAULT 0,
  ExpenseAccess INTEGER NOT NULL DEFAULT 0,
  ApprovalsAccess INTEGER NOT NULL DEFAULT 0,
  FullAccess INTEGER NOT NULL DEFAULT 0,
  TimesheetNotify INTEGER NOT NULL DEFAULT 0,
  ExpenseNotify INTEGER NOT NULL DEFAULT 0,
  ApprovalsNotify INTEGER NOT NULL DEFAULT 0,
  FullNotify INTEGER NOT NULL DEFAULT 0);
CREATE TABLE UserSettings (
  UserId INTEGER NOT NULL DEFAULT 0,
  Name VARCHAR(255) NOT NULL DEFAULT '',
  SettingValue TEXT NOT NULL DEFAULT '');
CREATE TABLE UserPreferences (
  UserId INTEGER NOT NULL DEFAULT 0,
  Name VARCHAR(255) NOT NULL DEFAULT '',
  PreferenceValue TEXT NOT NULL DEFAULT '');
CREATE TABLE Holidays (
  Id INTEGER PRIMARY KEY,
  Name VARCHAR(255),
  HolidayDate DATE NOT NULL DEFAULT '1899-12-31');
CREATE TABLE Location (
  Id INTEGER PRIMARY KEY,
  Name VARCHAR(255));
CREATE TABLE HolidayLocation (
  HolidayId INTEGER,
  LocationId INTEGER);
CREATE TABLE SystemInformation (
  RootUserId INTEGER NOT NULL DEFAULT 0,
  SystemMinDate DATETIME NOT NULL DEFAULT '1899-12-31 00:00:00',
  SystemMaxDate DATETIME NOT NULL DEFAULT '1899-12-31 00:00:00',
  BaseCurrencyId INTEGER NOT NULL DEFAULT 0,
  BaseCurrencySymbol VARCHAR(16) NOT NULL DEFAULT '',
  DftTSApprPathId INTEGER NOT NULL DEFAULT 0,
  DftExpApprPathId INTEGER NOT NULL DEFAULT 0,
  DftTimeOffReqApprPathId INTEGER NOT NULL DEFAULT 0,
  DefaultLanguageId INTEGER NOT NULL DEFAULT 0,
  DefaultThemeId INTEGER NOT NULL DEFAULT 0,
  BuildNumber VARCHAR(50) NOT NULL DEFAULT '',
  NonBillableTaskRateId INTEGER NOT NULL DEFAULT 0,
  IsReleaseVersion INTEGER,
  DefaultLocationId INTEGER,
  NoTaskRateId INTEGER,
  NoPayrollRateId INTEGER);
CREATE TABLE Role (
  Id INTEGER PRIMARY KEY,
  Name VARCHAR(50) NOT NULL DEFAULT '',
  Description TEXT NOT NULL DEFAULT '',
  Disabled INTEGER NOT NULL DEFAULT 0);
CREATE TABLE UserRole (
  UserId INTEGER NOT NULL DEFAULT 0,
  RoleId INTEGER NOT NULL DEFAULT 0);
CREATE TABLE RolePermission (
  RoleId INTEGER NOT NULL DEFAULT 0,
  ActionId INTEGER NOT NULL DEFAULT 0);
CREATE TABLE UserPermission (
  UserId INTEGER);
CREATE TABLE Unit (
  Id INTEGER PRIMARY KEY,
  RootId INTEGER,
  ParentId INTEGER,
  UnitAssignmentAllowed INTEGER NOT NULL DEFAULT 0,
  Name VARCHAR(255) NOT NULL DEFAULT '',
  UnitHeadId INTEGER,
  Code VARCHAR(50),
  Comments TEXT,
  Info1 VARCHAR(50),
  Info2 VARCHAR(50),
  Info3 VARCHAR(50),
  Info4 VARCHAR(50),
  Info5 VARCHAR(50),
  Info6 VARCHAR(50),
  Info7 VARCHAR(50),
  Info8 VARCHAR(50),
  Info9 VARCHAR(50),
  Info10 VARCHAR(50),
  Info11 VARCHAR(50),
  Info12 VARCHAR(50),
  HierarchyLevel VARCHAR(255),
  Billable INTEGER NOT NULL DEFAULT 0,
  Disabled INTEGER NOT NULL DEFAULT 0,
  DisabledSetting INTEGER NOT NULL DEFAULT 0);
CREATE TABLE UserUnit (
  UserId INTEGER NOT NULL DEFAULT 0,
  UnitId INTEGER NOT NULL DEFAULT 0);
CREATE TABLE TimesheetUserConfig (
  UserId INTEGER NOT NULL DEFAULT 0,
  EmployeeTypeId INTEGER NOT NULL DEFAULT 0,
  RPTypeLevel INTEGER NOT NULL DEFAULT 0,
  TaskRateId INTEGER,
  CostRateId INTEGER,
  PayrollRateId INTEGER,
  TsApprPathId INTEGER NOT NULL DEFAULT 0,
  ExpApprPathId INTEGER NOT NULL DEFAULT 0,
  TimeOffReqApprPathId INTEGER NOT NULL DEFAULT 0);
CREATE TABLE TimesheetUnitConfig (
  UnitId INTEGER NOT NULL DEFAULT 0,
  TaskRateId INTEGER NOT NULL DEFAULT 0,
  CostRateId INTEGER NOT NULL DEFAULT 0,
  PayrollRateId INTEGER);
CREATE TABLE SystemRPType (
  EffectiveDate DATE NOT NULL DEFAULT '1899-12-31',
  ReportPeriodTypeId INTEGER NOT NULL DEFAULT 0,
  ReportPeriodOffset INTEGER NOT NULL DEFAULT 0,
  PeriodCorrectionType INTEGER NOT NULL DEFAULT 0);
CREATE TABLE EmployeeTypeRPType (
  EmployeeTypeId INTEGER NOT NULL DEFAULT 0,
  EffectiveDate DATE NOT NULL DEFAULT '1899-12-31',
  ReportPeriodTypeId INTEGER NOT NULL DEFAULT 0,
  ReportPeriodOffset INTEGER NOT NULL DEFAULT 0,
  PeriodCorrectionType INTEGER NOT NULL DEFAULT 0);
CREATE TABLE UnitRPType (
  UnitId INTEGER NOT NULL DEFAULT 0,
  EffectiveDate DATE NOT NULL DEFAULT '1899-12-31',
  ReportPeriodTypeId INTEGER NOT NULL DEFAULT 0,
  ReportPeriodOffset INTEGER NOT NULL DEFAULT 0,
  PeriodCorrectionType INTEGER NOT NULL DEFAULT 0);
CREATE TABLE UserRPType (
  UserId INTEGER);
CREATE TABLE TaskTmplt (
  Id INTEGER PRIMARY KEY,
  Name VARCHAR(255),
  RootId INTEGER,
  ParentId INTEGER,
  HourlyRateCurrencyId INTEGER,
  FixedCostCurrencyId INTEGER,
  EstimatedCostCurrencyId INTEGER,
  EstimatedExpensesCurrencyId INTEGER);
CREATE TABLE TaskRootInfoTmplt (
  ProjectLeaderId INTEGER,
  ClientUserId INTEGER,
  TaskTmpltId INTEGER);
CREATE TABLE TaskExpenseAllowedTmplt (
  TaskTmpltId INTEGER,
  ExpenseTypeId INTEGER);
CREATE TABLE PayrollItemTmplt (
  Id INTEGER PRIMARY KEY,
  Name VARCHAR(255),
  RootId INTEGER,
  ParentId INTEGER,
  HourlyRateCurrencyId INTEGER);
CREATE TABLE PayrollRootInfoTmplt (
  PayrollItemTmpltId INTEGER,
  ManagerUserId INTEGER);
CREATE TABLE Task (
  Id INTEGER PRIMARY KEY,
  RootId INTEGER,
  ParentId INTEGER,
  Name VARCHAR(255) NOT NULL DEFAULT '',
  TaskCode VARCHAR(50),
  Description VARCHAR(255),
  TimeEntryAllowed INTEGER NOT NULL DEFAULT 0,
  EstimatedCost NUMERIC,
  EstimatedCostCurrencyId INTEGER,
  EstimatedExpenses NUMERIC,
  EstimatedExpensesCurrencyId INTEGER,
  ActualHours NUMERIC NOT NULL DEFAULT 0,
  EstimatedHours NUMERIC,
  EstimatedCost_RU NUMERIC,
  EstimatedCostCurrencyId_RU INTEGER,
  EstimatedExpenses_RU NUMERIC,
  EstimatedExpensesCurrencyId_RU INTEGER,
  ActualHours_RU NUMERIC NOT NULL DEFAULT 0,
  EstimatedHours_RU NUMERIC,
  EntryStartDate DATE NOT NULL DEFAULT '1899-12-31',
  EntryEndDate DATE NOT NULL DEFAULT '2100-01-01',
  ExpenseEntryStartDate DATE NOT NULL DEFAULT '1899-12-31',
  ExpenseEntryEndDate DATE NOT NULL DEFAULT '2100-01-01',
  ClosedCount INTEGER NOT NULL DEFAULT 0,
  HierarchyLevel VARCHAR(255),
  AssignmentFlag INTEGER NOT NULL DEFAULT 0,
  Billable INTEGER NOT NULL DEFAULT 0,
  LevelCount INTEGER NOT NULL DEFAULT 0,
  ApprovalRequired INTEGER NOT NULL DEFAULT 0,
  HierarchyTaskName TEXT NOT NULL DEFAULT '',
  Level1 INTEGER,
  Level2 INTEGER,
  Level3 INTEGER,
  Level4 INTEGER,
  Level5 INTEGER,
  Level6 INTEGER,
  Level7 INTEGER,
  Level8 INTEGER,
  Level9 INTEGER,
  Level10 INTEGER,
  Info1 VARCHAR(255),
  Info2 VARCHAR(255),
  Info3 VARCHAR(255),
  Info4 VARCHAR(255),
  Info5 VARCHAR(255),
  Info6 VARCHAR(255),
  Info7 VARCHAR(255),
  Info8 VARCHAR(255),
  Info9 VARCHAR(255),
  Info10 VARCHAR(255),
  TaskRateId INTEGER,
  FixedCostCurrencyId INTEGER);
CREATE TABLE TaskRootInfo (
  ClientUserId INTEGER,
  ProjectLeaderId INTEGER,
  TaskTmpltId INTEGER,
  TaskId INTEGER);
CREATE TABLE UserTaskFavorites (
  UserId INTEGER NOT NULL DEFAULT 0,
  TaskId INTEGER NOT NULL DEFAULT 0,
  SavedOn DATETIME NOT NULL DEFAULT '1899-12-31 00:00:00');
CREATE TABLE TaskNote (
  TaskId INTEGER NOT NULL DEFAULT 0,
  UserId INTEGER NOT NULL DEFAULT 0,
  NoteDate DATETIME NOT NULL DEFAULT '1899-12-31 00:00:00',
  Subject VARCHAR(255) NOT NULL DEFAULT '',
  Body TEXT NOT NULL DEFAULT '');
CREATE TABLE TaskUnit (
  TaskId INTEGER,
  UnitId INTEGER,
  FixedCostCurrencyId INTEGER);
CREATE TABLE TaskCategoryMap (
  CategoryId INTEGER,
  TaskId INTEGER);
CREATE TABLE TaskCategoryGroups (
  Id INTEGER PRIMARY KEY,
  TaskId INTEGER,
  CategoryGroupId INTEGER);
CREATE TABLE TaskExpenseAllowed (
  ProjectId INTEGER NOT NULL DEFAULT 0,
  ExpenseTypeId INTEGER NOT NULL DEFAULT 0,
  TaskId INTEGER);
CREATE TABLE UserTaskAssignments (
  UserId INTEGER,
  TaskId INTEGER,
  RateUnitId INTEGER);
CREATE TABLE UserTaskRate (
  UserId INTEGER,
  TaskId INTEGER,
  TaskRateId INTEGER);
CREATE TABLE UnitTaskAssignments (
  UnitId INTEGER,
  TaskId INTEGER,
  RateUnitId INTEGER);
CREATE TABLE UnitTaskRate (
  TaskId INTEGER,
  UnitId INTEGER,
  TaskRateId INTEGER);
CREATE TABLE EmployeeTypeTaskAssignments (
  TaskId INTEGER,
  RateUnitId INTEGER,
  EmployeeTypeId INTEGER);
CREATE TABLE EmployeeTypeTaskRate (
  TaskId INTEGER,
  TaskRateId INTEGER,
  EmployeeTypeId INTEGER);
CREATE TABLE AllTaskAssignments (
  TaskId INTEGER,
  RateUnitId INTEGER);
CREATE TABLE Expense (
  Id INTEGER PRIMARY KEY,
  ApprovalStatus INTEGER NOT NULL DEFAULT 0,
  UserId INTEGER NOT NULL DEFAULT 0,
  SupervisorId INTEGER,
  UsersUnitId INTEGER,
  ExpenseDate DATE NOT NULL DEFAULT '1899-12-31',
  SubmittedOn DATETIME,
  Description VARCHAR(255) NOT NULL DEFAULT '',
  SavedOn DATETIME NOT NULL DEFAULT '1899-12-31 00:00:00',
  ReimbursementCurrencyId INTEGER,
  Paid INTEGER NOT NULL DEFAULT 0,
  GeneratedKey INTEGER,
  ApproverId INTEGER);
CREATE TABLE ExpenseEntry (
  Id INTEGER PRIMARY KEY,
  ExpenseId INTEGER,
  ProjectId INTEGER,
  ClientId INTEGER,
  ExpenseTypeId INTEGER NOT NULL DEFAULT 0,
  Description VARCHAR(255),
  EntryDate DATE NOT NULL DEFAULT '1899-12-31',
  PaidOn DATETIME,
  InvoicedOn DATETIME,
  Amount NUMERIC NOT NULL DEFAULT 0,
  NetAmount NUMERIC NOT NULL DEFAULT 0,
  CurrencyId INTEGER NOT NULL DEFAULT 0,
  ExpenseRate NUMERIC,
  RequestReimbursement INTEGER NOT NULL DEFAULT 0,
  BillToClient INTEGER NOT NULL DEFAULT 0,
  NumberOfUnits NUMERIC,
  ExchangeValue NUMERIC NOT NULL DEFAULT 0,
  PaymentMethodId INTEGER,
  TaxCodeId1 INTEGER,
  TaxCodeId2 INTEGER,
  TaxCodeId3 INTEGER,
  TaxCodeId4 INTEGER,
  TaxCodeId5 INTEGER,
  TaxAmount1 NUMERIC,
  TaxAmount2 NUMERIC,
  TaxAmount3 NUMERIC,
  TaxAmount4 NUMERIC,
  TaxAmount5 NUMERIC,
  Info1 VARCHAR(50),
  Info2 VARCHAR(50),
  Info3 VARCHAR(50),
  Info4 VARCHAR(50),
  Info5 VARCHAR(50));
CREATE TABLE PayrollItem (
  Id INTEGER PRIMARY KEY,
  Name VARCHAR(255),
  RootId INTEGER,
  ParentId INTEGER,
  PayrollRateId INTEGER,
  Description VARCHAR(255),
  Comments TEXT,
  PayrollCode VARCHAR(50),
  TimeEntryAllowed INTEGER NOT NULL DEFAULT 1,
  EntryStartDate DATE,
  EntryEndDate DATE,
  ClosedDate DATE,
  ClosedCount INTEGER NOT NULL DEFAULT 0,
  HierarchyLevel VARCHAR(255));
CREATE TABLE PayrollRootInfo (
  PayrollItemId INTEGER,
  PayrollItemTmpltId INTEGER,
  ManagerUserId INTEGER);
CREATE TABLE UserPayrollFavorites (
  UserId INTEGER,
  PayrollItemId INTEGER);
CREATE TABLE PayrollCategoryGroups (
  Id INTEGER PRIMARY KEY,
  PayrollItemId INTEGER,
  CategoryGroupId INTEGER);
CREATE TABLE PayrollCategoryMap (
  CategoryId INTEGER,
  PayrollItemId INTEGER);
CREATE TABLE UserPayrollAssignments (
  PayrollItemId INTEGER,
  UserId INTEGER,
  RateUnitId INTEGER);
CREATE TABLE UserPayrollRate (
  UserId INTEGER,
  PayrollItemId INTEGER,
  PayrollRateId INTEGER);
CREATE TABLE UnitPayrollAssignments (
  UnitId INTEGER,
  PayrollItemId INTEGER,
  RateUnitId INTEGER);
CREATE TABLE UnitPayrollRate (
  UnitId INTEGER,
  PayrollItemId INTEGER,
  PayrollRateId INTEGER);
CREATE TABLE EmployeeTypePayrollAssignments (
  PayrollItemId INTEGER,
  EmployeeTypeId INTEGER,
  RateUnitId INTEGER);
CREATE TABLE EmployeeTypePayrollRate (
  EmployeeTypeId INTEGER,
  PayrollItemId INTEGER,
  PayrollRateId INTEGER);
CREATE TABLE AllPayrollAssignments (
  PayrollItemId INTEGER,
  RateUnitId INTEGER);
CREATE TABLE ReportPeriod (
  Id INTEGER PRIMARY KEY,
  UserId INTEGER NOT NULL DEFAULT 0,
  SupervisorId INTEGER,
  StartDate DATE NOT NULL DEFAULT '1899-12-31',
  EndDate DATE NOT NULL DEFAULT '1899-12-31',
  ApprovalStatus INTEGER NOT NULL DEFAULT 0,
  UnitId INTEGER,
  SavedOn DATETIME,
  ReminderSent DATETIME,
  OverdueSent DATETIME,
  OverDueBatchSent DATETIME,
  DueDate DATE NOT NULL DEFAULT '1899-12-31',
  Paid INTEGER NOT NULL DEFAULT 0,
  ESignature VARCHAR(50),
  ExportedOn DATETIME,
  Info1 VARCHAR(255),
  Info2 VARCHAR(255),
  Info3 VARCHAR(255),
  Info4 VARCHAR(255),
  Info5 VARCHAR(255),
  ApproverId INTEGER);
CREATE TABLE ReportPeriodTrail (
  ReportPeriodId INTEGER,
  ModifiedByUserId INTEGER);
CREATE TABLE TaskTimesheet (
  Id INTEGER PRIMARY KEY,
  TaskId INTEGER NOT NULL DEFAULT 0,
  ActivityId INTEGER,
  ClientId INTEGER,
  ProjectRoleId INTEGER,
  Billable INTEGER NOT NULL DEFAULT 0,
  ReportPeriodId INTEGER NOT NULL DEFAULT 0,
  TaskRateId INTEGER,
  RowPosition INTEGER,
  ClientFilter INTEGER,
  Info1 VARCHAR(255),
  Info2 VARCHAR(255),
  Info3 VARCHAR(255),
  Info4 VARCHAR(255),
  Info5 VARCHAR(255),
  TaskApprovalStatus INTEGER,
  ClientApprovalStatus INTEGER,
  TaskApproverId INTEGER,
  ClientApproverId INTEGER);
CREATE TABLE PayrollTimesheet (
  Id INTEGER PRIMARY KEY,
  PayrollItemId INTEGER,
  ReportPeriodId INTEGER);
CREATE TABLE TimesheetEntry (
  Id INTEGER PRIMARY KEY,
  TaskTimesheetId INTEGER,
  EntryDate DATE NOT NULL DEFAULT '1899-12-31',
  Duration NUMERIC NOT NULL DEFAULT 0,
  TimeIn DATETIME NOT NULL DEFAULT '1899-12-31 00:00:00',
  TimeOut DATETIME NOT NULL DEFAULT '1899-12-31 00:00:00',
  Comments TEXT,
  RowPosition INTEGER,
  Info1 VARCHAR(255),
  Info2 VARCHAR(255),
  Info3 VARCHAR(255),
  Info4 VARCHAR(255),
  Info5 VARCHAR(255),
  IsReportable INTEGER,
  PayrollTimesheetId INTEGER,
  TaskRateId INTEGER,
  PayrollRateId INTEGER);
CREATE TABLE TimesheetUserPreferences (
  ReportPeriodId INTEGER,
  TaskId INTEGER,
  PayrollItemId INTEGER);
CREATE TABLE ApprovalForward (
  ApproverId INTEGER,
  ForwardToId INTEGER);
CREATE TABLE TimesheetApprovalRequest (
  Id INTEGER PRIMARY KEY,
  ReportPeriodId INTEGER NOT NULL DEFAULT 0,
  ApproverId INTEGER,
  SubmittedOn DATETIME NOT NULL DEFAULT '1899-12-31 00:00:00',
  DueDate DATE NOT NULL DEFAULT '1899-12-31',
  ReminderSent DATETIME,
  OverdueSent DATETIME,
  WaitingBatchSent DATETIME);
CREATE TABLE TimesheetApprovalHistory (
  Id INTEGER PRIMARY KEY,
  ReportPeriodId INTEGER,
  ApproverId INTEGER);
CREATE TABLE ExpenseApprovalRequest (
  Id INTEGER PRIMARY KEY,
  ExpenseId INTEGER NOT NULL DEFAULT 0,
  ApproverId INTEGER,
  SubmittedOn DATETIME,
  DueDate DATE NOT NULL DEFAULT '1899-12-31',
  ReminderSent DATETIME,
  OverdueSent DATETIME);
CREATE TABLE ExpenseApprovalHistory (
  Id INTEGER PRIMARY KEY,
  ApproverId INTEGER,
  ExpenseId INTEGER);
CREATE TABLE ExpenseEntryApprovalRequest (
  Id INTEGER PRIMARY KEY,
  ApproverId INTEGER,
  ExpenseEntryId INTEGER);
CREATE TABLE ExpenseEntryApprovalHistory (
  Id INTEGER PRIMARY KEY,
  ApproverId INTEGER,
  ExpenseEntryId INTEGER);
CREATE TABLE DepartmentalTimekeepers (
  Id INTEGER PRIMARY KEY,
  UserId INTEGER);
CREATE TABLE UserTimekeeper (
  UserId INTEGER,
  TimekeeperId INTEGER,
  Expiry DATE);
CREATE TABLE LineApprovalRequest (
  TaskTimesheetId INTEGER,
  ApproverId INTEGER);
CREATE TABLE LineApprovalHistory (
  TaskTimesheetId INTEGER,
  ApproverId INTEGER);
CREATE TABLE EmailNotifyTmplt (
  Id INTEGER NOT NULL DEFAULT 0,
  NotifyTypeName VARCHAR(50) NOT NULL DEFAULT '',
  Disabled INTEGER NOT NULL DEFAULT 0,
  ReplyTo VARCHAR(50) NOT NULL DEFAULT '',
  NotificationOffset INTEGER NOT NULL DEFAULT 0,
  TimeOfDay DATETIME,
  LastProcessedOn DATETIME,
  AttachOfflineTS INTEGER NOT NULL DEFAULT 0,
  ReadOnly INTEGER NOT NULL DEFAULT 0);
CREATE TABLE EmailNotification (
  Id INTEGER PRIMARY KEY,
  Name VARCHAR(255));
CREATE TABLE UserUnitMap (
  UserId INTEGER,
  UnitId INTEGER);
CREATE TABLE Server (
  Id INTEGER PRIMARY KEY,
  IPAddress TEXT NOT NULL DEFAULT '',
  Port INTEGER,
  Path TEXT NOT NULL DEFAULT '',
  Disabled INTEGER NOT NULL DEFAULT 0);
