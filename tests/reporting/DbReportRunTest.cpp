// Report runs on live rows: batches through one cursor with progress after each, the rows a
// plain employee may see whatever the posted filters say, the answers without data or without
// a report slot, and the report types each module takes.
#include "base/VTsException.h"
#include "reporting/ReportModelFixture.h"
#include "reporting/VReportCellRow.h"
#include "reporting/VReportConnectionGuard.h"
#include "reporting/VReportDefinition.h"
#include "reporting/output/VReportRowset.h"
#include "reporting/run/VReportRun.h"

#include <cfenv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <unistd.h>

using Vantrel::String;

namespace {

// Records every line with the progress message the session showed when it came.
class RecordingWriter : public VReportWriter {
public:
    // The session is kept by reference and read again on each line, so it must outlive the writer.
    RecordingWriter(const VReportDefinition& definition, IReportSession& session)
        : VReportWriter(definition), m_session(session) {}
    void Begin() override { ++begun; }
    void WriteLine(VReportCellRow& row, VReportLineKind kind, int, const String&) override {
        NextLine();
        kinds.push_back(kind);
        // Column 0 is UserId in the field list that ReportRun sets up, which is why the first cell
        // goes into the list of users.
        users.push_back(Vantrel::WideToUtf8(row.GetCellText(0)).GetText());
        // Read while the line is being written, so it shows the message left by the batch before,
        // not the one for the batch in progress.
        progress.push_back(
            Vantrel::WideToUtf8(m_session.GetPreference(String(u"ProgressMessage"))).GetText());
        // The rounding mode belongs to the thread and may differ during the run, so it has to be
        // read in here. The value of the last line is the one that stays.
        rounding = std::fegetround();
    }
    String FormatCell(const VReportCellRow& row, int column) const override {
        return row.GetCellText(column);
    }

    int begun = 0;
    // The three lists grow together, one entry per line, so the same index in each of them means
    // the same line.
    std::vector<int> kinds;
    std::vector<std::string> users;
    std::vector<std::string> progress;
    int rounding = 0;

private:
    IReportSession& m_session;
};

// Runs a report through the real base class but puts a recorder in the writer's place. The lists
// here stay empty until that recorder is destroyed, so a test reads them after the run call has
// returned.
class TestRun : public VReportRun {
public:
    TestRun(VReportContext& context, VReportSlots& slots, IReportSession& session)
        : VReportRun(context, slots), m_session(session) {}
    RecordingWriter* writer = nullptr;
    std::vector<int> kinds;
    std::vector<std::string> users;
    std::vector<std::string> progress;
    int rounding = 0;
    ~TestRun() override = default;

protected:
    // The requested format has no say here: a recorder is made for whichever one the test asks
    // for, so the format matters just to what the run does outside its writer.
    std::unique_ptr<VReportWriter> CreateWriter(const VReportDefinition& definition, int, int,
                                                const String&) override {
        auto made = std::make_unique<Recorder>(definition, m_session, *this);
        return made;
    }

private:
    // Hands what it saw to the run's test before the run deletes it.
    class Recorder : public RecordingWriter {
    public:
        Recorder(const VReportDefinition& definition, IReportSession& session, TestRun& owner)
            : RecordingWriter(definition, session), m_owner(owner) {}
        // The body of this destructor runs before the recorded lists are destroyed, so they can
        // still be copied. The owner's lists must be alive as well, so the writer has to go before
        // the TestRun does.
        ~Recorder() override {
            m_owner.kinds = kinds;
            m_owner.users = users;
            m_owner.progress = progress;
            m_owner.rounding = rounding;
        }

    private:
        TestRun& m_owner;
    };
    IReportSession& m_session;
};

// xmllint reads the document without an error.
bool XmlParses(const std::string& document) {
    // A file of this process's own: the same document is checked on both products at once.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("zq-rowset-" + std::to_string(::getpid()) + "-" +
         std::to_string(std::hash<std::string>{}(document)) + ".xml");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint opens it.
    std::ofstream(path, std::ios::binary) << document;
    // Zero means that xmllint ran and found no error. A machine without xmllint gives a non-zero
    // status too, so the check then fails just as it does for a bad document.
    const bool parses =
        std::system(("xmllint --noout " + path.string() + " 2>/dev/null").c_str()) == 0;
    std::filesystem::remove(path);
    return parses;
}

