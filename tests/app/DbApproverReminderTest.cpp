// The supervisors' and approvers' reminders through the hourly work of a company database, on
// both products with a fixed clock: one message per recipient with a table of what waits,
// every listed record stamped, weekly days off, and a period that two approvers hold.
#include "ReminderHourTest.h"

using Vantrel::String;
using Vantrel::Email::Testing::SmtpPeerProcess;

namespace {

// Eve's submitted period waits for Dan and for Sam, her open one is overdue for Sue, her
// supervisor, and her expense sheet waits for Sam. 11 March 2026 is a Wednesday.
class ApproverReminderTest : public ReminderHourTest {
protected:
    void SetUp() override {
        ReminderHourTest::SetUp();
        if (IsSkipped())
            return;
        AddUser(41, u"Eve", u"O''Neil & <Co>");
        AddUser(42, u"Dan", u"Approver");
        AddUser(43, u"Sam", u"Approver");
        AddUser(44, u"Sue", u"Supervisor");
        database->Exec(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, "
                       u"ApprovalStatus, DueDate, Paid) VALUES (500, 41, '2026-03-01', "
                       u"'2026-03-07', 1, '2026-03-07', 0)");
        AddPeriod(501, 41, u"2026-03-08", u"2026-03-10");
        database->Exec(u"INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) "
                       u"VALUES (41, 44, '1899-12-31', '2100-01-01')");
        for (int approver : {42, 43})
            database->Exec(u"INSERT INTO TSApprovalRequest (Id, ReportPeriodId, EffectiveDate, "
                           u"ApproverId, NodeId, ApproverTypeId, DueDate) VALUES (" +
                           ReminderDecimal(558 + approver) + u", 500, '2026-03-08 00:00:00', " +
                           ReminderDecimal(approver) + u", 1, 1, '2026-03-09')");
        database->Exec(u"INSERT INTO Expense (Id, ApprovalStatus, UserId, ExpenseDate, "
                       u"Description, SavedOn, Paid) VALUES (700, 1, 41, '2026-03-05', "
                       u"'Taxi <night> & more', '2026-03-05 10:00:00', 0)");
        database->Exec(u"INSERT INTO ExpApprovalRequest (Id, ExpenseId, EffectiveDate, "
                       u"ApproverId, NodeId, ApproverTypeId, DueDate) VALUES (800, 700, "
                       u"'2026-03-08 00:00:00', 43, 1, 1, '2026-03-09')");
    }
    // Only the template of the Id runs (all of them are at 09:00), on a fresh hour.
    void OnlyTemplate(int templateId) {
        database->Exec(u"DELETE FROM MidnightWorkStatus");
        database->Exec(u"UPDATE EmailNotifyTmplt SET Disabled = 1");
        database->Exec(u"UPDATE EmailNotifyTmplt SET Disabled = 0 WHERE Id = " +
                       ReminderDecimal(templateId));
    }
};

TEST_P(ApproverReminderTest, EachApproverGetsOneTableAndTheRequestsAreStamped) {
    OnlyTemplate(7);
    EXPECT_TRUE(RunHour(2026, 3, 11, 8).empty());
    EXPECT_EQ(Stamp(u"TSApprovalRequest", u"OverdueSent", 600), "<null>");

    // Both approvers hold the same period, one after the other in the selection: each is told.
    ASSERT_EQ(RunHour(2026, 3, 11, 9).size(), 2u);
    const std::vector<std::string> sent = WithSubject("Timesheet approvals overdue");
    ASSERT_EQ(sent.size(), 2u);
    std::set<std::string> receivers;
    for (const std::string& file : sent) {
        for (const std::string& line : SmtpPeerProcess::Parse(file))
            if (line.rfind("envelope-to: ", 0) == 0)
                receivers.insert(line.substr(13));
        const std::string text = SmtpPeerProcess::PartBody(file, "0.0");
        EXPECT_TRUE(text.rfind("Dear Dan,", 0) == 0 || text.rfind("Dear Sam,", 0) == 0) << text;
        EXPECT_NE(text.find("March 9, 2026      | O'Neil & <Co>, Eve   |      March 1, 2026 to "
                            "March 7, 2026      |     0.00 |         0.00 |     0.00 |  0.00"),
                  std::string::npos)
            << text;
        const std::string html = SmtpPeerProcess::PartBody(file, "0.1");
        EXPECT_NE(html.find("&nbsp;O'Neil &amp; &lt;Co&gt;, Eve&nbsp;"), std::string::npos) << html;
        EXPECT_EQ(html.find("<Co>"), std::string::npos) << html;
        EXPECT_NE(html.find("approvals/timesheet&amp;assign=startpageuserid,4"), std::string::npos)
            << html;
    }
    EXPECT_EQ(receivers, (std::set<std::string>{"u42@example.test", "u43@example.test"}));
    for (int request : {600, 601})
        EXPECT_EQ(Stamp(u"TSApprovalRequest", u"OverdueSent", request), "2026-03-11 09:00")
            << request;
}

TEST_P(ApproverReminderTest, AnApproversWeeklyDayOffSendsAndStampsNothing) {
    OnlyTemplate(7);
    database->Exec(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES (42, "
                   u"'Timesheet.DayOfWeekHoliday3', '1')");
    EXPECT_EQ(Receivers(RunHour(2026, 3, 11, 9, false)),
              (std::multiset<std::string>{"u43@example.test"}));
    EXPECT_EQ(Stamp(u"TSApprovalRequest", u"OverdueSent", 600), "<null>");
    EXPECT_EQ(Stamp(u"TSApprovalRequest", u"OverdueSent", 601), "2026-03-11 09:00");
    // The next working day lists it.
    EXPECT_EQ(Receivers(RunHour(2026, 3, 12, 9, false)),
              (std::multiset<std::string>{"u42@example.test", "u43@example.test"}));
    EXPECT_EQ(Stamp(u"TSApprovalRequest", u"OverdueSent", 600), "2026-03-12 09:00");
}

TEST_P(ApproverReminderTest, EveryMemberTellsItsRecipientsAndStampsItsRecords) {
    const std::multiset<std::string> sam{"u43@example.test"}, sue{"u44@example.test"},
        both{"u42@example.test", "u43@example.test"}, nobody;
    struct Case {
        int templateId;
        int day;
        const std::multiset<std::string>& receivers;
        const char16_t* table;
        const char16_t* field;
        int record;
        const char* stamp;
    };
    const Case cases[] = {
        {4, 11, sue, u"ReportPeriod", u"OverDueBatchSent", 501, "2026-03-11 09:00"},
        // Due with the offset of 1: the requests due on 9 March are due on the 8th only.
        {6, 8, both, u"TSApprovalRequest", u"ReminderSent", 600, "2026-03-08 09:00"},
        {6, 11, nobody, u"TSApprovalRequest", u"ReminderSent", 600, "2026-03-08 09:00"},
        {5, 11, both, u"TSApprovalRequest", u"WaitingBatchSent", 601, "2026-03-11 09:00"},
        {11, 8, sam, u"ExpApprovalRequest", u"ReminderSent", 800, "2026-03-08 09:00"},
        {12, 11, sam, u"ExpApprovalRequest", u"OverdueSent", 800, "2026-03-11 09:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateId);
        OnlyTemplate(c.templateId);
        EXPECT_EQ(Receivers(RunHour(2026, 3, c.day, 9, false)), c.receivers);
        EXPECT_EQ(Stamp(c.table, c.field, c.record), c.stamp);
    }
}

TEST_P(ApproverReminderTest, WithoutRepeatsARecordIsListedOnce) {
    database->Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                   u"('DisableRepeatOverdueNotification', '1')");
    context->ClearPreferenceCache();
    for (int templateId : {4, 5, 7, 12}) {
        SCOPED_TRACE(templateId);
        OnlyTemplate(templateId);
        EXPECT_FALSE(RunHour(2026, 3, 11, 9, false).empty());
        OnlyTemplate(templateId);
        EXPECT_TRUE(RunHour(2026, 3, 12, 9, false).empty());
    }
}

} // namespace

INSTANTIATE_PRODUCTS(ApproverReminderTest);
