// A synthetic 2.1 database on SQLite migrated into a new company on each product: keys are
// translated through the id maps, duplicate names are made unique and logged, a row the new
// schema refuses ends the run, and the migrated users sign in through the business layer. 2.0 and
// 2.1 databases also go through the library's entry, which recognises the release and creates
// the destination itself.
#include "app/VSystemContext.h"
#include "business/base/VBLClock.h"
#include "business/organisation/VBLUserTimesheetPeriod.h"
#include "business/people/VBLUser.h"
#include "business/people/VBLUserLogin.h"
#include "business/timesheet/VBLTimesheet.h"
#include "data/VSQLQuery.h"
#include "migrator/MigratorDbSupport.h"
#include "migrator/engine/MigratorExports.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/engine/VersionTable.h"
#include "migrator/from2x/Source2xCatalogue.h"
#include "migrator/from2x/VMigrator23.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The tables of both releases as the migrator reads them.
const char kSharedTables[] = R"SQL(
CREATE TABLE CurrencyInfo (Id INTEGER PRIMARY KEY, CurrencyName VARCHAR(255) NOT NULL,
  CurrencySymbol VARCHAR(255), BaseCurrency INTEGER, Exchange REAL);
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
CREATE TABLE ApprovalRequest (Id INTEGER PRIMARY KEY, UserReportPeriodId INTEGER,
  ApproverId INTEGER, UpdateDate DATETIME, ApprovalStatus INTEGER, SubmitedOn DATETIME,
  Comments TEXT);
CREATE TABLE RemNotify (Id INTEGER PRIMARY KEY, Disabled INTEGER, SendOn INTEGER);
CREATE TABLE ApprovalHistory (Id INTEGER PRIMARY KEY, UserReportPeriodId INTEGER,
  ApproverId INTEGER, UpdateDate DATETIME, ApprovalStatus INTEGER, SubmitedOn DATETIME,
  Comments TEXT);
CREATE TABLE SystemInfo (Id INTEGER PRIMARY KEY, ReportPeriodTypeId INTEGER,
  ReportDueDayId INTEGER, ApprovalTypeId INTEGER, SmtpServer VARCHAR(255), SmtpPort INTEGER);
CREATE TABLE ProjectNote (Id INTEGER PRIMARY KEY, UserId INTEGER, TaskId INTEGER, Date DATETIME,
  Subject VARCHAR(255), Note TEXT);
CREATE TABLE ProjectExpenseType (Id INTEGER PRIMARY KEY, ProjectId INTEGER,
  ExpenseType VARCHAR(255), Description VARCHAR(255), Closed INTEGER);
CREATE TABLE Expense (Id INTEGER PRIMARY KEY, ExpenseDate DATE, ExpenseTypeId INTEGER,
  UserId INTEGER, ExpenseCurrencyId INTEGER, ExpenseAmount NUMERIC, Comments TEXT);
)SQL";

// The 2.1 tables of its own, with rows that exercise each conversion.
const char kSource21[] = R"SQL(
CREATE TABLE EmployeeType (EmployeeTypeId INTEGER PRIMARY KEY, Description VARCHAR(50));
CREATE TABLE UserInfo (Id INTEGER PRIMARY KEY, LoginName VARCHAR(255), Password VARCHAR(50),
  FirstName VARCHAR(50), LastName VARCHAR(50), Email VARCHAR(50), StartDate DATE,
  Disabled INTEGER, EmployeeId VARCHAR(50), TsRequired INTEGER, AccessToReports INTEGER,
  UserType INTEGER, HourlyRate NUMERIC, HourlyRateCurrencyId INTEGER, SupervisorId INTEGER,
  DepartmentId INTEGER, Field1 VARCHAR(50), Field2 VARCHAR(50), Field3 VARCHAR(50),
  EmployeeType INTEGER, ApprovalForward INTEGER);
CREATE TABLE UserReportPeriod (Id INTEGER PRIMARY KEY, ReportPeriodId INTEGER, UserId INTEGER,
  LastSaved DATETIME, ApprovalStatus INTEGER, Paid INTEGER);
CREATE TABLE Timesheet (Id INTEGER PRIMARY KEY, UserId INTEGER, TaskId INTEGER, Date DATE,
  Hours REAL, BillablePrice NUMERIC, BillableAmountCurrencyId INTEGER, Comments TEXT);
INSERT INTO CurrencyInfo VALUES (1, 'Dollar', 'USD', 1, 1.0), (2, 'Euro', 'EUR', 0, 0.9),
  (3, 'Euro', 'EU2', 0, 0.91), (4, 'Pound', 'GBP', 0, 0.8);
INSERT INTO EmployeeType VALUES (1, 'Staff'), (2, 'Staff'), (3, 'Contractor');
INSERT INTO UserInfo VALUES
  (1, 'admin', 'secret', 'Ada', 'Boss', 'ada@example.com', '2001-02-03', 0, 'E1', 1, 1, 0, 10, 1, -1, 3, NULL, NULL, NULL, NULL, NULL),
  (2, 'root', 'rootpw', 'Sys', 'root', NULL, NULL, 0, NULL, 0, 0, 0, NULL, NULL, -1, 3, NULL, NULL, NULL, NULL, NULL),
  (3, 'zvnadmin', 'zvnpw', 'ZVN', 'Admin', NULL, NULL, 0, NULL, 0, 0, 2, NULL, NULL, -1, -1, NULL, NULL, NULL, NULL, NULL),
  (10, 'jdoe', 'pass1', 'John', 'Smith', 'john@example.com', '2002-05-06', 0, 'E10', 1, 0, 2, 50, 2, 1, 1, 'a', 'b', 'c', 2, 11),
  (11, 'Jdoe', 'pass2', 'John ', 'Smith', NULL, NULL, 0, NULL, 0, 1, 1, NULL, NULL, 10, 2, NULL, NULL, NULL, NULL, NULL),
  (12, NULL, 'hidden12', 'Mary', 'Major', NULL, NULL, 1, NULL, 1, 0, 2, NULL, NULL, 1, -1, NULL, NULL, NULL, 9, NULL),
  (13, 'cher', NULL, 'Cher', NULL, NULL, NULL, 0, NULL, 0, 0, 3, NULL, NULL, 77, -1, NULL, NULL, NULL, NULL, NULL);
INSERT INTO Department VALUES (1, 'Sales', 'S1', 10), (2, 'Sales', 'S2', NULL),
  (3, 'Support', 'SU', 1);
INSERT INTO ClientInfo VALUES (1, 'Acme', '1 Road', NULL, 'Town', NULL, NULL, NULL, NULL, NULL),
  (2, 'Sales', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO ProjectInfo VALUES
  (1, 'P1', 'Alpha', printf('%.300c', 'x'), 10, 1, 0, 75, 2, NULL, NULL, 100, 2, 0),
  (2, 'P2', 'Alpha', NULL, NULL, 0, 0, NULL, NULL, NULL, NULL, NULL, 0, 1),
  (3, 'P3', 'Beta', NULL, 99, 5, 1, NULL, NULL, NULL, NULL, NULL, 1, 0),
  (4, 'P4', 'Gamma', NULL, NULL, -1, 0, NULL, NULL, NULL, NULL, NULL, 7, 0),
  (5, 'P5', 'Delta', NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, 0);
INSERT INTO ProjectDepartment VALUES (1, 3, 1), (2, 3, 3), (3, 3, 3), (4, 3, 42);
INSERT INTO TaskList VALUES (1, 10, 1, 1), (2, 11, 2, 1), (3, 10, 2, 1), (4, 13, 1, 2),
  (5, 99, 1, 1), (6, 13, 4, 1), (7, 10, 4, 2), (8, 13, 1, 2);
INSERT INTO TaskInfo VALUES
  (1, 1, 'Design', NULL, 0, NULL, NULL, NULL, NULL, 8, NULL, NULL, '2003-05-31', 'T1'),
  (2, 1, 'Design ', NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'T2'),
  (3, 2, 'Design', NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'T3'),
  (4, 3, 'Build', NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'T4');
INSERT INTO ReportPeriod VALUES (1, '2003-06-01', '2003-06-07', '2003-06-09', 1, 0),
  (2, '2003-06-15', '2003-06-21', '2003-06-23', 0, 0),
  (3, '2003-06-22', '2003-06-28', '2003-06-30', 0, 0);
INSERT INTO UserReportPeriod VALUES (1, 1, 10, '2003-06-07 17:00:00', 0, 1),
  (2, 2, 10, NULL, 1, NULL), (3, 3, 10, NULL, 2, 0), (4, 1, 11, NULL, NULL, NULL),
  (5, 2, 11, NULL, 5, NULL), (6, 1, 99, NULL, 1, NULL);
INSERT INTO SystemInfo VALUES (1, 4, 3, 1, 'mail.example.com', 2525);
INSERT INTO ProjectNote VALUES (1, 10, 1, '2002-03-04 10:00:00', 'Kickoff', ' notes '),
  (2, 10, 1, '2002-03-04 11:00:00', NULL, 'second'), (3, 10, 1, '2002-03-04 12:00:00', 'Third', NULL),
  (4, 11, 4, '1899-12-31 09:30:00', 'Old', 'x'), (5, 11, 4, '2002-01-01 00:00:00', NULL, NULL);
INSERT INTO Timesheet VALUES (1, 10, 1, '2003-06-03', 4, 200, 1, '  first  '),
  (2, 10, 1, '2003-06-03', 2, 150, 1, NULL), (3, 10, 4, '2003-06-03', 3, 90, NULL, '   '),
  (4, 10, 1, '2003-06-10', 5, 250, 1, NULL), (5, 10, 1, '2003-06-16', 6, 450, 2, NULL),
  (6, 10, 1, '2003-07-01', 1, NULL, NULL, NULL), (7, 10, 1, '2003-06-11', 0, 7, 1, NULL);
INSERT INTO ApprovalRequest VALUES
  (1, 1, 1, '2003-03-03 10:00:00', 2, '2003-03-02 10:00:00', 'redo'),
  (2, 1, 11, '2003-03-05 10:00:00', 0, '2003-06-07 17:00:00', NULL),
  (3, 2, 1, NULL, 1, '2003-06-21 12:00:00', NULL), (4, 1, 77, NULL, 0, '2003-06-08 09:00:00', NULL);
INSERT INTO ApprovalHistory VALUES
  (1, 3, 1, '2003-06-29 10:00:00', 2, '2003-06-28 09:00:00', 'too many hours'),
  (2, 6, 1, '2003-06-29 10:00:00', 1, '2003-06-28 09:00:00', NULL),
  (3, 2, 77, '2003-06-29 10:00:00', 1, '2003-06-28 09:00:00', NULL);
INSERT INTO UserReportPeriod VALUES (7, 2, 13, NULL, 0, NULL);
INSERT INTO ReportPeriod VALUES (4, '2003-06-01', '2003-06-10', '2003-06-12', 0, 0);
INSERT INTO UserReportPeriod VALUES (8, 4, 11, '2003-06-10 18:00:00', 1, NULL);
INSERT INTO RemNotify VALUES (1, 1, 1), (2, 0, 2), (4, 1, 3);
INSERT INTO ProjectExpenseType VALUES (1, 1, 'Travel ', 'A', 0), (2, 1, 'Meals', NULL, 0),
  (3, 3, 'Travel', 'B', 0);
INSERT INTO Expense VALUES (1, '2003-06-02', 1, 10, 1, 12.5, 'taxi'),
  (2, '2003-06-23', 3, 10, 2, 30, NULL), (3, '2003-06-03', 2, 11, 1, 8, 'lunch'),
  (4, '2003-07-15', 1, 10, 1, 99, 'outside'), (5, '2003-06-04', 1, 12, 1, 5, NULL),
  (6, '2003-06-16', 2, 13, 1, 4, NULL);
)SQL";

