// The timesheet page and the approval path editor through the server program on both
// products: an employee's eight hours raise the task and its ancestors, a stale page and a
// forged mode are refused without storing anything, the entry grid posts a whole week back
// as a browser would, the approval history is shown to the sheet's approvers and nobody else,
// and an administrator's path of three approvers on two levels is stored as its nodes and
// links.
#include "pages/E2eCompanyPages.h"
#include "pages/E2eFormAsShown.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

using namespace e2e;

// The fields the page's entry grid posts as a browser would: every input's name and value
// (entities decoded) and each list's first choice, in page order.
std::vector<std::pair<std::string, std::string>> GridFields(const std::string& page) {
    std::vector<std::pair<std::string, std::string>> fields;
    const size_t begin =
        page.find("<input type=\"hidden\" name=\"module\" value=\"updatetimesheet\"");
    const size_t end = page.find("</form>", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return fields;
    const std::string form = page.substr(begin, end - begin);
    auto decode = [](std::string text) {
        for (auto [entity, c] : {std::pair{"&quot;", "\""},
                                 {"&lt;", "<"},
                                 {"&gt;", ">"},
                                 {"&#39;", "'"},
                                 {"&amp;", "&"}})
            for (size_t at = text.find(entity); at != std::string::npos;
                 at = text.find(entity, at + 1))
                text.replace(at, std::strlen(entity), c);
        return text;
    };
    auto attribute = [&](const std::string& tag, const char* name) {
        const std::string key = std::string(" ") + name + "=\"";
        const size_t at = tag.find(key);
        if (at == std::string::npos)
            return std::string();
        const size_t start = at + key.size();
        return decode(tag.substr(start, tag.find('"', start) - start));
    };
    for (size_t at = form.find('<'); at != std::string::npos; at = form.find('<', at + 1)) {
        const std::string tag = form.substr(at, form.find('>', at) - at);
        if (tag.rfind("<input", 0) == 0) {
            fields.push_back({attribute(tag, "name"), attribute(tag, "value")});
        } else if (tag.rfind("<select", 0) == 0) {
            // The option marked selected, else the first.
            const std::string options = form.substr(at, form.find("</select>", at) - at);
            const size_t chosen = options.find("\" selected>");
            const size_t option = chosen != std::string::npos ? options.rfind("<option", chosen)
                                                              : options.find("<option");
            const std::string optionTag =
                option == std::string::npos
                    ? std::string()
                    : options.substr(option, options.find('>', option) - option);
            fields.push_back({attribute(tag, "name"), attribute(optionTag, "value")});
        }
    }
    return fields;
}

std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    auto encode = [&](const std::string& text) {
        static const char hex[] = "0123456789ABCDEF";
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '.' || c == '-' || c == '_')
                body += static_cast<char>(c);
            else {
                body += '%';
                body += hex[c >> 4];
                body += hex[c & 15];
            }
        }
    };
    for (const auto& [name, value] : fields) {
        if (!body.empty())
            body += '&';
        encode(name);
        body += '=';
        encode(value);
    }
    return body;
}

class E2eTimesheetPage : public E2eCompanyPages {
protected:
    void SetUp() override {
        E2eCompanyPages::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AdminConnection db = Db();
        // Olga keeps timesheets: her week from Monday 1 June 2026.
        db.Exec(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
                u"DueDate, Paid) VALUES (70, 3, '2026-06-01', '2026-06-07', 0, '2026-06-08', 0)");
        // A project with the tasks Apollo > Phase 1 > Design; a task's levels name the tasks
        // above it.
        db.Exec(u"INSERT INTO TaskRate (Id, Description) VALUES (50, 'project')");
        db.Exec(u"INSERT INTO Project (Id, TaskRateId, AllAssignments, "
                u"ClientBillingAllocationMethod) VALUES (60, 50, 0, 0)");
        const char* tasks[] = {"101, NULL, 'Apollo', 0, NULL, NULL, NULL",
                               "102, 101, 'Phase 1', 1, 101, NULL, NULL",
                               "103, 102, 'Design', 2, 101, 102, NULL"};
        for (const char* task : tasks)
            db.Exec(Wide(std::string("INSERT INTO Task (Id, ParentId, Name, LevelCount, Level1, "
                                     "Level2, Level3, ProjectId, TimeEntryAllowed, "
                                     "ApprovalRequired, Billable, ActualHours, ActualHours_RU, "
                                     "EstimatedHours, EstimatedHours_RU, EstimatedCost, "
                                     "EstimatedExpenses, EstimatedCost_RU, EstimatedExpenses_RU, "
                                     "EntryStartDate, EntryEndDate, ExpenseEntryStartDate, "
                                     "ExpenseEntryEndDate, ClosedCount, AssignmentFlag, "
                                     "HierarchyTaskName) VALUES (") +
                         task +
                         ", 60, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, '1899-12-31', '2100-01-01', "
                         "'1899-12-31', '2100-01-01', 0, 0, '')"));
    }

    long long Hundredths(const char* column, int task) {
        return Db().Exec(Wide(std::string("SELECT CAST(ROUND(") + column +
                              " * 100) AS INTEGER) FROM Task WHERE Id = " + std::to_string(task)));
    }
    // A save of the week by Olga with one cell of eight hours on the task.
    static std::string EightHours(int task, const std::string& more = std::string()) {
        const std::string p = "module%3ATimesheet1.";
        return "module=updatetimesheet&module%3Afunction=update&errorpage=timesheets%2Fsheet&"
               "nextpage=timesheets%2Fsheet&period=70&" +
               p + "Id=70&" + p + "ModifyingUser.UserId=3&" + p +
               "ModifyingUser.ModificationLevel=0&" + p + "Save=1&" + p + "Row1.Type=Task&" + p +
               "Row1.TaskId=" + std::to_string(task) + "&" + p + "Row1.Billable=0&" + p +
               "Row1.Cell1.Date=2026-06-02&" + p + "Row1.Cell1.Duration=8" + more;
    }
};

TEST_P(E2eTimesheetPage, EightHoursRaiseTheTaskAndItsAncestorsAndRefusalsStoreNothing) {
    SignIn("olga", "Secret-3");
    Response saved = Send(EightHours(103));
    EXPECT_EQ(saved.status, "HTTP/1.1 200 OK") << saved;
    EXPECT_EQ(saved.body.find("role=\"alert\""), std::string::npos) << saved.body;
    // The grid's line of the task, named by its path, with the hours on Tuesday.
    EXPECT_NE(saved.body.find("<span id=\"tsrow11\">Apollo / Phase 1 / Design</span>"),
              std::string::npos)
        << saved.body;
    EXPECT_NE(saved.body.find("Row11.Cell2.Duration\" value=\"8.00\""), std::string::npos)
        << saved.body;
    EXPECT_EQ(Hundredths("ActualHours", 103), 800);
    for (int task : {101, 102, 103})
        EXPECT_EQ(Hundredths("ActualHours_RU", task), 800) << task;

    // A page shown before that save: refused on its LastModified, nothing stored.
    Response stale =
        Send(EightHours(102, "&module%3ATimesheet1.LastModified=2026-06-01+08%3A00%3A00"));
    EXPECT_NE(stale.body.find("The timesheet was changed by someone else"), std::string::npos)
        << stale.body;
    // A mode no form offers, and the administrator's mode claimed by an employee.
    for (const char* level : {"3", "2"}) {
        std::string body = EightHours(102);
        body.replace(body.find("ModificationLevel=0"), 19,
                     std::string("ModificationLevel=") + level);
        Response refused = Send(body);
        EXPECT_NE(refused.body.find("The value entered is not valid."), std::string::npos)
            << level << refused.body;
    }
    EXPECT_EQ(Hundredths("ActualHours_RU", 102), 800);
    EXPECT_EQ(Hundredths("ActualHours", 102), 0);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TimesheetEntry"), 1);
}

