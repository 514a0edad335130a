// The timesheet page's module on a new company database of both products: a posted week
// saved into rows, entries and task hours; the page errors and what they leave stored; who the
// session may act as; approval along a path with the notifications sent only after a commit.
#include "app/AppTestSupport.h"

#include "business/approval/VBLApproverType.h"
#include "business/base/VBLClock.h"
#include "business/projects/VBLTask.h"
#include "notify/VTimesheetNoticeQueue.h"
#include "pages/FormModuleStandIn.h"
#include "pages/sheets/VApprovalPathModules.h"
#include "pages/sheets/VTimesheetPage.h"

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

namespace {

// Ids are joined to field names and SQL as UTF-16 text, while std::to_string gives bytes.
std::u16string U(const std::string& text) {
    return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetText());
}

} // namespace

// Each test starts with one open period, no entries, and three tasks below one another on a single
// project. No approval path is set up here; tests that submit a sheet add one through
// GiveOwnerAPath.
class TimesheetPageTest : public ContextTest {
protected:
    // When the test is skipped this returns before the tasks and the owner exist, which is why
    // each test repeats the check.
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        // 3 the owner and 5 another employee; 4 the approver a path names.
        for (const char16_t* row :
             {u"3, 'Olga', 'Owner'", u"4, 'Ann', 'Approver'", u"5, 'Ed', 'Other'"})
            InsertUser(*database, row);
        database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2), (4, 2), (5, 2)");
        // The sheet all the posts refer to, from 1 to 7 June and not submitted. A posted cell must
        // have its date within these days.
        database->Exec(
            u"INSERT INTO ReportPeriod (UserId, StartDate, EndDate, ApprovalStatus, "
            u"DueDate, Paid) VALUES (3, '2026-06-01', '2026-06-07', 0, '2026-06-08', 0)");
        database->Exec(u"INSERT INTO TaskRate (Description) VALUES ('project')");
        // The project takes the rate inserted just before it, found as the highest Id, so the two
        // statements must stay in this order.
        database->Exec(u"INSERT INTO Project (TaskRateId, AllAssignments, "
                       u"ClientBillingAllocationMethod) SELECT MAX(Id), 0, 0 FROM TaskRate");
        Start();
        m_previousClock = VBLClock::Install(&m_clock);
        VSQLRowSet periods(db, u"ReportPeriod");
        periods.Select();
        // The insert above named no Id, so it is read back. Row 0 is the right one because only
        // one period was inserted.
        period = periods.GetRow(0).GetField(u"Id").Value();
        VSQLRowSet projects(db, u"Project");
        projects.Select();
        const VSQLDatum project = projects.GetRow(0).GetField(u"Id");
        // The tasks are saved from the top down, since each child is given its saved parent. Only
        // the root is given the project; the two below it are tied to it through their parents.
        VBLTask root(db);
        root.SetName(u"Apollo");
        root.SetProjectId(project);
        root.SaveAll();
        VBLTask phase(db);
        phase.SetParent(root);
        phase.SetName(u"Phase 1");
        phase.SaveAll();
        VBLTask design(db);
        design.SetParent(phase);
        design.SetName(u"Design");
        design.SaveAll();
        // The order is root, phase, design. The tests rely on it: tasks[2] usually receives the
        // hours and tasks[0] shows the total of the whole tree.
        tasks = {root.GetId().Value(), phase.GetId().Value(), design.GetId().Value()};
        owner = std::make_unique<FormModuleStandIn>(context.get(), db, 3);
    }
    void TearDown() override {
        // The host was given context and db, so it is released before the base class takes its own
        // state down.
        owner.reset();
        // m_clock is a member of the fixture, so the installed pointer must not outlive it.
        VBLClock::Install(m_previousClock);
        ContextTest::TearDown();
    }

    // The identifying fields of timesheet 1 as the user posts them in the mode.
    Fields Sheet(uint32_t as, int mode, const Fields& more, const char16_t* key = u"1") {
        // The key allows two sheets in one post, as Timesheet1 and Timesheet2. The Id posted with
        // either is that of the report period.
        const std::u16string p = u"module:Timesheet" + std::u16string(key) + u".";
        // module:function belongs to the whole post and stands first, so a test that joins two
        // sheets can drop the second copy by skipping one field.
        Fields fields = {{u"module:function", u"update"},
                         {p + u"Id", U(std::to_string(period))},
                         {p + u"ModifyingUser.UserId", U(std::to_string(as))},
                         {p + u"ModifyingUser.ModificationLevel", U(std::to_string(mode))}};
        for (const auto& [name, value] : more)
            fields.push_back({p + name, value});
        return fields;
    }
    // One cell of eight hours on the task on Tuesday.
    Fields EightHours(uint32_t task) {
        // Tests change this list by position: index 1 is the type, 3 the billable flag, 4 the date
        // and 5 the duration. Insert nothing before these, or those tests will alter another field
        // than they mean to.
        return {{u"Save", u""},
                {u"Row1.Type", u"Task"},
                {u"Row1.TaskId", U(std::to_string(task))},
                {u"Row1.Billable", u"0"},
                {u"Row1.Cell1.Date", u"2026-06-02"},
                {u"Row1.Cell1.Duration", u"8"}};
    }
    // An empty result means every sheet in the post was stored; otherwise it names the page to
    // show. The reason is then in the host's variables, both for the sheet and for the request.
    std::string Run(FormModuleStandIn& host, const Fields& fields) {
        host.Post(fields);
        return FormModuleStandIn::Narrow(VTimesheetPage::UpdateTimesheet(host));
    }
    // The task's hours with those of the tasks below it.
    double ActualHours(uint32_t task, const char16_t* column = u"ActualHours_RU") {
        VSQLRowSet rows(db, u"Task");
        rows.Select(WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(task)));
        const VSQLDatum& hours = rows.GetRow(0).GetField(column);
        // A task without hours may hold null here, which counts as 0.0. Pass ActualHours as the
        // column for the hours booked on the task itself.
        return hours.IsNull() ? 0.0 : hours.ValueNumeric().Value();
    }
    // Counts the whole table, which is enough because each test has a database of its own.
    int Count(const char16_t* table) {
        VSQLRowSet rows(db, table);
        rows.Select();
        return rows.GetRowCount();
    }
    int Status() {
        // The statuses met here are 0 for an open sheet, 1 for one in approval and 2 for one
        // approved by all its approvers.
        VSQLRowSet rows(db, u"ReportPeriod");
        rows.Select(WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(period)));
        return rows.GetRow(0).GetField(u"ApprovalStatus").ValueInt();
    }
    // The one message of the outgoing mail goes to the address with the subject, as a text
    // and an HTML alternative.
    void ExpectOneMail(const std::string& to, const std::string& subject) {
        VMimeMessagePtr message;
        // Taking a mail removes it from the queue, so each call checks what was sent since the
        // call before. If none is waiting, the assertion leaves this helper only, and the test
        // goes on.
        ASSERT_TRUE(context->TakeQueuedMail(message));
        EXPECT_EQ(std::string(message->To().GetAddress(0).GetAddress().GetText()), to);
        EXPECT_EQ(Vantrel::WideToUtf8(message->GetSubject()).GetText(), subject);
        // root refers into message, and the last line hands message to TakeQueuedMail again. The
        // parts must be examined before that.
        VMimePart& root = message->GetRootPart();
        ASSERT_EQ(std::string(root.GetContentType().GetText()), "multipart/alternative");
        EXPECT_EQ(std::string(root.GetPart(0).GetContentType().GetText()), "text/plain");
        EXPECT_EQ(std::string(root.GetPart(1).GetContentType().GetText()), "text/html");
        EXPECT_FALSE(context->TakeQueuedMail(message));
    }
    // A timesheet path of one node: the named approver 4; the owner's configured path.
    void GiveOwnerAPath() { GiveOwnerAPathThrough({{4, u"Ann"}}); }
    // A path of one node per named approver, in order; the owner's configured path.
    void GiveOwnerAPathThrough(const std::vector<std::pair<uint32_t, const char16_t*>>& steps) {
        // The path is created as user 2, the administrator, through the page module itself, so it
        // gets the same nodes as a path entered in the form.
        FormModuleStandIn admin(context.get(), db, 2);
        Fields path = {{u"function", u"add"},
                       {u"*ApprovalPath.Name", u"Via Ann"},
                       {u"approverCount", U(std::to_string(steps.size()))}};
        // Each step gets an approver type of its own, bound to one named user, and not to a role
        // or a supervisor.
        for (size_t i = 0; i < steps.size(); ++i) {
            VBLApproverType type(db, VSQLReference(SQL_NULLABLE));
            type.SetName(steps[i].second);
            type.SetApproverRole(VBLApproverType::NAMED_USER);
            type.SetUser(VBLUser(db, VSQLReference::VSQLReferenceFromValue(steps[i].first)));
            type.SaveApproverType();
            // The new type is found by its name, so the names within one path must differ, and
            // they must hold no quote because they go into the SQL as they are.
            database->Exec(u"UPDATE ApproverType SET OverridePermissions = 1, ApproveTask = 1, "
                           u"ApproveTimeOff = 1 WHERE Name = '" +
                           std::u16string(steps[i].second) + u"'");
            const std::u16string n = U(std::to_string(i));
            // The field names count from 0 and the sequence from 1: the first step posts
            // Approval.Sequence0 = 1, the second Approval.Sequence1 = 2, each beside the
            // Approver.Type of the same number.
            path.push_back({u"Approval.Sequence" + n, U(std::to_string(i + 1))});
            path.push_back({u"Approver.Type" + n, U(std::to_string(type.GetId().Value()))});
        }
        admin.Post(path);
        ASSERT_EQ(
            FormModuleStandIn::Narrow(VApprovalPathModules::UpdateTimesheetApprovalPath(admin)),
            "");
        // The path is looked up by its fixed name 'Via Ann', whoever its approvers are. A second
        // call in the same test would leave two paths of that name and so is not supported.
        database->Exec(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, "
                       u"TsApprPathId, ExpApprPathId, TimeOffReqApprPathId) SELECT 3, 1, 0, Id, "
                       u"1, 1 FROM ApprovalPath WHERE Name = 'Via Ann'");
    }

    // The Friday of the posted week, so the sheet's period is still running in every test.
    VBLFixedClock m_clock{sql_datetime(2026, 6, 5, 10, 0, 0)};
    const VBLClock* m_previousClock = nullptr;
    uint32_t period = 0;
    std::vector<uint32_t> tasks;
    std::unique_ptr<FormModuleStandIn> owner;
};

