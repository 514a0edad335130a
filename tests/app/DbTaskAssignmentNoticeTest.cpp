// The notice of changed task assignments through the hourly work of a company database, on
// both products: a user moved from one task to another hears of both in one message, closed
// tasks and unchanged users hear nothing, and the change log loses only the rows the run read.
#include "ReminderHourTest.h"

#include "data/IDatabaseContext.h"
#include "notify/VNotificationService.h"

using Vantrel::String;
using Vantrel::Email::Testing::SmtpPeerProcess;

namespace {

// Tasks 11 "Alpha <A>" and 12 "Beta" take time from 1 April 2026; 13 "Closed" is closed. Ann
// (40) leaves Alpha for Beta, Bo (41) stays on Alpha, and Cy (42) loses the closed task.
class TaskAssignmentNoticeTest : public ReminderHourTest {
protected:
    void SetUp() override {
        ReminderHourTest::SetUp();
        if (IsSkipped())
            return;
        AddUser(40, u"Ann", u"Lee");
        AddUser(41, u"Bo", u"Berg");
        AddUser(42, u"Cy", u"Cole");
        AddTask(11, u"Alpha <A>", 0);
        AddTask(12, u"Beta", 0);
        AddTask(13, u"Closed", 1);
        Assign(12, 40);
        Assign(11, 41);
        Log(11, 40, 1, u"Alpha <A>");
        Log(12, 40, 2, u"Beta");
        Log(13, 42, 1, u"Closed");
    }
    void AddTask(int id, const char16_t* name, int closed) {
        database->Exec(u"INSERT INTO Task (Id, ParentId, Name, TimeEntryAllowed, ActualHours, "
                       u"ActualHours_RU, EntryStartDate, EntryEndDate, ExpenseEntryStartDate, "
                       u"ExpenseEntryEndDate, ClosedCount, AssignmentFlag, Billable, LevelCount, "
                       u"ApprovalRequired, HierarchyTaskName) VALUES (" +
                       ReminderDecimal(id) + u", NULL, '" + name +
                       u"', 1, 0, 0, '2026-04-01', '2100-01-01', " +
                       u"'1899-12-31', '2100-01-01', " + ReminderDecimal(closed) +
                       u", 0, 1, 1, 0, '" + name + u"')");
    }
    void Assign(int task, int user) {
        database->Exec(u"INSERT INTO TaskUserAssignments (TaskId, UserId, Type, AllowDeny) "
                       u"VALUES (" +
                       ReminderDecimal(task) + u", " + ReminderDecimal(user) + u", 1, 1)");
    }
    // A change of the user's own assignment, with the state before it (1 allowed, 2 none).
    void Log(int task, int user, int before, const char16_t* name) {
        database->Exec(u"INSERT INTO TaskUserAssignmentsChanges (TaskId, UserId, Type, "
                       u"AllowDeny, TaskName) VALUES (" +
                       ReminderDecimal(task) + u", " + ReminderDecimal(user) + u", 1, " +
                       ReminderDecimal(before) + u", '" + name + u"')");
    }
    int Logged() {
        VSQLRowSet rows(context->GetProxy(1), u"TaskUserAssignmentsChanges");
        rows.Select();
        return rows.GetRowCount();
    }
};

TEST_P(TaskAssignmentNoticeTest, AMovedUserHearsOfBothTasksAndTheLogIsEmptied) {
    // Not in another hour: the log waits.
    EXPECT_TRUE(RunHour(2026, 3, 11, 6).empty());
    EXPECT_EQ(Logged(), 3);

    ASSERT_EQ(RunHour(2026, 3, 11, 7).size(), 1u);
    const std::vector<std::string> sent = WithSubject("Your task assignments have changed");
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<std::string> lines = SmtpPeerProcess::Parse(sent[0]);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "envelope-to: u40@example.test"), lines.end());
    const std::string text = SmtpPeerProcess::PartBody(sent[0], "0.0");
    EXPECT_NE(text.find("Hello Ann,"), std::string::npos) << text;
    EXPECT_NE(text.find("Time entry from     | New task assignments\n"
                        "       April 1, 2026 | Beta\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Removed task assignments\nAlpha <A>\n"), std::string::npos) << text;
    const std::string html = SmtpPeerProcess::PartBody(sent[0], "0.1");
    EXPECT_NE(html.find("<TR><TD>Alpha &lt;A&gt;</TD></TR>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<A>"), std::string::npos) << html;
    EXPECT_EQ(Logged(), 0);
}

// A notice service that logs another change while the first notice goes out.
class ChangingService : public VNotificationService {
public:
    ChangingService(NewCompanyDatabase& database)
        : VNotificationService(u"", u""), m_db(database) {}
    int SendTemplate(ISQLDatabase&, int templateId, const VSQLDatum& userId, const VStringPairSet*,
                     const VStringPairSet*) override {
        sent.push_back({templateId, userId.Value()});
        m_db.Exec(u"INSERT INTO TaskUserAssignmentsChanges (TaskId, UserId, Type, AllowDeny, "
                  u"TaskName) VALUES (12, 41, 1, 2, 'Beta')");
        return 1;
    }
    std::vector<std::pair<int, uint32_t>> sent;

private:
    NewCompanyDatabase& m_db;
};

TEST_P(TaskAssignmentNoticeTest, AChangeLoggedDuringTheRunWaitsForTheNext) {
    ChangingService service(*database);
    ISQLDatabase& proxy = *context->GetProxy(1);
    VStringPairSet text;
    VStringPairSet html;
    const VReminderRun run{proxy.GetContext(),
                           proxy,
                           service,
                           text,
                           html,
                           VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 3, 11, 7, 0, 0)),
                           7,
                           VSQLDate::VSQLDateFromValue(sql_date(2026, 3, 11)),
                           VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 3, 11, 7, 0, 3)),
                           256};
    TaskAssignmentNotices::SendTaskAssignmentNotices(run);
    EXPECT_EQ(service.sent, (std::vector<std::pair<int, uint32_t>>{{20, 40}}));
    EXPECT_EQ(Logged(), 1);
}

} // namespace

INSTANTIATE_PRODUCTS(TaskAssignmentNoticeTest);
