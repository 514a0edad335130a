// The report, import, list and task-note modules over HTTP on a company of either product.
#include "pages/E2eCompanyPages.h"
#include "pages/E2eFormAsShown.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

using e2e::Response;

namespace {

bool Has(const Response& page, const std::string& text) {
    return page.body.find(text) != std::string::npos;
}

// 16-bit little-endian text of the ASCII text.
std::string Utf16(const std::string& text) {
    std::string bytes;
    for (char c : text) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

// Where the server's descriptors that hold a request body's file point.
std::vector<std::string> BodyFilesOf(pid_t pid) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.find("/ZQB") != std::string::npos)
            files.push_back(target);
    }
    return files;
}

} // namespace

class E2eReportImportPages : public E2eCompanyPages {
protected:
    // A page that shows what the list modules leave for the next page, in place of the
    // substitutes page (every signed-in user may see it).
    void WriteTestPages(const std::filesystem::path& templates) override {
        std::ofstream(templates / "substitutes.vhtml")
            << "[<V_IF NOTNULL=\"#assembledlist#\">#assembledlist#</V_IF>]"
               "[<V_IF NOTNULL=\"#_error#\">#_error#</V_IF>]"
               "[<V_IF NOTNULL=\"#_errorfield#\">#_errorfield#</V_IF>]";
    }
    // A multipart form: the fields, then the file part "importfile" with its client name.
    Response Upload(const std::vector<std::pair<std::string, std::string>>& fields,
                    const std::string& fileName, const std::string& bytes) {
        const std::string boundary = "----zqboundary7MA4YWxk";
        std::string body = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"formtoken\"\r\n\r\n" +
                           m_tokens.For(m_server->GetPort(), m_headers) + "\r\n";
        for (const auto& [name, value] : fields)
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
                    "\"\r\n\r\n" + value + "\r\n";
        body += "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"importfile\"; filename=\"" + fileName +
                "\"\r\nContent-Type: text/plain\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
        return e2e::Post(m_server->GetPort(), "/acme/zq.exe",
                         "multipart/form-data; boundary=" + boundary, body, m_headers);
    }
    // A project Apollo > Design (102) and Apollo > Build (103) open to time entry.
    void AddProject() {
        AdminConnection db = Db();
        db.Exec(u"INSERT INTO TaskRate (Id, Description) VALUES (50, 'project')");
        db.Exec(u"INSERT INTO Project (Id, TaskRateId, AllAssignments, "
                u"ClientBillingAllocationMethod) VALUES (60, 50, 0, 0)");
        for (const char* task : {"101, NULL, 'Apollo', 0, 1, NULL", "102, 101, 'Design', 1, 2, 101",
                                 "103, 101, 'Build', 1, 2, 101"})
            db.Exec(Wide(std::string("INSERT INTO Task (Id, ParentId, Name, TimeEntryAllowed, "
                                     "LevelCount, Level1, ProjectId, ApprovalRequired, Billable, "
                                     "ActualHours, ActualHours_RU, EntryStartDate, EntryEndDate, "
                                     "ExpenseEntryStartDate, ExpenseEntryEndDate, ClosedCount, "
                                     "AssignmentFlag, HierarchyTaskName) VALUES (") +
                         task +
                         ", 60, 1, 2, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', "
                         "'2100-01-01', 0, 0, '')"));
    }
    long long Activities(const char* where = "1 = 1") {
        return Db().Exec(Wide(std::string("SELECT COUNT(*) FROM Activities WHERE ") + where));
    }
};