TEST_P(TimesheetPageTest, AnEightHourCellRaisesTheTaskAndItsAncestors) {
    if (IsSkipped())
        return;
    EXPECT_EQ(Run(*owner, Sheet(3, 0, EightHours(tasks[2]))), "");
    EXPECT_EQ(owner->Var("_error"), "<unset>");
    // The hours were booked on the lowest task alone, yet ActualHours_RU shows 8.0 on all three,
    // because a task's total includes the tasks below it.
    for (uint32_t task : tasks)
        EXPECT_DOUBLE_EQ(ActualHours(task), 8.0) << task;
    // The task's own hours, without any from below, are 8.0 too.
    EXPECT_DOUBLE_EQ(ActualHours(tasks[2], u"ActualHours"), 8.0);
    EXPECT_EQ(Count(u"TimesheetEntry"), 1);
    // The new line and its entry are separate rows: one line for the task, one entry for the day.
    EXPECT_EQ(Count(u"TaskTimesheet"), 1);
}

TEST_P(TimesheetPageTest, AStalePageIsRefusedAndStoresNothing) {
    if (IsSkipped())
        return;
    ASSERT_EQ(Run(*owner, Sheet(3, 0, EightHours(tasks[2]))), "");
    // The stale post books on the middle task on purpose. Had it been stored, the root's total
    // would have gone from 8 to 16, which the checks at the end would show.
    Fields stale = EightHours(tasks[1]);
    // The clock stands at 5 June, so the sheet was last changed by the first post on that day, and
    // a page from 1 June is older than that.
    stale.push_back({u"LastModified", u"2026-06-01 08:00:00"});
    stale.push_back({u"errorpage", u"timesheet.vhtml"});
    // The page fields are echoed at the request's level; errorpage is a request field.
    Fields fields = Sheet(3, 0, stale);
    // This one has no sheet prefix, unlike the one pushed above, and it is the page returned in
    // place of current.vhtml.
    fields.push_back({u"errorpage", u"timesheet.vhtml"});
    EXPECT_EQ(Run(*owner, fields), "timesheet.vhtml");
    EXPECT_EQ(owner->Var("module:Timesheet1.errortype"), "Error.TSModified");
    EXPECT_EQ(owner->Var("module:Timesheet1.errorfield"), "module:Timesheet1.LastModified");
    // The type of the error is set twice, for the sheet under its own prefix and for the request
    // as a whole.
    EXPECT_EQ(owner->Var("_errortype"), "Error.TSModified");
    EXPECT_DOUBLE_EQ(ActualHours(tasks[2]), 8.0);
    EXPECT_DOUBLE_EQ(ActualHours(tasks[0]), 8.0);
    EXPECT_EQ(Count(u"TimesheetEntry"), 1);
}

