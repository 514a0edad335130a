// Many browsers on the whole page road at once, against the server program: a company
// ("acme", SQLite) with the product's templates and twelve employees who keep timesheets, and
// browsers of two tabs each that open the sign-in page without a cookie, sign in (with and
// without a session), view signed-in pages, save timesheets, fetch static files and sign out,
// from one loopback address and from several. A form carries the form token of the browser's
// session, as the pages gave it. Every answer is checked: a status line, no 5xx, a body of the
// length announced, and for a page a whole HTML document that is not an error page (a form
// refused for want of its token would be one). Shared by the stress test and the soak
// benchmark.
#pragma once

#include "server/E2eServerSupport.h"

#include <atomic>
#include <mutex>
#include <random>

namespace e2e::load {

constexpr int kEmployees = 12;

inline std::string LoginOf(int employee) {
    return "clerk" + std::to_string(employee);
}
inline std::string PasswordOf(int employee) {
    return "Secret-" + std::to_string(employee);
}

// The employees' week and a task to book on: employee i is user 10 + i with period 200 + i and
// its line 300 + i.
inline void AddEmployees(ServerProcess& server) {
    AdminConnection db = server.CompanyConnection("acme");
    auto wide = [](const std::string& text) {
        return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetText());
    };
    db.Exec(u"INSERT INTO TaskRate (Id, Description) VALUES (50, 'project')");
    db.Exec(u"INSERT INTO Project (Id, TaskRateId, AllAssignments, "
            u"ClientBillingAllocationMethod) VALUES (60, 50, 0, 0)");
    db.Exec(u"INSERT INTO Task (Id, ParentId, Name, LevelCount, Level1, Level2, Level3, "
            u"ProjectId, TimeEntryAllowed, ApprovalRequired, Billable, ActualHours, "
            u"ActualHours_RU, EstimatedHours, EstimatedHours_RU, EstimatedCost, "
            u"EstimatedExpenses, EstimatedCost_RU, EstimatedExpenses_RU, EntryStartDate, "
            u"EntryEndDate, ExpenseEntryStartDate, ExpenseEntryEndDate, ClosedCount, "
            u"AssignmentFlag, HierarchyTaskName) VALUES (101, NULL, 'Apollo', 0, NULL, NULL, "
            u"NULL, 60, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, '1899-12-31', '2100-01-01', "
            u"'1899-12-31', '2100-01-01', 0, 0, '')");
    for (int i = 0; i < kEmployees; ++i) {
        const std::string id = std::to_string(10 + i);
        const std::string digest =
            Vantrel::ComputeMD5Hex((LoginOf(i) + PasswordOf(i)).c_str()).GetText();
        db.Exec(wide("INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, "
                     "ExternalEmail, StartDate, EndDate, ExternalId, LanguageId) VALUES (" +
                     id + ", 'Clerk', '" + id +
                     "', 0, '', '', '1899-12-31', '2100-01-01', '', 1)"));
        db.Exec(wide("INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                     "PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES (" +
                     id + ", '" + LoginOf(i) + "', '" + digest +
                     "', '2100-01-01', '2100-01-01', 0, 0)"));
        db.Exec(wide("INSERT INTO UserRole (UserId, RoleId) VALUES (" + id + ", 2)"));
        db.Exec(wide("INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
                     "DueDate, Paid) VALUES (" +
                     std::to_string(200 + i) + ", " + id +
                     ", '2026-06-01', '2026-06-07', 0, '2026-06-08', 0)"));
        // The one line of the week that every save changes, so that the sheet keeps its size.
        db.Exec(wide("INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, TaskRateId, "
                     "RowPosition, ClientFilter) VALUES (" +
                     std::to_string(300 + i) + ", 101, 0, " + std::to_string(200 + i) +
                     ", 50, 0, 0)"));
    }
}

// The server program serving the company with the product's templates and style sheet.
// Sessions go as soon as the monitor may let them: a session that is not signed in at its
// first pass after a second of idleness, a signed-in one after the shortest lingering time. A
// proxy in front of it would connect from 127.0.0.1, which is listed as one.
class LoadServer {
public:
    explicit LoadServer(Product product = Product::SQLite)
        : m_product(product), m_service(UniqueServiceName()),
          m_process(m_service, "PASSING=0\nLINGERING=60\nRELAYPEERS=127.0.0.1\n"),
          m_cookie(CookieName(m_service) + "0A") {}

