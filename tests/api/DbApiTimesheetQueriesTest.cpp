// The timesheet queries of the XML API on both products: whole timesheets with their rows and
// cells as each API version writes them, the search fields each version offers, the periods and
// the hours per task and day.
#include "ApiProjectFixture.h"

#include <string>
#include <vector>

namespace {

std::string Search(const std::string& command, const std::string& condition,
                   const std::string& attributes = "") {
    return "<" + command + attributes + "><SearchParam>" + condition + "</SearchParam></" +
           command + ">";
}

} // namespace

class ApiTimesheetQueriesTest : public ApiProjectTest {
protected:
    void SetUp() override {
        ApiProjectTest::SetUp();
        if (IsSkipped())
            return;
        apollo = AddProject("Apollo", {"Design", "Build"});
        // Ella's week of 2 to 8 March 2026 with one task row (entries on the 3rd from 9:00
        // and on the 5th without a start time) and two time-off rows stored out of order; an
        // approved week of hers before it.
        Sheet(500, "2026-03-02", "2026-03-08", 0);
        Sheet(501, "2026-02-23", "2026-03-01", 2);
        Exec(u"INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, RowPosition) "
             u"VALUES (600, " +
             Widen(apollo.tasks[0]) + u", 1, 500, 0)");
        Exec(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration, TimeIn, "
             u"Comments) VALUES (600, '2026-03-03', 1.5, '09:00:00', 'Kick-off')");
        Exec(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration, Comments) "
             u"VALUES (600, '2026-03-05', 2, NULL)");
        Exec(u"INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, RowPosition) "
             u"VALUES (601, " +
             Widen(apollo.tasks[0]) + u", 1, 501, 0)");
        Exec(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration) "
             u"VALUES (601, '2026-02-24', 4)");
        for (const char16_t* row : {u"(700, 1, 500, 9)", u"(701, 2, 500, 5)"})
            Exec(u"INSERT INTO TimeOffTimesheet (Id, TimeOffId, ReportPeriodId, RowPosition) "
                 u"VALUES " +
                 std::u16string(row));
        Exec(u"INSERT INTO TimeOffEntry (TimeOffTimesheetId, EntryDate, Duration, RowPosition, "
             u"IsUserModified) VALUES (701, '2026-03-06', 8, 0, 0)");
    }
    void Sheet(int id, const char* start, const char* end, int status) {
        Exec(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, DueDate, "
             u"Paid) VALUES (" +
             Number(id) + u", 3, '" + Widen(start) + u"', '" + Widen(end) + u"', " +
             Number(status) + u", '" + Widen(end) + u"', 0)");
    }
    void Exec(const std::u16string& statement) { database->Exec(statement); }

    Project apollo;
};

TEST_P(ApiTimesheetQueriesTest, DetailedSheetsWriteTheirDaysByVersion) {
    if (IsSkipped())
        return;
    const std::string query = Search("TimeSheetQuery", "<Id>500</Id>");
    struct Case {
        const char* version;
        int taskCells;
        int zeroDurations;
        int timeOffCells;
    };
    // Up to "6.5" every day of the week has a cell, empty ones with no hours (five of the task
    // row's, thirteen of the time-off rows'); later only the days with entries.
    for (const Case& c : {Case{"6.1", 7, 18, 14}, Case{"6.5", 7, 18, 14}, Case{"6.7", 2, 0, 1},
                          Case{"6.7.4", 2, 0, 1}}) {
        SCOPED_TRACE(c.version);
        const std::string answer = Send(query, "continue", c.version);
        EXPECT_EQ(Results(answer), (std::vector<std::string>{"TimeSheetQueryRs 0"})) << answer;
        EXPECT_EQ(Occurrences(answer, "<Timesheet>"), 1);
        EXPECT_EQ(Occurrences(answer, "<TimesheetTaskCell>"), c.taskCells) << answer;
        EXPECT_EQ(Occurrences(answer, "<Duration>0.0000</Duration>"), c.zeroDurations) << answer;
        EXPECT_EQ(Occurrences(answer, "<TimesheetTimeOffCell>"), c.timeOffCells) << answer;
        // 9:00 for an hour and a half ends at 10:30; a cell without a start has no end.
        EXPECT_NE(answer.find("<StartTime>09:00:00</StartTime><EndTime>10:30:00</EndTime>"
                              "<Duration>1.5000</Duration><Comments>Kick-off</Comments>"),
                  std::string::npos)
            << answer;
        EXPECT_NE(answer.find("<EntryDate>March 5, 2026</EntryDate><StartTime/><EndTime/>"
                              "<Duration>2.0000</Duration>"),
                  std::string::npos)
            << answer;
    }
}