TEST_P(E2eReportImportPages, ARequestNamingNoReportIsRefusedAndTheCsvPreambleFollowsThePreference) {
    // Employees who may use the reports menu.
    Db().Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (2, 1003)");
    SignIn("olga", "Secret-3");
    // Without a report's code name: the error page with the report code's refusal, or for a
    // PDF the error PDF, never a server error.
    const std::pair<const char*, const char*> refusals[] = {
        {"generatereport", "ReportType is not supported by this module."},
        {"generatereport_directsend", "ReportType is not supported by this module."},
        {"checkreportfilters", "ReportType is not supported by this module."},
        {"updateuserreport", "Function name not supplied for module"}};
    for (const auto& [module, refusal] : refusals) {
        SCOPED_TRACE(module);
        Response answer = Send(std::string("module=") + module + "&errorpage=error&ReportId=1");
        EXPECT_EQ(answer.status, "HTTP/1.1 400 Bad Request") << answer;
        EXPECT_TRUE(Has(answer, refusal)) << answer.body;
    }
    Response pdf = Send("module=generatepdfreport&errorpage=error&ReportId=1");
    EXPECT_EQ(pdf.status, "HTTP/1.1 200 OK") << pdf;
    EXPECT_EQ(pdf.body.rfind("%PDF-", 0), 0u) << pdf.body.substr(0, 200);
    Response plain = Send("module=csvpreamble&nextpage=substitutes");
    EXPECT_EQ(plain.body, "[][][]") << plain;
    // The preference is read at sign-in.
    Db().Exec(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES (3, "
              u"'CSV.Unicode', '1')");
    SignIn("olga", "Secret-3");
    Response unicode = Send("module=csvpreamble&nextpage=substitutes");
    EXPECT_EQ(unicode.body, "\xEF\xBB\xBF[][][]") << unicode;
    // Only the page of that request begins with the mark.
    EXPECT_EQ(Get("nextpage=substitutes").body, "[][][]");
}

TEST_P(E2eReportImportPages, TaskNotesAreAddedAndEditedByTheirOwnUser) {
    SignIn("olga", "Secret-3");
    const std::string add = "module=updatetasknote&errorpage=error&function=add&"
                            "%2ATaskNote.TaskID=101&";
    Response added = Send(add + "%2ATaskNote.Subject=Kickoff&%2ATaskNote.Body=Met+the+client");
    EXPECT_EQ(added.status, "HTTP/1.1 200 OK") << added;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote WHERE TaskId = 101 AND UserId = 3 AND "
                        u"Subject = 'Kickoff' AND Body = 'Met the client'"),
              1);
    // A required field left empty writes nothing; another user's note is refused.
    Get("nextpage=substitutes");
    EXPECT_EQ(Send(add + "%2ATaskNote.Subject=&%2ATaskNote.Body=x").body,
              "[][All required fields have not been entered.][TaskNote.Subject]");
    Response other = Send(add + "TaskNote.UserID=1&%2ATaskNote.Subject=Not+mine&"
                                "%2ATaskNote.Body=x");
    EXPECT_TRUE(Has(other, "Permission denied.")) << other.body;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote"), 1);

    // Any function but "add" (letter case counts) edits the note of the posted key.
    Db().Exec(u"INSERT INTO TaskNote (TaskId, UserId, NoteDate, Subject, Body) VALUES (102, 3, "
              u"'2026-06-02 09:15:00', 'Old', 'Old body')");
    Db().Exec(u"INSERT INTO TaskNote (TaskId, UserId, NoteDate, Subject, Body) VALUES (102, 1, "
              u"'2026-06-02 09:15:00', 'Roots', 'Root body')");
    const std::string edit = "module=updatetasknote&errorpage=error&function=Add&"
                             "%2ATaskNote.TaskID=102&NoteDate=2026-06-02+09%3A15%3A00&";
    Send(edit + "UserID=3&%2ATaskNote.Subject=New&%2ATaskNote.Body=New+body");
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote WHERE TaskId = 102 AND UserId = 3 AND "
                        u"Subject = 'New' AND Body = 'New body'"),
              1);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote"), 3);
    Response othersNote = Send(edit + "UserID=1&%2ATaskNote.Subject=Mine&%2ATaskNote.Body=x");
    EXPECT_TRUE(Has(othersNote, "Permission denied.")) << othersNote.body;
    Response missing = Send(edit + "UserID=3&NoteDate=2026-06-03&%2ATaskNote.Subject=New&"
                                   "%2ATaskNote.Body=x");
    EXPECT_TRUE(Has(missing, "Record in table [TaskNote] does not exist.")) << missing.body;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote WHERE Subject = 'Roots'"), 1);

    // An administrator writes notes of other users.
    SignInAsAdministrator();
    Send(edit + "UserID=1&%2ATaskNote.Subject=Checked&%2ATaskNote.Body=By+admin");
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote WHERE UserId = 1 AND Subject = 'Checked'"),
              1);
}

