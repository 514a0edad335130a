// A signed-in save of a 20-row week through the timesheet page module, over keep-alive
// connections to a server with 8 workers: eight employees save their own weeks at once. Three
// kinds of post: one day's hours on all twenty rows, rewritten (two sets of hours in turn, so
// that every save changes every row); the whole week as the page posts it, every day of every
// row, of which one cell changes; or a new week's first save, twenty new rows with an hour on
// each workday, each save on a week of its own. Each employee has two years of full weeks
// before the saved one, as one who has used the system for a while. Counters: requests per
// second and the 99th percentile of the time a save takes, and the processor time of a save
// (the process's, PostgreSQL's own where it runs on this machine, and the two together), on
// SQLite and on PostgreSQL (with ZQ_PG_PORT; ZQ_PG_HOST names the server's address, or the
// socket folder of a cluster on this machine, through which the run script's server reaches its
// own cluster). Goals: the 99th percentile under 23.5 ms with eight employees; a save alone at
// most 3 ms of processor time in all, server and database.
//
// The server runs in this process (so that the benchmark can sign the sessions in), as in
// PageRoadBench; the page after the save is a one-line template, so the save is what is timed.
// Each post carries its session's form token, read once from a page of the session as a
// browser reads it, and an Origin of the server as a browser sends it. The bench's pages take
// the names of two pages that any signed-in user may see, so that the page gate lets them by.
#include "BenchDatabase.h"
#include "BenchHttp.h"
#include "DirectOdbc.h"
#include "app/VApplicationServer.h"
#include "app/VUserContext.h"
#include "base/TextEncoding.h"
#include "data/catalogue/InitialRows.h"
#include "data/catalogue/TableCatalogue.h"
#include "pages/host/VPageModuleTable.h"
#include "server/VSession.h"
#include "server/VSessionManager.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ODBC::DirectOdbc;
using ODBC::Product;
using namespace BenchHttp;

constexpr int kUsers = 8;
constexpr int kRows = 20;
// A round's saves per employee: enough for a sheet's history to grow as a sheet's does in use,
// saved some fifty times.
constexpr int kSavesPerUser = 50;
// The kinds of post.
enum Kind { kDay, kWeek, kNewWeek };
// The first of the empty weeks the new-week saves fill, kSavesPerUser an employee.
constexpr int kFirstNewWeek = 2000;
// The page after a save, and the page that gives a session its form token.
constexpr const char* kSavedPage = "history";
constexpr const char* kFormPage = "approvals";