TEST_P(E2eTimesheetPage, ApprovalPathLevelsAreStoredAsNodesAndLinks) {
    SignInAsAdministrator();
    // Supervisor and Project Leader first, then Client Rep.
    Response added =
        Send("module=updatetsapprpath&function=add&errorpage=timesheets%2Fapprovalpath&"
             "%2AApprovalPath.Name=Two+levels&approverCount=3&Approval.Sequence0=1&"
             "Approver.Type0=4&Approval.Sequence1=1&Approver.Type1=2&"
             "Approval.Sequence2=2&Approver.Type2=3");
    EXPECT_EQ(added.status, "HTTP/1.1 200 OK") << added;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ApprovalPathNodes n JOIN ApprovalPath p ON "
                        u"p.Id = n.ApprovalPathId WHERE p.Name = 'Two levels'"),
              3);
    for (const char16_t* row : {u"NodeId = 1 AND ToNodeId = 3 AND ApproverTypeId = 4",
                                u"NodeId = 2 AND ToNodeId = 3 AND ApproverTypeId = 2",
                                u"NodeId = 3 AND ToNodeId = 3 AND ApproverTypeId = 3"})
        EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ApprovalPathNodes n JOIN ApprovalPath p ON "
                            u"p.Id = n.ApprovalPathId WHERE p.Name = 'Two levels' AND " +
                            std::u16string(row) + u" AND AndOr = 1"),
                  1)
            << Vantrel::WideToUtf8(Vantrel::String(row)).GetText();

    Response zero = Send("module=updatetsapprpath&function=edit&ApprovalPathId=0&"
                         "errorpage=timesheets%2Fapprovalpath&%2AApprovalPath.Name=Renamed");
    EXPECT_NE(zero.body.find("Invalid Timesheet Approval Path Id (Id = 0)"), std::string::npos)
        << zero.body;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ApprovalPath WHERE Name = 'Renamed'"), 0);
}

// --- Approver types, the stopwatch and favourite tasks ---

TEST_P(E2eTimesheetPage, ApproverTypesAreAddedEditedAndGuarded) {
    const std::string m = "module=approvertypes&errorpage=error&module%3A";
    // An employee may not touch approver types.
    SignIn("olga", "Secret-3");
    Response refused = Send(m + "function=add&module%3AApproverType.Name=Olga%27s");
    EXPECT_NE(refused.body.find("Permission denied."), std::string::npos) << refused.body;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ApproverType WHERE Name = 'Olga''s'"), 0);

    SignInAsAdministrator();
    // A named user with overridden flags: the posted flags alone are set, the expense flags
    // only because ApproveExpense is posted; role 4 keeps its user.
    Response added =
        Send(m + "function=add&module%3AApproverType.Name=Auditor&"
                 "module%3AApproverType.Description=Checks&"
                 "module%3AApproverType.ApproverRole=4&module%3AApproverType.UserId=3&"
                 "module%3AApproverType.OverridePermissions=1&"
                 "module%3AApproverType.ApproveTask=1&module%3AApproverType.EditTask=0&"
                 "module%3AApproverType.ApproveExpense=1&"
                 "module%3AApproverType.AllowBlankRejectComment=1&"
                 "addmore=1&morepage=error");
    EXPECT_EQ(added.status, "HTTP/1.1 200 OK") << added;
    const char16_t* auditor = u"SELECT COUNT(*) FROM ApproverType WHERE Name = 'Auditor' AND ";
    EXPECT_EQ(Db().Exec(std::u16string(auditor) +
                        u"Description = 'Checks' AND ApproverRole = 4 AND UserId = 3 AND "
                        u"OverridePermissions = 1 AND ApproveTask = 1 AND EditTask = 0 AND "
                        u"ViewTaskProgress = 0 AND ApproveExpense = 1 AND EditExpense = 0 AND "
                        u"AllowBlankRejectComment = 1 AND Disabled = 0"),
              1);
    const long long id = Db().Exec(u"SELECT Id FROM ApproverType WHERE Name = 'Auditor'");
    const std::string edit = m + "function=edit&module%3AApproverType.Id=" + std::to_string(id);

    // Role 5 is no role and leaves role 4; role 2 drops the named user. Edit without an Id does
    // nothing.
    Send(edit + "&module%3AApproverType.ApproverRole=5&module%3AApproverType.Name=Renamed");
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ApproverType WHERE Name = 'Renamed' AND "
                        u"ApproverRole = 4 AND UserId = 3"),
              1);
    Send(edit + "&module%3AApproverType.ApproverRole=2");
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ApproverType WHERE Name = 'Renamed' AND "
                        u"ApproverRole = 2 AND UserId IS NULL"),
              1);
    Send(m + "function=edit&module%3AApproverType.Name=Nobody");
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ApproverType WHERE Name = 'Nobody'"), 0);

    // Disabling a type that a path uses is refused.
    Db().Exec(u"INSERT INTO ApprovalPath (Id, Name, Type, Disabled) VALUES (90, 'Audit', 0, 0)");
    Db().Exec(Wide("INSERT INTO ApprovalPathNodes (ApprovalPathId, NodeId, ToNodeId, "
                   "ApproverTypeId, AndOr) VALUES (90, 1, 1, " +
                   std::to_string(id) + ", 1)"));
    Response used = Send(edit + "&module%3AApproverType.Disabled=1");
    EXPECT_NE(used.body.find("still used in an approval path"), std::string::npos) << used.body;
    EXPECT_EQ(Db().Exec(u"SELECT Disabled FROM ApproverType WHERE Name = 'Renamed'"), 0);
}

TEST_P(E2eTimesheetPage, TheStopwatchIsKeptInTheUsersPreferences) {
    SignIn("olga", "Secret-3");
    Response started = Send("module=stopwatch&module%3AStartTime=09%3A15&"
                            "module%3AStartDate=2026-06-02&module%3ADuration=1.5");
    EXPECT_EQ(started.status, "HTTP/1.1 200 OK") << started;
    auto stored = [&](const char* name, const char* value) {
        return Db().Exec(Wide(std::string("SELECT COUNT(*) FROM UserPreferences WHERE UserId = 3 "
                                          "AND Name = 'Timesheet.Stopwatch.") +
                              name + "' AND PreferenceValue = '" + value + "'"));
    };
    EXPECT_EQ(stored("StartTime", "09:15"), 1);
    EXPECT_EQ(stored("StartDate", "2026-06-02"), 1);
    EXPECT_EQ(stored("Duration", "1.5"), 1);
    // Stopped: the start goes, the running time changes, what is not posted stays.
    Send("module=stopwatch&module%3AStartTime=&module%3ADuration=2.25");
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM UserPreferences WHERE UserId = 3 AND "
                        u"Name = 'Timesheet.Stopwatch.StartTime'"),
              0);
    EXPECT_EQ(stored("Duration", "2.25"), 1);
    EXPECT_EQ(stored("StartDate", "2026-06-02"), 1);
}