TEST_P(E2eReportImportPages, ListsGatherTheTickedRowsAndTestTheExpenseDates) {
    SignIn("olga", "Secret-3");
    const std::string ticked = "&select_%5BId%5D%3D%272%27=1&select_%5BId%5D%3D%273%27=&"
                               "SELECT_%5BId%5D%3D%275%27=1";
    struct Case {
        const char* query;
        const char* body;
    };
    const Case cases[] = {
        {"module=listreportperiods&assembleselected=1&nextpage=substitutes",
         "[([Id]=&#39;2&#39;)|([Id]=&#39;5&#39;)][][]"},
        {"module=listreportperiods&assembleselected=1&function=x&nextpage=substitutes", "[][][]"},
        {"module=listexpenses&assembleselected=1&nextpage=substitutes",
         "[([Id]=&#39;2&#39;)|([Id]=&#39;5&#39;)][][]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Send(c.query + ticked).body, c.body);
    }
    // Nothing ticked: the current page for timesheets, the error page for expenses.
    Get("nextpage=substitutes");
    EXPECT_EQ(Send("module=listreportperiods&assembleselected=1").body,
              "[][Please select timesheets.][]");
    EXPECT_EQ(Send("module=listexpenses&assembleselected=1&errorpage=substitutes").body,
              "[][Please select expenses.][]");

    // The date range of the expense list, from the user's preferences.
    struct Range {
        const char* start;
        const char* end;
        const char* body;
    };
    const Range ranges[] = {
        {nullptr, nullptr, "[][][]"},
        {"2026-01-31", "2026-02-28", "[][][]"},
        {"someday", "2026-02-28", "[][Invalid from date.][listexpenses.StartDate]"},
        {"2026-01-31", "later", "[][Invalid to date.][listexpenses.EndDate]"},
        {"2026-03-01", "2026-02-28",
         "[][To Date cannot be earlier than From Date.][listexpenses.EndDate]"},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.start ? r.start : "no dates");
        Db().Exec(u"DELETE FROM UserPreferences WHERE UserId = 3");
        for (const auto& [name, value] :
             {std::pair<const char*, const char*>{"StartDate", r.start}, {"EndDate", r.end}})
            if (value)
                Db().Exec(Wide(std::string("INSERT INTO UserPreferences (UserId, Name, "
                                           "PreferenceValue) VALUES (3, 'listexpenses.") +
                               name + "', '" + value + "')"));
        SignIn("olga", "Secret-3");
        EXPECT_EQ(Send("module=listexpenses&errorpage=substitutes&nextpage=substitutes").body,
                  r.body);
    }
}