// Day `day` (0 Monday) of the i-th empty week, the weeks from Monday 8 June 2026 on (i below
// zero counts back: -1 is the saved week of Monday 1 June, -2 the week before it).
std::string NewWeekDay(int i, int day) {
    using namespace std::chrono;
    const year_month_day date{sys_days{2026y / June / 8} + days{7 * i + day}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// Two years of weeks before the saved one, each of twenty rows with an hour on each workday and
// the approval history of a few saves, its submit and its approval: an employee's history,
// which a save must not have to read, and which the planner's statistics see as a used
// company's (periods from 200, lines from 20000).
constexpr int kPastWeeks = 104;

// Appends INSERT statements of the table's column list for the value groups, some hundreds
// of groups a statement.
void AppendInserts(std::string& sql, const char* head, const std::vector<std::string>& groups) {
    for (size_t first = 0; first < groups.size(); first += 500) {
        sql += head;
        for (size_t i = first; i < std::min(groups.size(), first + 500); ++i)
            sql += (i > first ? ",(" : "(") + groups[i] + ")";
        sql += ";\n";
    }
}

void AppendHistory(std::string& sql, int u) {
    const std::string user = std::to_string(10 + u);
    std::vector<std::string> periods, lines, entries, history;
    for (int w = 0; w < kPastWeeks; ++w) {
        const int week = -2 - w; // the week before the saved one and earlier
        const std::string period = std::to_string(200 + u * kPastWeeks + w);
        periods.push_back(period + ", " + user + ", '" + NewWeekDay(week, 0) + "', '" +
                          NewWeekDay(week, 6) + "', 0, '" + NewWeekDay(week, 7) + "', 0");
        // Each week's own saves left their trace in the approval history, as every save does:
        // a line for the sheet and one for each of its rows, for each of a few saves.
        const std::string saved =
            ", '" + NewWeekDay(week, 4) + " 17:00:00', 0, " + user + ", " + user + ", '', ";
        for (int save = 0; save < 3; ++save) {
            history.push_back(period + saved + "NULL, NULL, " + std::to_string(5 * kRows) +
                              ", 0, 0, 0, 1, NULL");
            for (int t = 0; t < kRows; ++t)
                history.push_back(period + saved +
                                  std::to_string(20000 + (u * kPastWeeks + w) * kRows + t) +
                                  ", 5, " + std::to_string(5 * kRows) + ", 0, 0, 0, 1, NULL");
        }
        // Then the week was submitted and its supervisor approved it, as a past week is.
        const std::string hours = std::to_string(5 * kRows);
        history.push_back(period + ", '" + NewWeekDay(week, 4) + " 17:30:00', 1, " + user + ", " +
                          user + ", '', NULL, NULL, " + hours + ", 0, 0, 0, 1, NULL");
        history.push_back(period + ", '" + NewWeekDay(week, 7) + " 09:00:00', 2, 1, 1, '', NULL, " +
                          "NULL, " + hours + ", 1, 3, 0, 1, 4");
        for (int t = 0; t < kRows; ++t) {
            const std::string line = std::to_string(20000 + (u * kPastWeeks + w) * kRows + t);
            lines.push_back(line + ", " + std::to_string(200 + t) + ", 0, " + period + ", " +
                            std::to_string(t));
            for (int d = 0; d < 5; ++d)
                entries.push_back(line + ", '" + NewWeekDay(week, d) + "', 1, " +
                                  std::to_string(t));
        }
    }
    AppendInserts(sql,
                  "INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
                  "DueDate, Paid) VALUES ",
                  periods);
    AppendInserts(
        sql,
        "INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, RowPosition) VALUES ",
        lines);
    AppendInserts(sql,
                  "INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration, "
                  "RowPosition) VALUES ",
                  entries);
    AppendInserts(sql,
                  "INSERT INTO TSHistory (ReportPeriodId, EffectiveDate, Action, ActualUserId, "
                  "UserId, ApprovalComments, TaskTimesheetId, LineHours, SheetHours, "
                  "IsLastSubmit, Permissions, IsForwardGenerated, IsValid, ApproverTypeId) VALUES ",
                  history);
}

// Eight employees (Ids 10 to 17), each with the week from Monday 1 June 2026 (period 100 + i)
// holding a row on each of twenty tasks of one project, an hour on each of the row's workdays
// but Tuesday (which the saves write), kSavesPerUser empty weeks after it, and kPastWeeks full
// weeks before it.
std::string CompanyRows() {
    std::string sql =
        "DELETE FROM SystemInformation;\n"
        "INSERT INTO SystemInformation (RootUserId, SystemMinDate, SystemMaxDate, "
        "BaseCurrencyId, BaseCurrencySymbol, DftTSApprPathId, DftExpApprPathId, "
        "DftTimeOffReqApprPathId, DefaultLanguageId, DefaultThemeId, BuildNumber, "
        "NonBillableTaskRateId) VALUES (1, '1899-12-31 00:00:00', '2100-01-01 00:00:00', 1, '$', "
        "1, 1, 1, 1, 7, '1', 1);\n"
        "INSERT INTO TaskRate (Id, Description) VALUES (50, 'project');\n"
        "INSERT INTO Project (Id, TaskRateId, AllAssignments, ClientBillingAllocationMethod) "
        "VALUES (60, 50, 0, 0);\n";
    for (int t = 0; t < kRows; ++t)
        sql += "INSERT INTO Task (Id, ParentId, Name, LevelCount, ProjectId, TimeEntryAllowed, "
               "ApprovalRequired, Billable, ActualHours, ActualHours_RU, EstimatedHours, "
               "EstimatedHours_RU, EstimatedCost, EstimatedExpenses, EstimatedCost_RU, "
               "EstimatedExpenses_RU, EntryStartDate, EntryEndDate, ExpenseEntryStartDate, "
               "ExpenseEntryEndDate, ClosedCount, AssignmentFlag, HierarchyTaskName) VALUES (" +
               std::to_string(200 + t) + ", NULL, 'Task " + std::to_string(t) +
               "', 0, 60, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, '1899-12-31', '2100-01-01', "
               "'1899-12-31', '2100-01-01', 0, 0, 'Task " +
               std::to_string(t) + "');\n";
    for (int u = 0; u < kUsers; ++u) {
        const std::string user = std::to_string(10 + u);
        const std::string period = std::to_string(100 + u);
        sql += "INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, "
               "EndDate, ExternalId, Disabled, LanguageId) VALUES (" +
               user + ", 'Employee', '" + user +
               "', '', '', '1899-12-31', '2100-01-01', '', 0, 1);\n"
               // The login each employee signs in with (the sessions are signed in directly).
               "INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry, "
               "ForcePasswordChange, DisablePasswordChange) VALUES (" +
               user + ", 'employee" + user +
               "', '', '2100-01-01', '2100-01-01', 0, 0);\n"
               "INSERT INTO UserRole (UserId, RoleId) VALUES (" +
               user +
               ", 2);\n"
               "INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
               "DueDate, Paid) VALUES (" +
               period + ", " + user + ", '2026-06-01', '2026-06-07', 0, '2026-06-08', 0);\n";
        for (int i = 0; i < kSavesPerUser; ++i)
            sql += "INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
                   "DueDate, Paid) VALUES (" +
                   std::to_string(kFirstNewWeek + u * kSavesPerUser + i) + ", " + user + ", '" +
                   NewWeekDay(i, 0) + "', '" + NewWeekDay(i, 6) + "', 0, '" + NewWeekDay(i, 7) +
                   "', 0);\n";
        for (int t = 0; t < kRows; ++t) {
            const std::string line = std::to_string(1000 + u * kRows + t);
            sql += "INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, "
                   "RowPosition) VALUES (" +
                   line + ", " + std::to_string(200 + t) + ", 0, " + period + ", " +
                   std::to_string(t) + ");\n";
            for (const char* date : {"2026-06-01", "2026-06-03", "2026-06-04", "2026-06-05"})
                sql += "INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration, "
                       "RowPosition) VALUES (" +
                       line + ", '" + date + "', 1, " + std::to_string(t) + ");\n";
        }
        AppendHistory(sql, u);
    }
    return sql;
}

// The server on a company database of the product, and a signed-in session per employee.
class Fixture {
public:
    // The server and sessions, with the saves of the kind of post made and checked.
    Fixture(Product product, Kind kind) : m_product(product), m_kind(kind) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        char pattern[] = "/tmp/zq-savebench.XXXXXX";
        m_folder = ::mkdtemp(pattern);
        fs::create_directories(m_folder / "templates");
        fs::create_directories(m_folder / "html");
        fs::create_directories(m_folder / "templates" / "timesheets");
        std::ofstream(m_folder / "templates" / "timesheets" / (std::string(kSavedPage) + ".vhtml"))
            << "saved [<V_IF NOTNULL=\"#_error#\">#html:_error#</V_IF>]";
        std::ofstream(m_folder / "templates" / "timesheets" / (std::string(kFormPage) + ".vhtml"))
            << "<input type=\"hidden\" name=\"formtoken\" value=\"#html:_System.FormToken#\">";

        const SchemaDialect dialect =
            product == ODBC::SQLITE ? SchemaDialect::SQLite : SchemaDialect::PostgreSQL;
        std::string connection;
        std::string driver;
        if (product == ODBC::SQLITE) {
            connection = "DRIVER=SQLite3;Database=" + (m_folder / "company.db").string();
            driver = "SQLite3";
        } else {
            m_pgName = "zq_savebench_" + std::to_string(::getpid());
            DirectOdbc(ODBC::PgConnection("postgres"))
                .Exec(u"CREATE DATABASE " + ODBC::Wide(m_pgName));
            const std::u16string wide = ODBC::PgConnection(m_pgName);
            connection.assign(wide.begin(), wide.end());
            driver = "PostgreSQL Unicode";
        }
        m_connection = connection;
        {
            const std::u16string company = ODBC::Wide(connection);
            BenchDb::RunScript(company, GetCreateTablesScript(dialect, false));
            BenchDb::RunScript(company, GetCreateViewsScript(dialect));
            BenchDb::RunScript(company, GetInitialRowsScript(dialect));
            BenchDb::RunScript(company, CompanyRows());
            // The rows' own keys: new rows take theirs after them. And the planner's
            // statistics, which the server's autovacuum makes of a database in use (without
            // them, a freshly loaded database gets plans that no used one has).
            if (product == ODBC::POSTGRESQL) {
                DirectOdbc(company).Exec(
                    u"SELECT setval(pg_get_serial_sequence('tasktimesheet', 'id'), 100000)");
                DirectOdbc(company).Exec(u"ANALYZE");
            }
        }
        const fs::path list = m_folder / "list.db";
        std::ofstream(m_folder / "list.sql") << GetCreateTablesScript(SchemaDialect::SQLite, true);
        Run("sqlite3 '" + list.string() + "' < '" + (m_folder / "list.sql").string() + "'");
        Run("sqlite3 '" + list.string() +
            "' \"INSERT INTO Company (CompanyKey, Driver, ConnectionString, Disabled) VALUES "
            "('acme', '" +
            driver + "', '" + connection + "', 0)\"");

        port = FreePort();
        std::ofstream(m_folder / "zqserver.ini")
            << "[SERVICE]\nNAME=ZqSaveBench" << ::getpid() << "\n[RECEPTION]\nPORT=" << port
            << "\nIPADDR=127.0.0.1\nALLOWHTTPCONNECT=1\nWORKERS=" << kUsers
            << "\n[DATABASE]\nDRIVER=SQLite3\nSERVER=localhost\nDBNAME=" << list.string()
            << "\nPOOL=" << kUsers
            << "\n[FOLDERS]\nFILETEMPLATES=" << (m_folder / "templates").string()
            << "\nHTML=" << (m_folder / "html").string() << "\n";

        // The page modules, as the server program registers them at start.
        VPageModuleTable::Register();
        m_server = std::make_unique<BenchServer>(m_folder);
        if (!m_server->Start(1))
            throw std::runtime_error("the server did not start");
        m_running = std::thread([this] { m_server->Run(nullptr); });
        for (int attempt = 0; attempt < 500; ++attempt) {
            try {
                Connection probe(port);
                break;
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        // A visit opens the company database; then each employee gets a signed-in session.
        Connection first(port);
        first.Exchange("GET /acme/zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: "
                       "Keep-Alive\r\n\r\n");
        for (int u = 0; u < kUsers; ++u) {
            const std::string cookie = SignIn(10 + u);
            const std::string token = FormToken(first, cookie);
            std::vector<std::string>& saves = requests.emplace_back();
            for (int i = 0; i < (kind == kNewWeek ? kSavesPerUser : 2); ++i)
                saves.push_back(SaveRequest(u, cookie, token, i, kind));
        }
        Connection check(port);
        for (const auto& saves : requests)
            for (const std::string& request : saves) {
                const std::string body = check.Exchange(request);
                if (body != "saved []")
                    throw std::runtime_error("the save failed: " + body);
            }
    }
    ~Fixture() {
        m_server->Stop();
        m_running.join();
        m_server.reset();
        if (!m_pgName.empty())
            DirectOdbc(ODBC::PgConnection("postgres"))
                .Exec(u"DROP DATABASE IF EXISTS " + ODBC::Wide(m_pgName) + u" WITH (FORCE)");
        std::error_code ignored;
        if (!std::getenv("ZQ_KEEP"))
            fs::remove_all(m_folder, ignored);
    }

    // Every save adds a line entry per row to the sheet's approval history, which the next
    // save reads back: that history stays and grows from round to round, as a sheet's does in
    // use. A new week's save must find its week empty: those weeks start each round as the
    // set-up left them.
    void ResetSheets() {
        if (m_kind != kNewWeek)
            return;
        DirectOdbc database(ODBC::Wide(m_connection));
        const std::u16string first = ODBC::Wide(std::to_string(kFirstNewWeek));
        database.Exec(u"DELETE FROM TSHistory WHERE ReportPeriodId >= " + first);
        const std::u16string newWeeks =
            u"SELECT Id FROM TaskTimesheet WHERE ReportPeriodId >= " + first;
        database.Exec(u"DELETE FROM TimesheetEntry WHERE TaskTimesheetId IN (" + newWeeks + u")");
        database.Exec(u"DELETE FROM TaskTimesheet WHERE ReportPeriodId >= " + first);
    }

    // The first `users` employees save kSavesPerUser times each on a connection of their
    // own, the saves of the fixture's kind in turn; the latencies of all saves, and the
    // seconds the round took.
    double Round(int users, std::vector<double>& latencies) {
        std::vector<std::vector<double>> taken(users);
        std::vector<std::thread> clients;
        const auto start = std::chrono::steady_clock::now();
        for (int u = 0; u < users; ++u)
            clients.emplace_back([&, u] {
                Connection connection(port);
                for (int i = 0; i < kSavesPerUser; ++i) {
                    const auto before = std::chrono::steady_clock::now();
                    const std::vector<std::string>& saves = requests[u];
                    if (connection.Exchange(saves[i % saves.size()]) != "saved []")
                        failed = true;
                    const std::chrono::duration<double, std::milli> spent =
                        std::chrono::steady_clock::now() - before;
                    taken[u].push_back(spent.count());
                }
            });
        for (std::thread& client : clients)
            client.join();
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        for (const auto& some : taken)
            latencies.insert(latencies.end(), some.begin(), some.end());
        return seconds.count();
    }

    // The processor seconds that the database server's processes serving the company database
    // have spent so far, where that server runs on this machine (PostgreSQL names the database
    // in each of its processes' titles); 0 on SQLite, whose work is the process's own.
    double DatabaseSeconds() const {
        if (m_pgName.empty())
            return 0;
        const std::string title = " " + m_pgName + " ";
        double seconds = 0;
        std::error_code error;
        // Processes come and go while the folder is read: an error ends the walk, not the run.
        for (fs::directory_iterator process("/proc", error); !error && process != fs::end(process);
             process.increment(error)) {
            std::ifstream cmdline(process->path() / "cmdline");
            std::string line;
            if (!std::getline(cmdline, line) || line.find(title) == std::string::npos)
                continue;
            // The first figure of schedstat: nanoseconds on a processor.
            std::ifstream schedstat(process->path() / "schedstat");
            double nanoseconds = 0;
            if (schedstat >> nanoseconds)
                seconds += nanoseconds / 1e9;
        }
        return seconds;
    }

    int port = 0;
    // Per employee, the saves that take turns: two of a day of every row or of the whole week,
    // or one a new week.
    std::vector<std::vector<std::string>> requests;
    std::atomic<bool> failed{false};

private:
    std::string SignIn(int userId) {
        VSessionManager* sessions = m_server->GetSessionManager();
        Vantrel::String id;
        VSession* session = sessions->CreateSession(id);
        VDatabaseEntry* database = m_server->GetDatabase(0, u"acme");
        auto* user = dynamic_cast<VUserContext*>(session);
        user->BindDatabase(database, 0);
        user->SetUserId(static_cast<uint32_t>(userId));
        if (!user->LoadUserInfo(0))
            throw std::runtime_error("no user");
        user->SetLoginName(Vantrel::Utf8ToWide(("employee" + std::to_string(userId)).c_str()));
        session->SetLoggedIn(1);
        sessions->TouchSession(session);
        return "Cookie: " + std::string(m_server->GetSessionCookieName().GetText()) + "=" +
               Vantrel::WideToUtf8(id.SwapLetters()).GetText() + "\r\n";
    }

    // The session's form token, from the hidden field of a page of the session.
    static std::string FormToken(Connection& connection, const std::string& cookie) {
        const std::string page = connection.Exchange(
            "GET /acme/zq.exe?nextpage=timesheets/" + std::string(kFormPage) +
            " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Keep-Alive\r\n" + cookie + "\r\n");
        const std::string field = "name=\"formtoken\" value=\"";
        const size_t at = page.find(field);
        if (at == std::string::npos)
            throw std::runtime_error("no form token: " + page);
        const size_t start = at + field.size();
        return page.substr(start, page.find('"', start) - start);
    }

    // Tuesday's hours on each of the employee's twenty rows: one hour and half an hour by turns
    // (a day holds at most 24 hours), the other way round when `turn` is 1. The whole week, as
    // the page posts it: every day of every row with its hours and comment, the weekend blank,
    // and Tuesday's hours changing on the first row only. A new week (the turn-th): twenty rows
    // without an Id, an hour on each workday.
    static std::string SaveRequest(int u, const std::string& cookie, const std::string& token,
                                   int turn, Kind kind) {
        const std::string p = "module%3ATimesheet1.";
        const std::string saved = std::string("timesheets%2F") + kSavedPage;
        const int period = kind == kNewWeek ? kFirstNewWeek + u * kSavesPerUser + turn : 100 + u;
        std::string body = "module=updatetimesheet&module%3Afunction=update&nextpage=" + saved +
                           "&errorpage=" + saved + "&formtoken=" + token + "&" + p +
                           "Id=" + std::to_string(period) + "&" + p +
                           "ModifyingUser.UserId=" + std::to_string(10 + u) + "&" + p +
                           "ModifyingUser.ModificationLevel=0&" + p + "Save=1";
        for (int t = 0; t < kRows; ++t) {
            const std::string row = p + "Row" + std::to_string(t + 1) + ".";
            if (kind == kNewWeek) {
                body += "&" + row + "Type=Task&" + row + "TaskId=" + std::to_string(200 + t) + "&" +
                        row + "Billable=0";
                for (int d = 0; d < 5; ++d)
                    body += "&" + row + "Cell" + std::to_string(d + 1) +
                            ".Date=" + NewWeekDay(turn, d) + "&" + row + "Cell" +
                            std::to_string(d + 1) + ".Duration=1";
                continue;
            }
            body += "&" + row + "Type=Task&" + row + "Id=" + std::to_string(1000 + u * kRows + t) +
                    "&" + row + "TaskId=" + std::to_string(200 + t) + "&" + row + "Billable=0";
            if (kind == kDay) {
                body += "&" + row + "Cell1.Date=2026-06-02&" + row +
                        "Cell1.Duration=" + (t % 2 == turn ? "1" : "0.5");
                continue;
            }
            for (int d = 0; d < 7; ++d) {
                const std::string cell = row + "Cell" + std::to_string(d + 1) + ".";
                const char* hours = d >= 5 ? "" : "1.00";
                if (d == 1)
                    hours = t != 0 || turn == 0 ? "1.00" : "0.50";
                // The day as the page writes it: in the user's date format (the default's here).
                body += "&" + cell + "Date=June+" + std::to_string(d + 1) + "%2C+2026&" + cell +
                        "Duration=" + hours + "&" + cell + "Comments=";
            }
        }
        return "POST /acme/zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Keep-Alive\r\n"
               "Origin: http://127.0.0.1\r\n" +
               cookie + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    Product m_product;
    Kind m_kind;
    fs::path m_folder;
    std::string m_pgName;
    std::string m_connection;
    std::unique_ptr<BenchServer> m_server;
    std::thread m_running;
};

// The process's processor seconds so far: in its own code, and in the kernel on its behalf.
struct ProcessorTime {
    double user = 0;
    double system = 0;
};

ProcessorTime ProcessorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

void BM_TimesheetSave(benchmark::State& state, Product product) {
    if (ODBC::Skip(state, product))
        return;
    Fixture fixture(product, static_cast<Kind>(state.range(1)));
    std::vector<double> latencies;
    double seconds = 0;
    ProcessorTime processor;
    double database = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.ResetSheets();
        state.ResumeTiming();
        const double databaseBefore = fixture.DatabaseSeconds();
        const ProcessorTime before = ProcessorSeconds();
        seconds += fixture.Round(static_cast<int>(state.range(0)), latencies);
        const ProcessorTime after = ProcessorSeconds();
        database += fixture.DatabaseSeconds() - databaseBefore;
        processor.user += after.user - before.user;
        processor.system += after.system - before.system;
    }
    if (fixture.failed) {
        state.SkipWithError("a save failed");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["saves_per_s"] = static_cast<double>(latencies.size()) / seconds;
    state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    // The processor time of the whole process (server and clients) per save: less at the mercy
    // of a loaded machine than the wall-clock figures.
    const double saves = static_cast<double>(latencies.size());
    state.counters["cpu_ms_per_save"] = (processor.user + processor.system) * 1000 / saves;
    state.counters["user_ms_per_save"] = processor.user * 1000 / saves;
    state.counters["sys_ms_per_save"] = processor.system * 1000 / saves;
    // PostgreSQL's own processor time for a save, where it runs on this machine: the other
    // half of a save's cost, which the process's figures leave out.
    if (product == ODBC::POSTGRESQL)
        state.counters["db_cpu_ms_per_save"] = database * 1000 / saves;
    // What a save costs the machine: the process's processor time and the database's.
    state.counters["total_cpu_ms_per_save"] =
        (processor.user + processor.system + database) * 1000 / saves;
}
// The arguments: the number of employees saving at once (8 is the goal's load; 1 gives the
// time a save takes alone), and the kind of post (0 a day of every row, 1 the whole week, 2 a
// new week). The
// company database has a connection per worker, as the run script writes it.
BENCHMARK_CAPTURE(BM_TimesheetSave, SQLite, ODBC::SQLITE)
    ->Args({kUsers, 0})
    ->Args({1, 0})
    ->Args({kUsers, 1})
    ->Args({1, 1})
    ->Args({kUsers, 2})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_TimesheetSave, PostgreSQL, ODBC::POSTGRESQL)
    ->Args({kUsers, 0})
    ->Args({1, 0})
    ->Args({kUsers, 1})
    ->Args({1, 1})
    ->Args({kUsers, 2})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