class ReportRun : public ReportModelDb {
protected:
    void SetUp() override {
        // The base set-up comes first because the statements below need its database. If it skips
        // the test, nothing may be inserted.
        ReportModelDb::SetUp();
        if (IsSkipped())
            return;
        // The report reads UserUnit: one row per user and unit.
        Sql(u"INSERT INTO RpTbMapping (RootActionId, Virtual_Table, Physical_Table, Cost, "
            u"Enabled) VALUES (1019, 'Utilization', 'UserUnit', 1, 1)");
        // User 7 gets role 1, and the security row below ties that role to the condition MYSELF on
        // UserUnit. That row is what limits the runs to the user's own units.
        Sql(u"INSERT INTO Role (Id, Name, Description, Disabled) VALUES (1, 'Employee', '', 0)");
        Sql(u"INSERT INTO UserRole (UserId, RoleId) VALUES (7, 1)");
        Sql(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, Physical_Table, "
            u"WhereStmt, Enabled) VALUES (1019, 1, 'Mine', 'UserUnit', 'MYSELF', 1)");
        // Registers optUser as a filter of this report, the one that the tests set through
        // Filter.optUser.
        Sql(u"INSERT INTO RpFilters (RootActionId, FilterId, FilterName) VALUES (1019, 1, "
            u"'optUser')");
        Setting(u"optIsConsolidated", u"0");
        // The setting fieldlist holds the number of columns, and the numbered entries from 0 name
        // them. The count and the entries have to be changed together.
        Setting(u"fieldlist", u"2");
        Listed(0, u"UserId");
        Listed(1, u"UnitId");
        Post({});
    }
    // Units 1 to count of the user.
    void Units(int user, int count) {
        // The recursion starts with the row 1 and adds rows while i is below count, so a count of
        // 3 gives 1, 2 and 3. A count of 0 would still insert one unit.
        Sql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            Num(count) + u") INSERT INTO UserUnit (UserId, UnitId) SELECT " + Num(user) +
            u", i FROM n");
    }
    // Sets the report variables directly, which is how the direct runs and the rowset get their
    // request. The tests of GenerateReport post the same three values as form fields instead.
    void Ask(const char16_t* type, const char16_t* format) {
        variables.Set(String(u"reportcodename"), String(u"R_10001"));
        variables.Set(String(u"reporttype"), String(type));
        variables.Set(String(u"outputformat"), String(format));
    }
    std::string Variable(const char16_t* name) {
        return Narrow(context->GetReportVariable(String(name)));
    }

    VReportSlots slots{2};
};

TEST_P(ReportRun, RowsComeInBatchesWithProgressAfterEach) {
    if (IsSkipped())
        return;
    // Two full batches of 500 and a last one of 201, so both a full and a partly filled batch are
    // run.
    Units(7, 1201);
    Ask(u"RD2", u"html");
    TestRun run(*context, slots, *session);
    EXPECT_TRUE(run.GenerateReportDirect().IsEmpty());
    // An assertion that stops the test, because the indexes 500 and 1000 below would reach past
    // the end of a shorter list.
    ASSERT_EQ(run.kinds.size(), 1201u);
    // Lines 1, 501 and 1001 open the three batches.
    EXPECT_EQ(run.progress[0], "");
    EXPECT_EQ(run.progress[500], "500 rows generated");
    EXPECT_EQ(run.progress[1000], "1000 rows generated");
    EXPECT_EQ(Pref(u"ProgressMessage"), "1201 rows generated, report generation completed!");
    // Despite its name the preference holds the number of rows, not a share of 100.
    EXPECT_EQ(Pref(u"PercentageProgress"), "1201");
    // The writer formats and totals in the thread's own rounding: upward is for ratios only.
    EXPECT_EQ(run.rounding, FE_TONEAREST);
    // The run has to leave the thread's rounding as it found it, or the arithmetic that follows
    // would change.
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(Variable(u"selected_tablename"), "UserUnit");
}

