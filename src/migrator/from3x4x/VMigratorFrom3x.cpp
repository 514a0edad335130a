#include "migrator/from3x4x/VMigratorFrom3x.h"

#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/from3x4x/CopyStep.h"

#include <memory>

using Vantrel::String;

namespace {

using M = VOldReleaseMigrator;

constexpr int kRelease33b = 10;

// The run, in order; pairs as in the 4.x run.
// clang-format off
const VCopyStep kSteps[] = {
    {1, u"Migrating Currency Info", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapCurrencyRow, u"CurrencyInfo", u"CurrencyInfo", nullptr},
    {2, u"Migrating Task Rates", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"TaskRate", u"TaskRate", nullptr},
    {3, u"Migrating Task Rate Entries", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"TaskRateEntry", nullptr, u"TaskRateId=TaskRate,CurrencyId=CurrencyInfo"},
    {4, u"Migrating Payroll Rates", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"PayrollRate", u"PayrollRate", nullptr},
    {5, u"Migrating Payroll Rate Entries", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"PayrollRateEntry", nullptr, u"PayrollRateId=PayrollRate,CurrencyId=CurrencyInfo"},
    {6, u"Migrating Employee Types", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapEmployeeTypeRow, u"EmployeeType", u"EmployeeType", u"TaskRateId=TaskRate,PayrollRateId=PayrollRate"},
    {7, u"Migrating Expense Types", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapExpenseTypeRow, u"ExpenseType", u"ExpenseType", u"TaskRateId=TaskRate"},
    {8, u"Migrating Category Groups", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"CategoryGroups", u"CategoryGroups", nullptr},
    {9, u"Migrating Categories", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"Categories", u"Categories", u"CategoryGroupId=CategoryGroups"},
    {10, u"Migrating System Preferences", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"SystemPreferences", nullptr, nullptr},
    {11, u"Migrating Exchange Rates", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"ExchangeRate", nullptr, u"CurrencyId=CurrencyInfo"},
    {12, u"Migrating System Info Timesheet", StepIf::SourceHas, u"SystemInfo_Timesheet", StepCopy::Bulk, &M::MapReferences, u"SystemInfo_Timesheet", nullptr, u"BaseCurrencyId=CurrencyInfo,NoTaskRateId=TaskRate,NoPayrollRateId=PayrollRate"},
    {13, u"Migrating User Info", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"UserInfo", u"UserInfo", nullptr},
    {14, u"Migrating Logins", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"Login", nullptr, u"UserId=UserInfo"},
    {15, u"Migrating User Hierarchies", StepIf::Always, nullptr, StepCopy::Special, &M::MapUserHierarchyRow, nullptr, nullptr, u"SupervisorId=UserInfo,UserId=UserInfo"},
    {16, u"Migrating User Proxies", StepIf::SourceHas, u"UserProxy", StepCopy::Bulk, &M::MapReferences, u"UserProxy", nullptr, u"UserId=UserInfo,ProxyId=UserInfo"},
    {17, u"Migrating Substitute Users", StepIf::SourceHas, u"SubstituteUsers", StepCopy::Bulk, &M::MapReferences, u"SubstituteUsers", nullptr, u"UserId=UserInfo,SubstituteUserId=UserInfo"},
    {18, u"Migrating User Settings", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserSettings", nullptr, u"UserId=UserInfo"},
    {19, u"Migrating User Preferences", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserPreferences", nullptr, u"UserId=UserInfo"},
    {20, u"Migrating Holidays", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"Holidays", u"Holidays", nullptr},
    {21, u"Migrating Locations", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"Location", u"Location", nullptr},
    {22, u"Migrating Holiday Locations", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"HolidayLocation", nullptr, u"HolidayId=Holidays,LocationId=Location"},
    {23, u"Migrating System Info User Managment", StepIf::SourceHas, u"SystemInfo_UserMgmt", StepCopy::Bulk, &M::MapReferences, u"SystemInfo_UserMgmt", nullptr, u"RootUserId=UserInfo,DefaultLocationId=Location"},
    {24, u"Migrating System Information", StepIf::SourceHas, u"SystemInformation", StepCopy::Bulk, &M::MapReferences, u"SystemInformation", nullptr, u"RootUserId=UserInfo,DefaultLocationId=Location,BaseCurrencyId=CurrencyInfo,NoTaskRateId=TaskRate,NoPayrollRateId=PayrollRate"},
    {25, u"Migrating Roles", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"Role", u"Role", nullptr},
    {26, u"Migrating User Roles", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserRole", nullptr, u"UserId=UserInfo,RoleId=Role"},
    {27, u"Migrating Role Permissions", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapPermissionRow, u"RolePermission", nullptr, u"RoleId=Role,ActionId=Action"},
    {28, u"Migrating User Permissions", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserPermission", nullptr, u"UserId=UserInfo"},
    {29, u"Migrating Units", StepIf::Always, nullptr, StepCopy::UnitPasses, &M::MapUnitRow, u"Unit", u"Unit", u"RootId=Unit,ParentId=Unit,UnitHeadId=UserInfo"},
    {30, u"Migrating User Units", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserUnit", nullptr, u"UserId=UserInfo,UnitId=Unit"},
    {31, u"Migrating Timesheet User Config", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapTimesheetUserConfigRow, u"TimesheetUserConfig", nullptr, u"UserId=UserInfo,EmployeeTypeId=EmployeeType,TaskRateId=TaskRate,PayrollRateId=PayrollRate"},
    {32, u"Migrating Timesheet Unit Config", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"TimesheetUnitConfig", nullptr, u"UnitId=Unit,TaskRateId=TaskRate,PayrollRateId=PayrollRate"},
    {33, u"Migrating System Report Period Types", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"SystemRPType", nullptr, nullptr},
    {34, u"Migrating Employee Report Period Types", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"EmployeeTypeRPType", nullptr, u"EmployeeTypeId=EmployeeType"},
    {35, u"Migrating Unit Report Period Types", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UnitRPType", nullptr, u"UnitId=Unit"},
    {36, u"Migrating User Report Period Type", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserRPType", nullptr, u"UserId=UserInfo"},
    {37, u"Migrating Task Templates", StepIf::Always, nullptr, StepCopy::TreePasses, &M::MapHierarchyRow, u"TaskTmplt", u"TaskTmplt", u"RootId=TaskTmplt,ParentId=TaskTmplt,HourlyRateCurrencyId=CurrencyInfo,FixedCostCurrencyId=CurrencyInfo,EstimatedCostCurrencyId=CurrencyInfo,EstimatedExpensesCurrencyId=CurrencyInfo?"},
    {38, u"Migrating Task Root Info Templates", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"TaskRootInfoTmplt", nullptr, u"ProjectLeaderId=UserInfo,ClientUserId=UserInfo,TaskTmpltId=TaskTmplt"},
    {39, u"Migrating Task Expense Allowed Templates", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"TaskExpenseAllowedTmplt", nullptr, u"TaskTmpltId=TaskTmplt,ExpenseTypeId=ExpenseType"},
    {40, u"Migrating Payroll Item Templates", StepIf::Always, nullptr, StepCopy::TreePasses, &M::MapHierarchyRow, u"PayrollItemTmplt", u"PayrollItemTmplt", u"RootId=PayrollItemTmplt,ParentId=PayrollItemTmplt,HourlyRateCurrencyId=CurrencyInfo"},
    {41, u"Migrating Payroll Root Info Templates", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"PayrollRootInfoTmplt", nullptr, u"PayrollItemTmpltId=PayrollItemTmplt,ManagerUserId=UserInfo"},
    {42, u"Migrating Tasks", StepIf::Always, nullptr, StepCopy::TreePasses, &M::MapTaskRow, u"Task", u"Task", u"RootId=Task,ParentId=Task,TaskRateId=TaskRate,FixedCostCurrencyId=CurrencyInfo,EstimatedCostCurrencyId=CurrencyInfo,EstimatedExpensesCurrencyId=CurrencyInfo?"},
    {43, u"Migrating Task Root Info", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"TaskRootInfo", nullptr, u"ClientUserId=UserInfo,ProjectLeaderId=UserInfo,TaskTmpltId=TaskTmplt,TaskId=Task"},
    {44, u"Migrating User Task Favorites", StepIf::Favorites, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserTaskFavorites", nullptr, u"UserId=UserInfo,TaskId=Task"},
    {45, u"Migrating Task Notes", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"TaskNote", nullptr, u"UserId=UserInfo,TaskId=Task"},
    {46, u"Migrating Task Units", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"TaskUnit", nullptr, u"TaskId=Task,UnitId=Unit,FixedCostCurrencyId=CurrencyInfo"},
    {47, u"Migrating Task Category Maps", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"TaskCategoryMap", nullptr, u"CategoryId=Categories,TaskId=Task"},
    {48, u"Migrating Task Category Groups", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"TaskCategoryGroups", u"TaskCategoryGroups", u"TaskId=Task,CategoryGroupId=CategoryGroups"},
    {49, u"Migrating Task Expense Allowed", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"TaskExpenseAllowed", nullptr, u"TaskId=Task,ExpenseTypeId=ExpenseType"},
    {50, u"Migrating User Task Assignments", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserTaskAssignments", nullptr, u"UserId=UserInfo,TaskId=Task,RateUnitId=Unit"},
    {51, u"Migrating User Task Rates", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserTaskRate", nullptr, u"UserId=UserInfo,TaskId=Task,TaskRateId=TaskRate"},
    {52, u"Migrating Unit Task Assignments", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UnitTaskAssignments", nullptr, u"UnitId=Unit,TaskId=Task,RateUnitId=Unit"},
    {53, u"Migrating Unit Task Rate", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UnitTaskRate", nullptr, u"TaskId=Task,UnitId=Unit,TaskRateId=TaskRate"},
    {54, u"Migrating Employee Type Task Assignments", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"EmployeeTypeTaskAssignments", nullptr, u"TaskId=Task,RateUnitId=Unit,EmployeeTypeId=EmployeeType"},
    {55, u"Migrating Employee Type Task Rates", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"EmployeeTypeTaskRate", nullptr, u"TaskId=Task,TaskRateId=TaskRate,EmployeeTypeId=EmployeeType"},
    {56, u"Migrating All Task Assignments", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"AllTaskAssignments", nullptr, u"TaskId=Task,RateUnitId=Unit"},
    {57, u"Migrating Expenses", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"Expense", u"Expense", u"ApproverId=UserInfo"},
    {58, u"Migrating Expense Entries", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"ExpenseEntry", u"ExpenseEntry", u"ExpenseId=Expense,UserId=UserInfo,UsersUnitId=Unit,TaskId=Task,ExpenseTypeId=ExpenseType,CurrencyId=CurrencyInfo,InitialCurrencyId=CurrencyInfo?"},
    {59, u"Migrating Payroll Items", StepIf::Always, nullptr, StepCopy::TreePasses, &M::MapHierarchyRow, u"PayrollItem", u"PayrollItem", u"RootId=PayrollItem,ParentId=PayrollItem,PayrollRateId=PayrollRate"},
    {60, u"Migrating Payroll Root Info", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"PayrollRootInfo", nullptr, u"PayrollItemId=PayrollItem,PayrollItemTmpltId=PayrollItemTmplt,ManagerUserId=UserInfo"},
    {61, u"Migrating User Payroll Favorites", StepIf::Favorites, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserPayrollFavorites", nullptr, u"UserId=UserInfo,PayrollItemId=PayrollItem"},
    {62, u"Migrating Payroll Category Groups", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"PayrollCategoryGroups", u"PayrollCategoryGroups", u"PayrollItemId=PayrollItem,CategoryGroupId=CategoryGroups"},
    {63, u"Migrating Payroll Category Maps", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"PayrollCategoryMap", nullptr, u"CategoryId=Categories,PayrollItemId=PayrollItem"},
    {64, u"Migrating User Payroll Assignments", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserPayrollAssignments", nullptr, u"PayrollItemId=PayrollItem,UserId=UserInfo,RateUnitId=Unit"},
    {65, u"Migrating User Payroll Rate", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserPayrollRate", nullptr, u"UserId=UserInfo,PayrollItemId=PayrollItem,PayrollRateId=PayrollRate"},
    {66, u"Migrating Unit Payroll Assignments", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UnitPayrollAssignments", nullptr, u"UnitId=Unit,PayrollItemId=PayrollItem,RateUnitId=Unit"},
    {67, u"Migrating Unit Payroll Rate", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UnitPayrollRate", nullptr, u"UnitId=Unit,PayrollItemId=PayrollItem,PayrollRateId=PayrollRate"},
    {68, u"Migrating Employee Type Payroll Assignments", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"EmployeeTypePayrollAssignments", nullptr, u"PayrollItemId=PayrollItem,EmployeeTypeId=EmployeeType,RateUnitId=Unit"},
    {69, u"Migrating Employee Type Payroll Rates", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"EmployeeTypePayrollRate", nullptr, u"EmployeeTypeId=EmployeeType,PayrollItemId=PayrollItem,PayrollRateId=PayrollRate"},
    {70, u"Migrating All Payroll Assignments", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"AllPayrollAssignments", nullptr, u"PayrollItemId=PayrollItem,RateUnitId=Unit"},
    {71, u"Migrating Report Periods", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"ReportPeriod", u"ReportPeriod", u"UserId=UserInfo,ApproverId=UserInfo,UnitId=Unit"},
    {72, u"Migrating Report Period Trails", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"ReportPeriodTrail", nullptr, u"ReportPeriodId=ReportPeriod,ModifiedByUserId=UserInfo"},
    {73, u"Migrating Task Timesheets", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapApprovalRow, u"TaskTimesheet", u"TaskTimesheet", u"TaskId=Task,ReportPeriodId=ReportPeriod,TaskApproverId=UserInfo,ClientApproverId=UserInfo"},
    {74, u"Migrating Payroll Timesheets", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"PayrollTimesheet", u"PayrollTimesheet", u"PayrollItemId=PayrollItem,ReportPeriodId=ReportPeriod"},
    {75, u"Migrating Timesheet Entries", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapTimesheetEntryRow, u"TimesheetEntry", u"TimesheetEntry", u"TaskTimesheetId=TaskTimesheet,PayrollTimesheetId=PayrollTimesheet,TaskRateId=TaskRate,PayrollRateId=PayrollRate"},
    {76, u"Migrating Timesheet User Preferences", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"TimesheetUserPreferences", nullptr, u"ReportPeriodId=ReportPeriod,TaskId=Task,PayrollItemId=PayrollItem"},
    {77, u"Migrating Approval Forwards", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"ApprovalForward", nullptr, u"ApproverId=UserInfo,ForwardToId=UserInfo"},
    {78, u"Migrating Timesheet Approval Requests", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"TimesheetApprovalRequest", u"TimesheetApprovalRequest", u"ReportPeriodId=ReportPeriod,ApproverId=UserInfo"},
    {79, u"Migrating Timesheet Approval History", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"TimesheetApprovalHistory", u"TimesheetApprovalHistory", u"ReportPeriodId=ReportPeriod,ApproverId=UserInfo"},
    {80, u"Migrating Expense Approval Requests", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"ExpenseApprovalRequest", u"ExpenseApprovalRequest", u"ApproverId=UserInfo,ExpenseId=Expense"},
    {81, u"Migrating Expense Approval History", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"ExpenseApprovalHistory", u"ExpenseApprovalHistory", u"ApproverId=UserInfo,ExpenseId=Expense"},
    {82, u"Migrating Expense Entry Approval Requests", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"ExpenseEntryApprovalRequest", u"ExpenseEntryApprovalRequest", u"ApproverId=UserInfo,ExpenseEntryId=ExpenseEntry"},
    {83, u"Migrating Expense Entry Approval History", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"ExpenseEntryApprovalHistory", u"ExpenseEntryApprovalHistory", u"ApproverId=UserInfo,ExpenseEntryId=ExpenseEntry"},
    {84, u"Migrating Timekeepers", StepIf::SourceHas, u"DepartmentalTimekeepers", StepCopy::Special, nullptr, nullptr, nullptr, nullptr},
    {85, u"Migrating Line Approval Requests", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"LineApprovalRequest", nullptr, u"TaskTimesheetId=TaskTimesheet,ApproverId=UserInfo"},
    {86, u"Migrating Line Approval History", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapApprovalRow, u"LineApprovalHistory", nullptr, u"TaskTimesheetId=TaskTimesheet,ApproverId=UserInfo"},
    {87, u"Migrating E-mail Notification Templates", StepIf::Always, nullptr, StepCopy::Special, nullptr, nullptr, nullptr, nullptr},
    {88, u"Migrating E-mail Notifications", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"EmailNotification", u"EmailNotification", nullptr},
    {89, u"Migrating User Unit Maps", StepIf::SourceHas, u"UserUnitMap", StepCopy::Bulk, &M::MapReferences, u"UserUnitMap", nullptr, u"UserId=UserInfo,UnitId=Unit"},
    {90, u"Updating System Preferences", StepIf::Always, nullptr, StepCopy::Special, nullptr, nullptr, nullptr, nullptr},
    {91, u"Updating Hierarchy Information", StepIf::Always, nullptr, StepCopy::Special, nullptr, nullptr, nullptr, nullptr},
    {92, u"Updating Roles", StepIf::Roles32, nullptr, StepCopy::Special, nullptr, nullptr, nullptr, nullptr},
    {93, u"Updating Billable Units", StepIf::Always, nullptr, StepCopy::Special, nullptr, nullptr, nullptr, nullptr},
    {94, u"Migrating Servers", StepIf::SourceHas, u"Server", StepCopy::Bulk, &M::MapReferences, u"Server", nullptr, nullptr},
};
// clang-format on

static_assert(sizeof kSteps / sizeof kSteps[0] == 94);

// The record count's tables; a null entry stands for the user hierarchy table. Optional ones
// count only when the source has them.
struct CountedTable {
    const char16_t* name;
    bool optional;
};
const CountedTable kCounted[] = {
    {u"CurrencyInfo", false},
    {u"TaskRate", false},
    {u"TaskRateEntry", false},
    {u"PayrollRate", false},
    {u"PayrollRateEntry", false},
    {u"EmployeeType", false},
    {u"ExpenseType", false},
    {u"CategoryGroups", false},
    {u"Categories", false},
    {u"SystemPreferences", false},
    {u"ExchangeRate", false},
    {u"SystemInfo_Timesheet", true},
    {u"UserInfo", false},
    {u"Login", false},
    {nullptr, false},
    {u"UserProxy", true},
    {u"SubstituteUsers", true},
    {u"UserSettings", false},
    {u"UserPreferences", false},
    {u"Holidays", false},
    {u"Location", false},
    {u"HolidayLocation", false},
    {u"SystemInfo_UserMgmt", true},
    {u"SystemInformation", true},
    {u"Role", false},
    {u"UserRole", false},
    {u"RolePermission", false},
    {u"UserPermission", false},
    {u"Unit", false},
    {u"UserUnit", false},
    {u"TimesheetUserConfig", false},
    {u"TimesheetUnitConfig", false},
    {u"SystemRPType", false},
    {u"EmployeeTypeRPType", false},
    {u"UnitRPType", false},
    {u"UserRPType", false},
    {u"TaskTmplt", false},
    {u"TaskRootInfoTmplt", false},
    {u"TaskExpenseAllowedTmplt", false},
    {u"PayrollItemTmplt", false},
    {u"PayrollRootInfoTmplt", false},
    {u"Task", false},
    {u"TaskRootInfo", false},
    {u"UserTaskFavorites", false},
    {u"TaskNote", false},
    {u"TaskUnit", false},
    {u"TaskCategoryMap", false},
    {u"TaskCategoryGroups", false},
    {u"TaskExpenseAllowed", false},
    {u"UserTaskAssignments", false},
    {u"UserTaskRate", false},
    {u"UnitTaskAssignments", false},
    {u"UnitTaskRate", false},
    {u"EmployeeTypeTaskAssignments", false},
    {u"EmployeeTypeTaskRate", false},
    {u"AllTaskAssignments", false},
    {u"Expense", false},
    {u"ExpenseEntry", false},
    {u"PayrollItem", false},
    {u"PayrollRootInfo", false},
    {u"UserPayrollFavorites", false},
    {u"PayrollCategoryGroups", false},
    {u"PayrollCategoryMap", false},
    {u"UserPayrollAssignments", false},
    {u"UserPayrollRate", false},
    {u"UnitPayrollAssignments", false},
    {u"UnitPayrollRate", false},
    {u"EmployeeTypePayrollAssignments", false},
    {u"EmployeeTypePayrollRate", false},
    {u"AllPayrollAssignments", false},
    {u"ReportPeriod", false},
    {u"ReportPeriodTrail", false},
    {u"TaskTimesheet", false},
    {u"PayrollTimesheet", false},
    {u"TimesheetEntry", false},
    {u"TimesheetUserPreferences", false},
    {u"ApprovalForward", false},
    {u"TimesheetApprovalRequest", false},
    {u"TimesheetApprovalHistory", false},
    {u"ExpenseApprovalHistory", false},
    {u"ExpenseApprovalRequest", false},
    {u"ExpenseEntryApprovalHistory", false},
    {u"ExpenseEntryApprovalRequest", false},
    {u"LineApprovalRequest", false},
    {u"LineApprovalHistory", false},
    {u"EmailNotifyTmplt", false},
    {u"EmailNotification", false},
    {u"UserUnitMap", true},
    {u"Server", true},
};

// The role descriptions of 3.2, each replacing the older one it names.
struct RoleText {
    const char16_t* name;
    const char16_t* before;
    const char16_t* after;
};
const RoleText kRoleTexts[] = {
    {u"Administrator", u"Administration Group",
     u"Setup/maintain user accounts, employee types, report periods, define clients/departments, "
     u"general system wide configurations, generate all reports. Has all permissions by "
     u"default."},
    {u"Supervisor", u"Supervisors Group",
     u"View user submitted timesheets/expenses, approve or reject timesheets/expenses, add "
     u"comments, and generate reports."},
    {u"Project Leader", u"Group of Project Leaders that can view and edit only their tasks",
     u"Setup projects/tasks, assign users to projects, participates in the approval process, "
     u"view/edit line items on timesheet, generate reports and other project level "
     u"configurations."},
    {u"Client Representative", u"Client Representative Group",
     u"Generate reports, participate in approval process, approve or reject timesheets/expenses "
     u"assigned to them, view external client billing reports."},
    {u"Timesheet", u"Group can enter time",
     u"General role for the ability to enter time on a timesheet."},
    {u"Reports", u"Group can access reports menu",
     u"Generate reports for the purpose of viewing and tracking employee-entered data."},
    {u"Expenses", u"Group can enter expenses", u"General role for the ability to submit expenses."},
    {u"Payroll Manager", u"Payroll Managers Group",
     u"Setup company wide payroll items/pay types. Can view payroll reports."},
    {u"Project Leader - All Tasks", u"Group of Project Leaders that can view and edit all tasks",
     u"Same as Project Leader, but can work with all projects on the system, not just the ones "
     u"for which they are Project Leader."},
    {u"Templates", u"Group of people that can view and edit task and payroll templates",
     u"Ability to create and modify project or payroll templates - NOTE: must be paired with "
     u"either the Project Leader or Payroll Manager role."},
};

} // namespace

VMigratorFrom3x::VMigratorFrom3x(VModuleHandle module, VLogger* log)
    : VOldReleaseMigrator(module, log, false) {}

VMigratorBase* VMigratorFrom3x::Create(VModuleHandle module, VLogger* log) {
    return new VMigratorFrom3x(module, log);
}

const char16_t* VMigratorFrom3x::HierarchyTable(ISQLDatabase& database) {
    return database.GetCatalog()->FindTableIfAny(u"UserHierarchy") != -1 ? u"UserHierarchy"
                                                                         : u"UserHiearchy";
}

int VMigratorFrom3x::CountRecords() {
    int sum = 0;
    for (const CountedTable& table : kCounted) {
        const char16_t* name = table.name ? table.name : HierarchyTable(Source());
        if (table.optional && !SourceHas(name))
            continue;
        // A table every 3.x release has: its absence fails the lookup.
        VSQLRowSet rows(&Source(), name);
        sum += CountSourceRows(name);
    }
    return sum;
}

void VMigratorFrom3x::Run() {
    PrepareRun(kSteps, sizeof kSteps / sizeof kSteps[0]);
    RunSteps(kSteps, sizeof kSteps / sizeof kSteps[0]);
    EndRun();
}

void VMigratorFrom3x::AfterStep(int number) {
    // 3.x has no action table: its grants' numbers have no names, and its roles get today's
    // rights by their names instead.
    if (number == 27)
        GiveOldRolesTodaysRights();
}

void VMigratorFrom3x::FillColumns(const VCopyStep& step, VStringIntMap& columns) {
    // The expense entries of 3.3b and later have a task and a client approver.
    if (step.number == 58) {
        const int users = IdMapSlot(u"UserInfo");
        if (m_sourceVersion >= kRelease33b) {
            columns.Insert(String(u"ClientApproverId"), users);
            columns.Insert(String(u"TaskApproverId"), users);
        } else {
            columns.Insert(String(u"ApproverId"), users);
        }
    }
    VOldReleaseMigrator::FillColumns(step, columns);
}

void VMigratorFrom3x::RunSpecial(const VCopyStep& step, VStringIntMap& columns) {
    switch (step.number) {
    case 15: {
        FillColumns(step, columns);
        CopyTable(step.callback, columns, HierarchyTable(Source()), HierarchyTable(Destination()),
                  nullptr, nullptr);
        break;
    }
    case 84: {
        const int users = IdMapSlot(u"UserInfo");
        columns.Insert(String(u"UserId"), users);
        const VCopyStep timekeepers = {84,
                                       nullptr,
                                       StepIf::Always,
                                       nullptr,
                                       StepCopy::Keyed,
                                       &M::MapReferences,
                                       u"DepartmentalTimekeepers",
                                       u"DepartmentalTimekeepers",
                                       nullptr};
        Copy(timekeepers, columns);
        columns.DeleteAll();
        columns.Insert(String(u"UserId"), users);
        columns.Insert(String(u"TimekeeperId"), IdMapSlot(u"DepartmentalTimekeepers"));
        const VCopyStep users3x = {84,
                                   nullptr,
                                   StepIf::Always,
                                   nullptr,
                                   StepCopy::Bulk,
                                   &M::MapReferences,
                                   u"UserTimekeeper",
                                   nullptr,
                                   nullptr};
        Copy(users3x, columns);
        break;
    }
    case 87:
        CopyEmailNotifyTemplates();
        break;
    case 90:
        UpdateSystemPreferences();
        break;
    case 91:
        UpdateHierarchies(Destination(), false, 1, 0);
        break;
    case 92:
        UpdateRoles();
        break;
    case 93:
        UpdateBillableUnits();
        break;
    default:
        break;
    }
}

void VMigratorFrom3x::UpdateRoles() {
    ISQLDatabase& destination = Destination();
    // Every role that may do action 6 may do action 26 as well.
    const VSQLQuery six = WhereEqual(u"ActionId", VSQLReference::VSQLReferenceFromValue(6));
    auto page = std::make_unique<VSQLRowSet>(&destination, u"RolePermission");
    page->Select(&six, nullptr, 0, 256);
    while (page->GetRowCount() > 0) {
        VSQLRowSet added(&destination, u"RolePermission");
        for (int i = 0; i < page->GetRowCount(); ++i) {
            Row& row = *added.AddRow();
            row.Assign(page->GetRow(i));
            row.GetField(u"ActionId").SetValue(26u);
        }
        added.Insert(0);
        auto next = std::make_unique<VSQLRowSet>(&destination, u"RolePermission");
        next->SelectNext(*page, 256);
        page = std::move(next);
    }
    // Bound values: a description may hold an apostrophe.
    for (const RoleText& text : kRoleTexts) {
        VSQLRowSet roles(&destination, u"Role");
        const VSQLQuery match =
            WhereAnd(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(text.name)),
                     WhereEqual(u"Description", VSQLChar::VSQLCharFromValue(text.before)));
        roles.Select(&match, nullptr, 0, 256);
        for (int i = 0; i < roles.GetRowCount(); ++i)
            roles.GetRow(i).GetField(u"Description").SetValue(text.after);
        if (roles.GetRowCount() > 0)
            roles.Update();
    }
}

void VMigratorFrom3x::UpdateBillableUnits() {
    if (SourceHasColumn(u"Unit", u"Billable"))
        return;
    ISQLCatalog& catalog = *Destination().GetCatalog();
    const int unit = catalog.FindTableIfAny(u"Unit");
    if (unit == -1 || catalog.GetTable(unit)->FindFieldIndex(u"Billable") == -1)
        return;
    ISQLDatabase& destination = Destination();
    const String select(
        u"SELECT Unit.Id FROM Unit,Unit AS RootUnit WHERE RootUnit.Id=Unit.RootId AND "
        u"RootUnit.Billable=1");
    int offset = 0;
    for (;;) {
        VSQLRowSet page;
        destination.SelectManual(page, select, offset, 256, {});
        if (page.GetRowCount() == 0)
            break;
        for (int i = 0; i < page.GetRowCount(); ++i)
            ExecuteStatement(destination, String(u"UPDATE Unit SET Billable=1 WHERE Id=") +
                                              page.GetRow(i).GetFieldAt(0).Format());
        offset += page.GetRowCount();
    }
}