TEST_P(TimesheetPageTest, FieldErrorsNameTheFieldAndStoreNothing) {
    if (IsSkipped())
        return;
    struct Case {
        const char* name;
        Fields fields;
        const char* type;
        const char* field;
    };
    Fields noType = EightHours(tasks[2]);
    // Removes Row1.Type, so the row arrives with a task and a cell but no type.
    noType.erase(noType.begin() + 1);
    Fields outside = EightHours(tasks[2]);
    // Two days after the end of the period on 7 June.
    outside[4].second = u"2026-06-09";
    Fields billable = EightHours(tasks[2]);
    billable[3].second = u"5";
    Fields badHours = EightHours(tasks[2]);
    badHours[5].second = u"eight";
    Fields favourite = EightHours(tasks[2]);
    // Adds a favourite without the TaskId it needs, beside a cell that is valid in itself.
    favourite.push_back({u"Favorites1.Function", u"Add"});
    // An entry's second field holds numbers; its first is not in use and posts nothing wrong.
    context->SetSystemPreference(*db, u"TimesheetEntry.info2.type", u"Number");
    Fields badNumber = EightHours(tasks[2]);
    badNumber.push_back({u"Row1.Cell1.Info1", u""});
    badNumber.push_back({u"Row1.Cell1.Info2", u"lots"});
    // Two kinds of error are told apart: a value that is there but wrong gives Error.InvalidEntry,
    // while a field that is absent gives Error.UndefinedParameter. The row without a type is the
    // exception and counts as an invalid entry.
    const Case cases[] = {
        {"level 3", Sheet(3, 3, EightHours(tasks[2])), "Error.InvalidEntry",
         "module:Timesheet1.ModifyingUser.ModificationLevel"},
        {"row without type", Sheet(3, 0, noType), "Error.InvalidEntry",
         "module:Timesheet1.Row1.Type"},
        {"day outside the sheet", Sheet(3, 0, outside), "Error.InvalidEntry",
         "module:Timesheet1.Row1.Cell1.Date"},
        {"billable 5", Sheet(3, 0, billable), "Error.InvalidEntry",
         "module:Timesheet1.Row1.Billable"},
        {"hours that do not parse", Sheet(3, 0, badHours), "Error.InvalidEntry",
         "module:Timesheet1.Row1.Cell1.Duration"},
        {"a number field that does not parse", Sheet(3, 0, badNumber), "Error.InvalidEntry",
         "module:Timesheet1.Row1.Cell1.Info2"},
        {"unknown approval", Sheet(3, 0, {{u"Approval.Function", u"Dance"}}), "Error.InvalidEntry",
         "module:Timesheet1.Approval.Function"},
        {"favourite without task", Sheet(3, 0, favourite), "Error.UndefinedParameter",
         "module:Timesheet1.Favorites1.TaskId"},
        {"no Id",
         {{u"module:function", u"update"},
          {u"module:Timesheet1.ModifyingUser.UserId", u"3"},
          {u"module:Timesheet1.ModifyingUser.ModificationLevel", u"0"}},
         "Error.UndefinedParameter",
         "module:Timesheet1.Id"},
    };
    // All the cases go to the same sheet through the same host. This works because a refused post
    // stores nothing, so each case meets the sheet as the one before it did.
    for (const Case& c : cases) {
        EXPECT_EQ(Run(*owner, c.fields), "current.vhtml") << c.name;
        EXPECT_EQ(owner->Var("module:Timesheet1.errortype"), c.type) << c.name;
        EXPECT_EQ(owner->Var("module:Timesheet1.errorfield"), c.field) << c.name;
    }
    // Checked once for all the cases. The favourite's post had a valid cell of eight hours, so a
    // zero here also shows that a good cell is not kept when another part of its sheet fails.
    EXPECT_EQ(Count(u"TimesheetEntry"), 0);
    EXPECT_DOUBLE_EQ(ActualHours(tasks[0]), 0.0);
}