// The 2.0 tables of its own: no employee types, no extra user fields, no paid flag, no comments.
const char kSource20[] = R"SQL(
CREATE TABLE UserInfo (Id INTEGER PRIMARY KEY, LoginName VARCHAR(255), Password VARCHAR(50),
  FirstName VARCHAR(50), LastName VARCHAR(50), Email VARCHAR(50), StartDate DATE,
  Disabled INTEGER, EmployeeId VARCHAR(50), TsRequired INTEGER, AccessToReports INTEGER,
  UserType INTEGER, HourlyRate NUMERIC, HourlyRateCurrencyId INTEGER, SupervisorId INTEGER,
  DepartmentId INTEGER);
CREATE TABLE UserReportPeriod (Id INTEGER PRIMARY KEY, ReportPeriodId INTEGER, UserId INTEGER,
  LastSaved DATETIME, ApprovalStatus INTEGER);
CREATE TABLE Timesheet (Id INTEGER PRIMARY KEY, UserId INTEGER, TaskId INTEGER, Date DATE,
  Hours REAL, BillablePrice NUMERIC, BillableAmountCurrencyId INTEGER);
INSERT INTO CurrencyInfo VALUES (1, 'Dollar', 'USD', 1, 1.0);
INSERT INTO UserInfo VALUES
  (1, 'admin', 'secret', 'Ada', 'Boss', NULL, NULL, 0, NULL, 1, 1, 0, NULL, NULL, -1, -1),
  (2, 'root', 'rootpw', 'Sys', 'root', NULL, NULL, 0, NULL, 0, 0, 0, NULL, NULL, -1, -1),
  (10, 'ann', 'pw', 'Ann', 'Old', NULL, NULL, 0, 'E10', 1, 0, 2, NULL, NULL, 1, -1);
INSERT INTO ProjectInfo VALUES
  (1, 'P1', 'Alpha', NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, 0, 0);
INSERT INTO TaskInfo VALUES
  (1, 1, 'Design', NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'T1');
INSERT INTO ReportPeriod VALUES (1, '2003-06-01', '2003-06-07', '2003-06-09', 0, 0);
INSERT INTO UserReportPeriod VALUES (1, 1, 10, NULL, 1);
INSERT INTO Timesheet VALUES (1, 10, 1, '2003-06-02', 7.5, 150, 1);
)SQL";

// Categories and project templates as 2.1 kept them; the current schema has neither.
const char kCategoriesAndTemplates[] = R"SQL(
CREATE TABLE CategoryGroups (Id INTEGER PRIMARY KEY, CategoryGroups VARCHAR(50),
  Required INTEGER, AllowMultiSelection INTEGER, Comments TEXT);
CREATE TABLE Categories (Id INTEGER PRIMARY KEY, CategoryGroupId INTEGER,
  CategoryName VARCHAR(50), Comments TEXT);
CREATE TABLE TaskCategories (TaskId INTEGER, CategoryId INTEGER);
CREATE TABLE ProjectTemplate (Id INTEGER PRIMARY KEY, ProjectName VARCHAR(255),
  Description TEXT, HourlyRate NUMERIC, FixedCost NUMERIC, EstimatedHours REAL,
  HourlyRateCurrencyId INTEGER, FixedCostCurrencyId INTEGER);
CREATE TABLE TaskTemplate (Id INTEGER PRIMARY KEY, ProjectId INTEGER, TaskName VARCHAR(255),
  Description TEXT, HourlyRate NUMERIC, FixedCost NUMERIC, EstimatedHours REAL,
  HourlyRateCurrencyId INTEGER, FixedCostCurrencyId INTEGER);
CREATE TABLE ExpenseTypeTemplate (ProjectId INTEGER, ExpenseType VARCHAR(255));
INSERT INTO CategoryGroups VALUES (1, ' Phase ', 1, 0, NULL), (2, 'Kind', 0, 1, 'what');
INSERT INTO Categories VALUES (1, 1, 'Design', NULL), (2, 1, 'Build', NULL), (3, 2, 'Fix', NULL);
INSERT INTO TaskCategories VALUES (1, 1), (1, 1), (4, 3), (2, 2);
INSERT INTO ProjectTemplate VALUES (1, 'Bridge', 'A bridge', 80, NULL, 100, 1, NULL);
INSERT INTO TaskTemplate VALUES (1, 1, 'Survey', NULL, NULL, NULL, 8, NULL, NULL),
  (2, 1, 'Pour', NULL, NULL, NULL, 40, NULL, NULL);
)SQL";

// A login name longer than the current schema's column.
const char kOverlongLogin[] = R"SQL(
INSERT INTO UserInfo VALUES (14, 'a-login-name-of-sixty-characters-that-no-longer-fits-anywhere',
  'toolong', 'Long', 'Name', NULL, NULL, 0, NULL, 0, 0, 2, NULL, NULL, -1, -1, NULL, NULL, NULL, NULL, NULL),
  (15, 'after', 'p', 'After', 'Wards', NULL, NULL, 0, NULL, 0, 0, 2, NULL, NULL, -1, -1, NULL, NULL, NULL, NULL, NULL);
)SQL";

// The 2.x database through the catalogue of its release.
class OpenedSource {
public:
    // The order of the calls matters: the database is opened, told which tables its release has
    // and checked against them, and only then wrapped in the proxy. The proxy is built from the
    // addresses of the database and the two mutexes, so all three have to stay in place for as
    // long as it exists.
    OpenedSource(const Vantrel::String& connectionString, int version) {
        m_database.Open(u"", connectionString.GetText(), 1);
        // Only the value 2 selects the 2.0 catalogue. Every other number selects the 2.1 one,
        // which the tests ask for with 3.
        m_database.AttachCatalogue(
            (version == 2 ? GetSource20Catalogue() : GetSource21Catalogue()).entries);
        m_database.CheckSchema();
        m_proxy = std::make_unique<VSQLDatabaseProxy>(&m_database, &m_reader, &m_lock, 0, 1);
    }
    // The proxy holds the address of the database, so it goes before the connection is closed.
    // Member destruction alone would come too late, because the members are destroyed only after
    // this body, and with it Close, has run.
    ~OpenedSource() {
        m_proxy.reset();
        m_database.Close();
    }
    // The reference is good only while this object lives. Where the object is a local, as in
    // Migrate, nothing may keep the reference after the function returns.
    VSQLDatabaseProxy& Db() { return *m_proxy; }

private:
    // The proxy is declared last and is therefore destroyed first. The database and the mutexes it
    // points to must stay above it.
    VSQLDatabase m_database;
    VMutex m_reader;
    VMutex m_lock;
    std::unique_ptr<VSQLDatabaseProxy> m_proxy;
};

// Says what ended a run that was expected to go on.
void Describe(const std::string& console) {
    // The bare throw raises again the exception that is being handled, so the two handlers can
    // tell its type without a parameter. That works only when the function is called from inside a
    // catch block; with no exception in flight it would end the process. An exception of neither
    // type passes through to the caller's own caller.
    try {
        throw;
    } catch (const VException& e) {
        std::cerr << e.GetCode() << " " << Vantrel::WideToUtf8(e.GetMessage()).GetText() << "\n"
                  << console;
    } catch (const Vantrel::Exception& e) {
        std::cerr << e.GetCode() << "\n" << console;
    }
}

// The two ends as the engine would hand them over.
class FixtureContext : public VMigrationContext {
public:
    // The version defaults to 3, the number the tests use for a 2.1 source; a 2.0 source has to
    // pass 2. Both databases are kept as references, so they must outlive the context, and the
    // context must outlive the migrator's use of it. The runs therefore detach it with
    // SetContext(nullptr) before it goes out of scope.
    FixtureContext(VLogger* log, ISQLDatabase& source, ISQLDatabase& destination, int version = 3)
        : VMigrationContext(log), m_source(source), m_destination(destination), m_version(version) {
    }
    ISQLDatabase* SourceDatabase() override { return &m_source; }
    ISQLDatabase* DestinationDatabase() override { return &m_destination; }
    int SourceVersion() override { return m_version; }

private:
    ISQLDatabase& m_source;
    ISQLDatabase& m_destination;
    int m_version;
};

// The callbacks are plain functions whose parameters carry no pointer to a test object, so what
// they receive has to be gathered in variables outside the fixtures. These lists live as long as
// the process and are shared by the tests that register the callbacks, whose SetUp empties them.
std::vector<std::string> g_texts;
// One entry for each call of the error callback, with the message and the details joined by a bar.
// The size of the list is therefore the number of errors reported in a run.
std::vector<std::string> g_errors;

void KeepProgress(const char16_t* text, int, int) {
    // A call without a text adds nothing, so positions in the list count texts and not calls. The
    // two numbers that come with a call are ignored.
    if (text)
        g_texts.push_back(Vantrel::WideToUtf8(text).GetText());
}

void KeepError(const char16_t* message, const char16_t* details) {
    // The bar lets a test compare message and details in one string, as the test of a destination
    // that already holds users does, or search either part of it.
    g_errors.push_back(std::string(Vantrel::WideToUtf8(message).GetText()) + "|" +
                       Vantrel::WideToUtf8(details).GetText());
}

