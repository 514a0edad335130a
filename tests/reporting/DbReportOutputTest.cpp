// One grouped report (two group levels, totals, amounts in two currencies, interleaved
// colours) put out as HTML, CSV and page variables, against the expected text; and the cell
// rules that keep user text from becoming markup.
#include "reporting/ReportModelFixture.h"
#include "reporting/VReportCellRow.h"
#include "reporting/VReportDefinition.h"
#include "reporting/VReportRow.h"
#include "reporting/output/VReportGrouping.h"
#include "reporting/output/VReportValueFormatter.h"
#include "reporting/output/VReportWriter.h"
#include "reporting/run/VReportRowFill.h"

#include <array>
#include <memory>

using Vantrel::String;

namespace {

// One source row as column texts. Hours and cost stay strings here because VReportRow takes
// strings in Write; the numbers appear only once FillReportCells has built the cells. The rows of
// kLines are filled by position, so the order of these members must match the order of the values
// there.
struct Line {
    const char16_t* department;
    const char16_t* user;
    const char16_t* task;
    const char16_t* hours;
    const char16_t* cost;
    const char16_t* currency;
};

// Rows of one department and one user stand next to each other. The first two differ only in
// hours, cost and currency, so they join into one line; Bob's task carries markup; Support opens a
// second department. The sums to expect are Sales 2+1+3 = 6 hours with EUR 130 and USD 50, Support
// 4 hours with EUR 40, and in all 10 hours with EUR 170 and USD 50.
constexpr std::array<Line, 4> kLines = {{
    {u"Sales", u"Ann", u"Design", u"2", u"100", u"EUR"},
    {u"Sales", u"Ann", u"Design", u"1", u"50", u"USD"},
    {u"Sales", u"Bob", u"Build & <b>test</b>", u"3", u"30", u"EUR"},
    {u"Support", u"Cy", u"Help", u"4", u"40", u"EUR"},
}};

// Holds the settings of the grouped report and drives the rows from cells through grouping to
// writer, so that the tests differ mainly in the mode and format they ask for.
class ReportOutput : public ReportModelDb {
protected:
    void SetUp() override {
        ReportModelDb::SetUp();
        // A skip raised in the base SetUp ends only that function, so this one has to stop by
        // itself before it uses what the base did not prepare.
        if (IsSkipped())
            return;
        Setting(u"optIsConsolidated", u"0");
        // The option numbers give the nesting: department is the outer group and comes out as
        // level 0, username the inner one as level 1.
        Setting(u"no_of_groupfields", u"2");
        Setting(u"RowGroupOption0", u"department");
        Setting(u"RowGroupOption1", u"username");
        // Group fields are not in the field list, so their attributes and headings are set by
        // name. The headings show up in front of the listed ones in the CSV heading line, as "H
        // department,H username".
        for (const char16_t* group : {u"department", u"username"}) {
            const std::u16string name(group);
            Setting(u"FieldAttr." + name, u"0");
            Setting(u"FieldConsolidateAttr." + name, u"0");
            Setting(u"FieldFormat." + name, u"1");
            Setting(u"FieldHeading." + name, u"H " + name);
        }
        // The count must agree with the Listed calls below it, which number their fields from 0.
        Setting(u"fieldlist", u"3");
        // The last two numbers are the consolidate attribute and the format. Task text has
        // attribute 0, hours are added up with attribute 1, and cost is summed per currency with
        // attribute 3. Format 12 shows hours as 3.00; format 52 pairs the currency with its
        // amount.
        Listed(0, u"taskname", 0, 0, 1);
        Listed(1, u"hours", 1, 1, 12);
        Listed(2, u"cost", 1, 3, 52);
        Post({});
        // With this on, lines take turns in their cell IDs: Sales gets TL1 and L1, Ann below it TL
        // and L, Design again L1 and R1. The grand total has IDs of its own, GTL and GTR.
        variables.Set(String(u"Report.ShowInterleavedColor"), String(u"1"));
    }