TEST_P(E2eTimesheetPage, FavouritesAreReplacedForTheSignedInUserOnly) {
    SignIn("olga", "Secret-3");
    const std::string m = "module=updatefavoritesnew&errorpage=error&module%3Afunction=update&";
    // Which of the tasks 101, 102 and 103 are Olga's favourites, as "1" or "0" each.
    auto favourites = [&] {
        std::string held;
        for (int task : {101, 102, 103})
            held += std::to_string(Db().Exec(Wide("SELECT COUNT(*) FROM UserTaskFavorites WHERE "
                                                  "UserId = 3 AND TaskId = " +
                                                  std::to_string(task))));
        return held;
    };
    // Favorites0 is the most recent: it carries the latest time; a task posted twice once.
    Send(m + "module%3AUserId=3&module%3AFavorites0.TaskId=103&module%3AFavorites1.TaskId=101&"
             "module%3AFavorites2.TaskId=103");
    EXPECT_EQ(favourites(), "101");
    EXPECT_EQ(Db().Exec(u"SELECT TaskId FROM UserTaskFavorites WHERE UserId = 3 AND SavedOn = "
                        u"(SELECT MAX(SavedOn) FROM UserTaskFavorites WHERE UserId = 3)"),
              103);

    struct Case {
        std::string fields;
        const char* error;
    };
    const Case refusals[] = {
        // Another user's favourites, a gap in the numbering, no user, a user that is no Id.
        {"module%3AUserId=2&module%3AFavorites0.TaskId=102", "Permission denied."},
        {"module%3AUserId=3&module%3AFavorites3.TaskId=102", "Undefined Parameter."},
        {"module%3AFavorites0.TaskId=102", "Undefined Parameter."},
        {"module%3AUserId=olga&module%3AFavorites0.TaskId=102", "Invalid entry in field."},
    };
    for (const Case& c : refusals) {
        Response refused = Send(m + c.fields);
        EXPECT_NE(refused.body.find(c.error), std::string::npos) << c.fields << refused.body;
        EXPECT_EQ(favourites(), "101") << c.fields;
    }
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM UserTaskFavorites WHERE UserId = 2"), 0);

    // No favourites posted: the list is emptied.
    Send(m + "module%3AUserId=3");
    EXPECT_EQ(favourites(), "000");
}

