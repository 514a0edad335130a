// The notification service's hourly run through the hourly work of a company database, on both
// products with a fixed clock: a reminder runs in the hour of its template, the templates of
// the full hour are stamped, a second call of the hour sends nothing, and a template that
// fails does not stop the next one. The mail goes from the database's outgoing queue to a
// real SMTP server.
#include "AppTestSupport.h"
#include "ReminderHourTest.h"

#include "app/VMidnightWork.h"
#include "app/VNotificationBatch.h"
#include "base/VTsException.h"
#include "business/base/VBLClock.h"
#include "email/SmtpPeerProcess.h"
#include "email/VSMTPClient.h"
#include "notify/VNotificationService.h"
#include "notify/VReminderTable.h"

#include <map>

using Vantrel::String;
using Vantrel::Email::Testing::SmtpPeerProcess;

namespace {

// Drives the hourly work of company database 1 under a fixed clock and checks which reminders were
// called, which templates were stamped and what mail left. A test sets the clock first, then calls
// RunHour with the same hour; that runs the batch and afterwards drains the context's mail queue
// to the SMTP peer. The batch calls back into Remind, which records the template in calls and may
// queue a mail or throw, depending on failing. A second fixture builds on this one, adds stuck
// approval requests and runs the hour 6 templates against them.
class HourlyNotificationTest : public ContextTest {
protected:
    // The rows are written before Start() and the reminders registered after it. A skip in the
    // base SetUp only leaves the base method, so this one has to ask IsSkipped() itself before it
    // touches the database.
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        AddMailPreferences(*database);
        // User 40 is the receiver that Remind passes to SendTemplate, and the one whose address
        // the tests expect on the envelopes.
        database->Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, "
                       u"StartDate, EndDate, ExternalId, Disabled, LanguageId) VALUES (40, "
                       u"'Ann', 'Lee', 'ann@example.test', '', '1899-12-31', '2100-01-01', '', "
                       u"0, 1)");
        // Template 1 at 08:00, 2 at 08:30, 21 at 08:00 but disabled; no template at 07:00.
        database->Exec(u"UPDATE EmailNotifyTmplt SET TimeOfDay = '08:30:00' WHERE Id = 2");
        database->Exec(u"UPDATE EmailNotifyTmplt SET TimeOfDay = '08:00:00', Disabled = 1 "
                       u"WHERE Id = 21");
        Start();
        // The registered function captures this, so it may be called only while the fixture lives.
        // TearDown has to replace each of these three registrations.
        for (int id : {1, 2, 21})
            VReminderTable::Register(id, [this, id](const VReminderRun& run) { Remind(id, run); });
    }
    // Registration goes through a static call and is not tied to the fixture's lifetime. Each id
    // gets an empty reminder, or a later run would call a lambda whose fixture is gone. The list
    // of ids must match the one in SetUp.
    void TearDown() override {
        for (int id : {1, 2, 21})
            VReminderTable::Register(id, VReminder());
        ContextTest::TearDown();
    }

    // What a reminder does: it notes the call and, in the hour of its template, sends the
    // template to Ann.
    void Remind(int templateId, const VReminderRun& run) {
        // The call is noted before the possible throw, so a failing template still shows up in
        // calls.
        calls.push_back(templateId);
        if (failing == templateId)
            throw VTsHardException(555, u"the reminder failed");
        NotificationTemplateSettings settings;
        VNotificationService::ReadTemplateSettings(run.database, templateId, settings);
        // The comparison is by hour alone: template 2 at 08:30 has hour 8 and is sent by the run
        // of hour 8, although that run starts at 08:00:07. In the run of hour 7 neither template
        // matches and the call leaves no mail.
        if (settings.enabled && settings.hour == run.hour)
            run.service.SendTemplate(run.database, templateId,
                                     VSQLReference::VSQLReferenceFromValue(40), &run.text,
                                     &run.html);
    }

    // The hour's work at the clock's time; the queued mail goes to the peer.
    bool RunHour(int hour) {
        // The batch and the work are built anew on each call, so neither object carries anything
        // over from one run to the next. A refused second run of an hour therefore cannot rest on
        // their state.
        VNotificationBatch batch(server);
        VMidnightWork work(server, &server.log, nullptr, &batch);
        // The result is kept until the queue is empty: false means that the hour's work did not
        // run, and queued mail is delivered in either case.
        const bool ran = work.Run(1, *context->GetProxy(1), hour);
        VSMTPClient client(u"127.0.0.1", peer.Port(), "utf-8");
        VMimeMessagePtr message;
        // SendTemplate leaves its mail in the context's queue; nothing reaches the peer before
        // this loop. It ends when TakeQueuedMail has no further message to give.
        while (context->TakeQueuedMail(message))
            client.Send(message);
        return ran;
    }

    // Reads LastProcessedOn from the table itself, so a test sees what the run stored. NULL
    // becomes "<null>", which no formatted time can equal. The template's row must exist, as row 0
    // is taken without a check.
    std::string Stamp(int templateId) {
        VSQLRowSet rows(context->GetProxy(1), u"EmailNotifyTmplt");
        rows.Select(WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(templateId)));
        const VSQLDatum& stamp = rows.GetRow(0).GetField(u"LastProcessedOn");
        return stamp.IsNull()
                   ? "<null>"
                   : Vantrel::WideToUtf8(stamp.Format(u"%Y-%m-%d %H:%M:%S").GetText()).GetText();
    }

    // Collects the text behind "subject: " (9 characters) from each parsed message. The result is
    // sorted, so expected lists are written in alphabetical order and do not depend on the order
    // of arrival.
    std::vector<std::string> Subjects() {
        std::vector<std::string> subjects;
        for (const std::string& file : peer.Messages())
            for (const std::string& line : SmtpPeerProcess::Parse(file))
                if (line.rfind("subject: ", 0) == 0)
                    subjects.push_back(line.substr(9));
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    }

    // The clock must be declared before the override built on it: members are destroyed in reverse
    // order, so the override goes first. Tests move the time with clock.Set.
    VBLFixedClock clock{sql_datetime(2026, 3, 11, 7, 0, 5)};
    VBLClockOverride installed{clock};
    SmtpPeerProcess peer;
    // Template ids in the order of their calls. It grows over several runs until a test clears it.
    std::vector<int> calls;
    // The template whose reminder throws; 0 matches none of the registered ids.
    int failing = 0;
};