    // False (with the log) when the server does not come up.
    bool Start() {
        m_process.AddCompany(m_product, "acme");
        fs::copy(fs::path(ZQ_SOURCE_DIR) / "templates", m_process.GetFolder() / "templates",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directories(m_process.GetFolder() / "html");
        fs::copy_file(fs::path(ZQ_SOURCE_DIR) / "html" / "site.css",
                      m_process.GetFolder() / "html" / "site.css",
                      fs::copy_options::overwrite_existing);
        AddEmployees(m_process);
        if (!m_process.StartServing())
            return false;
        WarmUp(m_process.GetPort(), "/acme/zq.exe");
        return true;
    }

    ServerProcess& Process() { return m_process; }
    int Port() const { return m_process.GetPort(); }
    const std::string& SessionCookie() const { return m_cookie; }

private:
    Product m_product;
    std::string m_service;
    ServerProcess m_process;
    std::string m_cookie;
};

// The value of the last Set-Cookie line for the cookie, as a browser keeps it: a sign-in without
// a session sets the new visitor's session first and the signed-in one after it.
inline std::optional<std::string> LastCookie(const Response& answer, const std::string& name) {
    std::optional<std::string> value;
    for (const auto& [key, line] : answer.headers)
        if (Lower(key) == "set-cookie" && line.rfind(name + "=", 0) == 0)
            value = line.substr(name.size() + 1, line.find(';') - name.size() - 1);
    return value;
}

// A connection to the server's loopback port from the given loopback address; -1 when none.
inline int ConnectFrom(const std::string& source, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        return -1;
    }
    timeval timeout{30 * kSanitizerSlowdown, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

// One exchange on a connection of its own; an empty answer when the server could not be
// reached or closed without answering.
inline Response ExchangeFrom(const std::string& source, int port, const std::string& request) {
    const int fd = ConnectFrom(source, port);
    if (fd < 0)
        return Response();
    const bool sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                      static_cast<ssize_t>(request.size());
    std::string answer = sent ? ReceiveAll(fd) : std::string();
    ::close(fd);
    return Parse(answer);
}

// What is wrong with an answer; empty when nothing is. A page is a whole HTML document.
inline std::string Fault(const Response& answer, bool page) {
    if (!answer.complete || answer.status.size() < 12)
        return "no complete answer";
    if (answer.status[9] == '5')
        return answer.status;
    const auto length = answer.Header("Content-Length");
    if (!length || *length != std::to_string(answer.body.size()))
        return "body of " + std::to_string(answer.body.size()) + " bytes, announced " +
               (length ? *length : std::string("none"));
    if (!page)
        return std::string();
    const std::string body = Lower(answer.body);
    if (body.find("</html>") == std::string::npos)
        return "not a whole page";
    for (const char* error : {"server error", "something went wrong", "not found on the server"})
        if (body.find(error) != std::string::npos)
            return std::string("error page: ") + error;
    return std::string();
}

inline std::string FormRequest(const std::string& cookieLine, const std::string& body) {
    return "POST /acme/zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + cookieLine + "\r\n" + body;
}

inline std::string GetRequest(const std::string& cookieLine, const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + cookieLine +
           "\r\n";
}

// An XML API request: a program says who it is and asks for the users (which it may not, being
// signed in as nobody: a refusal in the answer, not a failed request).
inline std::string ApiRequest(const std::string& cookieLine) {
    const std::string body =
        "<?xml version=\"1.0\"?><?zqapi version=\"6.7.4\"?><Request actionOnError=\"continue\">"
        "<HelloAction><ApplicationName>Soak</ApplicationName></HelloAction>"
        "<UserQuery><LoginName>clerk1</LoginName></UserQuery></Request>";
    return "POST /acme/zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: text/xml; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + cookieLine + "\r\n" + body;
}

// Requests a careless or hostile client sends, each with the status it is answered with.
inline const std::vector<std::pair<std::string, std::string>>& BadRequests() {
    static const std::vector<std::pair<std::string, std::string>> requests = {
        {"GET /acme/zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: abc\r\n\r\n", "400"},
        {"POST /acme/zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3, 40\r\n\r\nabc",
         "400"},
        {"GARBAGE / NOPE\r\n\r\n", "400"},
        {"OPTIONS /acme/zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "501"},
        {"GET /acme/zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + std::string(70000, 'x') +
             "\r\n\r\n",
         "431"},
        {"GET /../zqserver.ini HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "404"},
    };
    return requests;
}

inline std::string SignInBody(int employee) {
    return "module=login&userid=" + LoginOf(employee) + "&userpass=" + PasswordOf(employee);
}

// Eight hours on Tuesday on the employee's line.
inline std::string SaveBody(int employee) {
    const std::string p = "module%3ATimesheet1.";
    const std::string period = std::to_string(200 + employee);
    return "module=updatetimesheet&module%3Afunction=update&errorpage=timesheets%2Fsheet&"
           "nextpage=timesheets%2Fsheet&period=" +
           period + "&" + p + "Id=" + period + "&" + p +
           "ModifyingUser.UserId=" + std::to_string(10 + employee) + "&" + p +
           "ModifyingUser.ModificationLevel=0&" + p + "Save=1&" + p + "Row1.Type=Task&" + p +
           "Row1.Id=" + std::to_string(300 + employee) + "&" + p + "Row1.TaskId=101&" + p +
           "Row1.Billable=0&" + p + "Row1.Cell1.Date=2026-06-02&" + p + "Row1.Cell1.Duration=8";
}

// The answers of a run and the first faults, each with the step that met it.
class Tally {
public:
    void Count(const std::string& step, const Response& answer, const std::string& fault) {
        m_answers.fetch_add(1, std::memory_order_relaxed);
        if (fault.empty())
            return;
        m_faults.fetch_add(1, std::memory_order_relaxed);
        std::lock_guard lock(m_mutex);
        if (m_samples.size() < 5)
            m_samples.push_back(step + ": " + fault + "\n" + answer.raw.substr(0, 2000));
    }
    long Answers() const { return m_answers.load(); }
    long Faults() const { return m_faults.load(); }
    std::string Samples() {
        std::lock_guard lock(m_mutex);
        std::string text;
        for (const std::string& sample : m_samples)
            text += sample + "\n----\n";
        return text;
    }

private:
    std::atomic<long> m_answers{0};
    std::atomic<long> m_faults{0};
    std::mutex m_mutex;
    std::vector<std::string> m_samples;
};

// A browser: one session cookie shared by its tabs, one employee, one client address.
struct Browser {
    std::string source;
    int employee = 0;
    std::mutex mutex;
    std::string cookie; // the session cookie's value; empty before the first page
    std::string token;  // that session's form token; empty until one of its pages gives it
};

// Browsers of two tabs each, every tab a thread of its own: half the browsers from 127.0.0.1,
// the others each from an address of their own (127.0.0.2, 127.0.0.3, ...).
class PageRoadLoad {
public:
    PageRoadLoad(int port, std::string sessionCookie, int tabs)
        : m_port(port), m_cookieName(std::move(sessionCookie)), m_browsers((tabs + 1) / 2),
          m_tabs(tabs) {
        for (size_t i = 0; i < m_browsers.size(); ++i) {
            m_browsers[i].employee = static_cast<int>(i % kEmployees);
            m_browsers[i].source = i < m_browsers.size() / 2
                                       ? std::string("127.0.0.1")
                                       : "127.0.0." + std::to_string(2 + i - m_browsers.size() / 2);
        }
    }

    // Every tab goes the road until the time is up.
    void Run(std::chrono::steady_clock::duration duration) {
        const auto end = std::chrono::steady_clock::now() + duration;
        std::vector<std::thread> threads;
        for (int tab = 0; tab < m_tabs; ++tab)
            threads.emplace_back([this, tab, end] {
                std::mt19937 random(static_cast<unsigned>(tab * 7919 + m_round));
                while (std::chrono::steady_clock::now() < end)
                    Step(m_browsers[tab / 2], random);
            });
        for (std::thread& thread : threads)
            thread.join();
        ++m_round;
    }

    Tally& GetTally() { return m_tally; }
    // Adds API requests and bad requests to the mix.
    void SetMixed(bool mixed) { m_mixed = mixed; }

private:
    // sent: the session cookie the request carried. A new session's token is the one its first
    // page gives (none when that page has no form).
    Response Send(Browser& browser, const std::string& step, const std::string& request, bool page,
                  const std::string& sent) {
        Response answer = ExchangeFrom(browser.source, m_port, request);
        m_tally.Count(step, answer, Fault(answer, page));
        const std::string token = FormTokenOf(answer.body);
        std::lock_guard lock(browser.mutex);
        if (auto session = LastCookie(answer, m_cookieName)) {
            browser.cookie = *session;
            browser.token = token;
        } else if (!token.empty() && sent == browser.cookie) {
            browser.token = token;
        }
        return answer;
    }

    void Step(Browser& browser, std::mt19937& random) {
        std::string cookie;
        std::string token;
        {
            std::lock_guard lock(browser.mutex);
            cookie = browser.cookie;
            token = browser.token;
        }
        const std::string line =
            cookie.empty() ? "" : "Cookie: " + m_cookieName + "=" + cookie + "\r\n";
        if (!cookie.empty() && token.empty()) {
            // A session whose page had no form (the jump page after signing in): a tab opens
            // one that has.
            Send(browser, "sign-in page of a session",
                 GetRequest(line, "/acme/zq.exe?nextpage=login&donotremember=1"), true, cookie);
            return;
        }
        const std::string signature = "&formtoken=" + token;
        switch (std::uniform_int_distribution<int>(0, m_mixed ? 11 : 9)(random)) {
        case 10:
            Send(browser, "API request", ApiRequest(line), false, cookie);
            break;
        case 11: {
            const auto& bad = BadRequests();
            const auto& [request, status] =
                bad[std::uniform_int_distribution<size_t>(0, bad.size() - 1)(random)];
            Response answer = ExchangeFrom(browser.source, m_port, request);
            const bool refused = answer.complete && answer.status.size() >= 12 &&
                                 answer.status.compare(9, 3, status) == 0;
            m_tally.Count("bad request", answer,
                          refused ? "" : "not answered " + status + ": " + answer.status);
            break;
        }
        case 0: // a new tab, no cookie: the sign-in page
            Send(browser, "sign-in page", GetRequest("", "/acme/zq.exe"), true, "");
            break;
        case 1: // the sign-in form posted without a session: a fresh sign-in page
            Send(browser, "cookie-less sign-in", FormRequest("", SignInBody(browser.employee)),
                 true, "");
            break;
        case 2:
            Send(browser, "sign-in", FormRequest(line, SignInBody(browser.employee) + signature),
                 true, cookie);
            break;
        case 3:
        case 4:
            Send(browser, "main page", GetRequest(line, "/acme/zq.exe?nextpage=main"), true,
                 cookie);
            break;
        case 5:
        case 6:
            Send(browser, "timesheet save",
                 FormRequest(line, SaveBody(browser.employee) + signature), true, cookie);
            break;
        case 7:
            Send(browser, "static file", GetRequest(line, "/site.css"), false, cookie);
            break;
        case 8:
            Send(browser, "sign-out", FormRequest(line, "module=logout" + signature), true, cookie);
            break;
        default:
            Send(browser, "timesheet page",
                 GetRequest(line, "/acme/zq.exe?nextpage=timesheets%2Fsheet&period=" +
                                      std::to_string(200 + browser.employee)),
                 true, cookie);
            break;
        }
    }

    int m_port;
    std::string m_cookieName;
    std::vector<Browser> m_browsers;
    int m_tabs;
    unsigned m_round = 0;
    bool m_mixed = false;
    Tally m_tally;
};

} // namespace e2e::load