    // The report's lines through the grouping into the writer of the mode and format.
    void Write(int mode, int format, const char16_t* csvUnicode = u"1") {
        // The definition is built anew on every call, so a test can change a setting and call
        // Write again to see its effect. Mode 1 yields text in output; mode 0 yields page
        // variables that are read back through Variable.
        const VReportDefinition definition(*session, *db, String(u"R_10001"), String(u"GR2"));
        const std::unique_ptr<VReportWriter> writer =
            CreateReportWriter(*context, definition, mode, format, String(csvUnicode));
        // A fatal assertion leaves only the function it stands in, and needs that function to
        // return void. The calling test goes on to its own expectations, with lines still at the
        // value it had before.
        ASSERT_TRUE(writer);
        VReportGrouping grouping(*writer);
        const int cells = definition.GetFieldCount();
        // Three rows of the same width take turns: incoming receives the new cells, current
        // collects the line still open, and spare holds a finished line ready to be written. Their
        // pointers are handed to Consolidate, so which object plays which part must not be assumed
        // after the call.
        auto current = std::make_unique<VReportCellRow>(cells);
        auto incoming = std::make_unique<VReportCellRow>(cells);
        auto spare = std::make_unique<VReportCellRow>(cells);
        // The heading belongs to the text output only. The page variables start directly with the
        // first group line, Sales, as LN1.
        if (mode == 1)
            grouping.Begin();
        const String outputFormat(format == 0 ? u"html" : u"csv");
        for (const Line& line : kLines) {
            // A fresh value row per source line keeps a column of the line before from showing
            // through.
            VReportRow values(session->GetFormatProvider());
            values.Set(String(u"department"), String(line.department));
            values.Set(String(u"username"), String(line.user));
            // The task text is set under taskname1, while the other columns use their bare names;
            // it still comes out as the taskname column, for example as LN3taskname.
            values.Set(String(u"taskname1"), String(line.task));
            values.Set(String(u"hours"), String(line.hours));
            values.Set(String(u"cost"), String(line.cost));
            // The symbol decides which sum a cost goes into. That is why Ann's 100 EUR and 50 USD
            // stay two amounts instead of becoming 150.
            values.Set(String(u"currencysymbol"), String(line.currency));
            FillReportCells(*context, values, *incoming, definition, outputFormat);
            // Writing runs one line behind reading. Ann's second row joins the first and must not
            // be written by itself; her line can go out only when Bob's row shows that it is
            // complete. A true result means that spare now holds such a line.
            if (grouping.Consolidate(current, incoming, spare))
                grouping.AddRow(*spare, 0);
        }
        // The last line is still open when the rows run out, so it is written here. Passing 1
        // marks the end, which closes the open groups and brings the grand total. Without this
        // call Cy's line and the totals after it would be missing.
        grouping.AddRow(*current, 1);
        // Read after the last AddRow, because the closing totals count as lines too.
        lines = writer->GetLineCount();
    }
    std::string Variable(const char16_t* name) {
        return Narrow(context->GetReportVariable(String(name)));
    }