TEST_P(E2eTimesheetPage, TheListShowsTheUsersTimesheetsPagedAndSortedAndEachSheetItsHistory) {
    // Eleven more weeks of Olga's before the one from 1 June, and a week of someone else's.
    for (int week = 1; week <= 11; ++week) {
        const std::string start =
            "2026-03-" + std::string(week < 10 ? "0" : "") + std::to_string(week);
        Db().Exec(Wide("INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
                       "DueDate, Paid) VALUES (" +
                       std::to_string(70 + week) + ", 3, '" + start + "', '" + start + "', " +
                       (week == 1 ? "2" : "0") + ", '2026-06-08', 0)"));
    }
    Db().Exec(
        Wide("INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, DueDate, "
             "Paid) VALUES (90, 1, '2026-06-01', '2026-06-07', 0, '2026-06-08', 0)"));
    // Her periods follow the system's: weeks from Sunday.
    Db().Exec(u"DELETE FROM SystemRPType");
    Db().Exec(u"INSERT INTO SystemRPType (EffectiveDate, ReportPeriodTypeId, ReportPeriodOffset, "
              u"PeriodCorrectionType) VALUES ('2000-01-02', 1, 0, 0)");
    Db().Exec(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, "
              u"TsApprPathId, ExpApprPathId, TimeOffReqApprPathId) VALUES (3, 1, 3, 1, 2, 3)");
    SignIn("olga", "Secret-3");
    Response saved = Send(EightHours(103));
    EXPECT_EQ(saved.body.find("role=\"alert\""), std::string::npos) << saved.body;

    Response first =
        Fetch(m_server->GetPort(), "/acme/zq.exe?nextpage=timesheets%2Flist", m_headers);
    ASSERT_EQ(first.status, "HTTP/1.1 200 OK") << first;
    const std::string& page = first.body;
    EXPECT_NE(page.find("nextpage=timesheets/list\" >Timesheets</a>"), std::string::npos) << page;
    // A link to the timesheet of today's period, made when it did not exist.
    EXPECT_NE(page.find("Timesheet of this period:"), std::string::npos) << page;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ReportPeriod WHERE UserId = 3"), 13);
    // Newest first (after today's): the June week with its eight hours, then March from the
    // 11th down.
    const size_t june = page.find("period=70\" >");
    ASSERT_NE(june, std::string::npos) << page;
    EXPECT_NE(page.find("<td>8", june), std::string::npos) << page;
    EXPECT_LT(june, page.find("period=81\" >")) << page;
    EXPECT_EQ(page.find("period=73\" >"), std::string::npos) << "ten rows a page";
    EXPECT_EQ(page.find("period=90"), std::string::npos) << "another user's week";
    EXPECT_NE(page.find("firstrow=11\" >Next page</a>"), std::string::npos) << page;

    Response second =
        Fetch(m_server->GetPort(),
              "/acme/zq.exe?nextpage=timesheets%2Flist&sort=-StartDate&firstrow=11", m_headers);
    EXPECT_NE(second.body.find("period=73\" >"), std::string::npos) << second.body;
    EXPECT_NE(second.body.find("period=71\" >"), std::string::npos) << second.body;
    EXPECT_EQ(second.body.find("period=70\" >"), std::string::npos) << second.body;
    EXPECT_NE(second.body.find("<td>Approved</td>"), std::string::npos) << second.body;

    // Upwards, and a sort on something that is no column is dropped, not sent to the database.
    Response upwards = Fetch(m_server->GetPort(),
                             "/acme/zq.exe?nextpage=timesheets%2Flist&sort=StartDate", m_headers);
    EXPECT_LT(upwards.body.find("period=71\" >"), upwards.body.find("period=72\" >"));
    Response odd =
        Fetch(m_server->GetPort(),
              "/acme/zq.exe?nextpage=timesheets%2Flist&sort=Paid%3B+DROP+TABLE+Task", m_headers);
    EXPECT_EQ(odd.status, "HTTP/1.1 200 OK");
    EXPECT_NE(odd.body.find("period=70\" >"), std::string::npos) << odd.body;

    // The sheet links its history: who did what, with the comments as text.
    Db().Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, ExternalEmail, "
              u"StartDate, EndDate, ExternalId, LanguageId) VALUES (4, 'Sam', 'Supervisor', 0, "
              u"'', '', '1899-12-31', '2100-01-01', '', 1)");
    // Period, when, action, by whom, comments.
    for (const char16_t* values : {u"70, '2026-06-05 17:00:00', 1, 3, 3, 'Week <b>done</b>'",
                                   u"70, '2026-06-06 09:00:00', 2, 4, 4, 'Fine'",
                                   u"90, '2026-06-05 17:00:00', 1, 1, 1, 'Not hers'"})
        Db().Exec(u"INSERT INTO TSHistory (ReportPeriodId, EffectiveDate, Action, ActualUserId, "
                  u"UserId, ApprovalComments, SheetHours, IsLastSubmit) VALUES (" +
                  std::u16string(values) + u", 8, 0)");
    // An action is stored for the sheet and again for each line it touched; a line approver's
    // action (here root's, on two lines) has line rows only.
    for (const char16_t* values : {u"70, '2026-06-06 09:00:00', 2, 4, 4, 'Fine', 501",
                                   u"70, '2026-06-06 09:00:00', 2, 4, 4, 'Fine', 502",
                                   u"70, '2026-06-06 10:00:00', 2, 1, 1, 'Lines fine', 501",
                                   u"70, '2026-06-06 10:00:00', 2, 1, 1, 'Lines fine', 502"})
        Db().Exec(u"INSERT INTO TSHistory (ReportPeriodId, EffectiveDate, Action, ActualUserId, "
                  u"UserId, ApprovalComments, TaskTimesheetId, SheetHours, IsLastSubmit) "
                  u"VALUES (" +
                  std::u16string(values) + u", 8, 0)");
    Response sheet =
        Fetch(m_server->GetPort(), "/acme/zq.exe?nextpage=timesheets%2Fsheet&period=70", m_headers);
    EXPECT_NE(sheet.body.find("nextpage=timesheets/history&amp;period=70\" >"), std::string::npos)
        << sheet.body;
    Response history = Fetch(m_server->GetPort(),
                             "/acme/zq.exe?nextpage=timesheets%2Fhistory&period=70", m_headers);
    const std::string& h = history.body;
    const size_t row = h.find("<td>Submitted</td>");
    ASSERT_NE(row, std::string::npos) << h;
    EXPECT_NE(h.find("<td>Olga Owner</td>", row), std::string::npos) << h;
    EXPECT_NE(h.find("<td>Week &lt;b&gt;done&lt;/b&gt;</td>", row), std::string::npos) << h;
    const size_t approval = h.find("<td>Approved</td>", row);
    ASSERT_NE(approval, std::string::npos) << h;
    // Each row names its own actor.
    const std::string approvalRow = h.substr(approval, h.find("</tr>", approval) - approval);
    EXPECT_NE(approvalRow.find("<td>Sam Supervisor</td>"), std::string::npos) << approvalRow;
    EXPECT_NE(approvalRow.find("<td>Fine</td>"), std::string::npos) << approvalRow;
    // One row per action: the sheet's approval once, the line approver's once.
    const auto count = [&h](const std::string& text) {
        size_t n = 0;
        for (size_t at = h.find(text); at != std::string::npos; at = h.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<td>Approved</td>"), 2u) << h;
    EXPECT_EQ(count("<td>Lines fine</td>"), 1u) << h;
    Response foreign = Fetch(m_server->GetPort(),
                             "/acme/zq.exe?nextpage=timesheets%2Fhistory&period=90", m_headers);
    EXPECT_EQ(foreign.body.find("Not hers"), std::string::npos) << "another user's history";
}

TEST_P(E2eTimesheetPage, ExpenseAndTimeOffPathsAreStoredAsTheirKindAndRefusedLikeTimesheetPaths) {
    SignInAsAdministrator();
    struct Kind {
        const char* module;
        const char* page;
        int type;
        const char* zeroIdMessage;
    } kinds[] = {
        {"updateexpapprpath", "expenses/approvalpath", 1,
         "Invalid Expense Approval Path Id (Id = 0)"},
        {"updateTimeOffRequestApprovalPath", "timeoff/approvalpath", 2,
         "Invalid Time Off Request Approval Path Id (Id = 0)"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.module);
        Response form = Fetch(m_server->GetPort(),
                              std::string("/acme/zq.exe?nextpage=") + kind.page, m_headers);
        EXPECT_NE(form.body.find(std::string("name=\"module\" value=\"") + kind.module + "\""),
                  std::string::npos)
            << form.body;
        // Levels 1 and 3 and one outside the levels: the empty level 2 is skipped, so the
        // Supervisor follows the Project
        // Leader directly. The same name as a timesheet path is no duplicate.
        const std::string add =
            std::string("module=") + kind.module + "&function=add&errorpage=" + kind.page +
            "&%2AApprovalPath.Name=Leader+then+supervisor&approverCount=3&"
            "Approval.Sequence0=1&Approver.Type0=2&"
            "Approval.Sequence1=3&Approver.Type1=4&Approval.Sequence2=0&Approver.Type2=3";
        if (kind.type == 1)
            Send("module=updatetsapprpath&function=add&%2AApprovalPath.Name=Leader+then+"
                 "supervisor&approverCount=0");
        Response added = Send(add);
        EXPECT_EQ(added.body.find("role=\"alert\""), std::string::npos) << added.body;
        const std::u16string path =
            u" FROM ApprovalPathNodes n JOIN ApprovalPath p ON p.Id = n.ApprovalPathId WHERE "
            u"p.Name = 'Leader then supervisor' AND p.Type = " +
            Wide(std::to_string(kind.type));
        EXPECT_EQ(Db().Exec(u"SELECT COUNT(*)" + path), 2);
        EXPECT_EQ(Db().Exec(u"SELECT COUNT(*)" + path +
                            u" AND NodeId = 1 AND ToNodeId = 2 AND ApproverTypeId = 2"),
                  1);
        EXPECT_EQ(Db().Exec(u"SELECT COUNT(*)" + path +
                            u" AND NodeId = 2 AND ToNodeId = 2 AND ApproverTypeId = 4"),
                  1);

        // The same name again for the kind, and an edit of path 0: refused on the form's page.
        Response again = Send(add);
        EXPECT_NE(again.body.find("Record already exists."), std::string::npos) << again.body;
        EXPECT_NE(again.body.find("value=\"Leader then supervisor\""), std::string::npos)
            << "the posted name is echoed back";
        Response zero = Send(std::string("module=") + kind.module +
                             "&function=edit&ApprovalPathId=0&errorpage=" + kind.page +
                             "&%2AApprovalPath.Name=Renamed");
        EXPECT_NE(zero.body.find(kind.zeroIdMessage), std::string::npos) << zero.body;
    }
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ApprovalPath WHERE Name = 'Leader then supervisor'"),
              3);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ApprovalPath WHERE Name = 'Renamed'"), 0);
}

