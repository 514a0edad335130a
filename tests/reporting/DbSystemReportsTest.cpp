// The system reports of a new company: each starts from its saved settings, reads its view
// on both products and answers "no data" on an empty database; the reports a user's roles
// grant are listed with the code names the report page asks for.
#include "reporting/KestrixDbFixture.h"
#include "reporting/ReportDbFixture.h"
#include "reporting/VReportConnectionGuard.h"
#include "reporting/VReportSettings.h"
#include "reporting/run/VReportFilterForm.h"
#include "reporting/run/VReportRun.h"

using Vantrel::String;

namespace {

const char16_t* const kSystemReports[] = {u"R_1101", u"R_1102", u"R_1103",
                                          u"R_1104", u"R_1105", u"R_1106"};

// The tests of this suite share the context, the variables and the output buffer of the base, so
// RunDirect has to reset what an earlier run left there.
class SystemReports : public ReportDb {
protected:
    // The base has to finish first, because the role row goes into the database it prepares; after
    // a skip nothing is inserted.
    void SetUp() override {
        ReportDb::SetUp();
        if (IsSkipped())
            return;
        // Role 1 is the administrators' role of a new company: every row.
        Sql(u"INSERT INTO UserRole (UserId, RoleId) VALUES (7, 1)");
    }
    // Runs the report straight into the output in the format; answers what it wrote.
    std::string RunDirect(const char16_t* codeName, const char16_t* format) {
        // Starts from an empty post, so the run depends on the variables and settings made here
        // and not on a form of an earlier step.
        Post({});
        variables.Set(String(u"reportcodename"), String(codeName));
        variables.Set(String(u"reporttype"), String(u"GR2"));
        variables.Set(String(u"outputformat"), String(format));
        StartReportSettings(*context, String(codeName));
        // Set after StartReportSettings, so February 2026 holds whether or not the saved settings
        // bring dates of their own.
        SetPref((std::u16string(codeName) + u".Filter.optDateRange.startdate").c_str(),
                u"DMY:01/02/2026");
        SetPref((std::u16string(codeName) + u".Filter.optDateRange.enddate").c_str(),
                u"DMY:28/02/2026");
        // Emptied right before the run, so the answer holds the bytes of this run alone; the html
        // run of a report follows its csv run in the same test.
        output.clear();
        GenerateReportDirect(*context, slots);
        return output;
    }