    // Set by Write; the page variable test uses it as the upper end of its LN numbers.
    int lines = 0;
};

// Checks the whole text at once, so order, indentation, IDs and escaping are all fixed together.
// The indentation is three non-breaking spaces per level: none for Sales, three for Ann, six for
// Design.
TEST_P(ReportOutput, GroupedHtml) {
    if (IsSkipped())
        return;
    // Group heads carry only their name, and the sums follow in the [Total] line of the group.
    // Such a total puts its label into a nested table, where the first inner cell stays TL and
    // only the second follows the colour, as TL1 under Bob.
    Write(1, 0);
    // Ann's two rows are one line with an amount per currency; user text stays text.
    EXPECT_EQ(
        output,
        "<TR valign=bottom><TD ID=CHL><U>H taskname</U></TD><TD ID=CHR><U>H hours</U></TD><TD "
        "ID=CHR><U>H cost</U></TD></TR>"
        "<TR valign=TOP><TD ID=TL1>Sales</TD><TD ID=L1></TD><TD ID=L1></TD></TR>"
        "<TR valign=TOP><TD ID=TL>&nbsp;&nbsp;&nbsp;Ann</TD><TD ID=L></TD><TD ID=L></TD></TR>"
        "<TR valign=TOP><TD ID=L1>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Design</TD><TD "
        "ID=R1>3.00</TD><TD ID=R1>EUR&nbsp;100.00<BR>USD&nbsp;50.00</TD></TR>"
        "<TR valign=TOP><TD ID=L><TABLE WIDTH='100%' BORDER=0 CELLPADDING=0 CELLSPACING=0><TR><TD "
        "ID=TL>&nbsp;&nbsp;&nbsp;[Total]</TD><TD ID=TL></TD></TR>"
        "</TABLE></TD><TD ID=TR>3.00</TD><TD ID=TR>EUR&nbsp;100.00<BR>USD&nbsp;50.00</TD></TR>"
        "<TR valign=TOP><TD ID=TL1>&nbsp;&nbsp;&nbsp;Bob</TD><TD ID=L1></TD><TD ID=L1></TD></TR>"
        "<TR valign=TOP><TD ID=L>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Build &amp; "
        "&lt;b&gt;test&lt;/b&gt;</TD><TD ID=R>3.00</TD><TD ID=R>EUR&nbsp;30.00</TD></TR>"
        "<TR valign=TOP><TD ID=L1><TABLE WIDTH='100%' BORDER=0 CELLPADDING=0 CELLSPACING=0><TR><TD "
        "ID=TL>&nbsp;&nbsp;&nbsp;[Total]</TD><TD ID=TL1></TD></TR>"
        "</TABLE></TD><TD ID=TR1>3.00</TD><TD ID=TR1>EUR&nbsp;30.00</TD></TR>"
        "<TR valign=TOP><TD ID=L><TABLE WIDTH='100%' BORDER=0 CELLPADDING=0 CELLSPACING=0><TR><TD "
        "ID=TL>[Total]</TD><TD ID=TL></TD></TR>"
        "</TABLE></TD><TD ID=TR>6.00</TD><TD ID=TR>EUR&nbsp;130.00<BR>USD&nbsp;50.00</TD></TR>"
        "<TR valign=TOP><TD ID=TL1>Support</TD><TD ID=L1></TD><TD ID=L1></TD></TR>"
        "<TR valign=TOP><TD ID=TL>&nbsp;&nbsp;&nbsp;Cy</TD><TD ID=L></TD><TD ID=L></TD></TR>"
        "<TR valign=TOP><TD ID=L1>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Help</TD><TD "
        "ID=R1>4.00</TD><TD ID=R1>EUR&nbsp;40.00</TD></TR>"
        "<TR valign=TOP><TD ID=L><TABLE WIDTH='100%' BORDER=0 CELLPADDING=0 CELLSPACING=0><TR><TD "
        "ID=TL>&nbsp;&nbsp;&nbsp;[Total]</TD><TD ID=TL></TD></TR>"
        "</TABLE></TD><TD ID=TR>4.00</TD><TD ID=TR>EUR&nbsp;40.00</TD></TR>"
        "<TR valign=TOP><TD ID=L1><TABLE WIDTH='100%' BORDER=0 CELLPADDING=0 CELLSPACING=0><TR><TD "
        "ID=TL>[Total]</TD><TD ID=TL1></TD></TR>"
        "</TABLE></TD><TD ID=TR1>4.00</TD><TD ID=TR1>EUR&nbsp;40.00</TD></TR>"
        "<TR height=6><TD><HR></TD><TD><HR></TD><TD><HR></TD></TR>"
        "<TR valign=TOP><TD ID=L><TABLE WIDTH='100%' BORDER=0 CELLPADDING=0 CELLSPACING=0><TR><TD "
        "ID=GTL>[GrandTotal]&nbsp;</TD><TD ID=GTL></TD></TR>"
        "</TABLE></TD><TD ID=GTR>10.00</TD><TD ID=GTR>EUR&nbsp;170.00<BR>USD&nbsp;50.00</TD></TR>");
    // Five heads, three detail lines, five group totals less one head counted twice would be easy
    // to get wrong, so count by group: Sales has eight lines, Support five, and the grand total
    // makes 14. The heading row and the row of rules are not counted.
    EXPECT_EQ(lines, 14);
}

// The same rows as comma-separated text. Amounts keep eight decimals here while hours keep their
// two, and Bob's task keeps its angle brackets, since escaping belongs to the HTML output.
TEST_P(ReportOutput, GroupedCsv) {
    if (IsSkipped())
        return;
    // A total's label stands in the column of the group it closes: ",[Total]," ends a user,
    // "[Total],,," a department.
    Write(1, 1);
    // Each further currency of a line goes on a continuation line of its own; every line has
    // the heading's six fields, the amount column two of them.
    EXPECT_EQ(output, "H department,H username,H taskname,H hours,,H cost\r\n"
                      "Sales,,,,,\r\n"
                      ",Ann,,,,\r\n"
                      ",,Design,3.00,EUR,100.00000000\r\n"
                      ",,,,USD,50.00000000\r\n"
                      ",[Total],,3.00,EUR,100.00000000\r\n"
                      ",,,,USD,50.00000000\r\n"
                      ",Bob,,,,\r\n"
                      ",,Build & <b>test</b>,3.00,EUR,30.00000000\r\n"
                      ",[Total],,3.00,EUR,30.00000000\r\n"
                      "[Total],,,6.00,EUR,130.00000000\r\n"
                      ",,,,USD,50.00000000\r\n"
                      "Support,,,,,\r\n"
                      ",Cy,,,,\r\n"
                      ",,Help,4.00,EUR,40.00000000\r\n"
                      ",[Total],,4.00,EUR,40.00000000\r\n"
                      "[Total],,,4.00,EUR,40.00000000\r\n"
                      "[GrandTotal],,,10.00,EUR,170.00000000\r\n"
                      ",,,,USD,50.00000000\r\n");
}

// Format 10 shows as many decimals as its attribute counts; the attribute, a user's setting,
// never becomes part of a format.
TEST_P(ReportOutput, FormatTenCountsItsDecimals) {
    if (IsSkipped())
        return;
    // Only a leading count matters: "2f%n%n%s" gives two decimals and the rest is dropped. An
    // empty or negative attribute gives none, and 40 is held at eight.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"1", "3.0"},         {u"3", "3.000"}, {u"", "3"},
        {u"2f%n%n%s", "3.00"}, {u"-4", "3"},    {u"40", "3.00000000"},
    };
    for (const auto& [attribute, shown] : cases) {
        // Replaces field 1 of SetUp with format 10 and the attribute under test; the other fields
        // stay as they were.
        Listed(1, u"hours", 1, 1, 10, attribute);
        // The cases for "" and "-4" expect the same line, so text left from an earlier case could
        // satisfy a later one.
        output.clear();
        Write(1, 1);
        // The separators on both sides are part of the search, so "3.0" cannot be found inside
        // "3.00".
        EXPECT_NE(output.find(",,Design," + std::string(shown) + ",EUR,100.00000000\r\n"),
                  std::string::npos)
            << Narrow(String(attribute)) << "\n"
            << output;
    }
}