TEST_P(E2eTimesheetPage, TheSheetShowsTheOvertimeTheRulesStoredForItsDays) {
    // More than 40 hours in a week are paid at 1.5.
    AdminConnection db = Db();
    db.Exec(u"INSERT INTO OvertimeRule (Id, Name, Enabled, TemplateType) VALUES (30, "
            u"'Weekly', 1, 2)");
    for (const char16_t* setting : {u"'PeriodType', '1'", u"'Hours', '40'", u"'Rate', '1.5'"})
        db.Exec(u"INSERT INTO OvertimeRuleSettings (OvertimeRuleId, Name, SettingValue) VALUES "
                u"(30, " +
                std::u16string(setting) + u")");
    db.Exec(u"INSERT INTO UserOvertimeRule (UserId, OvertimeRuleId, EffectiveDate, EndDate) "
            u"VALUES (3, 30, '2026-01-01', '2100-01-01')");
    SignIn("olga", "Secret-3");
    Response none =
        Fetch(m_server->GetPort(), "/acme/zq.exe?nextpage=timesheets%2Fsheet&period=70", m_headers);
    EXPECT_NE(none.body.find("No overtime in this period."), std::string::npos) << none.body;

    // Nine hours from Monday to Friday: 45.
    std::string week;
    for (int day = 1; day <= 5; ++day)
        week += "&module%3ATimesheet1.Row1.Cell" + std::to_string(day) + ".Date=2026-06-0" +
                std::to_string(day) + "&module%3ATimesheet1.Row1.Cell" + std::to_string(day) +
                ".Duration=9";
    std::string body = EightHours(103);
    body = body.substr(0, body.find("&module%3ATimesheet1.Row1.Cell1.")) + week;
    Response saved = Send(body);
    EXPECT_EQ(saved.body.find("role=\"alert\""), std::string::npos) << saved.body;
    EXPECT_EQ(Db().Exec(u"SELECT CAST(ROUND(SUM(Hours) * 100) AS INTEGER) FROM "
                        u"PayrollRateAdjustment WHERE UserId = 3"),
              500);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM PayrollRateAdjustment WHERE UserId = 3 AND "
                        u"AdjustmentFactor <> 1.5"),
              0);
    // Every stored adjustment is a row of the sheet's overtime table.
    const std::string& page = saved.body;
    const size_t table = page.find("<table class=\"list\" id=\"overtime\">");
    ASSERT_NE(table, std::string::npos) << page;
    const std::string overtime = page.substr(table, page.find("</table>", table) - table);
    size_t rows = 0;
    for (size_t at = overtime.find("<td>1.50</td>"); at != std::string::npos;
         at = overtime.find("<td>1.50</td>", at + 1))
        ++rows;
    EXPECT_EQ(rows, static_cast<size_t>(
                        Db().Exec(u"SELECT COUNT(*) FROM PayrollRateAdjustment WHERE UserId = 3")))
        << overtime;
    EXPECT_GT(rows, 0u);
}

TEST_P(E2eTimesheetPage, TheGridPostsTheWholeWeekInOneSaveAndTotalsItsLinesAndDays) {
    SignIn("olga", "Secret-3");
    ASSERT_EQ(Send(EightHours(103)).body.find("role=\"alert\""), std::string::npos);
    // Saved a while ago (the stored time has whole seconds): the page carries that time.
    Db().Exec(u"UPDATE ReportPeriod SET SavedOn = '2026-06-01 08:00:00' WHERE Id = 70");
    Response shown = Get("nextpage=timesheets%2Fsheet&period=70");
    auto fields = GridFields(shown.body);
    // The sheet's line and one new line, each with the seven days of the week.
    size_t days = 0;
    for (const auto& field : fields)
        days += field.first.find(".Duration") != std::string::npos;
    EXPECT_EQ(days, 14u) << shown.body;
    auto set = [&](auto& form, const std::string& name, const std::string& value) {
        for (auto& field : form)
            if (field.first == "module:Timesheet1." + name) {
                field.second = value;
                return;
            }
        ADD_FAILURE() << "no field " << name;
    };
    // Tuesday's 8 emptied, 7.5 on Wednesday; a new line on Phase 1 with Monday and Wednesday.
    auto week = fields;
    set(week, "Row11.Cell2.Duration", "");
    set(week, "Row11.Cell3.Duration", "7.5");
    set(week, "Row31.TaskId", "102");
    set(week, "Row31.Cell1.Duration", "1.25");
    set(week, "Row31.Cell3.Duration", "2");
    for (const char* cell : {"Row11.Cell3", "Row31.Cell1", "Row31.Cell3"}) {
        set(week, std::string(cell) + ".StartTime", "08:00");
        set(week, std::string(cell) + ".EndTime", "16:00");
    }
    Response saved = Send(FormEncode(week));
    ASSERT_EQ(saved.body.find("role=\"alert\""), std::string::npos) << saved.body;
    EXPECT_EQ(Hundredths("ActualHours", 103), 750);
    EXPECT_EQ(Hundredths("ActualHours", 102), 325);
    EXPECT_EQ(Hundredths("ActualHours_RU", 101), 1075);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskTimesheet WHERE ReportPeriodId = 70"), 2);
    // Tuesday keeps its entry without hours; the untouched days and new line made none.
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TimesheetEntry"), 4);
    // Line totals on the right, day totals and the week's below.
    const std::string& page = saved.body;
    const size_t phase = page.find("Apollo / Phase 1</span>");
    ASSERT_NE(phase, std::string::npos) << page;
    EXPECT_NE(page.find("<td>3.25</td></tr>", phase), std::string::npos) << page;
    EXPECT_NE(page.find("<td>7.50</td></tr>"), std::string::npos) << page;
    const size_t foot = page.find("<tfoot>");
    ASSERT_NE(foot, std::string::npos) << page;
    const std::string totals = page.substr(foot, page.find("</tfoot>") - foot);
    EXPECT_NE(totals.find("<td>1.25</td><td>0.00</td><td>9.50</td><td>0.00</td>"),
              std::string::npos)
        << totals;
    EXPECT_NE(totals.find("<td>10.75</td></tr>"), std::string::npos) << totals;

    // The first page again, after that save: refused as stale, nothing changed.
    Response stale = Send(FormEncode(fields));
    EXPECT_NE(stale.body.find("The timesheet was changed by someone else"), std::string::npos)
        << stale.body;
    EXPECT_EQ(Hundredths("ActualHours", 103), 750);

    // The saved page posted back as it stands, with Submit: its hours and times are read back
    // as they were, and every day with hours has its times. Root approves Olga's sheets.
    AdminConnection db = Db();
    db.Exec(u"INSERT INTO ApproverType (Id, Name, Description, Disabled, ApproverRole, UserId, "
            u"OverridePermissions, ViewTaskProgress, ApproveTask, ApproveTimeOff, ApproveExpense, "
            u"ApproveTimeOffRequest, EditTask, EditTimeOff, EditExpense, ViewAllTask, "
            u"ViewAllTimeOff, ViewAllExpense, AllowBlankRejectComment) VALUES (20, 'Root', '', 0, "
            u"4, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    db.Exec(u"INSERT INTO ApprovalPath (Id, Name, Type, Disabled) VALUES (10, 'Root', 0, 0)");
    db.Exec(u"INSERT INTO ApprovalPathNodes (ApprovalPathId, NodeId, ApproverTypeId, ToNodeId, "
            u"AndOr) VALUES (10, 1, 20, 1, 1)");
    db.Exec(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, TsApprPathId, "
            u"ExpApprPathId, TimeOffReqApprPathId) VALUES (3, 1, 0, 10, 2, 3)");
    auto again = GridFields(Get("nextpage=timesheets%2Fsheet&period=70").body);
    again.push_back({"module:Timesheet1.Approval.Function", "Submit"});
    Response submitted = Send(FormEncode(again));
    EXPECT_EQ(submitted.body.find("role=\"alert\""), std::string::npos) << submitted.body;
    EXPECT_EQ(Db().Exec(u"SELECT ApprovalStatus FROM ReportPeriod WHERE Id = 70"), 1);
    EXPECT_EQ(Hundredths("ActualHours_RU", 101), 1075);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TimesheetEntry WHERE TimeIn IS NOT NULL"), 3);
}

// A new company's week goes along the default timesheet path, whose one node is the system's:
// the submitted week is approved at once. Hours without times are completed on submitting
// only for a holder of "ClassicTimesheet" who keeps the classic format; without either the
// submit is refused and nothing of the request stays.
TEST_P(E2eTimesheetPage, ANewCompanysWeekIsApprovedAlongTheDefaultPath) {
    // Olga's paths are the defaults, as the user pages give a new user.
    Db().Exec(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, "
              u"TsApprPathId, ExpApprPathId, TimeOffReqApprPathId) VALUES (3, 1, 0, 1, 2, 3)");
    const std::string submit = "&module%3ATimesheet1.Approval.Function=Submit";
    auto status = [&] {
        return Db().Exec(u"SELECT ApprovalStatus FROM ReportPeriod WHERE Id = 70");
    };
    SignIn("olga", "Secret-3");
    Response refused = Send(EightHours(103, submit));
    EXPECT_NE(refused.body.find("role=\"alert\""), std::string::npos) << refused.body;
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TimesheetEntry"), 0);

    // The classic format alone, then the action alone, are not enough.
    AdminConnection db = Db();
    db.Exec(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES (3, "
            u"'Timesheet.Format', 'Classic')");
    SignIn("olga", "Secret-3");
    EXPECT_NE(Send(EightHours(103, submit)).body.find("role=\"alert\""), std::string::npos);
    db.Exec(u"DELETE FROM UserPreferences WHERE UserId = 3");
    db.Exec(u"INSERT INTO RolePermission (RoleId, ActionId) SELECT 2, Id FROM Action WHERE "
            u"Name = 'ClassicTimesheet'");
    SignIn("olga", "Secret-3");
    EXPECT_NE(Send(EightHours(103, submit)).body.find("role=\"alert\""), std::string::npos);
    EXPECT_EQ(status(), 0);

    db.Exec(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES (3, "
            u"'Timesheet.Format', 'Classic')");
    SignIn("olga", "Secret-3");
    Response submitted = Send(EightHours(103, submit));
    EXPECT_EQ(submitted.body.find("role=\"alert\""), std::string::npos) << submitted.body;
    EXPECT_EQ(status(), 2);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TimesheetEntry WHERE TimeIn IS NOT NULL AND "
                        u"TimeOut IS NOT NULL AND Duration = 8"),
              1);
    // Approved by the system's approver type, and no request or path copy is left.
    EXPECT_GE(Db().Exec(u"SELECT COUNT(*) FROM TSHistory WHERE ReportPeriodId = 70 AND "
                        u"Action = 2 AND ApproverTypeId = 1"),
              1);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TSApprovalRequest"), 0);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TSApprovalPath"), 0);
}