TEST_P(TimesheetPageTest, TheSessionDecidesWhoActs) {
    if (IsSkipped())
        return;
    FormModuleStandIn other(context.get(), db, 5);
    struct Case {
        const char* name;
        FormModuleStandIn* host;
        Fields fields;
        const char* field;
    };
    // The field named in the error tells which check refused the post: the user's Id when it is
    // not the session's own, the level when the user is right but has no claim to that mode on
    // this sheet.
    const Case cases[] = {
        // An employee claiming the administrator's mode.
        {"administrator mode", owner.get(), Sheet(3, 2, EightHours(tasks[2])),
         "module:Timesheet1.ModifyingUser.ModificationLevel"},
        // An employee claiming to be the administrator.
        {"someone else's name", owner.get(), Sheet(2, 0, EightHours(tasks[2])),
         "module:Timesheet1.ModifyingUser.UserId"},
        // Another employee as the owner of this sheet.
        {"another's sheet", &other, Sheet(5, 0, EightHours(tasks[2])),
         "module:Timesheet1.ModifyingUser.ModificationLevel"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(*c.host, c.fields), "current.vhtml") << c.name;
        EXPECT_EQ(c.host->Var("module:Timesheet1.errortype"), "Error.InvalidEntry") << c.name;
        EXPECT_EQ(c.host->Var("module:Timesheet1.errorfield"), c.field) << c.name;
    }
    EXPECT_EQ(Count(u"TimesheetEntry"), 0);
    // The administrator may.
    FormModuleStandIn admin(context.get(), db, 2);
    // The same hours from user 2 in mode 2 are stored, so the refusals above were about who was
    // acting and not about the content.
    EXPECT_EQ(Run(admin, Sheet(2, 2, EightHours(tasks[2]))), "");
    EXPECT_EQ(Count(u"TimesheetEntry"), 1);
}

TEST_P(TimesheetPageTest, EachTimesheetIsSavedByItself) {
    if (IsSkipped())
        return;
    // Both parts refer to the same stored period. The first has the invalid level 3 and is
    // refused, while the second is valid and must be stored all the same.
    Fields fields = Sheet(3, 3, EightHours(tasks[2]), u"1");
    const Fields second = Sheet(3, 0, EightHours(tasks[2]), u"2");
    // begin() + 1 leaves out the second module:function, which the post already has from the first
    // sheet.
    fields.insert(fields.end(), second.begin() + 1, second.end());
    // One failed sheet is enough for the error page, although the other was saved. The request's
    // _errorfield points to the one that failed.
    EXPECT_EQ(Run(*owner, fields), "current.vhtml");
    EXPECT_EQ(owner->Var("module:Timesheet1.errortype"), "Error.InvalidEntry");
    EXPECT_EQ(owner->Var("module:Timesheet2.errortype"), "<unset>");
    EXPECT_EQ(owner->Var("_errorfield"), "module:Timesheet1.ModifyingUser.ModificationLevel");
    EXPECT_EQ(Count(u"TimesheetEntry"), 1);
}

TEST_P(TimesheetPageTest, NotificationsLeaveOnlyAfterTheCommit) {
    if (IsSkipped())
        return;
    GiveOwnerAPath();
    // Cleared after the path is set up, so the counts below cover only what the posts themselves
    // send.
    server.notifications.clear();
    // A submission whose favourites fail: rolled back, nothing sent.
    Fields failing = EightHours(tasks[2]);
    failing[5].second = u"8";
    // From 09:00 to 17:00 is eight hours, in agreement with the duration posted in the cell.
    failing.push_back({u"Row1.Cell1.StartTime", u"09:00"});
    failing.push_back({u"Row1.Cell1.EndTime", u"17:00"});
    failing.push_back({u"Approval.Function", u"Submit"});
    failing.push_back({u"Approval.Comments", u"week%20done"});
    // The copy must be taken before the next line adds the faulty favourite; the two posts then
    // differ in that field alone.
    Fields submit = failing;
    failing.push_back({u"Favorites1.Function", u"Add"});
    EXPECT_EQ(Run(*owner, Sheet(3, 0, failing)), "current.vhtml");
    EXPECT_EQ(owner->Var("module:Timesheet1.errortype"), "Error.UndefinedParameter");
    // Although the post asked for a submission, the sheet is still open: hours, submission and
    // favourite are stored together or not at all.
    EXPECT_EQ(Status(), 0);
    EXPECT_TRUE(server.notifications.empty());

    // The same without the favourite: submitted, the approver told once.
    EXPECT_EQ(Run(*owner, Sheet(3, 0, submit)), "");
    EXPECT_EQ(owner->Var("module:Timesheet1.errortype"), "<unset>");
    EXPECT_EQ(Status(), 1);
    // Exactly one notice, so the failed attempt left nothing behind that would go out with the
    // next successful post.
    ASSERT_EQ(server.notifications.size(), 1u);
    EXPECT_EQ(server.notifications[0].type, VTimesheetNotification::WAITING);
    EXPECT_EQ(server.notifications[0].userId, 4u);

    // The approver approves: the owner is told.
    FormModuleStandIn approver(context.get(), db, 4);
    // The approver posts neither Save nor rows, only the action and a comment in mode 1. With a
    // single step on the path this approval is also the last, and the status goes to 2.
    EXPECT_EQ(
        Run(approver,
            Sheet(4, 1, {{u"Approval.Function", u"approve"}, {u"Approval.Comments", u"fine"}})),
        "");
    EXPECT_EQ(approver.Var("module:Timesheet1.errortype"), "<unset>");
    EXPECT_EQ(Status(), 2);
    ASSERT_EQ(server.notifications.size(), 2u);
    EXPECT_EQ(server.notifications[1].type, VTimesheetNotification::APPROVED);
    EXPECT_EQ(server.notifications[1].userId, 3u);
}

