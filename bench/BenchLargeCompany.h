// The large company of the report, page and refresh benchmarks: 400 users in 10 departments,
// two years of weekly sheets (104 weeks, 2024-12-02 to 2026-11-29) with five task rows each and
// an entry on every weekday of a row, 1,040,000 entries of realistic lengths (a quarter hour to
// a full day), 30 projects of three tasks each for 20 clients, and supervisors of 40 people
// whose last two weeks wait for their approval. It is made through the schema, the views and
// the initial rows of a new company, then filled by SQL.
//
// Making it takes a minute, so it is kept between runs: a SQLite file under the temporary
// folder, a database on the PostgreSQL server, both named after a hash of the scripts that made
// them (a changed schema or generator makes a new one). Each benchmark works on a copy of its
// own, so a run that writes leaves the kept one as it was. A new kept company removes those of
// other scripts, unless ZQ_BENCH_KEEP_OLD_COMPANIES=1 (builds of several branches measuring on
// one machine at once).
#pragma once

#include "DirectOdbc.h"
#include "data/catalogue/InitialRows.h"
#include "data/catalogue/TableCatalogue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace BenchDb {
using namespace ODBC;

namespace Large {

constexpr int kUsers = 400;
constexpr int kFirstUser = 1001;
constexpr int kWeeks = 104;
constexpr int kRowsPerSheet = 5;
constexpr int kProjects = 30;
constexpr int kTasksPerProject = 3;
constexpr int kClients = 20;
constexpr int kDepartments = 10;
// Users 1001-1010 lead; each of the others reports to one of them, 40 to a leader (the last
// has 30); the leaders report to the administrator.
constexpr int kLeaders = 10;
constexpr int kReportsPerLeader = 40;
constexpr long long kEntries = 1LL * kUsers * kWeeks * kRowsPerSheet * 5;

// The supervisor of user `id`.
inline int SupervisorOf(int id) {
    return id < kFirstUser + kLeaders
               ? 2
               : kFirstUser + (id - kFirstUser - kLeaders) / kReportsPerLeader;
}

// The numbers 0 to count - 1 as rows of a column i, on both products.
inline std::string Numbers(int count) {
    return "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(count - 1) + ") ";
}

inline std::string Date(bool sqlite, const std::string& iso) {
    return sqlite ? "'" + iso + "'" : "DATE '" + iso + "'";
}

inline std::string PlusDays(bool sqlite, const std::string& date, const std::string& days) {
    return sqlite ? "date(" + date + ", '+' || (" + days + ") || ' days')"
                  : "(" + date + " + (" + days + "))";
}