TEST_P(ReportRun, AnEmployeeSeesOnlyOwnRowsWhateverThePostedFilter) {
    if (IsSkipped())
        return;
    // The two users have different numbers of rows, so a run that let both through would show in
    // the count, 7 instead of 3, as well as in the user ids.
    Units(7, 3);
    Units(8, 4);
    Ask(u"RD2", u"csv");
    // The filter and the security condition both apply: _ALL_ and 7 leave the three own rows, and
    // 8 leaves none, since no row belongs to both users.
    for (const char16_t* chosen : {u"_ALL_", u"8", u"7"}) {
        Setting(u"Filter.optUser", chosen);
        TestRun run(*context, slots, *session);
        run.GenerateReportDirect();
        for (const std::string& user : run.users)
            EXPECT_EQ(user, "7") << Narrow(String(chosen));
        // The conversion to a string makes this a comparison of the text; two character pointers
        // would be compared by address.
        EXPECT_EQ(run.users.size(), std::u16string(chosen) == u"8" ? 0u : 3u);
    }
    // Another user's filter finds nothing of theirs: the no-data answer.
    Setting(u"Filter.optUser", u"8");
    // The loop above has already run reports that may have written to the output, so it is emptied
    // to compare this answer alone.
    output.clear();
    TestRun(*context, slots, *session).GenerateReportDirect();
    EXPECT_EQ(output, "[Error.NoData]");
}

TEST_P(ReportRun, NoDataAnswersByFormat) {
    if (IsSkipped())
        return;
    // No units are inserted, so each run finds an empty table. HTML wraps the message in a table
    // row, msowcxml answers with nothing, and rtf gets the answer for an unknown format instead.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"html", "<TR><TD ID=GTL>[Error.NoData]</TD></TR>"},
        {u"csv", "[Error.NoData]"},
        {u"msowcxml", ""},
        {u"rtf", "[Error.ReportFormatUnknown]"},
    };
    for (const auto& [format, text] : cases) {
        output.clear();
        Ask(u"RD2", format);
        TestRun(*context, slots, *session).GenerateReportDirect();
        EXPECT_EQ(output, text) << Narrow(String(format));
    }
    EXPECT_EQ(Pref(u"ProgressMessage"), "0 rows generated, report generation completed!");
}

TEST_P(ReportRun, PreparedRunSetsCountsAndHeadings) {
    if (IsSkipped())
        return;
    Units(7, 3);
    // The prepared run reads its request from posted fields, and the type is taken in lower case
    // as well.
    Post({{String(u"reportcodename"), String(u"R_10001")},
          {String(u"outputformat"), String(u"html")},
          {String(u"ReportType"), String(u"rd")}});
    TestRun run(*context, slots, *session);
    run.GenerateReport();
    // The report variable lists the column names, unlike the setting of the same name, which holds
    // their number, 2.
    EXPECT_EQ(Variable(u"fieldlist"), "UserId,UnitId");
    EXPECT_EQ(Variable(u"groupfieldcount"), "0");
    // Without groups each row makes one line, so both counts are 3. The grouped test below shows
    // them apart.
    EXPECT_EQ(Variable(u"no_of_rows"), "3");
    EXPECT_EQ(Variable(u"report_lines"), "3");
    EXPECT_EQ(Pref(u"R_10001.FieldHeading.UnitId"), "H UnitId");
}

TEST_P(ReportRun, GroupedPreparedRunWritesLineVariables) {
    if (IsSkipped())
        return;
    Units(7, 2);
    Setting(u"no_of_groupfields", u"1");
    Setting(u"RowGroupOption0", u"UserId");
    Post({{String(u"reportcodename"), String(u"R_10001")},
          {String(u"outputformat"), String(u"html")},
          {String(u"ReportType"), String(u"GR")}});
    // The plain run is used here because the LN variables come from the real writer; the recorder
    // would leave them unset.
    VReportRun(*context, slots).GenerateReport();
    EXPECT_EQ(Variable(u"no_of_rows"), "2");
    // The head of user 7, the two units, the user's tail and the grand total.
    EXPECT_EQ(Variable(u"report_lines"), "5");
    // Lines are numbered from 1. The kind of a line follows a dot, as in LN1.GroupHead, while a
    // column name follows the number directly, as in LN1UserId.
    EXPECT_EQ(Variable(u"LN1.GroupHead"), "1");
    EXPECT_EQ(Variable(u"LN1UserId"), "7");
    EXPECT_EQ(Variable(u"LN3UnitId"), "2");
    EXPECT_EQ(Variable(u"LN4.GroupTail"), "1");
    EXPECT_EQ(Variable(u"LN5.GrandTotal"), "1");
    EXPECT_EQ(Variable(u"groupfieldcount"), "1");
}

TEST_P(ReportRun, InformationReportsWriteNoLines) {
    if (IsSkipped())
        return;
    Units(7, 2);
    Post({{String(u"reportcodename"), String(u"R_10001")},
          {String(u"outputformat"), String(u"html")},
          {String(u"ReportType"), String(u"IR")}});
    TestRun run(*context, slots, *session);
    run.GenerateReport();
    EXPECT_TRUE(run.kinds.empty());
    // An information report leaves the counts unset, so they read as empty and not as 0, although
    // the user has two rows.
    EXPECT_EQ(Variable(u"no_of_rows"), "");
    EXPECT_EQ(Variable(u"report_lines"), "");
}