TEST_P(E2eTimesheetPage, TheHistoryIsShownToTheOwnerApproversSupervisorAndAdministratorsOnly) {
    AdminConnection db = Db();
    // 4 approved it, 5 holds a pending approval, 6 is the supervisor it waits on, 7 is
    // nobody's approver; each signs in with the password "Secret-<id>".
    for (int id : {4, 5, 6, 7}) {
        const std::string n = std::to_string(id);
        db.Exec(Wide("INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, "
                     "ExternalEmail, StartDate, EndDate, ExternalId, LanguageId) VALUES (" +
                     n + ", 'User', '" + n + "', 0, '', '', '1899-12-31', '2100-01-01', '', 1)"));
        const std::string login = "user" + n;
        db.Exec(Wide("INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                     "PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES (" +
                     n + ", '" + login + "', '" +
                     Vantrel::ComputeMD5Hex((login + "Secret-" + n).c_str()).GetText() +
                     "', '2100-01-01', '2100-01-01', 0, 0)"));
        db.Exec(Wide("INSERT INTO UserRole (UserId, RoleId) VALUES (" + n + ", 2)"));
    }
    db.Exec(u"UPDATE ReportPeriod SET ApprovalStatus = 1, SupervisorId = 6 WHERE Id = 70");
    db.Exec(u"INSERT INTO TSHistory (ReportPeriodId, EffectiveDate, Action, ActualUserId, UserId, "
            u"ApprovalComments, SheetHours, IsLastSubmit) VALUES (70, '2026-06-05 17:00:00', 1, "
            u"3, 3, 'Week <b>done</b>', 8, 1), (70, '2026-06-06 09:00:00', 2, 4, 4, 'Fine', 8, "
            u"0)");
    db.Exec(u"INSERT INTO TSApprovalRequest (ReportPeriodId, EffectiveDate, ApproverId, NodeId, "
            u"ApproverTypeId, DueDate) VALUES (70, '2026-06-06 09:00:00', 5, 2, 1, "
            u"'2026-06-10')");
    auto sees = [&] {
        Response history = Get("nextpage=timesheets%2Fhistory&period=70");
        EXPECT_EQ(history.status, "HTTP/1.1 200 OK") << history;
        return history.body.find("<td>Week &lt;b&gt;done&lt;/b&gt;</td>") != std::string::npos;
    };
    struct Case {
        const char* login;
        const char* password;
        bool allowed;
    };
    const Case cases[] = {{"olga", "Secret-3", true},
                          {"user4", "Secret-4", true},
                          {"user5", "Secret-5", true},
                          {"user6", "Secret-6", true},
                          {"user7", "Secret-7", false}};
    for (const Case& c : cases) {
        SignIn(c.login, c.password);
        EXPECT_EQ(sees(), c.allowed) << c.login;
    }
    // The supervisor no longer once the sheet waits for nobody; the approvers still.
    db.Exec(u"UPDATE ReportPeriod SET ApprovalStatus = 2 WHERE Id = 70");
    for (const Case& c : {Case{"user6", "Secret-6", false}, Case{"user4", "Secret-4", true}}) {
        SignIn(c.login, c.password);
        EXPECT_EQ(sees(), c.allowed) << c.login << " after approval";
    }
    // A request's period cannot widen the condition.
    SignIn("user7", "Secret-7");
    Response forged = Get("nextpage=timesheets%2Fhistory&period=70%27)%7C(%5BId%5D+%21%3D+%270");
    EXPECT_EQ(forged.body.find("Week &lt;b&gt;done"), std::string::npos) << forged.body;
    // An administrator and root.
    SignInAsAdministrator();
    EXPECT_TRUE(sees()) << "admin";
    SignIn("root", "Secret-1");
    EXPECT_TRUE(sees()) << "root";
}

// A week entered with a note on each day, saved and opened again: every value comes back as
// the person wrote it and the page posted unchanged stores nothing new. A refused save keeps
// every posted value, the new line's task and note included, and names its cell.
TEST_P(E2eTimesheetPage, NotesAndValuesComeBackAsWrittenAndARefusalNamesItsCell) {
    AdminConnection db = Db();
    // Apollo is everybody's; a closed task and one whose entry ended are not offered. Design
    // moves up beside the closed Phase 1.
    db.Exec(u"UPDATE Project SET AllAssignments = 1 WHERE Id = 60");
    db.Exec(u"UPDATE Task SET ClosedCount = 1 WHERE Id = 102");
    db.Exec(u"UPDATE Task SET ParentId = 101, LevelCount = 1, Level2 = NULL WHERE Id = 103");
    db.Exec(u"UPDATE Task SET EntryEndDate = '2026-05-01' WHERE Id = 101");
    SignIn("olga", "Secret-3");
    Response shown = Get("nextpage=timesheets%2Fsheet&period=70");
    EXPECT_NE(shown.body.find(">Apollo / Design</option>"), std::string::npos) << shown.body;
    EXPECT_EQ(shown.body.find(">Apollo / Phase 1</option>"), std::string::npos) << shown.body;
    EXPECT_EQ(shown.body.find(">Apollo</option>"), std::string::npos) << shown.body;
    // One empty new line.
    EXPECT_NE(shown.body.find("Row31.TaskId"), std::string::npos);
    EXPECT_EQ(shown.body.find("Row32.TaskId"), std::string::npos);

    const std::string p = "module%3ATimesheet1.Row31.";
    std::string week = FormAsShown(shown.body, "updatetimesheet");
    auto set = [](std::string& body, const std::string& name, const std::string& value) {
        const std::string key = name + "=";
        const size_t at = body.find(key);
        ASSERT_NE(at, std::string::npos) << name;
        const size_t end = body.find('&', at);
        body.replace(at + key.size(),
                     (end == std::string::npos ? body.size() : end) - at - key.size(), value);
    };
    set(week, p + "TaskId", "103");
    set(week, p + "Cell2.Duration", "8");
    set(week, p + "Cell2.StartTime", "08%3A00");
    set(week, p + "Cell2.EndTime", "16%3A00");
    set(week, p + "Cell2.Comments", "Design+review");
    Response saved = Send(week);
    ASSERT_EQ(saved.body.find("role=\"alert\""), std::string::npos) << saved.body;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TimesheetEntry WHERE Comments = 'Design review' "
                        u"AND Duration = 8"),
              1);
    const std::string& page = saved.body;
    EXPECT_NE(page.find("Row11.Cell2.Duration\" value=\"8.00\""), std::string::npos) << page;
    EXPECT_NE(page.find("Row11.Cell2.StartTime\" value=\"08:00\""), std::string::npos) << page;
    EXPECT_NE(page.find("Row11.Cell2.EndTime\" value=\"16:00\""), std::string::npos) << page;
    EXPECT_NE(page.find("Row11.Cell2.Comments\" value=\"Design review\""), std::string::npos)
        << page;

    // Posted back unchanged: no row is written.
    const long long before = Db().Exec(u"SELECT COUNT(*) FROM TSModifyDetail");
    Db().Exec(u"UPDATE ReportPeriod SET SavedOn = '2026-06-01 08:00:00' WHERE Id = 70");
    Response again = Get("nextpage=timesheets%2Fsheet&period=70");
    ASSERT_EQ(Send(FormAsShown(again.body, "updatetimesheet")).body.find("role=\"alert\""),
              std::string::npos);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TSModifyDetail"), before);

    // A day that does not parse, beside a new line with its note: refused, all kept, the cell
    // named.
    Db().Exec(u"UPDATE ReportPeriod SET SavedOn = '2026-06-01 08:00:00' WHERE Id = 70");
    std::string bad =
        FormAsShown(Get("nextpage=timesheets%2Fsheet&period=70").body, "updatetimesheet");
    set(bad, "module%3ATimesheet1.Row11.Cell3.Duration", "seven");
    set(bad, "module%3ATimesheet1.Row11.Cell3.Comments", "Kept+note");
    set(bad, p + "TaskId", "103");
    set(bad, p + "Cell4.Duration", "2.5");
    set(bad, p + "Cell4.Comments", "New+line+note");
    Response refused = Send(bad);
    const std::string& r = refused.body;
    EXPECT_NE(r.find("Row11.Cell3.Duration\" value=\"seven\" aria-labelledby=\"tsrow11 tsday3 "
                     "tshours\" aria-invalid=\"true\" aria-describedby=\"ts11x3-error\""),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("id=\"ts11x3-error\" role=\"alert\">Apollo / Design, June 3, 2026: The "
                     "value entered is not valid."),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("Row11.Cell3.Comments\" value=\"Kept note\""), std::string::npos) << r;
    EXPECT_NE(r.find("Row11.Cell2.Comments\" value=\"Design review\""), std::string::npos) << r;
    EXPECT_NE(r.find("<option value=\"103\" selected>"), std::string::npos) << r;
    EXPECT_NE(r.find("Row31.Cell4.Duration\" value=\"2.5\""), std::string::npos) << r;
    EXPECT_NE(r.find("Row31.Cell4.Comments\" value=\"New line note\""), std::string::npos) << r;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TimesheetEntry"), 1);
}