// The rows of the company beyond a new company's initial rows.
inline std::string Script(bool sqlite) {
    const std::string always = Date(sqlite, "1899-12-31"), never = Date(sqlite, "2100-01-01");
    const std::string firstMonday = Date(sqlite, "2024-12-02");
    const std::string users = std::to_string(kUsers), first = std::to_string(kFirstUser);
    const std::string weeks = std::to_string(kWeeks);
    const std::string leaders = std::to_string(kLeaders);
    const std::string supervisor = "CASE WHEN i < " + leaders + " THEN 2 ELSE " + first +
                                   " + (i - " + leaders + ") / " +
                                   std::to_string(kReportsPerLeader) + " END";
    std::string s;
    s += Numbers(kDepartments) +
         "INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, Billable, "
         "Disabled, DisabledSetting) SELECT 10 + i, 1, 1, 1, 'Department ' || i, 0, 0, 0 "
         "FROM n;\n";
    s += Numbers(kClients) +
         "INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, Billable, "
         "Disabled, DisabledSetting) SELECT 100 + i, 2, 2, 0, 'Client ' || i, 1, 0, 0 FROM n;\n";
    s += Numbers(kUsers) +
         "INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, "
         "EndDate, ExternalId, Disabled, LanguageId) SELECT " +
         first + " + i, 'First' || i, 'Last' || i, 'user' || i || '@example.com', '', " + always +
         ", " + never + ", '', 0, 1 FROM n;\n";
    s += Numbers(kUsers) + "INSERT INTO UserUnit (UserId, UnitId) SELECT " + first +
         " + i, 10 + i % " + std::to_string(kDepartments) + " FROM n;\n";
    s += Numbers(kUsers) +
         "INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) SELECT " + first +
         " + i, " + supervisor + ", " + always + ", " + never + " FROM n;\n";
    s += "INSERT INTO TaskRate (Id, Description) VALUES (200, 'Standard');\n"
         "INSERT INTO TaskRateEntry (TaskRateId, EffectiveDate, EndDate, CurrencyId, "
         "HourlyRate) VALUES (200, " +
         always + ", " + Date(sqlite, "2025-12-31") + ", 1, 80.1), (200, " +
         Date(sqlite, "2026-01-01") + ", " + never + ", 1, 95);\n";
    s += Numbers(kProjects) +
         "INSERT INTO Project (Id, TaskRateId, AllAssignments, ClientBillingAllocationMethod) "
         "SELECT 100 + i, 200, 1, 0 FROM n;\n";
    // Each project's root task (Id 1000 + 10 p) and its tasks (the next Ids).
    s += Numbers(kProjects * (kTasksPerProject + 1)) +
         "INSERT INTO Task (Id, ProjectId, RootId, ParentId, Name, TimeEntryAllowed, "
         "ActualHours, ActualHours_RU, EntryStartDate, EntryEndDate, ExpenseEntryStartDate, "
         "ExpenseEntryEndDate, ClosedCount, AssignmentFlag, Billable, LevelCount, "
         "ApprovalRequired, HierarchyTaskName) SELECT 1000 + 10 * (i / 4) + i % 4, 100 + i / 4, "
         "1000 + 10 * (i / 4), CASE WHEN i % 4 = 0 THEN NULL ELSE 1000 + 10 * (i / 4) END, "
         "CASE WHEN i % 4 = 0 THEN 'Project ' || (i / 4) ELSE 'Task ' || (i % 4) END, "
         "CASE WHEN i % 4 = 0 THEN 0 ELSE 1 END, 0, 0, " +
         always + ", " + never + ", " + always + ", " + never +
         ", 0, 0, 1, CASE WHEN i % 4 = 0 THEN 1 ELSE 2 END, 0, "
         "CASE WHEN i % 4 = 0 THEN 'Project ' || (i / 4) ELSE 'Project ' || (i / 4) || ' / Task ' "
         "|| (i % 4) END FROM n;\n";
    // The last week is open, the two before it wait for approval, one week in fifty was
    // rejected, the rest are approved.
    const std::string start = PlusDays(sqlite, firstMonday, "7 * (i % " + weeks + ")");
    s += Numbers(kUsers * kWeeks) +
         "INSERT INTO ReportPeriod (Id, UserId, SupervisorId, StartDate, EndDate, DueDate, "
         "ApprovalStatus, UnitId, Paid) SELECT i + 1, " +
         first + " + i / " + weeks + ", " + "CASE WHEN i / " + weeks + " < " + leaders +
         " THEN 2 ELSE " + first + " + (i / " + weeks + " - " + leaders + ") / " +
         std::to_string(kReportsPerLeader) + " END, " + start + ", " +
         PlusDays(sqlite, start, "6") + ", " + PlusDays(sqlite, start, "6") + ", CASE WHEN i % " +
         weeks + " = " + std::to_string(kWeeks - 1) + " THEN 0 WHEN i % " + weeks +
         " >= " + std::to_string(kWeeks - 3) +
         " THEN 1 WHEN i % 50 = 7 THEN 3 ELSE 2 "
         "END, 10 + (i / " +
         weeks + ") % " + std::to_string(kDepartments) + ", 0 FROM n;\n";
    // Five rows a sheet on tasks of projects that change every quarter; the third and fifth
    // rows are not billable.
    s += Numbers(kRowsPerSheet) +
         "INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, TaskRateId, ClientId, "
         "RowPosition) SELECT p.Id * 10 + n.i, 1000 + 10 * ((p.UserId * 7 + n.i * 3 + "
         "(p.Id % " +
         weeks + ") / 13) % " + std::to_string(kProjects) +
         ") + 1 + n.i % 3, CASE WHEN n.i % 3 = 2 THEN 0 ELSE 1 END, p.Id, 200, 100 + "
         "((p.UserId * 7 + n.i * 3 + (p.Id % " +
         weeks + ") / 13) % " + std::to_string(kProjects) + ") % " + std::to_string(kClients) +
         ", n.i FROM ReportPeriod p CROSS JOIN n;\n";
    s += Numbers(5) +
         "INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration, Comments) "
         "SELECT t.Id, " +
         PlusDays(sqlite, "p.StartDate", "n.i") +
         ", CASE (t.Id + n.i) % 8 WHEN 0 THEN 0.25 WHEN 1 THEN 7.5 WHEN 2 THEN 8 WHEN 3 THEN 0.5 "
         "WHEN 4 THEN 1.25 WHEN 5 THEN 2 WHEN 6 THEN 4 ELSE 0.75 END, CASE WHEN (t.Id + n.i) % "
         "50 = 0 THEN 'Call with the client' ELSE NULL END FROM TaskTimesheet t JOIN "
         "ReportPeriod p ON p.Id = t.ReportPeriodId CROSS JOIN n;\n";
    // The history of every sheet that was submitted: the submission, and the supervisor's
    // approval or rejection where there was one.
    const std::string stamp = sqlite ? "p.EndDate || ' 17:00:00'" : "p.EndDate + TIME '17:00'";
    s += "INSERT INTO TSHistory (ReportPeriodId, EffectiveDate, Action, ActualUserId, UserId, "
         "ApprovalComments, SheetHours, IsLastSubmit) SELECT p.Id, " +
         stamp +
         ", 1, p.UserId, p.UserId, '', 37.5, 1 FROM ReportPeriod p WHERE p.ApprovalStatus <> 0;\n";
    s += "INSERT INTO TSHistory (ReportPeriodId, EffectiveDate, Action, ActualUserId, UserId, "
         "ApproverTypeId, ApprovalComments, SheetHours, IsLastSubmit) SELECT p.Id, " +
         stamp +
         ", CASE WHEN p.ApprovalStatus = 2 THEN 2 ELSE 3 END, p.SupervisorId, "
         "p.SupervisorId, 4, '', 37.5, 0 FROM ReportPeriod p WHERE p.ApprovalStatus IN "
         "(2, 3);\n";
    s += "INSERT INTO TSApprovalRequest (ReportPeriodId, EffectiveDate, ApproverId, NodeId, "
         "ApproverTypeId, DueDate, IsForwardGenerated) SELECT p.Id, " +
         stamp +
         ", p.SupervisorId, 1, 4, p.DueDate, 0 FROM ReportPeriod p WHERE "
         "p.ApprovalStatus = 1;\n";
    s += sqlite ? "ANALYZE;\n" : "VACUUM ANALYZE;\n";
    return s;
}