std::string Utf8(const Vantrel::String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

// The parameter is the product of the destination; the source is SQLite whatever the parameter is.
// Migrate leaves the databases, the opened company and the migrator in members, so a test can go
// on asking for rows and id maps after the run, even when the run ended in an exception.
class DbMigrator23 : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER();
        // The lists still hold the texts of the test that ran before. Without this the checks on
        // the number of errors, and on the first five progress texts, would count another run's
        // calls.
        g_texts.clear();
        g_errors.clear();
    }

    // Runs the migrator from the source into a new company; the console output comes back.
    std::string Migrate(const TestScripts& sourceScripts, bool& result, int version = 3) {
        // The scripts run in the order given. The shared tables must come first, because the
        // scripts of each release insert rows into them, and a script with extra rows must follow
        // the one that creates its table.
        source = std::make_unique<TestDatabase>(Product::SQLite, sourceScripts);
        destination = std::make_unique<TestDatabase>(GetParam(), NewCompany(GetParam()));
        // This connection is a local and closes when the function returns, whereas the company
        // below is a member and stays open for the queries of the test. No test can therefore read
        // the source through it afterwards.
        OpenedSource opened(source->ConnectionString(), version);
        company = std::make_unique<OpenedCompany>(destination->ConnectionString());
        // The context refers to both open databases and is itself a local. The migrator, a member,
        // outlives it, which is why each way out of this function takes the context away again.
        FixtureContext context(log.Get(), opened.Db(), company->Db(), version);
        // The migrator is kept after the run because its id maps are the only link between the
        // keys in the fixture scripts and the keys the destination gave out. UserOf and the
        // FindMapped calls in the tests depend on it.
        migrator = std::make_unique<VMigrator23>(VModuleHandle{}, log.Get());
        migrator->SetContext(&context);
        migrator->SetProgressCallback(KeepProgress);
        migrator->SetErrorCallback(KeepError);
        // GoogleTest allows one capture of the standard output at a time, so each way out has to
        // end this one by fetching its text. A capture left open would stop the next test that
        // starts one.
        testing::internal::CaptureStdout();
        try {
            result = migrator->Execute();
        } catch (...) {
            // On failure the capture is ended first, so that Describe can print the console text.
            // The flag is read before the context is detached, and Describe runs while the
            // exception is still being handled, as it needs. The last throw passes the same
            // exception on to the test. The caller's result keeps its earlier value, since Execute
            // returned none.
            const std::string console = testing::internal::GetCapturedStdout();
            errorFlag = migrator->GetErrorFlag();
            // Unwinding destroys the context as soon as the exception leaves this function, so the
            // pointer is withdrawn before the throw.
            migrator->SetContext(nullptr);
            Describe(console);
            throw;
        }
        // The copy in the member is what a test looks at; asking the migrator after this function
        // has returned would give the cleared value.
        errorFlag = migrator->GetErrorFlag();
        // Setting a context clears the flags.
        migrator->SetContext(nullptr);
        return testing::internal::GetCapturedStdout();
    }

    // The first column's values of the query's rows, as texts.
    std::vector<std::string> Column(const char16_t* sql) {
        // The query goes through the company's own database layer, whereas Number uses the test
        // database's separate connection. The values come back in row order and are compared by
        // position, so a query that can return several rows needs an ORDER BY. A test that wants
        // several columns joins them with || into one text.
        VSQLRowSet rows;
        company->Db().SelectManual(rows, sql, 0, -1, {});
        std::vector<std::string> values;
        // A null field becomes an empty text: the heads of the three departments come back as an
        // id, an empty text and an id, because the second has no head in the source.
        for (int i = 0; i < rows.GetRowCount(); ++i)
            values.push_back(Utf8(rows.GetRow(i).GetFieldAt(0).Format()));
        return values;
    }
    long long Number(const std::string& sql) {
        // The statement has to yield a single number, such as a count or one key. It needs only
        // the destination, not the opened company.
        return destination->Kept().Exec(Vantrel::Utf8ToWide(sql.c_str()).GetText());
    }
    // The destination user that a source user became.
    int32_t UserOf(uint32_t sourceId) {
        // A source key without a mapping gives -1, which is not the key of a user in these tests,
        // so a comparison fails with a readable value and nothing is dereferenced. The function
        // needs a migrator and can therefore be called only after Migrate has created one.
        return FindMapped(migrator->GetUserIdMap(), sourceId).value_or(-1);
    }

    // Members are destroyed from the bottom up: first the migrator, then the company's connection,
    // then the two databases and last the log. The migrator was given the log's pointer and the
    // connection belongs to the destination, so this order of declaration has to be kept.
    TemporaryLog log;
    std::unique_ptr<TestDatabase> source;
    std::unique_ptr<TestDatabase> destination;
    std::unique_ptr<OpenedCompany> company;
    std::unique_ptr<VMigrator23> migrator;
    // Taken from the migrator before its context is removed, both after a finished run and after
    // an exception.
    int errorFlag = 0;
};