TEST_P(ReportRun, EachModuleTakesItsOwnTypes) {
    if (IsSkipped())
        return;
    // The direct module takes RD2 in the tests above and refuses GR; the prepared one takes rd and
    // GR and refuses GR2.
    Ask(u"GR", u"html");
    TestRun direct(*context, slots, *session);
    EXPECT_THROW(direct.GenerateReportDirect(), VTsHardException);
    // The exception must not leave a changed rounding mode behind, since the tests that follow in
    // this thread would inherit it.
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    Post(
        {{String(u"reportcodename"), String(u"R_10001")}, {String(u"ReportType"), String(u"GR2")}});
    TestRun prepared(*context, slots, *session);
    EXPECT_THROW(prepared.GenerateReport(), VTsHardException);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST_P(ReportRun, NoFreeSlotAnswersByFormat) {
    if (IsSkipped())
        return;
    // With a row to report, the answer below cannot be the one for missing data, which is empty in
    // this format.
    Units(7, 1);
    VReportSlots one(1);
    // The guard has a name so that it keeps the one slot until the test ends; a temporary would be
    // gone before the run starts.
    const VReportConnectionGuard taken(one);
    Ask(u"RD2", u"msowcxml");
    TestRun(*context, one, *session).GenerateReportDirect();
    EXPECT_EQ(output, "<DIE>");
}

TEST_P(ReportRun, RowsetGivesTheSchemaFirstAndTheRowsAfter) {
    if (IsSkipped())
        return;
    Units(7, 2);
    // The format decides the type in the schema: 501 declares UserId as int, and 500 declares
    // UnitId as string.
    Setting(u"FieldFormat.UserId", u"501");
    Setting(u"FieldFormat.UnitId", u"500");
    // The characters &, < and > have to be escaped in the heading, or the document would not parse
    // as XML.
    Setting(u"FieldHeading.UnitId", u"Unit & <no>");
    Ask(u"PT", u"msowcxml");
    const std::string schema =
        "\xEF\xBB\xBF<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
        "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
        "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
        "<s:Schema id=\"RowsetSchema\"><s:ElementType name=\"row\" content=\"eltOnly\">"
        "<s:AttributeType name=\"UserId\" rs:name=\"H UserId\"><s:datatype dt:type=\"int\"/>"
        "</s:AttributeType><s:AttributeType name=\"UnitId\" rs:name=\"Unit &amp; &lt;no&gt;\">"
        "<s:datatype dt:type=\"string\"/></s:AttributeType><s:extends type=\"rs:rowbase\"/>"
        "</s:ElementType></s:Schema>";
    // The first call answers with the schema and a single empty row, although the user has data.
    // The same call made again then gives the rows, so the two depend on state kept between them.
    WriteRowsetDocument(*context, slots);
    EXPECT_EQ(output, schema + "<rs:data><z:row/></rs:data></xml>");
    EXPECT_TRUE(XmlParses(output));
    output.clear();
    WriteRowsetDocument(*context, slots);
    // The second answer repeats the whole schema, so it is a complete document by itself. The
    // attributes of a row follow the order of the field list.
    EXPECT_EQ(output, schema + "<rs:data><z:row UserId=\"7\" UnitId=\"1\"/><z:row UserId=\"7\" "
                               "UnitId=\"2\"/></rs:data></xml>");
    EXPECT_TRUE(XmlParses(output));
}

// A plain TEST, since the name conversion needs no database. A character that is not allowed
// becomes _x, its code as four hex digits and _, so a colon turns into _x003A_. A digit is
// replaced just at the start: 1st changes, but the 1 in region:1 stays.
TEST(ReportRowset, ColumnNamesBecomeXmlNames) {
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"taskname", "taskname"},
        {u"region:1", "region_x003A_1"},
        {u"1st", "_x0031_st"},
        {u"a\"b c", "a_x0022_b_x0020_c"},
    };
    for (const auto& [name, xml] : cases)
        EXPECT_EQ(Vantrel::WideToUtf8(RowsetName(String(name))).GetText(), std::string(xml));
}

INSTANTIATE_REPORT_DB(ReportRun);

} // namespace