// Runs a script of statements each ended by ";\n".
inline void Run(DirectOdbc& admin, const std::string& script) {
    for (size_t start = 0; start < script.size();) {
        size_t end = script.find(";\n", start);
        if (end == std::string::npos)
            end = script.size();
        const std::string statement = script.substr(start, end - start);
        if (statement.find_first_not_of(" \n\t") != std::string::npos)
            admin.Exec(Wide(statement));
        start = end + 2;
    }
}

// The first column of the first row of a select, as text ("" when there is none).
inline std::string Scalar(DirectOdbc& direct, const std::string& select) {
    EntryPoints& api = direct.Api();
    const std::u16string text = Wide(select);
    std::string value;
    api.SQLExecDirectW(direct.stmt, text.c_str(), SQL_NTS);
    if (Succeeded(api.SQLFetch(direct.stmt))) {
        char buffer[256] = {};
        SQLLEN length = 0;
        if (Succeeded(api.SQLGetData(direct.stmt, 1, SQL_C_CHAR, buffer, sizeof buffer, &length)) &&
            length > 0)
            value = buffer;
    }
    api.SQLFreeStmt(direct.stmt, SQL_CLOSE);
    return value;
}

// The first column of every row of a select, as texts.
inline std::vector<std::string> Column(DirectOdbc& direct, const std::string& select) {
    EntryPoints& api = direct.Api();
    const std::u16string text = Wide(select);
    std::vector<std::string> values;
    api.SQLExecDirectW(direct.stmt, text.c_str(), SQL_NTS);
    while (Succeeded(api.SQLFetch(direct.stmt))) {
        char buffer[256] = {};
        SQLLEN length = 0;
        if (Succeeded(api.SQLGetData(direct.stmt, 1, SQL_C_CHAR, buffer, sizeof buffer, &length)) &&
            length > 0)
            values.emplace_back(buffer);
    }
    api.SQLFreeStmt(direct.stmt, SQL_CLOSE);
    return values;
}

} // namespace Large

