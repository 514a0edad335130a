/*
 * Fills a new company database from an older source in 147 numbered steps, listed in one table
 * that gives each step its condition, way of copying, row mapper and the columns whose ids must be
 * translated. Keyed steps build id maps that later steps look up, so the order of the rows is what
 * lets references resolve. Work that a row cannot describe is picked by step number in RunSpecial,
 * while BeforeStep and AfterStep change shared maps and state around certain steps. The record
 * count works from its own table lists, which have to be kept in line with the steps by hand.
 */
#include "migrator/from3x4x/VMigratorFrom4x.h"

#include "base/VLogger.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "migrator/engine/SourceText.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/from3x4x/CopyStep.h"
#include "migrator/full/VMigratorFrom5x.h"
#include "migrator/steps/DashboardSeed.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

using Vantrel::String;

namespace {

using M = VOldReleaseMigrator;

// The run, in order. Pairs: "Column=Table" translates the column through the id map of the
// table; a trailing "?" puts the pair in only when the source table has the column, "!" only
// for a source of the first 4.0 build.
// clang-format off
const VCopyStep kSteps[] = {
    {1, u"Migrating Actions", StepIf::Always, nullptr, StepCopy::Special, nullptr, nullptr, nullptr, nullptr},
    {2, u"Migrating Currency Info", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapCurrencyRow, u"CurrencyInfo", u"CurrencyInfo", nullptr},
    {3, u"Migrating Task Rates", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"TaskRate", u"TaskRate", nullptr},
    {4, u"Migrating Task Rate Entries", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"TaskRateEntry", nullptr, u"TaskRateId=TaskRate?,CurrencyId=CurrencyInfo?"},
    {5, u"Migrating Payroll Rates", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"PayrollRate", u"PayrollRate", nullptr},
    {6, u"Migrating Payroll Rate Entries", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"PayrollRateEntry", nullptr, u"PayrollRateId=PayrollRate,CurrencyId=CurrencyInfo"},
    {7, u"Migrating Employee Types", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapEmployeeTypeRow, u"EmployeeType", u"EmployeeType", u"TaskRateId=TaskRate!,PayrollRateId=PayrollRate!"},
    {8, u"Migrating Tax Codes", StepIf::SourceHas, u"TaxCode", StepCopy::Keyed, &M::MapReferences, u"TaxCode", u"TaxCode", nullptr},
    {9, u"Migrating Payment Methods", StepIf::SourceHas, u"PaymentMethod", StepCopy::Keyed, &M::MapReferences, u"PaymentMethod", u"PaymentMethod", nullptr},
    {10, u"Migrating Expense Types", StepIf::SourceHas, u"ExpenseType", StepCopy::Keyed, &M::MapExpenseTypeRow, u"ExpenseType", u"ExpenseType", u"TaskRateId=TaskRate?,TaxCodeId1=TaxCode?,TaxCodeId2=TaxCode?,TaxCodeId3=TaxCode?,TaxCodeId4=TaxCode?,TaxCodeId5=TaxCode?"},
    {11, u"Migrating Category Groups", StepIf::Row12, nullptr, StepCopy::Keyed, &M::MapReferences, u"CategoryGroups", u"CategoryGroups", nullptr},
    {12, u"Migrating Categories", StepIf::Row12, nullptr, StepCopy::Keyed, &M::MapReferences, u"Categories", u"Categories", u"CategoryGroupId=CategoryGroups"},
    {13, u"Migrating System Preferences", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"SystemPreferences", nullptr, nullptr},
    {14, u"Migrating Exchange Rates", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"ExchangeRate", nullptr, u"CurrencyId=CurrencyInfo"},
    {15, u"Migrating User Info", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"UserInfo", u"UserInfo", nullptr},
    {16, u"Migrating Logins", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"Login", nullptr, u"UserId=UserInfo"},
    {17, u"Migrating User Hierarchies", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapUserHierarchyRow, u"UserHierarchy", nullptr, u"SupervisorId=UserInfo,UserId=UserInfo"},
    {18, u"Migrating Substitute Users", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"SubstituteUsers", nullptr, u"UserId=UserInfo,SubstituteUserId=UserInfo"},
    {19, u"Migrating User Settings", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserSettings", nullptr, u"UserId=UserInfo"},
    {20, u"Migrating User Preferences", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserPreferences", nullptr, u"UserId=UserInfo"},
    {21, u"Migrating Holidays", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"Holidays", u"Holidays", nullptr},
    {22, u"Migrating Locations", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"Location", u"Location", nullptr},
    {23, u"Migrating Holiday Locations", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"HolidayLocation", nullptr, u"HolidayId=Holidays,LocationId=Location"},
    {24, u"Migrating Approver Types", StepIf::SourceHas, u"ApproverType", StepCopy::Keyed, &M::MapReferences, u"ApproverType", u"ApproverType", nullptr},
    {25, u"Migrating Approval Paths", StepIf::SourceHas, u"ApprovalPath", StepCopy::Keyed, &M::MapReferences, u"ApprovalPath", u"ApprovalPath", nullptr},
    {26, nullptr, StepIf::SourceHas, u"ApprovalPathNodes", StepCopy::Bulk, &M::MapReferences, u"ApprovalPathNodes", nullptr, u"ApprovalPathId=ApprovalPath?,ApproverTypeId=ApproverType?"},
    {27, u"Migrating System Information", StepIf::SourceHas, u"SystemInformation", StepCopy::Bulk, &M::MapSystemInformationRow, u"SystemInformation", nullptr, u"RootUserId=UserInfo?,DefaultLocationId=Location?,BaseCurrencyId=CurrencyInfo?,DftTSApprPathId=ApprovalPath?,DftEXPApprPathId=ApprovalPath?"},
    {28, u"Migrating Roles", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"Role", u"Role", nullptr},
    {29, u"Migrating User Roles", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserRole", nullptr, u"UserId=UserInfo,RoleId=Role"},
    {30, u"Migrating Role Permissions", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapPermissionRow, u"RolePermission", nullptr, u"RoleId=Role,ActionId=Action"},
    {31, u"Migrating User Permissions", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserPermission", nullptr, u"UserId=UserInfo"},
    {32, u"Migrating Units", StepIf::Always, nullptr, StepCopy::UnitPasses, &M::MapUnitRow, u"Unit", u"Unit", u"RootId=Unit,ParentId=Unit,UnitHeadId=UserInfo"},
    {33, u"Migrating User Units", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserUnit", nullptr, u"UserId=UserInfo,UnitId=Unit"},
    {34, u"Migrating Timesheet User Config", StepIf::SourceHas, u"TimesheetUserConfig", StepCopy::Bulk, &M::MapTimesheetUserConfigRow, u"TimesheetUserConfig", nullptr, u"UserId=UserInfo?,EmployeeTypeId=EmployeeType?,TaskRateId=TaskRate?,PayrollRateId=PayrollRate?,TSApprPathId=ApprovalPath?,EXPApprPathId=ApprovalPath?"},
    {35, u"Migrating Timesheet Unit Config", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"TimesheetUnitConfig", nullptr, u"UnitId=Unit,TaskRateId=TaskRate,PayrollRateId=PayrollRate"},
    {36, u"Migrating System Report Period Types", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"SystemRPType", nullptr, nullptr},
    {37, u"Migrating Employee Report Period Types", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"EmployeeTypeRPType", nullptr, u"EmployeeTypeId=EmployeeType"},
    {38, u"Migrating Unit Report Period Types", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UnitRPType", nullptr, u"UnitId=Unit"},
    {39, u"Migrating User Report Period Type", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserRPType", nullptr, u"UserId=UserInfo"},
    {40, u"Migrating Projects", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"Project", u"Project", u"TaskRateId=TaskRate,ProjectLeaderId=UserInfo,ClientUserId=UserInfo,FixedCostCurrencyId=CurrencyInfo"},
    {41, u"Migrating Project Roles", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"ProjectRole", u"ProjectRole", u"CurrencyId=CurrencyInfo"},
    {42, u"Migrating Project Role Map", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"ProjectRoleMap", nullptr, u"ProjectId=Project,ProjectRoleId=ProjectRole"},
    {43, u"Migrating Project User Rates", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"ProjectUserRate", nullptr, u"UserId=UserInfo,ProjectId=Project,TaskRateId=TaskRate"},
    {44, u"Migrating Project Unit Rates", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"ProjectUnitRate", nullptr, u"UnitId=Unit,ProjectId=Project,TaskRateId=TaskRate"},
    {45, u"Migrating Project User Rate Types", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"ProjectUserRateType", nullptr, u"UserId=UserInfo,ProjectId=Project,ProjectRoleId=ProjectRole,TaskRateId=TaskRate"},
    {46, u"Migrating Project Unit Rate Types", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"ProjectUnitRateType", nullptr, u"UnitId=Unit,ProjectId=Project,ProjectRoleId=ProjectRole,TaskRateId=TaskRate"},
    {47, u"Migrating Project All Rate Types", StepIf::Always, nullptr, StepCopy::BulkTolerant, &M::MapReferences, u"ProjectAllRateType", nullptr, u"ProjectId=Project,ProjectRoleId=ProjectRole,TaskRateId=TaskRate"},
    {48, u"Migrating Project Role Rates", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"ProjectRoleRate", nullptr, u"ProjectId=Project,TaskRateId=TaskRate,ProjectRoleId=ProjectRole"},
    {49, u"Migrating User Project Assignments", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserProjectAssignments", nullptr, u"ProjectId=Project,UserId=UserInfo"},
    {50, u"Migrating Unit Project Assignments", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UnitProjectAssignments", nullptr, u"ProjectId=Project,UnitId=Unit"},
    {51, u"Migrating Tasks", StepIf::Always, nullptr, StepCopy::TreePasses, &M::MapTaskRow, u"Task", u"Task", u"ProjectId=Project,RootId=Task,ParentId=Task,EstimatedCostCurrencyId=CurrencyInfo,EstimatedExpensesCurrencyId=CurrencyInfo,Level1=Task,Level2=Task,Level3=Task,Level4=Task"},
    {52, u"Migrating Task Assignments", StepIf::SourceHas, u"TaskUserAssignments", StepCopy::Bulk, &M::MapReferences, u"TaskUserAssignments", nullptr, u"TaskId=Task?,UserId=UserInfo?,DepartmentId=Unit?"},
    {53, u"Migrating User Task Favorites", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserTaskFavorites", nullptr, u"UserId=UserInfo,TaskId=Task"},
    {54, u"Migrating Task Notes", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"TaskNote", nullptr, u"UserId=UserInfo,TaskId=Task"},
    {55, u"Migrating Task Units", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"TaskUnit", nullptr, u"ProjectId=Project,UnitId=Unit"},
    {56, u"Migrating Task Category Maps", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"TaskCategoryMap", nullptr, u"CategoryId=Categories,TaskId=Task"},
    {57, u"Migrating Task Category Groups", StepIf::Row12, nullptr, StepCopy::Keyed, &M::MapReferences, u"TaskCategoryGroups", u"TaskCategoryGroups", u"TaskId=Task,CategoryGroupId=CategoryGroups"},
    {58, u"Migrating Task Expense Allowed", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"TaskExpenseAllowed", nullptr, u"ProjectId=Project,ExpenseTypeId=ExpenseType"},
    {59, u"Migrating User Task Assignments", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserTaskAssignments", nullptr, u"UserId=UserInfo,TaskId=Task,RateUnitId=Unit"},
    {60, u"Migrating User Task Rates", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserTaskRate", nullptr, u"UserId=UserInfo,TaskId=Task,TaskRateId=TaskRate"},
    {61, u"Migrating Unit Task Assignments", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"UnitTaskAssignments", nullptr, u"UnitId=Unit,TaskId=Task,RateUnitId=Unit"},
    {62, u"Migrating Unit Task Rate", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"UnitTaskRate", nullptr, u"TaskId=Task,UnitId=Unit,TaskRateId=TaskRate"},
    {63, u"Migrating Employee Type Task Assignments", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"EmployeeTypeTaskAssignments", nullptr, u"TaskId=Task,RateUnitId=Unit,EmployeeTypeId=EmployeeType"},
    {64, u"Migrating Employee Type Task Rates", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"EmployeeTypeTaskRate", nullptr, u"TaskId=Task,TaskRateId=TaskRate,EmployeeTypeId=EmployeeType"},
    {65, u"Migrating All Task Assignments", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"AllTaskAssignments", nullptr, u"TaskId=Task,RateUnitId=Unit"},
    {66, u"Migrating Expenses", StepIf::SourceHas, u"Expense", StepCopy::Keyed, &M::MapReferences, u"Expense", u"Expense", u"ApproverId=UserInfo?,UserId=UserInfo?,SupervisorId=UserInfo?,UsersUnitId=Unit?,ReimbursementCurrencyId=CurrencyInfo?"},
    {67, u"Migrating Expense Entries", StepIf::SourceHas, u"ExpenseEntry", StepCopy::Keyed, &M::MapReferences, u"ExpenseEntry", u"ExpenseEntry", u"ExpenseId=Expense?,UserId=UserInfo?,UsersUnitId=Unit?,TaskApproverId=UserInfo?,ClientApproverId=UserInfo?,TaskId=Task?,ProjectId=Project?,ExpenseTypeId=ExpenseType?,CurrencyId=CurrencyInfo?,InitialCurrencyId=CurrencyInfo?,PaymentMethodId=PaymentMethod?,TaxCodeId1=TaxCode?,TaxCodeId2=TaxCode?,TaxCodeId3=TaxCode?,TaxCodeId4=TaxCode?,TaxCodeId5=TaxCode?"},
    {68, u"Migrating Expense User Preferences", StepIf::SourceHas, u"ExpenseUserPreferences", StepCopy::Bulk, &M::MapReferences, u"ExpenseUserPreferences", nullptr, u"ExpenseId=Expense?,ProjectId=Project?"},
    {69, u"Migrating Payroll Items", StepIf::Row12, nullptr, StepCopy::TreePasses, &M::MapHierarchyRow, u"PayrollItem", u"PayrollItem", u"RootId=PayrollItem,ParentId=PayrollItem,PayrollRateId=PayrollRate"},
    {70, u"Migrating User Payroll Favorites", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserPayrollFavorites", nullptr, u"UserId=UserInfo,PayrollItemId=PayrollItem"},
    {71, u"Migrating Payroll Category Groups", StepIf::Row12, nullptr, StepCopy::Keyed, &M::MapReferences, u"PayrollCategoryGroups", u"PayrollCategoryGroups", u"PayrollItemId=PayrollItem,CategoryGroupId=CategoryGroups"},
    {72, u"Migrating Payroll Category Maps", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"PayrollCategoryMap", nullptr, u"CategoryId=Categories,PayrollItemId=PayrollItem"},
    {73, u"Migrating User Payroll Assignments", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserPayrollAssignments", nullptr, u"PayrollItemId=PayrollItem,UserId=UserInfo,RateUnitId=Unit"},
    {74, u"Migrating User Payroll Rate", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserPayrollRate", nullptr, u"UserId=UserInfo,PayrollItemId=PayrollItem,PayrollRateId=PayrollRate"},
    {75, u"Migrating Unit Payroll Assignments", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"UnitPayrollAssignments", nullptr, u"UnitId=Unit,PayrollItemId=PayrollItem,RateUnitId=Unit"},
    {76, u"Migrating Unit Payroll Rate", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"UnitPayrollRate", nullptr, u"UnitId=Unit,PayrollItemId=PayrollItem,PayrollRateId=PayrollRate"},
    {77, u"Migrating Employee Type Payroll Assignments", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"EmployeeTypePayrollAssignments", nullptr, u"PayrollItemId=PayrollItem,EmployeeTypeId=EmployeeType,RateUnitId=Unit"},
    {78, u"Migrating Employee Type Payroll Rates", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"EmployeeTypePayrollRate", nullptr, u"EmployeeTypeId=EmployeeType,PayrollItemId=PayrollItem,PayrollRateId=PayrollRate"},
    {79, u"Migrating All Payroll Assignments", StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"AllPayrollAssignments", nullptr, u"PayrollItemId=PayrollItem,RateUnitId=Unit"},
    {80, u"Migrating Timesheet Periods", StepIf::SourceHas, u"ReportPeriod", StepCopy::Keyed, &M::MapReferences, u"ReportPeriod", u"ReportPeriod", u"UserId=UserInfo?,ApproverId=UserInfo?,UnitId=Unit?,SupervisorId=UserInfo?"},
    {81, u"Migrating Timesheet Period Trails", StepIf::SourceHas, u"ReportPeriodTrail", StepCopy::Bulk, &M::MapReferences, u"ReportPeriodTrail", nullptr, u"ReportPeriodId=ReportPeriod?,ModifiedByUserId=UserInfo?"},
    {82, u"Migrating Time Off Codes", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"TimeOff", u"TimeOff", nullptr},
    {83, u"Migrating User Time Off Mappings", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserTimeOff", nullptr, u"UserId=UserInfo,TimeOffId=TimeOff"},
    {84, u"Migrating User Time Off History", StepIf::SourceHas, u"UserTimeOffHistory", StepCopy::Bulk, &M::MapApprovalRow, u"UserTimeOffHistory", nullptr, u"UserId=UserInfo?,ModifierId=UserInfo?,TimeOffId=TimeOff?"},
    {85, u"Migrating Task Timesheets", StepIf::SourceHas, u"TaskTimesheet", StepCopy::Keyed, &M::MapApprovalRow, u"TaskTimesheet", u"TaskTimesheet", u"TaskId=Task?,ReportPeriodId=ReportPeriod?,TaskApproverId=UserInfo?,ClientApproverId=UserInfo?,ProjectRoleId=ProjectRole?,TaskRateId=TaskRate?"},
    {86, u"Migrating Payroll Timesheets", StepIf::Row12, nullptr, StepCopy::Keyed, &M::MapReferences, u"PayrollTimesheet", u"PayrollTimesheet", u"PayrollItemId=PayrollItem,ReportPeriodId=ReportPeriod"},
    {87, u"Migrating Time Off Timesheets", StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"TimeOffTimesheet", u"TimeOffTimesheet", u"TimeOffId=TimeOff,ReportPeriodId=ReportPeriod"},
    {88, u"Migrating Timesheet Entries", StepIf::Always, nullptr, StepCopy::KeyedIfExported, &M::MapTimesheetEntryRow, u"TimesheetEntry", u"TimesheetEntry", u"TaskTimesheetId=TaskTimesheet"},
    {89, u"Migrating Time Off Entries", StepIf::Always, nullptr, StepCopy::KeyedIfExported, &M::MapTimesheetEntryRow, u"TimeOffEntry", u"TimeOffEntry", u"TimeOffTimesheetId=TimeOffTimesheet"},
    {90, u"Migrating Timesheet User Preferences", StepIf::SourceHas, u"TimesheetUserPreferences", StepCopy::Bulk, &M::MapReferences, u"TimesheetUserPreferences", nullptr, u"ReportPeriodId=ReportPeriod?,TaskId=Task?,ProjectRoleId=ProjectRole?,TimeOffId=TimeOff?"},
    {91, u"Migrating Approval Information", StepIf::SourceHas, u"TSApprovalPath", StepCopy::Bulk, &M::MapReferences, u"TSApprovalPath", nullptr, u"ReportPeriodId=ReportPeriod?,ApproverTypeId=ApproverType?"},
    {92, nullptr, StepIf::SourceHas, u"ExpApprovalPath", StepCopy::Bulk, &M::MapReferences, u"ExpApprovalPath", nullptr, u"ExpenseId=Expense?,ApproverTypeId=ApproverType?"},
    {93, nullptr, StepIf::SourceHas, u"TSApprovalRequest", StepCopy::Bulk, &M::MapReferences, u"TSApprovalRequest", nullptr, u"ReportPeriodId=ReportPeriod?,ApproverId=UserInfo?,TaskTimesheetId=TaskTimesheet?,TimeOffTimesheetId=TimeOffTimesheet?,ApproverTypeId=ApproverType?"},
    {94, nullptr, StepIf::SourceHas, u"ExpApprovalRequest", StepCopy::Bulk, &M::MapReferences, u"ExpApprovalRequest", nullptr, u"ExpenseId=Expense?,ApproverId=UserInfo?,ExpenseEntryId=ExpenseEntry?,ApproverTypeId=ApproverType?"},
    {95, u"Migrating Timesheet History", StepIf::SourceHas, u"TSHistory", StepCopy::Bulk, &M::MapHistoryRow, u"TSHistory", nullptr, u"ReportPeriodId=ReportPeriod?,UserId=UserInfo?,ActualUserId=UserInfo?,TaskTimesheetId=TaskTimesheet?,TimeOffTimesheetId=TimeOffTimesheet?,ApproverTypeId=ApproverType?"},
    {96, u"Migrating Expense History", StepIf::SourceHas, u"ExpHistory", StepCopy::Bulk, &M::MapHistoryRow, u"ExpHistory", nullptr, u"ExpenseId=Expense?,UserId=UserInfo?,ActualUserId=UserInfo?,ExpenseEntryId=ExpenseEntry?,ApproverTypeId=ApproverType?"},
    {97, u"Migrating Approval Forwards", StepIf::SourceHas, u"ApprovalForward", StepCopy::Bulk, &M::MapReferences, u"ApprovalForward", nullptr, u"ApproverId=UserInfo?,ForwardToId=UserInfo?"},
    {98, u"Migrating Timesheet Approval Requests", StepIf::SourceHas, u"TimesheetApprovalRequest", StepCopy::Keyed, &M::MapReferences, u"TimesheetApprovalRequest", u"TimesheetApprovalRequest", u"ReportPeriodId=ReportPeriod?,ApproverId=UserInfo?"},
    {99, u"Migrating Timesheet Approval History", StepIf::SourceHas, u"TimesheetApprovalHistory", StepCopy::Keyed, &M::MapReferences, u"TimesheetApprovalHistory", u"TimesheetApprovalHistory", u"ReportPeriodId=ReportPeriod?,ApproverId=UserInfo?"},
    {100, u"Migrating Expense Approval Requests", StepIf::SourceHas, u"ExpenseApprovalRequest", StepCopy::Keyed, &M::MapReferences, u"ExpenseApprovalRequest", u"ExpenseApprovalRequest", u"ApproverId=UserInfo?,ExpenseId=Expense?"},
    {101, u"Migrating Expense Approval History", StepIf::SourceHas, u"ExpenseApprovalHistory", StepCopy::Keyed, &M::MapReferences, u"ExpenseApprovalHistory", u"ExpenseApprovalHistory", u"ApproverId=UserInfo?,ExpenseId=Expense?"},
    {102, u"Migrating Expense Entry Approval Requests", StepIf::SourceHas, u"ExpenseEntryApprovalRequest", StepCopy::Keyed, &M::MapReferences, u"ExpenseEntryApprovalRequest", u"ExpenseEntryApprovalRequest", u"ApproverId=UserInfo?,ExpenseEntryId=ExpenseEntry?"},
    {103, u"Migrating Expense Entry Approval History", StepIf::SourceHas, u"ExpenseEntryApprovalHistory", StepCopy::Keyed, &M::MapReferences, u"ExpenseEntryApprovalHistory", u"ExpenseEntryApprovalHistory", u"ApproverId=UserInfo?,ExpenseEntryId=ExpenseEntry?"},
    {104, u"Migrating Timekeepers", StepIf::Row12, nullptr, StepCopy::Keyed, &M::MapReferences, u"DepartmentalTimekeepers", u"DepartmentalTimekeepers", u"UserId=UserInfo"},
    {105, nullptr, StepIf::Row12, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserTimekeeper", nullptr, u"UserId=UserInfo,TimekeeperId=DepartmentalTimekeepers"},
    {106, u"Migrating Line Approval Requests", StepIf::SourceHas, u"LineApprovalRequest", StepCopy::Bulk, &M::MapReferences, u"LineApprovalRequest", nullptr, u"TaskTimesheetId=TaskTimesheet?,ApproverId=UserInfo?"},
    {107, u"Migrating Line Approval History", StepIf::SourceHas, u"LineApprovalHistory", StepCopy::Bulk, &M::MapApprovalRow, u"LineApprovalHistory", nullptr, u"TaskTimesheetId=TaskTimesheet?,ApproverId=UserInfo?"},
    {108, u"Migrating Midnight Work Status", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"MidnightWorkStatus", nullptr, nullptr},
    {109, u"Migrating E-mail Notification Templates", StepIf::Always, nullptr, StepCopy::Special, nullptr, nullptr, nullptr, nullptr},
    {110, u"Migrating E-mail Notifications", StepIf::SourceHas, u"EmailNotification", StepCopy::Keyed, &M::MapReferences, u"EmailNotification", u"EmailNotification", nullptr},
    {111, nullptr, StepIf::SourceHas, u"EmailNotificationContent", StepCopy::Bulk, &M::MapReferencesOrSkip, u"EmailNotificationContent", nullptr, u"EmailNotificationId=EmailNotification?"},
    {112, nullptr, StepIf::SourceHas, u"OutgoingEmail", StepCopy::Keyed, &M::MapReferences, u"OutgoingEmail", u"OutgoingEmail", nullptr},
    {113, nullptr, StepIf::SourceHas, u"OutgoingEmailBlock", StepCopy::TreePasses, &M::MapReferences, u"OutgoingEmailBlock", u"OutgoingEmailBlock", u"OutgoingEmailId=OutgoingEmail?,ParentId=OutgoingEmailBlock?,RootId=OutgoingEmailBlock?"},
    {114, nullptr, StepIf::SourceHas, u"IncomingEmail", StepCopy::Keyed, &M::MapReferences, u"IncomingEmail", u"IncomingEmail", nullptr},
    {115, nullptr, StepIf::SourceHas, u"IncomingEmailBlock", StepCopy::TreePasses, &M::MapReferences, u"IncomingEmailBlock", u"IncomingEmailBlock", u"IncomingEmailId=IncomingEmail?,ParentId=IncomingEmailBlock?,RootId=IncomingEmailBlock?"},
    {116, u"Migrating Calendars", StepIf::SourceHas, u"Calendar", StepCopy::Keyed, &M::MapReferences, u"Calendar", u"Calendar", nullptr},
    {117, nullptr, StepIf::SourceHas, u"CalendarDetail", StepCopy::Bulk, &M::MapReferences, u"CalendarDetail", nullptr, u"CalendarId=Calendar?"},
    {118, nullptr, StepIf::SourceHas, u"UserCalendar", StepCopy::Bulk, &M::MapReferences, u"UserCalendar", nullptr, u"CalendarId=Calendar?,UserId=UserInfo?"},
    {119, u"Migrating Report Settings", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferencesOrSkip, u"Action_RpExtension", nullptr, u"UserId=UserInfo"},
    {120, nullptr, StepIf::SourceHas, u"CodeName", StepCopy::Bulk, &M::MapReferences, u"CodeName", nullptr, nullptr},
    {121, nullptr, StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"RpSettings", nullptr, nullptr},
    {122, nullptr, StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"RpColProperties", nullptr, nullptr},
    {123, nullptr, StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"RpUIColSecurity", nullptr, u"RoleId=Role"},
    {124, nullptr, StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"RpTbSecurity", nullptr, u"RoleId=Role"},
    {125, nullptr, StepIf::SourceHas, u"RpFilters", StepCopy::Bulk, &M::MapReferences, u"RpFilters", nullptr, nullptr},
    {126, nullptr, StepIf::SourceHas, u"RpTbMapping", StepCopy::Bulk, &M::MapReferences, u"RpTbMapping", nullptr, nullptr},
    {127, nullptr, StepIf::SourceHas, u"RpAvailPrefilters", StepCopy::Bulk, &M::MapReferences, u"RpAvailPrefilters", nullptr, nullptr},
    {128, u"Migrating User Utilization Targets", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserMonthlyUtilization", nullptr, u"UserId=UserInfo"},
    {129, u"Migrating Kestrix Objects", StepIf::Always, nullptr, StepCopy::Special, nullptr, nullptr, nullptr, nullptr},
    {130, nullptr, StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"UserDashboardObject", nullptr, u"UserId=UserInfo"},
    {131, nullptr, StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"DO_Utilization", nullptr, u"DepartmentId=Unit?"},
    {132, nullptr, StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"DO_Revenue", nullptr, nullptr},
    {133, nullptr, StepIf::Always, nullptr, StepCopy::Keyed, &M::MapReferences, u"DO_TimesheetPeriod", u"DO_TimesheetPeriod", nullptr},
    {134, nullptr, StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"DO_TimesheetMissing", nullptr, u"DO_TimesheetPeriodId=DO_TimesheetPeriod"},
    {135, nullptr, StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"DO_TimesheetUnapproved", nullptr, u"DO_TimesheetPeriodId=DO_TimesheetPeriod"},
    {136, nullptr, StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"DO_RepeatOffenders", nullptr, nullptr},
    {137, nullptr, StepIf::Always, nullptr, StepCopy::Bulk, &M::MapProjectStatusRow, u"DO_ProjectStatus", nullptr, nullptr},
    {138, nullptr, StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"DO_UserTimeOff", nullptr, u"DepartmentId=Unit?"},
    {139, nullptr, StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"DO_TimeOffByTypes", nullptr, u"DepartmentId=Unit?"},
    {140, nullptr, StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"DO_BillingHourSummary", nullptr, u"DepartmentId=Unit?"},
    {141, nullptr, StepIf::SourceHas, u"DO_ProjectUtilization", StepCopy::Bulk, &M::MapReferences, u"DO_ProjectUtilization", nullptr, nullptr},
    {142, nullptr, StepIf::SourceHas, u"DO_Group", StepCopy::Keyed, &M::MapReferences, u"DO_Group", u"DO_Group", nullptr},
    {143, nullptr, StepIf::SourceHas, u"DO_GroupUserAssignments", StepCopy::Bulk, &M::MapReferences, u"DO_GroupUserAssignments", nullptr, u"UserId=UserInfo?,DO_GroupId=DO_Group?"},
    {144, u"Migrating Data Export Status", StepIf::SourceHas, u"QuickBooks_ExportStatus", StepCopy::Bulk, &M::MapReferencesOrSkip, u"QuickBooks_ExportStatus", nullptr, u"TimesheetEntryId=TimesheetEntry?,ExpenseId=Expense?,TimeOffEntryId=TimeOffEntry?"},
    {145, u"Updating System Preferences", StepIf::Always, nullptr, StepCopy::Special, nullptr, nullptr, nullptr, nullptr},
    {146, u"Updating Hierarchy Information", StepIf::Always, nullptr, StepCopy::Special, nullptr, nullptr, nullptr, nullptr},
    {147, u"Migrating Servers", StepIf::Always, nullptr, StepCopy::Bulk, &M::MapReferences, u"Server", nullptr, nullptr},
};
// clang-format on

static_assert(sizeof kSteps / sizeof kSteps[0] == 147);

// The tables the record count adds up, by the source versions that hold them.
const char16_t* const kCountedAlways[] = {
    u"CurrencyInfo",     u"TaskRate",     u"TaskRateEntry", u"PayrollRate",
    u"PayrollRateEntry", u"EmployeeType", u"ExpenseType",
};
// Each table here belongs to a step marked Row12, and CountRecords adds the list just for a source
// at or below version row 12. When a step changes between Row12 and Always, its table has to
// change between this list and kCountedShared too, or the total no longer agrees with the rows the
// steps read.
const char16_t* const kCountedFirstBuild[] = {
    u"CategoryGroups",
    u"Categories",
    u"TaskCategoryMap",
    u"TaskCategoryGroups",
    u"PayrollCategoryGroups",
    u"PayrollCategoryMap",
    u"PayrollItem",
    u"UserTaskAssignments",
    u"EmployeeTypeTaskAssignments",
    u"EmployeeTypeTaskRate",
    u"AllTaskAssignments",
    u"UserTaskRate",
    u"UnitTaskAssignments",
    u"UnitTaskRate",
    u"UserPayrollFavorites",
    u"UserPayrollAssignments",
    u"UserPayrollRate",
    u"UnitPayrollAssignments",
    u"UnitPayrollRate",
    u"EmployeeTypePayrollAssignments",
    u"EmployeeTypePayrollRate",
    u"AllPayrollAssignments",
    u"PayrollTimesheet",
};
// Counted for every source version, though some of these tables, such as TaxCode and Expense, are
// copied by steps that run only when the source has them. A table may stand in one list only:
// CountRecords adds whatever it is given, so a repeated name would be counted twice.
const char16_t* const kCountedShared[] = {
    u"SystemPreferences",
    u"ExchangeRate",
    u"UserInfo",
    u"Login",
    u"UserHierarchy",
    u"SubstituteUsers",
    u"UserSettings",
    u"UserPreferences",
    u"Holidays",
    u"Location",
    u"HolidayLocation",
    u"SystemInformation",
    u"Role",
    u"UserRole",
    u"RolePermission",
    u"UserPermission",
    u"Unit",
    u"UserUnit",
    u"TimesheetUserConfig",
    u"TimesheetUnitConfig",
    u"SystemRPType",
    u"EmployeeTypeRPType",
    u"UnitRPType",
    u"UserRPType",
    u"Task",
    u"UserTaskFavorites",
    u"TaskNote",
    u"TaskUnit",
    u"TaskExpenseAllowed",
    u"TaxCode",
    u"PaymentMethod",
    u"Expense",
    u"ExpenseEntry",
    u"ExpenseUserPreferences",
    u"ReportPeriod",
    u"ReportPeriodTrail",
    u"TaskTimesheet",
    u"TimeOffTimesheet",
    u"TimesheetEntry",
    u"TimeOffEntry",
    u"TimesheetUserPreferences",
    u"ApprovalForward",
    u"TimesheetApprovalRequest",
    u"TimesheetApprovalHistory",
    u"ExpenseApprovalHistory",
    u"ExpenseApprovalRequest",
    u"ExpenseEntryApprovalHistory",
    u"ExpenseEntryApprovalRequest",
    u"LineApprovalRequest",
    u"LineApprovalHistory",
    u"EmailNotifyTmplt",
    u"EmailNotification",
    u"EmailNotificationContent",
    u"TimeOff",
    u"UserTimeOff",
    u"Action_RpExtension",
    u"CodeName",
    u"RpSettings",
    u"RpColProperties",
    u"RpUIColSecurity",
    u"RpTbSecurity",
};
// The steps that copy these two tables, 125 and 141, ask the source whether it has them, while the
// count goes by the version row and takes them from 13 on. For the total to match the copied rows,
// both tests have to give the same answer for a source.
const char16_t* const kCountedLaterBuilds[] = {u"RpFilters", u"DO_ProjectUtilization"};
// Added for every source version; the order within and between the lists has no effect on the sum.
// DashboardObject stands here although no row of kSteps names it: step 129 copies it in code and
// adds its rows to m_current, so the total has to hold them as well.
const char16_t* const kCountedLast[] = {
    u"UserMonthlyUtilization",
    u"DashboardObject",
    u"UserDashboardObject",
    u"DO_Utilization",
    u"DO_Revenue",
    u"DO_TimesheetPeriod",
    u"DO_TimesheetMissing",
    u"DO_TimesheetUnapproved",
    u"DO_RepeatOffenders",
    u"DO_ProjectStatus",
    u"DO_UserTimeOff",
    u"DO_TimeOffByTypes",
    u"DO_BillingHourSummary",
    u"DO_Group",
    u"DO_GroupUserAssignments",
    u"Server",
    u"ApprovalPathNodes",
    u"ApprovalPath",
    u"ApproverType",
    u"TSApprovalPath",
    u"EXPApprovalPath",
    u"TSApprovalRequest",
    u"EXPApprovalRequest",
    u"TSHistory",
    u"EXPHistory",
    u"Calendar",
    u"CalendarDetail",
    u"UserCalendar",
    u"OutgoingEmail",
    u"OutgoingEmailBlock",
    u"IncomingEmail",
    u"IncomingEmailBlock",
};

// The row that follows the 3.x rows 4 to 11. It is compared with two different databases:
// CountRecords holds the source's version against it, RunSpecial the destination's. A change of
// the value therefore moves both decisions at once.
constexpr int kFirstBuild = 12;

} // namespace

VMigratorFrom4x::VMigratorFrom4x(VModuleHandle module, VLogger* log)
    : VOldReleaseMigrator(module, log, true) {}

// Makes a migrator without needing an instance first and returns it through the base pointer.
// Nothing here keeps hold of the object, so it belongs to the caller.
VMigratorBase* VMigratorFrom4x::Create(VModuleHandle module, VLogger* log) {
    return new VMigratorFrom4x(module, log);
}

// Sets m_exportStatus from the row count of one table: 0 rows give false, 1 or more give true. The
// flag matters because step 144 is the only one that looks up ids in the TimesheetEntry and
// TimeOffEntry maps; without export rows nobody reads those two maps, which is the case the
// KeyedIfExported steps 88 and 89 are marked for. It has to be set before those steps run.
bool VMigratorFrom4x::DetermineExportStatus() {
    m_exportStatus = CountTable(u"QuickBooks_ExportStatus") != 0;
    return m_exportStatus;
}

// Adds up the source rows table by table, choosing the lists by the source's version row. A source
// of row 12 gets kCountedFirstBuild and not kCountedLaterBuilds, a source of row 13 the reverse;
// the other lists go in for both. As a side effect it also leaves m_exportStatus set.
int VMigratorFrom4x::CountRecords() {
    const int version = m_context->SourceVersion();
    int sum = 0;
    // The parameter is a reference to the array itself, so the loop knows the length of each list,
    // and the lists can differ in size. Taken as a plain pointer, the list would lose its length
    // and the range loop would not compile.
    auto add = [&](const auto& tables) {
        for (const char16_t* table : tables)
            sum += CountTable(table);
    };
    add(kCountedAlways);
    // This test and the one for 13 and above complement each other, so exactly one of the two
    // version lists is added for any source. If the border moves, both tests have to move
    // together; otherwise a version could get both lists or neither.
    if (version <= kFirstBuild)
        add(kCountedFirstBuild);
    add(kCountedShared);
    if (version >= 13)
        add(kCountedLaterBuilds);
    add(kCountedLast);
    // The export status table is in none of the lists, so its rows are added here on their own.
    // DetermineExportStatus then counts the same table again, but only to set the flag; that
    // second count does not go into the sum.
    sum += CountTable(u"QuickBooks_ExportStatus");
    DetermineExportStatus();
    return sum;
}

// Carries out the whole migration: prepare, set the export flag, walk the steps, finish. There is
// no catch here, so an exception from a step leaves at once, and EndRun is reached only when
// RunSteps returns normally.
void VMigratorFrom4x::Run() {
    // The number of steps is worked out from the array in both calls, so a new row is picked up
    // without a change here. The static_assert below the table has to be raised with it, and the
    // step numbers the hooks test for have to be checked.
    PrepareRun(kSteps, sizeof kSteps / sizeof kSteps[0]);
    // Worked out again even if CountRecords has set the flag already, so a run does not depend on
    // the records having been counted first. It has to stand before RunSteps, since steps 88 and
    // 89 are marked to behave by it.
    DetermineExportStatus();
    RunSteps(kSteps, sizeof kSteps / sizeof kSteps[0]);
    EndRun();
}

// Prepares shared state for the few steps whose rows need it. The choice goes by the number
// written in the step row, not by its position, so renumbering kSteps means changing the cases
// here, in AfterStep and in RunSpecial together.
void VMigratorFrom4x::BeforeStep(int number) {
    switch (number) {
    case 95:
    case 96:
        // This is the largest value a signed 32-bit integer can hold. Both steps use
        // MapHistoryRow, and the value has to be in place before their first row is mapped.
        // AfterStep does not put the old value back.
        m_placeholder = 2147483647;
        break;
    case 119:
    case 123: {
        // Report settings of user or role 0 belong to everybody.
        auto* item = new VIdMapItem{0, 0};
        // Maps 0 to itself, so that a UserId or RoleId of 0 gets through the translation as 0
        // instead of finding no entry. The map takes the item over only when Insert accepts it;
        // when it refuses, the item still belongs to this code and has to be deleted here, or it
        // would leak.
        if (!IdMap(number == 119 ? u"UserInfo" : u"Role").Insert(item))
            delete item;
        break;
    }
    default:
        break;
    }
}

// Follows up on finished steps: one extra piece of work after step 30, and the removal of the
// temporary 0 pairs that BeforeStep put into the maps. For the other step numbers it does nothing.
void VMigratorFrom4x::AfterStep(int number) {
    // By now step 28 has copied the roles and step 30 their permissions, so the call finds both in
    // the destination. Moved to before step 30, it would work on roles that have none of their
    // copied grants yet.
    if (number == 30)
        GiveOldRolesTodaysRights();
    // The user pair is put in and taken out around the single step 119. The role pair goes in
    // before step 123 but comes out after 124, because both of those steps translate RoleId and
    // need it.
    if (number != 119 && number != 124)
        return;
    // The pair must not outlive its steps: steps 128 and 130 also translate UserId through the
    // UserInfo map, and with the pair left in they would accept user 0 as a real user. FindId may
    // come back with nothing, and then there is nothing to remove.
    VIdMap& map = IdMap(number == 119 ? u"UserInfo" : u"Role");
    if (VIdMapItem* item = map.FindId(0))
        map.Delete(item);
}

// Runs the steps marked Special, which have neither table nor row mapper in kSteps: 1, 109, 129,
// 145 and 146. The column map is left unnamed because none of them uses it. A new Special step
// without a case here would fall to the default and quietly do nothing.
void VMigratorFrom4x::RunSpecial(const VCopyStep& step, VStringIntMap&) {
    switch (step.number) {
    case 1:
        // The version tested is the destination's, not the source's. The seeding has to happen by
        // step 129 at the latest, because CopyDashboardObjects only overwrites rows the
        // destination already has and never adds one.
        if (m_destinationVersion == kFirstBuild)
            SeedDashboardObjects(Destination());
        // This stands in the first step because step 30 translates ActionId through the Action
        // map, which is filled here. With no entries in that map, the role permissions could not
        // be led to their actions.
        MergeActions();
        break;
    case 109:
        CopyEmailNotifyTemplates();
        break;
    case 129:
        CopyDashboardObjects();
        break;
    case 145:
        UpdateSystemPreferences();
        break;
    case 146:
        UpdateHierarchies(Destination(), false, 1, 5);
        break;
    default:
        break;
    }
}

// Brings the source's action types and actions into a destination that has its own set already.
// Types are matched by Id and actions by name. The types go first, because an action added
// afterwards carries its ActionTypeId over unchanged and needs a type of that number to be there.
void VMigratorFrom4x::MergeActions() {
    ISQLDatabase& destination = Destination();
    // Asks the destination for rows with the given Id, and a count of 0 means the row is missing.
    // This is one query for each source row, which includes rows added earlier in the same run.
    auto missing = [&](const char16_t* table, const VSQLDatum& id) {
        VSQLRowSet rows(&destination, table);
        const VSQLQuery same = WhereEqual(u"Id", id);
        return rows.Count(&same) == 0;
    };
    // Copies the rows whose Id the destination lacks and leaves the others as the destination has
    // them, so a source type never overwrites a name or picture there. The marker is a column
    // whose presence in the source table tells that the optional columns exist; with a null marker
    // they are left out.
    auto merge = [&](const char16_t* table, std::initializer_list<const char16_t*> columns,
                     std::initializer_list<const char16_t*> optional, const char16_t* marker) {
        const bool withOptional = marker != nullptr && SourceHasColumn(table, marker);
        // The table is read in pages of 256 rows until a page comes back empty. With 300 rows the
        // loop sees 256, then 44, then an empty page that ends it. An empty table skips the loop
        // and is still logged with 0 records read.
        auto page = std::make_unique<VSQLRowSet>(&Source(), table);
        page->Select(nullptr, nullptr, 0, 256);
        // Made once from the first page and used for all of them, so that the report after the
        // loop speaks for the whole table and not for its last page.
        VSourceTextRepair text(Source(), *page->GetTable());
        int read = 0;
        while (page->GetRowCount() > 0) {
            // Works on the page before any of its rows is read. The fields are copied straight
            // from the page into the new row, so text handled later than this would reach the
            // destination as it was stored.
            ApplyStoredText(text, *page);
            read += page->GetRowCount();
            for (int i = 0; i < page->GetRowCount(); ++i) {
                const Row& from = page->GetRow(i);
                if (!missing(table, from.GetField(u"Id")))
                    continue;
                VSQLRowSet added(&destination, table);
                Row& to = *added.AddRow();
                to.GetField(u"Id") = from.GetField(u"Id");
                // A column is copied only when both sides have it; FindFieldIndex gives -1 for one
                // that is absent. This lets the same column list serve sources and destinations of
                // different schemas, and a column missing on either side leaves the new row's
                // field as AddRow made it.
                auto take = [&](const char16_t* column) {
                    if (to.FindFieldIndex(column) != -1 && from.FindFieldIndex(column) != -1)
                        to.GetField(column) = from.GetField(column);
                };
                for (const char16_t* column : columns)
                    take(column);
                if (withOptional)
                    for (const char16_t* column : optional)
                        take(column);
                // The action type keeps its number.
                destination.Insert(added, 0, 1);
            }
            // The next page is read from where the current one ends, so the current page has to
            // stay alive until SelectNext is done. Only then does the move replace it.
            auto next = std::make_unique<VSQLRowSet>(&Source(), table);
            next->SelectNext(*page, 256);
            page = std::move(next);
        }
        // The source's action types that the new company has already are merged into its own.
        if (m_log)
            m_log->Printf("%s: %d records read", String(table), read);
        ReportStoredText(table, text);
    };
    // ToolTip is both the marker and the only optional column, so it is copied just when the
    // source table has it. This call has to stay ahead of MergeActionsByName, whose new rows refer
    // to the types.
    merge(u"ActionType", {u"Name", u"Description", u"Picture"}, {u"ToolTip"}, u"ToolTip");
    MergeActionsByName();
}

// Gives every source action a partner in the destination and records the pair in the Action map.
// Say the destination has 5 Open and 9 Close. Source 5 "close" maps to 9 by its name. Source 9
// "Print" is new, but 9 is taken, so it is added as 10. Source 10 "Mail" is new too, finds 10
// taken by Print and becomes 11. Source 12 "Sort" is new, its number is free, and it stays 12.
void VMigratorFrom4x::MergeActionsByName() {
    ISQLDatabase& destination = Destination();
    // This server knows its actions by name and numbers them its own way: a source action is
    // the destination's of the same name, and one the destination lacks is added, under its
    // own number unless another action holds that. The map leads the grants to them.
    auto key = [](const String& name) { return std::u16string(name.ToLower().GetText()); };
    // Holds the lower-case name of each destination action with its Id, so names that differ only
    // in case count as the same action. It has to be complete before the first source row is
    // looked at, or an action the destination has could be added a second time.
    std::map<std::u16string, int32_t> byName;
    // The numbers in use are kept apart from the names, because two actions may share a name while
    // each still holds its own number. The highest one is tracked beside them so that a free
    // number can be found without a search.
    std::set<int32_t> taken;
    int32_t highest = 0;
    {
        VSQLRowSet ours(&destination, u"Action");
        // Takes -1 where the paged reads pass 256, since the names and numbers of all the
        // destination's actions are needed together. The enclosing braces let go of this row set
        // before the inserts begin.
        ours.Select(nullptr, nullptr, 0, -1);
        for (int i = 0; i < ours.GetRowCount(); ++i) {
            const int32_t id = ours.GetRow(i).GetField(u"Id").ValueInt();
            // When two destination actions have the same name, emplace keeps the first and ignores
            // the second, so source actions of that name lead to the first row read. The second
            // one's number still goes into the taken set below.
            byName.emplace(key(ours.GetRow(i).GetField(u"Name").Format()), id);
            taken.insert(id);
            highest = std::max(highest, id);
        }
    }
    // The presence of ParentId stands for the whole group of optional columns: ParentId,
    // SortOrder, ToolTip and TableItem are copied together or not at all. Each of them is still
    // checked by name on both sides before it is copied.
    const bool withOptional = SourceHasColumn(u"Action", u"ParentId");
    VIdMap& map = IdMap(u"Action");
    auto page = std::make_unique<VSQLRowSet>(&Source(), u"Action");
    page->Select(nullptr, nullptr, 0, 256);
    VSourceTextRepair text(Source(), *page->GetTable());
    int read = 0;
    int added = 0;
    int renumbered = 0;
    while (page->GetRowCount() > 0) {
        // The names have to be compared after this call, not before it. A name still in its stored
        // form could miss its partner in the destination, and the action would be added as a new
        // one.
        ApplyStoredText(text, *page);
        read += page->GetRowCount();
        for (int i = 0; i < page->GetRowCount(); ++i) {
            const Row& from = page->GetRow(i);
            const String name = from.GetField(u"Name").Format();
            const uint32_t sourceId = from.GetField(u"Id").Value();
            int32_t id = 0;
            // A match changes nothing in the destination: its description and type stay as they
            // are, and the source row gives only its number to the map. The cost is one lookup in
            // memory for each row, not a query as for the action types.
            if (const auto found = byName.find(key(name)); found != byName.end()) {
                id = found->second;
            } else {
                id = static_cast<int32_t>(sourceId);
                if (taken.count(id) > 0) {
                    // One above the highest number is free, because highest is never below any
                    // number in the taken set. The number may still be one that a later source
                    // action carries; that action then finds it taken and is given a new number in
                    // turn.
                    id = highest + 1;
                    ++renumbered;
                    if (m_log)
                        m_log->Printf("Action %s: its number %d is another action's here; it "
                                      "was added as %d.",
                                      name, static_cast<int>(sourceId), id);
                }
                // One row is inserted at a time, under the number settled above, so the row is in
                // the destination before the map or the name list points to it.
                VSQLRowSet inserted(&destination, u"Action");
                Row& to = *inserted.AddRow();
                to.GetField(u"Id").SetValue(id);
                auto take = [&](const char16_t* column) {
                    if (to.FindFieldIndex(column) != -1 && from.FindFieldIndex(column) != -1)
                        to.GetField(column) = from.GetField(column);
                };
                // The type number is copied without translation. That works because MergeActions
                // has already added the missing action types under their own numbers.
                for (const char16_t* column : {u"ActionTypeId", u"Name", u"Description"})
                    take(column);
                if (withOptional)
                    for (const char16_t* column :
                         {u"ParentId", u"SortOrder", u"ToolTip", u"TableItem"})
                        take(column);
                destination.Insert(inserted, 0, 1);
                // The new row has to be known to the lookups from now on. A second source action
                // of the same name then maps to this row instead of being added again, and a later
                // one with this number sees that it is taken. Without the new highest value, two
                // renumbered actions could be given the same number.
                byName.emplace(key(name), id);
                taken.insert(id);
                highest = std::max(highest, id);
                ++added;
            }
            // Reached for matched and added actions alike, even when both numbers are equal, since
            // step 30 looks up every ActionId here and would find no entry for an action left out.
            // An item that the map refuses is not taken over and is deleted at once.
            auto* item = new VIdMapItem{sourceId, id};
            if (!map.Insert(item))
                delete item;
        }
        auto next = std::make_unique<VSQLRowSet>(&Source(), u"Action");
        next->SelectNext(*page, 256);
        page = std::move(next);
    }
    if (m_log) {
        m_log->Printf("%s: %d records read", String(u"Action"), read);
        // Matched actions are not counted on their own but worked out: with 120 read and 15 added,
        // 4 of those renumbered, the line says 105, 15 and 4. A source action whose name was added
        // earlier in this run counts among the 105.
        m_log->Printf("Action: %d were the actions of their names here, %d were added (%d of "
                      "them under a new number).",
                      read - added, added, renumbered);
    }
    ReportStoredText(u"Action", text);
}

// Pairs source and destination objects by their place in the two results, not by Id, and
// overwrites the destination's rows with the source's values. With 3 source rows and 5 of the
// destination's, the last two keep their own values; with 6 and 4, the last two source rows find
// no place and are reported.
void VMigratorFrom4x::CopyDashboardObjects() {
    VSQLRowSet source(&Source(), u"DashboardObject");
    // One page of up to 256 rows is read on each side, with no loop over further pages as the
    // action merge has. The counts used below for pairing, progress and messages are those of
    // these pages.
    source.Select(nullptr, nullptr, 0, 256);
    VSourceTextRepair text(Source(), *source.GetTable());
    ApplyStoredText(text, source);
    VSQLRowSet seeded(&Destination(), u"DashboardObject");
    seeded.Select(nullptr, nullptr, 0, 256);
    // A source table of one column has nothing beyond that column to give, so the destination's
    // rows are then left as they are. The rows still count as read further down.
    if (source.GetRowDefinition()->GetFieldCount() > 1) {
        // The loop stops at the shorter of the two results, so neither index can run past its
        // rows. The values are changed in memory only; nothing is written to the destination until
        // Update.
        for (int i = 0; i < source.GetRowCount() && i < seeded.GetRowCount(); ++i) {
            CopyFieldsByName(source.GetRow(i), seeded.GetRow(i), 1);
        }
        // A single Update writes the changed rows together after the loop. It is skipped when
        // either side is empty, because then no pair was formed and there is nothing to write.
        if (seeded.GetRowCount() > 0 && source.GetRowCount() > 0)
            seeded.Update();
    }
    // All source rows that were read are added to the progress, including those that found no
    // place. CountRecords put the whole table into the total, so leaving them out here would keep
    // the progress from reaching its end.
    m_current += source.GetRowCount();
    Progress(nullptr);
    if (m_log)
        m_log->Printf("%s: %d records read", String(u"DashboardObject"), source.GetRowCount());
    ReportStoredText(u"DashboardObject", text);
    // Only the new company's own objects run; a source object beyond them has no place.
    if (source.GetRowCount() > seeded.GetRowCount()) {
        // Tells how many rows were left over: with 6 source rows and 4 in the destination, the
        // line says 2 of 6. Both numbers come from the pages read above.
        if (m_log)
            m_log->Printf("DashboardObject: %d of %d rows were not migrated: the new company has "
                          "no object in their place.",
                          source.GetRowCount() - seeded.GetRowCount(), source.GetRowCount());
        // Set outside the test for the logger, so the left-over rows mark the run even when nobody
        // logs. The migration goes on with the next step; nothing is thrown for them.
        m_error_flag = 1;
    }
}