// A new line posts no billing: it is billed as its task and project say, and takes the
// project's rate; a line of a task booked either way offers the choice on the saved sheet.
TEST_P(E2eTimesheetPage, ANewLineIsBilledAsItsTaskAndProjectSay) {
    AdminConnection db = Db();
    db.Exec(u"UPDATE Project SET AllAssignments = 1 WHERE Id = 60");
    db.Exec(u"INSERT INTO ProjectAllRateType (ProjectId, RateTypeId) VALUES (60, 1)");
    db.Exec(u"UPDATE Task SET Billable = 0 WHERE Id = 102");
    SignIn("olga", "Secret-3");
    struct Case {
        int task;
        long long billable;
        long long rate;
    };
    // Non-billable hours take the system's non-billable rate.
    const long long none = Db().Exec(u"SELECT NonBillableTaskRateId FROM SystemInformation");
    for (const Case& c : {Case{103, 1, 50}, Case{102, 0, none}}) {
        std::string body = EightHours(c.task);
        body.erase(body.find("&module%3ATimesheet1.Row1.Billable=0"),
                   std::strlen("&module%3ATimesheet1.Row1.Billable=0"));
        Response saved = Send(body);
        ASSERT_EQ(saved.body.find("role=\"alert\""), std::string::npos) << saved.body;
        const std::u16string row = u"FROM TaskTimesheet WHERE ReportPeriodId = 70 AND TaskId = " +
                                   std::u16string(Wide(std::to_string(c.task)));
        EXPECT_EQ(Db().Exec(u"SELECT Billable " + row), c.billable) << c.task;
        EXPECT_EQ(Db().Exec(u"SELECT TaskRateId " + row), c.rate) << c.task;
    }
    // Design may be booked either way: its saved line offers both, Billable chosen.
    Response shown = Get("nextpage=timesheets%2Fsheet&period=70");
    EXPECT_NE(shown.body.find("<option value=\"1\" selected>Billable</option>"), std::string::npos)
        << shown.body;
}