TEST_P(DbMigrator23, CopiesPeopleAndUnitsWithNewKeysAndUniqueNames) {
    // It starts as true although false is expected, so a run that never set it would be noticed.
    bool result = true;
    const std::string console = Migrate({kSharedTables, kSource21}, result);
    // Names were changed and a login dropped: the run counts as not successful.
    EXPECT_FALSE(result);
    EXPECT_EQ(errorFlag, 1);

    // The fixed step texts in order, each copy ending its ten-digit counter.
    const std::vector<std::string> steps = {"Initializing the Migrator...",
                                            "Getting Database Defaults...",
                                            "Migrating Currency Information...",
                                            "Migrating User Information...",
                                            "Copying employee types...",
                                            "Updating Administrator information...",
                                            "Migrating User data...",
                                            "Setting up User Login Information...",
                                            "Migrating Supervisors...",
                                            "Migrating Department Information...",
                                            "Updating Department Heads...",
                                            "Migrating Client Information...",
                                            "Configuring Clients for Timesheet use...",
                                            "Migrating Project Information...",
                                            "Setting up Project Hierarchies...",
                                            "Migrating Task Information...",
                                            "Migrating Journals...",
                                            "Setting Task Rate Table...",
                                            "Creating User's Task Rate Histories...",
                                            "Setting up Assignments ...",
                                            "Setup Task Favorites ...",
                                            "Migrating Expense Information...",
                                            "Migrating Expense Types...",
                                            "Migrating Expenses...",
                                            "Migrating System Information...",
                                            "Migrating Report Period Types...",
                                            "Migrating Timesheet Information...",
                                            "Migrating Report Periods...",
                                            "Migrating Approval Information...",
                                            "Migrating Approval Requests...",
                                            "Migrating Approval History...",
                                            "Updating Hierarchy Information...",
                                            "Done Migrating..."};
    // Each search starts where the step before it was found, so the texts must appear in the
    // listed order; other output may stand between them. The assertion inside the loop stops at
    // the first step that is not found, because the position would be of no use for the next
    // search.
    size_t at = 0;
    for (const std::string& step : steps) {
        const size_t found = console.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << console;
        at = found;
    }
    // The counter is ten characters wide and is redrawn in place: ten backspaces lead back to its
    // start and the next number, padded on the left with blanks, overwrites the last one. Four
    // currency rows thus give ten blanks, then four pairs of backspaces and number from 1 to 4,
    // then the line break.
    const std::string tenBack(10, '\b');
    EXPECT_NE(console.find("Migrating Currency Information...          " + tenBack + "         1" +
                           tenBack + "         2" + tenBack + "         3" + tenBack +
                           "         4\n"),
              std::string::npos)
        << console;
    // Users other than the administrator and root: 3, 10, 11, 12, 13.
    EXPECT_NE(console.find("Migrating User data...          " + tenBack + "         5\n"),
              std::string::npos);

    // Only the first five texts are compared. The list begins with the currencies because the
    // migrator is called directly here; in a run through the library's entry the engine's own
    // texts come before them.
    const std::vector<std::string> texts(g_texts.begin(), g_texts.begin() + 5);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Migrating Currency Info", "Migrating Employee Types", "Migrating Users",
                         "Migrating Logins", "Migrating Timesheet Permissions"}));

    // Currencies: the base row takes the source base's name, the others are new, one rate each.
    EXPECT_EQ(Column(u"SELECT Name FROM CurrencyInfo ORDER BY Id"),
              (std::vector<std::string>{"Dollar", "Euro", "Euro(2)", "Pound"}));
    // The three currencies besides the base each get one rate, dated before every day on which
    // time or expenses were booked, so that a rate is found for each of those days.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ExchangeRate WHERE CurrencyId <> 1 AND "
                     "EffectiveDate = '1899-12-31'"),
              3);

    // Users: the administrator and root map onto the destination's own, the others are new.
    EXPECT_EQ(UserOf(1), 2);
    // The two keys change places: source user 1 is the administrator and becomes 2, source user 2
    // is root and becomes 1. A migration that carried keys over unchanged would fail here.
    EXPECT_EQ(UserOf(2), 1);
    // The two users the new company already has, plus source users 3, 10, 11, 12 and 13. The
    // source's administrator and root add no rows.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM UserInfo"), 7);
    // The first names of users 10 and 11 differ only by a blank at the end, so with the same last
    // name they count as one name, and the second gets (2) on its last name. User 13 has no last
    // name in the source and receives a single blank.
    EXPECT_EQ(
        Column(u"SELECT LastName FROM UserInfo ORDER BY Id"),
        (std::vector<std::string>{"root", "Boss", "Admin", "Smith", "Smith(2)", "Major", " "}));
    EXPECT_EQ(Column(u"SELECT Info1 FROM UserInfo WHERE ExternalId = 'E10'"),
              std::vector<std::string>{"a"});

    // Logins: case-insensitive duplicates renamed, the user without a login name has none, and
    // no password is stored as it was typed.
    std::map<std::string, std::string> logins;
    for (const std::string& name : Column(u"SELECT LoginName FROM Login ORDER BY UserId"))
        logins[name] = name;
    // Six distinct names, together with the loop that finds each of six expected ones, leave no
    // room for a seventh. Seven users have six logins because source user 12 has no login name.
    EXPECT_EQ(logins.size(), 6u);
    for (const char* name : {"root", "zvnadmin", "zvnadmin2", "jdoe", "Jdoe2", "cher"})
        EXPECT_EQ(logins.count(name), 1u) << name;
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Login WHERE UserId = " + std::to_string(UserOf(12))), 0);
    // For the two ordinary users both the typed form and the form in capitals are looked for,
    // since 2.x compared passwords in capitals and either could have been copied into the column.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Login WHERE Password IN ('pass1', 'PASS1', 'rootpw', "
                     "'zvnpw', 'PASS2')"),
              0);

    // References through the id maps: supervisors, roles, units, heads, employee types.
    EXPECT_EQ(
        Number("SELECT COUNT(*) FROM UserHierarchy WHERE (UserId = " + std::to_string(UserOf(10)) +
               " AND SupervisorId = 2) OR (UserId = " + std::to_string(UserOf(11)) +
               " AND SupervisorId = " + std::to_string(UserOf(10)) + ")"),
        2);
    // Users 10 and 12 report to the administrator and user 11 reports to user 10, which makes
    // three rows. A supervisor of -1 gives no row, and neither does user 13's supervisor 77, who
    // does not exist in the source.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM UserHierarchy"), 3);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM UserRole r JOIN Role o ON o.Id = r.RoleId WHERE "
                     "o.Name = 'Supervisor'"),
              2);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM UserRole r JOIN Role o ON o.Id = r.RoleId WHERE "
                     "o.Name = 'Timesheet' AND r.UserId = " +
                     std::to_string(UserOf(10))),
              1);
    EXPECT_EQ(Column(u"SELECT Name FROM Unit WHERE RootId = 1 AND Id <> 1 ORDER BY Id"),
              (std::vector<std::string>{"Sales", "Sales(2)", "Support"}));
    // The client Sales keeps its name although a department is called Sales too. Names have to be
    // unique only within one tree of units: departments stand under root 1 and clients under root
    // 2. The roots themselves are left out by their own ids.
    EXPECT_EQ(Column(u"SELECT Name FROM Unit WHERE RootId = 2 AND Id <> 2 ORDER BY Id"),
              (std::vector<std::string>{"Acme", "Sales"}));
    // The head of the first department is user 10 and that of the third is source user 1, who
    // became user 2. The departments are copied before their heads are set, as the order of the
    // console steps shows.
    EXPECT_EQ(Column(u"SELECT UnitHeadId FROM Unit WHERE RootId = 1 AND Id <> 1 ORDER BY Id"),
              (std::vector<std::string>{std::to_string(UserOf(10)), "", "2"}));
    // The 5 stands for the migrated units, three departments and two clients; the 2 is the rows
    // that exist besides them.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM TimesheetUnitConfig"), 2 + 5);
    // User 10 has employee type 2, the second of the two types called Staff. Finding the renamed
    // one shows that the key was followed and not the name.
    EXPECT_EQ(Column(u"SELECT e.Name FROM TimesheetUserConfig c JOIN EmployeeType e ON e.Id = "
                     "c.EmployeeTypeId JOIN UserInfo u ON u.Id = c.UserId WHERE u.ExternalId = "
                     "'E10'"),
              std::vector<std::string>{"Staff(2)"});

    // Projects become root tasks of their own, tasks their children, names unique per parent.
    EXPECT_EQ(Column(u"SELECT Name FROM Task WHERE ParentId IS NULL ORDER BY Id"),
              (std::vector<std::string>{"Alpha", "Alpha(2)", "Beta", "Gamma", "Delta"}));
    // A project's root task names itself as its root, so RootId can be set only once the task has
    // its key.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Task WHERE ParentId IS NULL AND RootId = Id"), 5);
    // The optional is dereferenced directly, so project 1 has to be mapped. The key it yields is
    // that of the project's root task, since the queries below use it as ParentId.
    const std::string alpha = std::to_string(*FindMapped(migrator->GetProjectIdMap(), 1));
    EXPECT_EQ(Column(Vantrel::Utf8ToWide(("SELECT HierarchyTaskName FROM Task WHERE ParentId = " +
                                          alpha + " ORDER BY Id")
                                             .c_str())
                         .GetText()),
              (std::vector<std::string>{"Alpha / Design", "Alpha / Design(2)"}));
    // The first task has an actual end date in the source and takes entries up to that day. The
    // second has none and gets the far date that stands for no end.
    EXPECT_EQ(Column(u"SELECT EntryEndDate FROM Task WHERE TaskCode IN ('T1', 'T2') ORDER BY "
                     u"TaskCode"),
              (std::vector<std::string>{"2003-05-31", "2100-01-01"}));
    // The leader of source project 1 is user 10, stored there by the source key. Both tasks reach
    // him through their ProjectId, so this checks the tasks' link to the project along with the
    // translated key.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Task t JOIN Project p ON p.Id = t.ProjectId WHERE "
                     "t.ParentId = " +
                     alpha + " AND p.ProjectLeaderId = " + std::to_string(UserOf(10))),
              2);
    // The source description is 300 characters long, made by SQLite's printf; the destination
    // keeps the first 255 and the row is not refused.
    EXPECT_EQ(Number("SELECT LENGTH(Description) FROM Task WHERE TaskCode = 'P1'"), 255);
    // Journals: notes of one user, task and day told apart by seconds; an impossible date moved.
    const std::string design = std::to_string(*FindMapped(migrator->GetTaskIdMap(), 1));
    // Notes 1, 2 and 3 share user, task and day. The first keeps its time, while the others get
    // the times one and two seconds after midnight, in place of their own, to stay distinct. The
    // same rows show the other conversions: text is trimmed, an absent subject becomes a fixed
    // phrase and an absent body becomes one blank.
    for (const char* note : {"NoteDate = '2002-03-04 10:00:00' AND Subject = 'Kickoff' AND Body = "
                             "'notes'",
                             "NoteDate = '2002-03-04 00:00:01' AND Subject = '(No Subject)'",
                             "NoteDate = '2002-03-04 00:00:02' AND Body = ' '"})
        EXPECT_EQ(Number("SELECT COUNT(*) FROM TaskNote WHERE TaskId = " + design + " AND " + note),
                  1)
            << note;
    // Only the day is replaced; the time of 9:30 survives from the source row.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM TaskNote WHERE NoteDate = '1980-01-01 09:30:00'"), 1);
    // Of the five source notes, the four checked above arrive. The fifth has neither a subject nor
    // a text and is left out.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM TaskNote"), 4);

    // Assignments by project type: listed members once each, departments, everybody.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM UserProjectAssignments a JOIN Task t ON t.ProjectId = "
                     "a.ProjectId AND t.ParentId IS NULL WHERE t.Name = 'Alpha'"),
              2);
    // Project 3 lists department 1 once, department 3 twice and department 42, which does not
    // exist. The repeated row gives one assignment and the unknown department none.
    EXPECT_EQ(Column(u"SELECT u.Name FROM UnitProjectAssignments a JOIN Unit u ON u.Id = a.UnitId "
                     u"JOIN Task t ON t.ProjectId = a.ProjectId AND t.ParentId IS NULL WHERE "
                     u"t.Name = 'Beta' ORDER BY u.Id"),
              (std::vector<std::string>{"Sales", "Support"}));
    // Of the five projects only number 2 has type 0, and it alone is open to everybody. Types 7
    // and null, on projects 4 and 5, do not lead to that.
    EXPECT_EQ(Column(u"SELECT t.Name FROM Project p JOIN Task t ON t.ProjectId = p.Id AND "
                     u"t.ParentId IS NULL WHERE p.AllAssignments = 1"),
              std::vector<std::string>{"Alpha(2)"});
    // The two assignments counted for the first project are all there are. The listed member of
    // project 3 adds none, because that project is assigned through its departments.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM UserProjectAssignments"), 2);
    // Favorites, a favorite listed twice kept once.
    EXPECT_EQ(
        Column(u"SELECT u.LastName || ' ' || t.TaskCode FROM UserTaskFavorites f JOIN UserInfo "
               u"u ON u.Id = f.UserId JOIN Task t ON t.Id = f.TaskId ORDER BY t.TaskCode"),
        (std::vector<std::string>{"  T1", "Smith T4"}));

    // The report period type from the first period on, and the mail server.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM SystemRPType WHERE EffectiveDate = '2003-06-01' AND "
                     "ReportPeriodTypeId = 4 AND ReportPeriodOffset = 1 AND "
                     "PeriodCorrectionType = 1"),
              1);
    // The port comes first because SMTP.Port sorts before SMTP.Server. Both were numbers or texts
    // in columns of one system row and are now preference texts.
    EXPECT_EQ(Column(u"SELECT PreferenceValue FROM SystemPreferences WHERE Name IN "
                     u"('SMTP.Server', 'SMTP.Port') ORDER BY Name"),
              (std::vector<std::string>{"2525", "mail.example.com"}));
    // Due days, approvals by supervisors only (2.x approval type 1), no payroll, the three user
    // fields as text fields.
    for (const char* preference :
         {"TimesheetDueDays=2", "ApprovalDueDaysTimesheet=2", "SupervisorApprovalsTimesheet=1",
          "ProjectLeaderLineApprovalsTimesheet=0", "ClientLineApprovalsTimesheet=0",
          "Module.Payroll=0", "User.enableinfo2=1", "User.info2=Field 2", "User.info3.type=Text"})
        EXPECT_EQ(Number(std::string("SELECT COUNT(*) FROM SystemPreferences WHERE Name || '=' || "
                                     "PreferenceValue = '") +
                         preference + "'"),
                  1)
            << preference;
    // Reminder 1 (the day before, off) stands for the due notices, 2 (two days before) for the
    // overdue ones and 4 (on the day, off) for the approved ones; the others keep the new
    // company's settings.
    EXPECT_EQ(
        Column(u"SELECT NotifyTypeName || ' ' || Disabled || ' ' || NotificationOffset FROM "
               u"EmailNotifyTmplt WHERE Id <= 15 ORDER BY Id"),
        (std::vector<std::string>{
            "TimesheetDue 1 2", "TimesheetOverdue 0 1", "TimesheetWaiting 0 0",
            "TimesheetOverDueBatch 0 0", "TimesheetWaitingBatch 0 0", "TimesheetApprovalDue 1 2",
            "TimesheetApprovalOverdue 0 1", "TimesheetApproved 1 0", "TimesheetRejected 0 0",
            "ExpenseWaiting 0 0", "ExpenseApprovalDue 1 2", "ExpenseApprovalOverdue 0 1",
            "ExpenseApproved 1 0", "ExpenseRejected 0 0", "Broadcast 0 0"}));

    // Clients: a mapped client, and an unknown one that falls back to the clients' root.
    EXPECT_EQ(Column(u"SELECT u.Name FROM ProjectClient c JOIN Unit u ON u.Id = c.UnitId ORDER "
                     u"BY c.ProjectId"),
              (std::vector<std::string>{"Acme", "Clients"}));

    // Every change is in the log; the dropped user's password is not.
    const std::string logged = log.Text();
    for (const char* line :
         {"A duplicate currency name was found and has been changed:",
          "   The second occurance of 'Euro' has been changed to 'Euro(2)'",
          "A duplicate user name was found and has been changed:",
          "   The second occurance of 'Smith, John' has been changed to 'Smith(2), John'",
          "   The additional occurance of 'Jdoe' was changed to 'Jdoe2'.",
          "   The duplicate 'Staff' has been changed to 'Staff(2)'", "Invalid Login Name",
          "     The date for project note 'Old' has been set to 'January 1, 1980'",
          "PROJECT CLIENTS:: Invalid Client for Project = Beta. Client Id set to Root Unit of "
          "Client.",
          "Password: ********"})
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
    EXPECT_EQ(logged.find("hidden12"), std::string::npos);
    // Several rows were renamed in this run, yet the callback was called once. The number of
    // changes has to be read from the log and not from this list.
    EXPECT_EQ(g_errors.size(), 1u);
}

TEST_P(DbMigrator23, MigratedUsersSignIn) {
    bool result = true;
    Migrate({kSharedTables, kSource21}, result);
    // The checks below depend on their order: the successful sign-in of the first user writes to
    // that user's login row, and the last query of the test looks at what was written.
    ISQLDatabase* db = &company->Db();
    // 2.x compared passwords without regard to case and kept them in capitals.
    EXPECT_EQ(VerifyUserSignIn(db, u"jdoe", u"PASS1").ValueInt(), UserOf(10));
    // A wrong password yields a null value and no exception, so callers have to test for null
    // before they use the id.
    EXPECT_TRUE(VerifyUserSignIn(db, u"jdoe", u"wrong").IsNull());
    // The second of two names that differ only in capitals was renamed with a 2, and its user has
    // to sign in under the new name with the old password.
    EXPECT_EQ(VerifyUserSignIn(db, u"Jdoe2", u"PASS2").ValueInt(), UserOf(11));
    // The built-in accounts take the source's names and passwords as they were.
    EXPECT_EQ(VerifyUserSignIn(db, u"root", u"rootpw").ValueInt(), 1);
    // Destination user 2 stands for the source's administrator but signs in with the name and
    // password of source user 3. That user's own login was renamed in turn, which is why the first
    // test finds a zvnadmin2 as well.
    EXPECT_EQ(VerifyUserSignIn(db, u"zvnadmin", u"zvnpw").ValueInt(), 2);
    // A sign-in rewrote the digest in the current form.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Login WHERE LoginName = 'jdoe' AND Password LIKE "
                     "'$a1$%'"),
              1);
}

