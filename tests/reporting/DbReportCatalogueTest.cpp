// Report records: new ids from 10001 on past every used one, the deletion of public and
// private reports with everything that hangs on them, the protected reports, and who may
// delete which report.
#include "base/VTsException.h"
#include "reporting/ReportDbFixture.h"
#include "reporting/VReportCatalogue.h"

using Vantrel::String;

namespace {

// Plants reports straight into the tables, runs the catalogue's functions on them and counts what
// is left. AddReport writes one row into each of six tables, and HangingRows adds up the rows of
// those same tables, so a report scores 6 while it is whole and 0 once it is gone. DeleteByCode
// goes through DeleteReport with a posted code, and TryDelete turns a refusal into text that a
// table of cases can compare.
class ReportCatalogue : public ReportDb {
protected:
    // An Action row and its Action_RpExtension row.
    void AddReport(uint32_t id, uint32_t root, uint32_t parent, uint32_t user, const char16_t* code,
                   const char16_t* url = u"") {
        Sql(u"INSERT INTO Action (Id, ActionTypeId, Name, Description, ParentId, SortOrder, "
            u"ToolTip) VALUES (" +
            Num(id) + u", 1, 'r', 'r', 0, '', '')");
        // The four ids place the report: a root equal to its own id makes it a system report, the
        // parent names the report it derives from, and user 0 makes it public while another number
        // makes it that user's private one.
        Sql(u"INSERT INTO Action_RpExtension (ActionId, RootActionId, ParentId, UserId, "
            u"ReportCodeName, Report_Invoking_URL, DisableSettings) VALUES (" +
            Num(id) + u", " + Num(root) + u", " + Num(parent) + u", " + Num(user) + u", '" + code +
            u"', '" + url + u"', 0)");
        // What hangs on a report: a grant, a dependency, column and table security.
        Sql(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (1, " + Num(id) + u")");
        Sql(u"INSERT INTO ActionDependencyMap (ActionId, DependentActionId) VALUES (" + Num(id) +
            u", 1)");
        Sql(u"INSERT INTO RpUIColSecurity (ActionId, RoleId, Fieldname) VALUES (" + Num(id) +
            u", 1, 'f')");
        // RootActionId gets the report's own id here, not its root, so that HangingRows can count
        // this row for one report alone.
        Sql(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table) VALUES (" + Num(id) +
            u", 1, 'v')");
    }
    static std::u16string Num(uint32_t n) {
        const String text = Vantrel::FormatString(u"%i", static_cast<int>(n));
        return std::u16string(text.GetText(), text.GetLength());
    }
    // The condition is pasted in as SQL and cannot be left out; "1 = 1" counts the whole table.
    long long Rows(const std::u16string& table, const std::u16string& where) {
        return Sql(u"SELECT COUNT(*) FROM " + table + u" WHERE " + where);
    }
    long long HangingRows(uint32_t id) {
        return Rows(u"Action", u"Id = " + Num(id)) +
               Rows(u"Action_RpExtension", u"ActionId = " + Num(id)) +
               Rows(u"RolePermission", u"ActionId = " + Num(id)) +
               Rows(u"ActionDependencyMap", u"ActionId = " + Num(id)) +
               Rows(u"RpUIColSecurity", u"ActionId = " + Num(id)) +
               Rows(u"RpTbSecurity", u"RootActionId = " + Num(id));
    }
    // The code is set both as a posted field and as a report variable, because DeleteReport takes
    // nothing but the context.
    void DeleteByCode(const char16_t* code) {
        Post({{String(u"reportcodename"), String(code)}});
        variables.Set(String(u"reportcodename"), String(code));
        DeleteReport(*context);
    }
    // The refusal's message, or "deleted".
    std::string TryDelete(const char16_t* code) {
        // Only VTsHardException counts as a refusal; an exception of another type leaves the
        // function and fails the test.
        try {
            DeleteByCode(code);
            return "deleted";
        } catch (const VTsHardException& e) {
            return Narrow(e.GetMessage());
        }
    }
};

TEST_P(ReportCatalogue, NewReportIdsStartAt10001AndSkipEveryUsedId) {
    if (IsSkipped())
        return;
    // An id below 10001 must not pull the new ids down: the first one is still 10001, not 1020.
    Sql(u"INSERT INTO Action (Id, ActionTypeId, Name, Description, ParentId, SortOrder, ToolTip) "
        u"VALUES (1019, 1, 'system report', '', 0, '', '')");
    // The argument is the action type as text; it comes back below as ActionTypeId = 4.
    EXPECT_EQ(Narrow(CreateReportAction(*db, String(u"4"))), "10001");
    EXPECT_EQ(Rows(u"Action", u"Id = 10001 AND ActionTypeId = 4 AND Name = 'n/a' AND "
                              u"Description = 'n/a' AND ParentId = 0"),
              1);
    EXPECT_EQ(Rows(u"Action_RpExtension", u"ActionId = 10001 AND DisableSettings = 0"), 1);
    EXPECT_EQ(Narrow(CreateReportAction(*db, String(u"4"))), "10002");
    // An extension row left without its action holds its id.
    Sql(u"INSERT INTO Action_RpExtension (ActionId) VALUES (10007)");
    // The highest id over both tables counts and gaps stay open: with 10001, 10002 and 10007 used,
    // the answer is 10008, not 10003.
    EXPECT_EQ(Narrow(CreateReportAction(*db, String(u"4"))), "10008");
}

TEST_P(ReportCatalogue, RootAndProtectedReportsAreNotDeletable) {
    if (IsSkipped())
        return;
    AddReport(1019, 1019, 1019, 0, u"R_1019");
    // Differs from 10002 only in its URL, so the text "NoDelete!" alone is what protects it.
    AddReport(10001, 1019, 10001, 0, u"R_10001", u"NoDelete!");
    AddReport(10002, 1019, 10002, 0, u"R_10002");
    EXPECT_FALSE(IsReportDeletable(*db, VSQLReference::VSQLReferenceFromValue(1019)));
    EXPECT_FALSE(IsReportDeletable(*db, VSQLReference::VSQLReferenceFromValue(10001)));
    EXPECT_TRUE(IsReportDeletable(*db, VSQLReference::VSQLReferenceFromValue(10002)));
    // A missing report is an error with code 555, not a plain "false", so callers must be ready
    // for the exception.
    try {
        IsReportDeletable(*db, VSQLReference::VSQLReferenceFromValue(10003));
        FAIL() << "a report without its row";
    } catch (const VTsHardException& e) {
        EXPECT_EQ(e.GetCode(), 555);
    }
}

TEST_P(ReportCatalogue, DeletingAPublicReportDeletesItsChildrenAndAPrivateOneOnlyItself) {
    if (IsSkipped())
        return;
    // Needed for the public report R_10001; without this right its deletion is refused.
    session->permissions.insert("ManageReports");
    AddReport(1019, 1019, 1019, 0, u"R_1019");
    AddReport(10001, 1019, 10001, 0, u"R_10001"); // public
    AddReport(10002, 1019, 10001, 7, u"R_10002"); // private, derived from it
    AddReport(10003, 1019, 10003, 7, u"R_10003"); // private
    AddReport(10004, 1019, 10003, 7, u"R_10004"); // private, derived from that
    AddReport(10005, 1019, 10001, 8, u"R_10005"); // another user's, derived from the public one
    // The settings are planted for reports that go and for reports that stay, so the checks catch
    // both a leftover and a deletion that reaches too far.
    session->SetSystemPreference(*db, String(u"R_10001.fieldlist"), String(u"3"));
    session->SetSystemPreference(*db, String(u"R_1019.fieldlist"), String(u"4"));
    session->SetSystemPreference(*db, String(u"R_10003.fieldlist"), String(u"2"));
    session->SetSystemPreference(*db, String(u"R_10004.fieldlist"), String(u"2"));
    SetPref(u"R_10003.fieldlist", u"1");
    session->CommitPreferences(*db);

    DeleteByCode(u"R_10003");
    EXPECT_EQ(HangingRows(10003), 0);
    // 10004 names 10003 as its parent and has the same owner, yet it keeps its six rows and its
    // setting: deleting a private report does not follow the parent link.
    EXPECT_EQ(HangingRows(10004), 6);
    EXPECT_EQ(SystemPref(u"R_10003.fieldlist"), "");
    EXPECT_EQ(SystemPref(u"R_10004.fieldlist"), "2");
    EXPECT_EQ(Pref(u"R_10003.fieldlist"), "");

    // Of the two reports derived from 10001, user 7's 10002 goes with it and user 8's 10005 stays.
    DeleteByCode(u"R_10001");
    EXPECT_EQ(HangingRows(10001), 0);
    EXPECT_EQ(HangingRows(10002), 0);
    EXPECT_EQ(SystemPref(u"R_10001.fieldlist"), "");
    // Another user's private report stays his; the system report keeps its settings.
    EXPECT_EQ(HangingRows(10005), 6);
    EXPECT_EQ(HangingRows(1019), 6);
    EXPECT_EQ(SystemPref(u"R_1019.fieldlist"), "4");
}

TEST_P(ReportCatalogue, ARefusedReportLeavesEveryReportAsItWas) {
    if (IsSkipped())
        return;
    session->permissions.insert("ManageReports");
    AddReport(1019, 1019, 1019, 0, u"R_1019");
    AddReport(10001, 1019, 10001, 0, u"R_10001");
    // The protected report is the child, while the deletion below asks for its unprotected parent.
    AddReport(10002, 1019, 10001, 0, u"R_10002", u"NoDelete!");
    try {
        DeleteByCode(u"R_10001");
        FAIL() << "a protected child";
    } catch (const VTsHardException& e) {
        EXPECT_EQ(Narrow(e.GetMessage()), "System Report can't be deleted!");
    }
    // Six rows each means that nothing was deleted on the way to the refusal, neither from the
    // parent nor from the child.
    EXPECT_EQ(HangingRows(10001), 6);
    EXPECT_EQ(HangingRows(10002), 6);
    // Without the field nothing happens; a root report is refused.
    Post({});
    // The call must return quietly; another attempt at R_10001 would throw and fail the test.
    DeleteReport(*context);
    // The ManageReports right is still held here and does not help against a root report.
    EXPECT_THROW(DeleteByCode(u"R_1019"), VTsHardException);
    EXPECT_EQ(HangingRows(1019), 6);
}

TEST_P(ReportCatalogue, OnlyTheOwnerOrTheReportRightDeletesAndNobodyASystemReport) {
    if (IsSkipped())
        return;
    AddReport(1019, 1019, 1019, 0, u"R_1019");       // system
    AddReport(10001, 1019, 10001, 0, u"R_10001");    // public
    AddReport(10003, 1019, 1019, kUser, u"R_10003"); // the user's own
    AddReport(10004, 1019, 1019, 8, u"R_10004");     // another user's
    session->SetSystemPreference(*db, String(u"R_1019.fieldlist"), String(u"4"));
    struct Case {
        bool right;
        const char16_t* code;
        const char* answer;
        uint32_t gone; // the report the answer deletes; 0 for none
    };
    // The reports are planted once for the whole table, so the order matters: the refusals for
    // R_10001 come before the case that deletes it. The code with quotes in it must be taken as
    // plain text and gets the same answer as the unknown R_99999.
    const Case cases[] = {
        {false, u"R_1019", "System Report can't be deleted!", 0},
        {true, u"R_1019", "System Report can't be deleted!", 0},
        {false, u"R_10001", "Permission denied.", 0},
        // Another user's private report is not told apart from one that does not exist.
        {false, u"R_10004", "[Error.ReportUnknown]", 0},
        {true, u"R_10004", "[Error.ReportUnknown]", 0},
        {false, u"R_99999", "[Error.ReportUnknown]", 0},
        {false, u"x' OR '1' = '1", "[Error.ReportUnknown]", 0},
        {false, u"R_10003", "deleted", 10003},
        {true, u"R_10001", "deleted", 10001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(String(c.code)) + (c.right ? " with the right" : ""));
        // Rights are set afresh for each case, or one case's right would carry over into the next.
        session->permissions.clear();
        if (c.right)
            session->permissions.insert("ManageReports");
        const long long before = Rows(u"Action_RpExtension", u"1 = 1");
        EXPECT_EQ(TryDelete(c.code), c.answer);
        // One row less is enough even for the public report, because no report planted here has
        // 10001 as its parent.
        EXPECT_EQ(Rows(u"Action_RpExtension", u"1 = 1"), before - (c.gone ? 1 : 0));
        if (c.gone) {
            EXPECT_EQ(HangingRows(c.gone), 0);
        }
    }
    EXPECT_EQ(HangingRows(1019), 6);
    EXPECT_EQ(HangingRows(10004), 6);
    EXPECT_EQ(SystemPref(u"R_1019.fieldlist"), "4");
}

} // namespace

// TEST_P bodies run only for the parameters their suite is instantiated with.
INSTANTIATE_REPORT_DB(ReportCatalogue);