TEST_P(ApiTimesheetQueriesTest, TheSheetItsRowsAndTheShortForm) {
    if (IsSkipped())
        return;
    const std::string answer = Send(Search("TimeSheetQuery", "<Id>500</Id>"));
    EXPECT_EQ(Element(answer, "ApprovalStatus"), "Open");
    EXPECT_EQ(Element(answer, "StartDate"), "March 2, 2026");
    EXPECT_EQ(Element(answer, "TaskId"), apollo.tasks[0]);
    EXPECT_EQ(Element(answer, "BillingType"), "Project Rate");
    // The task row has no client; the time-off rows are numbered from 0, whatever their stored
    // positions.
    EXPECT_EQ(Occurrences(answer, "<ClientId>"), 0) << answer;
    EXPECT_NE(answer.find("<TimesheetTimeOffRow><Id>700</Id><Sequence>0</Sequence><TimeOffId>1"),
              std::string::npos)
        << answer;
    EXPECT_NE(answer.find("<TimesheetTimeOffRow><Id>701</Id><Sequence>1</Sequence><TimeOffId>2"),
              std::string::npos)
        << answer;

    const std::string brief =
        Send(Search("TimeSheetQuery", "<UserRef><LoginName>ella</LoginName></UserRef>",
                    " DetailedInformation=\"0\""));
    EXPECT_EQ(Occurrences(brief, "<Timesheet>"), 2) << brief;
    EXPECT_NE(brief.find("<Timesheet><Id>501</Id><UserId>3</UserId><StartDate>February 23, 2026"
                         "</StartDate><EndDate>March 1, 2026</EndDate></Timesheet><Timesheet><Id>"
                         "500</Id>"),
              std::string::npos)
        << brief;
}

TEST_P(ApiTimesheetQueriesTest, SearchFieldsOfEachVersion) {
    if (IsSkipped())
        return;
    const std::string project = "<ProjectRef><Id>" + apollo.id + "</Id></ProjectRef>";
    struct Case {
        const char* version;
        std::string condition;
        std::string result;
        int sheets;
    };
    const std::vector<Case> cases = {
        {"6.5", "<ClientRef><Id>2</Id></ClientRef>", "TimeSheetQueryRs 2018", 0},
        {"6.5", "<ProjectId>" + apollo.id + "</ProjectId>", "TimeSheetQueryRs 0", 2},
        {"6.7", "<ClientId>2</ClientId>", "TimeSheetQueryRs 2018", 0},
        {"6.7", project, "TimeSheetQueryRs 0", 2},
        {"6.7", "<TimeOffRef><Id>2</Id></TimeOffRef>", "TimeSheetQueryRs 0", 1},
        {"6.7", "<ApprovalStatus>Approved</ApprovalStatus>", "TimeSheetQueryRs 0", 1},
        {"6.7", "<StartDate operator=\"greaterthan\">February 28, 2026</StartDate>",
         "TimeSheetQueryRs 0", 1},
        {"6.7", "<StartDate>February 30, 2026</StartDate>", "TimeSheetQueryRs 2016", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version + std::string(" ") + c.condition);
        const std::string answer =
            Send(Search("TimeSheetQuery", c.condition), "continue", c.version);
        EXPECT_EQ(Results(answer), (std::vector<std::string>{c.result})) << answer;
        EXPECT_EQ(Occurrences(answer, "<Timesheet>"), c.sheets) << answer;
    }
    // Without SearchParam: an empty result.
    const std::string none = Send("<TimeSheetQuery/>");
    EXPECT_EQ(Results(none), (std::vector<std::string>{"TimeSheetQueryRs 0"}));
    EXPECT_EQ(Occurrences(none, "<Timesheet>"), 0);
}