// Along a path of two approvers each is told in turn, and the owner when the last approves.
TEST_P(TimesheetPageTest, ATwoStepPathTellsEachApproverInTurnAndThenTheOwner) {
    if (IsSkipped())
        return;
    // Ed, user 5, is a mere colleague in the other tests; here he is the second approver.
    GiveOwnerAPathThrough({{4, u"Ann"}, {5, u"Ed"}});
    server.notifications.clear();
    database->Exec(u"UPDATE UserInfo SET Email = 'u' || Id || '@example.test'");
    database->Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                   u"('POP3.EmailAddress', 'orvane@example.test')");
    // With this set, real messages are composed into the mail queue that ExpectOneMail reads,
    // besides being recorded in notifications.
    server.compose = true;
    Fields submit = EightHours(tasks[2]);
    submit.push_back({u"Row1.Cell1.StartTime", u"09:00"});
    submit.push_back({u"Row1.Cell1.EndTime", u"17:00"});
    submit.push_back({u"Approval.Function", u"Submit"});
    EXPECT_EQ(Run(*owner, Sheet(3, 0, submit)), "") << owner->Var("module:Timesheet1.errortype");
    EXPECT_EQ(Status(), 1);
    ASSERT_EQ(server.notifications.size(), 1u);
    // Type 3 tells an approver that a sheet is waiting, and type 8 tells the owner that it is
    // approved.
    EXPECT_EQ(server.notifications[0].type, 3);
    EXPECT_EQ(server.notifications[0].userId, 4u);
    // One message to Ann, with a text and an HTML alternative.
    ExpectOneMail("u4@example.test", "Timesheet of Owner, Olga waiting for approval");

    FormModuleStandIn ann(context.get(), db, 4);
    EXPECT_EQ(Run(ann, Sheet(4, 1, {{u"Approval.Function", u"approve"}})), "");
    // Still 1 after Ann's approval, because Ed's step is open. The owner hears nothing yet; the
    // next notice goes to user 5.
    EXPECT_EQ(Status(), 1);
    ASSERT_EQ(server.notifications.size(), 2u);
    EXPECT_EQ(server.notifications[1].type, 3);
    EXPECT_EQ(server.notifications[1].userId, 5u);
    ExpectOneMail("u5@example.test", "Timesheet of Owner, Olga waiting for approval");

    // The last approval approves the sheet: the owner gets the approved notice (template 8).
    FormModuleStandIn ed(context.get(), db, 5);
    EXPECT_EQ(Run(ed, Sheet(5, 1, {{u"Approval.Function", u"approve"}})), "");
    EXPECT_EQ(Status(), 2);
    ASSERT_EQ(server.notifications.size(), 3u);
    EXPECT_EQ(server.notifications[2].type, 8);
    EXPECT_EQ(server.notifications[2].userId, 3u);
    ExpectOneMail("u3@example.test", "Your timesheet for June 1, 2026 - June 7, 2026 is approved");
}