// Follows the period rows of users 10 and 11 into the destination. The first period of user 10
// ends on the 7th and the second starts on the 15th, so the filler runs from the 8th to the 14th.
// The paid flag is 1 only for the first period; a null in the source is read as 0.
TEST_P(DbMigrator23, TimesheetPeriodsKeepTheirApprovalStates) {
    bool result = true;
    Migrate({kSharedTables, kSource21}, result);
    ISQLDatabase* db = &company->Db();
    // 2.x: 0 waiting, 1 approved, 2 rejected, null or another value not submitted.
    const std::vector<std::pair<uint32_t, int>> states = {{1, 1}, {2, 2}, {3, 3}, {4, 0}, {5, 0}};
    // Each pair holds the key of a source period and its expected status in the new numbering, in
    // which 0 is not submitted, 1 waiting, 2 approved and 3 rejected. Source value 0 therefore
    // becomes 1, value 2 becomes 3, and both null and 5 become 0.
    for (const auto& [userPeriod, status] : states) {
        const std::optional<int32_t> id =
            FindMapped(migrator->GetUserReportPeriodMap(), userPeriod);
        // The assertion leaves the test before an empty optional could be dereferenced on the next
        // statement.
        ASSERT_TRUE(id) << userPeriod;
        VBLUserTimesheetPeriod period(db, VSQLInt::VSQLIntFromValue(*id));
        // The status is read through the business class and not from the column, so this also
        // shows that the migrated row can be loaded by the code that will use it.
        EXPECT_EQ(period.GetApprovalStatus(), status) << userPeriod;
    }
    // The period of a user who was not migrated is left out.
    EXPECT_FALSE(FindMapped(migrator->GetUserReportPeriodMap(), 6));
    // The query texts are put together with this key, which differs from the 10 of the source
    // because the destination numbers its users itself.
    const std::string ten = std::to_string(UserOf(10));
    // The gap between the first and second periods gets a closed, approved, unpaid filler.
    EXPECT_EQ(Column(Vantrel::Utf8ToWide(("SELECT StartDate || ' ' || EndDate || ' ' || "
                                          "ApprovalStatus || ' ' || Paid FROM ReportPeriod WHERE "
                                          "UserId = " +
                                          ten + " ORDER BY StartDate")
                                             .c_str())
                         .GetText()),
              (std::vector<std::string>{"2003-06-01 2003-06-07 1 1", "2003-06-08 2003-06-14 2 0",
                                        "2003-06-15 2003-06-21 2 0", "2003-06-22 2003-06-28 3 0"}));
    // Lines per task within each period, an entry per day; a second entry of a day, and time
    // outside every period, are logged instead.
    EXPECT_EQ(Column(Vantrel::Utf8ToWide(
                         ("SELECT p.StartDate || ' ' || l.RowPosition || ' ' || t.Name || ' ' || "
                          "e.EntryDate || ' ' || CAST(e.Duration AS INTEGER) || ' ' || "
                          "COALESCE(e.Comments, '-') FROM TimesheetEntry e JOIN TaskTimesheet l "
                          "ON l.Id = e.TaskTimesheetId JOIN ReportPeriod p ON p.Id = "
                          "l.ReportPeriodId JOIN Task t ON t.Id = l.TaskId WHERE p.UserId = " +
                          ten + " ORDER BY p.StartDate, l.RowPosition")
                             .c_str())
                         .GetText()),
              (std::vector<std::string>{"2003-06-01 0 Design 2003-06-03 4 first",
                                        "2003-06-01 1 Build 2003-06-03 3 -",
                                        "2003-06-15 0 Design 2003-06-16 6 -"}));
    // Row 2 books the same task on the same day as row 1, so only its report is left. Row 4, with
    // 5 hours, falls into the filler, which takes no time, and row 6, with 1 hour, lies after the
    // last period.
    const std::string logged = log.Text();
    for (const char* line :
         {"DATA INCONSISTENCY: A second timesheet entry was found for the following:",
          "   Date: June 3, 2003", "   User: Smith, John",
          "The following time for user Smith, John was not migrated because the report period "
          "for the time was deleted.",
          "   Task: Design", "      June 10, 2003: 5.0 hours", "      July 1, 2003: 1.0 hours"})
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
    // Row 7 falls into the filler as well but has 0 hours. No time is lost with it, so it is
    // dropped without a message.
    EXPECT_EQ(logged.find("June 11"), std::string::npos);

    // The approver of the latest request, else the user's supervisor.
    EXPECT_EQ(Number("SELECT SupervisorId FROM ReportPeriod WHERE UserId = " + ten +
                     " AND StartDate = '2003-06-01'"),
              UserOf(11));
    // For this period both rules lead to the same person: the request names source user 1, who is
    // also the supervisor of user 10 and became user 2.
    EXPECT_EQ(Number("SELECT SupervisorId FROM ReportPeriod WHERE UserId = " + ten +
                     " AND StartDate = '2003-06-15'"),
              2);
}

// Follows six expenses and three types. Expense 4 lies outside every period and expense 5 belongs
// to user 12, who has no periods, so neither arrives. The other four do, each on its own sheet.
TEST_P(DbMigrator23, ExpensesBecomeEntriesOnSheetsWithMergedTypes) {
    bool result = true;
    Migrate({kSharedTables, kSource21}, result);
    // Types merge by trimmed name, written in name order; the first description stays.
    EXPECT_EQ(Column(u"SELECT Name || '|' || COALESCE(Description, '-') FROM ExpenseType ORDER "
                     u"BY Id"),
              (std::vector<std::string>{"Meals|-", "Travel|A"}));
    // Allowed types belong to projects. Merging two source types into one therefore leaves two
    // rows here for Travel, one for each project that offered it.
    EXPECT_EQ(Column(u"SELECT t.Name || ' ' || e.Name FROM TaskExpenseAllowed a JOIN ExpenseType "
                     u"e ON e.Id = a.ExpenseTypeId JOIN Task t ON t.ProjectId = a.ProjectId AND "
                     u"t.ParentId IS NULL ORDER BY t.Name, e.Name"),
              (std::vector<std::string>{"Alpha Meals", "Alpha Travel", "Beta Travel"}));
    // Source types 1 and 3 both read Travel once trimmed, so their keys lead to the same
    // destination type. The map may send several source keys to one new key.
    EXPECT_EQ(FindMapped(migrator->GetProjectExpenseTypeMap(), 1),
              FindMapped(migrator->GetProjectExpenseTypeMap(), 3));
    // Expenses inside a period of their user only, each on a sheet of its own that carries the
    // period's approval state (2.x 0 waiting, 1 approved, 2 rejected); an expense in two
    // overlapping periods of its user once, with the later one.
    const auto entries = Column(
        u"SELECT x.UserId || ' ' || x.ApprovalStatus || ' ' || e.EntryDate || ' ' || "
        u"CAST(e.Amount * 10 AS INTEGER) || ' ' || c.Name || ' ' || t.Name || ' ' || y.Name || ' ' "
        u"|| "
        u"COALESCE(e.Description, '-') || ' ' || x.Description || ' ' || "
        u"COALESCE(CAST(x.SupervisorId AS VARCHAR(10)), '-') FROM ExpenseEntry e JOIN Expense x ON "
        u"x.Id = e.ExpenseId "
        u"JOIN CurrencyInfo c ON c.Id = e.CurrencyId JOIN ExpenseType y ON y.Id = "
        u"e.ExpenseTypeId JOIN Task t ON t.ProjectId = e.ProjectId AND t.ParentId IS NULL ORDER "
        u"BY e.EntryDate");
    // Amounts are multiplied by ten in the query so that 12.5 can be compared as the whole number
    // 125. The lunch of user 11 lies in two periods, one not submitted and one approved, and takes
    // the state of the later one, 2. User 13's period was waiting, but with no supervisor to ask,
    // the sheet ends as 2 too.
    const std::string ten = std::to_string(UserOf(10));
    const std::string eleven = std::to_string(UserOf(11));
    EXPECT_EQ(
        entries,
        (std::vector<std::string>{
            ten + " 1 2003-06-02 125 Dollar Alpha Travel taxi No Description 2",
            eleven + " 2 2003-06-03 80 Dollar Alpha Meals lunch No Description " + ten,
            std::to_string(UserOf(13)) + " 2 2003-06-16 40 Dollar Alpha Meals - No Description -",
            ten + " 3 2003-06-23 300 Euro Beta Travel - No Description 2"}))
        << log.Text();
    // Even the sheets that were approved without a request carry a submission time, so the count
    // equals the number of migrated expenses.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Expense WHERE SubmittedOn IS NOT NULL"), 4);
    // The waiting sheet asks the owner's supervisor on a one-step path; one whose owner has no
    // supervisor counts as approved (above).
    EXPECT_EQ(
        Column(u"SELECT r.ApproverId || ' ' || r.DueDate || ' ' || r.ApproverTypeId || ' ' || "
               u"r.Permissions FROM ExpApprovalRequest r JOIN ExpApprovalPath p ON p.ExpenseId "
               u"= r.ExpenseId AND p.NodeId = r.NodeId"),
        std::vector<std::string>{"2 2003-06-09 4 3"});
    // Each entry carries its currency's rate.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ExpenseEntry e JOIN ExchangeRate r ON r.CurrencyId = "
                     "e.CurrencyId AND r.ExchangeValue = e.ExchangeValue"),
              4);
    // Only expense 2 is in euros, whose rate in the source is 0.9. The other three are in the base
    // currency.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ExpenseEntry WHERE ExchangeValue = 0.9"), 1);
}