TEST_P(HourlyNotificationTest, ATemplateRunsInItsHourAndOnlyTheFullHourIsStamped) {
    // Templates 1 and 2 are called although neither is due at 07:00, since the reminder itself
    // decides whether to send. Template 21 is disabled and is not called.
    ASSERT_TRUE(RunHour(7));
    // The enabled templates' reminders are called in the batch order; none is due at 07:00.
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_TRUE(peer.Messages().empty());
    for (int id : {1, 2, 21})
        EXPECT_EQ(Stamp(id), "<null>") << id;

    // Only the calls start over here. The peer keeps its messages, so the counts further down are
    // totals of the whole test.
    calls.clear();
    clock.Set(sql_datetime(2026, 3, 11, 8, 0, 7));
    ASSERT_TRUE(RunHour(8));
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    // The peer is a separate process, so the test waits for both messages before it reads the
    // subjects.
    ASSERT_TRUE(peer.WaitForMessages(2, std::chrono::seconds(10)));
    EXPECT_EQ(Subjects().size(), 2u);
    // 08:00 is stamped with the hour, the disabled one too; 08:30 never.
    EXPECT_EQ(Stamp(1), "2026-03-11 08:00:00");
    // Template 21 is stamped without its reminder having been called, so a stamp does not show
    // that something was sent.
    EXPECT_EQ(Stamp(21), "2026-03-11 08:00:00");
    EXPECT_EQ(Stamp(2), "<null>");

    // A second call of the hour sends nothing.
    calls.clear();
    // 08:20 lies in the hour already worked, so RunHour returns false and the total stays at the
    // two messages of the first call.
    clock.Set(sql_datetime(2026, 3, 11, 8, 20, 0));
    EXPECT_FALSE(RunHour(8));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(peer.Messages().size(), 2u);
}