// The entry grid posts every day of a line: blank days make no entry, a day that holds an
// entry and comes back blank is emptied (its hours leave the task), "0" keeps a 0-hour entry
// and a deleted cell removes its entry.
TEST_P(TimesheetPageTest, BlankGridDaysMakeNoEntriesAndEmptyTheFilledOnes) {
    if (IsSkipped())
        return;
    // Tuesday to Friday of one line: 8, empty, blanks, 0.
    const std::u16string design = U(std::to_string(tasks[2]));
    // The line's own fields come once and the cells are added by day() below. No Id is given, so
    // the post creates the line.
    Fields week = {{u"Save", u""},
                   {u"Row1.Type", u"Task"},
                   {u"Row1.TaskId", design},
                   {u"Row1.Billable", u"0"}};
    // Adds only a date and a duration, as the grid does for each day. The cell number need not
    // match the weekday; the date decides where the hours go.
    auto day = [](Fields& fields, int cell, const char16_t* date, const char16_t* hours) {
        const std::u16string c = u"Row1.Cell" + U(std::to_string(cell)) + u".";
        fields.push_back({c + u"Date", date});
        fields.push_back({c + u"Duration", hours});
    };
    day(week, 1, u"2026-06-02", u"8");
    day(week, 2, u"2026-06-03", u"");
    day(week, 3, u"2026-06-04", u"  ");
    day(week, 4, u"2026-06-05", u"0");
    ASSERT_EQ(Run(*owner, Sheet(3, 0, week)), "");
    ASSERT_EQ(owner->Var("_error"), "<unset>");
    auto entries = [&](const char16_t* date) {
        return database->Exec(u"SELECT COUNT(*) FROM TimesheetEntry WHERE EntryDate = '" +
                              std::u16string(date) + u"'");
    };
    auto hundredths = [&](const char16_t* date) {
        // Exec returns whole numbers, so hours are compared in hundredths: 8 hours give 800, and 4
        // give 400.
        return database->Exec(
            u"SELECT CAST(ROUND(SUM(Duration) * 100) AS INTEGER) FROM TimesheetEntry WHERE "
            u"EntryDate = '" +
            std::u16string(date) + u"'");
    };
    // Per day: the entries stored and their hours in hundredths.
    struct Stored {
        const char16_t* date;
        long long count;
        long long hours;
    };
    auto expect = [&](std::initializer_list<Stored> days) {
        for (const Stored& c : days) {
            const std::string date = Vantrel::WideToUtf8(c.date).GetText();
            EXPECT_EQ(entries(c.date), c.count) << date;
            // SUM over no rows is null, so the hours are asked for only where an entry is
            // expected. The hours given for a day with count 0 are not compared.
            if (c.count) {
                EXPECT_EQ(hundredths(c.date), c.hours) << date;
            }
        }
    };
    // An empty text and one of blanks both make no entry, while "0" makes an entry of zero hours.
    expect({{u"2026-06-02", 1, 800},
            {u"2026-06-03", 0, 0},
            {u"2026-06-04", 0, 0},
            {u"2026-06-05", 1, 0}});
    EXPECT_DOUBLE_EQ(ActualHours(tasks[2], u"ActualHours"), 8.0);

    // The same line again by its Id: Tuesday blank, Thursday 4, Friday still 0.
    const std::u16string line =
        U(std::to_string(database->Exec(u"SELECT MAX(Id) FROM TaskTimesheet")));
    // An existing line is named by its Id, and its task need not be posted again.
    Fields again = {{u"Save", u""}, {u"Row1.Type", u"Task"}, {u"Row1.Id", line}};
    day(again, 1, u"2026-06-02", u" ");
    day(again, 2, u"2026-06-03", u"");
    day(again, 3, u"2026-06-04", u"4");
    day(again, 4, u"2026-06-05", u"0");
    ASSERT_EQ(Run(*owner, Sheet(3, 0, again)), "");
    ASSERT_EQ(owner->Var("_error"), "<unset>");
    // Tuesday keeps its row but drops from 800 to 0, whereas Wednesday, blank both times, still
    // has none. A blank cell empties an entry; it does not delete it.
    expect({{u"2026-06-02", 1, 0},
            {u"2026-06-03", 0, 0},
            {u"2026-06-04", 1, 400},
            {u"2026-06-05", 1, 0}});
    // The 8 hours of Tuesday are taken off and the 4 of Thursday added: 8 - 8 + 4 = 4.
    EXPECT_DOUBLE_EQ(ActualHours(tasks[2], u"ActualHours"), 4.0);
    EXPECT_DOUBLE_EQ(ActualHours(tasks[0]), 4.0);

    // A blank day with a comment is not blank; a deleted day loses its entry.
    Fields last = {{u"Save", u""}, {u"Row1.Type", u"Task"}, {u"Row1.Id", line}};
    day(last, 1, u"2026-06-03", u"");
    // The comment alone is enough to create an entry on Wednesday, although the duration is blank.
    last.push_back({u"Row1.Cell1.Comments", u"on%20call"});
    last.push_back({u"Row1.Cell2.Date", u"2026-06-04"});
    // Removal has to be asked for with this function; unlike a blank duration, it takes the entry
    // away, and its 4 hours leave the task.
    last.push_back({u"Row1.Cell2.Function", u"delete"});
    // A new line offered by the grid and left alone is no line.
    const Fields untouched = {{u"Row2.Type", u"Task"},
                              {u"Row2.TaskId", u""},
                              {u"Row2.Billable", u"0"},
                              {u"Row2.Cell1.Date", u"2026-06-02"},
                              {u"Row2.Cell1.Duration", u""}};
    last.insert(last.end(), untouched.begin(), untouched.end());
    ASSERT_EQ(Run(*owner, Sheet(3, 0, last)), "");
    ASSERT_EQ(owner->Var("_error"), "<unset>");
    // Row2 names no task and has no hours, so it is passed over without an error and adds no
    // second line.
    EXPECT_EQ(Count(u"TaskTimesheet"), 1);
    EXPECT_EQ(entries(u"2026-06-03"), 1);
    EXPECT_EQ(entries(u"2026-06-04"), 0);
    // The three left are Tuesday and Friday with 0 hours and Wednesday with its comment.
    EXPECT_EQ(Count(u"TimesheetEntry"), 3);
    EXPECT_DOUBLE_EQ(ActualHours(tasks[2], u"ActualHours"), 0.0);

    // Hours on a new line without a task are refused on its task.
    Fields noTask = {{u"Save", u""}};
    // The pairs are taken by value, because replace() changes the name and untouched must stay as
    // it is. The first four characters, "Row2", become "Row1".
    for (auto [name, value] : untouched)
        noTask.push_back({name.replace(0, 4, u"Row1"), value});
    // The last field is the cell's duration. Three hours turn the ignored line into one that needs
    // a task.
    noTask.back().second = u"3";
    Fields fields = Sheet(3, 0, noTask);
    fields.push_back({u"errorpage", u"sheet"});
    EXPECT_EQ(Run(*owner, fields), "sheet");
    EXPECT_EQ(owner->Var("_errortype"), "Error.InvalidEntry");
    EXPECT_EQ(owner->Var("_errorfield"), "module:Timesheet1.Row1.TaskId");
    EXPECT_EQ(Count(u"TimesheetEntry"), 3);
}

