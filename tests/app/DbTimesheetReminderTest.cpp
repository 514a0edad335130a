// The employees' timesheet reminders through the hourly work of a company database, on both
// products with a fixed clock: the due reminder once per period within the offset, the
// overdue table of an employee with or without repeats, weekly days off, the daily reminder,
// and a batch larger than several pages. The mail goes to a real SMTP server.
#include "ReminderHourTest.h"

#include <map>

using Vantrel::String;
using Vantrel::Email::Testing::SmtpPeerProcess;

namespace {

class TimesheetReminderTest : public ReminderHourTest {
protected:
    void SetUp() override {
        ReminderHourTest::SetUp();
        if (IsSkipped())
            return;
        // Due with an offset of 2 days, at 08:00 as the overdue reminder.
        database->Exec(u"UPDATE EmailNotifyTmplt SET NotificationOffset = 2 WHERE Id = 1");
        AddUser(40, u"Ann", u"Lee <QA>");
    }
};

TEST_P(TimesheetReminderTest, TheDueReminderWritesOncePerPeriodWithinTheOffset) {
    // The overdue reminder of the same hour would write about these periods once due.
    database->Exec(u"UPDATE EmailNotifyTmplt SET Disabled = 1 WHERE Id = 2");
    AddPeriod(500, 40, u"2026-03-06", u"2026-03-12");
    AddPeriod(501, 40, u"2026-03-07", u"2026-03-13");
    // Another hour of the day sends nothing and stamps nothing.
    EXPECT_TRUE(RunHour(2026, 3, 10, 7).empty());
    EXPECT_EQ(Stamp(u"ReportPeriod", u"ReminderSent", 500), "<null>");

    // 10 March at 08:00, offset 2: the period due 12 March, not the one due 13 March.
    ASSERT_EQ(RunHour(2026, 3, 10, 8).size(), 1u);
    const std::vector<std::string> due = WithSubject("Your timesheet for March 6, 2026 - March "
                                                     "12, 2026 is due");
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(Stamp(u"ReportPeriod", u"ReminderSent", 500), "2026-03-10 08:00");
    EXPECT_EQ(Stamp(u"ReportPeriod", u"ReminderSent", 501), "<null>");
    EXPECT_EQ(Stamp(u"EmailNotifyTmplt", u"LastProcessedOn", 1), "2026-03-10 08:00");
    const std::string text = SmtpPeerProcess::PartBody(due[0], "0.0");
    EXPECT_NE(text.find("Last saved: ** TIMESHEET NOT SAVED **"), std::string::npos) << text;
    EXPECT_NE(text.find("https://orvane.example.test/zq.exe"), std::string::npos) << text;
    const std::string html = SmtpPeerProcess::PartBody(due[0], "0.1");
    EXPECT_NE(html.find("<a href=\"https://orvane.example.test/zq.exe?assign=startpage,"
                        "timesheet&amp;assign=startpageuserid,40&amp;assign=startpageobjectid,"
                        "500\">"),
              std::string::npos)
        << html;

    // The next day only the period that has come within the offset is reminded.
    ASSERT_EQ(RunHour(2026, 3, 11, 8).size(), 1u);
    EXPECT_EQ(WithSubject("Your timesheet for March 7, 2026 - March 13, 2026 is due").size(), 1u);
    EXPECT_EQ(Stamp(u"ReportPeriod", u"ReminderSent", 501), "2026-03-11 08:00");
    EXPECT_TRUE(RunHour(2026, 3, 12, 8).empty());
}

TEST_P(TimesheetReminderTest, APeriodBeforeTheEmployeeStartedIsStampedButNotReminded) {
    AddUser(41, u"Bo", u"New", u"2026-03-08");
    AddPeriod(510, 41, u"2026-02-28", u"2026-03-06");
    EXPECT_TRUE(RunHour(2026, 3, 10, 8).empty());
    EXPECT_EQ(Stamp(u"ReportPeriod", u"ReminderSent", 510), "2026-03-10 08:00");
    // The overdue reminder neither lists nor stamps it.
    EXPECT_EQ(Stamp(u"ReportPeriod", u"OverdueSent", 510), "<null>");
}

TEST_P(TimesheetReminderTest, TheDailyReminderWritesWhileThePeriodIsCurrent) {
    database->Exec(u"UPDATE EmailNotifyTmplt SET Disabled = 1 WHERE Id IN (1, 2)");
    AddPeriod(540, 40, u"2026-03-07", u"2026-03-13");
    // Sundays are Ann's day off.
    database->Exec(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES (40, "
                   u"'Timesheet.DayOfWeekHoliday0', '1')");
    struct Case {
        int day;
        size_t sent;
    };
    // Not on the first day, not on a day off, up to the last day, not after it.
    for (const Case& c : {Case{7, 0}, Case{8, 0}, Case{10, 1}, Case{13, 1}, Case{14, 0}}) {
        const std::vector<VMimeMessagePtr> sent = RunHour(2026, 3, c.day, 16, false);
        ASSERT_EQ(sent.size(), c.sent) << c.day;
        if (c.sent) {
            EXPECT_EQ(ReminderUtf8(sent[0]->GetSubject()),
                      "Daily reminder: your timesheet for March 7, 2026 - March 13, 2026");
        }
    }
}

// Ann has three overdue periods and one still to come; Bo has one overdue period.
class OverdueReminderTest : public TimesheetReminderTest {
protected:
    void SetUp() override {
        TimesheetReminderTest::SetUp();
        if (IsSkipped())
            return;
        database->Exec(u"UPDATE EmailNotifyTmplt SET NotificationOffset = 0, Disabled = 1 "
                       u"WHERE Id = 1");
        AddUser(41, u"Bo", u"Berg");
        AddPeriod(520, 40, u"2026-02-14", u"2026-02-20");
        AddPeriod(522, 40, u"2026-02-28", u"2026-03-06");
        AddPeriod(521, 40, u"2026-02-21", u"2026-02-27");
        AddPeriod(523, 40, u"2026-03-07", u"2026-03-13");
        AddPeriod(530, 41, u"2026-02-28", u"2026-03-06");
    }
    void SetPreference(const char16_t* name, const char16_t* value) {
        database->Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('" +
                       std::u16string(name) + u"', '" + value + u"')");
    }
};

TEST_P(OverdueReminderTest, AnEmployeeGetsOneTableOfAllOverduePeriods) {
    std::vector<VMimeMessagePtr> sent = RunHour(2026, 3, 10, 8);
    ASSERT_EQ(sent.size(), 2u);
    std::vector<std::string> ann;
    for (const std::string& file : WithSubject("You have overdue timesheets"))
        for (const std::string& line : SmtpPeerProcess::Parse(file))
            if (line == "envelope-to: u40@example.test")
                ann.push_back(file);
    ASSERT_EQ(ann.size(), 1u);
    const std::string text = SmtpPeerProcess::PartBody(ann[0], "0.0");
    // One line per period, in date order, with the month's figures; the coming one is absent.
    const size_t first = text.find("February 14, 2026 to February 20, 2026");
    const size_t second = text.find("February 21, 2026 to February 27, 2026");
    const size_t third = text.find("February 28, 2026 to March 6, 2026");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    ASSERT_NE(third, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(text.find("March 7, 2026"), std::string::npos) << text;
    EXPECT_NE(text.find("|     0.00 |         0.00 |     0.00 |  0.00 | March     | 0.00/0.00 "
                        "hours\n"),
              std::string::npos)
        << text;
    // The link is to the period of the first row.
    EXPECT_NE(text.find("https://orvane.example.test/zq.exe"), std::string::npos) << text;
    const std::string html = SmtpPeerProcess::PartBody(ann[0], "0.1");
    EXPECT_NE(html.find("startpageobjectid,520\""), std::string::npos) << html;
    size_t rows = 0;
    for (size_t at = html.find("<TR><TD NOWRAP ALIGN=LEFT>"); at != std::string::npos;
         at = html.find("<TR><TD NOWRAP ALIGN=LEFT>", at + 1))
        ++rows;
    EXPECT_EQ(rows, 3u) << html;
    for (int id : {520, 521, 522, 530})
        EXPECT_EQ(Stamp(u"ReportPeriod", u"OverdueSent", id), "2026-03-10 08:00") << id;
    EXPECT_EQ(Stamp(u"ReportPeriod", u"OverdueSent", 523), "<null>");
}

TEST_P(OverdueReminderTest, RepeatsFollowThePreference) {
    struct Case {
        const char16_t* disableRepeats;
        size_t nextDay;
    };
    for (const Case& c : {Case{nullptr, 2}, Case{u"0", 2}, Case{u"1", 0}}) {
        SCOPED_TRACE(c.disableRepeats ? ReminderUtf8(String(c.disableRepeats)) : "none");
        database->Exec(u"DELETE FROM SystemPreferences WHERE Name = "
                       u"'DisableRepeatOverdueNotification'");
        database->Exec(u"UPDATE ReportPeriod SET OverdueSent = NULL");
        database->Exec(u"DELETE FROM MidnightWorkStatus");
        if (c.disableRepeats)
            SetPreference(u"DisableRepeatOverdueNotification", c.disableRepeats);
        context->ClearPreferenceCache();
        EXPECT_EQ(RunHour(2026, 3, 10, 8, false).size(), 2u);
        EXPECT_EQ(RunHour(2026, 3, 11, 8, false).size(), c.nextDay);
    }
}

TEST_P(OverdueReminderTest, AWeeklyDayOffPassesTheEmployeeOverUntilTheNextWorkingDay) {
    // 10 March 2026 is a Tuesday: Ann's day off.
    database->Exec(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES (40, "
                   u"'Timesheet.DayOfWeekHoliday2', '1')");
    std::vector<VMimeMessagePtr> sent = RunHour(2026, 3, 10, 8, false);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->To().GetAddress(0).GetAddress(), "u41@example.test");
    EXPECT_EQ(Stamp(u"ReportPeriod", u"OverdueSent", 520), "<null>");
    sent = RunHour(2026, 3, 11, 8, false);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(Stamp(u"ReportPeriod", u"OverdueSent", 520), "2026-03-11 08:00");
}

TEST_P(TimesheetReminderTest, EveryEmployeeOfABatchOfSeveralPagesIsRemindedOnce) {
    constexpr int employees = 600;
    database->Exec(u"DELETE FROM UserInfo WHERE Id = 40");
    for (int i = 0; i < employees; ++i) {
        AddUser(1000 + i, u"E", u"Mployee");
        AddPeriod(5000 + i, 1000 + i, u"2026-03-06", u"2026-03-12");
    }
    const std::vector<VMimeMessagePtr> sent = RunHour(2026, 3, 10, 8, false);
    std::map<std::string, int> received;
    for (const VMimeMessagePtr& message : sent)
        ++received[message->To().GetAddress(0).GetAddress().GetText()];
    EXPECT_EQ(received.size(), static_cast<size_t>(employees));
    for (const auto& [address, count] : received)
        EXPECT_EQ(count, 1) << address;
    VSQLRowSet periods(context->GetProxy(1), u"ReportPeriod");
    const VSQLQuery unstamped = WhereIsNull(u"ReminderSent");
    EXPECT_EQ(periods.Count(&unstamped), 0);
}

} // namespace

INSTANTIATE_PRODUCTS(TimesheetReminderTest);
INSTANTIATE_PRODUCTS(OverdueReminderTest);