// The source has no rate history, only a billed price on each entry. The rate is the price divided
// by the hours, and rows of one user and project are read by date to find where it changes. The
// rate records are kept per user and project, and the timesheet lines refer to them.
TEST_P(DbMigrator23, BilledRatesBecomeUserRateHistoriesPerProject) {
    bool result = true;
    Migrate({kSharedTables, kSource21}, result);
    const int32_t alpha = *FindMapped(migrator->GetProjectIdMap(), 1);
    const int32_t beta = *FindMapped(migrator->GetProjectIdMap(), 3);
    // The arguments are destination keys, the project first and the user second, so both are
    // translated through the id maps before the call.
    const std::optional<int32_t> alphaRate = migrator->GetUserProjectRate(alpha, UserOf(10));
    const std::optional<int32_t> betaRate = migrator->GetUserProjectRate(beta, UserOf(10));
    // Both optionals are dereferenced below, so the test stops here unless both rates exist.
    ASSERT_TRUE(alphaRate && betaRate);
    EXPECT_NE(*alphaRate, *betaRate);
    // One rate record per user and project the user booked time to.
    EXPECT_EQ(Column(u"SELECT t.Name || ' ' || r.TaskRateId FROM ProjectUserRate r JOIN Task t ON "
                     u"t.ProjectId = r.ProjectId AND t.ParentId IS NULL ORDER BY t.Name"),
              (std::vector<std::string>{"Alpha " + std::to_string(*alphaRate),
                                        "Beta " + std::to_string(*betaRate)}));
    // An entry where the billed hourly rate changes, each ending where the next one starts; a
    // second rate on the first entry's day, and rows without hours, change nothing.
    const auto history = [&](int32_t rate) {
        return Column(Vantrel::Utf8ToWide(
                          ("SELECT e.EffectiveDate || ' ' || e.EndDate || ' ' || CAST(e.HourlyRate "
                           "AS INTEGER) || ' ' || c.Name FROM TaskRateEntry e JOIN CurrencyInfo c "
                           "ON c.Id = e.CurrencyId WHERE e.TaskRateId = " +
                           std::to_string(rate) + " ORDER BY e.EffectiveDate")
                              .c_str())
                          .GetText());
    };
    // Row 1 gives 200 / 4 = 50. Row 2, on the same day, would give 150 / 2 = 75 but comes second.
    // Row 4 gives 250 / 5 = 50, no change, and row 5 gives 450 / 6 = 75 in euros. Row 6 has an
    // hour but no price, so 0 in the base currency; row 7 has no hours. Row 6 counts although its
    // time was not migrated. Each entry ends on the day before the next one starts, and the last
    // stays open.
    EXPECT_EQ(history(*alphaRate), (std::vector<std::string>{"2003-06-03 2003-06-15 50 Dollar",
                                                             "2003-06-16 2003-06-30 75 Euro",
                                                             "2003-07-01 2100-01-01 0 Dollar"}));
    // Row 3 gives 90 / 3 = 30. It names no currency, and the base currency is used.
    EXPECT_EQ(history(*betaRate), std::vector<std::string>{"2003-06-03 2100-01-01 30 Dollar"});
    // The user's lines are billed at the user's rate on their project.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM TaskTimesheet l JOIN ReportPeriod p ON p.Id = "
                     "l.ReportPeriodId JOIN Task t ON t.Id = l.TaskId JOIN ProjectUserRate r ON "
                     "r.UserId = p.UserId AND r.ProjectId = t.ProjectId AND r.TaskRateId = "
                     "l.TaskRateId WHERE l.Billable = 2"),
              Number("SELECT COUNT(*) FROM TaskTimesheet"));
    // The two lines of the first period and the one of the third week. The fixed number also keeps
    // the comparison above from passing with nothing on either side.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM TaskTimesheet"), 3);
}

// Uses the two source periods in the waiting state, 1 and 7, and the requests around them. Period
// 1 has three requests: an answered one, a pending one to user 11 and a later one to user 77, who
// does not exist. The request to user 11 is the one that has to survive.
TEST_P(DbMigrator23, WaitingPeriodsAwaitTheirApproverAndAnswersBecomeHistory) {
    bool result = true;
    Migrate({kSharedTables, kSource21}, result);
    // Turns the key of a source period into the text of its destination key, for use in a query.
    // The period must have been migrated, because the optional is not tested.
    const auto periodOf = [&](uint32_t userPeriod) {
        return std::to_string(*FindMapped(migrator->GetUserReportPeriodMap(), userPeriod));
    };
    // The approver of the latest pending request that names a migrated user, on a one-step
    // supervisor path, due the system's due days after the submission.
    EXPECT_EQ(Column(Vantrel::Utf8ToWide(
                         ("SELECT r.ApproverId || ' ' || r.EffectiveDate || ' ' || r.DueDate || ' "
                          "' || r.NodeId || ' ' || r.ApproverTypeId || ' ' || p.ApprovalStatus || "
                          "' ' || p.SupervisorId FROM TSApprovalRequest r JOIN ReportPeriod p ON "
                          "p.Id = r.ReportPeriodId WHERE r.ReportPeriodId = " +
                          periodOf(1))
                             .c_str())
                         .GetText()),
              std::vector<std::string>{std::to_string(UserOf(11)) +
                                       " 2003-06-07 17:00:00 2003-06-09 1 4 1 " +
                                       std::to_string(UserOf(11))});
    // A request needs a matching node on the approval path. The single node leads to itself and is
    // still unanswered.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM TSApprovalPath WHERE NodeId = 1 AND ToNodeId = 1 AND "
                     "ApproverTypeId = 4 AND IsApproved = 0 AND ReportPeriodId = " +
                     periodOf(1)),
              1);
    // The query has no condition because the table holds just one request, as the count a few
    // statements below confirms.
    EXPECT_EQ(Number("SELECT Permissions FROM TSApprovalRequest"),
              0x1 | 0x2 | 0x20000 | 0x40000 | 0x80000 | 0x100000);
    // A waiting period with nobody to answer it counts as approved.
    VBLUserTimesheetPeriod lonely(&company->Db(),
                                  VSQLInt::VSQLIntFromValue(std::stoi(periodOf(7))));
    // Period 7 belongs to user 13, whose supervisor is unknown. Left waiting it could never be
    // answered, so its state is 2, approved.
    EXPECT_EQ(lonely.GetApprovalStatus(), 2);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM TSApprovalRequest"), 1);
    // Answered requests and the history: 2.x 1 approved, 2 rejected; entries of periods or
    // approvers that were not migrated are left out.
    EXPECT_EQ(Column(u"SELECT ReportPeriodId || ' ' || Action || ' ' || UserId || ' ' || "
                     u"ApprovalComments FROM TSHistory ORDER BY ReportPeriodId, Action"),
              (std::vector<std::string>{periodOf(1) + " 3 2 redo", periodOf(2) + " 2 2 ",
                                        periodOf(3) + " 3 2 too many hours"}));
    // All three rows of the source history carry this time. One belongs to a period and one to an
    // approver that were not migrated, which leaves one.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM TSHistory WHERE EffectiveDate = '2003-06-29 10:00:00'"),
              1);
    // The approver answers the waiting sheet through the business layer, which reads the
    // company's settings through a system context.
    VSystemContext system(u"company", nullptr, 2, true);
    // The context opens a connection of its own to the same destination, next to the one the
    // fixture holds. It is given the table catalogue before a proxy is taken from it.
    system.ConnectWithString(u"", destination->ConnectionString().GetText(), 2);
    system.SetTableCatalogue(GetTableCatalogue());
    ISQLDatabase* db = system.GetProxy(0);
    // The sheet has to be answered by the person the request names, which is the migrated source
    // user 11.
    const VBLUser approver(db, VSQLInt::VSQLIntFromValue(UserOf(11)));
    VBLTimesheet sheet(
        VBLUserTimesheetPeriod(db, VSQLInt::VSQLIntFromValue(std::stoi(periodOf(1)))),
        VBLModifyingUser(approver), VBLTimesheet::APPROVER);
    // The sheet is opened in the approver's role, on the period whose request was checked above.
    // This shows that the migrated request and path are complete enough for the business layer to
    // act on.
    sheet.Approve(VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now()), u"fine");
    // A new period object is created so that the state comes from the database and not from the
    // object the sheet was built with.
    EXPECT_EQ(VBLUserTimesheetPeriod(db, VSQLInt::VSQLIntFromValue(std::stoi(periodOf(1))))
                  .GetApprovalStatus(),
              2);
    // Answering removes the request: there was one before the call and there is none after it.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM TSApprovalRequest"), 0);
}

// The 2.0 tables have no employee types, extra user fields, paid flag or comments. The test runs
// the same migrator with version 2 and looks at what takes the place of each. The rows contain no
// duplicates and each user has a login name, so this run counts as successful.
TEST_P(DbMigrator23, A20SourceHasNoEmployeeTypesAndPaidPeriods) {
    bool result = false;
    const std::string console = Migrate({kSharedTables, kSource20}, result, 2);
    EXPECT_TRUE(result);
    EXPECT_EQ(console.find("Copying employee types..."), std::string::npos);
    // Without expenses the seeded expense types stay.
    EXPECT_EQ(console.find("Migrating Expense Types..."), std::string::npos);
    EXPECT_GT(Number("SELECT COUNT(*) FROM ExpenseType"), 0);
    // The one employee type is the new company's own, as this source has none to add.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EmployeeType"), 1);
    const std::string ann = std::to_string(UserOf(10));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM UserInfo WHERE Info1 IS NULL AND Id = " + ann), 1);
    // Source state 1 becomes 2, approved. With no paid flag to copy, the approved period arrives
    // as paid, unlike the approved 2.1 period of the other source, whose flag is null and becomes
    // 0.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ReportPeriod WHERE Paid = 1 AND ApprovalStatus = 2 AND "
                     "UserId = " +
                     ann),
              1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM TimesheetEntry e JOIN TaskTimesheet l ON l.Id = "
                     "e.TaskTimesheetId JOIN ReportPeriod p ON p.Id = l.ReportPeriodId WHERE "
                     "p.UserId = " +
                     ann + " AND e.Comments IS NULL"),
              1);
    EXPECT_EQ(VerifyUserSignIn(&company->Db(), u"ann", u"PW").ValueInt(), UserOf(10));
}

// The extra script adds users 14 and 15; the login name of the first is too long for the new
// column. The exception is caught by hand and not with EXPECT_THROW so that its code can be
// checked too. Migrate has kept the company open and saved the flag, so the state left behind can
// be examined.
TEST_P(DbMigrator23, ARowTheNewSchemaRefusesEndsTheMigration) {
    bool result = true;
    try {
        Migrate({kSharedTables, kSource21, kOverlongLogin}, result);
        // Reached only when no exception came. Without this the test would pass over a run that
        // accepted the row.
        ADD_FAILURE() << "the migration went on";
    } catch (const VMigratorException& e) {
        EXPECT_EQ(e.GetCode(), MIGRATOR_ERROR);
    }
    // The logins before the refused one stay, none after it is written.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Login WHERE LoginName = 'cher'"), 1);
    // Users are written in the order of their keys, so the login of user 13 is there and that of
    // user 15 is not. A run that ends this way is not rolled back: the destination keeps what was
    // written before the refusal.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM Login WHERE LoginName = 'after'"), 0);
    EXPECT_EQ(errorFlag, 1);
    // The first error is the one this source causes in any run; the second is the refused row. The
    // assertion protects the access to index 1 below.
    ASSERT_EQ(g_errors.size(), 2u);
    EXPECT_NE(g_errors[1].find("Table Name: Login"), std::string::npos) << g_errors[1];
    EXPECT_NE(g_errors[1].find("Password: ********"), std::string::npos) << g_errors[1];
    const std::string logged = log.Text();
    // The name of the table and the other fields are reported, but the password is masked. The
    // form in capitals is searched for because that is how 2.x kept passwords.
    EXPECT_EQ(logged.find("TOOLONG"), std::string::npos);
}

