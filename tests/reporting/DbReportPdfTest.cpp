/*
 * Runs the PDF report against database rows and reads the answer back as a PDF: its structure, its
 * page count and its text. The fixture enters the table mapping, role and security rows through
 * which user 7 sees his own units; a test then adds units, changes settings or breaks the run
 * before it calls GeneratePdfReport. Runs without data and failed runs must still answer with a
 * well-formed PDF. The last test makes no PDF but builds the heading into a layout and compares
 * its lists.
 */
#include "reporting/ReportModelFixture.h"
#include "reporting/VReportConnectionGuard.h"
#include "reporting/VReportDefinition.h"
#include "reporting/output/VReportHeadings.h"
#include "reporting/pdf/PdfFileCheck.h"
#include "reporting/pdf/VReportLayout.h"
#include "reporting/run/VReportPdfPage.h"
#include "reporting/run/VReportRun.h"

#include <regex>

using Vantrel::String;

namespace {

// The report R_10001 over UserUnit, as the report run's own tests set it up, asked for as PDF.
class ReportPdf : public ReportModelDb {
protected:
    // The rows inserted here depend on each other: the mapping names the physical table, the role
    // is given to user 7, and the security row lets that role read the table.
    void SetUp() override {
        ReportModelDb::SetUp();
        if (IsSkipped())
            return;
        Sql(u"INSERT INTO RpTbMapping (RootActionId, Virtual_Table, Physical_Table, Cost, "
            u"Enabled) VALUES (1019, 'Utilization', 'UserUnit', 1, 1)");
        Sql(u"INSERT INTO Role (Id, Name, Description, Disabled) VALUES (1, 'Employee', '', 0)");
        Sql(u"INSERT INTO UserRole (UserId, RoleId) VALUES (7, 1)");
        // MYSELF limits the role to the user's own rows. The grouped test relies on this when it
        // adds units for user 8, and the heading test expects the same level in words.
        Sql(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, Physical_Table, "
            u"WhereStmt, Enabled) VALUES (1019, 1, 'Mine', 'UserUnit', 'MYSELF', 1)");
        Setting(u"optIsConsolidated", u"0");
        Setting(u"fieldlist", u"2");
        Setting(u"title", u"Units by User");
        Listed(0, u"UserId");
        Listed(1, u"UnitId", 1, 2, 2);
        Post({});
        variables.Set(String(u"reportcodename"), String(u"R_10001"));
        // GR2 is a type the run accepts; the failure test replaces it with one that is refused.
        variables.Set(String(u"reporttype"), String(u"GR2"));
        // The module makes a PDF whatever format the page names.
        variables.Set(String(u"outputformat"), String(u"html"));
    }
    // Gives a user the units 1 to count in one statement. The recursion starts from a fixed row 1,
    // so count must be at least 1: a count of 0 would still insert one unit.
    void Units(int user, int count) {
        Sql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            Num(count) + u") INSERT INTO UserUnit (UserId, UnitId) SELECT " + Num(user) +
            u", i FROM n");
    }
    // Takes the number from the "Pages:" line of the file's info. Without such a line the result
    // is -1, which fails both page checks, the one for at least 2 and the one for exactly 1.
    int Pages(const PdfFile& file) {
        std::smatch match;
        // The info text needs a name of its own, because the match keeps iterators into it and is
        // read after the search.
        const std::string info = file.Info().output;
        return std::regex_search(info, match, std::regex("Pages: +(\\d+)")) ? std::stoi(match[1])
                                                                            : -1;
    }

    VReportSlots slots{2};
};

} // namespace

TEST_P(ReportPdf, GroupedReportIsAPdfWithHeadingGroupsAndTotals) {
    if (IsSkipped())
        return;
    // Sixty detail rows are enough to run past the first page, which the page count below depends
    // on.
    Units(7, 60);
    // Another user's rows are not the employee's to see.
    Units(8, 2);
    // Turns the plain list of SetUp into one grouped by user, with a total after the group.
    Setting(u"no_of_groupfields", u"1");
    Setting(u"RowGroupOption0", u"UserId");
    EXPECT_TRUE(GeneratePdfReport(*context, slots).IsEmpty());
    // Checked before the file is examined, so that an answer of another kind stops the test and
    // shows its first 200 characters.
    ASSERT_TRUE(output.starts_with("%PDF-1.4")) << output.substr(0, 200);
    PdfFile file(output);
    ASSERT_EQ(file.Check().status, 0) << file.Check().output;
    EXPECT_GE(Pages(file), 2);
    const std::string text = file.Text();
    size_t at = 0;
    // The parts must come in this order. The search for one starts where the part before was
    // found, so title, heading, column name, rows and totals are checked for sequence as well as
    // presence.
    for (const char* part : {"Units by User", "Report Date:", "Access Level:", "Group By: H UserId",
                             "H UnitId", "7", "1", "60", "[Total]", "[GrandTotal]"}) {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " after " << at << "\n" << text;
        at = found;
    }
    // One user means one group and so one total; a second [Total] would show that user 8 got in.
    // The bracket keeps [GrandTotal] from matching.
    EXPECT_EQ(text.find("[Total]", text.find("[Total]") + 1), std::string::npos);
}