TEST_P(E2eReportImportPages, AnUploadedFileIsImportedIntoAnAdministeredTableOnly) {
    SignInAsAdministrator();
    // The administration menu leads to the import page, whose form uploads the file.
    EXPECT_TRUE(Has(Get("nextpage=admin/menu"), "nextpage=admin/import"));
    Response page = Get("nextpage=admin/import");
    EXPECT_TRUE(Has(page, "enctype=\"multipart/form-data\"")) << page.body;
    EXPECT_TRUE(Has(page, "<input type=\"file\" id=\"importfile\" name=\"importfile\""))
        << page.body;
    const std::vector<std::pair<std::string, std::string>> form = {
        {"module", "bulkdata"},       {"function", "importflatfile"},
        {"inputtable", "Activities"}, {"filereference", "importfile"},
        {"nextpage", "substitutes"},  {"errorpage", "substitutes"}};
    Response imported = Upload(form, "activities.csv",
                               Utf16("41,Design,D1,Drawing,1\r\n42,\"Build, test\",B1,,0\r\n"));
    EXPECT_EQ(imported.body, "[][][]") << imported;
    EXPECT_EQ(Activities("Id = 41 AND Name = 'Design' AND Code = 'D1' AND Enabled = 1"), 1);
    EXPECT_EQ(Activities("Id = 42 AND Name = 'Build, test' AND Enabled = 0"), 1);

    // A path on the server named by a posted text field is never opened.
    Response path = Send("module=bulkdata&function=importflatfile&inputtable=Activities&"
                         "filereference=path&path=%2Fetc%2Fpasswd&nextpage=substitutes");
    EXPECT_EQ(
        path.body,
        "[][Import Error: The file &#39;/etc/passwd&#39; does not exist, cannot be opened, or is "
        "corrupt.][]")
        << path;
    // A table outside the import list is refused, whatever the file.
    std::vector<std::pair<std::string, std::string>> login = form;
    login[2].second = "UserLogin";
    Response table = Upload(login, "users.csv", Utf16("9,Eve,Evil\n"));
    EXPECT_TRUE(
        Has(table, "Import Error: Files cannot be imported into the table &#39;UserLogin&#39;."))
        << table.body;
    // A file the reader refuses: its message on the next page; export does nothing.
    Response commas = Upload(form, "bad.csv", Utf16("43,A,B,C,1,2,3\n"));
    EXPECT_EQ(commas.body, "[][Too many commas in a single line][]") << commas;
    EXPECT_EQ(Send("module=bulkdata&function=exportflatfile&nextpage=substitutes").body, "[][][]");
    EXPECT_EQ(Activities(), 2);
    Response noFunction = Send("module=bulkdata&nextpage=substitutes");
    EXPECT_TRUE(Has(noFunction, "Function name not supplied for module")) << noFunction.body;
    EXPECT_TRUE(Has(noFunction, "importdata")) << noFunction.body;

    // An employee may not import.
    SignIn("olga", "Secret-3");
    Response employee = Upload(form, "activities.csv", Utf16("44,Mine,M,,1\n"));
    EXPECT_EQ(employee.body, "[][Permission denied.][]") << employee;
    EXPECT_EQ(Activities(), 2);
}

TEST_P(E2eReportImportPages, ThePersonWritesAndChangesTaskNotesOnTheNotesPage) {
    AddProject();
    AdminConnection db = Db();
    SignIn("olga", "Secret-3");
    // The menu leads there; the form offers the task open to time entry by its path.
    EXPECT_TRUE(Has(Get("nextpage=main"), "nextpage=timesheets/notes"));
    Response page = Get("nextpage=timesheets/notes");
    EXPECT_EQ(page.status, "HTTP/1.1 200 OK") << page;
    for (const char* label :
         {"<label for=\"notetask\">Task</label>", "<label for=\"notesubject\">Subject</label>",
          "<label for=\"notebody\">Note</label>"})
        EXPECT_TRUE(Has(page, label)) << label << "\n" << page.body;
    EXPECT_TRUE(Has(page, "<option value=\"102\">Apollo")) << page.body;
    EXPECT_FALSE(Has(page, "<option value=\"101\">")) << page.body;

    const std::string add = "module=updatetasknote&function=add&nextpage=timesheets/notes&"
                            "errorpage=timesheets/notes&%2ATaskNote.TaskID=102&";
    // A note without its text names the field that is missing and stores nothing.
    Response empty = Send(add + "%2ATaskNote.Subject=Kickoff&%2ATaskNote.Body=");
    EXPECT_TRUE(Has(empty, "id=\"notebody-error\" role=\"alert\">Note: ")) << empty.body;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote"), 0);
    Response added = Send(add + "%2ATaskNote.Subject=Kickoff&%2ATaskNote.Body=Met+the+client");
    EXPECT_TRUE(Has(added, "<td>Kickoff</td>")) << added.body;
    EXPECT_TRUE(Has(added, "Design</td>")) << added.body;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote WHERE TaskId = 102 AND UserId = 3 AND "
                        u"Subject = 'Kickoff' AND Body = 'Met the client'"),
              1);

    // The note's own form, sent unchanged, finds the note and keeps it; changed, it changes it.
    const std::string unchanged = e2e::FormAsShown(added.body, "id=\"notesubject1\"");
    ASSERT_FALSE(unchanged.empty()) << added.body;
    Response kept = Send(unchanged);
    EXPECT_FALSE(Has(kept, "does not exist")) << kept.body;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote WHERE Subject = 'Kickoff' AND "
                        u"Body = 'Met the client'"),
              1);
    std::string changed = unchanged;
    changed.replace(changed.find("Kickoff"), 7, "Kick-off");
    Send(changed);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote WHERE Subject = 'Kick-off'"), 1);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote"), 1);

    // Only the user's own notes are listed.
    db.Exec(u"INSERT INTO TaskNote (TaskId, UserId, NoteDate, Subject, Body) VALUES (102, 1, "
            u"'2026-06-02 09:15:00', 'Roots', 'Root body')");
    EXPECT_FALSE(Has(Get("nextpage=timesheets/notes"), "Roots"));
}