    // Kept in the fixture, so the twelve runs of the empty database test, six reports in two
    // formats, go through the same object one after another.
    VReportSlots slots{2};
};

TEST_P(SystemReports, EachRunsOnAnEmptyDatabaseWithTheNoDataAnswer) {
    if (IsSkipped())
        return;
    for (const char16_t* code : kSystemReports) {
        // In csv the answer is the bare text, in html the same text inside a table row, so the two
        // formats need separate expectations.
        EXPECT_EQ(RunDirect(code, u"csv"), "[Error.NoData]") << Narrow(String(code));
        EXPECT_EQ(RunDirect(code, u"html"), "<TR><TD ID=GTL>[Error.NoData]</TD></TR>")
            << Narrow(String(code));
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the name begins with Rp_V_. It shows that a view was chosen even though there was no
        // data.
        EXPECT_EQ(
            Narrow(context->GetReportVariable(String(u"selected_tablename"))).rfind("Rp_V_", 0), 0u)
            << Narrow(String(code));
    }
}

TEST_P(SystemReports, SavedSettingsStartTheUsersButNeverReplaceThem) {
    if (IsSkipped())
        return;
    // Written before the settings are started, because the test is about a value the user already
    // has: the heading must survive while the missing settings are filled in.
    SetPref(u"R_1102.FieldHeading.username", u"Employee");
    Post({});
    StartReportSettings(*context, String(u"R_1102"));
    EXPECT_EQ(Pref(u"R_1102.FieldHeading.username"), "Employee");
    EXPECT_EQ(Pref(u"R_1102.RowGroupOption0"), "username");
    EXPECT_EQ(Pref(u"R_1102.fieldlist"), "3");
    // R_1101 was never started here, so starting one report must leave the settings of another
    // alone.
    EXPECT_EQ(Pref(u"R_1101.RowGroupOption0"), "");
}

// Follows a date both ways: the page field 2026-02-01 is stored as DMY:01/02/2026 under the
// report's code name and turned back into 2026-02-01 for the page.
TEST_P(SystemReports, PostedFilterDatesAreStoredAsReportDatesAndShownAgain) {
    if (IsSkipped())
        return;
    Post({{String(u"Filter.optDateRange.startdate"), String(u"2026-02-01")},
          {String(u"Filter.optDateRange.enddate"), String(u" 2026-02-28 ")},
          {String(u"Filter.optUser"), String(u"8")},
          // Not a filter of the report: not stored.
          {String(u"Filter.optProject"), String(u"3")},
          {String(u"reportcodename"), String(u"R_1102")}});
    TakePostedReportFilters(*context, String(u"R_1102"));
    EXPECT_EQ(Pref(u"R_1102.Filter.optDateRange.startdate"), "DMY:01/02/2026");
    // The field was posted with a blank on either side; the stored date has none.
    EXPECT_EQ(Pref(u"R_1102.Filter.optDateRange.enddate"), "DMY:28/02/2026");
    EXPECT_EQ(Pref(u"R_1102.Filter.optUser"), "8");
    EXPECT_EQ(Pref(u"R_1102.Filter.optProject"), "");
    SetReportFilterPageValues(*context, String(u"R_1102"));
    EXPECT_EQ(Narrow(context->GetReportVariable(String(u"Filter.optDateRange.startdate"))),
              "2026-02-01");
    EXPECT_EQ(Narrow(context->GetReportVariable(String(u"Filter.optDateRange.enddate"))),
              "2026-02-28");
    // A field that is no date is never stored (a run would fail on it); an empty one leaves
    // the report to its default dates.
    Post({{String(u"Filter.optDateRange.startdate"), String(u"2026-02-30")}});
    TakePostedReportFilters(*context, String(u"R_1102"));
    // 30 February is no date, so the value stored by the first post is still there.
    EXPECT_EQ(Pref(u"R_1102.Filter.optDateRange.startdate"), "DMY:01/02/2026");
    // A lone blank counts as empty. Unlike a wrong date, it clears the stored value.
    Post({{String(u"Filter.optDateRange.startdate"), String(u" ")}});
    TakePostedReportFilters(*context, String(u"R_1102"));
    EXPECT_EQ(Pref(u"R_1102.Filter.optDateRange.startdate"), "");
}

// The check only looks: it answers whether the posted dates can be taken and names the field and
// the error. Storing is left to TakePostedReportFilters.
TEST_P(SystemReports, PostedDatesAreCheckedBeforeAnythingIsStored) {
    if (IsSkipped())
        return;
    SetPref(u"R_1102.Filter.optDateRange.startdate", u"DMY:01/02/2026");
    SetPref(u"R_1102.Filter.optDateRange.enddate", u"DMY:28/02/2026");
    struct Case {
        const char16_t* start; // null: not posted
        const char16_t* end;
        // The name the check gives the page for the faulty field, which differs from the posted
        // name; empty when the dates pass.
        const char* field;
        const char* error;
    };
    // The stored range is 1 to 28 February. A start of 10 March posted alone is therefore later
    // than the stored end, and an end of 31 January posted alone is earlier than the stored start.
    // In both cases the start field is named. An empty start is not replaced by the stored one, so
    // it passes with the same 31 January. Equal dates pass too.
    const Case cases[] = {
        {u"2026-02-31", u"2026-03-10", "DR_startdate", "[Error.ReportFilter.InvalidStartDate]"},
        {u"2026-03-01", u"2026-13-01", "DR_enddate", "[Error.ReportFilter.InvalidEndDate]"},
        {u"01/03/2026", u"2026-03-31", "DR_startdate", "[Error.ReportFilter.InvalidStartDate]"},
        {u"2026-03-10", u"2026-03-01", "DR_startdate", "[Error.ReportFilter.StartDateGreater]"},
        // A date not posted is the stored one.
        {u"2026-03-10", nullptr, "DR_startdate", "[Error.ReportFilter.StartDateGreater]"},
        {nullptr, u"2026-01-31", "DR_startdate", "[Error.ReportFilter.StartDateGreater]"},
        {u"2026-03-01", u"2026-03-01", "", ""},
        {u"", u"2026-01-31", "", ""},
        {nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(String(c.start ? c.start : u"-")) + " to " +
                     Narrow(String(c.end ? c.end : u"-")));
        VReportFormFields form;
        // Null leaves the field out of the form, which is a different case from posting it empty.
        if (c.start)
            form.emplace_back(String(u"Filter.optDateRange.startdate"), String(c.start));
        if (c.end)
            form.emplace_back(String(u"Filter.optDateRange.enddate"), String(c.end));
        Post(form);
        // Filled beforehand, so the passing cases prove that the check empties both texts itself.
        String field(u"unset");
        String error(u"unset");
        EXPECT_EQ(CheckPostedReportFilters(*context, String(u"R_1102"), field, error),
                  std::string(c.error).empty());
        EXPECT_EQ(Narrow(field), c.field);
        EXPECT_EQ(Narrow(error), c.error);
        // Checked after the passing cases as well, since even good dates must not be stored by the
        // check.
        EXPECT_EQ(Pref(u"R_1102.Filter.optDateRange.startdate"), "DMY:01/02/2026");
        EXPECT_EQ(Pref(u"R_1102.Filter.optDateRange.enddate"), "DMY:28/02/2026");
    }
}

// Needs no database. The field form is strict: four digits of year and two each of month and day,
// so 2026-3-16 is refused, and 29 February is taken in 2024 but not in 2026.
TEST(ReportFilterDates, FieldAndStoredFormsTurnIntoEachOther) {
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"2026-03-16", "DMY:16/03/2026"},
        {u"2024-02-29", "DMY:29/02/2024"},
        {u"2026-02-29", ""},
        {u"16/03/2026", ""},
        {u"2026-3-16", ""},
        {u"", ""},
    };
    for (const auto& [field, stored] : cases) {
        const String made = ReportDateOfField(String(field));
        EXPECT_EQ(Vantrel::WideToUtf8(made).GetText(), std::string(stored))
            << Vantrel::WideToUtf8(String(field)).GetText();
        // A refused field gives an empty text, which has no date to turn back.
        if (!made.IsEmpty()) {
            EXPECT_TRUE(FieldOfReportDate(made).Equals(String(field)));
        }
    }
}