// A working copy of the large company, made from the kept one (which is made first when there
// is none), and removed when it goes.
class LargeCompany {
public:
    explicit LargeCompany(Product product) : m_product(product) {
        const bool sqlite = product == SQLITE;
        const auto dialect = sqlite ? SchemaDialect::SQLite : SchemaDialect::PostgreSQL;
        const std::string schema = std::string(GetCreateTablesScript(dialect)) +
                                   GetCreateViewsScript(dialect) + GetInitialRowsScript(dialect);
        const std::string rows = Large::Script(sqlite);
        char key[24];
        std::snprintf(key, sizeof key, "%016zx", std::hash<std::string>{}(schema + rows));
        const std::string unique = std::to_string(getpid());
        if (sqlite) {
            const auto kept = std::filesystem::temp_directory_path() /
                              ("zq_large_company_" + std::string(key) + ".db");
            if (!std::filesystem::exists(kept)) {
                // A company of other scripts is of no more use.
                for (const auto& entry :
                     std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
                    if (!KeepsOldCompanies() &&
                        entry.path().filename().string().rfind("zq_large_company_", 0) == 0)
                        std::filesystem::remove(entry.path());
                const auto making = kept.string() + ".making." + unique;
                std::filesystem::remove(making);
                Make(Wide("DRIVER=SQLite3;Database=" + making), schema, rows);
                std::filesystem::rename(making, kept);
            }
            m_folder = std::filesystem::temp_directory_path() / ("zq_large_work_" + unique);
            std::filesystem::create_directories(m_folder);
            std::filesystem::copy_file(kept, m_folder / "company.db",
                                       std::filesystem::copy_options::overwrite_existing);
            connection = Wide("DRIVER=SQLite3;Database=" + (m_folder / "company.db").string());
        } else {
            const std::string kept = "zq_large_company_" + std::string(key);
            DirectOdbc server(PgConnection("postgres"));
            if (Large::Scalar(server, "SELECT 1 FROM pg_database WHERE datname = '" + kept + "'")
                    .empty()) {
                // A company of other scripts is of no more use.
                for (const std::string& old :
                     Large::Column(server, "SELECT datname FROM pg_database WHERE datname LIKE "
                                           "'zq\\_large\\_company\\_%'"))
                    if (!KeepsOldCompanies())
                        server.Exec(Wide("DROP DATABASE IF EXISTS " + old + " WITH (FORCE)"));
                const std::string making = "zq_large_making_" + unique;
                server.Exec(Wide("DROP DATABASE IF EXISTS " + making));
                server.Exec(Wide("CREATE DATABASE " + making));
                Make(PgConnection(making), schema, rows);
                server.Exec(Wide("ALTER DATABASE " + making + " RENAME TO " + kept));
            }
            m_name = "zq_large_work_" + unique;
            server.Exec(Wide("DROP DATABASE IF EXISTS " + m_name));
            server.Exec(Wide("CREATE DATABASE " + m_name + " TEMPLATE " + kept));
            connection = PgConnection(m_name);
        }
    }
    LargeCompany(const LargeCompany&) = delete;
    LargeCompany& operator=(const LargeCompany&) = delete;
    ~LargeCompany() { DropBenchDatabase(m_product, m_folder, m_name); }

    // Drops the indexes of the entries by date from the working copy.
    void DropDateIndexes() {
        DirectOdbc admin(connection);
        for (const char* index : {"TimesheetEntry_EntryDate_TaskTimesheetId_Duration_index",
                                  "TimeOffEntry_EntryDate_TimeOffTimesheetId_Duration_index"})
            admin.Exec(Wide(std::string("DROP INDEX IF EXISTS ") + index));
        admin.Exec(u"ANALYZE");
    }

    std::u16string connection;

private:
    static bool KeepsOldCompanies() {
        const char* keep = std::getenv("ZQ_BENCH_KEEP_OLD_COMPANIES");
        return keep != nullptr && std::strcmp(keep, "1") == 0;
    }
    static void Make(const std::u16string& target, const std::string& schema,
                     const std::string& rows) {
        DirectOdbc admin(target);
        Large::Run(admin, schema);
        Large::Run(admin, rows);
        if (Large::Scalar(admin, "SELECT COUNT(*) FROM TimesheetEntry") !=
            std::to_string(Large::kEntries))
            throw std::runtime_error("the large company was not made whole");
    }

    Product m_product;
    std::filesystem::path m_folder;
    std::string m_name;
};

} // namespace BenchDb