// Lines come out as variables named LN plus the line number, counted from 1, which a page can read
// one by one.
TEST_P(ReportOutput, GroupedPageVariables) {
    if (IsSkipped())
        return;
    // Mode 0 selects the page variables; the result is read from the context, not from output.
    Write(0, 1);
    std::string all;
    for (int n = 1; n <= lines; ++n) {
        const std::u16string prefix = u"LN" + Num(n);
        // The dotted suffixes tell what kind of line it is, the others hold columns. cost_cs and
        // cost_amt are numbered from 0 and pair a currency with its amount; the rows use two
        // currencies, so 0 and 1 are enough.
        for (const char16_t* suffix :
             {u"", u".GroupHead", u".GroupTail", u".GrandTotal", u".DetailLine", u".level",
              u"department", u"username", u"taskname", u"hours", u"cost", u"cost_cs0", u"cost_amt0",
              u"cost_cs1", u"cost_amt1"}) {
            const std::string value = Variable((prefix + suffix).c_str());
            // Empty variables are left out, so the expected list also states what must stay unset:
            // LN1username, for one, does not appear on the Sales line.
            if (!value.empty())
                all += Narrow(String((prefix + suffix).c_str())) + "=" + value + "\n";
        }
    }
    // For an amount column the plain name holds the number of currencies, not a sum: LN3cost is 2
    // for EUR and USD. Detail lines repeat their department and user, unlike the CSV, and have no
    // level; neither has the grand total.
    EXPECT_EQ(all, "LN1=LN1\n"
                   "LN1.GroupHead=1\n"
                   "LN1.level=0\n"
                   "LN1department=Sales\n"
                   "LN2=LN2\n"
                   "LN2.GroupHead=1\n"
                   "LN2.level=1\n"
                   "LN2username=Ann\n"
                   "LN3=LN3\n"
                   "LN3.DetailLine=1\n"
                   "LN3department=Sales\n"
                   "LN3username=Ann\n"
                   "LN3taskname=Design\n"
                   "LN3hours=3.00\n"
                   "LN3cost=2\n"
                   "LN3cost_cs0=EUR\n"
                   "LN3cost_amt0=100.00000000\n"
                   "LN3cost_cs1=USD\n"
                   "LN3cost_amt1=50.00000000\n"
                   "LN4=LN4\n"
                   "LN4.GroupTail=1\n"
                   "LN4.level=1\n"
                   "LN4username=[Total]\n"
                   "LN4hours=3.00\n"
                   "LN4cost=2\n"
                   "LN4cost_cs0=EUR\n"
                   "LN4cost_amt0=100.00000000\n"
                   "LN4cost_cs1=USD\n"
                   "LN4cost_amt1=50.00000000\n"
                   "LN5=LN5\n"
                   "LN5.GroupHead=1\n"
                   "LN5.level=1\n"
                   "LN5username=Bob\n"
                   "LN6=LN6\n"
                   "LN6.DetailLine=1\n"
                   "LN6department=Sales\n"
                   "LN6username=Bob\n"
                   "LN6taskname=Build & <b>test</b>\n"
                   "LN6hours=3.00\n"
                   "LN6cost=1\n"
                   "LN6cost_cs0=EUR\n"
                   "LN6cost_amt0=30.00000000\n"
                   "LN7=LN7\n"
                   "LN7.GroupTail=1\n"
                   "LN7.level=1\n"
                   "LN7username=[Total]\n"
                   "LN7hours=3.00\n"
                   "LN7cost=1\n"
                   "LN7cost_cs0=EUR\n"
                   "LN7cost_amt0=30.00000000\n"
                   "LN8=LN8\n"
                   "LN8.GroupTail=1\n"
                   "LN8.level=0\n"
                   "LN8department=[Total]\n"
                   "LN8hours=6.00\n"
                   "LN8cost=2\n"
                   "LN8cost_cs0=EUR\n"
                   "LN8cost_amt0=130.00000000\n"
                   "LN8cost_cs1=USD\n"
                   "LN8cost_amt1=50.00000000\n"
                   "LN9=LN9\n"
                   "LN9.GroupHead=1\n"
                   "LN9.level=0\n"
                   "LN9department=Support\n"
                   "LN10=LN10\n"
                   "LN10.GroupHead=1\n"
                   "LN10.level=1\n"
                   "LN10username=Cy\n"
                   "LN11=LN11\n"
                   "LN11.DetailLine=1\n"
                   "LN11department=Support\n"
                   "LN11username=Cy\n"
                   "LN11taskname=Help\n"
                   "LN11hours=4.00\n"
                   "LN11cost=1\n"
                   "LN11cost_cs0=EUR\n"
                   "LN11cost_amt0=40.00000000\n"
                   "LN12=LN12\n"
                   "LN12.GroupTail=1\n"
                   "LN12.level=1\n"
                   "LN12username=[Total]\n"
                   "LN12hours=4.00\n"
                   "LN12cost=1\n"
                   "LN12cost_cs0=EUR\n"
                   "LN12cost_amt0=40.00000000\n"
                   "LN13=LN13\n"
                   "LN13.GroupTail=1\n"
                   "LN13.level=0\n"
                   "LN13department=[Total]\n"
                   "LN13hours=4.00\n"
                   "LN13cost=1\n"
                   "LN13cost_cs0=EUR\n"
                   "LN13cost_amt0=40.00000000\n"
                   "LN14=LN14\n"
                   "LN14.GrandTotal=1\n"
                   "LN14department=[GrandTotal]\n"
                   "LN14hours=10.00\n"
                   "LN14cost=2\n"
                   "LN14cost_cs0=EUR\n"
                   "LN14cost_amt0=170.00000000\n"
                   "LN14cost_cs1=USD\n"
                   "LN14cost_amt1=50.00000000\n");
}

// A TEST_P suite runs only for the parameters it is instantiated with, so a fixture without this
// line would have its tests defined but not run.
INSTANTIATE_REPORT_DB(ReportOutput);

} // namespace