// The tasks a new line offers follow the assignments: the user's own allow or deny on a task
// wins over her department's, which wins over everybody's; without any on the task, the task
// is open to the project's team (everybody, its users, its departments). A task offered only
// through her department takes her hours.
// A task is named by its project and path: the one its row keeps, or, while its row keeps
// none, the one made from its ancestors; on its line and in the list of tasks a new line offers.
TEST_P(E2eTimesheetPage, TasksAreNamedByThePathTheirRowKeepsOrByTheirAncestors) {
    AdminConnection db = Db();
    db.Exec(u"UPDATE Project SET AllAssignments = 1 WHERE Id = 60");
    db.Exec(
        u"UPDATE Task SET HierarchyTaskName = 'Apollo / Phase 1 / Design (kept)' WHERE Id = 103");
    SignIn("olga", "Secret-3");
    ASSERT_EQ(Send(EightHours(103)).body.find("role=\"alert\""), std::string::npos);
    ASSERT_EQ(Send(EightHours(102)).body.find("role=\"alert\""), std::string::npos);
    const std::string page = Get("nextpage=timesheets%2Fsheet&period=70").body;
    for (const char* line : {"<span id=\"tsrow11\">Apollo / Phase 1 / Design (kept)</span>",
                             "<span id=\"tsrow12\">Apollo / Phase 1</span>"})
        EXPECT_NE(page.find(line), std::string::npos) << line << "\n" << page;
    const size_t list = page.find("id=\"tstask31\"");
    ASSERT_NE(list, std::string::npos) << page;
    const std::string options = page.substr(list, page.find("</select>", list) - list);
    for (const char* option : {"<option value=\"101\">Apollo</option>",
                               "<option value=\"102\">Apollo / Phase 1</option>",
                               "<option value=\"103\">Apollo / Phase 1 / Design (kept)</option>"})
        EXPECT_NE(options.find(option), std::string::npos) << option << "\n" << options;
}

TEST_P(E2eTimesheetPage, TasksAreOfferedByHerOwnHerDepartmentsAndEverybodysAssignments) {
    AdminConnection db = Db();
    // Olga works in Research (100); Sales (101) is another department.
    for (const char* unit : {"100, 'Research'", "101, 'Sales'"})
        db.Exec(Wide(std::string("INSERT INTO Unit (Id, Name, RootId, ParentId, "
                                 "UnitAssignmentAllowed, Code, Comments, HierarchyLevel, "
                                 "Billable, Disabled, DisabledSetting) VALUES (") +
                     unit + ", 1, 1, 1, '', '', '1.', 0, 0, 0)"));
    db.Exec(u"INSERT INTO UserUnit (UserId, UnitId) VALUES (3, 100)");
    struct Case {
        const char* what;
        std::vector<const char*> setup; // applied after clearing every assignment
        std::vector<int> offered;       // of Apollo (101), Phase 1 (102), Design (103)
    };
    const std::string task = "INSERT INTO TaskUserAssignments (TaskId, UserId, DepartmentId, "
                             "Type, AllowDeny) VALUES ";
    const Case cases[] = {
        {"no assignment", {}, {}},
        {"another department's project",
         {"INSERT INTO UnitProjectAssignments (ProjectId, UnitId) VALUES (60, 101)"},
         {}},
        {"her department's project",
         {"INSERT INTO UnitProjectAssignments (ProjectId, UnitId) VALUES (60, 100)"},
         {101, 102, 103}},
        {"her own project",
         {"INSERT INTO UserProjectAssignments (ProjectId, UserId) VALUES (60, 3)"},
         {101, 102, 103}},
        {"everybody's project",
         {"UPDATE Project SET AllAssignments = 1 WHERE Id = 60"},
         {101, 102, 103}},
        {"her department denied on Design",
         {"INSERT INTO UnitProjectAssignments (ProjectId, UnitId) VALUES (60, 100)",
          "(103, NULL, 100, 0, 0)"},
         {101, 102}},
        {"she is allowed where her department is denied",
         {"INSERT INTO UnitProjectAssignments (ProjectId, UnitId) VALUES (60, 100)",
          "(103, NULL, 100, 0, 0)", "(103, 3, NULL, 1, 1)"},
         {101, 102, 103}},
        {"she is denied where her department is allowed",
         {"INSERT INTO UnitProjectAssignments (ProjectId, UnitId) VALUES (60, 100)",
          "(102, NULL, 100, 0, 1)", "(102, 3, NULL, 1, 0)"},
         {101, 103}},
        {"her department allowed on Phase 1 of another team's project",
         {"INSERT INTO UnitProjectAssignments (ProjectId, UnitId) VALUES (60, 101)",
          "(102, NULL, 100, 0, 1)"},
         {102}},
        {"everybody denied on Apollo and Design, her department allowed on Design",
         {"UPDATE Project SET AllAssignments = 1 WHERE Id = 60", "(101, NULL, NULL, 2, 0)",
          "(103, NULL, NULL, 2, 0)", "(103, NULL, 100, 0, 1)"},
         {102, 103}},
        {"everybody allowed on a task of a project that is not hers",
         {"(103, NULL, NULL, 2, 1)"},
         {}},
    };
    SignIn("olga", "Secret-3");
    for (const Case& c : cases) {
        db.Exec(u"DELETE FROM TaskUserAssignments");
        db.Exec(u"DELETE FROM UnitProjectAssignments");
        db.Exec(u"DELETE FROM UserProjectAssignments");
        db.Exec(u"UPDATE Project SET AllAssignments = 0 WHERE Id = 60");
        for (const char* statement : c.setup)
            db.Exec(Wide(statement[0] == '(' ? task + statement : std::string(statement)));
        const std::string page = Get("nextpage=timesheets%2Fsheet&period=70").body;
        const size_t list = page.find("id=\"tstask31\"");
        ASSERT_NE(list, std::string::npos) << c.what << page;
        const std::string options = page.substr(list, page.find("</select>", list) - list);
        for (int id : {101, 102, 103}) {
            const bool expected =
                std::find(c.offered.begin(), c.offered.end(), id) != c.offered.end();
            EXPECT_EQ(options.find("<option value=\"" + std::to_string(id) + "\"") !=
                          std::string::npos,
                      expected)
                << c.what << ": task " << id << "\n"
                << options;
        }
    }

    // Design through her department alone: chosen on a new line as shown, her hours are kept.
    db.Exec(u"DELETE FROM TaskUserAssignments");
    db.Exec(u"UPDATE Project SET AllAssignments = 0 WHERE Id = 60");
    db.Exec(u"DELETE FROM UnitProjectAssignments");
    db.Exec(u"INSERT INTO UnitProjectAssignments (ProjectId, UnitId) VALUES (60, 100)");
    std::string week =
        FormAsShown(Get("nextpage=timesheets%2Fsheet&period=70").body, "updatetimesheet");
    const std::string p = "module%3ATimesheet1.Row31.";
    for (auto [name, value] : {std::pair{"TaskId", "103"},
                               {"Cell2.Duration", "6"},
                               {"Cell2.StartTime", "08%3A00"},
                               {"Cell2.EndTime", "14%3A00"}}) {
        const std::string key = p + name + "=";
        const size_t at = week.find(key);
        ASSERT_NE(at, std::string::npos) << name;
        const size_t end = week.find('&', at);
        week.replace(at + key.size(),
                     (end == std::string::npos ? week.size() : end) - at - key.size(), value);
    }
    Response saved = Send(week);
    ASSERT_EQ(saved.body.find("role=\"alert\""), std::string::npos) << saved.body;
    EXPECT_EQ(Hundredths("ActualHours", 103), 600);
    EXPECT_NE(saved.body.find("Apollo / Phase 1 / Design</span>"), std::string::npos) << saved.body;
}

INSTANTIATE_TEST_SUITE_P(Products, E2eTimesheetPage,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