TEST_P(HourlyNotificationTest, AFailingTemplateIsLoggedAndTheNextOneRuns) {
    // Template 1 throws before it reaches SendTemplate, so the single mail expected below is that
    // of template 2.
    failing = 1;
    clock.Set(sql_datetime(2026, 3, 11, 8, 0, 7));
    ASSERT_TRUE(RunHour(8));
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_TRUE(server.log.Has("The reminder of notification template 1 failed [the reminder "
                               "failed]; the next one goes on"));
    ASSERT_TRUE(peer.WaitForMessages(1, std::chrono::seconds(10)));
    EXPECT_EQ(Subjects(), std::vector<std::string>{"You have overdue timesheets"});
    // The failed template keeps its stamp for the hour: the error does not undo it.
    EXPECT_EQ(Stamp(1), "2026-03-11 08:00:00");
}

TEST_P(HourlyNotificationTest, TheSettingsOfATemplate) {
    ISQLDatabase& proxy = *context->GetProxy(1);
    // NULL in both time columns shows the values that stand in for them: hour 0 and 1900-01-01
    // 00:00:00.
    database->Exec(u"UPDATE EmailNotifyTmplt SET TimeOfDay = NULL, LastProcessedOn = NULL, "
                   u"NotificationOffset = 3, ReplyTo = 'desk@example.test', AttachOfflineTS = 1 "
                   u"WHERE Id = 1");
    database->Exec(
        u"UPDATE EmailNotifyTmplt SET LastProcessedOn = '2026-03-10 09:00:00' WHERE Id = 2");
    struct Case {
        int id;
        int enabled;
        int hour;
        const char* lastProcessed;
        int offset;
    };
    // Template 2 keeps the 08:30 from SetUp, of which hour 8 remains, and template 21 keeps its
    // Disabled = 1, which gives enabled 0. The offset of 3 belongs to template 1 alone.
    const Case cases[] = {
        {1, 1, 0, "1900-01-01 00:00:00", 3},
        {2, 1, 8, "2026-03-10 09:00:00", 0},
        {21, 0, 8, "1900-01-01 00:00:00", 0},
    };
    for (const Case& c : cases) {
        // A new object for each case, because ReadTemplateSettings can leave a field as it found
        // it and a value of the previous template could otherwise show through.
        NotificationTemplateSettings settings;
        VNotificationService::ReadTemplateSettings(proxy, c.id, settings);
        EXPECT_EQ(settings.enabled, c.enabled) << c.id;
        EXPECT_EQ(settings.hour, c.hour) << c.id;
        EXPECT_EQ(settings.offset, c.offset) << c.id;
        EXPECT_EQ(Vantrel::WideToUtf8(settings.lastProcessed.Format(u"%Y-%m-%d %H:%M:%S").GetText())
                      .GetText(),
                  std::string(c.lastProcessed))
            << c.id;
        EXPECT_EQ(Vantrel::WideToUtf8(settings.senderAddress.GetText()).GetText(),
                  std::string("orvane@example.test"));
    }
    NotificationTemplateSettings first;
    VNotificationService::ReadTemplateSettings(proxy, 1, first);
    EXPECT_EQ(Vantrel::WideToUtf8(first.replyTo.GetText()).GetText(),
              std::string("desk@example.test"));
    EXPECT_EQ(first.attachOfflineSheet, 1);

    // A missing row is not enabled; what it cannot give stays as the caller had it.
    NotificationTemplateSettings missing;
    missing.hour = 17;
    VNotificationService::ReadTemplateSettings(proxy, 777, missing);
    EXPECT_EQ(missing.enabled, 0);
    EXPECT_EQ(missing.hour, 17);
}