// A week posted back as the page shows it, every field as it stands, writes no entry and adds
// nothing to the sheet's history; a post that changes one cell rewrites that cell's entry and
// tells the history of that line alone.
TEST_P(TimesheetPageTest, AWeekPostedBackAsItStandsChangesNothingButWhatDiffers) {
    if (IsSkipped())
        return;
    const std::u16string design = U(std::to_string(tasks[2]));
    const std::u16string phase = U(std::to_string(tasks[1]));
    // Two lines: Tuesday 8 hours from 08:00 with a comment and Wednesday 0 hours on the first,
    // Tuesday 1.5 hours on the second.
    auto week = [&](const std::u16string& first, const std::u16string& second,
                    const char16_t* tuesday) {
        Fields fields = {{u"Save", u""}};
        // Writes the fields that open a line and returns its prefix, so the caller can add the
        // cells under the same row.
        auto line = [&](int row, const std::u16string& id, const std::u16string& task) {
            const std::u16string r = u"Row" + U(std::to_string(row)) + u".";
            fields.push_back({r + u"Type", u"Task"});
            // With no Id the line is new and names its task; with one, the post refers to the
            // stored line. The first call to week() passes empty Ids, the later ones those read
            // back.
            if (id.empty())
                fields.push_back({r + u"TaskId", task});
            else
                fields.push_back({r + u"Id", id});
            fields.push_back({r + u"Billable", u"0"});
            return r;
        };
        std::u16string r = line(1, first, design);
        fields.push_back({r + u"Cell1.Date", u"2026-06-02"});
        fields.push_back({r + u"Cell1.Duration", tuesday});
        fields.push_back({r + u"Cell1.Comments", u"design%20review"});
        fields.push_back({r + u"Cell1.StartTime", u"08:00"});
        fields.push_back({r + u"Cell2.Date", u"2026-06-03"});
        // The first post needs "0" to create an entry of zero hours. Later posts send a blank, as
        // the page shows such an entry, and that must not count as a change.
        fields.push_back({r + u"Cell2.Duration", first.empty() ? u"0" : u""});
        fields.push_back({r + u"Cell3.Date", u"2026-06-04"});
        fields.push_back({r + u"Cell3.Duration", u""});
        r = line(2, second, phase);
        fields.push_back({r + u"Cell1.Date", u"2026-06-02"});
        fields.push_back({r + u"Cell1.Duration", u"1.5"});
        return fields;
    };
    // Stores three entries: 8 hours on Tuesday and 0 on Wednesday for the first line, 1.5 on
    // Tuesday for the second. The blank Thursday makes none.
    ASSERT_EQ(Run(*owner, Sheet(3, 0, week(u"", u"", u"8"))), "");
    ASSERT_EQ(owner->Var("_error"), "<unset>");
    auto stored = [&] {
        std::vector<std::string> rows;
        VSQLRowSet entries(db, u"TimesheetEntry");
        VSQLSortOrder byId;
        byId.Add(VSQLSortField(u"Id"));
        // Sorted by Id, so that two snapshots can be compared entry by entry.
        entries.Select(nullptr, &byId);
        for (int i = 0; i < entries.GetRowCount(); ++i) {
            std::string text;
            const Row& row = entries.GetRow(i);
            // The Id is part of the snapshot. An entry that was deleted and written anew with the
            // same values would still show up as different.
            for (const char16_t* field : {u"Id", u"TaskTimesheetId", u"EntryDate", u"Duration",
                                          u"TimeIn", u"TimeOut", u"Comments", u"RowPosition"}) {
                const VSQLDatum& value = row.GetField(field);
                // Null is spelt out, so that a field that changes from null to an empty text is
                // noticed.
                text += value.IsNull() ? std::string("null")
                                       : Vantrel::WideToUtf8(value.ToString()).GetText();
                text += "|";
            }
            rows.push_back(text);
        }
        return rows;
    };
    const std::vector<std::string> before = stored();
    ASSERT_EQ(before.size(), 3u);
    // Each line has its own task, so the task is enough to find its Id.
    const std::u16string first =
        U(std::to_string(database->Exec(u"SELECT Id FROM TaskTimesheet WHERE TaskId = " + design)));
    const std::u16string second =
        U(std::to_string(database->Exec(u"SELECT Id FROM TaskTimesheet WHERE TaskId = " + phase)));
    // The history rows of the sheet itself, of the first line and of the second.
    auto history = [&] {
        // Three counts in a fixed order: the sheet, the first line, the second line. Rows with no
        // TaskTimesheetId belong to the sheet as a whole.
        std::vector<long long> counts;
        for (const std::u16string& which :
             {std::u16string(u"TaskTimesheetId IS NULL"), u"TaskTimesheetId = " + first,
              u"TaskTimesheetId = " + second})
            counts.push_back(database->Exec(u"SELECT COUNT(*) FROM TSHistory WHERE " + which));
        return counts;
    };
    // Creating the week has already written history, so the later checks look at the growth from
    // here and not at absolute numbers.
    const std::vector<long long> told = history();

    // As shown: hours as the page writes them, Wednesday's entry of no hours blank.
    const Fields shown = week(first, second, u"8.00");
    // The second round shows that the first left nothing behind that would make the same post look
    // like a change. The hours now read "8.00" where "8" was posted, so they must be compared as
    // numbers and not as text.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(Run(*owner, Sheet(3, 0, shown)), "");
        ASSERT_EQ(owner->Var("_error"), "<unset>");
        EXPECT_EQ(stored(), before) << round;
        EXPECT_EQ(history(), told) << round;
    }
    EXPECT_DOUBLE_EQ(ActualHours(tasks[2], u"ActualHours"), 8.0);
    // The root sums both lines: 8 on the design task plus 1.5 on the phase task.
    EXPECT_DOUBLE_EQ(ActualHours(tasks[0]), 9.5);

    // Tuesday of the first line from 8 to 6 hours: its entry changes, the others stay, and
    // the history hears of the sheet and of that line.
    ASSERT_EQ(Run(*owner, Sheet(3, 0, week(first, second, u"6"))), "");
    ASSERT_EQ(owner->Var("_error"), "<unset>");
    const std::vector<std::string> after = stored();
    ASSERT_EQ(after.size(), 3u);
    // Entry 0 is Tuesday on the first line, whose cell comes first in the post; the other two must
    // be identical down to their Ids.
    EXPECT_NE(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    // One more row for the sheet and one for the line that changed, none for the second line,
    // although that line was in the post as well.
    EXPECT_EQ(history(), (std::vector<long long>{told[0] + 1, told[1] + 1, told[2]}));
    EXPECT_DOUBLE_EQ(ActualHours(tasks[0]), 7.5);
}