TEST_P(ApiTimesheetQueriesTest, ASheetEndingBeforeItStartsStopsTheQuery) {
    if (IsSkipped())
        return;
    Sheet(502, "2026-04-10", "2026-04-01", 0);
    const std::string answer = Send(Search("TimeSheetQuery", "<Id>502</Id>"));
    EXPECT_EQ(Results(answer), (std::vector<std::string>{"TimeSheetQueryRs 2000"})) << answer;
    EXPECT_EQ(
        Occurrences(Send(Search("TimeSheetQuery", "<Id>502</Id>", " DetailedInformation=\"0\"")),
                    "<Timesheet>"),
        1);
}

TEST_P(ApiTimesheetQueriesTest, PeriodsAndTaskHours) {
    if (IsSkipped())
        return;
    // A second sheet of the first week (Olga's, waiting) with the same task on the 3rd.
    Exec(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, DueDate, "
         u"Paid) VALUES (510, 5, '2026-03-02', '2026-03-08', 1, '2026-03-08', 0)");
    Exec(u"INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, RowPosition) "
         u"VALUES (610, " +
         Widen(apollo.tasks[0]) + u", 0, 510, 0)");
    Exec(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration) "
         u"VALUES (610, '2026-03-03', 3)");
    const std::string periods =
        Send(Search("CustomTimesheetPeriodQuery", "", " DetailedInformation=\"false\""));
    EXPECT_NE(periods.find("<TimesheetPeriod><StartDate>March 2, 2026</StartDate><EndDate>March 8, "
                           "2026</EndDate></TimesheetPeriod><TimesheetPeriod><StartDate>February "
                           "23, 2026</StartDate>"),
              std::string::npos)
        << periods;
    EXPECT_EQ(Occurrences(periods, "<TimesheetPeriod>"), 2);

    const std::string task = "<TaskRef><Id>" + apollo.tasks[0] + "</Id></TaskRef>";
    struct Case {
        std::string condition;
        std::vector<std::string> hours;
    };
    const std::vector<Case> cases = {
        {task + "<EntryDate>March 3, 2026</EntryDate>",
         {"<UserId>3</UserId><TaskId>" + apollo.tasks[0] +
              "</TaskId><EntryDate>March 3, 2026</EntryDate><ApprovalStatus>Open</ApprovalStatus>"
              "<Duration>1.5000</Duration>",
          "<UserId>5</UserId><TaskId>" + apollo.tasks[0] +
              "</TaskId><EntryDate>March 3, 2026</EntryDate><ApprovalStatus>Waiting"
              "</ApprovalStatus><Duration>3.0000</Duration>"}},
        {"<ApprovalStatus>Approved</ApprovalStatus>",
         {"<EntryDate>February 24, 2026</EntryDate><ApprovalStatus>Approved</ApprovalStatus>"
          "<Duration>4.0000</Duration>"}},
        {"<Duration operator=\"greaterthan\">3</Duration>", {"<Duration>4.0000</Duration>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        const std::string answer = Send(Search("CustomTimesheetTaskHoursQuery", c.condition));
        EXPECT_EQ(Occurrences(answer, "<TaskHours>"), static_cast<int>(c.hours.size())) << answer;
        for (const std::string& hours : c.hours)
            EXPECT_NE(answer.find(hours), std::string::npos) << answer;
    }
    for (const char* command : {"CustomTimesheetPeriodQuery", "CustomTimesheetTaskHoursQuery"}) {
        const std::string answer = Send("<" + std::string(command) + "/>");
        EXPECT_EQ(Results(answer), (std::vector<std::string>{std::string(command) + "Rs 0"}));
        EXPECT_EQ(answer.find("<TimesheetPeriod>"), std::string::npos);
        EXPECT_EQ(answer.find("<TaskHours>"), std::string::npos);
    }
}

INSTANTIATE_PRODUCTS(ApiTimesheetQueriesTest);