// Eve's timesheet waits for Dan, who is disabled, and her expense sheet for Sam, who holds no
// approval right; Pat, an administrator, can act on his. Ann is told; the others have switched
// these notices off, root is never told and the administrator account has no address.
class StuckApprovalTest : public HourlyNotificationTest {
protected:
    // The base SetUp has already started the context, so these rows go into a running database.
    // The users come first, then the period and the expense, then the requests that refer to them.
    void SetUp() override {
        HourlyNotificationTest::SetUp();
        if (IsSkipped())
            return;
        struct Person {
            int id;
            const char16_t* first;
            const char16_t* last;
            int disabled;
        };
        // Eve's last name holds an apostrophe and an ampersand: the first tests the quoting in
        // SQL, the second the escaping in the HTML body. Dan's last value, 1, disables him.
        for (const Person& p :
             {Person{41, u"Eve", u"O'Neil & Co", 0}, Person{42, u"Dan", u"Gone", 1},
              Person{43, u"Sam", u"Noright", 0}, Person{44, u"Pat", u"Able", 0}}) {
            database->Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, "
                           u"StartDate, EndDate, ExternalId, Disabled, LanguageId) VALUES (" +
                           Decimal(p.id) + u", '" + Quoted(p.first) + u"', '" + Quoted(p.last) +
                           u"', 'u" + Decimal(p.id) +
                           u"@example.test', '', '1899-12-31', "
                           u"'2100-01-01', '', " +
                           Decimal(p.disabled) + u", 1)");
            // Eve, Sam and Pat get the setting that switches the notices off, which leaves Ann as
            // the one receiver. Dan has no such row; his account is disabled.
            if (p.id != 42)
                database->Exec(u"INSERT INTO UserSettings (UserId, Name, SettingValue) VALUES (" +
                               Decimal(p.id) + u", 'Notify.SystemError.Disabled', '1')");
        }
        database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (44, 1)");
        database->Exec(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
                       u"DueDate, Paid) VALUES (500, 41, '2026-03-01', '2026-03-07', 1, "
                       u"'2026-03-07', 0)");
        // Dan under a type that grants its own rights, Pat under one that leaves them to roles.
        database->Exec(u"INSERT INTO TSApprovalRequest (Id, ReportPeriodId, EffectiveDate, "
                       u"ApproverId, NodeId, ApproverTypeId, DueDate) VALUES (600, 500, "
                       u"'2026-03-08 00:00:00', 42, 1, 2, '2026-03-09')");
        // The same period also waits for Pat, who can act on it. Request 601 must therefore stay
        // without a reminder while 600 gets one.
        database->Exec(u"INSERT INTO TSApprovalRequest (Id, ReportPeriodId, EffectiveDate, "
                       u"ApproverId, NodeId, ApproverTypeId, DueDate) VALUES (601, 500, "
                       u"'2026-03-08 00:00:00', 44, 1, 1, '2026-03-09')");
        database->Exec(u"INSERT INTO Expense (Id, ApprovalStatus, UserId, ExpenseDate, "
                       u"Description, SavedOn, Paid) VALUES (700, 1, 41, '2026-03-05', "
                       u"'Taxi <night> & more', '2026-03-05 10:00:00', 0)");
        // Both requests belong to expense 700: 800 waits for Sam and is stuck, 801 waits for Pat
        // and is not.
        for (int request : {800, 801})
            database->Exec(u"INSERT INTO ExpApprovalRequest (Id, ExpenseId, EffectiveDate, "
                           u"ApproverId, NodeId, ApproverTypeId, DueDate) VALUES (" +
                           Decimal(request) + u", 700, '2026-03-08 00:00:00', " +
                           (request == 800 ? u"43" : u"44") + u", 1, 1, '2026-03-09')");
        // Moves the clock back from the 07:00:05 of the base fixture to the hour that the tests of
        // this fixture run.
        clock.Set(sql_datetime(2026, 3, 11, 6, 0, 9));
    }

    // Widens digit by digit, which is exact because std::to_string gives only ASCII digits and a
    // minus sign for an int.
    static std::u16string Decimal(int value) {
        const std::string text = std::to_string(value);
        return std::u16string(text.begin(), text.end());
    }
    // Doubles each apostrophe, so O'Neil becomes O''Neil and can stand between single quotes in a
    // statement. The surrounding quotes are the caller's, and the text must not be null.
    static std::u16string Quoted(const char16_t* text) {
        std::u16string quoted;
        for (const char16_t* c = text; *c; ++c) {
            quoted += *c;
            if (*c == u'\'')
                quoted += u'\'';
        }
        return quoted;
    }
    // The requests whose reminder is stamped.
    std::vector<int> Reminded(const char16_t* table) {
        // The rows are selected without an order, hence the sort before the ids are compared.
        VSQLRowSet rows(context->GetProxy(1), table);
        rows.Select(WhereIsNotNull(u"ReminderSent"));
        std::vector<int> ids;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            ids.push_back(static_cast<int>(rows.GetRow(i).GetField(u"Id").Value()));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The file of the message with the subject.
    std::string MessageWithSubject(const std::string& subject) {
        // The whole subject line must match, and the first such message is returned as the peer
        // stored it, ready for PartBody. Without a match the result is an empty string.
        for (const std::string& file : peer.Messages())
            for (const std::string& line : SmtpPeerProcess::Parse(file))
                if (line == "subject: " + subject)
                    return file;
        return std::string();
    }
};