// The source gets five tables with rows that have no counterpart in the destination. The counts
// are of rows, not of distinct values: TaskCategories holds one pair twice and is still reported
// with 4.
TEST_P(DbMigrator23, NamesTheCategoriesAndTemplatesItLeavesOutWithTheirCounts) {
    bool result = true;
    Migrate({kSharedTables, kSource21, kCategoriesAndTemplates}, result);
    EXPECT_FALSE(result);
    const std::string logged = log.Text();
    for (const char* line :
         {"The table CategoryGroups is not part of the current schema: 2 rows were not migrated.",
          "The table Categories is not part of the current schema: 3 rows were not migrated.",
          "The table TaskCategories is not part of the current schema: 4 rows were not migrated.",
          "The table ProjectTemplate is not part of the current schema: 1 rows were not migrated.",
          "The table TaskTemplate is not part of the current schema: 2 rows were not migrated."})
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
    // An empty table and a table the source lacks leave nothing to say.
    EXPECT_EQ(logged.find("ExpenseTypeTemplate"), std::string::npos) << logged;
}

TEST_P(DbMigrator23, ASourceWithoutCategoriesOrTemplatesLogsNoneOfThem) {
    bool result = true;
    Migrate({kSharedTables, kSource20}, result, 2);
    // With nothing left out and nothing renamed, the result stays true. Source tables that are not
    // there do not count as a loss.
    EXPECT_TRUE(result);
    EXPECT_EQ(log.Text().find("is not part of the current schema"), std::string::npos)
        << log.Text();
}

// The extra task names project 77, for which there is no project row. A task needs a parent in the
// new schema, so the run ends with an exception where other unknown references are only dropped or
// replaced.
TEST_P(DbMigrator23, ATaskWithoutItsProjectEndsTheRunNamingTheTask) {
    bool result = true;
    EXPECT_THROW(Migrate({kSharedTables, kSource20,
                          "INSERT INTO TaskInfo VALUES (2, 77, 'Orphan task', NULL, 0, NULL, "
                          "NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'T2');"},
                         result, 2),
                 VMigratorException);
    // The failed record is written one field to a line, each behind a bar, so a maintainer can
    // find the source row by its name and project. The login count of 1 further down covers user
    // 10 only, since the administrator and root are handled in a step of their own.
    const std::string logged = log.Text();
    for (const char* line :
         {"| ERROR: Parent ID for Task could not be found.", "| Table Name: TaskInfo",
          "| TaskName: Orphan task", "| ProjectId: 77"})
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
    // The search is for a backslash followed by the letter n, two characters, which would appear
    // if a line break had been written to the log unexpanded.
    EXPECT_EQ(logged.find("\\n"), std::string::npos) << logged;
    // Each table copied before it is counted in the log.
    EXPECT_NE(logged.find("| UserInfo -> Login: 1 records read"), std::string::npos) << logged;
}

// Migrate cannot be used here, because it creates the destination and runs in one go, and the
// extra user has to be inserted in between. The setup is therefore repeated by hand in the same
// order.
TEST_P(DbMigrator23, RefusesADestinationThatHoldsUsers) {
    source = std::make_unique<TestDatabase>(Product::SQLite, TestScripts{kSharedTables, kSource21});
    destination = std::make_unique<TestDatabase>(GetParam(), NewCompany(GetParam()));
    // One user beyond those a new company brings is enough to make the destination count as
    // occupied.
    destination->Kept().Exec(u"INSERT INTO UserInfo (FirstName, LastName, Email, ExternalEmail, "
                             "StartDate, EndDate, ExternalId, Disabled, LanguageId) VALUES ('A', "
                             "'B', '', '', '1899-12-31', '2100-01-01', '', 0, 1)");
    OpenedSource opened(source->ConnectionString(), 3);
    company = std::make_unique<OpenedCompany>(destination->ConnectionString());
    FixtureContext context(log.Get(), opened.Db(), company->Db());
    // A local migrator takes the place of the fixture's member, which stays null. UserOf must
    // therefore not be called in this test.
    VMigrator23 refusing(VModuleHandle{}, log.Get());
    refusing.SetContext(&context);
    refusing.SetErrorCallback(KeepError);
    testing::internal::CaptureStdout();
    EXPECT_THROW(refusing.Execute(), VMigratorException);
    // The text is thrown away, but the call is needed to end the capture. It is reached whatever
    // Execute does, because EXPECT_THROW records a failure and goes on.
    testing::internal::GetCapturedStdout();
    refusing.SetContext(nullptr);
    // The whole list is compared, so the refusal is reported exactly once and nothing else is
    // reported before it.
    EXPECT_EQ(g_errors, std::vector<std::string>{"The destination database is not empty.|Please "
                                                 "create a clean Orvane Database."});
    // Only the currency of the new company is there. The check comes before the first copy, so a
    // refused destination gains no rows from the source.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM CurrencyInfo"), 1);
}

INSTANTIATE_LIVE(DbMigrator23);

// A 2.1 company of its own file, written from the release's description.
std::string Release21Company() {
    // The path starts at the source folder fixed when the tests are built. A file that cannot be
    // opened leads to an empty text and no exception, so the callers assert that the text is not
    // empty before they use it.
    std::ifstream file(ZQ_SOURCE_DIR "/tests/migrator/sources/Release21Company.sql");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every row of every table of the database, sorted, as an independent reader sees it.
std::vector<std::string> Dump(TestDatabase& database, Product product) {
    std::vector<std::string> dump;
    // The list of tables is kept by each product in its own catalogue. For PostgreSQL only the
    // public schema is read, which leaves the server's system tables out.
    const std::vector<std::string> tables = database.Kept().Rows(
        product == Product::SQLite
            ? u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"
            : u"SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY tablename");
    for (const std::string& table : tables) {
        // Without an ORDER BY the order of rows is up to the database, so they are sorted here.
        // Two dumps of the same contents are then equal however the rows were stored.
        std::vector<std::string> rows =
            database.Kept().Rows(u"SELECT * FROM " + TestDatabase::Wide(table));
        std::sort(rows.begin(), rows.end());
        // The name of the table leads each row, so equal rows of different tables remain distinct.
        for (const std::string& row : rows)
            dump.push_back(table + "\t" + row);
    }
    return dump;
}

// The front end on a destination it must refuse: a message, a failure status (never an abort),
// and the destination as it was.
class DbMigrator23Tool : public testing::TestWithParam<Product> {
protected:
    // The progress and error lists are not cleared, because the tool runs as a process of its own
    // and never calls the callbacks of this one.
    void SetUp() override { SKIP_WITHOUT_SERVER(); }
};

// Each case makes one change to a new company, runs the tool on it and compares complete dumps
// from before and after. The dumps cover every table, so a write anywhere in the destination is
// noticed, not only in the tables a test would think of.
TEST_P(DbMigrator23Tool, RefusesADestinationItCannotUseAndLeavesItAsItWas) {
    const std::string company = Release21Company();
    ASSERT_FALSE(company.empty());
    // The description appears in the trace of a failing check, the statement is run on the
    // destination before the tool starts, and the message must occur in the tool's output.
    struct Case {
        const char* what;
        const char16_t* change; // what makes the new company unfit
        const char* message;
    };
    const Case cases[] = {
        {"a destination without the Clients unit", u"DELETE FROM Unit WHERE Name = 'Clients'",
         "The destination database lacks a new company's unit \"Clients\"."},
        {"a destination without the admin login", u"DELETE FROM Login WHERE LoginName = 'admin'",
         "The destination database lacks a new company's login \"admin\"."},
        {"a destination that holds a company",
         u"INSERT INTO UserInfo (FirstName, LastName, Email, ExternalEmail, StartDate, EndDate, "
         u"ExternalId, Disabled, LanguageId) VALUES ('Kept', 'Person', '', '', '1899-12-31', "
         u"'2100-01-01', '', 0, 1)",
         "The destination database is not empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both databases are created anew for each case, so the change made for one does not
        // affect the next.
        TestDatabase source(Product::SQLite, {company.c_str()});
        TestDatabase destination(GetParam(), NewCompany(GetParam()));
        destination.Kept().Exec(c.change);
        // Taken after the change, so that any difference later on is the tool's doing.
        const std::vector<std::string> before = Dump(destination, GetParam());
        // The shell passes the two connection strings on standard input, the source on the first
        // line and the destination on the second. The quotes around EOF keep the shell from
        // expanding characters such as the dollar sign in them. The redirection puts error
        // messages into the same pipe as normal output, since the message is searched for there.
        const std::string command = std::string(ZQMIGRATE_PATH) + " - - 2>&1 <<'EOF'\n" +
                                    Utf8(source.ConnectionString()) + "\n" +
                                    Utf8(destination.ConnectionString()) + "\nEOF\n";
        FILE* tool = popen(command.c_str(), "r");
        ASSERT_NE(tool, nullptr);
        std::string output;
        char buffer[4096];
        // The output is read to its end before pclose, so the tool is not held up by a full pipe
        // or cut off while it still writes.
        while (size_t read = fread(buffer, 1, sizeof buffer, tool))
            output.append(buffer, read);
        const int status = pclose(tool);
        // The exit status has a meaning only if the process ended normally, so that is asserted
        // first. A shell reports a command killed by a signal as 128 plus the signal's number, for
        // example 134 for an abort, which the comparison with 2 rejects.
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 2) << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_EQ(Dump(destination, GetParam()), before);
    }
}

// Runs a copy of zqmigrate of its own folder, so that its log beside it is this run's alone:
// its output, its exit status and the log it wrote.
struct ToolRun {
    std::string output;
    // Stays -1 when the tool could not be started and is set to -1 when it did not exit normally,
    // so it cannot be mistaken for one of the tool's own statuses.
    int status = -1;
    std::string log;
};
ToolRun RunToolCopy(const TestDatabase& source, const TestDatabase& destination) {
    // The name of the test is part of the folder, so tests that run at the same time do not share
    // a copy or a log.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zq_migrate23_tool_" + UniqueTestName());
    std::filesystem::create_directories(folder);
    // Without an overwrite option copy_file throws if the target is already there. The folder
    // therefore has to be new for each run, which the unique name and the removal at the end
    // provide.
    std::filesystem::copy_file(ZQMIGRATE_PATH, folder / "zqmigrate");
    const std::string command = (folder / "zqmigrate").string() + " - - 2>&1 <<'EOF'\n" +
                                Utf8(source.ConnectionString()) + "\n" +
                                Utf8(destination.ConnectionString()) + "\nEOF\n";
    ToolRun run;
    if (FILE* tool = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t read = fread(buffer, 1, sizeof buffer, tool))
            run.output.append(buffer, read);
        const int ended = pclose(tool);
        run.status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
    }
    // The log has to be read before the folder is deleted. If the tool wrote none, the text stays
    // empty, and a test that needs the log has to check for that.
    std::ifstream file(folder / "zqmigrate.log");
    std::stringstream text;
    text << file.rdbuf();
    run.log = text.str();
    std::filesystem::remove_all(folder);
    return run;
}

