/*
 * Describes the tables of the 2.0 and 2.1 source databases as static data for the version table.
 * Each table is an array of fields closed by an entry with id -1; each release lists its tables in
 * the same way, and a root pairs that list with its count. Tables alike in both releases share one
 * array, so an edit there changes both. Where 2.1 has more columns, a macro holds the common
 * fields and the 2.1 array appends the rest. Only the two functions at the end are visible
 * outside.
 */
#include "migrator/from2x/Source2xCatalogue.h"

#include "data/VSQLDatum.h"

namespace {

// These go unchanged into the nullable place of a field entry, so 1 permits NULL and 0 forbids it.
constexpr int32_t kNull = 1;
constexpr int32_t kNotNull = 0;

// The parameters are not in the order of the entry: primary comes last here but stands before the
// type there. The one name fills both name places. Size stays 1 for types given without a length,
// so Field(3, u"BaseCurrency", TYPE_BIT, kNull) becomes {3, name, name, 0, TYPE_BIT, 1, 1}.
constexpr VSQLFieldEntry Field(int32_t id, const char16_t* name, int32_t type, int32_t nullable,
                               int32_t size = 1, int32_t primary = 0) {
    return {id, name, name, primary, type, nullable, size};
}
// Fits only a table whose key column is called Id; a key of another name has to be written out.
constexpr VSQLFieldEntry Key(int32_t id) {
    return {id, u"Id", u"Id", 1, TYPE_SEQUENCE, 0, 1};
}
// Table() passes on a bare pointer without a length, so the id -1 is the one sign of where the
// fields stop. An array without it would be read past its end.
constexpr VSQLFieldEntry End() {
    return {-1, nullptr, nullptr, 0, 0, 0, 0};
}

// The field arrays are not const because Table() takes a pointer to changeable entries. Within
// each array the ids count up from 0 in order, the key first.
VSQLFieldEntry g_currency[] = {
    Key(0),
    Field(1, u"CurrencyName", TYPE_CHAR, kNotNull, 255),
    Field(2, u"CurrencySymbol", TYPE_CHAR, kNull, 255),
    Field(3, u"BaseCurrency", TYPE_BIT, kNull),
    Field(4, u"Exchange", TYPE_REAL, kNull),
    End(),
};

// Fields 0 to 15, common to both releases. This is a macro because one array cannot be initialised
// from another; it ends without a comma, so each use adds its own before going on.
#define ZQ_USER_FIELDS_20                                                                          \
    Key(0), Field(1, u"LoginName", TYPE_CHAR, kNull, 255),                                         \
        Field(2, u"Password", TYPE_CHAR, kNull, 50), Field(3, u"FirstName", TYPE_CHAR, kNull, 50), \
        Field(4, u"LastName", TYPE_CHAR, kNull, 50), Field(5, u"Email", TYPE_CHAR, kNull, 50),     \
        Field(6, u"StartDate", TYPE_DATE, kNull), Field(7, u"Disabled", TYPE_BIT, kNull),          \
        Field(8, u"EmployeeId", TYPE_CHAR, kNull, 50), Field(9, u"TsRequired", TYPE_BIT, kNull),   \
        Field(10, u"AccessToReports", TYPE_BIT, kNull), Field(11, u"UserType", TYPE_INT, kNull),   \
        Field(12, u"HourlyRate", TYPE_MONEY, kNull),                                               \
        Field(13, u"HourlyRateCurrencyId", TYPE_INT, kNull),                                       \
        Field(14, u"SupervisorId", TYPE_INT, kNull), Field(15, u"DepartmentId", TYPE_INT, kNull)

VSQLFieldEntry g_users20[] = {ZQ_USER_FIELDS_20, End()};
// The additions start at id 16, right after the common fields, so ids 0 to 15 mean the same
// columns in both releases.
VSQLFieldEntry g_users21[] = {
    ZQ_USER_FIELDS_20,
    Field(16, u"Field1", TYPE_CHAR, kNull, 50),
    Field(17, u"Field2", TYPE_CHAR, kNull, 50),
    Field(18, u"Field3", TYPE_CHAR, kNull, 50),
    Field(19, u"EmployeeType", TYPE_INT, kNull),
    Field(20, u"ApprovalForward", TYPE_INT, kNull),
    End(),
};
#undef ZQ_USER_FIELDS_20

// Listed for 2.1 only. The key is called EmployeeTypeId, so Key() does not fit and its values are
// spelled out: primary, a sequence, not null.
VSQLFieldEntry g_employeeTypes[] = {
    {0, u"EmployeeTypeId", u"EmployeeTypeId", 1, TYPE_SEQUENCE, 0, 1},
    Field(1, u"Description", TYPE_CHAR, kNull, 50),
    End(),
};

VSQLFieldEntry g_departments[] = {
    Key(0),
    Field(1, u"DepartmentName", TYPE_CHAR, kNotNull, 50),
    Field(2, u"DepartmentCode", TYPE_CHAR, kNull, 50),
    Field(3, u"DepartmentAdminId", TYPE_INT, kNull),
    End(),
};

VSQLFieldEntry g_clients[] = {
    Key(0),
    Field(1, u"CompanyName", TYPE_CHAR, kNotNull, 50),
    Field(2, u"Address1", TYPE_CHAR, kNull, 50),
    Field(3, u"Address2", TYPE_CHAR, kNull, 50),
    Field(4, u"City", TYPE_CHAR, kNull, 50),
    Field(5, u"State", TYPE_CHAR, kNull, 50),
    Field(6, u"Zipcode", TYPE_CHAR, kNull, 50),
    Field(7, u"Country", TYPE_CHAR, kNull, 50),
    Field(8, u"Phone", TYPE_CHAR, kNull, 50),
    Field(9, u"Fax", TYPE_CHAR, kNull, 50),
    End(),
};

// Closed is an integer here but a bit in g_tasks and g_projectExpenseTypes, so code that handles
// the three alike must allow for both types.
VSQLFieldEntry g_projects[] = {
    Key(0),
    Field(1, u"ProjectCode", TYPE_CHAR, kNull, 50),
    Field(2, u"ProjectName", TYPE_CHAR, kNotNull, 255),
    Field(3, u"Description", TYPE_TEXT, kNull, 4000),
    Field(4, u"LeaderId", TYPE_INT, kNull),
    Field(5, u"ClientId", TYPE_INT, kNull),
    Field(6, u"Closed", TYPE_INT, kNull),
    Field(7, u"HourlyRate", TYPE_MONEY, kNull),
    Field(8, u"HourlyRateCurrencyId", TYPE_INT, kNull),
    Field(9, u"FixedCost", TYPE_MONEY, kNull),
    Field(10, u"FixedCostCurrencyId", TYPE_INT, kNull),
    Field(11, u"EstimatedHours", TYPE_REAL, kNull),
    Field(12, u"ProjectType", TYPE_INT, kNull),
    Field(13, u"DefaultProject", TYPE_BIT, kNull),
    End(),
};

// The two ids are plain nullable columns beside a key of their own, so this description rules out
// neither a missing side nor a repeated pair. The same holds for g_taskLists.
VSQLFieldEntry g_projectDepartments[] = {
    Key(0),
    Field(1, u"ProjectId", TYPE_INT, kNull),
    Field(2, u"DepartmentId", TYPE_INT, kNull),
    End(),
};

VSQLFieldEntry g_taskLists[] = {
    Key(0),
    Field(1, u"UserId", TYPE_INT, kNull),
    Field(2, u"TaskId", TYPE_INT, kNull),
    Field(3, u"AssignTypeId", TYPE_INT, kNull),
    End(),
};

VSQLFieldEntry g_tasks[] = {
    Key(0),
    Field(1, u"ProjectId", TYPE_INT, kNull),
    Field(2, u"TaskName", TYPE_CHAR, kNotNull, 255),
    Field(3, u"Description", TYPE_TEXT, kNull, 4000),
    Field(4, u"Closed", TYPE_BIT, kNull),
    Field(5, u"HourlyRate", TYPE_MONEY, kNull),
    Field(6, u"HourlyRateCurrencyId", TYPE_INT, kNull),
    Field(7, u"FixedCost", TYPE_MONEY, kNull),
    Field(8, u"FixedCostCurrencyId", TYPE_INT, kNull),
    Field(9, u"EstimatedHours", TYPE_REAL, kNull),
    Field(10, u"EstimatedStartDate", TYPE_DATE, kNull),
    Field(11, u"EstimatedEndDate", TYPE_DATE, kNull),
    Field(12, u"ActualEndDate", TYPE_DATE, kNull),
    Field(13, u"TaskCode", TYPE_CHAR, kNull, 50),
    End(),
};

// Start and end are the only columns besides the key that must have a value; a period may lack its
// due date.
VSQLFieldEntry g_reportPeriods[] = {
    Key(0),
    Field(1, u"StartDate", TYPE_DATE, kNotNull),
    Field(2, u"EndDate", TYPE_DATE, kNotNull),
    Field(3, u"DueDate", TYPE_DATE, kNull),
    Field(4, u"ReminderSent", TYPE_BIT, kNull),
    Field(5, u"OverdueSent", TYPE_BIT, kNull),
    End(),
};

#define ZQ_USER_PERIOD_FIELDS_20                                                                   \
    Key(0), Field(1, u"ReportPeriodId", TYPE_INT, kNull), Field(2, u"UserId", TYPE_INT, kNull),    \
        Field(3, u"LastSaved", TYPE_DATETIME, kNull), Field(4, u"ApprovalStatus", TYPE_INT, kNull)

VSQLFieldEntry g_userPeriods20[] = {ZQ_USER_PERIOD_FIELDS_20, End()};
// Paid takes id 5, the next after the common fields 0 to 4.
VSQLFieldEntry g_userPeriods21[] = {
    ZQ_USER_PERIOD_FIELDS_20,
    Field(5, u"Paid", TYPE_INT, kNull),
    End(),
};
#undef ZQ_USER_PERIOD_FIELDS_20

// Serves two tables in each release, ApprovalRequest and ApprovalHistory, so a field changed here
// changes in four places.
VSQLFieldEntry g_approvalRequests[] = {
    Key(0),
    Field(1, u"UserReportPeriodId", TYPE_INT, kNull),
    Field(2, u"ApproverId", TYPE_INT, kNull),
    Field(3, u"UpdateDate", TYPE_DATETIME, kNull),
    Field(4, u"ApprovalStatus", TYPE_INT, kNull),
    Field(5, u"SubmitedOn", TYPE_DATETIME, kNull),
    Field(6, u"Comments", TYPE_TEXT, kNull, 8000),
    End(),
};

// The price and its currency id are separate nullable columns, so a row may hold one without the
// other.
#define ZQ_TIMESHEET_FIELDS_20                                                                     \
    Key(0), Field(1, u"UserId", TYPE_INT, kNull), Field(2, u"TaskId", TYPE_INT, kNull),            \
        Field(3, u"Date", TYPE_DATE, kNull), Field(4, u"Hours", TYPE_REAL, kNull),                 \
        Field(5, u"BillablePrice", TYPE_MONEY, kNull),                                             \
        Field(6, u"BillableAmountCurrencyId", TYPE_INT, kNull)

VSQLFieldEntry g_timesheets20[] = {ZQ_TIMESHEET_FIELDS_20, End()};
VSQLFieldEntry g_timesheets21[] = {
    ZQ_TIMESHEET_FIELDS_20,
    Field(7, u"Comments", TYPE_TEXT, kNull, 8000),
    End(),
};
#undef ZQ_TIMESHEET_FIELDS_20

// Date has the type TYPE_DATETIME here, while the column of the same name in the timesheets is a
// TYPE_DATE without a time of day.
VSQLFieldEntry g_projectNotes[] = {
    Key(0),
    Field(1, u"UserId", TYPE_INT, kNull),
    Field(2, u"TaskId", TYPE_INT, kNull),
    Field(3, u"Date", TYPE_DATETIME, kNull),
    Field(4, u"Subject", TYPE_CHAR, kNull, 255),
    Field(5, u"Note", TYPE_TEXT, kNull, 8000),
    End(),
};

// The 2.x lists call this table SystemInfo; the version walk reads SystemInformation in the
// destination, so the two names are not interchangeable.
VSQLFieldEntry g_systemInfo[] = {
    Key(0),
    Field(1, u"ReportPeriodTypeId", TYPE_INT, kNull),
    Field(2, u"ReportDueDayId", TYPE_INT, kNull),
    Field(3, u"ApprovalTypeId", TYPE_INT, kNull),
    Field(4, u"SmtpServer", TYPE_CHAR, kNull, 255),
    Field(5, u"SmtpPort", TYPE_INT, kNull),
    End(),
};

VSQLFieldEntry g_projectExpenseTypes[] = {
    Key(0),
    Field(1, u"ProjectId", TYPE_INT, kNull),
    Field(2, u"ExpenseType", TYPE_CHAR, kNull, 255),
    Field(3, u"Description", TYPE_CHAR, kNull, 255),
    Field(4, u"Closed", TYPE_BIT, kNull),
    End(),
};

VSQLFieldEntry g_expenses[] = {
    Key(0),
    Field(1, u"ExpenseDate", TYPE_DATE, kNull),
    Field(2, u"ExpenseTypeId", TYPE_INT, kNull),
    Field(3, u"UserId", TYPE_INT, kNull),
    Field(4, u"ExpenseCurrencyId", TYPE_INT, kNull),
    Field(5, u"ExpenseAmount", TYPE_MONEY, kNull),
    Field(6, u"Comments", TYPE_TEXT, kNull, 8000),
    End(),
};

// Described for the version probe, which selects from it.
VSQLFieldEntry g_reminders[] = {
    Key(0),
    Field(1, u"Disabled", TYPE_BIT, kNull),
    Field(2, u"SendOn", TYPE_INT, kNull),
    End(),
};

// The entry keeps only the pointer, so the field array must live as long as the list; the static
// arrays above do. The members after the fields stay null: an entry made here tells no more than a
// table's name and columns.
constexpr VSQLCatalogEntry Table(int32_t id, const char16_t* name, VSQLFieldEntry* fields) {
    return {id, SQL_KIND_TABLE, name, name, fields, {nullptr}, nullptr, nullptr, nullptr, nullptr};
}
// Closes a table list as End() closes a field list, again by the id -1.
constexpr VSQLCatalogEntry EndEntry() {
    return {-1,        SQL_KIND_TABLE, nullptr, nullptr, nullptr,
            {nullptr}, nullptr,        nullptr, nullptr, nullptr};
}

// A table's id is its position in this list and holds for this release only.
const VSQLCatalogEntry g_entries20[] = {
    Table(0, u"CurrencyInfo", g_currency),
    Table(1, u"UserInfo", g_users20),
    Table(2, u"Department", g_departments),
    Table(3, u"ClientInfo", g_clients),
    Table(4, u"ProjectInfo", g_projects),
    Table(5, u"TaskInfo", g_tasks),
    Table(6, u"ReportPeriod", g_reportPeriods),
    Table(7, u"UserReportPeriod", g_userPeriods20),
    Table(8, u"ApprovalRequest", g_approvalRequests),
    Table(9, u"Timesheet", g_timesheets20),
    Table(10, u"ProjectNote", g_projectNotes),
    Table(11, u"ProjectDepartment", g_projectDepartments),
    Table(12, u"TaskList", g_taskLists),
    Table(13, u"SystemInfo", g_systemInfo),
    Table(14, u"ProjectExpenseType", g_projectExpenseTypes),
    Table(15, u"Expense", g_expenses),
    Table(16, u"ApprovalHistory", g_approvalRequests),
    Table(17, u"RemNotify", g_reminders),
    EndEntry(),
};

// EmployeeType at 6 pushes the later tables up by one: ReportPeriod is 6 in 2.0 but 7 here,
// RemNotify 17 but 18. A table id from one release must therefore not be used with the other; the
// names agree.
const VSQLCatalogEntry g_entries21[] = {
    Table(0, u"CurrencyInfo", g_currency),
    Table(1, u"UserInfo", g_users21),
    Table(2, u"Department", g_departments),
    Table(3, u"ClientInfo", g_clients),
    Table(4, u"ProjectInfo", g_projects),
    Table(5, u"TaskInfo", g_tasks),
    Table(6, u"EmployeeType", g_employeeTypes),
    Table(7, u"ReportPeriod", g_reportPeriods),
    Table(8, u"UserReportPeriod", g_userPeriods21),
    Table(9, u"ApprovalRequest", g_approvalRequests),
    Table(10, u"Timesheet", g_timesheets21),
    Table(11, u"ProjectNote", g_projectNotes),
    Table(12, u"ProjectDepartment", g_projectDepartments),
    Table(13, u"TaskList", g_taskLists),
    Table(14, u"SystemInfo", g_systemInfo),
    Table(15, u"ProjectExpenseType", g_projectExpenseTypes),
    Table(16, u"Expense", g_expenses),
    Table(17, u"ApprovalHistory", g_approvalRequests),
    Table(18, u"RemNotify", g_reminders),
    EndEntry(),
};

// The counts leave out the closing entry: ids 0 to 17 make 18, ids 0 to 18 make 19. Nothing checks
// them at compile time, so they must be changed together with the lists.
const VSQLCatalogRoot g_source20{g_entries20, 18};
const VSQLCatalogRoot g_source21{g_entries21, 19};

} // namespace

// Returns the same static object on each call, which lets the version table store its address.
const VSQLCatalogRoot& GetSource20Catalogue() {
    return g_source20;
}

const VSQLCatalogRoot& GetSource21Catalogue() {
    return g_source21;
}