TEST_P(StuckApprovalTest, EachStuckApprovalIsReportedOnceInItsHour) {
    ASSERT_TRUE(RunHour(6));
    ASSERT_TRUE(peer.WaitForMessages(2, std::chrono::seconds(10)));
    EXPECT_EQ(Subjects(), (std::vector<std::string>{"Expense approval cannot go on",
                                                    "Timesheet approval cannot go on"}));
    for (const std::string& file : peer.Messages())
        for (const std::string& line : SmtpPeerProcess::Parse(file))
            if (line.rfind("envelope-to: ", 0) == 0) {
                EXPECT_EQ(line, "envelope-to: ann@example.test");
            }
    // Only the stuck request of each kind is stamped; Pat's requests 601 and 801 stay open without
    // a stamp.
    EXPECT_EQ(Reminded(u"TSApprovalRequest"), std::vector<int>{600});
    EXPECT_EQ(Reminded(u"ExpApprovalRequest"), std::vector<int>{800});

    // The body: the approver, one line under the head, the dates in Ann's format; in the HTML
    // every name and description is escaped.
    const std::string sheet = MessageWithSubject("Timesheet approval cannot go on");
    // Part "0.0" is the plain text body and "0.1" the HTML body of the same message.
    const std::string text = SmtpPeerProcess::PartBody(sheet, "0.0");
    EXPECT_NE(text.find("waiting for Dan Gone"), std::string::npos) << text;
    EXPECT_NE(text.find("User Name            | Period"), std::string::npos) << text;
    // The name column is padded to 21 characters: "O'Neil & Co, Eve" has 16 and gets 5 spaces,
    // "User Name" has 9 and gets 12, so the bars line up.
    EXPECT_NE(text.find("O'Neil & Co, Eve     |      March 1, 2026 to March 7, 2026"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("https://orvane.example.test/zq.exe?assign=startpage,approvals/"
                        "timesheet&assign=startpageuserid,40"),
              std::string::npos)
        << text;
    const std::string html = SmtpPeerProcess::PartBody(sheet, "0.1");
    EXPECT_NE(html.find("&nbsp;O'Neil &amp; Co, Eve&nbsp;"), std::string::npos) << html;
    // The link ends in 40, the id of Ann as the receiver. Its ampersand is written &amp; here,
    // while the text part has it plain.
    EXPECT_NE(html.find("<A HREF=\"https://orvane.example.test/zq.exe?assign=startpage,"
                        "approvals/timesheet&amp;assign=startpageuserid,40\">"),
              std::string::npos)
        << html;
    const std::string expense = MessageWithSubject("Expense approval cannot go on");
    EXPECT_NE(SmtpPeerProcess::PartBody(expense, "0.0").find("Taxi <night> & more"),
              std::string::npos);
    const std::string expenseHtml = SmtpPeerProcess::PartBody(expense, "0.1");
    EXPECT_NE(expenseHtml.find("Taxi &lt;night&gt; &amp; more"), std::string::npos) << expenseHtml;
    // The raw tag must be absent as well, since finding the escaped form alone would not rule out
    // a second, unescaped copy.
    EXPECT_EQ(expenseHtml.find("<night>"), std::string::npos);

    // A second call of the hour tells nobody again.
    EXPECT_FALSE(RunHour(6));
    EXPECT_EQ(peer.Messages().size(), 2u);
}

TEST_P(StuckApprovalTest, AReceiverThatIsNoUserIsLoggedAndTheNextTemplateStillRuns) {
    database->Exec(u"DROP VIEW StuckTimesheetApprovals");
    // The view keeps its column names but gives NULL as the receiver, which the run reports as
    // user id 0. The expense view is left alone, so its mail shows that the work went on.
    database->Exec(u"CREATE VIEW StuckTimesheetApprovals AS SELECT CAST(NULL AS INTEGER) AS "
                   u"ReceiverId, 'A' AS ApproverFirstName, 'B' AS ApproverLastName, 'C' AS "
                   u"FirstName, 'D' AS LastName, rp.StartDate AS ReportPeriodStartDate, "
                   u"rp.EndDate AS ReportPeriodEndDate, r.Id AS RequestId FROM TSApprovalRequest "
                   u"r JOIN ReportPeriod rp ON rp.Id = r.ReportPeriodId");
    ASSERT_TRUE(RunHour(6));
    EXPECT_TRUE(server.log.Has("The e-mails of notification template 28 failed [Invalid user "
                               "id: 0]; the next one goes on"));
    ASSERT_TRUE(peer.WaitForMessages(1, std::chrono::seconds(10)));
    EXPECT_EQ(Subjects(), std::vector<std::string>{"Expense approval cannot go on"});
    EXPECT_EQ(Reminded(u"ExpApprovalRequest"), std::vector<int>{800});
}

TEST_P(StuckApprovalTest, ADisabledTemplateSendsNothingAndMarksNothing) {
    // Template 29 is the expense notice. The timesheet notice still goes out, and request 800
    // stays unstamped because no one was told of it.
    database->Exec(u"UPDATE EmailNotifyTmplt SET Disabled = 1 WHERE Id = 29");
    ASSERT_TRUE(RunHour(6));
    ASSERT_TRUE(peer.WaitForMessages(1, std::chrono::seconds(10)));
    EXPECT_EQ(Subjects(), std::vector<std::string>{"Timesheet approval cannot go on"});
    EXPECT_EQ(Reminded(u"TSApprovalRequest"), std::vector<int>{600});
    EXPECT_TRUE(Reminded(u"ExpApprovalRequest").empty());
}

} // namespace

INSTANTIATE_PRODUCTS(HourlyNotificationTest);
// Parameterized tests belong to the fixture they name, so the derived fixture needs its own
// instantiation. It does not run the tests of HourlyNotificationTest again.
INSTANTIATE_PRODUCTS(StuckApprovalTest);
