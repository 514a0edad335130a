// Fetched rows as sorted name-value pairs, the display texts of their cells and the running
// totals of their columns.
#include "reporting/ReportDbFixture.h"
#include "reporting/VReportDefinition.h"
#include "reporting/VReportRow.h"

using Vantrel::String;

namespace {

class ReportRow : public ReportDb {
protected:
    // The format string picks the markup, html or csv in these tests. The column may be a name
    // that is not stored in the row, such as timesheetperiod, or one with an index behind it, such
    // as region:1.
    std::string Cell(const VReportRow& row, const char16_t* column, const char16_t* format) {
        return Narrow(FormatReportCellText(row, String(column), String(format), *context));
    }
};

TEST_P(ReportRow, NamesAreFoundWithoutRegardToCaseAndNumbersReadAsNumbers) {
    if (IsSkipped())
        return;
    VReportRow row(session->GetFormatProvider());
    row.Set(String(u"zeta"), String(u"1"));
    row.Set(String(u"Alpha"), String(u"12.5"));
    row.Set(String(u"mid"), String(u"x"));
    row.Set(String(u"ALPHA"), String(u"2.25"));
    // Four values were set under three names: ALPHA replaces the value of Alpha instead of adding
    // a second pair, so the later 2.25 is the one read back.
    EXPECT_EQ(row.GetCount(), 3);
    EXPECT_EQ(Narrow(row.Get(String(u"alpha"))), "2.25");
    EXPECT_EQ(row.GetNumber(String(u"alpha")), 2.25);
    // A missing column and a text that is no number both read as 0, so a caller who must tell them
    // from a real zero has to ask Has or Get.
    EXPECT_EQ(row.GetNumber(String(u"absent")), 0);
    EXPECT_EQ(row.GetInteger(String(u"mid")), 0);
    EXPECT_EQ(Narrow(row.Get(String(u"absent"))), "");
    // An underscore sorts between the upper- and the lower-case letters: names that hold one
    // are found whichever case they are asked for in.
    for (const char16_t* name : {u"a_b", u"AB", u"Ac", u"a_", u"A_z"})
        row.Set(String(name), String(name));
    // The last two names are near misses: a_c lies close to a_b and Ac, and A is just the start of
    // several names. Both must come back empty instead of giving a neighbour's value.
    const struct {
        const char16_t* asked;
        const char* value;
    } lookups[] = {{u"A_B", "a_b"}, {u"ab", "AB"}, {u"aC", "Ac"}, {u"A_", "a_"},
                   {u"a_Z", "A_z"}, {u"a_c", ""},  {u"A", ""}};
    for (const auto& lookup : lookups) {
        EXPECT_EQ(Narrow(row.Get(String(lookup.asked))), lookup.value) << Narrow(lookup.asked);
        // The first character of the expected text is the null terminator when that text is empty,
        // so an empty value here also means that Has must answer false.
        EXPECT_EQ(row.Has(String(lookup.asked)), *lookup.value != 0) << Narrow(lookup.asked);
    }
    // Three names from before plus the five of the loop, none of which equals another when case is
    // ignored. The lookups themselves added nothing.
    EXPECT_EQ(row.GetCount(), 8);
    VReportField field;
    field.userDefinedType = String(u"user");
    row.Set(String(u"userid"), String(u"7"));
    // The field has no name set: its type "user" alone leads to the column userid.
    EXPECT_EQ(Narrow(row.GetKeyColumnValue(field)), "7");
}

TEST_P(ReportRow, CellTextsOfTheSpecialColumns) {
    if (IsSkipped())
        return;
    VReportRow row(session->GetFormatProvider());
    // The row holds no plain taskname. The cell takes its text from taskname1 and, at a levelcount
    // of 2, puts four blanks in front, written as &nbsp; in HTML.
    row.Set(String(u"taskname1"), String(u"Design"));
    row.Set(String(u"levelcount"), String(u"2"));
    row.Set(String(u"startdate"), String(u"01/03/2026"));
    row.Set(String(u"enddate"), String(u"07/03/2026"));
    row.Set(String(u"approvername"), String(u"Ann"));
    row.Set(String(u"approveremail"), String(u"ann@example.com"));
    row.Set(String(u"email"), String(u"bob@example.com"));
    row.Set(String(u"emailnotifications"), String(u"ts appr, TS APR D, BRDCST"));
    row.Set(String(u"month"), String(u"3"));
    // One stored value with two parts. The index behind the colon picks the part, counted from 0,
    // and an index past the last part gives (n/a).
    row.Set(String(u"region"), String(u"North / East"));
    row.Set(String(u"plain"), String(u"<b>"));
    // The markers {_{ and }_} stand for tag brackets in HTML cells. The stored ones are dropped
    // there, so this name becomes scriptx/script, while CSV keeps the text as stored.
    row.Set(String(u"supervisorname"), String(u"{_{script}_}x{_{/script}_}"));
    row.Set(String(u"supervisoremail"), String(u"s@example.com\"}_}"));
    const struct {
        const char16_t* column;
        const char16_t* format;
        const char* text;
    } cases[] = {
        {u"taskname", u"html", "&nbsp;&nbsp;&nbsp;&nbsp;Design"},
        {u"TaskName", u"csv", "    Design"},
        {u"timesheetperiod", u"csv", "01/03/2026 - 07/03/2026"},
        {u"approvernameemail", u"html",
         "Ann {_{A href=\"mailto:ann@example.com\"}_}ann@example.com{_{/A}_}"},
        {u"approvernameemail", u"csv", "Ann ann@example.com"},
        {u"email", u"html", "{_{A href=\"mailto:bob@example.com\"}_}bob@example.com{_{/A}_}"},
        {u"email", u"csv", "bob@example.com"},
        {u"emailnotifications", u"csv", "[TimesheetApproved], [TimesheetApprovalDue], [Broadcast]"},
        {u"month", u"csv", "[MonthMar]"},
        {u"region:0", u"csv", "(North)"},
        {u"region:1", u"csv", "(East)"},
        {u"region:2", u"csv", "(n/a)"},
        {u"plain", u"html", "<b>"},
        // Stored values carry no tag markers into HTML.
        {u"supervisornameemail", u"html",
         "scriptx/script {_{A href=\"mailto:s@example.com\"\"}_}s@example.com\"{_{/A}_}"},
        {u"supervisornameemail", u"csv", "{_{script}_}x{_{/script}_} s@example.com\"}_}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cell(row, c.column, c.format), c.text) << Narrow(String(c.column));
    // These two values change the row that the table above reads, so they must come after the
    // loop. The flag takes the indent off the task name, and a month of 13 gives an empty text.
    row.Set(String(u"taskname_is_a_gf"), String(u"1"));
    row.Set(String(u"month"), String(u"13"));
    EXPECT_EQ(Cell(row, u"taskname", u"html"), "Design");
    EXPECT_EQ(Cell(row, u"month", u"html"), "");
}

TEST_P(ReportRow, RunningTotalsAddUpPerTaskAndClient) {
    if (IsSkipped())
        return;
    VReportField field;
    field.name = String(u"hours");
    // The formula names another column of the same row. The call returns that column's value, 40,
    // while the hours go into the running total.
    field.userFormula = String(u"estimate");
    const auto row = [&](const char16_t* task, const char16_t* hours) {
        VReportRow r(session->GetFormatProvider());
        r.Set(String(u"taskid"), String(task));
        r.Set(String(u"clientid"), String(u"4"));
        r.Set(String(u"hours"), String(hours));
        r.Set(String(u"estimate"), String(u"40"));
        return r;
    };
    double total = 0;
    EXPECT_EQ(AddRunningTotal(*context, field, row(u"1", u"2.5"), &total), 40);
    EXPECT_EQ(total, 2.5);
    AddRunningTotal(*context, field, row(u"1", u"3"), &total);
    EXPECT_EQ(total, 5.5);
    // Without a total to add to, the call still keeps the sum of the task and client in the report
    // variables.
    AddRunningTotal(*context, field, row(u"2", u"1"), nullptr);
    // The sums live in the context under field, task and client, so they carry over from one row
    // object to the next: 2.5 + 3 gives 5.5 for task 1, and task 2 starts afresh. They are stored
    // with eight decimals.
    EXPECT_EQ(Narrow(context->GetReportVariable(String(u"hours.Task1.Client4"))), "5.50000000");
    EXPECT_EQ(Narrow(context->GetReportVariable(String(u"hours.Task2.Client4"))), "1.00000000");
}

} // namespace

// GoogleTest runs TEST_P bodies only for an instantiated suite, so none of the tests above would
// run without this line.
INSTANTIATE_REPORT_DB(ReportRow);