// The owner's own changes tell nobody; an administrator's change of a cell's hours and comment
// tells the owner who changed what, in the owner's date format.
TEST_P(TimesheetPageTest, AChangeBySomeoneElseTellsTheOwnerWhatChanged) {
    if (IsSkipped())
        return;
    server.notifications.clear();
    // The owner stores 8 hours and the comment "plan" first; these are the initial values the
    // notice must report later.
    Fields own = EightHours(tasks[2]);
    own.push_back({u"Row1.Cell1.Comments", u"plan"});
    ASSERT_EQ(Run(*owner, Sheet(3, 0, own)), "");
    EXPECT_TRUE(server.notifications.empty());
    // The dates below come out as 02/06/2026 because the notice follows the preference of its
    // reader, user 3, and not that of the administrator who makes the change.
    database->Exec(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES "
                   u"(3, 'DateFormat', '%d/%m/%Y')");

    const std::u16string line =
        U(std::to_string(database->Exec(u"SELECT MAX(Id) FROM TaskTimesheet")));
    FormModuleStandIn admin(context.get(), db, 2);
    // The cell changes two things in one post, 8 to 6 hours and the comment, and gives one reason
    // for both. The posted comment decodes to "call <client>".
    ASSERT_EQ(Run(admin, Sheet(2, 2,
                               {{u"Save", u""},
                                {u"Row1.Type", u"Task"},
                                {u"Row1.Id", line},
                                {u"Row1.Cell1.Date", u"2026-06-02"},
                                {u"Row1.Cell1.Duration", u"6"},
                                {u"Row1.Cell1.Comments", u"call%20%3Cclient%3E"},
                                {u"Row1.Cell1.ActionComment", u"fixed & checked"}})),
              "");
    ASSERT_EQ(admin.Var("_error"), "<unset>");
    // Two changed fields still make a single notice.
    ASSERT_EQ(server.notifications.size(), 1u);
    const StandInServer::Notification& notice = server.notifications[0];
    EXPECT_EQ(notice.type, VTimesheetNotification::MODIFIED);
    EXPECT_EQ(notice.userId, 3u);
    // A copy, because notice is const and operator[] on a map is not. A missing placeholder then
    // reads as an empty text and fails its comparison.
    std::map<std::string, std::string> text = notice.text;
    EXPECT_EQ(text["$FIRSTNAME"], "Olga");
    EXPECT_EQ(text["$NAME"], "Owner, Olga");
    EXPECT_EQ(text["$MODFIRSTNAME"], "System");
    EXPECT_EQ(text["$MODLASTNAME"], "Administrator");
    EXPECT_EQ(text["$RPSTART"], "01/06/2026");
    EXPECT_EQ(text["$PERIOD"], "01/06/2026 - 07/06/2026");
    // The time of the change is that of the fixed clock, 5 June at 10:00.
    EXPECT_EQ(text["$MODTIME"], "05/06/2026 10:00:00 AM");
    const std::string path = "Apollo / Phase 1 / Design | 02/06/2026 | ";
    // Below the header the two changes of the cell follow each other on one line: Duration from
    // 8.0000 to 6.0000, then Comment from "plan" to "call <client>". The reason stands once, after
    // the last of them.
    EXPECT_EQ(text["$BODY"], "Action | Field Affected | Row Affected | Date Affected | Initial "
                             "Value | New Value | Change Comments\n"
                             " Modify | Duration | " +
                                 path + "8.0000 | 6.0000 |  Modify | Comment | " + path +
                                 "plan | call <client> | fixed & checked\n");
    std::map<std::string, std::string> html = notice.html;
    const std::string cells = "<td>Apollo / Phase 1 / Design</td>\n<td>02/06/2026</td>\n";
    // The same content as a table. Here the brackets and the ampersand must be escaped, which the
    // plain text leaves as typed. The table is searched for within the body, so other markup may
    // stand around it.
    EXPECT_NE(html["$BODY"].find("<table><tr><th>Action</th><th>Field Affected</th><th>Row "
                                 "Affected</th><th>Date Affected</th><th>Initial Value</th><th>"
                                 "New Value</th><th>Change Comments</th></tr>\n"
                                 "<tr><td>Modify</td>\n<td>Duration</td>\n" +
                                 cells +
                                 "<td>8.0000</td>\n<td>6.0000</td>\n"
                                 "<tr><td>Modify</td>\n<td>Comment</td>\n" +
                                 cells +
                                 "<td>plan</td>\n<td>call &lt;client&gt;</td>\n"
                                 "<td>fixed &amp; checked</td>\n</tr>\n</table>\n"),
              std::string::npos)
        << html["$BODY"];
    EXPECT_EQ(html["$PERIOD"], "01/06/2026 - 07/06/2026");
}

// Without this instantiation none of the TEST_P bodies above would run.
INSTANTIATE_PRODUCTS(TimesheetPageTest);