// No units are inserted, so the query finds nothing. The answer is still a whole document of one
// page that keeps the report's title.
TEST_P(ReportPdf, EmptyReportGivesTheNoDataPdf) {
    if (IsSkipped())
        return;
    GeneratePdfReport(*context, slots);
    PdfFile file(output);
    ASSERT_EQ(file.Check().status, 0) << file.Check().output;
    EXPECT_EQ(Pages(file), 1);
    const std::string text = file.Text();
    EXPECT_NE(text.find("Units by User"), std::string::npos) << text;
    EXPECT_NE(text.find("[Error.NoData]"), std::string::npos) << text;
}

TEST_P(ReportPdf, FailedRunGivesTheErrorPdf) {
    if (IsSkipped())
        return;
    // With rows present, the answer cannot be the no-data page by chance.
    Units(7, 2);
    // A report type the streaming run does not take.
    variables.Set(String(u"reporttype"), String(u"GR"));
    // The error is turned into a document inside the call and must not reach the caller.
    EXPECT_NO_THROW(GeneratePdfReport(*context, slots));
    PdfFile file(output);
    ASSERT_EQ(file.Check().status, 0) << file.Check().output;
    const std::string text = file.Text();
    EXPECT_NE(text.find("[Error.Server]"), std::string::npos) << text;
    // The run's own message may be shown to the user, in contrast to the driver's messages in the
    // next test.
    EXPECT_NE(text.find("ReportType is not supported by this module."), std::string::npos) << text;
    // A PDF opens its dictionaries with "<<". If the first "<" of all is also the first "<<", no
    // HTML tag can stand before it.
    EXPECT_EQ(output.find("<"), output.find("<<")) << "no HTML in the answer";
}

// PostgreSQL refuses to drop a table that other objects depend on unless CASCADE is given, hence
// the two forms of the statement.
TEST_P(ReportPdf, ADatabaseFailureIsLoggedAndThePdfShowsOnlyItsReference) {
    if (IsSkipped())
        return;
    Units(7, 2);
    // The report's table is gone: the driver's own words are for the log.
    Sql(GetParam() == Product::PostgreSQL ? u"DROP TABLE UserUnit CASCADE"
                                          : u"DROP TABLE UserUnit");
    EXPECT_NO_THROW(GeneratePdfReport(*context, slots));
    PdfFile file(output);
    ASSERT_EQ(file.Check().status, 0) << file.Check().output;
    const std::string text = file.Text();
    EXPECT_NE(text.find("[Error.Server]"), std::string::npos) << text;
    EXPECT_NE(text.find("[reference]"), std::string::npos) << text;
    // Words that a driver's message would be likely to carry, the table's name among them. The
    // search minds case, so the title "Units by User" does not count as UserUnit.
    for (const char* driver : {"UserUnit", "SQL", "table", "ODBC", "relation"})
        EXPECT_EQ(text.find(driver), std::string::npos) << driver << "\n" << text;
    // The failure is logged once, not again at a further level on its way out.
    EXPECT_EQ(session->logged.size(), 1u);
}