INSTANTIATE_REPORT_DB(SystemReports);

// The dashboard tests' staff of March 2026: Ann (approved), Bob (waiting) and Cid (open).
class SystemReportRows : public KestrixDb {
protected:
    void SetUp() override {
        KestrixDb::SetUp();
        if (!company)
            return;
        // The staff must come first: the project refers to Bob, the client Acme and rate 20, and
        // SeedProject moves the timesheet rows that exist by then to its task Design.
        SeedStaff();
        SeedProject();
        // Employees (role 2) see their own rows of the report, as the role page sets it.
        Sql(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, Physical_Table, "
            u"WhereStmt, Enabled) VALUES (1102, 2, 'TimeEntries', 'Rp_V_TimeEntries', 'MYSELF', "
            u"1)");
    }
    // "Hours by user" for March 2026 as CSV, run by the user in the role.
    std::string HoursByUser(uint32_t user, int role) {
        // Removes the roles of an earlier call, so the user has exactly the role given.
        Sql(u"DELETE FROM UserRole");
        Sql(u"INSERT INTO UserRole (UserId, RoleId) VALUES (" + Decimal(static_cast<int>(user)) +
            u", " + Decimal(role) + u")");
        // A new session for each call, so no setting of an earlier run is carried over.
        TestReportSession session(user);
        VStringPairSet variables;
        std::string output;
        // The callback holds a reference to output, which is declared first and so outlives the
        // context.
        VReportContext context(*db, session, variables, {},
                               [&output](std::string_view bytes) { output.append(bytes); });
        variables.Set(String(u"reportcodename"), String(u"R_1102"));
        variables.Set(String(u"reporttype"), String(u"GR2"));
        variables.Set(String(u"outputformat"), String(u"csv"));
        StartReportSettings(context, String(u"R_1102"));
        session.SetPreference(String(u"R_1102.Filter.optDateRange.startdate"),
                              String(u"DMY:01/03/2026"));
        session.SetPreference(String(u"R_1102.Filter.optDateRange.enddate"),
                              String(u"DMY:31/03/2026"));
        // A posted filter naming another user changes nothing for an employee.
        session.SetPreference(String(u"R_1102.Filter.optUser"), String(u"_ALL_"));
        VReportSlots slots(1);
        GenerateReportDirect(context, slots);
        return output;
    }
};

TEST_P(SystemReportRows, HoursByUserShowsWhatTheRoleAllows) {
    if (!company)
        return;
    // Ann's February hours stay out; Bob's waiting and Cid's open sheets count.
    const std::string head = "User,Project,Billable hours,Non-billable hours,Total hours\r\n";
    // Ann's two days of 8 billable hours make 16, and her 4 others bring the total to 20. Her day
    // of vacation is not counted.
    const std::string ann = ",Apollo [Total],16.00,4.00,20.00\r\n"
                            "Ann Able [Total],,16.00,4.00,20.00\r\n";
    // Bob runs it in role 1 and sees everybody: 16 + 10 + 5 = 31 billable hours, and 35 with Ann's
    // 4 others.
    EXPECT_EQ(HoursByUser(2, 1), head + ann +
                                     ",Apollo [Total],10.00,0.00,10.00\r\n"
                                     "Bob Baker [Total],,10.00,0.00,10.00\r\n"
                                     ",Apollo [Total],5.00,0.00,5.00\r\n"
                                     "Cid Cole [Total],,5.00,0.00,5.00\r\n"
                                     "[GrandTotal],,31.00,4.00,35.00\r\n");
    // Role 2 is limited to the user's own rows, so the grand total equals Ann's total, although
    // the user filter asks for all.
    EXPECT_EQ(HoursByUser(1, 2), head + ann + "[GrandTotal],,16.00,4.00,20.00\r\n");
}

// The suite derives from KestrixDb, a business fixture, and so is instantiated with that fixture's
// macro and not with the one for report fixtures.
INSTANTIATE_BUSINESS_DB(SystemReportRows);

} // namespace