// A note's moment is part of its key: two notes on one task written within one second are
// both kept, shown newest first, and each one's own form changes that note alone, also on the
// page that a change leaves.
TEST_P(E2eReportImportPages, TwoNotesWrittenWithinOneSecondAreBothKeptAndShown) {
    AddProject();
    SignIn("olga", "Secret-3");
    const std::string add = "module=updatetasknote&function=add&nextpage=timesheets/notes&"
                            "errorpage=timesheets/notes&%2ATaskNote.TaskID=102&";
    // Both requests early in one second.
    const auto now = std::chrono::system_clock::now();
    std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(now) +
                                  std::chrono::milliseconds(5));
    Send(add + "%2ATaskNote.Subject=First&%2ATaskNote.Body=One");
    Response page = Send(add + "%2ATaskNote.Subject=Second&%2ATaskNote.Body=Two");
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote WHERE TaskId = 102 AND UserId = 3"), 2);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote a, TaskNote b WHERE a.Subject = 'First' "
                        u"AND b.Subject = 'Second' AND b.NoteDate > a.NoteDate"),
              1);
    const size_t first = page.body.find("<td>First</td>");
    const size_t second = page.body.find("<td>Second</td>");
    ASSERT_NE(first, std::string::npos) << page.body;
    ASSERT_NE(second, std::string::npos) << page.body;
    EXPECT_LT(second, first) << page.body;

    // The forms in the order shown: the second note's, then the first's.
    for (const auto& [form, subject] :
         {std::pair{"id=\"notesubject1\"", "Second"}, std::pair{"id=\"notesubject2\"", "First"}}) {
        std::string changed = e2e::FormAsShown(page.body, form);
        ASSERT_FALSE(changed.empty()) << page.body;
        const size_t at = changed.find(std::string("Subject=") + subject);
        ASSERT_NE(at, std::string::npos) << changed;
        changed.insert(at + 8 + std::strlen(subject), "+changed");
        Response kept = Send(changed);
        EXPECT_FALSE(Has(kept, "does not exist")) << kept.body;
        page = kept;
    }
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote a, TaskNote b WHERE a.Subject = "
                        u"'First changed' AND a.Body = 'One' AND b.Subject = 'Second changed' AND "
                        u"b.Body = 'Two' AND b.NoteDate > a.NoteDate"),
              1);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote"), 2);
}