TEST_P(ReportPdf, HeadingDescribesFiltersAndAdvancedFilters) {
    if (IsSkipped())
        return;
    // Two more roles of the user: one with the level the first has, one with another.
    Sql(u"INSERT INTO Role (Id, Name, Description, Disabled) VALUES (2, 'Lead', '', 0), "
        u"(3, 'Supervisor', '', 0)");
    Sql(u"INSERT INTO UserRole (UserId, RoleId) VALUES (7, 2), (7, 3)");
    // Role 2 repeats MYSELF and role 3 adds MYUSERID, so three roles must come down to two access
    // levels in the heading.
    Sql(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, Physical_Table, "
        u"WhereStmt, Enabled) VALUES (1019, 2, 'Mine', 'UserUnit', 'MYSELF', 1), "
        u"(1019, 3, 'Mine', 'UserUnit', 'MYUSERID', 1)");
    Sql(u"INSERT INTO UserGroupSet (Id, Name, Enabled) VALUES (31, 'Region', 1)");
    Sql(u"INSERT INTO UserGroup (Id, Name, UserGroupSetId, Enabled) VALUES (41, 'North', 31, 1)");
    Sql(u"INSERT INTO UserGroup (Id, Name, UserGroupSetId, Enabled) VALUES (42, 'South', 31, 1)");
    // Eight entries give six lines. The empty entry, cbxIncludeAllTasks without a setting and the
    // unknown name give none, while optClientProject gives two, one for the client and one for the
    // project.
    Setting(u"FilterNameList", u"optYear,,optMonth,cbxApprovalStatus,optExpenseApprover,"
                               u"optClientProject,cbxIncludeAllTasks,optUnknown");
    Setting(u"Filter.optYear", u"2026");
    Setting(u"Filter.optMonth", u"3");
    // The states are separate switches that share one line: open reads as "Not Submitted", and
    // approved is added after a space.
    Setting(u"Filter.approvalstatus_open", u"1");
    Setting(u"Filter.approvalstatus_approved", u"1");
    // Special values are shown in words: _ALL_ as "All", and None further down as "n/a".
    Setting(u"Filter.optExpenseApprover", u"_ALL_");
    Setting(u"Filter.optClient", u"_ALL_");
    Setting(u"Filter.optProject", u"None");
    const std::u16string group = u"AdvancedFilter.UserGroup.";
    // Keys are numbered from 0 by group and then by condition. group_0_andor joins group 0 to the
    // next group, while group_1_0_andor joins two conditions inside group 1. The last of a row has
    // no joining word.
    Setting(group + u"group_count", u"2");
    Setting(group + u"group_0_count", u"1");
    Setting(group + u"group_0_0_usergroupsetid", u"31");
    Setting(group + u"group_0_0_usergroupid", u"41");
    Setting(group + u"group_0_andor", u"AND");
    Setting(group + u"group_1_count", u"2");
    Setting(group + u"group_1_0_usergroupsetid", u"31");
    Setting(group + u"group_1_0_usergroupid", u"41");
    Setting(group + u"group_1_0_andor", u"OR");
    Setting(group + u"group_1_1_usergroupsetid", u"31");
    Setting(group + u"group_1_1_usergroupid", u"42");
    const VReportDefinition definition(*session, *db, String(u"R_10001"), String(u"GR2"));
    VReportLayout layout;
    BuildReportHeading(*context, definition, layout);
    EXPECT_EQ(Narrow(layout.GetTitle()), "Units by User");
    // Label and value are joined by a bar so that an empty half stays visible, as in "|AND".
    const auto lines = [&](int list) {
        std::vector<std::string> texts;
        for (const VReportHeaderItem& item : layout.GetHeaderItems(list))
            texts.push_back(Narrow(item.label) + "|" + Narrow(item.value));
        return texts;
    };
    const std::vector<std::string> left = lines(0);
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(left.size(), 3u);
    // Only the label is compared, since the date changes from day to day.
    EXPECT_TRUE(left[0].starts_with("Report Date:|")) << left[0];
    // Each level once, in the user's words, never the name of a view.
    EXPECT_EQ(left[1], "Access Level:|[Page.Admin.Role.Myself], [Page.Admin.Role.MyUserId]");
    // This report has no group fields; the line stays, with an empty value.
    EXPECT_EQ(left[2], "Group By:|");
    EXPECT_EQ(lines(1), (std::vector<std::string>{
                            "Year:|2026", "Month:|March", "Approval Status:|Not Submitted Approved",
                            "Supervisor:|All", "Client:|All", "Project:|n/a"}));
    // The ids 31, 41 and 42 must have become the names Region, North and South, with brackets
    // around each group and the joining word on a line of its own.
    EXPECT_EQ(lines(2),
              (std::vector<std::string>{"Advanced Filters:|", "|( Region is North )", "|AND",
                                        "|( Region is North OR Region is South )"}));
}

INSTANTIATE_REPORT_DB(ReportPdf);