// Shows the middle one of three outcomes. The tests of this fixture expect status 0 for a run that
// left out nothing, 1 for one that finished but left rows out, as here, and 2 for a destination
// that was refused.
TEST_P(DbMigrator23Tool, AFinishedRunWithRowsLeftOutSaysItFinishedAndCountsEachTable) {
    const std::string company = Release21Company();
    ASSERT_FALSE(company.empty());
    // A second day of Ann's time on the same task and date: the run keeps the first and logs
    // the second.
    const char twice[] = "INSERT INTO Timesheet VALUES (4, 10, 1, '2003-06-02', 1, 40, 1, "
                         "'twice');\n";
    // The second script runs after the company's own, whose Timesheet table and rows it builds on.
    TestDatabase source(Product::SQLite, {company.c_str(), twice});
    TestDatabase destination(GetParam(), NewCompany(GetParam()));
    const ToolRun run = RunToolCopy(source, destination);
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 1) << output;
    EXPECT_NE(output.find("The migration finished."), std::string::npos) << output;
    // Leaving rows out must not be reported as a failure, so the wording for a failed run has to
    // be absent as well.
    EXPECT_EQ(output.find("did not succeed"), std::string::npos) << output;

    // Each hand-written copy names its rows, counted as the source holds them.
    const std::string& logged = run.log;
    ASSERT_FALSE(logged.empty()) << output;
    // The expected numbers are counted in the source at the time of the check. Rows added to the
    // company's script therefore need no change in the log lines below.
    auto count = [&](const char16_t* table) {
        return std::to_string(source.Kept().Exec(std::u16string(u"SELECT COUNT(*) FROM ") + table));
    };
    for (const std::string& line :
         {"CurrencyInfo -> CurrencyInfo: " + count(u"CurrencyInfo") + " records read",
          "UserReportPeriod -> ReportPeriod: " + count(u"UserReportPeriod") + " records read",
          "Timesheet -> TimesheetEntry: " + count(u"Timesheet") + " records read",
          "Timesheet: 1 of " + count(u"Timesheet") + " rows were not migrated."})
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
    // The extra entry belongs to a period that is migrated. Only the timesheet table may report a
    // row left out, not the periods.
    EXPECT_EQ(logged.find("UserReportPeriod: 1 of"), std::string::npos) << logged;
    // The added entry has key 4 and is the one left out, which leaves three.
    EXPECT_EQ(destination.Kept().Exec(u"SELECT COUNT(*) FROM TimesheetEntry"), 3);

    // Without a ZVN Admin the source's administrator signs in as admin with the old password,
    // in the capitals 2.x compared it in.
    OpenedCompany opened(destination.ConnectionString());
    // Destination user 2 can get its login from two sources. In the 2.1 fixture above it took the
    // name and password of the zvnadmin user; here there is no such user, and the source's
    // administrator supplies them.
    EXPECT_EQ(VerifyUserSignIn(&opened.Db(), u"admin", u"BOSS-PW").ValueInt(), 2);
    EXPECT_TRUE(VerifyUserSignIn(&opened.Db(), u"admin", u"").IsNull());
    EXPECT_EQ(logged.find("gave the administrator login a password"), std::string::npos);
}

TEST_P(DbMigrator23Tool, ASourceWithoutAnAdministratorLeavesTheAdminLoginNamedInTheLog) {
    const std::string company = Release21Company();
    ASSERT_FALSE(company.empty());
    // The administrator signs in under another name: no source user maps onto admin.
    TestDatabase source(Product::SQLite,
                        {company.c_str(), "UPDATE UserInfo SET LoginName = 'ada' WHERE Id = 1;\n"});
    TestDatabase destination(GetParam(), NewCompany(GetParam()));
    const ToolRun run = RunToolCopy(source, destination);
    // Nothing was renamed or left out, so the status is 0 even though the administrator's login
    // still needs attention. That advice is found only in the log.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.log.find("No source user gave the administrator login a password: set one "
                           "before anyone signs in as the administrator."),
              std::string::npos)
        << run.log;
    OpenedCompany opened(destination.ConnectionString());
    EXPECT_TRUE(VerifyUserSignIn(&opened.Db(), u"admin", u"").IsNull());
    // No source user maps onto the administrator here, so source user 1 becomes a new user. Keys 1
    // and 2 are taken by the built-in accounts, and 3 is the next one.
    EXPECT_EQ(VerifyUserSignIn(&opened.Db(), u"ada", u"BOSS-PW").ValueInt(), 3);
}

INSTANTIATE_LIVE(DbMigrator23Tool);

// The library's entry as an installer calls it: the engine recognises the 2.x release, creates
// the destination at the newest version and runs the migrator and that version's final step.
class DbMigrator23Entry : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER();
        g_texts.clear();
        g_errors.clear();
    }
    // The entry functions take no handle, so what they set up is kept by the library between
    // calls. GoogleTest calls TearDown even after the body threw, so the state is cleared then
    // too, while the log and the databases of the test still exist.
    void TearDown() override { CleanUp(); }

    // Follows the order an installer has to keep: callbacks, source, destination, migration. The
    // checks that hold for any successful call are made here, and the return value is left to the
    // test, because a run that renamed something ends normally but returns false.
    bool Run(const TestScripts& sourceScripts, int version) {
        source = std::make_unique<TestDatabase>(Product::SQLite, sourceScripts);
        // No scripts are given, so the destination starts without any tables. Creating them is
        // part of what is tested.
        destination = std::make_unique<TestDatabase>(GetParam());
        ProgressCallback(KeepProgress);
        ErrorCallback(KeepError);
        // The log is handed over together with the source, before the destination is known.
        EXPECT_TRUE(SetupRawOdbcSrc(source->ConnectionString().GetText(), log.Get()));
        // The release is recognised from the tables alone; the number the test passes in is used
        // only for this comparison.
        EXPECT_EQ(GetSrcVersion(), version);
        EXPECT_TRUE(SetupRawOdbcDst(destination->ConnectionString().GetText()));
        testing::internal::CaptureStdout();
        bool result = false;
        try {
            result = Migrate(VERSION_NEWEST);
        } catch (...) {
            // The capture has to end before the text can be shown, and Describe needs the
            // exception that is being handled here.
            Describe(testing::internal::GetCapturedStdout());
            throw;
        }
        testing::internal::GetCapturedStdout();
        // The version that was 2 or 3 before the run is now the newest, so this function reports
        // how far the migration has come and not what the source was at the start.
        EXPECT_EQ(GetSrcVersion(), VERSION_NEWEST);
        EXPECT_EQ(g_texts.front(), "Initializing");
        const auto created =
            std::find(g_texts.begin(), g_texts.end(), "Creating Destination Database");
        // The destination has to be created before the first copy begins. If the text for the
        // creation never came, the first iterator would be the end of the list, which is not less
        // than any other, and the check would fail.
        EXPECT_LT(created, std::find(g_texts.begin(), g_texts.end(), "Migrating Currency Info"));
        EXPECT_EQ(g_texts.back(), "Update Complete");
        const std::string logged = log.Text();
        EXPECT_NE(logged.find("Beginning Migration"), std::string::npos) << logged;
        EXPECT_NE(logged.find("Completed Migration"), std::string::npos);
        // The company can be opened only now, since its tables did not exist before the run.
        company = std::make_unique<OpenedCompany>(destination->ConnectionString());
        return result;
    }

    // The user's timesheet periods' approval states, by start date.
    std::vector<std::string> States(const char16_t* loginName) {
        // The user is found through the login because this fixture has no id maps. The name is put
        // into the statement as it stands, so it must not contain an apostrophe. Each result is
        // the start date, a blank and the status in the new numbering.
        VSQLRowSet rows;
        company->Db().SelectManual(rows,
                                   Vantrel::String(u"SELECT p.StartDate, p.ApprovalStatus FROM "
                                                   u"ReportPeriod p JOIN Login l ON l.UserId = "
                                                   u"p.UserId WHERE l.LoginName = '") +
                                       loginName + u"' ORDER BY p.StartDate",
                                   0, -1, {});
        std::vector<std::string> states;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            states.push_back(Utf8(rows.GetRow(i).GetFieldAt(0).Format()) + " " +
                             Utf8(rows.GetRow(i).GetFieldAt(1).Format()));
        return states;
    }

    // The log is declared first and is destroyed last, after the company's connection and the
    // databases. The library was given its pointer and has let go of its state in TearDown by
    // then.
    TemporaryLog log;
    std::unique_ptr<TestDatabase> source;
    std::unique_ptr<TestDatabase> destination;
    std::unique_ptr<OpenedCompany> company;
};

TEST_P(DbMigrator23Entry, Migrates20CompanyIntoANewDatabase) {
    // The 2.0 rows need no renaming, so the whole run, including the final step of the newest
    // version, counts as successful and reports no error.
    EXPECT_TRUE(Run({kSharedTables, kSource20}, 2));
    EXPECT_TRUE(g_errors.empty());
    const VSQLDatum signedIn = VerifyUserSignIn(&company->Db(), u"ann", u"PW");
    // The id may be read only from a value that is not null, so the test stops here if the sign-in
    // was refused.
    ASSERT_FALSE(signedIn.IsNull());
    const int32_t ann = signedIn.ValueInt();
    // Keys 1 and 2 belong to the built-in accounts, so a migrated ordinary user must have a higher
    // one.
    EXPECT_GT(ann, 2);
    EXPECT_TRUE(VerifyUserSignIn(&company->Db(), u"ann", u"wrong").IsNull());
    EXPECT_FALSE(VerifyUserSignIn(&company->Db(), u"root", u"rootpw").IsNull());
    // An approved 2.x request is approved now.
    const std::u16string id(Decimal(ann).GetText());
    // One period in the source gives one in the destination, as there is no gap to fill. The
    // assertion is needed because the next query reads a single Id and would be ambiguous with
    // more rows.
    ASSERT_EQ(destination->Kept().Exec(u"SELECT COUNT(*) FROM ReportPeriod WHERE UserId = " + id),
              1);
    VBLUserTimesheetPeriod period(
        &company->Db(), VSQLInt::VSQLIntFromValue(static_cast<int32_t>(destination->Kept().Exec(
                            u"SELECT Id FROM ReportPeriod WHERE UserId = " + id))));
    // The source state 1 has become 2 and is read through the business class, on a schema the
    // engine created itself.
    EXPECT_EQ(period.GetApprovalStatus(), 2);
}

TEST_P(DbMigrator23Entry, Migrates21CompanyAndReportsItsChanges) {
    // Renamed duplicates make the run not successful; it still ends with the final step.
    EXPECT_FALSE(Run({kSharedTables, kSource21}, 3));
    // The number is the same as when the migrator is called directly on this source, so the engine
    // adds no errors of its own around it.
    EXPECT_EQ(g_errors.size(), 1u);
    EXPECT_GT(VerifyUserSignIn(&company->Db(), u"jdoe", u"PASS1").ValueInt(), 2);
    EXPECT_EQ(VerifyUserSignIn(&company->Db(), u"zvnadmin", u"zvnpw").ValueInt(), 2);
    // 2.x 0 waiting, 1 approved, 2 rejected; the filler between periods approved.
    EXPECT_EQ(States(u"jdoe"), (std::vector<std::string>{"2003-06-01 1", "2003-06-08 2",
                                                         "2003-06-15 2", "2003-06-22 3"}));
    // The password of the user without a login must stay out of the log on this path too, where
    // the engine writes to the same log as the migrator.
    EXPECT_EQ(log.Text().find("hidden12"), std::string::npos);
}

INSTANTIATE_LIVE(DbMigrator23Entry);

} // namespace
