// The timesheet page and the approval path editor through the server program on both
// products: an employee's eight hours raise the task and its ancestors, a stale page and a
// forged mode are refused without storing anything, and an administrator's path of three
// approvers on two levels is stored as its nodes and links.
#include "pages/E2eCompanyPages.h"

using namespace e2e;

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
    EXPECT_NE(saved.body.find("<td>103</td>"), std::string::npos) << saved.body;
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

INSTANTIATE_TEST_SUITE_P(Products, E2eTimesheetPage,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