TEST_P(E2eReportImportPages, FavouritesAndTheStopwatchAreKeptThroughTheirPages) {
    AddProject();
    SignIn("olga", "Secret-3");
    const auto favourites = [this] {
        return Db().Exec(u"SELECT COUNT(*) FROM UserTaskFavorites WHERE UserId = 3");
    };
    Response page = Get("nextpage=timesheets/favourites");
    EXPECT_TRUE(Has(Get("nextpage=main"), "nextpage=timesheets/favourites"));
    // Each button sends the whole new list, the newest first.
    Response one = Send(e2e::FormAsShown(page.body, "aria-describedby=\"favtask102\""));
    EXPECT_EQ(favourites(), 1);
    Response two = Send(e2e::FormAsShown(one.body, "aria-describedby=\"favtask103\""));
    EXPECT_EQ(favourites(), 2);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM UserTaskFavorites WHERE TaskId IN (102, 103)"), 2);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM UserTaskFavorites WHERE TaskId = 101"), 0);
    Response removed = Send(e2e::FormAsShown(two.body, "aria-describedby=\"favtask102\""));
    EXPECT_FALSE(Has(removed, "Undefined Parameter")) << removed.body;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM UserTaskFavorites WHERE TaskId = 103"), 1);
    EXPECT_EQ(favourites(), 1);
    Send(e2e::FormAsShown(removed.body, "aria-describedby=\"favtask103\""));
    EXPECT_EQ(favourites(), 0);

    // The stopwatch keeps its values, shows them again and forgets them on reset.
    const auto stored = [this](const char* name) {
        return Db().Exec(Wide(std::string("SELECT COUNT(*) FROM UserPreferences WHERE UserId = 3 "
                                          "AND Name = 'Timesheet.Stopwatch.") +
                              name + "'"));
    };
    Response watch = Get("nextpage=timesheets/stopwatch");
    for (const char* label :
         {"<label for=\"swdate\">", "<label for=\"swtime\">", "<label for=\"swduration\">"})
        EXPECT_TRUE(Has(watch, label)) << watch.body;
    Response saved = Send("module=stopwatch&nextpage=timesheets/stopwatch&"
                          "module%3AStartDate=2026-06-02&module%3AStartTime=09%3A15&"
                          "module%3ADuration=1.5");
    EXPECT_TRUE(Has(saved, "value=\"09:15\"")) << saved.body;
    EXPECT_EQ(stored("StartTime") + stored("StartDate") + stored("Duration"), 3);
    Send(e2e::FormAsShown(saved.body, "Reset the stopwatch"));
    EXPECT_EQ(stored("StartTime") + stored("StartDate") + stored("Duration"), 0);
}

TEST_P(E2eReportImportPages, AnImportTellsWhichRecordsItStoredAndWhyItRefusedTheOthers) {
    SignInAsAdministrator();
    const std::vector<std::pair<std::string, std::string>> form = {
        {"module", "bulkdata"},       {"function", "importflatfile"},
        {"inputtable", "Activities"}, {"filereference", "importfile"},
        {"nextpage", "admin/import"}, {"errorpage", "admin/import"}};
    // The second record repeats the first one's Id: the block is refused as a whole, then
    // taken record by record.
    // The fourth one's name is longer than the column holds.
    Response page = Upload(form, "activities.csv",
                           Utf16("51,Design,D1,,1\n51,Again,D2,,1\n52,Build,B1,,1\n53," +
                                 std::string(256, 'n') + ",L1,,1\n"));
    EXPECT_EQ(page.status, "HTTP/1.1 200 OK") << page;
    EXPECT_TRUE(Has(page, "2 records stored, 2 refused.")) << page.body;
    EXPECT_TRUE(Has(page, "Record 1 (51, Design, D1): stored.")) << page.body;
    EXPECT_TRUE(Has(page, "Record 2 (51, Again, D2): refused: it repeats an Id")) << page.body;
    EXPECT_TRUE(Has(page, "Record 3 (52, Build, B1): stored.")) << page.body;
    EXPECT_TRUE(Has(page, "refused: Name holds at most 255 characters.")) << page.body;
    EXPECT_FALSE(Has(page, "Reference")) << page.body;
    // The database's own words stay in the log.
    for (const char* engine : {"UNIQUE", "unique", "duplicate", "constraint", "SQL"})
        EXPECT_FALSE(Has(page, engine)) << engine << "\n" << page.body;
    EXPECT_EQ(Activities("Id IN (51, 52)"), 2);
    EXPECT_EQ(Activities("Name = 'Again'"), 0);
}

TEST_P(E2eReportImportPages, LargeSignedInPostsArriveWholeAndLeaveNoBodyFileBehind) {
    AddProject();
    SignInAsAdministrator();
    const std::vector<std::pair<std::string, std::string>> form = {
        {"module", "bulkdata"},       {"function", "importflatfile"},
        {"inputtable", "Activities"}, {"filereference", "importfile"},
        {"nextpage", "substitutes"},  {"errorpage", "substitutes"}};
    // An import file of well over a megabyte: every record arrives, the last one whole.
    const std::string description(200, 'd');
    std::string records;
    int count = 0;
    for (; records.size() < 700 * 1024; ++count)
        records += std::to_string(1000 + count) + ",Activity " + std::to_string(count) + " " +
                   std::string(180, 'n') + ",C" + std::to_string(count) + "," + description +
                   ",1\r\n";
    Response imported = Upload(form, "many.csv", Utf16(records));
    EXPECT_EQ(imported.body, "[][][]") << imported.raw.substr(0, 500);
    EXPECT_EQ(Activities(), count);
    EXPECT_EQ(Activities(("Id = " + std::to_string(999 + count) + " AND Code = 'C" +
                          std::to_string(count - 1) + "' AND Description = '" + description + "'")
                             .c_str()),
              1);

    // A form as large, its fields after the first megabyte: read back from its file. (The
    // padding comes in fields of a size a page may copy.)
    std::string pad;
    for (int i = 0; pad.size() < 1536 * 1024; ++i)
        pad += "pad" + std::to_string(i) + "=" + std::string(800, 'p') + "&";
    Response note = Send(pad + "module=updatetasknote&errorpage=error&function=add&"
                               "%2ATaskNote.TaskID=101&%2ATaskNote.Subject=Lar%67e&"
                               "%2ATaskNote.Body=A+large+form");
    EXPECT_EQ(note.status, "HTTP/1.1 200 OK") << note.raw.substr(0, 500);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TaskNote WHERE Subject = 'Large' AND "
                        u"Body = 'A large form'"),
              1);
    // An XML API request as large is answered in the signed-in session.
    Response api = e2e::Post(m_server->GetPort(), "/acme/zq.exe", "text/xml",
                             "<?xml version=\"1.0\"?><?zqapi version=\"6.7.4\"?><Request "
                             "actionOnError=\"stop\">" +
                                 std::string(1536 * 1024, ' ') +
                                 "<SessionQuery DetailedInformation=\"0\"/></Request>",
                             m_headers);
    EXPECT_TRUE(Has(api, "<SessionQueryRs statusCode=\"0\"")) << api.raw.substr(0, 500);

    // No body's file outlives its request.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!BodyFilesOf(m_server->GetPid()).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(BodyFilesOf(m_server->GetPid()), std::vector<std::string>());
}

TEST_P(E2eReportImportPages, HeapDiagnosticsAnswerAdministratorsOnTheirPage) {
    SignInAsAdministrator();
    EXPECT_TRUE(Has(Get("nextpage=admin/menu"), "nextpage=admin/heapdiagnostics"));
    Response page = Get("nextpage=admin/heapdiagnostics");
    EXPECT_TRUE(Has(page, "value=\"printmemorystats\"")) << page.body;
    Response stats = Send("module=printmemorystats&errorpage=admin/heapdiagnostics");
    EXPECT_TRUE(Has(stats, "<B>All Heaps</B>")) << stats.body;
    EXPECT_TRUE(Has(stats, "Heap Memory Committed: ")) << stats.body;
    EXPECT_FALSE(Has(stats, "is not available")) << stats.body;
    // A comparison before any snapshot shows nothing; after one, the changes and the totals.
    Response none = Send("module=comparememory&errorpage=admin/heapdiagnostics");
    EXPECT_FALSE(Has(none, "All Heaps")) << none.body;
    EXPECT_TRUE(Has(Send("module=snapshot&errorpage=admin/heapdiagnostics"), "Snapshot taken."));
    Response changes = Send("module=comparememory&errorpage=admin/heapdiagnostics");
    EXPECT_TRUE(Has(changes, "<B>All Heaps</B>")) << changes.body;
    EXPECT_TRUE(Has(changes, "<HR>")) << changes.body;

    // Nobody else sees the heaps: neither the page nor the modules.
    SignIn("olga", "Secret-3");
    for (const char* module : {"printmemorystats", "snapshot", "comparememory"}) {
        SCOPED_TRACE(module);
        Response refused = Send(std::string("module=") + module + "&errorpage=substitutes");
        EXPECT_EQ(refused.body, "[][Permission denied.][]") << refused;
    }
    EXPECT_FALSE(Has(Get("nextpage=admin/heapdiagnostics"), "printmemorystats"));
}

INSTANTIATE_TEST_SUITE_P(Products, E2eReportImportPages,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
